// Invoice posting: prints a stored sale, quote or refund and, once the print is accepted, closes the
// invoice and writes its Journal row, its renewal schedule and (for a refund) its action-log row. An
// invoice that stays pending (an order, or a print that was declined) sends its new lines to the label
// and kitchen printers instead. Also the on-screen preview of a pending bill.
#include "core/Utility.h"

#include "core/HeldFailures.h"
#include "core/Platform.h"
#include "core/Prompt.h"
#include "core/SaleTotal.h"
#include "core/Settings.h"
#include "core/SqlDialect.h"
#include "core/SqlQuery.h"
#include "core/SqlTransaction.h"
#include "documents/DocPrint.h"
#include "posting/Change.h"
#include "posting/StockChange.h"
#include "posting/WaitCursor.h"

#include <QApplication>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSqlQuery>

namespace {

// Invoice.Email holds at most this many characters.
constexpr int kEmailWidth = 64;

// An attribute value as written by the document builders, back to its text.
QString decodeXml(QString text)
{
    text.replace(QStringLiteral("&lt;"), QStringLiteral("<"));
    text.replace(QStringLiteral("&gt;"), QStringLiteral(">"));
    text.replace(QStringLiteral("&quot;"), QStringLiteral("\""));
    text.replace(QStringLiteral("&apos;"), QStringLiteral("'"));
    text.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
    return text;
}

// The same value as the document engine reads it: it decodes "&amp;", "&lt;" and "&gt;" and keeps
// every other entity as literal text.
QString asEngineReadsIt(QString text)
{
    text.replace(QStringLiteral("&lt;"), QStringLiteral("<"));
    text.replace(QStringLiteral("&gt;"), QStringLiteral(">"));
    text.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
    return text;
}

// The recipient to keep on the invoice: what the engine holds after the print. When that is the head's
// own address, it is taken as the head wrote it, so that an apostrophe in it is stored as one and not
// as the entity the engine left in place.
QString recipientToStore(const QString& document, const QString& engineEmail)
{
    static const QRegularExpression headEmail(QStringLiteral("\\n    email=\"([^\"]*)\"\\n"));
    const QRegularExpressionMatch m = headEmail.match(document);
    if (m.hasMatch() && engineEmail == asEngineReadsIt(m.captured(1)))
        return decodeXml(m.captured(1)).left(kEmailWidth);
    return engineEmail.left(kEmailWidth);
}

QString journalCode(int mode)
{
    switch (mode) {
    case 1:
        return QStringLiteral("Q");
    case 2:
        return QStringLiteral("RF");
    default:
        return QStringLiteral("I");
    }
}

} // namespace

// Closes an invoice whose print was accepted and, on its first close, writes its Journal row and its
// renewal rows. All of it is one transaction: a failed step leaves the invoice as it was (pending, or
// closed before), shows its error and gives false. `closedNow` tells whether this call closed it. A
// deadlock or a busy database sets `retry` instead of showing anything: the caller runs it again.
static bool postInvoice(Utility& u, int invoice, const QString& email, bool* closedNow, int* account, bool* retry)
{
    *retry = false;
    *closedNow = false;
    WaitCursor cursor;
    QSqlDatabase database = u.db();
    SqlTransaction transaction(database);
    Sql::Query q(database);
    // The transaction ends before any box comes up, so other stations do not wait on the box.
    const auto fail = [&]() {
        *retry = Sql::isTransient(q.lastError());
        transaction.rollback();
        if (!*retry)
            cursor.dbError(u, q);
        return false;
    };
    if (!transaction.isActive()) {
        *retry = Sql::isTransient(transaction.sqlError());
        if (!*retry)
            HeldFailures::show(transaction.errorText());
        return false;
    }

    const Sql::Bindings number = {{QStringLiteral("invoice"), invoice}};
    // Closing is one conditional update: of two stations posting the same pending bill only the one
    // whose update changed the row writes its Journal row. It comes first, so the row stays locked
    // and the lines read below are those of the bill as it was closed.
    if (!Sql::exec(q,
                   QStringLiteral("UPDATE Invoice SET Status='C',Email=:email WHERE MyNumber=:invoice AND Status='P'"),
                   {{QStringLiteral("email"), email}, {QStringLiteral("invoice"), invoice}}))
        return fail();
    const bool closedBefore = q.numRowsAffected() != 1;
    // Closed before (a reprint, or another station's posting): the address is set again, nothing more.
    if (closedBefore
        && !Sql::exec(q, QStringLiteral("UPDATE Invoice SET Email=:email WHERE MyNumber=:invoice"),
                      {{QStringLiteral("email"), email}, {QStringLiteral("invoice"), invoice}}))
        return fail();
    if (!Sql::exec(q, QStringLiteral("SELECT AccountNumber,Tax1,Tax2,Waiter FROM Invoice WHERE MyNumber=:invoice"),
                   number))
        return fail();
    if (!q.next()) {
        qWarning("I Can't locate Invoice # %d", invoice);
        return false;
    }
    *account = q.value(0).toInt();
    // The rates the invoice was sold at, which its document shows too.
    const double rate1 = q.value(1).toDouble();
    const double rate2 = q.value(2).toDouble();
    const QString waiter = u.journalWaiter(*account, q.value(3).toString());
    q.finish();

    if (!closedBefore) {
        // The amount by the same rule as the printed document and the till's screen.
        if (!Sql::exec(q, QStringLiteral("SELECT Price,Tax1,Tax2 FROM InvoiceItem WHERE InvoiceNumber=:invoice"),
                       number))
            return fail();
        SaleTotal sum(rate1, rate2, u.taxInclusive == 1);
        while (q.next())
            sum.add(q.value(0).toDouble(), Sql::code(q.value(1)) == QLatin1String("Y"),
                    Sql::code(q.value(2)) == QLatin1String("Y"));
        q.finish();
        double amount = sum.total();
        const double cashRounding = u.getRounding(&amount);

        if (!Sql::exec(q,
                       QStringLiteral("INSERT INTO Journal (AccountNumber, Description, MyDate, Amount, Rounding, "
                                      "MyNumber, Waiter) VALUES (:account, :code, :date, :amount, :rounding, :invoice, "
                                      ":waiter)"),
                       {{QStringLiteral("account"), *account},
                        {QStringLiteral("waiter"), waiter},
                        {QStringLiteral("code"), journalCode(u.mode)},
                        {QStringLiteral("date"), Sql::dateText(Platform::today())},
                        {QStringLiteral("amount"), Sql::money(amount)},
                        {QStringLiteral("rounding"), Sql::money(cashRounding)},
                        {QStringLiteral("invoice"), invoice}}))
            return fail();

        // A quote is no sale: the stock its lines took off while the bill was pending goes back as it
        // closes as a quote, and its returnable items are owed back by nobody, so that only a sale,
        // and a quote pulled into one, takes stock and waits for its returns.
        if (u.mode == 1) {
            QMap<QString, double> taken;
            if (!StockChange::takenBy(q, QStringLiteral("InvoiceItem"), invoice, &taken)
                || !StockChange::apply(q, taken)
                || !Sql::exec(q, QStringLiteral("DELETE FROM Returns WHERE InvoiceNumber=:invoice"), number))
                return fail();
        }

        if (u.mode == 0) {
            struct Renewal {
                QVariant line;
                QString code;
                int days;
            };
            QList<Renewal> renewals;
            if (!Sql::exec(q,
                           QStringLiteral("SELECT MyNumber,Code,DTR FROM InvoiceItem "
                                          "WHERE InvoiceNumber=:invoice AND DTR<>0"),
                           number))
                return fail();
            while (q.next())
                renewals.append({q.value(0), q.value(1).toString(), q.value(2).toInt()});
            q.finish();
            const QDate today = Platform::today();
            for (const Renewal& r : std::as_const(renewals)) {
                if (!Sql::exec(q,
                               QStringLiteral("INSERT INTO DTRHistory (DateDue, InvoiceItemNumber, Code, "
                                              "AccountNumber) VALUES (:due, :line, :code, :account)"),
                               {{QStringLiteral("due"), Sql::dateText(today.addDays(r.days))},
                                {QStringLiteral("line"), r.line},
                                {QStringLiteral("code"), r.code},
                                {QStringLiteral("account"), *account}}))
                    return fail();
            }
        }
    }

    if (!transaction.commit()) {
        *retry = Sql::isTransient(transaction.sqlError());
        if (!*retry)
            HeldFailures::show(transaction.errorText());
        return false;
    }
    *closedNow = !closedBefore;
    return true;
}

int Utility::processInvoice(int invoice, bool reprint, double* total, double* tax1Total, double* tax2Total,
                            bool buildOnly)
{
    const int heldAccount = accountNumber;
    const auto restoreAccount = qScopeGuard([this, heldAccount] { accountNumber = heldAccount; });

    // Cash tendered for a take-out sale, for the change lines of the document. A pass that only wants
    // the amounts prints nothing, so it asks for none.
    double tendered = 0;
    if (!reprint && !buildOnly && Settings::flag(QStringLiteral("/Global/TakeOutChange"), false)) {
        QString client;
        {
            WaitCursor cursor;
            Sql::Query q(db());
            if (!Sql::exec(q, QStringLiteral("SELECT AccountNumber FROM Invoice WHERE MyNumber=:invoice"),
                           {{QStringLiteral("invoice"), invoice}})) {
                cursor.dbError(*this, q);
                return 0;
            }
            if (!q.next()) {
                qWarning("I Can't locate Invoice # %d", invoice);
                return 0;
            }
            const QVariant account = q.value(0);
            q.finish();
            if (!Sql::exec(q, QStringLiteral("SELECT UPPER(Name) FROM Clients WHERE AccountNumber=:account"),
                           {{QStringLiteral("account"), account}})) {
                cursor.dbError(*this, q);
                return 0;
            }
            if (q.next())
                client = q.value(0).toString();
        }
        // A table of the restaurant pays later; anyone else is asked what they hand over.
        if (!isTableName(client)) {
            tendered = Change::getChange();
            if (tendered < 0)
                return 0;
        }
    }

    // An order is never printed as an invoice: of its build only the sequence number would stay, so
    // that is all it does before its slips.
    if (mode == 3 && !buildOnly) {
        if (takeSequenceNumber(invoice) == 0)
            return 0;
        if (!reprint)
            printKitchenSlips(invoice);
        return 0;
    }

    // A pass for the amounts builds as a preview: it takes no sequence number.
    const QString document = buildInvoice(invoice, reprint, tendered, total, tax1Total, tax2Total, buildOnly);
    if (buildOnly || document.isEmpty())
        return 0;

    QString xml = document;
    docPrint->parseXml(xml);
    if (docPrint->exec(false) != 0) {
        bool closedNow = false;
        int account = -1;
        bool retry = true;
        bool posted = false;
        for (int attempt = 0; !posted && retry; ++attempt) {
            if (attempt > 0)
                Sql::backOff(attempt);
            posted = postInvoice(*this, invoice, recipientToStore(document, docPrint->email), &closedNow,
                                 &account, &retry);
            if (retry && attempt + 1 >= Sql::kWriteAttempts) {
                Prompt::warning(QApplication::activeWindow(), tr("Database error"),
                                tr("The database stayed busy; the invoice was not posted. Please try again."));
                return 0;
            }
        }
        if (!posted)
            return 0;
        accountNumber = account;
        // Another station closed the bill between this one's build and its posting: the bill holds
        // every line once, and is charged once.
        if (!reprint && !closedNow)
            Prompt::information(QApplication::activeWindow(), tr("Kelvarin"),
                                tr("Invoice # %1 was posted at another station meanwhile; it is charged only once.")
                                    .arg(invoice));
        if (closedNow && mode == 2)
            logAction(tr("Refund"), tr("Account No %1, Doc No. %2").arg(account).arg(invoice), QString(), '2');
        return 1;
    }

    // A sale that stays pending: its lines not yet printed go to the label and kitchen printers. Slips
    // that do not go out are put back to not printed by printKitchenSlips(), so the next posting sends
    // them again.
    if (mode == 0 && !reprint)
        printKitchenSlips(invoice);
    return 0;
}

void Utility::previewInvoice(int invoice)
{
    QString document = buildInvoice(invoice, false, 0, nullptr, nullptr, nullptr, true);
    if (document.isEmpty())
        return;
    // Shown, never printed at once.
    static const QRegularExpression autoPrint(QStringLiteral("\\bauto=\"print\""));
    document.remove(autoPrint);
    docPrint->parseXml(document);
    docPrint->exec(true);
}
