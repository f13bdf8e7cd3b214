// The print documents of the client trails, renewal notices, stock trace and supplier order forms.
#include "reports/TrailDocuments.h"

#include "core/Platform.h"
#include "core/Prompt.h"
#include "core/Settings.h"
#include "core/SqlDialect.h"
#include "core/SqlTransaction.h"
#include "core/Utility.h"
#include "documents/DocPrint.h"
#include "posting/DocumentText.h"
#include "posting/WaitCursor.h"

#include <QApplication>
#include <QSqlQuery>

using DocumentText::addressLines;
using DocumentText::attribute;
using DocumentText::beginItem;
using DocumentText::endDocument;
using DocumentText::endElement;

namespace TrailDocuments {

namespace {

// The two background colours that tell dates (or suppliers) apart on the page.
QString colour(bool on)
{
    // Alternation flips between these two values, one per run of equal keys.
    return on ? QStringLiteral("#98bff0") : QStringLiteral("#e0e8f8");
}

// The root, the head's opening, its type and printer, and the logo when the mail printer prints one.
void begin(QString& doc, const char* type, bool logo)
{
    // Assigning, not appending, discards anything already in `doc`. The head element is left open
    // so that callers can add attributes and close it with endElement.
    doc = QStringLiteral("<ondrema>\n  <head\n");
    attribute(doc, "type", QLatin1String(type));
    attribute(doc, "printer", QStringLiteral("Mail"));
    if (logo)
        DocumentText::logo(doc, QStringLiteral("MailPrinter"));
}

// "day/account" and the day in Qt's text form.
void numberAndDate(QString& doc, const Utility& u, const QDate& today, int account)
{
    // The number joins the day of the month and the account. For example, day 7 and account 1024
    // give "7/1024", so the same number recurs in each month.
    attribute(doc, "number", QStringLiteral("%1/%2").arg(today.day()).arg(account));
    attribute(doc, "date", u.escapeXML(today.toString(Qt::TextDate), false));
}

// The time and date of printing; `autoFirst` puts "auto" before them, else after.
void stamp(QString& doc, bool autoFirst)
{
    // The clock is read once, so the stamp does not depend on which side of it "auto" is written.
    const QDateTime now = Platform::now();
    if (autoFirst)
        attribute(doc, "auto", QStringLiteral("no"));
    DocumentText::printStamp(doc, now);
    if (!autoFirst)
        attribute(doc, "auto", QStringLiteral("no"));
}

// Default-constructed fields are empty, and readClient leaves them so when the account has no row.
struct Client {
    QString name, postal, shipping, phone, cell, email, vatNo;
};

// The Clients row of `account`; empty values when there is none. False after a database error.
bool readClient(const Utility& u, int account, Client* c)
{
    // When no row matches, `*c` is left untouched, so callers pass a freshly constructed Client.
    // Only the first matching row is used.
    QSqlQuery q(u.db());
    if (!Sql::exec(q,
                   QStringLiteral("SELECT Name, PostalAddr, ShippingAddr, Phone, Cell,Email,VatNo "
                                  "FROM Clients where AccountNumber=:account"),
                   {{QStringLiteral("account"), account}})) {
        u.showDBError(q);
        return false;
    }
    if (q.next())
        *c = {q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString(),
              q.value(4).toString(), q.value(5).toString(), q.value(6).toString()};
    return true;
}

// The head of a document to a client, up to the business lines.
void clientHead(QString& doc, const Utility& u, const char* type, const QDate& today, int account, const Client& c)
{
    // The head of each client document carries the logo, the day/account number, the account, the
    // client and its contact lines. The element stays open for the stamp and the closing
    // endElement.
    begin(doc, type, true);
    numberAndDate(doc, u, today, account);
    attribute(doc, "acc", QString::number(account));
    QString client = u.escapeXML(c.name, false);
    // The number goes through the escaping together with its label, so that the blank between them
    // stays.
    if (!c.vatNo.isEmpty())
        client += QStringLiteral("\\n") + u.escapeXML(Utility::tr("VAT No. ") + c.vatNo, false);
    attribute(doc, "client", client);
    attribute(doc, "postal", u.escapeXML(c.postal, false));
    attribute(doc, "shipping", u.escapeXML(c.shipping, false));
    attribute(doc, "phone", u.escapeXML(c.phone, false));
    attribute(doc, "cell", u.escapeXML(c.cell, false));
    attribute(doc, "email", u.escapeXML(c.email, false));
    addressLines(doc, u);
}

// Alternates the colour whenever the key (a date, a supplier) changes.
class Alternation
{
public:
    explicit Alternation(bool start)
        : m_on(start)
    {
    }
    // The colour of a row with `key`; `changed` tells whether it started a new run.
    QString of(const QString& key, bool* changed = nullptr)
    {
        // `m_previous` starts empty, so the first non-empty key flips the colour. For example,
        // Alternation(true) gives its first row colour(false). A first key that is empty does not
        // flip.
        const bool isNew = key != m_previous;
        if (isNew) {
            m_on = !m_on;
            m_previous = key;
        }
        if (changed)
            *changed = isNew;
        return colour(m_on);
    }

private:
    bool m_on;
    QString m_previous;
};

} // namespace

// Reads the client, writes the head, then writes one item per Journal row. It returns an empty
// text if either query fails.
QString journal(const Utility& u, int account)
{
    const QDate today = Platform::today();
    Client client;
    if (!readClient(u, account, &client))
        return QString();
    QString doc;
    clientHead(doc, u, "Journal", today, account, client);
    stamp(doc, true);
    endElement(doc);

    // Rows of one date in number order, so that the trail reads the same on every database.
    QSqlQuery q(u.db());
    // UNION ALL keeps a row found in both tables twice. ORDER BY 1, 2, 3 sorts by date, then
    // number, then description.
    if (!Sql::exec(q,
                   QStringLiteral("SELECT MyDate,MyNumber,Description,Amount,Rounding,CrossRef FROM "
                                  "Journal WHERE AccountNumber=:account UNION ALL "
                                  "SELECT MyDate,MyNumber,Description,Amount,Rounding,CrossRef "
                                  "FROM JournalArchive WHERE AccountNumber=:account ORDER BY 1, 2, 3"),
                   {{QStringLiteral("account"), account}})) {
        u.showDBError(q);
        return QString();
    }
    Alternation colours(true);
    while (q.next()) {
        // Voids and quotes are skipped before the colour is taken, so they never start a new date
        // run.
        const QString code = Sql::code(q.value(2));
        if (code == QLatin1String("VR") || code == QLatin1String("VI") || code == QLatin1String("Q"))
            continue;
        const QString date = q.value(0).toString();
        const int crossRef = q.value(5).toInt();
        beginItem(doc);
        attribute(doc, "date", u.escapeXML(date, false));
        attribute(doc, "ref", q.value(1).toString());
        // The stored code itself is the text passed to tr.
        attribute(doc, "description", u.escapeXML(Utility::tr(code.toUtf8().constData()), false));
        // Rounding is taken off the amount. For example, 100.00 with rounding 0.02 prints 99.98.
        attribute(doc, "amount", u.numStr(q.value(3).toDouble() - q.value(4).toDouble(), 2));
        // A cross-reference of zero or below leaves the attribute empty.
        attribute(doc, "crossref", crossRef > 0 ? QString::number(crossRef) : QString());
        // Dates are compared as the text of column 0, and each new date flips the colour.
        attribute(doc, "bgcolor", colours.of(date));
        endElement(doc);
    }
    endDocument(doc);
    return doc;
}

// `*anyInvoice` is set only when the count query succeeds, and before the lines query runs. After
// a first failure it keeps whatever the caller put there.
QString audit(const Utility& u, int account, bool* anyInvoice)
{
    const QDate today = Platform::today();
    Client client;
    if (!readClient(u, account, &client))
        return QString();
    QString doc;
    clientHead(doc, u, "audit", today, account, client);
    stamp(doc, true);
    endElement(doc);

    // One binding serves both queries, though `:account` appears several times in each.
    const Sql::Bindings byAccount = {{QStringLiteral("account"), account}};
    QSqlQuery q(u.db());
    if (!Sql::exec(q,
                   QStringLiteral("SELECT (SELECT COUNT(*) FROM Journal WHERE AccountNumber=:account AND "
                                  "Description='I') + (SELECT COUNT(*) FROM JournalArchive WHERE "
                                  "AccountNumber=:account AND Description='I')"),
                   byAccount)) {
        u.showDBError(q);
        return QString();
    }
    *anyInvoice = q.next() && q.value(0).toLongLong() > 0;

    // Each invoice once, whether its row is in the Journal or its archive; its archived lines before
    // its current ones, each in line order.
    const QLatin1String invoices("SELECT MyNumber FROM Journal WHERE AccountNumber=:account AND Description='I' "
                                 "UNION SELECT MyNumber FROM JournalArchive WHERE AccountNumber=:account AND "
                                 "Description='I'");
    // The template is filled twice. `Src` is 0 for archived lines and 1 for current ones, so
    // within one date and invoice the archived lines sort first, each set in MyNumber order. UNION
    // in the invoice list drops duplicate numbers.
    const QString lines =
        QStringLiteral("SELECT MyDate, Description, Quantity, Price, InvoiceNumber, %1 AS Src, MyNumber AS Seq FROM %2 "
                       "WHERE InvoiceNumber IN (%3)");
    // The outer select keeps only the four printed columns; `Src` and `Seq` serve only the
    // ordering.
    if (!Sql::exec(q,
                   QStringLiteral("SELECT MyDate, Description, Quantity, Price FROM (") +
                       lines.arg(QStringLiteral("0"), QStringLiteral("InvoiceItemArchive"), invoices) +
                       QStringLiteral(" UNION ALL ") +
                       lines.arg(QStringLiteral("1"), QStringLiteral("InvoiceItem"), invoices) +
                       QStringLiteral(") l ORDER BY MyDate, InvoiceNumber, Src, Seq"),
                   byAccount)) {
        u.showDBError(q);
        return QString();
    }
    Alternation colours(true);
    while (q.next()) {
        const QString date = q.value(0).toString();
        const double price = q.value(3).toDouble();
        beginItem(doc);
        attribute(doc, "date", u.escapeXML(date, false));
        attribute(doc, "description", u.escapeXML(q.value(1).toString(), false));
        attribute(doc, "quantity", u.numStr(q.value(2).toDouble(), 2));
        // Prices of 0.01 or less print as 0.00. For example, 0.005 and -5 both show 0.00.
        attribute(doc, "amount", u.numStr(price > 0.01 ? price : 0, 2));
        attribute(doc, "bgcolor", colours.of(date));
        endElement(doc);
    }
    endDocument(doc);
    return doc;
}

// The date range is bound with today and the day 21 days later. Rows are appended to `*due`
// without clearing it, ordered by due date and then id.
bool dueRenewals(const Utility& u, const QDate& today, QList<Renewal>* due)
{
    QSqlQuery q(u.db());
    if (!Sql::exec(q,
                   QStringLiteral("SELECT id, AccountNumber, Code, DateDue FROM DTRHistory WHERE Sent<>'Y' AND ") +
                       Sql::dateRange(QStringLiteral("DateDue")) + QStringLiteral(" ORDER BY DateDue, id"),
                   {{QStringLiteral("from"), Sql::dateText(today)},
                    {QStringLiteral("next"), Sql::dateText(today.addDays(21))}})) {
        u.showDBError(q);
        return false;
    }
    // Only the date part of DateDue is kept.
    while (q.next())
        due->append({q.value(0).toLongLong(), q.value(1).toInt(), q.value(2).toString(),
                     DocumentText::dateTimeOf(q.value(3)).date()});
    return true;
}

// The client is read from the renewal's own account, while the head is numbered with `account`. An
// unknown inventory code leaves the description empty.
QString renewalNotice(const Utility& u, const Renewal& renewal, int account, const QDate& today)
{
    Client client;
    if (!readClient(u, renewal.account, &client))
        return QString();
    QSqlQuery q(u.db());
    if (!Sql::exec(q, QStringLiteral("SELECT Description from Inventory WHERE Code=:code"),
                   {{QStringLiteral("code"), renewal.code}})) {
        u.showDBError(q);
        return QString();
    }
    const QString description = q.next() ? q.value(0).toString() : QString();

    QString doc;
    clientHead(doc, u, "renewal", today, account, client);
    // Here "auto" follows the print stamp. The description and expiry are added straight into the
    // head before it is closed.
    stamp(doc, false);
    doc += QStringLiteral("  description=\"") + u.escapeXML(description, false) + QStringLiteral("\"\n");
    doc += QStringLiteral("  expiry=\"") + renewal.due.toString(Qt::TextDate) + QStringLiteral("\"\n");
    endElement(doc);
    endDocument(doc);
    return doc;
}

// Any day of the month selects the whole month. For example, the 17th is bound as the 1st up to
// the 1st of the following month, and December rolls into January of the next year. Rows are
// appended to `*traces`.
bool stockTraces(const Utility& u, const QDate& month, QList<StockTrace>* traces)
{
    const QDate first(month.year(), month.month(), 1);
    QSqlQuery q(u.db());
    if (!Sql::exec(q,
                   QStringLiteral("SELECT MyDate, MyNumber, SP, Notes FROM StockTrace WHERE ") +
                       Sql::dateRange(QStringLiteral("MyDate")) + QStringLiteral(" ORDER BY MyDate, MyNumber"),
                   {{QStringLiteral("from"), Sql::dateText(first)},
                    {QStringLiteral("next"), Sql::dateText(first.addMonths(1))}})) {
        u.showDBError(q);
        return false;
    }
    while (q.next())
        traces->append({q.value(0).toString(), q.value(1).toLongLong(), q.value(2).toString(), q.value(3).toString()});
    return true;
}

// The lines are queried before any text is built, so a failed query returns an empty text with no
// partial document.
QString stockTrace(const Utility& u, const StockTrace& trace)
{
    QSqlQuery q(u.db());
    if (!Sql::exec(q,
                   QStringLiteral("SELECT Quantity,UnitOfMeasure,Description,Supplier,Adjustment "
                                  "FROM StockTraceItem WHERE TraceNumber=:trace ORDER BY id"),
                   {{QStringLiteral("trace"), trace.number}})) {
        u.showDBError(q);
        return QString();
    }
    QString doc;
    begin(doc, "stock", false);
    attribute(doc, "date", u.escapeXML(trace.date, false));
    attribute(doc, "sp", u.escapeXML(trace.sp, false));
    attribute(doc, "notes", u.escapeXML(trace.notes, false));
    stamp(doc, true);
    endElement(doc);

    // A heading before each run of one supplier's lines; lines with no supplier before any heading
    // keep the colour the switch starts with.
    Alternation colours(false);
    while (q.next()) {
        const QString supplier = q.value(3).toString();
        bool heading = false;
        // `heading` is true when the supplier differs from the previous line. For example, a first
        // line with an empty supplier gets colour(false) and no heading, while a first named
        // supplier flips to colour(true) and gets one.
        const QString bgcolor = colours.of(supplier, &heading);
        if (heading) {
            beginItem(doc);
            attribute(doc, "quantity", QString());
            attribute(doc, "uom", QString());
            attribute(doc, "description", u.escapeXML(supplier, false));
            attribute(doc, "bgcolor", bgcolor);
            endElement(doc);
        }
        // The mark is escaped together with the description, so that the blank between them stays.
        const QString description = u.escapeXML(
            (Sql::code(q.value(4)) == QLatin1String("Y") ? Utility::tr("** Level Adjustment ** ") : QString()) +
                q.value(2).toString(),
            false);
        // Each line carries the same colour as its supplier's heading.
        beginItem(doc);
        attribute(doc, "quantity", u.numStr(q.value(0).toDouble(), 2));
        attribute(doc, "uom", u.escapeXML(q.value(1).toString(), false));
        attribute(doc, "description", description);
        attribute(doc, "bgcolor", bgcolor);
        endElement(doc);
    }
    endDocument(doc);
    return doc;
}

// Appends every Supply row in company order to `*all`.
bool suppliers(const Utility& u, QList<Supplier>* all)
{
    QSqlQuery q(u.db());
    if (!Sql::exec(q, QStringLiteral("SELECT Company, Contact, Tel, Fax, "
                                     "PostalAddr, PhysicalAddr, Email, Cell FROM Supply ORDER BY Company"))) {
        u.showDBError(q);
        return false;
    }
    while (q.next())
        all->append({q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString(),
                     q.value(4).toString(), q.value(5).toString(), q.value(6).toString(), q.value(7).toString()});
    return true;
}

// Selects the supplier's items with Quantity+OnOrder <= ReOrder and ToQuantity > 0, and orders
// ToQuantity of each. For example, quantity 3, 2 on order, re-order 5 and ToQuantity 10 qualifies
// (5 <= 5) and orders 10.
bool orderForm(const Utility& u, const Supplier& supplier, const QDate& today, int account, QString* doc,
               QList<OrderLine>* lines)
{
    QSqlQuery q(u.db());
    if (!Sql::exec(q,
                   QStringLiteral("SELECT Code, Description, UnitOfMeasure, "
                                  "Quantity, OnOrder, ToQuantity FROM Inventory "
                                  "WHERE Supplier=:company AND Quantity+OnOrder <= ReOrder AND ToQuantity > 0 "
                                  "ORDER BY Code"),
                   {{QStringLiteral("company"), supplier.company}})) {
        u.showDBError(q);
        return false;
    }
    // The items are written to a separate string first, because the head is written only once it
    // is known there are lines.
    QString items;
    while (q.next()) {
        const double quantity = q.value(5).toDouble();
        lines->append({q.value(0).toString(), quantity});
        beginItem(items);
        attribute(items, "description", u.escapeXML(q.value(1).toString(), false));
        attribute(items, "uom", u.escapeXML(q.value(2).toString(), false));
        attribute(items, "quantity", u.numStr(quantity, 2));
        endElement(items);
    }
    // This checks the whole list, so callers pass `lines` empty. With nothing to order, `*doc` is
    // never written.
    if (lines->isEmpty())
        return true;

    begin(*doc, "order", true);
    numberAndDate(*doc, u, today, account);
    attribute(*doc, "company", u.escapeXML(supplier.company, false));
    attribute(*doc, "att", u.escapeXML(supplier.contact, false));
    attribute(*doc, "phone", u.escapeXML(supplier.tel, false));
    attribute(*doc, "fax", u.escapeXML(supplier.fax, false));
    attribute(*doc, "email", u.escapeXML(supplier.email, false));
    attribute(*doc, "cell", u.escapeXML(supplier.cell, false));
    attribute(*doc, "postal", u.escapeXML(supplier.postal, false));
    attribute(*doc, "shipping", u.escapeXML(supplier.physical, false));
    addressLines(*doc, u);
    stamp(*doc, true);
    endElement(*doc);
    *doc += items;
    endDocument(*doc);
    return true;
}

// All updates run inside one transaction. A failing update returns before commit is reached.
bool raiseOnOrder(const Utility& u, const QList<OrderLine>& lines)
{
    const QSqlDatabase db = u.db();
    SqlTransaction transaction(db);
    QSqlQuery q(db);
    for (const OrderLine& line : lines) {
        if (!Sql::exec(
                q, QStringLiteral("UPDATE Inventory SET OnOrder=OnOrder+:quantity WHERE Code=:code"),
                {{QStringLiteral("quantity"), Sql::quantity(line.quantity)}, {QStringLiteral("code"), line.code}})) {
            u.showDBError(q);
            return false;
        }
    }
    // A failed commit is reported with the transaction's own error text, not through showDBError.
    if (!transaction.commit()) {
        Prompt::warning(QApplication::activeWindow(), Utility::tr("Database error"), transaction.errorText());
        return false;
    }
    return true;
}

} // namespace TrailDocuments
