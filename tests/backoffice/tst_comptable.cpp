/*
 * Drives the compositions editor dialog only through its named child widgets and scripted prompts,
 * and checks its work against both the screen and the rows stored in each test database. Every
 * test seeds Departments, Inventory, Compositions, CompositionContents and Images with the helpers
 * below, then opens a fresh CompTable through open(). init() clears the settings before each row
 * and cleanup() destroys the dialog, restores the C locale and stops the services, so no row sees
 * another's state. Prompt expectations are queued before the click that raises them and are
 * consumed in that order.
 */
#include "BackOfficeTest.h"
#include "ScriptedPrompts.h"
#include "Teardown.h"
#include "TestDatabase.h"
#include "TestMain.h"
#include "TestSql.h"

#include "catalogue/CompTable.h"
#include "core/Settings.h"
#include "core/Utility.h"

#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>

#include <memory>

using namespace BackOfficeTest;
using Kind = Prompt::Kind;

// The compositions editor through its own widgets on each database: the line amounts and totals, a
// new composition and its picture, rename, delete with its contents and picture, and the contents'
// new, update and delete.
class TestCompTable : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Clears the stored settings before each data row so that no test sees values written by an
    // earlier one.
    void init();
    // Destroys the dialog before stopping the services it was built on, and puts the default
    // locale back to C for the next row.
    void cleanup();

    // Each _data slot adds the backend rows that QFETCH(Backend, backend) reads, so every test
    // runs once per database.
    void totals_data() { TestDatabase::addBackendRows(); }
    void totals();
    void newCompositionShowsNoPicture_data() { TestDatabase::addBackendRows(); }
    void newCompositionShowsNoPicture();
    void deleteRemovesContentsAndPicture_data() { TestDatabase::addBackendRows(); }
    void deleteRemovesContentsAndPicture();
    void contents_data() { TestDatabase::addBackendRows(); }
    void contents();
    void numbersInTheHeldLocale_data() { TestDatabase::addBackendRows(); }
    void numbersInTheHeldLocale();

private:
    // Starts the services if they are not already running, then replaces any earlier dialog;
    // returns nullptr when the services fail to start.
    CompTable* open();
    // Owns the dialog under test; cleanup() resets it so each row gets a new one.
    std::unique_ptr<CompTable> dialog;
};

namespace {

// Seeds one stock item with its plain price and its two tier prices, which the editor multiplies
// into the three amount columns.
void addItem(const QSqlDatabase& db, const QString& code, const QString& description, double price, double tier1,
             double tier2, const QString& department = QStringLiteral("BAR"))
{
    QVERIFY(TestSql::exec(db,
                          QStringLiteral("INSERT INTO Inventory (Code, Description, Department, Price, Tier1Price, "
                                         "Tier2Price) VALUES (:c, :d, :dep, :p0, :p1, :p2)"),
                          {{QStringLiteral("c"), code},
                           {QStringLiteral("d"), description},
                           {QStringLiteral("dep"), department},
                           {QStringLiteral("p0"), price},
                           {QStringLiteral("p1"), tier1},
                           {QStringLiteral("p2"), tier2}}));
}

// A composition; a new table numbers them 1, 2, ... in the order they are added.
void addComposition(const QSqlDatabase& db, const QString& name, const QString& department = QStringLiteral("BAR"))
{
    QVERIFY(TestSql::exec(db, QStringLiteral("INSERT INTO Compositions (Department, Description, Remark) "
                                             "VALUES (:dep, :d, 'R')"),
                          {{QStringLiteral("dep"), department}, {QStringLiteral("d"), name}}));
}

// Seeds one content line of composition comp; flag fills the Discountable column with "Y" or "N".
void addContent(const QSqlDatabase& db, int comp, const QString& code, double quantity, double discount,
                const QString& flag = QStringLiteral("Y"))
{
    QVERIFY(TestSql::exec(db,
                          QStringLiteral("INSERT INTO CompositionContents (Quantity, Code, Discountable, Discount, "
                                         "CompId) VALUES (:q, :c, :f, :d, :comp)"),
                          {{QStringLiteral("q"), quantity},
                           {QStringLiteral("c"), code},
                           {QStringLiteral("f"), flag},
                           {QStringLiteral("d"), discount},
                           {QStringLiteral("comp"), comp}}));
}

// Stores a solid 20x20 blue picture under key, so the stored Image is non-empty and LENGTH(Image)
// > 0 holds for it.
void addPicture(const QSqlDatabase& db, const QString& key, const QString& label)
{
    QImage blue(20, 20, QImage::Format_RGB32);
    blue.fill(Qt::blue);
    QVERIFY(TestSql::exec(db, QStringLiteral("INSERT INTO Images (Code, Label, Image) VALUES (:k, :l, :i)"),
                          {{QStringLiteral("k"), key},
                           {QStringLiteral("l"), label},
                           {QStringLiteral("i"), QString::fromLatin1(utils->encodeImage(blue, 32))}}));
}

// Reads the three total labels in the order plain, tier 1, tier 2.
QStringList shownTotals(const CompTable* d)
{
    return {child<QLabel>(d, "totalEdit")->text(), child<QLabel>(d, "total1Edit")->text(),
            child<QLabel>(d, "total2Edit")->text()};
}

// The contents as stored: quantity and discount as numbers, so every database writes them alike.
QStringList storedContents(const QSqlDatabase& db)
{
    QStringList rows;
    // Rows come back with their columns joined by '|', in insert order.
    for (const QString& row : TestSql::rows(db, QStringLiteral("SELECT CompId, Code, Quantity, Discount, Discountable "
                                                               "FROM CompositionContents ORDER BY id"))) {
        QStringList cells = row.split(QLatin1Char('|'));
        // Only a full five-column row is rewritten; anything else is kept as read.
        if (cells.size() == 5) {
            // Normalises through a double so "12.50", "12.5000" and 12.5 all read "12.5", whatever
            // text the backend returns.
            cells[2] = QString::number(cells[2].toDouble());
            cells[3] = QString::number(cells[3].toDouble());
        }
        rows << cells.join(QLatin1Char('|'));
    }
    return rows;
}

} // namespace

void TestCompTable::init()
{
    // Opens the settings store that cleanup() later closes through Teardown::closeSettings().
    settings = Settings::open();
    settings->clear();
}

void TestCompTable::cleanup()
{
    dialog.reset();
    QLocale::setDefault(QLocale::c());
    stopServices();
    Teardown::closeSettings();
    // Fails the row if the dialog left an override wait cursor behind.
    QVERIFY(Teardown::noWaitCursorLeft());
}

CompTable* TestCompTable::open()
{
    // Some tests call startServices() themselves before opening; utils being set means the
    // services are already up.
    if (!utils && !startServices())
        return nullptr;
    dialog.reset(new CompTable(nullptr, nullptr, false, {}));
    return dialog.get();
}

void TestCompTable::totals()
{
    QFETCH(Backend, backend);
    // Each row opens its own schema on the fetched backend; t.db() is the connection the helpers
    // write through.
    KELVARIN_OPEN_SCHEMA(t, backend, true);
    QVERIFY(TestSql::exec(t.db(), QStringLiteral("INSERT INTO Departments (Department, Rank, Image) VALUES ('BAR', 0, '')")));
    addItem(t.db(), QStringLiteral("1001"), QStringLiteral("COLA"), 10, 12, 8);
    addItem(t.db(), QStringLiteral("1002"), QStringLiteral("CHIPS"), 3.5, 4, 3);
    // Compositions get codes 1 and 2, so the contents below belong to "A MEAL".
    addComposition(t.db(), QStringLiteral("A MEAL"));
    addComposition(t.db(), QStringLiteral("B EMPTY"));
    addContent(t.db(), 1, QStringLiteral("1001"), 2, 10);
    // Not discountable, and still the discount counts in the totals.
    addContent(t.db(), 1, QStringLiteral("1002"), 1, 50, QStringLiteral("N"));
    // This test does not start the services itself; open() does it.
    CompTable* d = open();
    QVERIFY(d);

    auto* contents = child<QTreeWidget>(d, "compListView");
    // The first composition is selected on opening, so its contents are the ones listed.
    QCOMPARE(child<QLineEdit>(d, "compEdit")->text(), QStringLiteral("A MEAL"));
    QCOMPARE(column(contents, 1), QStringList({QStringLiteral("COLA"), QStringLiteral("CHIPS")}));
    // Column 6 is quantity x price x (1 - discount/100): COLA 2 x 10 x 0.90 = 18.00, CHIPS 1 x 3.5
    // x 0.50 = 1.75.
    QCOMPARE(column(contents, 6), QStringList({QStringLiteral("18.00"), QStringLiteral("1.75")}));
    // Column 7 uses the tier 1 price: 2 x 12 x 0.90 = 21.60 and 1 x 4 x 0.50 = 2.00.
    QCOMPARE(column(contents, 7), QStringList({QStringLiteral("21.60"), QStringLiteral("2.00")}));
    // Column 8 uses the tier 2 price: 2 x 8 x 0.90 = 14.40 and 1 x 3 x 0.50 = 1.50.
    QCOMPARE(column(contents, 8), QStringList({QStringLiteral("14.40"), QStringLiteral("1.50")}));
    QCOMPARE(column(contents, 3), QStringList({QStringLiteral("Y"), QStringLiteral("N")}));
    QCOMPARE(column(contents, 9), QStringList({QStringLiteral("BAR"), QStringLiteral("BAR")}));
    // Each total is the sum of its column: 18.00 + 1.75 = 19.75, 21.60 + 2.00 = 23.60, 14.40 +
    // 1.50 = 15.90.
    QCOMPARE(shownTotals(d), QStringList({QStringLiteral("19.75"), QStringLiteral("23.60"), QStringLiteral("15.90")}));

    // Picking the second composition reloads the list, and the totals fall to zero rather than
    // keeping the last values.
    child<QListWidget>(d, "compListBox")->setCurrentRow(1);
    QCOMPARE(child<QLineEdit>(d, "compEdit")->text(), QStringLiteral("B EMPTY"));
    QCOMPARE(contents->topLevelItemCount(), 0);
    QCOMPARE(shownTotals(d), QStringList({QStringLiteral("0.00"), QStringLiteral("0.00"), QStringLiteral("0.00")}));
}

void TestCompTable::newCompositionShowsNoPicture()
{
    QFETCH(Backend, backend);
    KELVARIN_OPEN_SCHEMA(t, backend, true);
    QVERIFY(startServices());
    QVERIFY(TestSql::exec(t.db(), QStringLiteral("INSERT INTO Departments (Department, Rank, Image) VALUES ('BAR', 0, '')")));
    QVERIFY(TestSql::exec(t.db(), QStringLiteral("INSERT INTO Departments (Department, Rank, Image) VALUES ('GRILL', 1, '')")));
    addComposition(t.db(), QStringLiteral("A MEAL"));
    // The picture key is the composition code followed by ".CMP"; its label appears as the touch
    // caption.
    addPicture(t.db(), QStringLiteral("1.CMP"), QStringLiteral("MEAL"));
    CompTable* d = open();
    QVERIFY(d);
    QCOMPARE(child<QLineEdit>(d, "TouchEdit")->text(), QStringLiteral("MEAL"));
    // A picture is loaded for composition 1 because a 1.CMP row exists.
    QVERIFY(!d->compositionImage.isNull());

    // The new composition takes the department and remark the form shows, and no caption or picture.
    child<QComboBox>(d, "comboBox3")->setCurrentIndex(1);
    child<QLineEdit>(d, "remarkEdit")->setText(QStringLiteral("with a drink"));
    {
        ScriptedPrompts prompts;
        // The typed name is stored and shown upper-cased: "z's special" becomes "Z'S SPECIAL",
        // apostrophe kept.
        prompts.expect(Kind::Text, QStringLiteral("New Composition")).answer(QStringLiteral("z's special"));
        click(d, "PushButton2");
    }
    QCOMPARE(child<QLineEdit>(d, "compEdit")->text(), QStringLiteral("Z'S SPECIAL"));
    QCOMPARE(child<QLineEdit>(d, "TouchEdit")->text(), QString());
    QVERIFY(d->compositionImage.isNull());
    QVERIFY(child<QToolButton>(d, "toolButton2")->icon().isNull());
    // The new row takes GRILL from comboBox3 index 1 and the remark upper-cased, and gets the next
    // code, 2.
    QCOMPARE(TestSql::rows(t.db(), QStringLiteral("SELECT Code, Description, Department, Remark FROM Compositions "
                                                  "ORDER BY Code")),
             QStringList({QStringLiteral("1|A MEAL|BAR|R"), QStringLiteral("2|Z'S SPECIAL|GRILL|WITH A DRINK")}));

    // Its first Update stores an empty picture under its own key; the other keeps its own.
    child<QLineEdit>(d, "compEdit")->setText(QStringLiteral("z's grill"));
    {
        ScriptedPrompts prompts;
        prompts
            .expect(Kind::Information, QStringLiteral("Update Composition"),
                    QStringLiteral("Confirm that you wish to rename the Composition 'Z'S SPECIAL' to 'z's grill'"))
            .press(QStringLiteral("&Yes"));
        click(d, "PushButton3");
    }
    // After the Update, 2.CMP exists with an empty label and an empty image, while 1.CMP keeps its
    // picture.
    QCOMPARE(TestSql::rows(t.db(), QStringLiteral("SELECT Code, Label, CASE WHEN LENGTH(Image) > 0 THEN 1 ELSE 0 END FROM Images ORDER BY Code")),
             QStringList({QStringLiteral("1.CMP|MEAL|1"), QStringLiteral("2.CMP||0")}));
    QCOMPARE(TestSql::rows(t.db(), QStringLiteral("SELECT Description FROM Compositions WHERE Code=2")),
             QStringList({QStringLiteral("Z'S GRILL")}));

    // Removing the first one's picture, then Update, replaces its row (the upsert), caption upper-cased.
    child<QListWidget>(d, "compListBox")->setCurrentRow(0);
    QCOMPARE(child<QLineEdit>(d, "TouchEdit")->text(), QStringLiteral("MEAL"));
    // The caption is changed in lower case to show that the stored label is upper-cased.
    child<QLineEdit>(d, "TouchEdit")->setText(QStringLiteral("Meal deal"));
    {
        ScriptedPrompts prompts;
        // Cancelling the file chooser leads to the question whether to remove the current picture.
        prompts.expect(Kind::OpenFile).cancel();
        prompts.expect(Kind::Question, QStringLiteral("Kelvarin"), QStringLiteral("Do you wish to remove the Touch Icon ?"))
            .press(QStringLiteral("&Yes"));
        click(d, "toolButton2");
        prompts.expect(Kind::Information, QStringLiteral("Update Composition"),
                       QStringLiteral("Confirm that you wish to update Composition 'A MEAL'"))
            .press(QStringLiteral("&Yes"));
        click(d, "PushButton3");
    }
    // Row 1.CMP is overwritten in place: new caption "MEAL DEAL" and an empty image, and still
    // only two rows.
    QCOMPARE(TestSql::rows(t.db(), QStringLiteral("SELECT Code, Label, CASE WHEN LENGTH(Image) > 0 THEN 1 ELSE 0 END FROM Images ORDER BY Code")),
             QStringList({QStringLiteral("1.CMP|MEAL DEAL|0"), QStringLiteral("2.CMP||0")}));
}

void TestCompTable::deleteRemovesContentsAndPicture()
{
    QFETCH(Backend, backend);
    KELVARIN_OPEN_SCHEMA(t, backend, true);
    QVERIFY(startServices());
    addItem(t.db(), QStringLiteral("1001"), QStringLiteral("COLA"), 10, 10, 10);
    addComposition(t.db(), QStringLiteral("A MEAL"));
    addComposition(t.db(), QStringLiteral("B MEAL"));
    // Each composition has one content line, so removing composition 1 must leave just the line of
    // composition 2.
    addContent(t.db(), 1, QStringLiteral("1001"), 1, 0);
    addContent(t.db(), 2, QStringLiteral("1001"), 2, 0);
    addPicture(t.db(), QStringLiteral("1.CMP"), QStringLiteral("A"));
    addPicture(t.db(), QStringLiteral("2.CMP"), QStringLiteral("B"));
    CompTable* d = open();
    QVERIFY(d);
    {
        ScriptedPrompts prompts;
        prompts
            .expect(Kind::Information, QStringLiteral("Delete Composition"),
                    QStringLiteral("Confirm that you wish to delete the Ciomposition  'A MEAL' from the system"))
            .press(QStringLiteral("&Yes"));
        click(d, "PushButton1");
    }
    // Deleting composition 1 also removes its contents and its 1.CMP picture, and leaves
    // composition 2 whole.
    QCOMPARE(TestSql::rows(t.db(), QStringLiteral("SELECT Code FROM Compositions")), QStringList({QStringLiteral("2")}));
    QCOMPARE(TestSql::rows(t.db(), QStringLiteral("SELECT CompId FROM CompositionContents")),
             QStringList({QStringLiteral("2")}));
    QCOMPARE(TestSql::rows(t.db(), QStringLiteral("SELECT Code FROM Images")), QStringList({QStringLiteral("2.CMP")}));
    // After the delete the editor moves to the remaining composition.
    QCOMPARE(child<QLineEdit>(d, "compEdit")->text(), QStringLiteral("B MEAL"));
    // The editor writes no action-log rows.
    QVERIFY(actions(t.db()).isEmpty());
}

void TestCompTable::contents()
{
    QFETCH(Backend, backend);
    KELVARIN_OPEN_SCHEMA(t, backend, true);
    QVERIFY(TestSql::exec(t.db(), QStringLiteral("INSERT INTO Departments (Department, Rank, Image) VALUES ('BAR', 0, '')")));
    QVERIFY(TestSql::exec(t.db(), QStringLiteral("INSERT INTO Departments (Department, Rank, Image) VALUES ('GRILL', 1, '')")));
    addItem(t.db(), QStringLiteral("1001"), QStringLiteral("COLA"), 10, 10, 10);
    addItem(t.db(), QStringLiteral("1002"), QStringLiteral("COLA'S \\ LIME"), 4, 4, 4);
    addItem(t.db(), QStringLiteral("2001"), QStringLiteral("BURGER"), 20, 20, 20, QStringLiteral("GRILL"));
    addComposition(t.db(), QStringLiteral("A MEAL"));
    addComposition(t.db(), QStringLiteral("B MEAL"));
    CompTable* d = open();
    QVERIFY(d);
    auto* list = child<QTreeWidget>(d, "compListView");
    auto* description = child<QComboBox>(d, "descComboBox");
    auto* quantity = child<QLineEdit>(d, "quantityEdit");
    auto* discount = child<QLineEdit>(d, "discountEdit");
    // The description chooser lists only items of the department selected in the filter; BAR holds
    // 1001 and 1002.
    QCOMPARE(description->count(), 2); // the items of BAR, the first department

    auto addCurrent = [&] {
        ScriptedPrompts prompts;
        prompts.expect(Kind::Information, QStringLiteral("New Composition Item")).press(QStringLiteral("&Yes"));
        click(d, "PushButton5");
    };
    // The same item twice with the same values, then another one.
    description->setCurrentIndex(description->findText(QStringLiteral("COLA")));
    quantity->setText(QStringLiteral("2"));
    discount->setText(QStringLiteral("12.50"));
    // Adding twice with equal values stores two identical rows; duplicates are not merged.
    addCurrent();
    addCurrent();
    // The description holds a quote and a backslash, and is picked by its text.
    description->setCurrentIndex(description->findText(QStringLiteral("COLA'S \\ LIME")));
    quantity->setText(QStringLiteral("1.5"));
    discount->setText(QStringLiteral("0"));
    // Unchecking checkBox1 stores "N" in Discountable.
    child<QCheckBox>(d, "checkBox1")->setChecked(false);
    addCurrent();
    QCOMPARE(storedContents(t.db()), QStringList({QStringLiteral("1|1001|2|12.5|Y"), QStringLiteral("1|1001|2|12.5|Y"),
                                                  QStringLiteral("1|1002|1.5|0|N")}));
    QCOMPARE(list->topLevelItemCount(), 3);
    // 2 x 10 x (1 - 12.5/100) = 17.50.
    QCOMPARE(list->topLevelItem(0)->text(6), QStringLiteral("17.50"));

    // Text in a number field is refused before anything is asked or written.
    quantity->setText(QStringLiteral("2; DROP TABLE Inventory"));
    {
        ScriptedPrompts prompts;
        // The warning is answered with button 0; nothing reaches the database, so the count stays
        // 3.
        prompts.expect(Kind::Warning, QStringLiteral("New Composition Item")).press(0);
        click(d, "PushButton5");
    }
    QCOMPARE(TestSql::count(t.db(), QStringLiteral("CompositionContents")), 3);

    // Clicking a row loads it; Update changes only the first of the two equal rows.
    list->setCurrentItem(list->topLevelItem(1));
    list->topLevelItem(1)->setSelected(true);
    d->itemSelected(list->topLevelItem(1));
    QCOMPARE(description->currentText(), QStringLiteral("COLA"));
    QVERIFY(child<QCheckBox>(d, "checkBox1")->isChecked());
    QCOMPARE(quantity->text().toDouble(), 2.0);
    quantity->setText(QStringLiteral("3"));
    // An item of another department: the filter moves, the chooser follows.
    child<QComboBox>(d, "DepartmentComboBox")->setCurrentIndex(1);
    d->findChild<QComboBox*>(QStringLiteral("DepartmentComboBox"))->textActivated(QStringLiteral("GRILL"));
    QCOMPARE(description->currentText(), QStringLiteral("BURGER"));
    {
        ScriptedPrompts prompts;
        prompts.expect(Kind::Information, QStringLiteral("Update Composition Item"),
                       QStringLiteral("Confirm that you wish to update the Composition Item 'COLA'"))
            .press(QStringLiteral("&Yes"));
        click(d, "PushButton6");
    }
    // Row 1 of the list was clicked, yet the first stored row by id changed, because the two rows
    // hold equal values; its code becomes 2001 and its quantity 3.
    QCOMPARE(storedContents(t.db()), QStringList({QStringLiteral("1|2001|3|12.5|Y"), QStringLiteral("1|1001|2|12.5|Y"),
                                                  QStringLiteral("1|1002|1.5|0|N")}));

    // Delete removes every row with the picked row's values: add the twin back, then delete both.
    child<QComboBox>(d, "DepartmentComboBox")->textActivated(QStringLiteral("BAR"));
    description->setCurrentIndex(description->findText(QStringLiteral("COLA")));
    quantity->setText(QStringLiteral("2"));
    discount->setText(QStringLiteral("12.5"));
    addCurrent();
    // List row 1 is the remaining COLA row, whose values the new row repeats.
    list->setCurrentItem(list->topLevelItem(1));
    {
        ScriptedPrompts prompts;
        prompts.expect(Kind::Information, QStringLiteral("Delete Composition Item"),
                       QStringLiteral("Confirm that you wish to delete the Composition Item 'COLA' from the Composition"))
            .press(QStringLiteral("&Yes"));
        click(d, "PushButton4");
    }
    // Both COLA rows with quantity 2 and discount 12.5 are gone; the changed 2001 row and the 1002
    // row stay.
    QCOMPARE(storedContents(t.db()),
             QStringList({QStringLiteral("1|2001|3|12.5|Y"), QStringLiteral("1|1002|1.5|0|N")}));
    QCOMPARE(column(list, 4), QStringList({QStringLiteral("2001"), QStringLiteral("1002")}));

    // Without a highlighted row, Update and Delete only warn.
    list->setCurrentItem(nullptr);
    {
        ScriptedPrompts prompts;
        prompts.expect(Kind::Warning, QStringLiteral("Update Composition Item"),
                       QStringLiteral("You must highlight a Composition Item to Update"))
            .press(0);
        prompts.expect(Kind::Warning, QStringLiteral("Delete Composition Item"),
                       QStringLiteral("You must higlight a Composition  Item entry to delete"))
            .press(0);
        click(d, "PushButton6");
        click(d, "PushButton4");
    }
    // The other composition was never touched.
    QCOMPARE(TestSql::rows(t.db(), QStringLiteral("SELECT COUNT(*) FROM CompositionContents WHERE CompId=2")),
             QStringList({QStringLiteral("0")}));
}

// With a decimal comma the contents show their numbers in it and read them back the same way: a
// quantity of 2.125 stays 2.125 through a click and an Update. A discount or a quantity its column
// cannot hold (100 %, a bar code) is refused with a message before anything is asked or written.
void TestCompTable::numbersInTheHeldLocale()
{
    QFETCH(Backend, backend);
    KELVARIN_OPEN_SCHEMA(t, backend, true);
    QVERIFY(TestSql::exec(t.db(), QStringLiteral("INSERT INTO Departments (Department, Rank, Image) VALUES ('BAR', 0, '')")));
    addItem(t.db(), QStringLiteral("1001"), QStringLiteral("COLA"), 10, 12, 6);
    addComposition(t.db(), QStringLiteral("A MEAL"));
    // Stored with a point; the dialog must show it with the locale's comma.
    addContent(t.db(), 1, QStringLiteral("1001"), 2.125, 12.5);
    QVERIFY(startServices());
    // The locale is set before open() so the dialog formats its numbers in it from the start.
    utils->setLocale(QStringLiteral("de_DE"));
    CompTable* d = open();
    QVERIFY(d);
    auto* list = child<QTreeWidget>(d, "compListView");
    QCOMPARE(list->topLevelItem(0)->text(0), QStringLiteral("2,125"));
    // The discount is shown with three decimals.
    QCOMPARE(list->topLevelItem(0)->text(2), QStringLiteral("12,500"));
    // 2.125 x 10 x 0.875 = 18.59375, shown as 18,59.
    QCOMPARE(list->topLevelItem(0)->text(6), QStringLiteral("18,59"));
    // Tier 1: 2.125 x 12 x 0.875 = 22.3125 gives 22,31; tier 2: 2.125 x 6 x 0.875 = 11.15625 gives
    // 11,16.
    QCOMPARE(shownTotals(d), QStringList({QStringLiteral("18,59"), QStringLiteral("22,31"), QStringLiteral("11,16")}));

    list->setCurrentItem(list->topLevelItem(0));
    list->topLevelItem(0)->setSelected(true);
    d->itemSelected(list->topLevelItem(0));
    QCOMPARE(child<QLineEdit>(d, "quantityEdit")->text(), QStringLiteral("2,125"));
    {
        ScriptedPrompts prompts;
        // Updating with the unchanged form must read "2,125" back as 2.125, so the stored row is
        // unchanged, as checked below.
        prompts.expect(Kind::Information, QStringLiteral("Update Composition Item")).press(QStringLiteral("&Yes"));
        click(d, "PushButton6");
    }
    QCOMPARE(storedContents(t.db()), QStringList({QStringLiteral("1|1001|2.125|12.5|Y")}));

    // Each entry gives form values in the German format and the warning both New and Update must
    // show for them.
    const struct {
        const char* quantity;
        const char* discount;
        QString warning;
    } refused[] = {
        {"1", "100", QStringLiteral("The discount must not be larger than 99,999.")},
        {"6001234567890", "0", QStringLiteral("The quantity must not be larger than 9999999,999.")},
        {"1,2345", "0", QStringLiteral("The quantity keeps at most 3 decimals: \"1,2345\". Type a number such as 2,5.")},
    };
    for (const auto& r : refused) {
        child<QLineEdit>(d, "quantityEdit")->setText(QLatin1String(r.quantity));
        child<QLineEdit>(d, "discountEdit")->setText(QLatin1String(r.discount));
        ScriptedPrompts prompts;
        // Both warnings are expected for every entry, so both buttons must refuse the same values.
        prompts.expect(Kind::Warning, QStringLiteral("New Composition Item"), r.warning);
        prompts.expect(Kind::Warning, QStringLiteral("Update Composition Item"), r.warning);
        click(d, "PushButton5");
        // A row is highlighted before Update so it reaches the number check instead of stopping at
        // the no-highlight warning.
        list->setCurrentItem(list->topLevelItem(0));
        click(d, "PushButton6");
    }
    // None of the refused values was written; the single row is unchanged.
    QCOMPARE(storedContents(t.db()), QStringList({QStringLiteral("1|1001|2.125|12.5|Y")}));
}

// Creates the application and runs every test slot of TestCompTable for each backend row.
KELVARIN_TEST_MAIN(TestCompTable)
#include "tst_comptable.moc"
