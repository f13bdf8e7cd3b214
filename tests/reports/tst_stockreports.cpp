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
    QCOMPARE(rows, (QList<QStringList>{{"123", "WATER", "2.50", "2.00", "10.00"},
                                       {"ABC", "COLA", "2", "4.00", "20.00"},
                                       {"ABC", "COLA", "3", "6.00", "30.00"}}));
}

// Six months to June 2024: the titles, live and archived figures (the archive's stands), a
// description in another letter case left out, empty months empty; the sales person report from
// archived lines only, banded per description, with the pair sold only on 1 July shown empty.
void TestStockReports::sixMonthSales()
{
    QFETCH(Backend, backend);
    PREPARE(t, backend);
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
    QCOMPARE(numbers(inventory.row(0, "COLA")), (QStringList{"", "", "", "", "2", "7"}));
    QCOMPARE(numbers(inventory.row(0, "WATER")), (QStringList{"1", "", "", "", "", "2.5"}));
    QCOMPARE(numbers(inventory.row(0, "ZEST")), QStringList(6));
    QCOMPARE(inventory.rows.size(), 4);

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
    QCOMPARE(numbers(counted.row(0, "COLA")), (QStringList{"", "", "", "", "1", "3"}));
    QCOMPARE(numbers(counted.row(0, "WATER")), (QStringList{"1", "", "", "", "", "1"}));

    Shown people;
    {
        ScriptedPrompts prompts;
        prompts.expectDialog(QStringLiteral("DateGui"), pick(QDate(2024, 6, 10)));
        people = run(window, "ViewReportsGroupSP_PerformanceAction", prompts);
    }
    QCOMPARE(people.title, QStringLiteral("Sales Personel Performance Report"));
    QCOMPARE(people.columns, QStringList{"Description [S/P]"} + months);
    QCOMPARE(people.rows, (QList<QStringList>{{"COLA [AB]", "", "", "", "", "2.00", "4.00"},
                                              {"COLA [CD]", "", "", "", "", "", "3.00"},
                                              {"WATER [AB]", "1.00", "", "", "", "", ""},
                                              {"ZEST [AB]", "", "", "", "", "", ""}}));
    QCOMPARE(people.visuals, (QList<int>{0, 0, 1, 0}));
}

// Archived sales first (plain), then live ones (red); 10 % of 250 is 25.00.
void TestStockReports::commission()
{
    QFETCH(Backend, backend);
    PREPARE(t, backend);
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
                                       {"Cid", "30.00", "1.50", "0"}}));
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
