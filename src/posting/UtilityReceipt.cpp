// Receipts: the print document of a stored receipt, and the posting that prints a new receipt and
// writes its Journal row "R" (or shows a past one again).
#include "core/Utility.h"
#include "posting/ReceiptPosting.h"
#include "posting/DocumentText.h"

#include "core/Platform.h"
#include "core/Prompt.h"
#include "core/Settings.h"
#include "core/SqlDialect.h"
#include "core/SqlQuery.h"
#include "core/SqlTransaction.h"
#include "core/WaiterAccount.h"
#include "documents/DocPrint.h"

#include <QApplication>
#include <QDebug>
#include <QSqlError>

namespace {

// The six tenders of a receipt, in the order of their items; their sum is the receipt's total
// (below 0 for money refunded).
struct Tenders {
    double cash = 0;
    double card = 0;
    double cheque = 0;
    double coupon = 0;
    double eft = 0;
    double badDebt = 0;

    double total() const { return cash + card + cheque + coupon + eft + badDebt; }
};

// A receipt's document together with what the posting needs to know about it.
struct ReceiptDocument {
    QString xml;         // empty when the receipt could not be read
    QString email;       // the address the head carries, as stored (not escaped)
    QString emailAttr;   // the same as written into the head
    bool failed = false; // a database error stopped the build (its box took the wait cursor down)
};

// The four forms of the receipt's date that head and tail both carry.
void dateAttributes(QString& doc, const QDateTime& date, const QLocale& locale)
{
    DocumentText::attribute(doc, "date", date.date().toString());
    DocumentText::attribute(doc, "datetime", locale.toString(date, QLocale::ShortFormat));
    DocumentText::attribute(doc, "shortdate", date.toString(QStringLiteral("yyyy-MM-dd")));
    DocumentText::attribute(doc, "time", date.toString(QStringLiteral("hh:mm:ss")));
}

// The value the document engine reads from an attribute written as `written`: it decodes "&amp;",
// "&lt;" and "&gt;" and keeps every other entity as literal text.
QString asEngineReadsIt(QString written)
{
    written.replace(QStringLiteral("&lt;"), QStringLiteral("<"));
    written.replace(QStringLiteral("&gt;"), QStringLiteral(">"));
    written.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
    return written;
}

} // namespace

// `journalled`: the receipt's Journal row is written already, so the account's balance holds it.
static ReceiptDocument composeReceipt(Utility& u, int receipt, bool firstPrint, double tendered, double change,
                                      double tip, bool journalled = false)
{
    ReceiptDocument out;
    Sql::Query q(u.db());
    if (!Sql::exec(q,
                   QStringLiteral("SELECT MyDate,AccountNumber,CashAmount,CardAmount,"
                                  "ChequeAmount,CouponAmount,EFTAmount,"
                                  "BadDebtAmount,PayRef,"
                                  "Tendered,ChangeDue,Balance,Email,TipAmount,Waiter"
                                  " FROM Receipt WHERE MyNumber=:receipt"),
                   {{QStringLiteral("receipt"), receipt}})) {
        out.failed = u.showDBError(q);
        return out;
    }
    if (!q.next()) {
        qWarning("can't locate receipt # %d", receipt);
        return out;
    }
    const QDateTime date = DocumentText::dateTimeOf(q.value(0));
    const int account = q.value(1).toInt();
    Tenders t;
    t.cash = q.value(2).toDouble();
    t.card = q.value(3).toDouble();
    t.cheque = q.value(4).toDouble();
    t.coupon = q.value(5).toDouble();
    t.eft = q.value(6).toDouble();
    t.badDebt = q.value(7).toDouble();
    const QString payRef = q.value(8).toString();
    const double storedTendered = q.value(9).toDouble();
    const double storedChange = q.value(10).toDouble();
    const double storedBalance = q.value(11).toDouble();
    const QString storedEmail = q.value(12).toString();
    const double storedTip = q.value(13).toDouble();
    const QString cashier = q.value(14).toString();
    q.finish();

    QString name, postal, shipping, phone, cell, clientEmail, vatNo;
    if (!Sql::exec(q,
                   QStringLiteral("SELECT Name, PostalAddr, ShippingAddr, Phone, Cell,Email,VatNo "
                                  "FROM Clients where AccountNumber=:account"),
                   {{QStringLiteral("account"), account}})) {
        out.failed = u.showDBError(q);
        if (out.failed)
            return out;
    } else if (q.next()) {
        name = q.value(0).toString();
        postal = q.value(1).toString();
        shipping = q.value(2).toString();
        phone = q.value(3).toString();
        cell = q.value(4).toString();
        clientEmail = q.value(5).toString();
        vatNo = q.value(6).toString();
    }
    q.finish();

    if (!firstPrint) {
        tendered = storedTendered;
        change = storedChange;
        tip = storedTip;
    }
    double outstanding = 0;
    if (!u.receiptShowsNoBalance(account) && firstPrint) {
        double balance = 0;
        if (u.readBalance(account, true, &balance) != Utility::BalanceRead::Read) {
            out.failed = true;
            return out;
        }
        outstanding = balance - (journalled ? 0 : t.total());
    } else if (!u.receiptShowsNoBalance(account)) {
        outstanding = storedBalance;
    }

    out.email = firstPrint ? clientEmail : storedEmail;
    out.emailAttr = u.escapeXML(out.email, false);

    QString client = u.escapeXML(name, false);
    if (!vatNo.isEmpty())
        client += QStringLiteral("\\n") + u.escapeXML(Utility::tr("VAT No. ") + vatNo, false);

    const QDateTime now = Platform::now();
    QString doc = QStringLiteral("<ondrema>\n  <head\n");
    // A refund gives money back: the receipt's total is below 0. Change or a tip paid out of the cash
    // leaves the cash column below 0 on a payment too, which is no refund.
    DocumentText::attribute(doc, "type", t.total() < -0.005 ? QStringLiteral("refund") : QStringLiteral("receipt"));
    DocumentText::attribute(doc, "printer", QStringLiteral("Receipt"));
    DocumentText::logo(doc, QStringLiteral("ReceiptPrinter"));
    DocumentText::attribute(doc, "number", QString::number(receipt));
    dateAttributes(doc, date, u.locale);
    DocumentText::attribute(doc, "acc", QString::number(account));
    DocumentText::attribute(doc, "client", client);
    DocumentText::attribute(doc, "postal", u.escapeXML(postal, false));
    DocumentText::attribute(doc, "shipping", u.escapeXML(shipping, false));
    DocumentText::attribute(doc, "phone", u.escapeXML(phone, false));
    DocumentText::attribute(doc, "cell", u.escapeXML(cell, false));
    DocumentText::attribute(doc, "email", out.emailAttr);
    DocumentText::addressLines(doc, u);
    DocumentText::printStamp(doc, now);
    if (firstPrint && Settings::text(QStringLiteral("/ReceiptPrinter/Preview"), QString()) != QLatin1String("ON"))
        DocumentText::attribute(doc, "auto", QStringLiteral("print"));
    DocumentText::endElement(doc);

    auto item = [&](const QString& description, const QString& payment) {
        DocumentText::beginItem(doc);
        DocumentText::attribute(doc, "description", description);
        DocumentText::attribute(doc, "payment", payment);
        DocumentText::endElement(doc);
    };
    if (t.total() < 0)
        item(Utility::tr("Refund"), u.numStr(t.total(), 2));
    if (t.cash > 0)
        item(Utility::tr("Payment - Thank you"), u.numStr(t.cash, 2));
    if (t.card > 0)
        item(Utility::tr("C/Card Payment - Thank you"), u.numStr(t.card, 2));
    if (t.cheque > 0)
        item(Utility::tr("Cheque Payment - Thank you"), u.numStr(t.cheque, 2));
    if (t.coupon > 0)
        item(Utility::tr("Coupon Payment - Thank you"), u.numStr(t.coupon, 2));
    if (t.eft > 0)
        item(Settings::flag(QStringLiteral("/Global/Semper/Enabled"), false) ? Utility::tr("On Account - Thank you")
                                                                             : Utility::tr("EFT Payment - Thank you"),
             u.numStr(t.eft, 2));
    if (t.badDebt > 0)
        item(u.escapeXML(Utility::tr("<b>Bad Debt Write Off</b>"), false), u.numStr(t.badDebt, 2));
    if (!payRef.isEmpty())
        item(u.escapeXML(Utility::tr("Ref: %1").arg(payRef), false), QString());

    DocumentText::beginTail(doc);
    DocumentText::attribute(doc, "tip", u.numStr(tip, 2));
    DocumentText::attribute(doc, "tender", u.numStr(tendered, 2));
    DocumentText::attribute(doc, "change", u.numStr(change, 2));
    DocumentText::attribute(doc, "outstanding", u.numStr(outstanding, 2));
    DocumentText::attribute(doc, "firstprint", firstPrint ? QStringLiteral("true") : QStringLiteral("false"));
    DocumentText::attribute(doc, "recfoot", u.escapeXML(u.recFooter, false));
    DocumentText::attribute(doc, "cashier", u.escapeXML(cashier, false));
    dateAttributes(doc, date, u.locale);
    DocumentText::endElement(doc);
    DocumentText::endDocument(doc);
    out.xml = doc;

    // The change is what is handed back: the till's change is net of the tip already.
    if (firstPrint)
        u.poleDisplay(Utility::tr("Tendered %1").arg(u.numStr(tendered, 2)),
                      Utility::tr("Change due %2").arg(u.numStr(change, 2)));
    return out;
}

QString Utility::buildReceipt(int receipt, bool firstPrint, double tendered, double change, double tip)
{
    return composeReceipt(*this, receipt, firstPrint, tendered, change, tip).xml;
}

bool Utility::receiptShowsNoBalance(int account)
{
    return account == 1 || account == getCashAccountNumber();
}

// Posts a printed receipt: its e-mail recipient (when `storeEmail`) and its Journal row, in one
// transaction (inside the caller's, which stored the receipt). On a failure the transaction is doomed
// and the error shown, so that no receipt is left without its Journal row; with `quietError` the error
// goes there instead of into a box.
static bool postReceipt(Utility& u, int receipt, bool storeEmail, const QString& email,
                        QSqlError* quietError = nullptr, bool underWay = false)
{
    QSqlDatabase database = u.db();
    SqlTransaction transaction(database);
    Sql::Query q(database);
    // The transaction ends before any box comes up, so other stations do not wait on the box.
    const auto fail = [&](const QString& transactionError) {
        transaction.rollback();
        if (quietError)
            *quietError = transactionError.isEmpty() ? q.lastError() : transaction.sqlError();
        else if (transactionError.isEmpty())
            u.showDBError(q);
        else
            Prompt::warning(QApplication::activeWindow(), Utility::tr("Database error"), transactionError);
        return false;
    };
    if (!transaction.isActive())
        return fail(transaction.errorText());

    if (storeEmail && !Sql::exec(q, QStringLiteral("UPDATE Receipt SET Email=:email WHERE MyNumber=:receipt"),
                                 {{QStringLiteral("email"), email}, {QStringLiteral("receipt"), receipt}}))
        return fail(QString());

    if (!Sql::exec(q,
                   QStringLiteral("SELECT MyDate,AccountNumber,CashAmount,"
                                  "CardAmount,ChequeAmount,CouponAmount,"
                                  "EFTAmount,BadDebtAmount,TipAmount,CounterOf FROM Receipt"
                                  " WHERE MyNumber=:receipt"),
                   {{QStringLiteral("receipt"), receipt}}))
        return fail(QString());
    if (!q.next()) {
        // Gone since the till stored it: there is nothing to post.
        qWarning("can't locate receipt # %d", receipt);
        return false;
    }
    const QDateTime date = DocumentText::dateTimeOf(q.value(0));
    const int account = q.value(1).toInt();
    Tenders t;
    t.cash = q.value(2).toDouble();
    t.card = q.value(3).toDouble();
    t.cheque = q.value(4).toDouble();
    t.coupon = q.value(5).toDouble();
    t.eft = q.value(6).toDouble();
    t.badDebt = q.value(7).toDouble();
    const double tip = q.value(8).toDouble();
    const qlonglong counters = q.value(9).toLongLong();
    q.finish();
    // On the shared cash account a receipt pays the waiter whose page it was taken on; a counter is
    // booked for the waiter of the receipt it counters, whoever is on screen when it is written (a
    // restart on another waiter's page, or a page that moved on while the session was lost).
    QString waiter = u.getWaiter();
    if (counters > 0 && !WaiterAccount::receiptWaiter(q, counters, &waiter))
        return fail(QString());

    // A payment lowers the balance, so it is stored below 0; money refunded is stored above 0.
    if (!Sql::exec(q,
                   QStringLiteral("INSERT INTO Journal (AccountNumber, Description, "
                                  "MyDate, Amount, TipAmount, MyNumber, Waiter, Status) VALUES "
                                  "(:account, 'R', :date, :amount, :tip, :receipt, :waiter, :status)"),
                   {{QStringLiteral("account"), account},
                    {QStringLiteral("waiter"), u.journalWaiter(account, waiter)},
                    {QStringLiteral("date"), Sql::dateText(date.date())},
                    {QStringLiteral("amount"), Sql::money(-t.total())},
                    {QStringLiteral("tip"), Sql::money(tip)},
                    {QStringLiteral("receipt"), receipt},
                    {QStringLiteral("status"), underWay ? QStringLiteral("T") : QStringLiteral("")}}))
        return fail(QString());

    if (!transaction.commit())
        return fail(transaction.errorText());
    return true;
}

// Prints a composed receipt, or skips the print ("/Global/PrintReceipt" off on a first print or a
// hotel charge): 1 accepted, 0 declined. `email` gets the recipient to keep when `storeEmail` is set.
static int printComposed(Utility& u, const ReceiptDocument& doc, bool firstPrint, bool semperPaid, bool* storeEmail,
                         QString* email)
{
    // The error box of a failed build has taken the wait cursor down already.
    const auto restoreCursor = [&doc] {
        if (!doc.failed)
            QApplication::restoreOverrideCursor();
    };

    // Without printing the engine never reads this receipt: its recipient belongs to an earlier
    // document, so the receipt keeps the address the till stored.
    *storeEmail = false;
    if (!Settings::flag(QStringLiteral("/Global/PrintReceipt"), true) && (firstPrint || semperPaid)) {
        restoreCursor();
        return 1;
    }
    QString xml = doc.xml;
    u.docPrint->parseXml(xml);
    restoreCursor();
    const int result = u.docPrint->exec(false);
    // The recipient the engine holds: the head's address as it read it, or the one entered when
    // the receipt was mailed. Its reading of the head keeps entities such as "&apos;" as text, so
    // an address it did not change is stored as the client's own.
    if (!doc.xml.isEmpty()) {
        *storeEmail = true;
        *email = u.docPrint->email == asEngineReadsIt(doc.emailAttr) ? doc.email : u.docPrint->email;
    }
    return result;
}

bool Utility::processReceipt(int receipt, bool firstPrint, double tendered, double change, double tip, bool semperPaid)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const ReceiptDocument doc = composeReceipt(*this, receipt, firstPrint, tendered, change, tip);
    bool storeEmail = false;
    QString email;
    if (printComposed(*this, doc, firstPrint, semperPaid, &storeEmail, &email) != 1)
        return false;
    if (!firstPrint)
        return false;
    return postReceipt(*this, receipt, storeEmail, email);
}

bool Utility::postReceiptJournal(int receipt)
{
    return postReceipt(*this, receipt, false, QString());
}

bool ReceiptPosting::postJournal(Utility& u, int receipt, QSqlError* error, bool underWay)
{
    *error = QSqlError();
    return postReceipt(u, receipt, false, QString(), error, underWay);
}

bool Utility::printReceipt(int receipt, double tendered, double change, double tip, bool semperPaid)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const ReceiptDocument doc = composeReceipt(*this, receipt, true, tendered, change, tip, true);
    bool storeEmail = false;
    QString email;
    if (printComposed(*this, doc, true, semperPaid, &storeEmail, &email) != 1)
        return false;
    // The receipt is posted and printed: an address that cannot be kept is shown, and the print stands.
    Sql::Query q(db());
    if (storeEmail && !Sql::exec(q, QStringLiteral("UPDATE Receipt SET Email=:email WHERE MyNumber=:receipt"),
                                 {{QStringLiteral("email"), email}, {QStringLiteral("receipt"), receipt}}))
        showDBError(q);
    return true;
}

void ReceiptPosting::endUnderWay(Utility& u, int receipt)
{
    for (int attempt = 0;; ++attempt) {
        Sql::Query q(u.db());
        if (Sql::exec(q,
                      QStringLiteral("UPDATE Journal SET Status='' WHERE MyNumber=:receipt AND "
                                     "(Description='R' OR Description='VR') AND Status='T'"),
                      {{QStringLiteral("receipt"), receipt}}))
            return;
        if (Sql::isTransient(q.lastError()) && attempt + 1 < Sql::kWriteAttempts) {
            Sql::backOff(attempt);
            continue;
        }
        u.showDBError(q);
        return;
    }
}
