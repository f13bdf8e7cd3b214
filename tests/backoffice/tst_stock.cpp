/*
 * Drives the stock receiving dialog through its named child widgets on each backend, checking
 * Inventory, StockTrace, StockTraceItem and the action log with SQL. The recount tests call
 * stockRecount directly. Each test seeds a catalogue and opens the dialog with the adjust and view
 * rights it wants. It enters lines with typeItem and addLine, then clicks toolButton1 to add a
 * line, toolButton2 to take one back, pushButton1 to post and pushButton2 to abandon. init() fixes
 * the clock, clears the settings and resets the static Stock::lad. cleanup() restores the C locale
 * and the previous clock, so a test that changes either does not leak into the next.
 */
#include "BackOfficeTest.h"
#include "ScriptedPrompts.h"
#include "Teardown.h"
#include "TestDatabase.h"
#include "TestMain.h"
#include "TestSql.h"

#include "catalogue/Stock.h"
#include "core/Platform.h"
#include "core/Settings.h"
#include "core/Utility.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTextEdit>
#include <QTreeWidget>
#include <QtTest>

#include <memory>

using namespace BackOfficeTest;
using Kind = Prompt::Kind;

// Stock receiving through the dialog's own widgets on each database: the item lookup and its focus
// rules, refused lines, the posting of a delivery in one transaction (stock, on order, the trace), the
// price adjustment with its log row, and the rights; and the stock-level recount.
class TestStock : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Fixes the clock, empties the settings and resets Stock::lad before every test.
    void init();
    // Destroys the dialog, puts the default locale back to C, stops the services, restores the
    // clock and closes the settings.
    void cleanup();

    void lookupAndFocus_data() { TestDatabase::addBackendRows(); }
    void lookupAndFocus();
    void refusedLines_data() { TestDatabase::addBackendRows(); }
    void refusedLines();
    void deliveryPostsOnce_data() { TestDatabase::addBackendRows(); }
    void deliveryPostsOnce();
    void priceAdjustment_data() { TestDatabase::addBackendRows(); }
    void priceAdjustment();
    void failureLeavesNothing_data() { TestDatabase::addBackendRows(); }
    void failureLeavesNothing();
    void anotherStationSellsMeanwhile_data() { TestDatabase::addBackendRows(); }
    void itemGoneMeanwhile_data() { TestDatabase::addBackendRows(); }
    void itemGoneMeanwhile();
    void anotherStationSellsMeanwhile();
    void takeBackAndCancel();
    // Three rows: both rights, view only, and neither.
    void rights_data();
    void rights();
    void recount_data() { TestDatabase::addBackendRows(); }
    void recount();
    void numbersInTheHeldLocale_data() { TestDatabase::addBackendRows(); }
    void numbersInTheHeldLocale();
    void overlongNotesRefused_data() { TestDatabase::addBackendRows(); }
    void overlongNotesRefused();

private:
    // Both rights default to true; rights() passes each combination.
    Stock* open(bool adjust = true, bool view = true);
    std::unique_ptr<Stock> dialog;
    // The clock in place before init, put back in cleanup.
    std::function<QDateTime()> m_clock;
};

namespace {

// Every item is in BAR, counted EACH, priced 10 with markup 2 and cost 5; the supplier defaults to
// ACME.
void addItem(const QSqlDatabase& db, const QString& code, const QString& description, double quantity, double onOrder,
             const QString& supplier = QStringLiteral("ACME"))
{
    QVERIFY(TestSql::exec(db,
                          QStringLiteral("INSERT INTO Inventory (Code, Description, Department, UnitOfMeasure, Price, "
                                         "MarkUp, Cost, Quantity, OnOrder, Supplier) VALUES (:c, :d, 'BAR', 'EACH', "
                                         "10, 2, 5, :q, :o, :s)"),
                          {{QStringLiteral("c"), code},
                           {QStringLiteral("d"), description},
                           {QStringLiteral("q"), quantity},
                           {QStringLiteral("o"), onOrder},
                           {QStringLiteral("s"), supplier}}));
}

// Seeds five items and two Supply rows, "ACME" and "Best", so the supplier box holds two entries.
void catalogue(const QSqlDatabase& db)
{
    addItem(db, QStringLiteral("1001"), QStringLiteral("COLA"), 10, 5);
    addItem(db, QStringLiteral("1002"), QStringLiteral("COLA LIME"), 0, 0, QStringLiteral("BEST"));
    // Two items with one description.
    addItem(db, QStringLiteral("2001"), QStringLiteral("CHIPS"), 1, 0);
    addItem(db, QStringLiteral("2002"), QStringLiteral("CHIPS"), 1, 0);
    // The % in this description is matched as a plain character by lookupAndFocus.
    addItem(db, QStringLiteral("3001"), QStringLiteral("100% JUICE"), 0, 0);
    for (const char* company : {"ACME", "Best"})
        QVERIFY(TestSql::exec(db, QStringLiteral("INSERT INTO Supply (Company) VALUES (:c)"),
                              {{QStringLiteral("c"), QLatin1String(company)}}));
}

// Types into the item field and presses Return there.
void typeItem(Stock* d, const QString& text)
{
    auto* item = child<QComboBox>(d, "ItemComboBox");
    item->lineEdit()->setText(text);
    QTest::keyClick(item, Qt::Key_Return);
}

// Looks the item up by its code and adds a line of `quantity`.
void addLine(Stock* d, const QString& code, const QString& quantity, bool adjustment = false)
{
    typeItem(d, code);
    child<QLineEdit>(d, "QuantityEdit")->setText(quantity);
    // The adjustment box is set on every call, so a line never inherits the previous line's
    // setting.
    child<QCheckBox>(d, "adjustCheckBox")->setChecked(adjustment);
    QTest::keyClick(child<QLineEdit>(d, "QuantityEdit"), Qt::Key_Return);
}

} // namespace

void TestStock::init()
{
    settings = Settings::open();
    settings->clear();
    m_clock = Platform::setClock([] { return QDateTime(QDate(2026, 3, 14), QTime(9, 5, 7)); });
    // A static member keeps its value between tests in one run, so it is reset here.
    Stock::lad = false;
}

void TestStock::cleanup()
{
    dialog.reset();
    // Puts the default locale back in case a test changed it through setLocale.
    QLocale::setDefault(QLocale::c());
    stopServices();
    Platform::setClock(m_clock);
    Teardown::closeSettings();
    QVERIFY(Teardown::noWaitCursorLeft());
}

Stock* TestStock::open(bool adjust, bool view)
{
    // Starts the services only when utils is not yet set, so a test that started them itself to
    // set the user or locale first keeps that state.
    if (!utils && !startServices())
        return nullptr;
    dialog.reset(new Stock(adjust, view, nullptr));
    return dialog.get();
}

void TestStock::lookupAndFocus()
{
    QFETCH(Backend, backend);
    KELVARIN_OPEN_SCHEMA(t, backend, true);
    catalogue(t.db());
    Stock* d = open();
    QVERIFY(d);
    auto* item = child<QComboBox>(d, "ItemComboBox");
    auto* quantity = child<QLineEdit>(d, "QuantityEdit");
    // One entry per Supply row.
    QCOMPARE(child<QComboBox>(d, "SupplierComboBox")->count(), 2);
    // Focus moves only in a shown window.
    d->show();
    QApplication::setActiveWindow(d);
    // Waits until the window is active, since the focus checks below need it.
    QVERIFY(QTest::qWaitForWindowActive(d));
    item->setFocus();

    // A code in other letters matches exactly: the item shows at the first Return, the quantity on
    // order is proposed, and the item's supplier is chosen.
    typeItem(d, QStringLiteral("1002"));
    QCOMPARE(item->currentText(), QStringLiteral("COLA LIME"));
    QCOMPARE(child<QLabel>(d, "codeLabel")->text(), QStringLiteral("1002"));
    QCOMPARE(child<QComboBox>(d, "SupplierComboBox")->currentText(), QStringLiteral("BEST"));
    QCOMPARE(child<QLabel>(d, "unitsLabel")->text(), QStringLiteral("EACH"));
    // 1002 has 0 on order, so 0 is proposed.
    QCOMPARE(quantity->text().toDouble(), 0.0);
    // The first Return only loads the item; it does not move on.
    QVERIFY(d->focusWidget() != quantity);
    // Return again moves on to the quantity, its text selected.
    QTest::keyClick(item, Qt::Key_Return);
    QCOMPARE(d->focusWidget(), static_cast<QWidget*>(quantity));
    QVERIFY(quantity->hasSelectedText());

    // A part of a description lists every item that has it, by description, and shows the first; the
    // % of a description is a plain character.
    typeItem(d, QStringLiteral("col"));
    QCOMPARE(item->count(), 2);
    QCOMPARE(item->itemText(0), QStringLiteral("COLA"));
    QCOMPARE(item->itemText(1), QStringLiteral("COLA LIME"));
    QCOMPARE(quantity->text().toDouble(), 5.0);
    // Choosing the other entry loads it without moving on.
    d->setFocus();
    item->setCurrentIndex(1);
    item->textActivated(item->currentText());
    QCOMPARE(child<QLabel>(d, "codeLabel")->text(), QStringLiteral("1002"));
    // A pick from the list loads the item without moving focus to the quantity.
    QVERIFY(d->focusWidget() != quantity);
    // "0%" finds only 100% JUICE, so % is not a wildcard.
    typeItem(d, QStringLiteral("0%"));
    QCOMPARE(item->count(), 1);
    QCOMPARE(item->currentText(), QStringLiteral("100% JUICE"));
    // Nothing is found: if _ stood for any one character, COLA and COLA LIME would match.
    typeItem(d, QStringLiteral("_OLA"));
    QCOMPARE(item->count(), 0);

    // No match: the field is empty and Add says so.
    typeItem(d, QStringLiteral("zzz"));
    // The field is empty when nothing matches.
    QCOMPARE(item->currentText(), QString());
    {
        ScriptedPrompts prompts;
        prompts.expect(Kind::Warning, QStringLiteral("Receive Stock"), QStringLiteral("No valid items to receieve."))
            .press(0);
        // Add with no looked-up item is refused.
        click(d, "toolButton1");
    }
    // Return in the empty field goes to the quantity.
    d->setFocus();
    QTest::keyClick(item, Qt::Key_Return);
    // Return in the empty field moves on to the quantity.
    QCOMPARE(d->focusWidget(), static_cast<QWidget*>(quantity));
}

void TestStock::refusedLines()
{
    QFETCH(Backend, backend);
    KELVARIN_OPEN_SCHEMA(t, backend, true);
    catalogue(t.db());
    QVERIFY(startServices());
    // With en_GB the decimal separator is a point, so texts such as 1.2345 are read as the cases
    // intend.
    utils->setLocale(QStringLiteral("en_GB"));
    Stock* d = open();
    QVERIFY(d);
    // The exact text the dialog shows for a zero or negative quantity.
    const QString quantityRule = QStringLiteral("Check your quantity, zero or negative values are not accpted.\n");
    // What the columns cannot hold is refused too, on every database alike: a bar code scanned into
    // the quantity, a fourth decimal, a markup too large for the trace.
    const struct {
        const char* quantity;
        bool adjustment;
        const char* price; // null: as loaded
        const char* markup;
        QString warning;
    } cases[] = {
        {"0", false, nullptr, nullptr, quantityRule},
        {"-3", false, nullptr, nullptr, quantityRule},
        {"3 OR 1=1", false, nullptr, nullptr,
         QStringLiteral("The quantity: \"3 OR 1=1\" is not a number. Type a number such as 2.5.")},
        {"abc", true, nullptr, nullptr, QStringLiteral("The quantity: \"abc\" is not a number. Type a number such as 2.5.")},
        {"2", false, "1O.00", nullptr, QStringLiteral("The price: \"1O.00\" is not a number. Type a number such as 10.50.")},
        {"6001234567890", false, nullptr, nullptr, QStringLiteral("The quantity must not be larger than 9999999.999.")},
        {"1.2345", false, nullptr, nullptr,
         QStringLiteral("The quantity keeps at most 3 decimals: \"1.2345\". Type a number such as 2.5.")},
        {"1", false, nullptr, "12000", QStringLiteral("The markup must not be larger than 9999.9999.")},
    };
    for (const auto& c : cases) {
        // The item is looked up again each time, so price and markup reload before a case
        // overrides them.
        typeItem(d, QStringLiteral("1001"));
        child<QLineEdit>(d, "QuantityEdit")->setText(QLatin1String(c.quantity));
        child<QCheckBox>(d, "adjustCheckBox")->setChecked(c.adjustment);
        if (c.price)
            child<QLineEdit>(d, "priceEdit")->setText(QLatin1String(c.price));
        if (c.markup)
            child<QLineEdit>(d, "markUpEdit")->setText(QLatin1String(c.markup));
        // Scoped to one iteration: each case must raise exactly its own warning.
        ScriptedPrompts prompts;
        prompts.expect(Kind::Warning, QStringLiteral("Kelvarin - Receive Stock"), c.warning).press(0);
        click(d, "toolButton1");
    }
    // No case added a line.
    QCOMPARE(child<QTreeWidget>(d, "listView1")->topLevelItemCount(), 0);

    // A line is added once per lookup.
    addLine(d, QStringLiteral("1001"), QStringLiteral("2"));
    QCOMPARE(child<QTreeWidget>(d, "listView1")->topLevelItemCount(), 1);
    // The text names an item but is not looked up with Return, so Add refuses it.
    child<QComboBox>(d, "ItemComboBox")->lineEdit()->setText(QStringLiteral("COLA"));
    {
        ScriptedPrompts prompts;
        prompts.expect(Kind::Warning, QStringLiteral("Kelvarin - Receive Stock"),
                       QStringLiteral("You have not validated this item\nYou can not receive unknown stock\n\n"))
            .press(0);
        click(d, "toolButton1");
    }
    // A negative quantity passes as a stock-level adjustment.
    addLine(d, QStringLiteral("1001"), QStringLiteral("-3"), true);
    // The list shows each figure as it was read and will be booked.
    QCOMPARE(column(child<QTreeWidget>(d, "listView1"), 0),
             QStringList({QStringLiteral("2.000"), QStringLiteral("-3.000")}));
    // Column 4 shows the adjustment flag of each line.
    QCOMPARE(column(child<QTreeWidget>(d, "listView1"), 4), QStringList({QStringLiteral("N"), QStringLiteral("Y")}));
    // Nothing reaches the trace until the delivery is posted.
    QCOMPARE(TestSql::count(t.db(), QStringLiteral("StockTrace")), 0);
}

void TestStock::deliveryPostsOnce()
{
    QFETCH(Backend, backend);
    KELVARIN_OPEN_SCHEMA(t, backend, true);
    catalogue(t.db());
    // An earlier delivery, so the new trace's number is not simply 1.
    QVERIFY(TestSql::exec(t.db(), QStringLiteral("INSERT INTO StockTrace (MyDate, SP, Notes) VALUES ('2026-01-01', 'X', '')")));
    QVERIFY(startServices());
    // The trace's SP column keeps this name upper-cased and cut to ten characters, as the expected
    // row shows.
    utils->user = QStringLiteral("Samantha Jones");
    // View right only, no adjust right.
    Stock* d = open(false, true);
    QVERIFY(d);

    addLine(d, QStringLiteral("1001"), QStringLiteral("3"));
    addLine(d, QStringLiteral("2001"), QStringLiteral("4"));
    // The negative line is allowed only because it is ticked as an adjustment.
    addLine(d, QStringLiteral("1001"), QStringLiteral("-1.5"), true);
    child<QTextEdit>(d, "textEdit1")->setPlainText(QStringLiteral("back door"));
    click(d, "pushButton1");
    QCOMPARE(d->result(), 0);

    const QStringList traces = TestSql::rows(t.db(), QStringLiteral("SELECT MyNumber, MyDate, SP, Notes FROM StockTrace "
                                                                    "ORDER BY MyNumber"));
    // The earlier trace plus exactly one for this delivery, however many lines it had.
    QCOMPARE(traces.size(), 2);
    const QString number = traces.last().section(QLatin1Char('|'), 0, 0);
    // Date from the fixed clock; notes upper-cased.
    QCOMPARE(traces.last().section(QLatin1Char('|'), 1), QStringLiteral("2026-03-14|SAMANTHA J|BACK DOOR"));
    QVERIFY(number != traces.first().section(QLatin1Char('|'), 0, 0));
    QStringList items;
    for (const QString& row : TestSql::rows(t.db(), QStringLiteral("SELECT TraceNumber, Quantity, Description, Code, "
                                                                   "Supplier, Adjustment FROM StockTraceItem ORDER BY id"))) {
        QStringList c = row.split(QLatin1Char('|'));
        // The quantity is normalised so that 3 and 3.000 compare alike on every backend.
        c[1] = QString::number(c[1].toDouble());
        items << c.join(QLatin1Char('|'));
    }
    // All three lines carry the new trace's number; only the negative line is flagged Y.
    QCOMPARE(items, QStringList({number + QStringLiteral("|3|COLA|1001|ACME|N"),
                                 number + QStringLiteral("|4|CHIPS|2001|ACME|N"),
                                 number + QStringLiteral("|-1.5|COLA|1001|ACME|Y")}));
    // On order goes down with what came in and never below 0; only the chosen CHIPS changes.
    QCOMPARE(stockLevels(t.db()), QStringList({QStringLiteral("1001|11.5|3.5"), QStringLiteral("1002|0|0"),
                                         QStringLiteral("2001|5|0"), QStringLiteral("2002|1|0"),
                                         QStringLiteral("3001|0|0")}));
    // Without the adjustment right nothing is priced and nothing is logged.
    QVERIFY(actions(t.db()).isEmpty());
}

void TestStock::priceAdjustment()
{
    QFETCH(Backend, backend);
    KELVARIN_OPEN_SCHEMA(t, backend, true);
    catalogue(t.db());
    Stock* d = open(true, true);
    QVERIFY(d);
    // With the adjust right the box starts ticked.
    QVERIFY(child<QCheckBox>(d, "checkBox2")->isChecked());

    typeItem(d, QStringLiteral("1001"));
    child<QLineEdit>(d, "priceEdit")->setText(QStringLiteral("12.50"));
    child<QLineEdit>(d, "costEdit")->setText(QStringLiteral("6"));
    child<QLineEdit>(d, "QuantityEdit")->setText(QStringLiteral("1"));
    // toolButton1 adds the line carrying the new price and cost.
    click(d, "toolButton1");
    // The same values as stored: nothing to adjust or log.
    addLine(d, QStringLiteral("1002"), QStringLiteral("1"));
    click(d, "pushButton1");

    QStringList prices;
    for (const QString& row : TestSql::rows(t.db(), QStringLiteral("SELECT Code, Price, MarkUp, Cost FROM Inventory "
                                                                   "WHERE Code IN ('1001','1002') ORDER BY Code"))) {
        QStringList c = row.split(QLatin1Char('|'));
        // Price, markup and cost are normalised so that 12.50 and 12.5 compare alike.
        for (int i = 1; i < 4; ++i)
            c[i] = QString::number(c[i].toDouble());
        prices << c.join(QLatin1Char('|'));
    }
    // 1001 takes price 12.5 and cost 6 with markup still 2; 1002 keeps its stored values.
    QCOMPARE(prices, QStringList({QStringLiteral("1001|12.5|2|6"), QStringLiteral("1002|10|2|5")}));
    const QStringList logged = actions(t.db());
    // One log row, for COLA alone, since 1002's values were unchanged.
    QCOMPARE(logged.size(), 1);
    QVERIFY2(logged.first().startsWith(QStringLiteral("STOCK PRICE ADJUSTMENT|COLA - CODE 1001, PRICE 10")),
             qPrintable(logged.first()));
    QVERIFY2(logged.first().contains(QStringLiteral("-> 12.50, MARKUP 2")), qPrintable(logged.first()));
    // Old values are logged as stored, and new ones with two decimals, here 12.50 and 6.00.
    QVERIFY2(logged.first().endsWith(QStringLiteral("-> 6.00|2")), qPrintable(logged.first()));
}

void TestStock::failureLeavesNothing()
{
    QFETCH(Backend, backend);
    KELVARIN_OPEN_SCHEMA(t, backend, true);
    catalogue(t.db());
    Stock* d = open();
    QVERIFY(d);
    addLine(d, QStringLiteral("1001"), QStringLiteral("3"));
    addLine(d, QStringLiteral("2001"), QStringLiteral("4"));
    // The trace items cannot be written: the posting fails after the trace row and the first stock
    // change.
    QVERIFY(TestSql::ddl(t.db(), QStringLiteral("DROP TABLE StockTraceItem")));
    {
        ScriptedPrompts prompts;
        prompts.expect(Kind::Warning).press(0); // the database's error
        click(d, "pushButton1");
    }
    // The trace row written before the failure was taken back.
    QCOMPARE(TestSql::count(t.db(), QStringLiteral("StockTrace")), 0);
    // 1001 is back at 10 in stock and 5 on order, so its stock change was undone as well.
    QCOMPARE(stockLevels(t.db()).first(), QStringLiteral("1001|10|5"));
    // The dialog keeps its list, ready for another try.
    QCOMPARE(child<QTreeWidget>(d, "listView1")->topLevelItemCount(), 2);
    // The Process button stays enabled for another try.
    QVERIFY(child<QPushButton>(d, "pushButton1")->isEnabled());
    QVERIFY(actions(t.db()).isEmpty());
}

void TestStock::anotherStationSellsMeanwhile()
{
    QFETCH(Backend, backend);
    KELVARIN_OPEN_SCHEMA(t, backend, true);
    catalogue(t.db());
    QString error;
    // A second connection, named till2, stands for another station on the same database.
    QVERIFY2(t.openAnother(QStringLiteral("till2"), &error), qPrintable(error));
    Stock* d = open();
    QVERIFY(d);
    addLine(d, QStringLiteral("1001"), QStringLiteral("3"));
    // While the delivery is being entered, the other till sells two.
    QVERIFY(TestSql::exec(QSqlDatabase::database(QStringLiteral("till2")),
                          QStringLiteral("UPDATE Inventory SET Quantity=Quantity-2 WHERE Code='1001'")));
    click(d, "pushButton1");
    // 10 - 2 + 3 = 11: the delivery is added to the level as it is at posting time, not to the 10
    // read at lookup. On order is 5 - 3 = 2.
    QCOMPARE(stockLevels(t.db()).first(), QStringLiteral("1001|11|2"));
}

// A line whose item another station gave a new code (or deleted) after it was looked up is refused
// with a message: nothing of the delivery is posted, and the list stays for another try.
void TestStock::itemGoneMeanwhile()
{
    QFETCH(Backend, backend);
    KELVARIN_OPEN_SCHEMA(t, backend, true);
    catalogue(t.db());
    QString error;
    QVERIFY2(t.openAnother(QStringLiteral("office2"), &error), qPrintable(error));
    Stock* d = open();
    QVERIFY(d);
    // 2001 goes first, so a partly applied posting would show on its stock level.
    addLine(d, QStringLiteral("2001"), QStringLiteral("4"));
    addLine(d, QStringLiteral("1001"), QStringLiteral("3"));
    QVERIFY(TestSql::exec(QSqlDatabase::database(QStringLiteral("office2")),
                          QStringLiteral("UPDATE Inventory SET Code='1001X' WHERE Code='1001'")));
    {
        ScriptedPrompts prompts;
        prompts.expect(Kind::Warning, QStringLiteral("Receive Stock"),
                       QStringLiteral("COLA, Code 1001 is no longer in the catalogue: another station deleted it or "
                                      "changed its code.\nNothing was received. Take the line back and look the "
                                      "item up again."));
        click(d, "pushButton1");
        // The warning was raised, and it needed no button scripted.
        QCOMPARE(prompts.pending(), 0);
    }
    QCOMPARE(TestSql::count(t.db(), QStringLiteral("StockTrace")), 0);
    QCOMPARE(TestSql::count(t.db(), QStringLiteral("StockTraceItem")), 0);
    // at(2) is 2001, still at 1 in stock and 0 on order.
    QCOMPARE(stockLevels(t.db()).at(2), QStringLiteral("2001|1|0"));
    // Both lines remain in the list.
    QCOMPARE(child<QTreeWidget>(d, "listView1")->topLevelItemCount(), 2);
}

void TestStock::takeBackAndCancel()
{
    KELVARIN_OPEN_SCHEMA(t, Backend::Sqlite, true);
    catalogue(t.db());
    Stock* d = open();
    QVERIFY(d);
    auto* list = child<QTreeWidget>(d, "listView1");
    {
        ScriptedPrompts prompts;
        // Take-back and Process both refuse on an empty list, each with the same warning.
        prompts.expect(Kind::Warning, QStringLiteral("Receive Stock"), QStringLiteral("The recieved stock list is empty"))
            .press(0);
        prompts.expect(Kind::Warning, QStringLiteral("Receive Stock"), QStringLiteral("The recieved stock list is empty"))
            .press(0);
        click(d, "toolButton2");
        click(d, "pushButton1");
    }
    addLine(d, QStringLiteral("1001"), QStringLiteral("3"));
    addLine(d, QStringLiteral("1002"), QStringLiteral("7"), true);
    // Taking the current line back fills the fields from it and leaves the one above selected.
    click(d, "toolButton2");
    QCOMPARE(list->topLevelItemCount(), 1);
    QCOMPARE(list->currentItem()->text(2), QStringLiteral("COLA"));
    QCOMPARE(child<QComboBox>(d, "ItemComboBox")->currentText(), QStringLiteral("COLA LIME"));
    QCOMPARE(child<QLabel>(d, "codeLabel")->text(), QStringLiteral("1002"));
    QVERIFY(child<QCheckBox>(d, "adjustCheckBox")->isChecked());
    // The item counts as validated, so it can be added again without another lookup.
    QVERIFY(d->validated);

    {
        ScriptedPrompts prompts;
        prompts.expect(Kind::Warning, QStringLiteral("Kelvarin - Receive Stock"),
                       QStringLiteral("You have not processed this stock\nDo you want to abandon recieving stock ?"))
            .press(QStringLiteral("No"));
        // "No" keeps the dialog open with its list.
        click(d, "pushButton2");
    }
    QCOMPARE(list->topLevelItemCount(), 1);
    {
        ScriptedPrompts prompts;
        prompts.expect(Kind::Warning, QStringLiteral("Kelvarin - Receive Stock")).press(QStringLiteral("Yes"));
        click(d, "pushButton2");
    }
    // After "Yes" the dialog ends with result 1 and posts nothing.
    QCOMPARE(d->result(), 1);
    QCOMPARE(TestSql::count(t.db(), QStringLiteral("StockTrace")), 0);
}

void TestStock::rights_data()
{
    QTest::addColumn<bool>("adjust");
    QTest::addColumn<bool>("view");
    QTest::newRow("adjust and view") << true << true;
    QTest::newRow("view only") << false << true;
    QTest::newRow("neither") << false << false;
}

void TestStock::rights()
{
    QFETCH(bool, adjust);
    QFETCH(bool, view);
    KELVARIN_OPEN_SCHEMA(t, Backend::Sqlite, true);
    catalogue(t.db());
    Stock* d = open(adjust, view);
    QVERIFY(d);
    // Shown, since isVisible is false for every child of a hidden window.
    d->show();
    typeItem(d, QStringLiteral("1001"));
    for (const char* name : {"priceEdit", "costEdit"}) {
        // Price and cost are shown with the view right, and editable only with the adjust right.
        QCOMPARE(child<QLineEdit>(d, name)->isVisible(), view);
        QCOMPARE(child<QLineEdit>(d, name)->isReadOnly(), !adjust);
    }
    QCOMPARE(child<QLineEdit>(d, "markUpEdit")->isVisible(), adjust);
    QCOMPARE(child<QCheckBox>(d, "checkBox2")->isVisible(), adjust);
    QCOMPARE(child<QCheckBox>(d, "checkBox2")->isChecked(), adjust);
    auto* list = child<QTreeWidget>(d, "listView1");
    // List columns 5 and 7 follow the view right, column 6 the adjust right.
    QCOMPARE(list->isColumnHidden(5), !view);
    QCOMPARE(list->isColumnHidden(7), !view);
    QCOMPARE(list->isColumnHidden(6), !adjust);

    // A ticked box without the right still changes no price.
    child<QCheckBox>(d, "checkBox2")->setChecked(true);
    child<QLineEdit>(d, "priceEdit")->setText(QStringLiteral("99"));
    child<QLineEdit>(d, "QuantityEdit")->setText(QStringLiteral("1"));
    click(d, "toolButton1");
    click(d, "pushButton1");
    // 99 is stored only with the adjust right; otherwise the price stays 10.
    QCOMPARE(TestSql::rows(t.db(), QStringLiteral("SELECT Price FROM Inventory WHERE Code='1001'")).first().toDouble(),
             adjust ? 99.0 : 10.0);
}

void TestStock::recount()
{
    QFETCH(Backend, backend);
    KELVARIN_OPEN_SCHEMA(t, backend, true);
    addItem(t.db(), QStringLiteral("1001"), QStringLiteral("COLA"), 999, 0);
    addItem(t.db(), QStringLiteral("1009"), QStringLiteral("COLA"), 999, 0);
    addItem(t.db(), QStringLiteral("3001"), QStringLiteral("GUM"), 999, 0);
    // Received: 10 for 1001 and 5 for 1009, both described COLA: each item counts its own.
    for (const auto& [code, qty] : {std::pair{"1001", 10.0}, std::pair{"1009", 5.0}})
        QVERIFY(TestSql::exec(t.db(),
                              QStringLiteral("INSERT INTO StockTraceItem (TraceNumber, Quantity, Description, Code) "
                                             "VALUES (1, :q, 'COLA', :c)"),
                              {{QStringLiteral("q"), qty}, {QStringLiteral("c"), QLatin1String(code)}}));
    // Writes one sale line into the given table with a fixed date and category Inventory.
    auto sale = [&](const char* table, int invoice, const char* code, const char* description, double qty) {
        QVERIFY(TestSql::exec(t.db(),
                              QStringLiteral("INSERT INTO %1 (MyDate, InvoiceNumber, Quantity, Category, Code, "
                                             "Description) VALUES ('2026-03-01', :n, :q, 'Inventory', :c, :d)")
                                  .arg(QLatin1String(table)),
                              {{QStringLiteral("n"), invoice},
                               {QStringLiteral("q"), qty},
                               {QStringLiteral("c"), QLatin1String(code)},
                               {QStringLiteral("d"), QLatin1String(description)}}));
    };
    // Writes a journal row of the given type under an invoice number; the recount uses it to tell
    // kinds of sale apart.
    auto journal = [&](const char* table, int number, const char* type) {
        QVERIFY(TestSql::exec(t.db(),
                              QStringLiteral("INSERT INTO %1 (AccountNumber, Description, MyDate, Amount, MyNumber) "
                                             "VALUES (1, :t, '2026-03-01', 1, :n)")
                                  .arg(QLatin1String(table)),
                              {{QStringLiteral("t"), QLatin1String(type)}, {QStringLiteral("n"), number}}));
    };
    sale("InvoiceItem", 1, "1001", "COLA", 2); // invoice
    journal("Journal", 1, "I");
    sale("InvoiceItem", 2, "1001", "COLA", -1); // refund, as stored
    journal("Journal", 2, "RF");
    sale("InvoiceItem", 3, "1001", "COLA", 4); // quote: not sold
    journal("Journal", 3, "Q");
    sale("InvoiceItem", 4, "1001", "COLA", 3); // voided invoice: not sold
    journal("Journal", 4, "VI");
    sale("InvoiceItem", 5, "1001", "COLA", 1); // invoice whose number a receipt shares
    journal("Journal", 5, "I");
    // A second journal row under number 5; the sum below shows invoice 5 is still counted once.
    journal("Journal", 5, "R");
    // Counted although it has no journal row yet.
    sale("InvoiceItem", 6, "1001", "COLA", 2); // pending bill: no Journal row yet
    sale("InvoiceItemArchive", 7, "1001", "COLA", 1.25); // archived sale
    journal("JournalArchive", 7, "I");
    sale("InvoiceItemArchive", 8, "1001", "COLA", 6); // archived voided invoice
    journal("JournalArchive", 8, "VI");
    sale("InvoiceItem", 9, "1009", "COLA", 100); // the other item of that description
    sale("InvoiceItem", 10, "3001", "GUM", 2.25);
    // Started after seeding, so the recount reads the full data.
    QVERIFY(startServices());

    double level = 0;
    {
        ScriptedPrompts prompts;
        // Refusing the first question makes stockRecount return false and write nothing.
        prompts.expect(Kind::Question, QStringLiteral("Kelvarin")).press(QStringLiteral("&No"));
        QVERIFY(!stockRecount(nullptr, QStringLiteral("cola"), QStringLiteral("1001"), &level));
    }
    QCOMPARE(stockLevels(t.db()).first(), QStringLiteral("1001|999|0"));
    {
        ScriptedPrompts prompts;
        prompts
            .expect(Kind::Question, QStringLiteral("Kelvarin"),
                    QStringLiteral("Confirm that you wish to update the stock levels based on stock receieved and "
                                   "dispensed ?"))
            .press(QStringLiteral("&Yes"));
        // The second question is answered Yes as well, so the new level is written.
        prompts.expect(Kind::Question, QStringLiteral("Kelvarin")).press(QStringLiteral("&Yes"));
        QVERIFY(stockRecount(nullptr, QStringLiteral("cola"), QStringLiteral("1001"), &level));
        // 10 received less 2 - 1 + 1 + 2 + 1.25 sold.
        QCOMPARE(level, 4.75);
        // Sold more than received: the level is negative and kept so.
        QVERIFY(stockRecount(nullptr, QStringLiteral("GUM"), QStringLiteral("3001"), &level));
        // GUM had nothing received, so 0 - 2.25 = -2.25.
        QCOMPARE(level, -2.25);
    }
    // 1009 is untouched at 999, so the recount went by code and not by the shared description.
    QCOMPARE(stockLevels(t.db()), QStringList({QStringLiteral("1001|4.75|0"), QStringLiteral("1009|999|0"),
                                         QStringLiteral("3001|-2.25|0")}));
}

// With a decimal comma every number shows in it and is read back the same way: 2.125 on order is
// proposed as "2,125" and booked as 2.125, and an item whose price, markup and cost have decimals is
// received (and, their values unchanged, not re-priced).
void TestStock::numbersInTheHeldLocale()
{
    QFETCH(Backend, backend);
    KELVARIN_OPEN_SCHEMA(t, backend, true);
    QVERIFY(TestSql::exec(t.db(), QStringLiteral("INSERT INTO Inventory (Code, Description, Price, MarkUp, Cost, "
                                                 "Quantity, OnOrder) VALUES ('4001', 'FLOUR', 12.5, 1.25, 10, 1, 2.125)")));
    QVERIFY(startServices());
    utils->setLocale(QStringLiteral("de_DE"));
    Stock* d = open(true, true);
    QVERIFY(d);
    typeItem(d, QStringLiteral("4001"));
    // On order 2.125 is proposed with a decimal comma.
    QCOMPARE(child<QLineEdit>(d, "QuantityEdit")->text(), QStringLiteral("2,125"));
    // Price and cost show two decimals and markup four: 12.5 as "12,50", 1.25 as "1,2500" and 10
    // as "10,00".
    QCOMPARE(child<QLineEdit>(d, "priceEdit")->text(), QStringLiteral("12,50"));
    QCOMPARE(child<QLineEdit>(d, "markUpEdit")->text(), QStringLiteral("1,2500"));
    QCOMPARE(child<QLineEdit>(d, "costEdit")->text(), QStringLiteral("10,00"));
    click(d, "toolButton1");
    QCOMPARE(child<QTreeWidget>(d, "listView1")->topLevelItemCount(), 1);
    click(d, "pushButton1");
    QCOMPARE(d->result(), 0);
    // 1 + 2.125 = 3.125 in stock, and 2.125 - 2.125 = 0 on order.
    QCOMPARE(stockLevels(t.db()), QStringList({QStringLiteral("4001|3.125|0")}));
    QCOMPARE(TestSql::rows(t.db(), QStringLiteral("SELECT Quantity FROM StockTraceItem")).value(0).toDouble(), 2.125);
    QCOMPARE(TestSql::rows(t.db(), QStringLiteral("SELECT Price, MarkUp, Cost FROM Inventory")).value(0).split(QLatin1Char('|')).value(0).toDouble(),
             12.5);
    // Nothing logged: the comma texts read back to the stored values, so no price changed.
    QVERIFY(actions(t.db()).isEmpty());
}

// Notes longer than their column are refused with a message at Process, before anything is written,
// on every database alike; the list stays for another try.
void TestStock::overlongNotesRefused()
{
    QFETCH(Backend, backend);
    KELVARIN_OPEN_SCHEMA(t, backend, true);
    catalogue(t.db());
    Stock* d = open(true, true);
    QVERIFY(d);
    addLine(d, QStringLiteral("1001"), QStringLiteral("3"));
    // 300 characters against a limit of 255.
    child<QTextEdit>(d, "textEdit1")->setPlainText(QString(300, QLatin1Char('n')));
    {
        ScriptedPrompts prompts;
        prompts.expect(Kind::Warning, QStringLiteral("Kelvarin - Receive Stock"),
                       QStringLiteral("The notes may hold at most 255 characters, not 300."))
            .press(0);
        click(d, "pushButton1");
    }
    QCOMPARE(TestSql::count(t.db(), QStringLiteral("StockTrace")), 0);
    QCOMPARE(TestSql::count(t.db(), QStringLiteral("StockTraceItem")), 0);
    // 1001 still has 10 in stock and 5 on order.
    QCOMPARE(stockLevels(t.db()).value(0), QStringLiteral("1001|10|5"));
    QCOMPARE(child<QTreeWidget>(d, "listView1")->topLevelItemCount(), 1);
}

KELVARIN_TEST_MAIN(TestStock)
#include "tst_stock.moc"
