/*
 * Sample shop data and helpers for the report tests: fill writes clients, invoices, journal rows,
 * voids, returnables, sale lines, staff and a catalogue through insert; setUp clears the global
 * settings, writes the install folder and action-log switch, and fixes the clock at kNow; prepare
 * fills the database and then builds the global utils as user Sam with the en_GB locale. run opens
 * a report from the window's menu and uses read to capture the reporter dialog into a Shown, whose
 * row and visual look cells up by text. tearDown takes the clock that setUp returned and undoes
 * the global state, so each setUp must be paired with one tearDown.
 */
#include "ReportsShop.h"

#include "ScriptedPrompts.h"
#include "TestSql.h"

#include "Teardown.h"

#include "core/Platform.h"
#include "core/Settings.h"
#include "core/Utility.h"
#include "mainwindow/Sales.h"
#include "reports/ReportModel.h"

#include <QAction>
#include <QDateEdit>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QTreeView>

namespace ReportsShop {

// Column names and ":name" placeholders are built in the bindings' order, so each value binds to
// its own column; e.g. {{"Name","Ann"},{"SP","AB"}} into Personel gives "INSERT INTO Personel
// (Name,SP) VALUES (:Name,:SP)". Only the values are bound; the table and column names go into the
// text as they are.
bool insert(const QSqlDatabase& db, const QString& table, const Sql::Bindings& values)
{
    QStringList columns, names;
    for (const auto& value : values) {
        columns << value.first;
        names << QLatin1Char(':') + value.first;
    }
    return TestSql::exec(db,
                         QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                             .arg(table, columns.join(QLatin1Char(',')), names.join(QLatin1Char(','))),
                         values);
}

namespace {

using V = QVariant;

// Phone and cell are derived from the account, so account 13 gets "555-13" and "082-13"; without a
// date the client was created on 2000-01-01, and both addresses default to empty.
bool client(const QSqlDatabase& db, int account, const QString& name, const QString& created = "2000-01-01",
            const QString& ship = {}, const QString& postal = {})
{
    return insert(db, "Clients",
                  {{"AccountNumber", account},
                   {"Name", name},
                   {"Phone", QString("555-%1").arg(account)},
                   {"Cell", QString("082-%1").arg(account)},
                   {"Created", created},
                   {"ShippingAddr", ship},
                   {"PostalAddr", postal}});
}

// Status defaults to "C" with no waiter; the rows for 401 and 402 pass "P" and a waiter.
bool invoice(const QSqlDatabase& db, int number, const QString& date, int account, const char* status = "C",
             const QString& waiter = {})
{
    return insert(
        db, "Invoice",
        {{"MyNumber", number}, {"MyDate", date}, {"AccountNumber", account}, {"Status", status}, {"Waiter", waiter}});
}

// The table argument sends the same row shape to JournalArchive, as for invoice 210; crossRef
// defaults to 0, and invoice 201 uses it to point at receipt 301.
bool journal(const QSqlDatabase& db, int account, const char* code, const char* amount, const QString& date, int number,
             int crossRef = 0, const char* table = "Journal")
{
    return insert(db, table,
                  {{"AccountNumber", account},
                   {"Description", code},
                   {"Amount", amount},
                   {"MyDate", date},
                   {"MyNumber", number},
                   {"CrossRef", crossRef}});
}

// A sale line: live or archived, with its number, day, invoice, sales person, quantity, category,
// code, cost, price and description.
bool line(const QSqlDatabase& db, bool archive, int number, const QString& date, int inv, const char* sp,
          const char* quantity, const char* category, const char* code, const char* cost, const char* price,
          const QString& description)
{
    // The archive flag only picks the table; both tables take the same columns.
    return insert(db, archive ? "InvoiceItemArchive" : "InvoiceItem",
                  {{"MyNumber", number},
                   {"MyDate", date},
                   {"InvoiceNumber", inv},
                   {"SP", sp},
                   {"Quantity", quantity},
                   {"Category", category},
                   {"Code", code},
                   {"Cost", cost},
                   {"Price", price},
                   {"Description", description}});
}

// prices must hold three entries, read as Price, Tier1Price and Tier2Price in that order; every
// item gets the unit "each".
bool item(const QSqlDatabase& db, const char* code, const char* description, const QString& department,
          const char* prices[3], const char* quantity, const char* onOrder, const char* reOrder)
{
    return insert(db, "Inventory",
                  {{"Code", code},
                   {"Description", description},
                   {"Department", department},
                   {"UnitOfMeasure", "each"},
                   {"Price", prices[0]},
                   {"Tier1Price", prices[1]},
                   {"Tier2Price", prices[2]},
                   {"Quantity", quantity},
                   {"OnOrder", onOrder},
                   {"ReOrder", reOrder}});
}

} // namespace

// Each insert is joined with &&, so the first failing one skips all that follow and fill returns
// false.
bool fill(const QSqlDatabase& db)
{
    // Retail, Trade and Club prices per item, in the order item() reads them.
    const char* cola[3] = {"10.00", "12.00", "14.00"};
    const char* water[3] = {"5.00", "6.00", "7.00"};
    const char* chips[3] = {"99.00", "99.00", "99.00"};
    const char* zest[3] = {"3.00", "3.00", "3.00"};
    bool ok =
        TestSql::exec(db, "UPDATE SysInfo SET BaseName='Retail', Tier1Name='Trade', Tier2Name='Club'") &&
        // Clients: addresses with both newline escapes, a leap-day client, the balance limit,
        // the ageing example and an account owing for this month only.
        client(db, 10, "O'Brien & <Sons>", "2024-02-29", "1 Quay\\NHarbour", "PO Box 1\\nTown") &&
        client(db, 11, "Limit One", "2024-03-01") && client(db, 12, "Limit Two") && client(db, 13, "Ageing") &&
        client(db, 14, "Current Only") && client(db, 15, "February") && invoice(db, 201, "2024-01-10", 13) &&
        invoice(db, 202, "2024-05-10", 13) && invoice(db, 203, "2024-06-05", 13) &&
        invoice(db, 204, "2024-06-02", 14) && invoice(db, 205, "2024-04-01", 11) &&
        invoice(db, 206, "2024-04-01", 12) && invoice(db, 210, "2024-05-20", 14) &&
        invoice(db, 401, "2024-06-15 19:45:00", 2, "P", "Wendy") &&
        invoice(db, 402, "2024-06-15 20:10:00", 999, "P", "Walt") && invoice(db, 7, "2024-06-01", 10) &&
        invoice(db, 9, "2024-06-01", 10) && invoice(db, 8, "2024-06-01", 777) &&
        journal(db, 13, "I", "100.00", "2024-01-10", 201, 301) && journal(db, 13, "I", "50.00", "2024-05-10", 202) &&
        journal(db, 13, "I", "20.00", "2024-06-05", 203) && journal(db, 13, "R", "-70.00", "2024-03-01", 301) &&
        journal(db, 13, "R", "-50.00", "2024-06-01", 302) && journal(db, 13, "Q", "500.00", "2024-06-01", 900) &&
        journal(db, 14, "I", "80.00", "2024-06-02", 204) && journal(db, 11, "I", "1.00", "2024-04-01", 205) &&
        journal(db, 12, "I", "1.01", "2024-04-01", 206) && journal(db, 10, "RF", "-5.00", "2024-06-03", 207) &&
        journal(db, 14, "I", "30.00", "2024-05-20", 210, 0, "JournalArchive") &&
        // Invoices on each side of the ageing cut-offs of 15 February 2024.
        journal(db, 15, "I", "10.00", "2023-09-30", 601) && journal(db, 15, "I", "20.00", "2023-10-01", 602) &&
        journal(db, 15, "I", "40.00", "2023-11-30", 603) && journal(db, 15, "I", "80.00", "2024-01-31", 604) &&
        journal(db, 15, "I", "160.00", "2024-02-01", 605) &&
        insert(db, "Voids",
               {{"MyDate", "2024-05-31"}, {"Who", "Ann"}, {"DocType", "I"}, {"Reason", "Early"}, {"Number", 120}}) &&
        insert(
            db, "Voids",
            {{"MyDate", "2024-06-01"}, {"Who", "Ann"}, {"DocType", "I"}, {"Reason", "Wrong item"}, {"Number", 123}}) &&
        insert(
            db, "Voids",
            {{"MyDate", "2024-06-15"}, {"Who", "Bob"}, {"DocType", "R"}, {"Reason", "Typo & <x>"}, {"Number", 55}}) &&
        insert(db, "Voids",
               {{"MyDate", "2024-06-16"}, {"Who", "Bob"}, {"DocType", "R"}, {"Reason", "Late"}, {"Number", 56}});
    // Returns and sale lines are only written once the rows above are in.
    if (!ok)
        return false;
    // Returnables of invoices 7, 7, 9, 7; one of a client that is gone; one returned already.
    const QList<QList<V>> returns = {{7, 701, "O"}, {7, 702, "O"}, {9, 703, "O"},
                                     {7, 704, "O"}, {8, 701, "O"}, {9, 703, "C"}};
    // Each entry is invoice number, sale-line number and status; ok && keeps later inserts from
    // running after a failure.
    for (const auto& r : returns)
        ok = ok &&
             insert(
                 db, "Returns",
                 {{"InvoiceNumber", r[0]}, {"InvoiceItemNumber", r[1]}, {"DateDone", "2024-06-02"}, {"Status", r[2]}});
    ok = ok && line(db, false, 701, "2024-06-01", 7, "ZZ", "2", "Deposit", "CR", "0", "0", "Crate") &&
         line(db, true, 702, "2023-12-01", 7, "ZZ", "6", "Deposit", "BT", "0", "0", "Bottle") &&
         line(db, false, 703, "2024-06-01", 9, "ZZ", "1", "Deposit", "KG", "0", "0", "Keg");
    // Sales: live lines of June, archived lines of January to the first of July.
    ok = ok && line(db, false, 801, "2024-06-05", 203, "AB", "3", "Inventory", "ABC", "6.00", "30.00", "COLA") &&
         line(db, false, 802, "2024-06-05", 203, "AB", "2.5", "Inventory", "123", "2.00", "10.00", "WATER") &&
         line(db, false, 803, "2024-06-05", 203, "AB", "1", "Notes", "", "0", "0", "Extra ice") &&
         line(db, false, 804, "2024-06-02", 204, "CD", "1", "Inventory", "ABC", "2.00", "10.00", "Cola") &&
         line(db, true, 901, "2024-06-01", 210, "AB", "4", "Inventory", "ABC", "8.00", "250.00", "COLA") &&
         line(db, true, 902, "2024-05-10", 202, "AB", "2", "Inventory", "ABC", "4.00", "20.00", "COLA") &&
         line(db, true, 903, "2024-01-10", 201, "AB", "1", "Inventory", "123", "1.00", "5.00", "WATER") &&
         line(db, true, 904, "2024-06-12", 210, "CD", "1", "Inventory", "ABC", "2.00", "10.00", "COLA") &&
         line(db, true, 905, "2024-07-01", 210, "AB", "1", "Inventory", "Z1", "1.00", "3.00", "ZEST") &&
         line(db, true, 906, "2024-06-02", 210, "AB", "1", "Notes", "", "0", "0", "NOTE LINE") &&
         line(db, true, 908, "2024-06-05", 210, "CD", "2", "Inventory", "ABC", "4.00", "20.00", "COLA") &&
         insert(db, "Personel", {{"Name", "Ann"}, {"SP", "AB"}, {"Code", "x1"}, {"Commision", "10"}}) &&
         insert(db, "Personel", {{"Name", "Cid"}, {"SP", "CD"}, {"Code", "x2"}, {"Commision", "5"}});
    // The catalogue: a letter code, "123" beside "00123", a department with an apostrophe.
    ok =
        ok && insert(db, "Departments", {{"Department", "Drinks"}, {"Image", QByteArray("-")}}) &&
        insert(db, "Departments", {{"Department", "Food"}, {"Image", QByteArray("-")}}) &&
        insert(db, "Departments", {{"Department", "Chef's"}, {"Image", QByteArray("-")}}) &&
        item(db, "ABC", "Cola", "Drinks", cola, "0", "0", "0") &&
        item(db, "123", "Water", "Drinks", water, "5", "3", "5") &&
        item(db, "00123", "Chips", "Food", chips, "5", "3", "8") &&
        item(db, "Z1", "Zest", "Chef's", zest, "5", "3", "4") &&
        insert(db, "Compositions", {{"Code", 1}, {"Department", "Drinks"}, {"Description", "Combo"}, {"Remark", ""}}) &&
        insert(db, "Compositions", {{"Code", 2}, {"Department", "Food"}, {"Description", "Empty"}, {"Remark", ""}}) &&
        insert(db, "CompositionContents", {{"Quantity", "2"}, {"Code", "abc"}, {"Discount", "10"}, {"CompId", 1}}) &&
        insert(db, "CompositionContents", {{"Quantity", "1"}, {"Code", "123"}, {"Discount", "0"}, {"CompId", 1}});
    return ok;
}

// Clearing first leaves only the install folder and the log switch from any earlier test. What
// setClock returns must be kept and handed to tearDown.
std::function<QDateTime()> setUp()
{
    settings = Settings::open();
    settings->clear();
    Settings::write(QStringLiteral("/Global/InstallDir"), qEnvironmentVariable("KELVARIN_STAGE_DIR"));
    Settings::write(QStringLiteral("/Global/LogActions"), true);
    return Platform::setClock([] { return kNow; });
}

// The database is filled before Utility is made, and a failing initClass returns false with utils
// still allocated, which tearDown deletes.
bool prepare(const QSqlDatabase& db)
{
    if (!fill(db))
        return false;
    utils = new Utility;
    if (!utils->initClass(false))
        return false;
    utils->setLocale(QStringLiteral("en_GB"));
    utils->user = QStringLiteral("Sam");
    return true;
}

// utils is set to null after delete so nothing later reaches the freed object, and the default
// locale goes back to C for the tests that follow.
void tearDown(const std::function<QDateTime()>& clock)
{
    Platform::setClock(clock);
    delete utils;
    utils = nullptr;
    QLocale::setDefault(QLocale::c());
    Teardown::closeSettings();
}

// value() gives an empty string for a column past a row's end, so short rows are compared rather
// than indexed out of range; the first match wins, and no match gives an empty list.
QStringList Shown::row(int column, const QString& text) const
{
    for (const QStringList& r : rows)
        if (r.value(column) == text)
            return r;
    return {};
}

// rows and visuals are filled side by side in read, so the same index gives a row's visual role;
// -1 means no row has that text in that column.
int Shown::visual(int column, const QString& text) const
{
    for (int i = 0; i < rows.size(); ++i)
        if (rows.at(i).value(column) == text)
            return visuals.at(i);
    return -1;
}

// Captures the title, whether the chart and export buttons are enabled, the header texts, every
// cell's display text and the visual role of each row's first column.
Shown read(QDialog* reporter)
{
    Shown shown;
    shown.title = reporter->findChild<QLabel*>(QStringLiteral("textLabel1"))->text();
    shown.chart = reporter->findChild<QPushButton*>(QStringLiteral("pushButton2"))->isEnabled();
    shown.exportable = reporter->findChild<QPushButton*>(QStringLiteral("pushButton4"))->isEnabled();
    const QAbstractItemModel* model = reporter->findChild<QTreeView*>(QStringLiteral("list"))->model();
    for (int c = 0; c < model->columnCount(); ++c)
        shown.columns << model->headerData(c, Qt::Horizontal).toString();
    for (int i = 0; i < model->rowCount(); ++i) {
        QStringList cells;
        for (int c = 0; c < model->columnCount(); ++c)
            cells << model->index(i, c).data().toString();
        shown.rows << cells;
        // Appended in the same pass as the row so that the two lists stay aligned by index.
        shown.visuals << model->index(i, 0).data(ReportModel::VisualRole).toInt();
    }
    return shown;
}

// Sets the date picker to the given day and answers Rejected.
std::function<int(QDialog*)> pick(const QDate& date)
{
    return [date](QDialog* dialog) {
        dialog->findChild<QDateEdit*>(QStringLiteral("dateEdit1"))->setDate(date);
        return int(QDialog::Rejected);
    };
}

// The expectation is registered before the trigger because the reporter dialog opens while the
// action runs; the handler copies its contents into shown and returns 0.
Shown run(Sales& window, const char* name, ScriptedPrompts& prompts)
{
    Shown shown;
    prompts.expectDialog(QStringLiteral("ReporterGui"), [&shown](QDialog* dialog) {
        shown = read(dialog);
        return 0;
    });
    auto* action = window.findChild<QAction*>(QLatin1String(name));
    // Without an action of that name the result is an empty Shown and nothing is opened.
    if (!action)
        return shown;
    action->setEnabled(true); // the Reports right
    action->trigger();
    return shown;
}

} // namespace ReportsShop
