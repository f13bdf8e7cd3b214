// The price list, stock, six-month sales and commission reports, run from their menu actions on a
// real main window over one fixture shop, on each of the three databases.
#include "ReportsShop.h"
#include "Teardown.h"
#include "TestDatabase.h"
#include "TestMain.h"
#include "TestSql.h"

#include "core/Platform.h"
#include "core/Settings.h"
#include "core/Utility.h"
#include "mainwindow/Sales.h"
#include "reports/Reporter.h"

#include <QDialog>
#include <QStatusBar>

#include "ScriptedPrompts.h"

using ReportsShop::pick;
using ReportsShop::run;
using ReportsShop::Shown;

class TestStockReports : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void priceList_data() { TestDatabase::addBackendRows(); }
    void priceList();
    void stockReports_data() { TestDatabase::addBackendRows(); }
    void stockReports();
    void sixMonthSales_data() { TestDatabase::addBackendRows(); }
    void sixMonthSales();
    void commission_data() { TestDatabase::addBackendRows(); }
    void commission();
    void sameFiguresAfterTheCashUp_data() { TestDatabase::addBackendRows(); }
    void sameFiguresAfterTheCashUp();
    void failedStatement_data() { TestDatabase::addBackendRows(); }
    void failedStatement();

private:
    std::function<QDateTime()> m_clock;
};

void TestStockReports::init()
{
    m_clock = ReportsShop::setUp();
}

void TestStockReports::cleanup()
{
    ReportsShop::tearDown(m_clock);
    QVERIFY(Teardown::noWaitCursorLeft());
}

#define PREPARE(var, backend)                                                                                          \
    KELVARIN_OPEN_SCHEMA(var, backend, true);                                                                          \
    QVERIFY(ReportsShop::prepare(var.db()))

// Departments with their headings, items and compositions in three tiers: the 23.00 / 27.60
// composition with a letter code, "123" priced as "123" (not as "00123"), a composition without
// contents at 0.00, a department with an apostrophe. The window stays open without waiting.
void TestStockReports::priceList()
{
    QFETCH(Backend, backend);
    PREPARE(t, backend);
    Sales window(nullptr, "sales");
    auto* action = window.findChild<QAction*>(QStringLiteral("ViewReportsGroupPrice_ListAction"));
    action->setEnabled(true);
    for (int run = 0; run < 2; ++run) { // a second run refills the same window
        action->trigger();
        QVERIFY(window.reporter->isVisible());
        const Shown shown = ReportsShop::read(window.reporter);
        QCOMPARE(shown.columns, (QStringList{"Description", "Retail", "Trade", "Club"}));
        QMap<QString, QList<QStringList>> departments;
        QString current;
        for (int i = 0; i < shown.rows.size(); ++i) {
            if (shown.visuals.at(i) == 129) {
                current = shown.rows.at(i).first();
                QCOMPARE(shown.rows.at(i).mid(1), (QStringList{"", "", ""}));
                departments[current];
            } else {
                QCOMPARE(shown.visuals.at(i), 0);
                departments[current] << shown.rows.at(i);
            }
        }
        QCOMPARE(departments.size(), 3);
        for (auto& rows : departments) // items and compositions each come in the database's order
            std::sort(rows.begin(), rows.end());
        QCOMPARE(departments.value("Drinks"), (QList<QStringList>{{"Cola", "10.00", "12.00", "14.00"},
                                                                  {"Combo", "23.00", "27.60", "32.20"},
                                                                  {"Water", "5.00", "6.00", "7.00"}}));
        QCOMPARE(departments.value("Food"),
                 (QList<QStringList>{{"Chips", "99.00", "99.00", "99.00"}, {"Empty", "0.00", "0.00", "0.00"}}));
        QCOMPARE(departments.value("Chef's"), (QList<QStringList>{{"Zest", "3.00", "3.00", "3.00"}}));
        window.reporter->hide();
    }

    // Only the base tier named: two columns, titled "Base" when its name is empty.
    QVERIFY(TestSql::exec(t.db(), QStringLiteral("UPDATE SysInfo SET BaseName='', Tier1Name='', Tier2Name=''")));
    Sales baseOnly(nullptr, "sales");
    auto* baseAction = baseOnly.findChild<QAction*>(QStringLiteral("ViewReportsGroupPrice_ListAction"));
    baseAction->setEnabled(true);
    baseAction->trigger();
    const Shown base = ReportsShop::read(baseOnly.reporter);
    QCOMPARE(base.columns, (QStringList{"Description", "Base"}));
    QCOMPARE(base.row(0, "Combo"), (QStringList{"Combo", "23.00"}));
}

// The re-order marks (0/0/0 red, 5+3 at 5 grey, at 8 red, at 4 none) and an empty hand count; one
// day's stock sales from the live and the archived halves, quantities whole or in the locale form.
void TestStockReports::stockReports()
{
    QFETCH(Backend, backend);
    PREPARE(t, backend);
    Sales window(nullptr, "sales");
    Shown levels;
    {
        ScriptedPrompts prompts;
        levels = run(window, "ViewReportsGroupStock_LevelsAction", prompts);
    }
    QCOMPARE(levels.title, QStringLiteral(" Stock Levels Report"));
    QCOMPARE(levels.rows.size(), 4);
    QCOMPARE(levels.row(0, "123"), (QStringList{"123", "Water", "each", "5.00", "3.00", ""}));
    const QList<QPair<QString, int>> marks = {{"ABC", 2}, {"123", 1}, {"00123", 2}, {"Z1", 0}};
    for (const auto& mark : marks)
        QVERIFY2(levels.visual(0, mark.first) == mark.second, qPrintable(mark.first));
    QVERIFY(!levels.exportable);

    Shown sales;
    {
        ScriptedPrompts prompts;
        prompts.expectDialog(QStringLiteral("DateGui"), pick(QDate(2024, 6, 5)));
        sales = run(window, "ViewReportsGroupDaily_Stock_SalesAction", prompts);
    }
    QCOMPARE(sales.title, QStringLiteral("Stock Sales Report 2024-06-05"));
    QVERIFY(sales.exportable);
    QVERIFY(!sales.chart);
    QList<QStringList> rows = sales.rows;
    std::sort(rows.begin(), rows.end());
    // The live line and the archived one of the same item are one row.
    QCOMPARE(rows, (QList<QStringList>{{"123", "WATER", "2.500", "2.00", "10.00"},
                                       {"ABC", "COLA", "5", "10.00", "50.00"}}));
}

// Six months to June 2024: the titles, live and archived figures added up, a description in another
// letter case left out, empty months empty, only descriptions sold in the months listed; the sales
// person report from live and archived lines, banded per description, with the pair sold only on
// 1 July shown empty.
void TestStockReports::sixMonthSales()
{
    QFETCH(Backend, backend);
    PREPARE(t, backend);
    // A catalogue label that differs from "COLA" only by a trailing blank, sold in June: its own row,
    // on MariaDB too, where the lines are grouped in a table held in memory.
    QVERIFY(TestSql::exec(t.db(), QStringLiteral("INSERT INTO Inventory (Code, Description, Price, Quantity) "
                                                 "VALUES ('C9', 'COLA ', 1, 0)")));
    QVERIFY(TestSql::exec(t.db(), QStringLiteral("INSERT INTO InvoiceItem (MyNumber, MyDate, InvoiceNumber, Quantity, "
                                                 "Category, Code, Description) VALUES (899, '2024-06-06', 203, 7, "
                                                 "'Inventory', 'C9', 'COLA ')")));
    Sales window(nullptr, "sales");
    Shown inventory;
    {
        ScriptedPrompts prompts;
        prompts.expectDialog(QStringLiteral("DateGui"), pick(QDate(2024, 6, 10)));
        inventory = run(window, "viewReportsInventoryAction", prompts);
    }
    const QStringList months = {"2024-01", "2024-02", "2024-03", "2024-04", "2024-05", "2024-06"};
    QCOMPARE(inventory.title, QStringLiteral("Inventory Report"));
    QCOMPARE(inventory.columns, QStringList{"Description"} + months);
    QVERIFY(inventory.chart);
    const auto numbers = [](const QStringList& row) {
        QStringList out;
        for (const QString& cell : row.mid(1))
            out << (cell.isEmpty() ? QString() : QString::number(cell.toDouble()));
        return out;
    };
    // The two labels keep their own rows; the report writes a text's end blanks away, so both read "COLA".
    QStringList colas;
    for (const QStringList& r : inventory.rows)
        if (r.value(0) == QLatin1String("COLA"))
            colas << numbers(r).join(QLatin1Char('|'));
    colas.sort();
    QCOMPARE(colas, (QStringList{"||||2|10", "|||||7"}));
    QCOMPARE(inventory.row(0, "WATER"), (QStringList{"WATER", "1.000", "", "", "", "", "2.500"}));
    QCOMPARE(inventory.rows.size(), 3);
    QVERIFY(TestSql::exec(t.db(), QStringLiteral("DELETE FROM InvoiceItem WHERE MyNumber = 899")));

    // Counting lines instead of summing quantities.
    Shown counted;
    {
        ScriptedPrompts prompts;
        prompts.expectDialog(QStringLiteral("DateGui"), pick(QDate(2024, 6, 10)));
        prompts.expectDialog(QStringLiteral("ReporterGui"), [&counted](QDialog* d) {
            counted = ReportsShop::read(d);
            return 0;
        });
        window.vendReport(QStringLiteral("Inventory"), false);
    }
    QCOMPARE(numbers(counted.row(0, "COLA")), (QStringList{"", "", "", "", "1", "4"}));
    QCOMPARE(numbers(counted.row(0, "WATER")), (QStringList{"1", "", "", "", "", "1"}));

    Shown people;
    {
        ScriptedPrompts prompts;
        prompts.expectDialog(QStringLiteral("DateGui"), pick(QDate(2024, 6, 10)));
        people = run(window, "ViewReportsGroupSP_PerformanceAction", prompts);
    }
    QCOMPARE(people.title, QStringLiteral("Sales Personel Performance Report"));
    QCOMPARE(people.columns, QStringList{"Description [S/P]"} + months);
    QCOMPARE(people.rows, (QList<QStringList>{{"COLA [AB]", "", "", "", "", "2.000", "7.000"},
                                              {"COLA [CD]", "", "", "", "", "", "4.000"},
                                              {"CRATE [ZZ]", "", "", "", "", "", "2.000"},
                                              {"KEG [ZZ]", "", "", "", "", "", "1.000"},
                                              {"WATER [AB]", "1.000", "", "", "", "", "2.500"},
                                              {"ZEST [AB]", "", "", "", "", "", ""}}));
    QCOMPARE(people.visuals, (QList<int>{0, 0, 1, 0, 1, 0}));
}

// Archived sales first (plain), then live ones (red); 10 % of 250 is 25.00. Initials kept in small
// letters on the user's row meet the till's upper-cased ones on the sale lines.
void TestStockReports::commission()
{
    QFETCH(Backend, backend);
    PREPARE(t, backend);
    const auto line = [&t](const char* table, int number, const char* sp, const char* price) {
        return ReportsShop::insert(t.db(), QLatin1String(table),
                                   {{"MyNumber", number},
                                    {"MyDate", "2024-06-07"},
                                    {"InvoiceNumber", 203},
                                    {"SP", sp},
                                    {"Quantity", "1"},
                                    {"Category", "Inventory"},
                                    {"Code", "ABC"},
                                    {"Cost", "1.00"},
                                    {"Price", price},
                                    {"Description", "COLA"}});
    };
    QVERIFY(ReportsShop::insert(t.db(), QStringLiteral("Personel"),
                                {{"Name", "Dee"}, {"SP", "dd"}, {"Code", "x3"}, {"Commision", "20"}}));
    QVERIFY(line("InvoiceItem", 811, "DD", "15.00") && line("InvoiceItemArchive", 911, "DD", "5.00"));
    Sales window(nullptr, "sales");
    ScriptedPrompts prompts;
    prompts.expectDialog(QStringLiteral("DateGui"), pick(QDate(2024, 6, 1)));
    const Shown shown = run(window, "ViewReportsGroupCommisonsAction", prompts);
    QCOMPARE(shown.title, QStringLiteral("Sales Commission Report"));
    QList<QStringList> rows;
    for (int i = 0; i < shown.rows.size(); ++i)
        rows << shown.rows.at(i) + QStringList{QString::number(shown.visuals.at(i))};
    std::sort(rows.begin(), rows.end());
    QCOMPARE(rows, (QList<QStringList>{{"Ann", "250.00", "25.00", "0"},
                                       {"Ann", "40.00", "4.00", "2"},
                                       {"Cid", "10.00", "0.50", "2"},
                                       {"Cid", "30.00", "1.50", "0"},
                                       {"Dee", "15.00", "3.00", "2"},
                                       {"Dee", "5.00", "1.00", "0"}}));
}

namespace {

// The figures of every report that reads a period of sales, as a report of a past period must give
// them whatever the day-end has archived: rows sorted, commissions added up per sales person (the
// report splits them into cashed-up and not yet cashed-up rows).
QMap<QString, QList<QStringList>> salesFigures(Sales& window)
{
    QMap<QString, QList<QStringList>> figures;
    const auto report = [&](const char* action, const QDate& date) {
        ScriptedPrompts prompts;
        prompts.expectDialog(QStringLiteral("DateGui"), pick(date));
        QList<QStringList> rows = run(window, action, prompts).rows;
        std::sort(rows.begin(), rows.end());
        return rows;
    };
    figures["stock sales"] = report("ViewReportsGroupDaily_Stock_SalesAction", QDate(2024, 6, 5));
    figures["purchases"] = report("viewReportsClientPurchasesAction", QDate(2024, 6, 1));
    figures["expenditure"] = report("viewReportsClientExpenditureAction", QDate(2024, 6, 1));
    figures["inventory"] = report("viewReportsInventoryAction", QDate(2024, 6, 1));
    figures["people"] = report("ViewReportsGroupSP_PerformanceAction", QDate(2024, 6, 1));
    QMap<QString, QPair<double, double>> commission;
    for (const QStringList& row : report("ViewReportsGroupCommisonsAction", QDate(2024, 6, 1))) {
        commission[row.value(0)].first += utils->strNum(row.value(1));
        commission[row.value(0)].second += utils->strNum(row.value(2));
    }
    for (auto it = commission.cbegin(); it != commission.cend(); ++it)
        figures["commission"] << QStringList{it.key(), utils->numStr(it.value().first, 2),
                                             utils->numStr(it.value().second, 2)};
    return figures;
}

} // namespace

// A processed cash-up archives the lines of every completed invoice but the journal of settled
// accounts only: the reports read the same before and after it, each sale once. A voided invoice
// and a quote (80.00 and 30.00 of cola by Ann) are no sales anywhere.
void TestStockReports::sameFiguresAfterTheCashUp()
{
    QFETCH(Backend, backend);
    PREPARE(t, backend);
    const QSqlDatabase db = t.db();
    // Names that differ only in letter case are another matter (the schema's): none here.
    QVERIFY(TestSql::exec(db, "DELETE FROM InvoiceItem WHERE MyNumber = 804")); // "Cola"
    for (const auto& [number, code] : {std::pair{220, "VI"}, std::pair{221, "Q"}}) {
        QVERIFY(ReportsShop::insert(db, "Invoice",
                                    {{"MyNumber", number}, {"MyDate", "2024-06-05"}, {"AccountNumber", 14},
                                     {"Status", "C"}}));
        QVERIFY(ReportsShop::insert(db, "Journal",
                                    {{"AccountNumber", 14}, {"Description", code},
                                     {"Amount", number == 220 ? "80.00" : "30.00"}, {"MyDate", "2024-06-05"},
                                     {"MyNumber", number}, {"CrossRef", 0}}));
        QVERIFY(ReportsShop::insert(db, "InvoiceItem",
                                    {{"MyNumber", 1000 + number}, {"MyDate", "2024-06-05"}, {"InvoiceNumber", number},
                                     {"SP", "AB"}, {"Quantity", "1"}, {"Category", "Inventory"}, {"Code", "ABC"},
                                     {"Cost", "1.00"}, {"Price", number == 220 ? "80.00" : "30.00"},
                                     {"Description", "COLA"}}));
    }
    // Account 10 settles: its journal goes to the archive with its lines.
    QVERIFY(ReportsShop::insert(db, "Journal",
                                {{"AccountNumber", 10}, {"Description", "I"}, {"Amount", "5.00"},
                                 {"MyDate", "2024-06-05"}, {"MyNumber", 230}, {"CrossRef", 0}}));
    QVERIFY(ReportsShop::insert(db, "Invoice",
                                {{"MyNumber", 230}, {"MyDate", "2024-06-05"}, {"AccountNumber", 10}, {"Status", "C"}}));
    QVERIFY(ReportsShop::insert(db, "InvoiceItem",
                                {{"MyNumber", 1230}, {"MyDate", "2024-06-05"}, {"InvoiceNumber", 230}, {"SP", "CD"},
                                 {"Quantity", "0.5"}, {"Category", "Inventory"}, {"Code", "123"}, {"Cost", "1.00"},
                                 {"Price", "5.00"}, {"Description", "WATER"}}));

    Sales window(nullptr, "sales");
    const QMap<QString, QList<QStringList>> before = salesFigures(window);
    // Each figure is the plain sum of the sales lines.
    QCOMPARE(before.value("stock sales"), (QList<QStringList>{{"123", "WATER", "3", "3.00", "15.00"},
                                                              {"ABC", "COLA", "5", "10.00", "50.00"}}));
    QCOMPARE(before.value("purchases"), (QList<QStringList>{{"Ageing", "13", "COLA", "3.000"},
                                                            {"Ageing", "13", "WATER", "2.500"},
                                                            {"Current Only", "14", "COLA", "7.000"},
                                                            {"O'Brien & <Sons>", "10", "WATER", "0.500"}}));
    QCOMPARE(before.value("expenditure"),
             (QList<QStringList>{{"Ageing", "13", "20.00"}, {"Current Only", "14", "80.00"}}));
    QCOMPARE(before.value("inventory"), (QList<QStringList>{{"COLA", "", "", "", "", "2.000", "10.000"},
                                                            {"WATER", "1.000", "", "", "", "", "3.000"}}));
    QCOMPARE(before.value("people"), (QList<QStringList>{{"COLA [AB]", "", "", "", "", "2.000", "7.000"},
                                                         {"COLA [CD]", "", "", "", "", "", "3.000"},
                                                         {"CRATE [ZZ]", "", "", "", "", "", "2.000"},
                                                         {"KEG [ZZ]", "", "", "", "", "", "1.000"},
                                                         {"WATER [AB]", "1.000", "", "", "", "", "2.500"},
                                                         {"WATER [CD]", "", "", "", "", "", "0.500"},
                                                         {"ZEST [AB]", "", "", "", "", "", ""}}));
    QCOMPARE(before.value("commission"),
             (QList<QStringList>{{"Ann", "290.00", "29.00"}, {"Cid", "35.00", "1.75"}}));

    {
        ScriptedPrompts prompts;
        prompts.expect(Prompt::Kind::Question, QStringLiteral("Kelvarin")).press(QStringLiteral("&Yes"));
        prompts.expect(Prompt::Kind::Information, QStringLiteral("Kelvarin - Cash Up"))
            .press(QStringLiteral("&Print/Process"));
        for (int i = 0; i < 5; ++i)
            prompts.expectDialog(QStringLiteral("DocPrintGui"), [](QDialog*) { return int(QDialog::Rejected); });
        utils->cashUp();
    }
    // The day-end did move them: no completed invoice's line is live, and account 10's journal went.
    QCOMPARE(TestSql::rows(db, "SELECT COUNT(*) FROM InvoiceItem WHERE InvoiceNumber IN (203, 204, 220, 221, 230)"),
             QStringList{"0"});
    QCOMPARE(TestSql::rows(db, "SELECT COUNT(*) FROM JournalArchive WHERE MyNumber = 230"), QStringList{"1"});
    QCOMPARE(TestSql::rows(db, "SELECT COUNT(*) FROM Journal WHERE MyNumber = 203"), QStringList{"1"});

    const QMap<QString, QList<QStringList>> after = salesFigures(window);
    for (auto it = before.cbegin(); it != before.cend(); ++it)
        QVERIFY2(after.value(it.key()) == it.value(), qPrintable(it.key()));
}

// A statement that fails shows the database's error and no report: the price list leaves the window
// hidden, a month report never runs it, and no wait cursor is left behind (checked in cleanup).
void TestStockReports::failedStatement()
{
    QFETCH(Backend, backend);
    PREPARE(t, backend);
    Sales window(nullptr, "sales");
    QVERIFY(TestSql::ddl(t.db(), QStringLiteral("DROP TABLE CompositionContents")));
    QVERIFY(TestSql::ddl(t.db(), QStringLiteral("DROP TABLE InvoiceItem")));
    {
        ScriptedPrompts prompts;
        prompts.expect(Prompt::Kind::Warning).textContains(QStringLiteral("CompositionContents"));
        auto* action = window.findChild<QAction*>(QStringLiteral("ViewReportsGroupPrice_ListAction"));
        action->setEnabled(true);
        action->trigger();
    }
    QVERIFY(!window.reporter->isVisible());
    {
        // The archived half is read first; the live half fails.
        ScriptedPrompts prompts;
        prompts.expectDialog(QStringLiteral("DateGui"), pick(QDate(2024, 6, 1)));
        prompts.expect(Prompt::Kind::Warning).textContains(QStringLiteral("InvoiceItem"));
        auto* action = window.findChild<QAction*>(QStringLiteral("ViewReportsGroupCommisonsAction"));
        action->setEnabled(true);
        action->trigger();
    }
}

KELVARIN_TEST_MAIN(TestStockReports)
#include "tst_stockreports.moc"
