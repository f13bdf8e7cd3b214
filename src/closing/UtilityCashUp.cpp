// The day-end cash-up and its re-print for a past date.
#include "core/Utility.h"

#include "closing/CashUpDocuments.h"
#include "closing/CashUpPosting.h"
#include "closing/ClosingDocument.h"
#include "core/DateDialog.h"
#include "core/Prompt.h"
#include "core/SessionLock.h"
#include "core/SqlDialect.h"

#include <QApplication>

#include <optional>

namespace {

// One run of the five documents: each is handed to the engine as soon as it is built, its preview
// (or automatic print) running without the wait cursor. A document that cannot be built ends the
// run; its error box has taken the wait cursor.
class DocumentRun
{
    Utility& m_u;

public:
    explicit DocumentRun(Utility& u)
        : m_u(u)
        , documents(u)
    {
    }
    DocumentRun(Utility& u, const QDate& date)
        : m_u(u)
        , documents(u, date)
    {
    }

    // "cashup1" to "cashup3".
    bool firstThree()
    {
        return build(&CashUpDocuments::cashup1) && build(&CashUpDocuments::cashup2) && build(&CashUpDocuments::cashup3);
    }
    void tenderSummary()
    {
        documents.cashup4(m_doc);
        show();
    }
    bool quantities() { return built(documents.cashup5(m_doc)); }
    void showLast() { ClosingDocument::handOver(m_u, cursor, m_doc); }

    WaitCursor cursor;
    CashUpDocuments documents;

private:
    bool build(bool (CashUpDocuments::*builder)(QString&))
    {
        if (!built((documents.*builder)(m_doc)))
            return false;
        show();
        return true;
    }
    bool built(bool ok)
    {
        if (!ok)
            cursor.forget();
        return ok;
    }
    void show()
    {
        showLast();
        cursor.set();
    }

    QString m_doc;
};

} // namespace

void Utility::cashUp()
{
    {
        QSqlQuery pending(db());
        if (!Sql::exec(pending, QStringLiteral("SELECT COUNT(*) FROM Invoice WHERE Status='P'"))) {
            showDBError(pending);
            return;
        }
        if (pending.next() && pending.value(0).toLongLong() > 0) {
            const int answer = Prompt::question(
                QApplication::activeWindow(), QStringLiteral("Kelvarin"),
                tr("<font color=red><b>There are pending orders</b></font><p>Would you still like to continue with "
                   "Cash Up ?"),
                {tr("&Yes"), tr("&No")}, 1, -1);
            if (answer != 0)
                return;
        }
    }
    const int runMode = Prompt::information(QApplication::activeWindow(), tr("Kelvarin - Cash Up"),
                                            tr("Please select the mode for cash up"),
                                            {tr("&Print/Process"), tr("Pre&view"), tr("&Cancel")}, 0, 2);
    if (runMode == 2) {
        Prompt::information(QApplication::activeWindow(), tr("Kelvarin - Cash Up"), tr("Operation cancelled"));
        return;
    }
    const bool process = runMode == 0;
    // One processed run at a time, over every station: a second would count what the first holds.
    // The lock ends with the run, however it ends, and with its program or connection. A void that
    // gives back a stopped run's hold holds it for a moment only.
    std::optional<SessionLock> underWay;
    if (process) {
        underWay.emplace(db(), SessionLock::Kind::DayEnd);
        if (!underWay->tryLock(2000)) {
            // A lock that could not be made says nothing of another run: the run does not start either.
            const QString failure = underWay->failure();
            Prompt::warning(QApplication::activeWindow(), tr("Kelvarin - Cash Up"),
                            failure.isEmpty()
                                ? tr("A day-end cash-up is under way at another station or window. Nothing was "
                                     "counted; run the cash-up again once it has ended.")
                                : tr("A day-end cash-up does not run without its lock, and the lock could not be "
                                     "taken. %1 Nothing was held or counted; run the cash-up again once the "
                                     "lock file can be made.")
                                      .arg(failure));
            return;
        }
        SessionLock::removeStale(db());
    }
    logAction(tr("Cash Up"), process ? tr("Print") : tr("Preiview"), QString(), '0');

    // A processed run holds the receipts it counts until it has marked them: a till may not void or
    // take back one of them meanwhile.
    QList<qint64> held;
    if (process && !CashUpPosting::holdReceipts(*this, &held, *underWay))
        return;
    DocumentRun run(*this);
    run.documents.receiptsHeld = process;
    if (!run.firstThree()) {
        if (process)
            CashUpPosting::releaseReceipts(*this, held, *underWay);
        return;
    }
    if (process) {
        // What was not marked is not counted: the run shows no summary of it, and the next day-end
        // counts its receipts. A run that lost its lock gives nothing back either.
        const CashUpPosting::Marking marked = CashUpPosting::markJournal(*this, run.documents.journal(), *underWay);
        if (marked != CashUpPosting::Marking::Marked) {
            if (marked == CashUpPosting::Marking::Failed)
                CashUpPosting::releaseReceipts(*this, held, *underWay);
            run.cursor.resync();
            return;
        }
        run.cursor.resync();
        CashUpPosting::archiveSaleLines(*this);
        run.cursor.resync();
    }
    run.tenderSummary();
    if (process) {
        const bool clientsRead = CashUpPosting::archiveSettledAccounts(*this);
        run.cursor.resync();
        if (!clientsRead)
            return;
    }
    if (!run.quantities())
        return;
    if (process) {
        CashUpPosting::markLinesCounted(*this, run.documents.linesSeen, run.documents.archivedInvoicesSeen);
        run.cursor.resync();
    }
    run.showLast();
}

void Utility::cashDate()
{
    DateDialog dialog(nullptr, nullptr);
    dialog.setWindowTitle(tr("Cash Date"));
    dialog.showDateEdit(true);
    Prompt::exec(&dialog);
    const QDate date = dialog.selectedDate();
    logAction(tr("Cash Date"), QString(), QString(), '0');

    DocumentRun run(*this, date);
    if (!run.firstThree())
        return;
    run.tenderSummary();
    if (run.quantities())
        run.showLast();
}
