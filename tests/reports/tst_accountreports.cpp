// The report commands of the action log, voids, pending orders and the client reports, run from
// their menu actions on a real main window over one fixture shop, on each of the three databases.
#include "ReportsShop.h"
#include "Teardown.h"
#include "TestDatabase.h"
#include "TestMain.h"
#include "TestSql.h"

#include "core/Platform.h"
#include "core/Settings.h"
#include "core/Utility.h"
#include "mainwindow/Sales.h"

#include <QDialog>
#include <QStatusBar>

using ReportsShop::pick;
using ReportsShop::run;
using ReportsShop::Shown;

// Each slot runs once per data row. Most data functions add one row per backend through
// TestDatabase::addBackendRows; actionLog and newClientMonths build their own rows with extra
// columns. The only state kept between init and cleanup is the saved clock.
class TestAccountReports : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void actionLog_data();
    void actionLog();
    void emptyActionLog_data() { TestDatabase::addBackendRows(); }
    void emptyActionLog();
    void voidsAndPendingOrders_data() { TestDatabase::addBackendRows(); }
    void voidsAndPendingOrders();
    void clientDebt_data() { TestDatabase::addBackendRows(); }
    void clientDebt();
    void outstandingAndReturnables_data() { TestDatabase::addBackendRows(); }
    void outstandingAndReturnables();
    void clientListings_data() { TestDatabase::addBackendRows(); }
    void clientListings();
    void hostileNamesKeepEveryRow_data() { TestDatabase::addBackendRows(); }
    void hostileNamesKeepEveryRow();
    void newClientMonths_data();
    void newClientMonths();

private:
    // Holds the clock that ReportsShop::setUp replaced, so cleanup can hand it back. clientDebt
    // moves the clock with Platform::setClock during the test and relies on tearDown to restore
    // this saved one.
    std::function<QDateTime()> m_clock;
};

void TestAccountReports::init()
{
    // setUp installs fresh settings and the fixed clock of kNow, noon on 15 June 2024. Its return
    // value is the only handle cleanup has on the previous clock, so it must be kept here.
    m_clock = ReportsShop::setUp();
}

void TestAccountReports::cleanup()
{
    // QtTest calls cleanup after every test function and data row, failed ones included, so the
    // clock and services are put back even when a QVERIFY returned early.
    ReportsShop::tearDown(m_clock);
    // The wait-cursor check runs after tearDown, so it covers whatever each report action left
    // behind.
    QVERIFY(Teardown::noWaitCursorLeft());
}

// Opens the schema for the backend into a variable called var, then fills the shop and loads the
// services. QVERIFY returns from the calling function on failure, so the macro only works inside
// void test slots, and var stays in scope for the rest of the slot.
#define PREPARE(var, backend)                                                                                          \
    KELVARIN_OPEN_SCHEMA(var, backend, true);                                                                          \
    QVERIFY(ReportsShop::prepare(var.db()))

// Two rows per backend, six in all; the clear column picks the answer given to the clear-log
// question.
void TestAccountReports::actionLog_data()
{
    QTest::addColumn<Backend>("backend");
    QTest::addColumn<bool>("clear");
    for (Backend backend : {Backend::Sqlite, Backend::MariaDb, Backend::PostgreSql}) {
        const QString name = TestDatabase::backendName(backend);
        QTest::newRow(qPrintable(name + QStringLiteral(" keep"))) << backend << false;
        QTest::newRow(qPrintable(name + QStringLiteral(" clear"))) << backend << true;
    }
}

// Newest first with its colours; "&No" keeps the log; "&Yes" deletes what was shown only (not what
// another station logged meanwhile) and logs the clearing.
void TestAccountReports::actionLog()
{
    QFETCH(Backend, backend);
    QFETCH(bool, clear);
    PREPARE(t, backend);
    // A second connection named station2 writes to the same database while the report is open,
    // acting as another till.
    QVERIFY(t.openAnother(QStringLiteral("station2")));
    const QSqlDatabase station2 = QSqlDatabase::database(QStringLiteral("station2"));
    // Emptying Actions first leaves only the two rows inserted below, so the expected report and
    // the leftover list can be exact.
    QVERIFY(TestSql::exec(t.db(), QStringLiteral("DELETE FROM Actions")));
    QVERIFY(ReportsShop::insert(t.db(), QStringLiteral("Actions"),
                                {{"MyDate", "2024-03-05 14:03:09"},
                                 {"Who", "Sam : till1"},
                                 {"Action", "Login"},
                                 {"Info", "ok"},
                                 {"Status", "0"}}));
    // The Info text with & and < checks that markup characters show as typed. Its Status 2,
    // against Login's 0, matches the visuals list {2, 0} compared later.
    QVERIFY(ReportsShop::insert(t.db(), QStringLiteral("Actions"),
                                {{"MyDate", "2024-03-06 09:00:00"},
                                 {"Who", "Sam : till1"},
                                 {"Action", "Void"},
                                 {"Info", "Invoice 5 & <x>"},
                                 {"Status", "2"}}));

    Sales window(nullptr, "sales");
    Shown shown;
    {
        ScriptedPrompts prompts;
        // The dialog is read while still open. station2's row is written at that moment, so it
        // postdates everything shown and must survive a clear.
        prompts.expectDialog(QStringLiteral("ReporterGui"), [&](QDialog* d) {
            shown = ReportsShop::read(d);
            // Another station logs while the report is open.
            ReportsShop::insert(station2, QStringLiteral("Actions"),
                                {{"MyDate", "2024-06-15 12:00:01"},
                                 {"Who", "Joe : till2"},
                                 {"Action", "Sale"},
                                 {"Info", ""},
                                 {"Status", "0"}});
            return 0;
        });
        // The clear question is scripted after the report dialog, in the order the action is
        // expected to raise them.
        prompts
            .expect(Prompt::Kind::Question, QStringLiteral("Kelvarin"),
                    QStringLiteral("Do you wish to clear the Action log ?"))
            .press(clear ? QStringLiteral("&Yes") : QStringLiteral("&No"));
        auto* action = window.findChild<QAction*>(QStringLiteral("ViewReportsGroupActionsAction"));
        // Enabled by hand before triggering, since QAction::trigger does nothing on a disabled
        // action.
        action->setEnabled(true);
        action->trigger();
    }
    QCOMPARE(shown.title, QStringLiteral(" Actions Report"));
    // Newest first. Each stored stamp shows as day, short month and two-digit year, then two
    // spaces before the time: 2024-03-06 09:00:00 becomes "6 Mar 24  09:00:00".
    QCOMPARE(shown.rows, (QList<QStringList>{{QStringLiteral("6 Mar 24  09:00:00"), QStringLiteral("Sam : till1"),
                                              QStringLiteral("Void"), QStringLiteral("Invoice 5 & <x>")},
                                             {QStringLiteral("5 Mar 24  14:03:09"), QStringLiteral("Sam : till1"),
                                              QStringLiteral("Login"), QStringLiteral("ok")}}));
    QCOMPARE(shown.visuals, (QList<int>{2, 0}));
    QVERIFY(!shown.chart);
    // Ordered by id. With clear, Login and Void are gone, station2's Sale stays because it was not
    // shown, and the clearing entry comes after it. Without clear, all three remain in insertion
    // order.
    const QStringList left = TestSql::rows(t.db(), QStringLiteral("SELECT Action FROM Actions ORDER BY id"));
    if (clear)
        QCOMPARE(left, (QStringList{QStringLiteral("Sale"), QStringLiteral("CLEAR ACTION LOG")}));
    else
        QCOMPARE(left, (QStringList{QStringLiteral("Login"), QStringLiteral("Void"), QStringLiteral("Sale")}));
    QCOMPARE(window.statusBar()->currentMessage(), QString());
}

// With Actions emptied, the action is expected to raise only the information prompt, so no report
// dialog is scripted.
void TestAccountReports::emptyActionLog()
{
    QFETCH(Backend, backend);
    PREPARE(t, backend);
    QVERIFY(TestSql::exec(t.db(), QStringLiteral("DELETE FROM Actions")));
    Sales window(nullptr, "sales");
    ScriptedPrompts prompts;
    prompts.expect(Prompt::Kind::Information, QStringLiteral("Actions Report"),
                   QStringLiteral("The Actions log is empty."));
    auto* action = window.findChild<QAction*>(QStringLiteral("ViewReportsGroupActionsAction"));
    action->setEnabled(true);
    action->trigger();
}

// A void on the last chosen date is listed, one a day later is not; the type reads "Invoice # 123".
// A pending bill without a client row has an empty Table cell.
void TestAccountReports::voidsAndPendingOrders()
{
    QFETCH(Backend, backend);
    PREPARE(t, backend);
    Sales window(nullptr, "sales");
    Shown voids;
    {
        ScriptedPrompts prompts;
        // The two date dialogs are answered in order, 1 June then 15 June, giving the range of the
        // voids report.
        prompts.expectDialog(QStringLiteral("DateGui"), pick(QDate(2024, 6, 1)));
        prompts.expectDialog(QStringLiteral("DateGui"), pick(QDate(2024, 6, 15)));
        voids = run(window, "ViewReportsGroupVoided_documentsAction", prompts);
    }
    QCOMPARE(voids.title, QStringLiteral("Voids Report"));
    // Both ends count: the voids of 1 June and 15 June are listed, while the fixture's void a day
    // after the end is not.
    QCOMPARE(voids.rows, (QList<QStringList>{{QStringLiteral("2024-06-01"), QStringLiteral("Ann"),
                                              QStringLiteral("Invoice # 123"), QStringLiteral("Wrong item")},
                                             {QStringLiteral("2024-06-15"), QStringLiteral("Bob"),
                                              QStringLiteral("Receipt # 55"), QStringLiteral("Typo & <x>")}}));

    Shown pending;
    {
        ScriptedPrompts prompts;
        pending = run(window, "ViewReportsGroupPending_OrdersAction", prompts);
    }
    QCOMPARE(pending.columns, (QStringList{QStringLiteral("Invoice No."), QStringLiteral("Table"),
                                           QStringLiteral("Time"), QStringLiteral("Waiter")}));
    // The rows are looked up by invoice number in column 0, so the order of the two pending bills
    // does not matter.
    QCOMPARE(pending.rows.size(), 2);
    QCOMPARE(pending.row(0, QStringLiteral("401")).value(1), QStringLiteral("Table 1"));
    QCOMPARE(pending.row(0, QStringLiteral("401")).value(3), QStringLiteral("Wendy"));
    // Invoice 402 has no client row, so its Table cell comes back as an empty QString rather than
    // a missing row.
    QCOMPARE(pending.row(0, QStringLiteral("402")).value(1), QString());
    if (backend == Backend::MariaDb)
        QCOMPARE(pending.row(0, QStringLiteral("401")).value(2), QStringLiteral("19:45"));

    // No pending bill: only the warning.
    QVERIFY(TestSql::exec(t.db(), QStringLiteral("UPDATE Invoice SET Status = 'C'")));
    ScriptedPrompts prompts;
    prompts.expect(Prompt::Kind::Warning, QStringLiteral("Kelvarin"), QStringLiteral("There are no Pending Orders"));
    window.findChild<QAction*>(QStringLiteral("ViewReportsGroupPending_OrdersAction"))->trigger();
}

// The ageing example on 15 June 2024, the balance limit (1.00 out, 1.01 in), an account owing for
// this month only, and the cut-offs of 15 February.
void TestAccountReports::clientDebt()
{
    QFETCH(Backend, backend);
    PREPARE(t, backend);
    Sales window(nullptr, "sales");
    Shown june;
    {
        ScriptedPrompts prompts;
        june = run(window, "viewReportsClientDebtAction", prompts);
    }
    QCOMPARE(june.title, QStringLiteral("Clients Debt Report"));
    // Four descriptive cells (name, account and two contact fields), then six amounts: five age
    // buckets from oldest to current, and the total. The amounts lambda takes them from index 4.
    QCOMPARE(june.columns.size(), 10);
    const auto amounts = [](const QStringList& row) { return row.mid(4); };
    // Ageing owes 30.00 in the fourth bucket and 20.00 in the current one, so its total is 30 + 20
    // = 50.00.
    QCOMPARE(june.row(0, QStringLiteral("Ageing")),
             (QStringList{"Ageing", "13", "555-13", "082-13", "0.00", "0.00", "0.00", "30.00", "20.00", "50.00"}));
    QCOMPARE(june.visual(0, QStringLiteral("Ageing")), 2);
    QCOMPARE(amounts(june.row(0, QStringLiteral("Current Only"))),
             (QStringList{"0.00", "0.00", "0.00", "0.00", "80.00", "80.00"}));
    QCOMPARE(june.visual(0, QStringLiteral("Current Only")), 0);
    // Limit Two at 1.01 is listed, while Limit One at 1.00 and CASH are absent, so a balance must
    // be above 1.00 to appear.
    QCOMPARE(amounts(june.row(0, QStringLiteral("Limit Two"))),
             (QStringList{"0.00", "0.00", "0.00", "1.01", "0.00", "1.01"}));
    QVERIFY(june.row(0, QStringLiteral("Limit One")).isEmpty());
    QVERIFY(june.row(0, QStringLiteral("CASH")).isEmpty());

    // Moving the clock to 15 February shifts every cut-off. The same window runs the action again,
    // and tearDown puts the saved clock back afterwards.
    Platform::setClock([] { return QDateTime(QDate(2024, 2, 15), QTime(9, 0)); });
    Shown february;
    {
        ScriptedPrompts prompts;
        february = run(window, "viewReportsClientDebtAction", prompts);
    }
    // Cut-offs 1 Oct, 1 Nov, 1 Dec 2023 and 1 Feb 2024.
    QCOMPARE(amounts(february.row(0, QStringLiteral("February"))),
             (QStringList{"10.00", "20.00", "40.00", "80.00", "160.00", "310.00"}));
}

// Unpaid invoices of accounts in debt; returnables shaded per invoice (7, 7, 9, 7 give plain, plain,
// grey, plain), the sold line found live or archived, a gone client's return left out.
void TestAccountReports::outstandingAndReturnables()
{
    QFETCH(Backend, backend);
    PREPARE(t, backend);
    Sales window(nullptr, "sales");
    Shown invoices;
    {
        ScriptedPrompts prompts;
        invoices = run(window, "ViewReportsGroupOutstanding_InvoicesAction", prompts);
    }
    QList<QStringList> got;
    // Account 15's rows are skipped and the rest sorted, so only account (column 1), invoice
    // (column 4) and amount (column 5) of these four invoices are pinned, whatever order the
    // report uses.
    for (const QStringList& row : invoices.rows)
        if (row.value(1) != QLatin1String("15"))
            got << QStringList{row.value(1), row.value(4), row.value(5)};
    std::sort(got.begin(), got.end());
    QCOMPARE(got, (QList<QStringList>{
                      {"12", "206", "1.01"}, {"13", "202", "50.00"}, {"13", "203", "20.00"}, {"14", "204", "80.00"}}));

    Shown returns;
    {
        ScriptedPrompts prompts;
        returns = run(window, "ViewReportsGroupReturnablesAction", prompts);
    }
    QCOMPARE(returns.title, QStringLiteral("Outstanding Returns Report"));
    // The shade flips when the invoice number changes, not by its value: 7, 7 stay plain, 9 turns
    // grey (visual 1), and the next 7 is plain again.
    QCOMPARE(returns.visuals, (QList<int>{0, 0, 1, 0}));
    QStringList invoicesShown, descriptions;
    for (const QStringList& row : returns.rows) {
        invoicesShown << row.value(5);
        descriptions << row.value(6);
        QCOMPARE(row.value(1), QStringLiteral("O'Brien & <Sons>"));
    }
    QCOMPARE(invoicesShown, (QStringList{"7", "7", "9", "7"}));
    // Each description is the quantity with two decimals followed by the item.
    QCOMPARE(descriptions, (QStringList{"2.00 Crate", "6.00 Bottle", "1.00 Keg", ""}));

    // No account in debt with an unpaid invoice: the warning alone.
    QVERIFY(TestSql::exec(t.db(), QStringLiteral("UPDATE Journal SET CrossRef = 1")));
    ScriptedPrompts prompts;
    prompts.expect(Prompt::Kind::Warning, QStringLiteral("Kelvarin"),
                   QStringLiteral("There are no Outstanding Invoices"));
    window.findChild<QAction*>(QStringLiteral("ViewReportsGroupOutstanding_InvoicesAction"))->trigger();
}

// Addresses with "\N" and "\n" on two lines; June's purchases and expenditure (a refund-only client
// left out).
void TestAccountReports::clientListings()
{
    QFETCH(Backend, backend);
    PREPARE(t, backend);
    Sales window(nullptr, "sales");
    Shown all;
    {
        ScriptedPrompts prompts;
        all = run(window, "ViewReportsGroupAll_clientsAction", prompts);
    }
    // All nine clients are listed; O'Brien's row is found by its name, with its quote, ampersand
    // and angle brackets kept.
    QCOMPARE(all.rows.size(), 9);
    const QStringList obrien = all.row(0, QStringLiteral("O'Brien & <Sons>"));
    // Both stored line-break forms come out as a real newline in the address cells.
    QCOMPARE(obrien.value(6), QStringLiteral("1 Quay\nHarbour"));
    QCOMPARE(obrien.value(7), QStringLiteral("PO Box 1\nTown"));

    Shown purchases;
    {
        ScriptedPrompts prompts;
        // The purchases report asks for one date, 20 June, which is after the shop's fixed day.
        prompts.expectDialog(QStringLiteral("DateGui"), pick(QDate(2024, 6, 20)));
        purchases = run(window, "viewReportsClientPurchasesAction", prompts);
    }
    // Live and archived lines alike, of invoices in either journal; quantities with three decimals.
    // (Descriptions in other letter cases are added here: the test is about the halves.)
    QMap<QStringList, double> bought;
    for (const QStringList& row : purchases.rows) {
        // Every quantity must carry exactly three decimals, for example "1.500".
        QCOMPARE(row.value(3).section(QLatin1Char('.'), 1).size(), 3);
        // Rows with the same client, account and description in any letter case are added
        // together, so a live and an archived line of one sale merge. Two lines of 1.250 would
        // total 2.5. QMap keeps its QStringList keys sorted, so keys() and values() come in the
        // order compared below.
        bought[QStringList{row.value(0), row.value(1), row.value(2).toUpper()}] += row.value(3).toDouble();
    }
    QCOMPARE(bought.keys(), (QList<QStringList>{{"Ageing", "13", "COLA"},
                                                {"Ageing", "13", "WATER"},
                                                {"Current Only", "14", "COLA"}}));
    QCOMPARE(bought.values(), (QList<double>{3, 2.5, 8}));

    Shown spent;
    {
        ScriptedPrompts prompts;
        prompts.expectDialog(QStringLiteral("DateGui"), pick(QDate(2024, 6, 1)));
        spent = run(window, "viewReportsClientExpenditureAction", prompts);
    }
    // Only Ageing and Current Only appear, with their June spending; the refund-only client gives
    // no row.
    QCOMPARE(spent.rows, (QList<QStringList>{{"Ageing", "13", "20.00"}, {"Current Only", "14", "80.00"}}));
}

// Stored texts holding characters that XML does not allow (a scanner's group separator, other control
// characters, U+FFFF) show with the replacement mark in their place, and every row after them is
// still there; the debts of those accounts are still counted.
void TestAccountReports::hostileNamesKeepEveryRow()
{
    QFETCH(Backend, backend);
    PREPARE(t, backend);
    const QChar mark(QChar::ReplacementCharacter);
    // Each entry pairs an account with a stored name holding characters XML forbids and the name
    // the report should show. The February entry's control character is expected to show as a
    // space, not the mark.
    const struct {
        int account;
        QString stored;
        QString shown;
    } names[] = {
        {13, QStringLiteral("Age") + QChar(0x1d) + QStringLiteral("ing"),
         QStringLiteral("Age") + mark + QStringLiteral("ing")},
        {12, QStringLiteral("Limit") + QChar(0x01) + QStringLiteral("Two"),
         QStringLiteral("Limit") + mark + QStringLiteral("Two")},
        {14, QStringLiteral("Current") + QChar(0x1f) + QChar(0x08) + QStringLiteral("Only"),
         QStringLiteral("Current") + mark + mark + QStringLiteral("Only")},
        {11, QStringLiteral("Limit One") + QChar(0xffff), QStringLiteral("Limit One") + mark},
        {15, QStringLiteral("Feb") + QChar(0x0b) + QStringLiteral("ruary"), QStringLiteral("Feb ruary")},
    };
    // The names are bound as parameters, so their control characters reach the database unchanged
    // on every backend.
    for (const auto& n : names) {
        QVERIFY(TestSql::exec(t.db(), QStringLiteral("UPDATE Clients SET Name=:n WHERE AccountNumber=:acc"),
                              {{QStringLiteral("n"), n.stored}, {QStringLiteral("acc"), n.account}}));
    }
    // Account 10's postal address gets a separator too; it is read back from column 7 of O'Brien's
    // row.
    QVERIFY(TestSql::exec(t.db(), QStringLiteral("UPDATE Clients SET PostalAddr=:p WHERE AccountNumber=10"),
                          {{QStringLiteral("p"), QStringLiteral("PO Box 1") + QChar(0x1d) + QStringLiteral("Town")}}));

    Sales window(nullptr, "sales");
    Shown all;
    {
        ScriptedPrompts prompts;
        all = run(window, "ViewReportsGroupAll_clientsAction", prompts);
    }
    // Still nine rows, so no client after a bad character is lost.
    QCOMPARE(all.rows.size(), 9);
    for (const auto& n : names)
        QVERIFY2(!all.row(0, n.shown).isEmpty(), qPrintable(n.shown));
    QCOMPARE(all.row(0, QStringLiteral("O'Brien & <Sons>")).value(7),
             QStringLiteral("PO Box 1") + mark + QStringLiteral("Town"));

    Shown debt;
    {
        ScriptedPrompts prompts;
        debt = run(window, "viewReportsClientDebtAction", prompts);
    }
    // Column 9 is the total owing. Renamed accounts 13, 12 and 14 must still owe 50.00, 1.01 and
    // 80.00, as in clientDebt.
    const auto owing = [&debt](const QString& name) { return debt.row(0, name).value(9); };
    QCOMPARE(owing(names[0].shown), QStringLiteral("50.00"));
    QCOMPARE(owing(names[1].shown), QStringLiteral("1.01"));
    QCOMPARE(owing(names[2].shown), QStringLiteral("80.00"));
}

// Three dates per backend. Each row carries the chosen date, the six month titles ending at its
// month, and the count of new clients in each month.
void TestAccountReports::newClientMonths_data()
{
    QTest::addColumn<Backend>("backend");
    QTest::addColumn<QDate>("chosen");
    QTest::addColumn<QStringList>("months");
    QTest::addColumn<QStringList>("counts");
    for (Backend backend : {Backend::Sqlite, Backend::MariaDb, Backend::PostgreSql}) {
        const QString name = TestDatabase::backendName(backend);
        QTest::newRow(qPrintable(name + " March"))
            << backend << QDate(2024, 3, 15)
            << QStringList{"2023-10", "2023-11", "2023-12", "2024-01", "2024-02", "2024-03"}
            << QStringList{"0", "0", "0", "0", "1", "1"};
        // From 1 June the window runs January to June; the shop's new clients fall in February and
        // March.
        QTest::newRow(qPrintable(name + " June"))
            << backend << QDate(2024, 6, 1)
            << QStringList{"2024-01", "2024-02", "2024-03", "2024-04", "2024-05", "2024-06"}
            << QStringList{"0", "1", "1", "0", "0", "0"};
        // On 31 May the window still ends in May and starts in December, so the last day of a
        // month does not shift it.
        QTest::newRow(qPrintable(name + " May"))
            << backend << QDate(2024, 5, 31)
            << QStringList{"2023-12", "2024-01", "2024-02", "2024-03", "2024-04", "2024-05"}
            << QStringList{"0", "0", "1", "1", "0", "0"};
    }
}

// The six month titles and counts; the client of 29 February counts in February only.
void TestAccountReports::newClientMonths()
{
    QFETCH(Backend, backend);
    QFETCH(QDate, chosen);
    QFETCH(QStringList, months);
    QFETCH(QStringList, counts);
    PREPARE(t, backend);
    Sales window(nullptr, "sales");
    ScriptedPrompts prompts;
    prompts.expectDialog(QStringLiteral("DateGui"), pick(chosen));
    const Shown shown = run(window, "viewReportsNewClientsAction", prompts);
    // A Description column comes first, then the six month titles. There is one row, "New
    // Clients", and a chart is shown.
    QCOMPARE(shown.columns, QStringList{QStringLiteral("Description")} + months);
    QCOMPARE(shown.rows, (QList<QStringList>{QStringList{QStringLiteral("New Clients")} + counts}));
    QVERIFY(shown.chart);
}

KELVARIN_TEST_MAIN(TestAccountReports)
#include "tst_accountreports.moc"
