/*
 * Drives the touch sale grid of the sales window against small catalogues written straight into a
 * fresh schema, on SQLite, MariaDB and PostgreSQL where a data function asks for all three. Each
 * test fills the tables first, then calls build() to make the utility object and window, then
 * presses grid buttons through touchButton() and reads back what the buttons show, the codes
 * stored behind them and the enabled state of the navigation buttons. The ids pressed follow the
 * tests: 0 is Top Level, 1 Delete, 2 and 3 page back and forward, 4 opens the quantity keypad, and
 * 5 to 20 are the sixteen grid buttons. The amount keypads are answered through scripted dialogs
 * that press their keys by object name. init() and cleanup() share the settings, the clock and the
 * window, so every test starts from cleared settings and a fixed time.
 */
#include "ScriptedPrompts.h"
#include "Teardown.h"
#include "TestDatabase.h"
#include "TestMain.h"
#include "TestSql.h"

#include "core/Platform.h"
#include "core/Settings.h"
#include "core/Utility.h"
#include "mainwindow/Sales.h"
#include "till/SaleLine.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>

namespace {

// The window with the sale-list removal counted: the grid's Delete hands over to it.
class TouchSales : public Sales
{
public:
    using Sales::Sales;
    // Counts the calls that reach the sale-list removal, so Delete can be checked without a
    // selected sale line.
    int removals = 0;
    // Replaces the removal itself, so the sale list is never changed here and only the count
    // records the call.
    void vendRemoveItem() override { ++removals; }
};

} // namespace

// The touch grid over a small catalogue on each of the three databases: the department page, a
// department's items and compositions sixteen to a page, selling from a button, the quantity keypad,
// "Top Level" and "Delete"; and the amount keypads of the receipt page.
class TestSalesTouch : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    // Each data function that calls addBackendRows gives one row per database backend;
    // topLevelAndDelete has no data function and runs on SQLite alone.
    void departmentPage_data() { TestDatabase::addBackendRows(); }
    void departmentPage();
    void itemPages_data();
    void itemPages();
    void buttonLabels_data() { TestDatabase::addBackendRows(); }
    void buttonLabels();
    void sellFromButtons_data() { TestDatabase::addBackendRows(); }
    void sellFromButtons();
    void quantityKeypad_data();
    void quantityKeypad();
    void topLevelAndDelete();
    void amountPads_data();
    void amountPads();
    void disabledTipOnlyBeeps();
    void amountPadInCommaLocale();

private:
    // Makes the utility object and the window; returns false when the utility fails to initialise,
    // and the caller's QVERIFY then stops the test before any button is pressed.
    bool build();
    // The ids of the grid buttons 5 to 20 that are not hidden.
    QList<int> shownIds() const;
    // What the shown buttons stand for: the department names, or the codes they sell.
    QStringList shownTexts() const;
    QStringList shownCodes() const;
    QToolButton* button(int id) const { return static_cast<QToolButton*>(w->buttonGroup1Ids->button(id)); }
    QString touchTabText() const { return w->tabWidget3->tabText(w->tabWidget3->indexOf(w->tab_3)); }

    // Owned by the test and deleted in cleanup(); null between tests.
    TouchSales* w = nullptr;
    // The clock that was in place before init(), put back by cleanup().
    std::function<QDateTime()> m_clock;
};

namespace {

// Adds a department with its rank and picture field; a failed insert is recorded as a test failure
// by QVERIFY.
void addDepartment(const QSqlDatabase& db, const QString& name, int rank, const QString& image = QStringLiteral(""))
{
    QVERIFY(TestSql::exec(db, QStringLiteral("INSERT INTO Departments (Department, Rank, Image) VALUES (:d, :r, :i)"),
                          {{QStringLiteral("d"), name}, {QStringLiteral("r"), rank}, {QStringLiteral("i"), image}}));
}

// Adds an item of the given department; the same price goes to the three price columns, with stock
// of 100 and no tax flags, so a sale amount is always price times quantity.
void addItem(const QSqlDatabase& db, const QString& code, const QString& description, const QString& department,
             int rank, double price = 10)
{
    QVERIFY(TestSql::exec(db,
                          QStringLiteral("INSERT INTO Inventory (Code, Description, Department, Rank, UnitOfMeasure, "
                                         "Price, Tier1Price, Tier2Price, Cost, Quantity, ReOrder, ToQuantity, Tax1, "
                                         "Tax2, Returnable, DTR) VALUES (:c, :d, :dep, :r, 'EACH', :p, :p, :p, 5, "
                                         "100, 0, 0, 'N', 'N', 'N', 0)"),
                          {{QStringLiteral("c"), code},
                           {QStringLiteral("d"), description},
                           {QStringLiteral("dep"), department},
                           {QStringLiteral("r"), rank},
                           {QStringLiteral("p"), price}}));
}

// A composition; the new table numbers them 1, 2, ... in the order they are added.
void addComposition(const QSqlDatabase& db, const QString& description, const QString& department)
{
    // The description is bound to both the description and the remark, so the remark line of a
    // sold composition reads the same text.
    QVERIFY(TestSql::exec(db,
                          QStringLiteral("INSERT INTO Compositions (Department, Description, Remark) "
                                         "VALUES (:dep, :d, :d)"),
                          {{QStringLiteral("dep"), department}, {QStringLiteral("d"), description}}));
}

// Zero-pads the number to two digits, matching the codes and names written by the tests:
// range("I", 1, 3) gives I01, I02, I03. Empty when from is above to.
QStringList range(const QString& prefix, int from, int to, const QString& suffix = {})
{
    QStringList list;
    for (int i = from; i <= to; ++i)
        list << prefix + QString::number(i).rightJustified(2, QLatin1Char('0')) + suffix;
    return list;
}

// Unpadded numbers, as composition codes are written: numbers(1, 3, ".CMP") gives 1.CMP, 2.CMP,
// 3.CMP.
QStringList numbers(int from, int to, const QString& suffix)
{
    QStringList list;
    for (int i = from; i <= to; ++i)
        list << QString::number(i) + suffix;
    return list;
}

} // namespace

bool TestSalesTouch::build()
{
    // Stored in the shared utils pointer that the window reads; cleanup() deletes it.
    utils = new Utility;
    if (!utils->initClass(false))
        return false;
    utils->user = QStringLiteral("Sam");
    utils->host = QStringLiteral("till1");
    w = new TouchSales(nullptr, "sales");
    // A fixed window size, so the grid has a known size while the window is never shown.
    w->resize(1024, 768);
    // The quantity and less fields start as 1 and 0, so a sale made before any keypad entry has a
    // known quantity.
    w->QuantityEdit->setText(QStringLiteral("1"));
    w->LessEdit->setText(QStringLiteral("0"));
    return true;
}

void TestSalesTouch::init()
{
    // Cleared so a value such as the install directory from another test cannot change pictures or
    // captions here.
    settings = Settings::open();
    settings->clear();
    // A fixed time for the whole test; setClock returns the clock it replaces, which cleanup()
    // restores.
    m_clock = Platform::setClock([] { return QDateTime(QDate(2026, 3, 14), QTime(9, 5, 7)); });
}

void TestSalesTouch::cleanup()
{
    // The window goes before the utility object it was built against; deleting a null window after
    // a failed build is harmless.
    delete w;
    w = nullptr;
    delete utils;
    utils = nullptr;
    Platform::setClock(m_clock);
    Teardown::closeSettings();
    // Fails the test if a wait cursor set during it was never taken down.
    QVERIFY(Teardown::noWaitCursorLeft());
}

QList<int> TestSalesTouch::shownIds() const
{
    QList<int> ids;
    // isHidden() rather than isVisible(), because the window is never shown and every button would
    // count as invisible.
    for (int id = 5; id <= 20; ++id) {
        if (!button(id)->isHidden())
            ids << id;
    }
    return ids;
}

QStringList TestSalesTouch::shownTexts() const
{
    QStringList texts;
    for (int id : shownIds())
        texts << button(id)->text();
    return texts;
}

QStringList TestSalesTouch::shownCodes() const
{
    QStringList codes;
    // touchCodes is indexed by button id, so this lists the code behind each shown button in grid
    // order.
    for (int id : shownIds())
        codes << w->touchCodes[id];
    return codes;
}

// ---------------------------------------------------------------------------------------------------

void TestSalesTouch::departmentPage()
{
    // Eighteen departments give one full page of sixteen and a second page of two.
    QFETCH(Backend, backend);
    KELVARIN_OPEN_SCHEMA(t, backend, true);
    // Eighteen departments added against their rank order; one name with an ampersand and a quote.
    for (int i = 18; i >= 1; --i)
        addDepartment(
            t.db(), i == 3 ? QStringLiteral("FISH & CHIP'S") : QStringLiteral("DEP %1").arg(i, 2, 10, QLatin1Char('0')),
            i);
    QVERIFY(build());

    // Top Level draws the first page: DEP 01 to DEP 16 with the third one renamed, on ids 5 to 20.
    w->touchButton(0);
    QStringList first = range(QStringLiteral("DEP "), 1, 16);
    first[2] = QStringLiteral("FISH & CHIP'S");
    QCOMPARE(shownTexts(), first);
    QCOMPARE(shownIds().first(), 5);
    // More departments remain, so forward is enabled; back is disabled on the first page.
    QVERIFY(w->toolButton4->isEnabled());
    QVERIFY(!w->toolButton3->isEnabled());
    QVERIFY(!w->toolButton2->isEnabled());
    QCOMPARE(touchTabText(), QStringLiteral("F11 Department Selection"));
    // Without a picture the name is drawn as the picture, not shown under it.
    QCOMPARE(button(5)->toolButtonStyle(), Qt::ToolButtonIconOnly);

    // The second page puts DEP 17 and DEP 18 on ids 5 and 6 and hides the rest; button 7 must have
    // lost the picture it held on page one.
    w->touchButton(3);
    QCOMPARE(shownTexts(), range(QStringLiteral("DEP "), 17, 18));
    QCOMPARE(shownIds(), QList<int>({5, 6}));
    QVERIFY(!w->toolButton4->isEnabled());
    QVERIFY(w->toolButton3->isEnabled());
    QVERIFY(button(7)->icon().isNull());

    // Back returns to the first page; a second back leaves the offset at zero.
    w->touchButton(2);
    QCOMPARE(shownTexts(), first);
    QVERIFY(!w->toolButton3->isEnabled());
    w->touchButton(2); // not below the first page
    QCOMPARE(w->touchOffset, 0);
    QCOMPARE(shownTexts(), first);

    // The department with the quote in its name opens its (empty) page.
    addItem(t.db(), QStringLiteral("F1"), QStringLiteral("COD"), QStringLiteral("FISH & CHIP'S"), 1);
    // Button 7 holds the third department, the one whose name carries an ampersand and a quote.
    w->touchButton(7);
    QCOMPARE(w->touchDepartment, QStringLiteral("FISH & CHIP'S"));
    QCOMPARE(touchTabText(), QStringLiteral("F11 FISH & CHIP'S"));
    QCOMPARE(shownCodes(), QStringList({QStringLiteral("F1")}));
    QVERIFY(w->toolButton2->isEnabled());
    QVERIFY(w->toolButton21->isEnabled());
    // The quantity label shows the 1 that build() put in the quantity field.
    QCOMPARE(w->QtyLabel->text(), QStringLiteral("1"));
}

void TestSalesTouch::itemPages_data()
{
    QTest::addColumn<Backend>("backend");
    QTest::addColumn<int>("items");
    QTest::addColumn<int>("compositions");
    QTest::addColumn<int>("nexts");            // "Next" pressed this often
    QTest::addColumn<QStringList>("expected"); // the codes on the buttons
    QTest::addColumn<bool>("next");
    QTest::addColumn<bool>("prev");

    // Each case counts the grid entries as items first, then compositions, sixteen to a page. With
    // 10 items and 20 compositions, page 1 holds the 10 items and compositions 1 to 6, so page 2
    // holds 7.CMP to 20.CMP, fourteen buttons, and nothing follows.
    const struct {
        const char* name;
        int items, compositions, nexts;
        QStringList expected;
        bool next, prev;
    } cases[] = {
        {"20 items and 5 compositions, page 1", 20, 5, 0, range(QStringLiteral("I"), 1, 16), true, false},
        {"20 items and 5 compositions, page 2", 20, 5, 1,
         range(QStringLiteral("I"), 17, 20) + numbers(1, 5, QStringLiteral(".CMP")), false, true},
        {"16 items fill one page", 16, 0, 0, range(QStringLiteral("I"), 1, 16), false, false},
        {"16 items and a composition", 16, 1, 0, range(QStringLiteral("I"), 1, 16), true, false},
        {"only compositions", 0, 3, 0, numbers(1, 3, QStringLiteral(".CMP")), false, false},
        {"10 items and 20 compositions, page 2", 10, 20, 1, numbers(7, 20, QStringLiteral(".CMP")), false, true},
        {"past the end", 3, 0, 1, {}, false, true},
    };
    // Every case is run on each of the three backends.
    for (Backend backend : {Backend::Sqlite, Backend::MariaDb, Backend::PostgreSql})
        for (const auto& c : cases)
            QTest::newRow(qPrintable(TestDatabase::backendName(backend) + QStringLiteral(": ") + QLatin1String(c.name)))
                << backend << c.items << c.compositions << c.nexts << c.expected << c.next << c.prev;
}

void TestSalesTouch::itemPages()
{
    QFETCH(Backend, backend);
    QFETCH(int, items);
    QFETCH(int, compositions);
    QFETCH(int, nexts);
    QFETCH(QStringList, expected);
    QFETCH(bool, next);
    QFETCH(bool, prev);
    KELVARIN_OPEN_SCHEMA(t, backend, true);
    addDepartment(t.db(), QStringLiteral("FOOD"), 1);
    // Items added against their rank order, and rows of another department in between.
    for (int i = items; i >= 1; --i) {
        addItem(t.db(), QStringLiteral("I%1").arg(i, 2, 10, QLatin1Char('0')), QStringLiteral("ITEM %1").arg(i),
                QStringLiteral("FOOD"), i);
        addItem(t.db(), QStringLiteral("X%1").arg(i), QStringLiteral("OTHER %1").arg(i), QStringLiteral("DRINKS"), i);
    }
    for (int i = 1; i <= compositions; ++i)
        addComposition(t.db(), QStringLiteral("MEAL %1").arg(i), QStringLiteral("FOOD"));
    // Added last, so it is composition number compositions + 1 and must never appear under FOOD.
    addComposition(t.db(), QStringLiteral("OTHER MEAL"), QStringLiteral("DRINKS"));
    QVERIFY(build());

    w->touchButton(0);
    // FOOD is the only department, so it sits on button 5.
    w->touchButton(5);
    // Forward is pressed directly even where it is disabled; the "past the end" case shows that
    // this still moves the page, leaving an empty grid with back enabled.
    for (int i = 0; i < nexts; ++i)
        w->touchButton(3);
    QCOMPARE(shownCodes(), expected);
    // Checks that no button beyond the listed codes is shown.
    QCOMPARE(shownIds().size(), int(expected.size()));
    // first() on an empty list is not allowed, so an empty page skips this check.
    if (!expected.isEmpty())
        QCOMPARE(shownIds().first(), 5);
    QCOMPARE(w->toolButton4->isEnabled(), next);
    QCOMPARE(w->toolButton3->isEnabled(), prev);
}

void TestSalesTouch::buttonLabels()
{
    QFETCH(Backend, backend);
    KELVARIN_OPEN_SCHEMA(t, backend, true);
    addDepartment(t.db(), QStringLiteral("SNACKS"), 1);
    addItem(t.db(), QStringLiteral("S1"), QStringLiteral("CRISPS"), QStringLiteral("SNACKS"), 1);
    addItem(t.db(), QStringLiteral("S2"), QStringLiteral("NUTS"), QStringLiteral("SNACKS"), 2);
    addComposition(t.db(), QStringLiteral("PARTY PACK"), QStringLiteral("SNACKS"));
    QVERIFY(build());
    // The picture is stored as its Latin-1 text in the Images table.
    const QByteArray picture = utils->encodeImage(QImage(QSize(40, 40), QImage::Format_RGB32), 32);
    QVERIFY(!picture.isEmpty());
    // A picture row with a picture and an ampersand in its label, and one for the composition under
    // its code with ".CMP" and without a picture.
    QVERIFY(TestSql::exec(t.db(), QStringLiteral("INSERT INTO Images (Code, Label, Image) VALUES (:c, :l, :i)"),
                          {{QStringLiteral("c"), QStringLiteral("S1")},
                           {QStringLiteral("l"), QStringLiteral("SALT & VINEGAR")},
                           {QStringLiteral("i"), QString::fromLatin1(picture)}}));
    // A picture row with an empty image: the label is used, but drawn as the picture.
    QVERIFY(
        TestSql::exec(t.db(), QStringLiteral("INSERT INTO Images (Code, Label, Image) VALUES ('1.CMP', 'PARTY', '')")));

    // Pictures are made for the size of the first grid button (the window is not laid out here).
    w->toolButton5->resize(130, 110);
    w->touchButton(0);
    w->touchButton(5);
    QCOMPARE(shownCodes(), QStringList({QStringLiteral("S1"), QStringLiteral("S2"), QStringLiteral("1.CMP")}));
    // The ampersand shows as itself, not as an accelerator mark.
    QCOMPARE(button(5)->text(), QStringLiteral("SALT && VINEGAR"));
    QCOMPARE(button(5)->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
    QVERIFY(!button(5)->icon().isNull());
    QCOMPARE(button(5)->iconSize(), QSize(70, 70)); // within 120 x (90 - 20), square as drawn
    // Without a picture row the description is drawn as the picture.
    QCOMPARE(button(6)->toolButtonStyle(), Qt::ToolButtonIconOnly);
    QVERIFY(!button(6)->icon().isNull());
    QCOMPARE(button(7)->text(), QStringLiteral("PARTY"));
    QCOMPARE(button(7)->toolButtonStyle(), Qt::ToolButtonIconOnly);
}

void TestSalesTouch::sellFromButtons()
{
    QFETCH(Backend, backend);
    KELVARIN_OPEN_SCHEMA(t, backend, true);
    addDepartment(t.db(), QStringLiteral("DRINKS"), 1);
    addItem(t.db(), QStringLiteral("1001"), QStringLiteral("COLA"), QStringLiteral("DRINKS"), 1, 10);
    addItem(t.db(), QStringLiteral("1002"), QStringLiteral("WATER"), QStringLiteral("DRINKS"), 2, 7.5);
    addComposition(t.db(), QStringLiteral("DOUBLE COLA"), QStringLiteral("DRINKS"));
    // Composition 1 holds two of item 1001, not discountable, so selling it gives a remark line
    // and a COLA line of 2 x 10 = 20.00.
    QVERIFY(TestSql::exec(t.db(), QStringLiteral("INSERT INTO CompositionContents (Quantity, Code, Discountable, "
                                                 "Discount, CompId) VALUES (2, '1001', 'N', 0, 1)")));
    QVERIFY(build());
    // The quantity check asks for a confirmation after a lookup; the grid sells at once and leaves
    // the switch as it was.
    w->qtyCheck = true;

    w->touchButton(0);
    w->touchButton(5);
    QCOMPARE(shownCodes(), QStringList({QStringLiteral("1001"), QStringLiteral("1002"), QStringLiteral("1.CMP")}));

    // Three waters through the quantity keypad. Without its pictures each key shows what it types.
    w->touchButton(4);
    QCOMPARE(w->toolButton7->text(), QStringLiteral("3"));
    QCOMPARE(w->toolButton16->text(), QStringLiteral("OK"));
    // Types 3, OK returns to the department page, then button 6, the second item, sells WATER: 3 x
    // 7.5 = 22.50.
    w->touchButton(7); // 3
    w->touchButton(16);
    w->touchButton(6);
    QVERIFY(w->qtyCheck);
    QCOMPARE(w->VendListView->topLevelItemCount(), 1);
    const QTreeWidgetItem* water = w->VendListView->topLevelItem(0);
    QCOMPARE(water->text(SaleLine::Code), QStringLiteral("1002"));
    QCOMPARE(utils->strNum(water->text(SaleLine::Quantity)), 3.0);
    QCOMPARE(water->text(SaleLine::Amount), QStringLiteral("22.50"));
    // Selling from the grid leaves the sale-type box on its first entry.
    QCOMPARE(w->TypeComboBox->currentIndex(), 0);

    // The composition by its code: a remark line and its content.
    w->QuantityEdit->setText(QStringLiteral("1"));
    // Button 7 holds the composition, sold by its code 1.CMP.
    w->touchButton(7);
    QCOMPARE(w->VendListView->topLevelItemCount(), 3);
    QCOMPARE(w->VendListView->topLevelItem(1)->text(SaleLine::Category), QStringLiteral("Remarks"));
    QCOMPARE(w->VendListView->topLevelItem(1)->text(SaleLine::Description), QStringLiteral("DOUBLE COLA"));
    const QTreeWidgetItem* cola = w->VendListView->topLevelItem(2);
    QCOMPARE(cola->text(SaleLine::Code), QStringLiteral("1001"));
    QCOMPARE(cola->text(SaleLine::Amount), QStringLiteral("20.00"));
    QVERIFY(w->qtyCheck);
    // The grid stays on the department's page.
    QCOMPARE(shownCodes().size(), 3);
}

void TestSalesTouch::quantityKeypad_data()
{
    QTest::addColumn<Backend>("backend");
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("afterDelete");
    QTest::addColumn<QString>("dotPicture");

    for (Backend backend : {Backend::Sqlite, Backend::MariaDb, Backend::PostgreSql}) {
        const QString name = TestDatabase::backendName(backend);
        // The same keys give 12.5 or 12,5 by locale; the picture file of the decimal key is named
        // by the locale's separator.
        QTest::newRow(qPrintable(name + QStringLiteral(": decimal point")))
            << backend << QLocale(QLocale::English, QLocale::UnitedStates) << QStringLiteral("12.5")
            << QStringLiteral("2.5") << QStringLiteral("dot.png");
        QTest::newRow(qPrintable(name + QStringLiteral(": decimal comma")))
            << backend << QLocale(QLocale::German, QLocale::Germany) << QStringLiteral("12,5") << QStringLiteral("2,5")
            << QStringLiteral("comma.png");
    }
}

void TestSalesTouch::quantityKeypad()
{
    QFETCH(Backend, backend);
    QFETCH(QLocale, locale);
    QFETCH(QString, typed);
    QFETCH(QString, afterDelete);
    QFETCH(QString, dotPicture);
    KELVARIN_OPEN_SCHEMA(t, backend, true);
    addDepartment(t.db(), QStringLiteral("FOOD"), 1);
    for (int i = 1; i <= 20; ++i)
        addItem(t.db(), QStringLiteral("I%1").arg(i, 2, 10, QLatin1Char('0')), QStringLiteral("ITEM %1").arg(i),
                QStringLiteral("FOOD"), i);
    // Pictures of the keypad: the decimal key's one is the locale's.
    QTemporaryDir install;
    QVERIFY(QDir().mkpath(install.path() + QStringLiteral("/share/Pomerac")));
    QImage key(QSize(8, 8), QImage::Format_RGB32);
    key.fill(Qt::red);
    QVERIFY(key.save(install.path() + QStringLiteral("/share/Pomerac/") + dotPicture));
    QVERIFY(key.save(install.path() + QStringLiteral("/share/Pomerac/3.png")));
    // Set before build(), so the window finds the pictures under share/Pomerac of this directory.
    settings->setValue(QStringLiteral("/Global/InstallDir"), install.path());
    QVERIFY(build());
    // Set straight on the utility object after build, so only the keypad reads it.
    utils->locale = locale;

    w->touchButton(0);
    w->touchButton(5);
    // The keypad is opened from the second page, so OK must bring back that page and not the
    // first.
    w->touchButton(3); // the second page
    QCOMPARE(shownCodes(), range(QStringLiteral("I"), 17, 20));

    w->touchButton(4);
    QVERIFY(w->touchKeypad);
    // The keypad uses the twelve ids 5 to 16; ids 17 to 20 are hidden while it is open.
    QCOMPARE(shownIds(), QList<int>({5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}));
    // While the keypad is open only toolButton2 stays enabled among these.
    QVERIFY(!w->toolButton1->isEnabled());
    QVERIFY(w->toolButton2->isEnabled());
    QVERIFY(!w->toolButton3->isEnabled());
    QVERIFY(!w->toolButton4->isEnabled());
    QVERIFY(!w->toolButton21->isEnabled());
    // Opening the keypad empties the quantity field and its label, so typing starts afresh.
    QCOMPARE(w->QuantityEdit->text(), QString());
    QCOMPARE(w->QtyLabel->text(), QString());
    // Button 14 is the decimal key with the locale's picture and button 7 is the 3 key with 3.png;
    // button 8 has no file. A key with a picture shows no text.
    QVERIFY(!button(14)->icon().isNull());
    QVERIFY(!button(7)->icon().isNull());
    QVERIFY(button(8)->icon().isNull()); // its file is missing
    QCOMPARE(button(7)->text(), QString());

    // The keys 1, 2, the decimal key and 5 type 12.5, or 12,5 with a comma.
    for (int id : {5, 6, 14, 9})
        w->touchButton(id);
    QCOMPARE(w->QuantityEdit->text(), typed);
    QCOMPARE(w->QtyLabel->text(), typed);
    // Delete takes the first character.
    w->touchButton(1);
    QCOMPARE(w->QuantityEdit->text(), afterDelete);
    QCOMPARE(w->QtyLabel->text(), afterDelete);
    QCOMPARE(w->VendListView->topLevelItemCount(), 0);
    // Button 15 types 0, giving 2.50 or 2,50.
    w->touchButton(15);
    QCOMPARE(w->QuantityEdit->text(), afterDelete + QLatin1Char('0'));

    // OK redraws the page it came from and keeps the quantity.
    w->touchButton(16);
    QVERIFY(!w->touchKeypad);
    QCOMPARE(shownCodes(), range(QStringLiteral("I"), 17, 20));
    QVERIFY(w->toolButton1->isEnabled());
    QVERIFY(w->toolButton3->isEnabled());
    QCOMPARE(w->QuantityEdit->text(), afterDelete + QLatin1Char('0'));

    // OK on nothing, or on zero, gives 1.
    for (const QList<int>& keys : {QList<int>{}, QList<int>{15, 14, 15}}) {
        w->touchButton(4);
        for (int id : keys)
            w->touchButton(id);
        w->touchButton(16);
        QCOMPARE(w->QuantityEdit->text(), QStringLiteral("1"));
        QCOMPARE(w->QtyLabel->text(), QStringLiteral("1"));
    }
}

void TestSalesTouch::topLevelAndDelete()
{
    KELVARIN_OPEN_SCHEMA(t, Backend::Sqlite, true);
    addDepartment(t.db(), QStringLiteral("FOOD"), 1);
    addDepartment(t.db(), QStringLiteral("DRINKS"), 2);
    addItem(t.db(), QStringLiteral("1001"), QStringLiteral("COLA"), QStringLiteral("DRINKS"), 1);
    QVERIFY(build());

    // Delete with no department open draws the department page.
    w->touchButton(1);
    QCOMPARE(shownTexts(), QStringList({QStringLiteral("FOOD"), QStringLiteral("DRINKS")}));
    QCOMPARE(w->removals, 0);

    // Button 6 is DRINKS, rank 2.
    w->touchButton(6);
    QCOMPARE(shownCodes(), QStringList({QStringLiteral("1001")}));
    // With a department open it removes the selected sale line and redraws nothing.
    button(5)->hide();
    // A quantity of 4 that Delete must set back to 1.
    w->QuantityEdit->setText(QStringLiteral("4"));
    w->touchButton(1);
    QCOMPARE(w->removals, 1);
    QVERIFY(button(5)->isHidden());
    QCOMPARE(w->QuantityEdit->text(), QStringLiteral("1"));
    QCOMPARE(w->QtyLabel->text(), QStringLiteral("1"));

    // Top Level from the open keypad: back to the departments, keypad closed and usable again.
    w->touchButton(4);
    w->touchButton(7);
    w->touchButton(0);
    QVERIFY(!w->touchKeypad);
    QVERIFY(w->touchDepartment.isEmpty());
    QCOMPARE(w->touchOffset, 0);
    QCOMPARE(w->QuantityEdit->text(), QStringLiteral("1"));
    // Top Level puts the quantity field back to 1 but leaves its label empty.
    QCOMPARE(w->QtyLabel->text(), QString());
    QCOMPARE(touchTabText(), QStringLiteral("F11 Department Selection"));
    QCOMPARE(shownTexts(), QStringList({QStringLiteral("FOOD"), QStringLiteral("DRINKS")}));
    // Every stored code is cleared, so no grid button still sells an item of the left page.
    for (const QString& code : w->touchCodes)
        QVERIFY(code.isEmpty());
    QVERIFY(w->toolButton1->isEnabled());
    QVERIFY(!w->toolButton21->isEnabled());
    QVERIFY(!w->toolButton2->isEnabled());
    // A department press now opens it again (the keypad keys are department buttons once more).
    w->touchButton(5);
    QCOMPARE(w->touchDepartment, QStringLiteral("FOOD"));
    QCOMPARE(shownIds(), QList<int>());
}

// ---------------------------------------------------------------------------------------------------
// Amount keypads

void TestSalesTouch::amountPads_data()
{
    QTest::addColumn<QString>("slot");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QStringList>("keys"); // object names of the keys pressed
    QTest::addColumn<bool>("ok");          // OK, else closed with Escape
    QTest::addColumn<QString>("expected");

    // Key names: pushButton1 to 9 type those digits except pushButton10 types 0, pushButton11 is
    // OK, pushButton12 is CLR and pushButton13 the decimal point.
    QTest::newRow("cash, OK without typing empties the field") << "cashPad"
                                                               << "CashAmountEdit"
                                                               << "Cash Amount" << QStringList() << true << "";
    // Keys 1, 2, point, 5, point: the second point is ignored, giving 12.5.
    QTest::newRow("card, a second point is refused")
        << "cardPad"
        << "CardAmountEdit"
        << "C/Card Amount" << QStringList({"pushButton1", "pushButton2", "pushButton13", "pushButton5", "pushButton13"})
        << true << "12.5";
    // Keys 2 and 0, then the dialog is rejected; the field still gets 20.
    QTest::newRow("cheque, Escape still fills the field")
        << "chequePad"
        << "ChequeAmountEdit"
        << "Cheque Amount" << QStringList({"pushButton2", "pushButton10"}) << false << "20";
    // 9 then CLR leaves nothing, and OK writes the empty text over 50.
    QTest::newRow("eft, CLR empties what was typed")
        << "eftPad"
        << "EFTAmountEdit"
        << "Eft Amount" << QStringList({"pushButton9", "pushButton12"}) << true << "";
    QTest::newRow("coupon, all digits") << "couponPad"
                                        << "CouponAmountEdit"
                                        << "Coupon Amount"
                                        << QStringList({"pushButton3", "pushButton4", "pushButton6", "pushButton7",
                                                        "pushButton8", "pushButton10"})
                                        << true << "346780";
    QTest::newRow("tip, point first") << "tipPad"
                                      << "TipAmountEdit"
                                      << "Tip Amount" << QStringList({"pushButton13", "pushButton5"}) << true << ".5";
}

void TestSalesTouch::amountPads()
{
    QFETCH(QString, slot);
    QFETCH(QString, field);
    QFETCH(QString, caption);
    QFETCH(QStringList, keys);
    QFETCH(bool, ok);
    QFETCH(QString, expected);
    KELVARIN_OPEN_SCHEMA(t, Backend::Sqlite, true);
    QVERIFY(build());
    auto* edit = w->findChild<QLineEdit*>(field);
    QVERIFY(edit);
    // Enabled first, because a disabled field only beeps and opens no pad.
    edit->setEnabled(true);
    // The field starts at 50, so each expected value shows what replaced it.
    edit->setText(QStringLiteral("50"));
    QSignalSpy changed(edit, &QLineEdit::textChanged);

    QString shownCaption;
    // Starts as "?" so that a pad without its line edit fails the empty-start check instead of
    // passing it.
    QString startText = QStringLiteral("?");
    QStringList missingKeys;
    ScriptedPrompts prompts;
    // Answers the one PadEntry dialog: records its caption and starting text, presses the keys by
    // object name and keeps the names it could not find.
    prompts.expectDialog(QStringLiteral("PadEntry"), [&](QDialog* pad) {
        if (auto* label = pad->findChild<QLabel*>(QStringLiteral("textLabel1")))
            shownCaption = label->text();
        if (auto* typed = pad->findChild<QLineEdit*>(QStringLiteral("lineEdit1")))
            startText = typed->text();
        for (const QString& key : keys) {
            if (auto* b = pad->findChild<QPushButton*>(key))
                b->click();
            else
                missingKeys << key;
        }
        // The Escape cases reject the dialog and report Rejected.
        if (!ok) {
            pad->reject();
            return int(QDialog::Rejected);
        }
        if (auto* b = pad->findChild<QPushButton*>(QStringLiteral("pushButton11")))
            b->click();
        // Returns the result that the OK press set on the dialog.
        return pad->result();
    });
    // The pad is opened by the slot's name taken from the data row.
    QVERIFY(QMetaObject::invokeMethod(w, slot.toLatin1().constData()));
    // The scripted dialog was used, so none is left waiting.
    QCOMPARE(prompts.pending(), 0);
    QCOMPARE(missingKeys, QStringList());
    QCOMPARE(shownCaption, caption);
    // The pad starts empty, not with the field's amount.
    QCOMPARE(startText, QString());
    QCOMPARE(edit->text(), expected);
    // The field's text changed signal fired at least once, even where the result is empty.
    QVERIFY(!changed.isEmpty());
    // The dialog went with the press.
    QVERIFY(!w->findChild<QDialog*>(QStringLiteral("PadEntry")));
}

void TestSalesTouch::disabledTipOnlyBeeps()
{
    KELVARIN_OPEN_SCHEMA(t, Backend::Sqlite, true);
    QVERIFY(build());
    w->TipAmountEdit->setText(QStringLiteral("5"));
    w->TipAmountEdit->setEnabled(false);
    // No dialog is scripted, and the empty list of seen dialogs shows that none was opened.
    ScriptedPrompts prompts; // no dialog expected
    w->tipPad();
    QVERIFY(prompts.seen().isEmpty());
    // The disabled field keeps its amount.
    QCOMPARE(w->TipAmountEdit->text(), QStringLiteral("5"));
}

// In a locale that writes a decimal comma the point key types the comma, and the receipt page reads the
// amount as typed: 12,5 is twelve and a half, 1,25 one and a quarter, and a third decimal key is refused.
void TestSalesTouch::amountPadInCommaLocale()
{
    KELVARIN_OPEN_SCHEMA(t, Backend::Sqlite, true);
    QVERIFY(build());
    // Switched after build, so the pad and the receipt page read the comma locale.
    utils->setLocale(QStringLiteral("de_DE"));
    // Sets 20 as the amount to pay, so the outstanding balance is 20 less the cash.
    w->showAmountToPayFigure(20);

    const struct {
        QStringList keys;
        const char* typed;
        const char* outstanding;
    } cases[] = {{{"pushButton1", "pushButton2", "pushButton13", "pushButton5", "pushButton13"}, "12,5", "7,50"},
                 {{"pushButton1", "pushButton13", "pushButton2", "pushButton5", "pushButton10"}, "1,25", "18,75"}};
    for (const auto& c : cases) {
        QString pointKey;
        // Each round scripts its own dialog, and the cash field is typed afresh because the pad
        // starts empty.
        ScriptedPrompts prompts;
        prompts.expectDialog(QStringLiteral("PadEntry"), [&](QDialog* pad) {
            // The decimal key's text is read before any key is pressed.
            pointKey = pad->findChild<QPushButton*>(QStringLiteral("pushButton13"))->text();
            for (const QString& key : c.keys)
                pad->findChild<QPushButton*>(key)->click();
            pad->findChild<QPushButton*>(QStringLiteral("pushButton11"))->click();
            return pad->result();
        });
        w->cashPad();
        QCOMPARE(pointKey, QStringLiteral(","));
        QCOMPARE(w->CashAmountEdit->text(), QLatin1String(c.typed));
        QCOMPARE(w->OutBalEdit->text(), QLatin1String(c.outstanding));
    }
}

KELVARIN_TEST_MAIN(TestSalesTouch)
#include "tst_salestouch.moc"
