// Voids of receipts and invoices, and the retraction of a finished invoice back into a pending bill.
// Each of them runs its statements as one transaction: a step that fails leaves nothing changed.
#include "core/Utility.h"

#include "core/DbConnection.h"
#include "core/Platform.h"
#include "core/Prompt.h"
#include "core/ReceiptHold.h"
#include "core/SqlDialect.h"
#include "core/SqlTransaction.h"
#include "core/WaiterAccount.h"
#include "posting/StockChange.h"

#include <QApplication>
#include <QMap>
#include <QSqlError>

#include <cmath>
#include <functional>

namespace {

// Widths of Voids.Reason and Voids.Who: a longer reason or name is cut to fit, so that a void never
// fails on the length of a name.
constexpr int kReasonWidth = 255;
constexpr int kWhoWidth = 10;

// `text` cut to `width` characters, never in the middle of a surrogate pair.
QString fitted(const QString& text, int width)
{
    QString out = text.left(width);
    if (!out.isEmpty() && out.back().isHighSurrogate())
        out.chop(1);
    return out;
}

struct ReasonTexts {
    QString caption;
    QString label;
    QString emptyReason;
};

// Asks why a document is voided until a reason is given. Empty when the box was cancelled (the
// cancellation has been shown).
QString askReason(const ReasonTexts& texts)
{
    for (;;) {
        bool ok = false;
        const QString reason = Prompt::getText(QApplication::activeWindow(), texts.caption, texts.label,
                                               QLineEdit::Normal, QString(), &ok);
        if (!ok) {
            Prompt::information(QApplication::activeWindow(), texts.caption, Utility::tr("Operation cancelled"));
            return QString();
        }
        if (!reason.trimmed().isEmpty())
            return reason.trimmed();
        Prompt::information(QApplication::activeWindow(), texts.caption, texts.emptyReason);
    }
}

// The statements of one void or retraction: one transaction on the services' connection, with the
// wait cursor up while they run. A failure rolls everything back before its box comes up, so that
// other stations never wait on the box.
class Work
{
public:
    explicit Work(Utility& u) : m_u(u), m_db(u.db()), m_transaction(m_db), m_query(m_db)
    {
        QApplication::setOverrideCursor(Qt::WaitCursor);
    }
    ~Work()
    {
        if (m_cursor)
            QApplication::restoreOverrideCursor();
    }
    Work(const Work&) = delete;
    Work& operator=(const Work&) = delete;

    // False when the transaction could not be begun (shown).
    bool begun()
    {
        if (m_transaction.isActive())
            return true;
        transactionFailed();
        return false;
    }

    // Runs one statement; false when it failed (everything rolled back, the error shown).
    bool exec(const QString& sql, const Sql::Bindings& values = {})
    {
        return run([&](QSqlQuery& q) { return Sql::exec(q, sql, values); });
    }

    // Runs the statements of `steps` on the work's query; false when one failed (as exec).
    template <typename Steps> bool run(Steps steps)
    {
        if (steps(m_query))
            return true;
        m_transaction.rollback();
        // The error box takes the wait cursor down.
        if (m_u.showDBError(m_query))
            m_cursor = false;
        return false;
    }

    // Gives up: everything rolled back and the wait cursor down, for a box of the caller's own.
    void abandon()
    {
        m_query.finish();
        m_transaction.rollback();
        if (m_cursor)
            QApplication::restoreOverrideCursor();
        m_cursor = false;
    }

    // The query of the last statement, to read a select.
    QSqlQuery& query() { return m_query; }

    // False when the database refused the commit (shown; everything rolled back).
    bool commit()
    {
        m_query.finish();
        if (m_transaction.commit())
            return true;
        transactionFailed();
        return false;
    }

private:
    void transactionFailed()
    {
        m_transaction.rollback();
        if (m_cursor)
            QApplication::restoreOverrideCursor();
        m_cursor = false;
        Prompt::warning(QApplication::activeWindow(), Utility::tr("Database error"), m_transaction.errorText());
    }

    Utility& m_u;
    QSqlDatabase m_db;
    SqlTransaction m_transaction;
    QSqlQuery m_query;
    bool m_cursor = true;
};

// The register row of a void: the reason and the name of who voided it (the waiter, or the user when
// no waiter is set) upper-cased and cut to their columns.
bool insertVoid(Work& work, const Utility& u, const QString& reason, const QString& docType, int number)
{
    return work.exec(QStringLiteral("INSERT INTO Voids (Reason,DocType,Number,MyDate,Who) "
                                    "VALUES (:reason,:type,:number,:date,:who)"),
                     {{QStringLiteral("reason"), fitted(reason.toUpper(), kReasonWidth)},
                      {QStringLiteral("type"), docType},
                      {QStringLiteral("number"), number},
                      {QStringLiteral("date"), Sql::dateText(Platform::today())},
                      {QStringLiteral("who"), fitted(u.getWaiter().toUpper(), kWhoWidth)}});
}

// Whether the invoice has been voided before: a register row for it, or a Journal row "VI" (current
// or archived). `run` runs one statement and gives its query, or null when it failed (its box has
// been shown); then the result is false.
// Whether document `number` of `docType` ("I" invoice, "R" receipt) has been voided already: its
// Journal row (current or archived) marked "VI" / "VR", or for an invoice a Voids row.
template <typename Run> bool voidedBefore(Run run, const QString& docType, int number, bool* voided)
{
    static const char* const checks[] = {
        "SELECT COUNT(*) FROM Voids WHERE DocType=:type AND Number=:n",
        "SELECT COUNT(*) FROM Journal WHERE Description=:voided AND MyNumber=:n",
        "SELECT COUNT(*) FROM JournalArchive WHERE Description=:voided AND MyNumber=:n",
    };
    *voided = false;
    for (const char* sql : checks) {
        const QString text = QString::fromLatin1(sql);
        Sql::Bindings values{{QStringLiteral("n"), number}};
        if (text.contains(QLatin1String(":type"))) {
            // A receipt's own Journal row tells: it is the row its void changes.
            if (docType != QLatin1String("I"))
                continue;
            values.append({QStringLiteral("type"), docType});
        }
        else
            values.append({QStringLiteral("voided"), QStringLiteral("V") + docType});
        QSqlQuery* q = run(text, values);
        if (!q)
            return false;
        *voided = q->next() && q->value(0).toInt() > 0;
        q->finish();
        if (*voided)
            return true;
    }
    return true;
}

// Runs one check statement and gives its query, or null when it failed (its error shown).
using CheckRun = std::function<QSqlQuery*(const QString&, const Sql::Bindings&)>;

// On its own query, before the void's work begins.
CheckRun checkRun(Utility& u, QSqlQuery& check)
{
    return [&u, &check](const QString& sql, const Sql::Bindings& values) -> QSqlQuery* {
        if (Sql::exec(check, sql, values))
            return &check;
        u.showDBError(check);
        return nullptr;
    };
}

// Inside the void's work (a failure rolls it back).
CheckRun checkRun(Work& work)
{
    return [&work](const QString& sql, const Sql::Bindings& values) -> QSqlQuery* {
        return work.exec(sql, values) ? &work.query() : nullptr;
    };
}

// False when document `number` has been voided already (after `refuse` said so) or the check failed
// (its error shown); true when it may be voided.
bool notVoidedYet(Utility& u, const QString& docType, int number, const std::function<void()>& refuse)
{
    bool voided = false;
    QSqlQuery check(u.db());
    const CheckRun run = checkRun(u, check);
    if (!voidedBefore(run, docType, number, &voided))
        return false;
    if (voided)
        refuse();
    return !voided;
}

// The same inside the void's own work, when its update found nothing left to change: another station
// may have voided the document while the reason was asked. The work is given up when it was.
bool notVoidedYet(Work& work, const QString& docType, int number, const std::function<void()>& refuse)
{
    bool voided = false;
    const CheckRun run = checkRun(work);
    if (!voidedBefore(run, docType, number, &voided))
        return false;
    if (voided) {
        work.abandon();
        refuse();
    }
    return !voided;
}

// Why document `number` of `docType` ("I" invoice, "R" receipt) may not be voided, or an empty text when
// it may: an invoice paid by a receipt, a receipt a cash-up has counted or one under way holds, or a
// document that a cash-up has archived with the rest of its settled account (a void there would leave
// the payment, or the invoices it paid, standing alone while the live balance stays nil). `run` runs one
// statement and gives its query, or null when it failed (its box has been shown); then the result is
// false.
template <typename Run> bool settledBefore(Run run, const QString& docType, int number, QString* refusal)
{
    refusal->clear();
    const Sql::Bindings values = {{QStringLiteral("n"), number}, {QStringLiteral("code"), docType}};
    // Whether `sql` (a COUNT over the document's rows) finds any; false when it failed.
    const auto any = [&](const QString& sql, bool* found) {
        QSqlQuery* q = run(sql, values);
        if (!q)
            return false;
        *found = q->next() && q->value(0).toInt() > 0;
        q->finish();
        return true;
    };
    bool found = false;
    if (docType == QLatin1String("I")) {
        if (!any(QStringLiteral("SELECT COUNT(*) FROM Journal WHERE MyNumber=:n AND Description=:code AND CrossRef<>0"),
                 &found))
            return false;
        if (found) {
            *refusal = Utility::tr("You may not Void an Invoice that has been paid.\nUse return instead");
            return true;
        }
    } else {
        // A day-end counted a receipt's money in that day's cash (P): a void would make the sale owed,
        // collected and counted again. One under way has counted it on its documents and marks it when
        // processed (H): a void now would be counted by neither that day-end nor the next.
        QSqlQuery* q = run(QStringLiteral("SELECT Status FROM Journal WHERE MyNumber=:n AND Description=:code AND "
                                          "Status IN ('P','H')"),
                           values);
        if (!q)
            return false;
        const QString status = q->next() ? Sql::code(q->value(0)) : QString();
        q->finish();
        if (status == QLatin1String("P")) {
            *refusal = Utility::tr("Receipt %1 was counted by a cash-up: its money is in that day's cash, so it "
                                   "may not be voided")
                           .arg(number);
            return true;
        }
        if (status == QLatin1String("H")) {
            *refusal = Utility::tr("Receipt %1 is being counted by a day-end cash-up that is under way: its money "
                                   "is in that day's cash, so it may not be voided")
                           .arg(number);
            return true;
        }
    }
    if (!any(QStringLiteral("SELECT COUNT(*) FROM JournalArchive WHERE MyNumber=:n AND Description=:code"), &found))
        return false;
    if (found)
        *refusal = docType == QLatin1String("I")
                       ? Utility::tr("Invoice %1 was settled and closed by a cash-up: it may not be voided.\n"
                                     "Use return instead")
                             .arg(number)
                       : Utility::tr("Receipt %1 was closed by a cash-up with the invoices it paid: it may not "
                                     "be voided")
                             .arg(number);
    return true;
}

// Why receipt `number` may not be voided on its own, or an empty text when it may: it is the counter
// receipt of a hotel charge that was not made (refused, or not made by the cashier's word), or the
// charge that such a counter took back. The two stand or go
// together: the charge voided alone would be owed twice, its counter voided alone would read the charge
// as paid by nobody. `lock` ends the select that looks for a counter (Sql::forUpdate inside the void's
// work, so that a counter written at another station since the work began is seen). `run` as for
// settledBefore; false when a statement failed.
template <typename Run> bool pairedBefore(Run run, int number, const QString& lock, QString* refusal)
{
    refusal->clear();
    const Sql::Bindings values = {{QStringLiteral("n"), number}};
    QSqlQuery* q = run(QStringLiteral("SELECT CounterOf FROM Receipt WHERE MyNumber=:n"), values);
    if (!q)
        return false;
    const int countered = q->next() ? q->value(0).toInt() : 0;
    q->finish();
    if (countered != 0) {
        *refusal = Utility::tr("Receipt # %1 counters receipt # %2, which was not charged to the hotel: the two "
                               "stand together, so receipt # %1 may not be voided")
                       .arg(number)
                       .arg(countered);
        return true;
    }
    q = run(QStringLiteral("SELECT MyNumber FROM Receipt WHERE CounterOf=:n") + lock, values);
    if (!q)
        return false;
    const int counter = q->next() ? q->value(0).toInt() : 0;
    q->finish();
    if (counter != 0)
        *refusal = Utility::tr("Receipt # %1 was not charged to the hotel, and receipt # %2 counters it: the two "
                               "stand together, so receipt # %1 may not be voided")
                       .arg(number)
                       .arg(counter);
    return true;
}

// True when receipt `number` may be voided on its own (pairedBefore); otherwise the refusal has been
// shown under `caption`, or the check failed and its error has been shown.
bool standsAlone(Utility& u, const QString& caption, int number)
{
    QString refusal;
    QSqlQuery check(u.db());
    if (!pairedBefore(checkRun(u, check), number, QString(), &refusal))
        return false;
    if (!refusal.isEmpty())
        Prompt::warning(QApplication::activeWindow(), caption, refusal);
    return refusal.isEmpty();
}

// The same inside the void's own work, after its update holds the receipt's Journal row (which the
// posting of a counter holds too): a counter posted meanwhile at another station is seen. The work is
// given up when there is one.
bool standsAlone(Work& work, const QString& caption, int number)
{
    QString refusal;
    if (!pairedBefore(checkRun(work), number, Sql::forUpdate(work.query().driver()), &refusal))
        return false;
    if (!refusal.isEmpty()) {
        work.abandon();
        Prompt::warning(QApplication::activeWindow(), caption, refusal);
    }
    return refusal.isEmpty();
}

// True when document `number` may be voided; otherwise its refusal has been shown under `caption` (or
// the check failed and its error has been shown).
bool voidable(Utility& u, const QString& caption, const QString& docType, int number)
{
    QString refusal;
    QSqlQuery check(u.db());
    const CheckRun run = checkRun(u, check);
    if (!settledBefore(run, docType, number, &refusal))
        return false;
    if (!refusal.isEmpty())
        Prompt::warning(QApplication::activeWindow(), caption, refusal);
    return refusal.isEmpty();
}

// The same inside the void's own work, when its update found nothing to change: the document may have
// been paid or closed by a cash-up while the reason was asked. The work is given up when it was.
bool voidable(Work& work, const QString& caption, const QString& docType, int number)
{
    QString refusal;
    const CheckRun run = checkRun(work);
    if (!settledBefore(run, docType, number, &refusal))
        return false;
    if (!refusal.isEmpty()) {
        work.abandon();
        Prompt::warning(QApplication::activeWindow(), caption, refusal);
    }
    return refusal.isEmpty();
}

// Puts the stock of the invoice's lines back: archived and current lines of items in Inventory,
// except returns (the description starts with the return prefix) and items that keep no stock
// (ToQuantity 0), which the sale never took off. The quantities of an item are added up first, so
// that an item on several lines gets all of them back, with one statement per item that every
// database accepts.
bool restoreStock(Work& work, int invoice)
{
    QMap<QString, double> back;
    for (const QString& table : {QStringLiteral("InvoiceItemArchive"), QStringLiteral("InvoiceItem")})
        if (!work.run([&](QSqlQuery& q) { return StockChange::takenBy(q, table, invoice, &back, Utility::tr("RET:")); }))
            return false;
    return work.run([&](QSqlQuery& q) { return StockChange::apply(q, back); });
}

} // namespace

void Utility::voidReceipt(int receipt)
{
    const QString caption = tr("Void Receipt");
    const auto refuse = [&] {
        Prompt::information(QApplication::activeWindow(), caption,
                            tr("Receipt %1 has already been voided").arg(receipt));
    };
    // A hold left by a day-end that is no longer under way is given back first: only a run under way
    // refuses the void.
    QSqlError holdError;
    QString lockFailure;
    if (!ReceiptHold::releaseStale(db(), receipt, &holdError, &lockFailure)) {
        Prompt::warning(QApplication::activeWindow(), tr("Database error"), DbConnection::errorText(holdError));
        return;
    }
    if (!lockFailure.isEmpty()) {
        Prompt::warning(QApplication::activeWindow(), caption,
                        tr("Receipt %1 is held by a day-end cash-up, and whether that cash-up is still under way "
                           "cannot be told: %2 Nothing was voided.")
                            .arg(receipt)
                            .arg(lockFailure));
        return;
    }
    // A second void would write a second Voids row and unmark invoices paid since.
    if (!notVoidedYet(*this, QStringLiteral("R"), receipt, refuse) || !standsAlone(*this, caption, receipt) ||
        !voidable(*this, caption, QStringLiteral("R"), receipt))
        return;
    const QString reason =
        askReason({caption, tr("Enter the reason why you will void receipt number %1").arg(receipt),
                   tr("You must give a reason you are trying to void this Receipt")});
    if (reason.isEmpty())
        return;
    // The log keeps the attempt, whatever becomes of it.
    logAction(tr("Void Receipt"), tr("Acc: %1").arg(accountNumber), tr("Rec #: %1").arg(receipt), '0');

    Work work(*this);
    if (!work.begun())
        return;
    const Sql::Bindings number = {{QStringLiteral("n"), receipt}};
    // A client account or a table is held as a receipt on it holds it, so that a payment taken there
    // meanwhile reads the balance and the bills this void leaves. (On the shared cash account the
    // waiter's receipts hold the waiter's rows, which the void changes.)
    if (!work.run([&](QSqlQuery& q) {
            if (!Sql::exec(q, QStringLiteral("SELECT AccountNumber FROM Journal WHERE MyNumber=:n AND Description='R'"),
                           number))
                return false;
            const int account = q.next() ? q.value(0).toInt() : 0;
            q.finish();
            return account == 0 || account == getCashAccountNumber()
                   || Sql::exec(q, QStringLiteral("UPDATE Clients SET AccountNumber=AccountNumber WHERE "
                                                  "AccountNumber=:account"),
                                {{QStringLiteral("account"), account}});
        }))
        return;
    if (!work.exec(QStringLiteral("UPDATE Journal SET Description='VR' WHERE MyNumber=:n AND Description='R' "
                                  "AND Status NOT IN ('P','H')"),
                   number))
        return;
    // Another station may have voided it while the reason was asked, or a cash-up counted or archived it.
    if (work.query().numRowsAffected() <= 0 && (!notVoidedYet(work, QStringLiteral("R"), receipt, refuse) ||
                                                !voidable(work, caption, QStringLiteral("R"), receipt)))
        return;
    // The invoices it paid become unpaid, and the refunds it paid out on the cash account are to be
    // paid out again; interest rows ("IA") keep their reference.
    if (!work.exec(QStringLiteral("UPDATE Journal SET CrossRef=0 WHERE CrossRef=:n AND Description IN ('I','RF')"),
                   number))
        return;
    // The account's other payments (on the shared cash account the waiter's) may no longer cover every
    // sale marked settled: the newest of those are owed again. Rows off the cash account carry no
    // waiter, so the account's rows are read as the waiter ''.
    const bool reopened = work.run([&](QSqlQuery& q) {
        if (!Sql::exec(q, QStringLiteral("SELECT AccountNumber, Waiter FROM Journal WHERE MyNumber=:n AND "
                                         "Description='VR'"),
                       number))
            return false;
        if (!q.next())
            return true;
        const int account = q.value(0).toInt();
        const QString owner = q.value(1).toString();
        q.finish();
        return WaiterAccount::reopenUncovered(q, account, owner);
    });
    if (!reopened)
        return;
    if (!insertVoid(work, *this, reason, QStringLiteral("R"), receipt))
        return;
    // A hotel charge refused at another station while the reason was asked may have been countered
    // meanwhile. Looked for last: on MySQL the look holds back new receipts until the commit, which
    // follows at once.
    if (!standsAlone(work, caption, receipt))
        return;
    work.commit();
}

void Utility::voidInvoice(int invoice)
{
    const QString caption = tr("Void Invoice");
    const auto refuse = [&] {
        Prompt::information(QApplication::activeWindow(), caption,
                            tr("Invoice %1 has already been voided").arg(invoice));
    };
    // A second void would put the stock back a second time.
    // A paid invoice, or one a cash-up has closed, is taken back by a return, not a void.
    if (!notVoidedYet(*this, QStringLiteral("I"), invoice, refuse) ||
        !voidable(*this, caption, QStringLiteral("I"), invoice))
        return;
    const QString reason = askReason({caption, tr("Enter the reason why you will void invoice number %1").arg(invoice),
                                      tr("You must give a reason you are trying to void this Invoice")});
    if (reason.isEmpty())
        return;

    Work work(*this);
    if (!work.begun())
        return;
    const Sql::Bindings number = {{QStringLiteral("n"), invoice}};
    if (!work.exec(QStringLiteral("UPDATE Journal SET Description='VI' WHERE MyNumber=:n AND Description='I' "
                                  "AND (CrossRef=0 OR CrossRef IS NULL)"),
                   number))
        return;
    // Another station may have voided it while the reason was asked (its Journal row then held ours
    // back until it was done, and nothing was left to change), paid it, or a cash-up archived it.
    if (work.query().numRowsAffected() <= 0 && (!notVoidedYet(work, QStringLiteral("I"), invoice, refuse) ||
                                                !voidable(work, caption, QStringLiteral("I"), invoice)))
        return;
    if (!insertVoid(work, *this, reason, QStringLiteral("I"), invoice))
        return;
    // A voided sale renews nothing: its lines' renewal schedule goes, live or archived lines alike.
    for (const QString& table : {QStringLiteral("InvoiceItem"), QStringLiteral("InvoiceItemArchive")})
        if (!work.exec(QStringLiteral("DELETE FROM DTRHistory WHERE InvoiceItemNumber IN (SELECT MyNumber FROM ") +
                           table + QStringLiteral(" WHERE InvoiceNumber=:n AND DTR<>0)"),
                       number))
            return;
    if (!restoreStock(work, invoice))
        return;
    work.commit();
}

bool Utility::retractInvoice(int invoice)
{
    bool found = false;
    int account = 0;
    QString invoiceWaiter;
    {
        Work work(*this);
        if (!work.begun())
            return false;
        const Sql::Bindings number = {{QStringLiteral("n"), invoice}};
        // A paid invoice stays as it is: only an unpaid one is taken back (so one paid meanwhile at
        // another station is left alone).
        if (!work.exec(QStringLiteral("DELETE FROM Journal WHERE Description='I' AND MyNumber=:n "
                                      "AND (CrossRef=0 OR CrossRef IS NULL)"),
                       number))
            return false;
        if (work.query().numRowsAffected() <= 0) {
            if (!work.exec(QStringLiteral("SELECT COUNT(*) FROM Journal WHERE Description='I' AND MyNumber=:n"), number))
                return false;
            const bool paid = work.query().next() && work.query().value(0).toInt() > 0;
            if (paid) {
                work.abandon();
                Prompt::information(QApplication::activeWindow(), tr("Notice"),
                                    tr("Invoice # %1 is already paid").arg(invoice));
                return false;
            }
        }
        // A cash-up has moved its lines to the archive: the bill would come back empty, and its charge
        // would go with the Journal row.
        if (!work.exec(QStringLiteral("SELECT COUNT(*) FROM InvoiceItemArchive WHERE InvoiceNumber=:n"), number))
            return false;
        if (work.query().next() && work.query().value(0).toInt() > 0) {
            work.abandon();
            Prompt::information(QApplication::activeWindow(), tr("Notice"),
                                tr("Invoice # %1 was closed by a cash-up and may no longer be edited").arg(invoice));
            return false;
        }
        // The renewal schedule of its lines is written again when the bill is posted again.
        if (!work.exec(QStringLiteral("DELETE FROM DTRHistory WHERE InvoiceItemNumber IN "
                                      "(SELECT MyNumber FROM InvoiceItem WHERE InvoiceNumber=:n AND DTR<>0)"),
                       number))
            return false;
        if (!work.exec(QStringLiteral("UPDATE Invoice SET Status='P' WHERE MyNumber=:n"), number))
            return false;
        if (!work.exec(QStringLiteral("SELECT AccountNumber, Waiter FROM Invoice WHERE MyNumber=:n"), number))
            return false;
        QSqlQuery& q = work.query();
        if (q.next()) {
            found = true;
            account = q.value(0).toInt();
            invoiceWaiter = q.value(1).toString();
        }
        if (!work.commit())
            return false;
    }
    // The till reopens the bill for its client and waiter.
    if (found) {
        setDetails(account);
        setWaiter(invoiceWaiter);
    }
    return true;
}
