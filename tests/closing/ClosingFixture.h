#pragma once

// Rows for the closing tests: clients, invoices with their lines, journal entries and receipts, each
// written with bound values; and the body of a print document for comparisons.
#include "Teardown.h"
#include "TestSql.h"

#include "core/Platform.h"
#include "core/Settings.h"
#include "core/SqlDialect.h"
#include "core/Utility.h"

#include <QDomDocument>
#include <QSqlDatabase>
#include <QStringList>

namespace ClosingFixture {

// The start of a test function: fresh settings (the staged install folder, no logo, the action log
// on) and the clock stopped at `now`. Returns the clock it replaced, for end().
inline std::function<QDateTime()> begin(const QDateTime& now)
{
    settings = Settings::open();
    settings->clear();
    Settings::write(QStringLiteral("/Global/InstallDir"), qEnvironmentVariable("KELVARIN_STAGE_DIR"));
    Settings::write(QStringLiteral("/Global/PrintLogo"), QStringLiteral("none.png"));
    Settings::write(QStringLiteral("/Global/LogActions"), true);
    return Platform::setClock([now] { return now; });
}

// The business services on the test's database, in British English, with Sam logged in.
inline bool loadServices()
{
    utils = new Utility;
    if (!utils->initClass(false))
        return false;
    utils->setLocale(QStringLiteral("en_GB"));
    utils->user = QStringLiteral("Sam");
    return true;
}

// The end of a test function: the clock back, the services and settings gone.
inline void end(const std::function<QDateTime()>& clock)
{
    Platform::setClock(clock);
    delete utils;
    utils = nullptr;
    QLocale::setDefault(QLocale::c());
    Teardown::closeSettings();
}

inline bool addClient(const QSqlDatabase& db, int account, const QString& name)
{
    return TestSql::exec(db, QStringLiteral("INSERT INTO Clients (AccountNumber, Name) VALUES (:acc, :name)"),
                         {{QStringLiteral("acc"), account}, {QStringLiteral("name"), name}});
}

// An invoice row at the business's rates of 14 % and 1 %.
inline bool addInvoice(const QSqlDatabase& db, int number, int account, const QString& date,
                       const QString& waiter = QString(), const char* status = "C")
{
    return TestSql::exec(db,
                         QStringLiteral("INSERT INTO Invoice (MyNumber, MyDate, AccountNumber, Status, Tax1, Tax2, "
                                        "Waiter) VALUES (:n, :date, :acc, :status, '0.14', '0.01', :waiter)"),
                         {{QStringLiteral("n"), number},
                          {QStringLiteral("date"), date + QStringLiteral(" 10:00:00")},
                          {QStringLiteral("acc"), account},
                          {QStringLiteral("status"), QString::fromLatin1(status)},
                          {QStringLiteral("waiter"), waiter}});
}

struct Line {
    const char* table; // "InvoiceItem" or "InvoiceItemArchive"
    int invoice;
    const char* date;
    const char* department;
    const char* category;
    double price;
    double cost;
    const char* tax1;
    const char* tax2;
};

inline bool addLine(const QSqlDatabase& db, const Line& l)
{
    return TestSql::exec(db,
                         QStringLiteral("INSERT INTO %1 (MyDate, InvoiceNumber, Quantity, Category, Department, Code, "
                                        "Cost, Price, Description, Tax1, Tax2) VALUES (:date, :n, 1, :cat, :dep, "
                                        "'C1', :cost, :price, 'Item', :t1, :t2)")
                             .arg(QLatin1String(l.table)),
                         {{QStringLiteral("date"), QString::fromLatin1(l.date)},
                          {QStringLiteral("n"), l.invoice},
                          {QStringLiteral("cat"), QString::fromUtf8(l.category)},
                          {QStringLiteral("dep"), QString::fromUtf8(l.department)},
                          {QStringLiteral("cost"), Sql::money(l.cost)},
                          {QStringLiteral("price"), Sql::money(l.price)},
                          {QStringLiteral("t1"), QString::fromLatin1(l.tax1)},
                          {QStringLiteral("t2"), QString::fromLatin1(l.tax2)}});
}

// A journal entry in "Journal" or "JournalArchive"; `crossRef` is the receipt that paid an invoice.
inline bool addJournal(const QSqlDatabase& db, const char* table, int account, const char* code, double amount,
                       int number, const char* date, int crossRef = 0)
{
    return TestSql::exec(db,
                         QStringLiteral("INSERT INTO %1 (AccountNumber, Description, MyDate, Amount, MyNumber, "
                                        "CrossRef, Status) VALUES (:acc, :code, :date, :amount, :n, :x, 'P')")
                             .arg(QLatin1String(table)),
                         {{QStringLiteral("acc"), account},
                          {QStringLiteral("code"), QString::fromLatin1(code)},
                          {QStringLiteral("date"), QString::fromLatin1(date)},
                          {QStringLiteral("amount"), Sql::money(amount)},
                          {QStringLiteral("n"), number},
                          {QStringLiteral("x"), crossRef}});
}

struct Tenders {
    double cash = 0, cheque = 0, card = 0, eft = 0, coupon = 0, badDebt = 0, tip = 0;
};

inline bool addReceipt(const QSqlDatabase& db, int number, int account, const QString& time, const Tenders& t,
                       const QString& waiter = QString())
{
    return TestSql::exec(
        db,
        QStringLiteral("INSERT INTO Receipt (MyNumber, MyDate, AccountNumber, CashAmount, ChequeAmount, CardAmount, "
                       "EFTAmount, CouponAmount, BadDebtAmount, TipAmount, Waiter) VALUES (:n, :date, :acc, :cash, "
                       ":cheque, :card, :eft, :coupon, :bad, :tip, :waiter)"),
        {{QStringLiteral("n"), number},
         {QStringLiteral("date"), time},
         {QStringLiteral("acc"), account},
         {QStringLiteral("cash"), Sql::money(t.cash)},
         {QStringLiteral("cheque"), Sql::money(t.cheque)},
         {QStringLiteral("card"), Sql::money(t.card)},
         {QStringLiteral("eft"), Sql::money(t.eft)},
         {QStringLiteral("coupon"), Sql::money(t.coupon)},
         {QStringLiteral("bad"), Sql::money(t.badDebt)},
         {QStringLiteral("tip"), Sql::money(t.tip)},
         {QStringLiteral("waiter"), waiter}});
}

// The elements of a document after its head, as "tag name=value ..." lines with the attributes
// sorted: what the figures are, whatever the layout.
inline QStringList body(const QString& doc)
{
    QDomDocument dom;
    dom.setContent(doc);
    QStringList out;
    for (QDomElement e = dom.documentElement().firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
        if (e.tagName() == QLatin1String("head"))
            continue;
        QStringList attributes;
        const QDomNamedNodeMap map = e.attributes();
        for (int i = 0; i < map.count(); ++i)
            // The engine keeps an escaped apostrophe as it stands in the text it parsed.
            attributes << map.item(i).nodeName() + QLatin1Char('=') +
                              map.item(i).nodeValue().replace(QStringLiteral("&apos;"), QStringLiteral("'"));
        attributes.sort();
        out << e.tagName() + QLatin1Char(' ') + attributes.join(QLatin1Char(' '));
    }
    return out;
}

// One attribute of the head.
inline QString headAttribute(const QString& doc, const QString& name)
{
    QDomDocument dom;
    dom.setContent(doc);
    return dom.documentElement().firstChildElement(QStringLiteral("head")).attribute(name);
}

} // namespace ClosingFixture
