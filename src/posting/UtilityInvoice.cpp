// The invoice document: one stored invoice, quote, refund or order as a print document, its taxes and
// totals, and the invoice sequence numbers.
#include "core/Utility.h"
#include "posting/DocumentText.h"

#include "core/HeldFailures.h"
#include "core/Platform.h"
#include "core/Prompt.h"
#include "core/SaleTotal.h"
#include "core/Settings.h"
#include "core/SqlDialect.h"
#include "core/SqlQuery.h"
#include "core/SqlTransaction.h"
#include "core/TypedNumber.h"
#include "posting/InvoiceLines.h"
#include "posting/WaitCursor.h"

#include <QApplication>
#include <QDateTime>
#include <QSqlError>
#include <QVector>

#include <cmath>

namespace {

// A new invoice row holds SequenceNo 1, the column's default; SysInfo starts with 1 as the last number
// given, so the numbers given are 2 and up. Without a SysInfo row every first print gets 1 and the next
// print of the invoice simply takes 1 again.
constexpr int kUnnumbered = 1;

// One line of the invoice as the document shows it.
struct Line {
    double quantity = 0;
    QString description;
    double price = 0;
    QString category;
    double discount = 0;
    bool tax1 = false;
    bool tax2 = false;
    QString serialNo;
    QDateTime date;
    QString unit;
    QString department;
    bool returnable = false;
};

// Writes the attributes of one element in the layout the templates' authors read the documents in.
class DocWriter
{
public:
    void open(const char* element) { m_text += QStringLiteral("  <") + QLatin1String(element) + QLatin1Char('\n'); }
    void close() { m_text += QStringLiteral("  />\n"); }
    void attr(const char* name, const QString& value) { DocumentText::attribute(m_text, name, value); }
    // The tail's payment and take-out group stands without indentation.
    void plainAttr(const char* name, const QString& value)
    {
        m_text += QLatin1String(name) + QStringLiteral("=\"") + value + QStringLiteral("\"\n");
    }
    QString& text() { return m_text; }

private:
    QString m_text = QStringLiteral("<ondrema>\n");
};

// A transaction that could not be begun or committed, shown as the database-error box shows a statement
// (or held for the one box of an action that holds its failures).
void showTransactionError(const QString& error)
{
    HeldFailures::show(error);
}

// The sequence number `invoice` holds (0 when there is no such invoice); false when the query failed.
bool heldSequence(QSqlQuery& q, int invoice, int* sequence)
{
    if (!Sql::exec(q, QStringLiteral("SELECT SequenceNo FROM Invoice WHERE MyNumber=:invoice"),
                   {{QStringLiteral("invoice"), invoice}}))
        return false;
    *sequence = q.next() ? q.value(0).toInt() : 0;
    q.finish();
    return true;
}

} // namespace

int Utility::takeSequenceNumber(int invoice)
{
    WaitCursor cursor;
    QSqlDatabase database = db();
    Sql::Query q(database);
    const auto held = [&](int* sequence) { return heldSequence(q, invoice, sequence); };

    int sequence = 0;
    if (!held(&sequence)) {
        cursor.dbError(*this, q);
        return 0;
    }
    if (sequence == 0 || sequence > kUnnumbered)
        return sequence;

    // A deadlock or a busy database is tried again before anything is shown.
    for (int attempt = 1;; ++attempt) {
        const int taken = drawSequenceNumber(invoice, attempt < Sql::kWriteAttempts);
        if (taken >= 0)
            return taken;
        Sql::backOff(attempt);
    }
}

// One attempt of takeSequenceNumber(): the number, 0 after a failure that was shown, -1 for a
// collision to try again (only when `mayRetry`).
int Utility::drawSequenceNumber(int invoice, bool mayRetry)
{
    WaitCursor cursor;
    QSqlDatabase database = db();
    Sql::Query q(database);
    const auto held = [&](int* sequence) { return heldSequence(q, invoice, sequence); };
    int sequence = 0;
    SqlTransaction transaction(database);
    if (!transaction.isActive()) {
        if (mayRetry && Sql::isTransient(transaction.sqlError()))
            return -1;
        showTransactionError(transaction.errorText());
        return 0;
    }
    // The transaction ends before the box comes up, so other stations do not wait on the box.
    const auto fail = [&] {
        const bool retry = mayRetry && Sql::isTransient(q.lastError());
        transaction.rollback();
        if (retry)
            return -1;
        cursor.dbError(*this, q);
        return 0;
    };
    // The increment comes first: it locks the SysInfo row (on SQLite the database) until the commit, so
    // another station's increment waits for it and then counts on from the number taken here. A read
    // before it would let two SQLite stations lock each other out.
    if (!Sql::exec(q, QStringLiteral("UPDATE SysInfo SET SequenceNo = SequenceNo + 1")))
        return fail();
    if (!Sql::exec(q, QStringLiteral("SELECT SequenceNo FROM SysInfo")))
        return fail();
    const int taken = q.next() ? q.value(0).toInt() : 1;
    q.finish();
    // Only an invoice still without its number takes this one.
    if (!Sql::exec(q,
                   QStringLiteral("UPDATE Invoice SET SequenceNo=:sequence "
                                  "WHERE MyNumber=:invoice AND SequenceNo<=:unnumbered"),
                   {{QStringLiteral("sequence"), taken},
                    {QStringLiteral("invoice"), invoice},
                    {QStringLiteral("unnumbered"), kUnnumbered}}))
        return fail();
    if (q.numRowsAffected() != 1) {
        // Another station numbered this invoice in the meantime: its number stands.
        transaction.rollback();
        if (!held(&sequence)) {
            cursor.dbError(*this, q);
            return 0;
        }
        return sequence;
    }
    if (!transaction.commit()) {
        if (mayRetry && Sql::isTransient(transaction.sqlError()))
            return -1;
        showTransactionError(transaction.errorText());
        return 0;
    }
    return taken;
}

QString Utility::buildInvoice(int invoice, bool reprint, double tendered, double* total, double* tax1Total,
                              double* tax2Total, bool preview)
{
    WaitCursor cursor;
    QSqlDatabase database = db();
    const auto failed = [&](const QSqlQuery& q) { return cursor.dbError(*this, q); };
    // Money as the documents show it: the held locale, two decimals, no minus sign on a zero.
    const auto money = [this](double value) {
        QString text = numStr(value, 2);
        if (text.startsWith(locale.negativeSign()) && numStr(std::fabs(value), 2) == numStr(0.0, 2))
            text = numStr(0.0, 2);
        return text;
    };
    const auto esc = [this](const QString& text) { return escapeXML(text, false); };

    // The invoice.
    Sql::Query q(database);
    const Sql::Bindings number = {{QStringLiteral("invoice"), invoice}};
    bool found = false;
    if (Sql::exec(q,
                  QStringLiteral("SELECT MyDate,Tax1,Tax2,AccountNumber,Email,Waiter,SequenceNo "
                                 "FROM Invoice WHERE MyNumber=:invoice"),
                  number))
        found = q.next();
    else if (failed(q))
        return QString();
    if (!found) {
        qWarning("I Can't locate Invoice # %d", invoice);
        return QString();
    }
    const QDateTime invoiceDate = DocumentText::dateTimeOf(q.value(0));
    const double r1 = q.value(1).toDouble();
    const double r2 = q.value(2).toDouble();
    const int account = q.value(3).toInt();
    const QString invoiceEmail = q.value(4).toString().toLower();
    const QString invoiceWaiter = q.value(5).toString();
    const int heldSequence = q.value(6).toInt();
    q.finish();

    // The client; without a row every detail is empty.
    QString name, postal, shipping, phone, cell, clientEmail, vatNo;
    if (Sql::exec(q,
                  QStringLiteral("SELECT Name,PostalAddr,ShippingAddr,Phone,Cell,Email,VatNo "
                                 "FROM Clients WHERE AccountNumber=:account"),
                  {{QStringLiteral("account"), account}})) {
        if (q.next()) {
            name = q.value(0).toString();
            postal = q.value(1).toString();
            shipping = q.value(2).toString();
            phone = q.value(3).toString();
            cell = q.value(4).toString();
            clientEmail = q.value(5).toString().toLower();
            vatNo = q.value(6).toString();
        }
        q.finish();
    } else if (failed(q)) {
        return QString();
    }

    double balance = 0;
    if (readBalance(account, true, &balance) != BalanceRead::Read) {
        cursor.takenAway();
        return QString();
    }

    // The lines, current ones and (for a reprint) archived ones. The discount has one decimal on
    // documents, as it always had.
    QVector<Line> lines;
    {
        Sql::Query t(database);
        const bool selected = Sql::exec(
            t,
            InvoiceLines::selectSql(QStringLiteral("Quantity,Description,Price,Category,CAST(Discount AS DECIMAL(4,1)),"
                                                   "Tax1,Tax2,SerialNo,MyDate,UnitOfMeasure,Department,Returnable,"
                                                   "MyNumber"),
                                    reprint),
            number);
        while (selected && t.next()) {
            Line l;
            l.quantity = t.value(0).toDouble();
            l.description = t.value(1).toString().toUpper();
            l.price = t.value(2).toDouble();
            l.category = t.value(3).toString();
            l.discount = t.value(4).toDouble();
            l.tax1 = Sql::code(t.value(5)) == QLatin1String("Y");
            l.tax2 = Sql::code(t.value(6)) == QLatin1String("Y");
            l.serialNo = t.value(7).toString();
            l.date = DocumentText::dateTimeOf(t.value(8));
            l.unit = t.value(9).toString();
            l.department = t.value(10).toString();
            l.returnable = Sql::code(t.value(11)) == QLatin1String("Y");
            lines << l;
        }
        t.finish();
        if (!selected && failed(t))
            return QString();
    }

    // A bill its Journal row cannot hold is neither printed nor entered, and takes no number: it stays
    // as it is.
    if (!preview) {
        SaleTotal bill(r1, r2, taxInclusive == 1);
        for (const Line& l : std::as_const(lines))
            bill.add(l.price, l.tax1, l.tax2);
        const QString past = TypedNumber::overTop(bill.total(), TypedNumber::Kind::Money, tr("The bill"));
        if (!past.isEmpty()) {
            cursor.release();
            Prompt::warning(QApplication::activeWindow(), tr("Kelvarin"),
                            past + QLatin1Char('\n') + tr("Invoice # %1 was not posted.").arg(invoice));
            return QString();
        }
    }

    // The number last, once everything else has been read, so a build that fails takes none.
    int sequence = heldSequence;
    if (!reprint && heldSequence <= kUnnumbered) {
        if (preview) {
            // The number it would be given now, read without taking it.
            if (Sql::exec(q, QStringLiteral("SELECT SequenceNo FROM SysInfo")))
                sequence = q.next() ? q.value(0).toInt() + 1 : 1;
            else if (failed(q))
                return QString();
        } else {
            sequence = takeSequenceNumber(invoice);
            if (sequence == 0)
                return QString();
        }
    }

    const QString type = QLatin1String(mode == 1   ? "Quote"
                                       : mode == 2 ? "Return"
                                                   : "Invoice") +
                         QLatin1String(taxInclusive == 1 ? "" : "exc");
    const QDateTime printed = Platform::now();
    const QString shortDate = invoiceDate.toString(QStringLiteral("yyyy-MM-dd"));
    const QString time = invoiceDate.toString(QStringLiteral("hh:mm:ss"));

    DocWriter doc;
    doc.open("head");
    doc.attr("type", type);
    doc.attr("printer", QStringLiteral("Invoice"));
    DocumentText::logo(doc.text(), QStringLiteral("InvoicePrinter"));
    doc.attr("number", QString::number(invoice));
    doc.attr("date", invoiceDate.date().toString(Qt::TextDate));
    doc.attr("datetime", invoiceDate.toString(Qt::TextDate));
    doc.attr("shortdate", shortDate);
    doc.attr("time", time);
    doc.attr("acc", QString::number(account));
    // The label and the number are escaped as one text, so the blank between them stays.
    doc.attr("client", vatNo.isEmpty() ? esc(name) : esc(name) + QStringLiteral("\\n") + esc(tr("VAT No. ") + vatNo));
    doc.attr("postal", esc(postal));
    doc.attr("shipping", esc(shipping));
    doc.attr("phone", esc(phone));
    doc.attr("cell", esc(cell));
    doc.attr("email", esc(reprint ? invoiceEmail : clientEmail));
    DocumentText::addressLines(doc.text(), *this);
    doc.attr("waiter", esc(invoiceWaiter));
    DocumentText::printStamp(doc.text(), printed);
    doc.attr("sequence", QString::number(sequence));
    if (!reprint && !preview &&
        Settings::text(QStringLiteral("/InvoicePrinter/Preview"), QString()) != QLatin1String("ON"))
        doc.attr("auto", QStringLiteral("print"));
    if (mode == 3)
        doc.attr("autoclose", QStringLiteral("true"));
    doc.close();

    // The totals by the same rule as the till's screen and the Journal row.
    SaleTotal sum(r1, r2, taxInclusive == 1);
    for (const Line& l : std::as_const(lines)) {
        const bool remark = l.category == QLatin1String("Remarks");
        if (l.category == QLatin1String("Notes") || (!remark && l.price == 0))
            continue;

        const QPair<double, double> lineTax = sum.lineTaxes(l.price, l.tax1, l.tax2);
        const double lineTax1 = lineTax.first;
        const double lineTax2 = lineTax.second;

        const bool showQuantity = !remark || l.returnable;
        const long whole = std::lrint(l.quantity);
        QString description = esc(l.description);
        if (!l.serialNo.isEmpty())
            description += QStringLiteral("\\nSerial No: ") + esc(l.serialNo);
        QString exempt, taxed;
        if (r1 > 0)
            (l.tax1 ? taxed : exempt) += QLatin1Char('*');
        if (r2 > 0)
            (l.tax2 ? taxed : exempt) += QLatin1Char('#');

        doc.open("item");
        doc.attr("quantity", showQuantity ? money(l.quantity) : QString());
        doc.attr("iquantity", showQuantity && whole != 0 ? QString::number(whole) : QString());
        doc.attr("uom", remark ? QString() : esc(l.unit));
        doc.attr("department", remark ? QString() : esc(l.department));
        doc.attr("description", description);
        doc.attr("date", l.date.date().toString(Qt::TextDate));
        doc.attr("datetime", locale.toString(l.date, QLocale::ShortFormat));
        doc.attr("shortdate", l.date.toString(QStringLiteral("yyyy-MM-dd")));
        doc.attr("time", l.date.toString(QStringLiteral("hh:mm:ss")));
        doc.attr("price", remark ? QString() : money(l.price));
        // A line without a quantity has no unit price to show.
        doc.attr("unitprice", remark || l.quantity == 0 ? QString() : money(l.price / l.quantity));
        doc.attr("category", esc(l.category));
        doc.attr("discount", remark ? QString() : money(l.discount));
        doc.attr("tax1", money(lineTax1));
        doc.attr("tax2", money(lineTax2));
        doc.attr("taxflags", exempt);
        doc.attr("itaxflags", taxed);
        doc.close();

        sum.add(l.price, l.tax1, l.tax2);
    }

    const double sub = sum.subtotal();
    const double t1 = sum.tax1();
    const double t2 = sum.tax2();
    double grand = sum.total();
    const double cash = getRounding(&grand);
    const double due = grand - cash;
    // A first print adds this invoice to what the account owes; a reprint is in the balance already, and
    // a quote never counts in it.
    const double outstanding = reprint || mode == 1 ? balance : balance + grand - cash;

    doc.open("tail");
    doc.attr("tax1", money(r1 * 100));
    doc.attr("tax1name", esc(tax1Name));
    doc.attr("tax2", money(r2 * 100));
    doc.attr("tax2name", esc(tax2Name));
    doc.attr("tax1total", money(t1));
    doc.attr("tax2total", money(t2));
    doc.attr("rounding", money(-cash));
    doc.attr("subtotal", money(sub));
    doc.attr("total", money(grand));
    doc.attr("outstanding", money(outstanding));
    doc.attr("due", money(due));
    doc.attr("exctotal", money(grand - (t1 + t2)));
    doc.attr("exc1total", money(grand - t1));
    doc.attr("exc2total", money(grand - t2));
    doc.attr("invfoot1", esc(invFooter1));
    doc.attr("invfoot2", esc(invFooter2));
    doc.attr("cashier", esc(user));
    doc.attr("date", invoiceDate.date().toString(Qt::TextDate));
    doc.attr("datetime", locale.toString(invoiceDate, QLocale::ShortFormat));
    doc.attr("shortdate", shortDate);
    doc.attr("time", time);
    doc.attr("sequence", QString::number(sequence));
    doc.attr("number", QString::number(invoice));
    doc.attr("acc", QString::number(account));
    doc.attr("client", esc(name));
    doc.attr("waiter", esc(invoiceWaiter));
    // The payment link's query; the engine repairs its bare ampersands when it parses the document.
    if (mode == 0 || mode == 3)
        doc.plainAttr("snapinfo",
                      QStringLiteral("amount=%1&id=%2&strict=true").arg(std::lrint(due * 100)).arg(invoice));
    if (tendered > 0) {
        doc.plainAttr("takeOutTendered", esc(tr("Change for ") + money(tendered)));
        doc.plainAttr("takeOutChange", esc(tr("Change Amt ") + money(tendered - due)));
    }
    doc.close();
    doc.text() += QStringLiteral("</ondrema>");

    if (mode == 0)
        poleDisplay(tr("Total Due"), money(grand));

    if (total)
        *total = grand;
    if (tax1Total)
        *tax1Total = t1;
    if (tax2Total)
        *tax2Total = t2;
    return doc.text();
}
