// The day-end cash-up and its re-print for a past date.
#include "core/Utility.h"

#include "closing/CashUpDocuments.h"
#include "closing/CashUpPosting.h"
#include "closing/ClosingDocument.h"
#include "core/DateDialog.h"
#include "core/DbConnection.h"
#include "core/Prompt.h"
#include "core/SessionLock.h"
#include "core/SqlDialect.h"
#include "till/HotelWaiting.h"

#include <QApplication>
#include <QSqlError>
#include <QSqlQuery>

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
    // A processed run's documents are its own only while it holds its day-end lock on the session
    // that reads: one whose session ended (and was opened again meanwhile) shows no more of them.
    const SessionLock* dayEnd = nullptr;
    void showLast() { ClosingDocument::handOver(m_u, cursor, m_doc); }

    WaitCursor cursor;
    CashUpDocuments documents;

private:
    bool build(bool (CashUpDocuments::*builder)(QString&))
    {
        if (!built((documents.*builder)(m_doc) && (!dayEnd || dayEnd->isLocked())))
            return false;
        show();
        return true;
    }
    bool built(bool ok)
    {
        // A failure kept for the run's own box leaves the cursor to the run; a box shown has taken it.
        if (!ok && documents.failure)
            cursor.release();
        else if (!ok)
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

// Whether a day-end that stopped had counted the day: it has once its marks are committed.
// Unknown: the connection went with the commit of the marks, which may or may not have reached the
// database.
enum class Counted { No, Yes, Unknown };

// The one box that ends a day-end stopped short of its end: in words, whether the day was counted and
// what the next run does. Where the database refused a step, its reason follows the words (never the
// statement). A run whose connection no longer answers, or that no longer holds its day-end lock
// (`dayEnd`, when it took one), lost its session: no reason is needed then.
void showStopped(Utility& u, const CashUpPosting::Stop& stop, Counted counted, const SessionLock* dayEnd)
{
    // Asked first: a connection that no longer answers is opened again, on a session the lock is not on.
    const bool answers = DbConnection::answers(u.db());
    const bool lost = stop.lost || !answers || (dayEnd && !dayEnd->isLocked());
    QString text;
    if (counted == Counted::Unknown)
        text = Utility::tr("The connection to the database was lost as the cash-up wrote that the day was counted, "
                           "so whether the day was counted is not known. Run the cash-up again: it counts what was "
                           "not counted, and nothing twice.");
    else if (counted == Counted::Yes)
        text = lost ? Utility::tr("The connection to the database was lost while the cash-up archived the day. "
                                  "The day was counted; only the archive is left, and the next cash-up "
                                  "finishes it without counting anything again.")
                    : Utility::tr("The database refused a step of the cash-up's archive. The day was counted; "
                                  "only the archive is left, and the next cash-up finishes it without counting "
                                  "anything again.");
    else if (lost && dayEnd)
        text = Utility::tr("The connection to the database was lost while the cash-up ran, and with it the hold "
                           "on the day's receipts. Nothing was counted; run the cash-up again.");
    else if (lost)
        text = Utility::tr("The connection to the database was lost while the cash-up ran. Nothing was counted; "
                           "run the cash-up again.");
    else
        text = Utility::tr("The database refused a step of the cash-up. Nothing was counted; run the cash-up "
                           "again.");
    const QString reason = stop.reason.isEmpty() ? DbConnection::errorText(stop.error) : stop.reason;
    if (!lost && !reason.isEmpty())
        text += QStringLiteral("\n\n") + reason;
    Prompt::warning(QApplication::activeWindow(), Utility::tr("Kelvarin - Cash Up"), text);
}

} // namespace

void Utility::cashUp()
{
    CashUpPosting::Stop stop;
    {
        QSqlQuery pending(db());
        if (!Sql::exec(pending, QStringLiteral("SELECT COUNT(*) FROM Invoice WHERE Status='P'"))) {
            stop.fail(pending.lastError());
            showStopped(*this, stop, Counted::No, nullptr);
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
    // A receipt whose hotel charge nobody has decided, held by a till this program cannot see, is counted
    // as paid like any other: nobody is asked about it from here, so whoever runs the day-end is told.
    {
        QSqlError failure;
        const std::optional<QStringList> waiting = HotelWaiting::unseen(*this, &failure);
        if (!waiting) {
            stop.fail(failure);
            showStopped(*this, stop, Counted::No, nullptr);
            return;
        }
        if (!waiting->isEmpty())
            Prompt::warning(QApplication::activeWindow(), tr("Kelvarin - Cash Up"),
                            tr("Whether the hotel took the charge of the receipts below is not known, and nobody "
                               "can be asked about them from here. The cash-up counts them as paid; should the "
                               "answer be No once one is decided, what it paid is owed again.") +
                                QStringLiteral("\n\n") + waiting->join(QStringLiteral("\n\n")));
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
            // Nor does one whose connection no longer answers the question.
            const QString failure = underWay->failure();
            if (failure.isEmpty() && !DbConnection::answers(db())) {
                stop.lost = true;
                showStopped(*this, stop, Counted::No, nullptr);
                return;
            }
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
    const SessionLock* dayEnd = underWay ? &*underWay : nullptr;
    {
        QSqlError failure;
        logAction(tr("Cash Up"), process ? tr("Print") : tr("Preiview"), QString(), '0', &failure);
        if (failure.type() != QSqlError::NoError) {
            stop.fail(failure);
            showStopped(*this, stop, Counted::No, dayEnd);
            return;
        }
    }

    // A processed run holds the receipts it counts until it has marked them: a till may not void or
    // take back one of them meanwhile.
    QList<qint64> held;
    if (process && !CashUpPosting::holdReceipts(*this, &held, *underWay, &stop)) {
        showStopped(*this, stop, Counted::No, dayEnd);
        return;
    }
    QSqlError documentFailure;
    DocumentRun run(*this);
    run.documents.receiptsHeld = process;
    run.documents.failure = &documentFailure;
    run.dayEnd = dayEnd;
    if (!run.firstThree()) {
        if (process)
            CashUpPosting::releaseReceipts(*this, held, *underWay);
        stop.fail(documentFailure);
        showStopped(*this, stop, Counted::No, dayEnd);
        return;
    }
    if (process) {
        // What was not marked is not counted: the run shows no summary of it, and the next day-end
        // counts its receipts. A run that lost its lock gives nothing back either.
        const CashUpPosting::Marking marked =
            CashUpPosting::markJournal(*this, run.documents.journal(), *underWay, &stop);
        if (marked != CashUpPosting::Marking::Marked) {
            if (marked == CashUpPosting::Marking::Failed)
                CashUpPosting::releaseReceipts(*this, held, *underWay);
            run.cursor.release();
            showStopped(*this, stop, marked == CashUpPosting::Marking::Unknown ? Counted::Unknown : Counted::No,
                        dayEnd);
            return;
        }
        // The day is counted. A step of the archive that fails from here on leaves the rest of the
        // archive to the next run, which counts nothing of this one again; the tender summary of what
        // was counted is shown all the same.
        CashUpPosting::archiveSaleLines(*this, *underWay, &stop);
    }
    run.tenderSummary();
    if (process && !stop.stopped())
        CashUpPosting::archiveSettledAccounts(*this, *underWay, &stop);
    if (!stop.stopped()) {
        if (run.quantities()) {
            if (process)
                CashUpPosting::markLinesCounted(*this, run.documents.linesSeen, run.documents.archivedInvoicesSeen,
                                                *underWay, &stop);
            run.showLast();
        } else {
            stop.fail(documentFailure);
        }
    }
    if (stop.stopped()) {
        run.cursor.release();
        showStopped(*this, stop, process ? Counted::Yes : Counted::No, dayEnd);
    }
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
