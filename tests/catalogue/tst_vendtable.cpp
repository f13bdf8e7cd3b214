#include "CatalogueFixture.h"
#include "Teardown.h"
#include "TestDatabase.h"
#include "TestMain.h"
#include "ScriptedPrompts.h"
#include "TestSql.h"

#include "catalogue/VendTable.h"
#include "mainwindow/Sales.h"
#include "till/SaleLine.h"
#include "core/Platform.h"
#include "core/Settings.h"
#include "core/Utility.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QHeaderView>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>

#include <tuple>

using namespace CatalogueFixture;

// The item catalogue editor on each of the three databases, driven through its own widgets: the
// list and its filter, the form filled from a row, the search, new items with their codes, pictures
// and opening stock, the update and its change log, deletion, and moving items in the ranking.
class TestVendTable : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void filterAndForm_data() { TestDatabase::addBackendRows(); }
    void filterAndForm();
    void headerSorts();
    void shorterReloadKeepsTheForm_data() { TestDatabase::addBackendRows(); }
    void shorterReloadKeepsTheForm();
    void search_data();
    void search();
    void newCode_data();
    void newCode();
    void newItemWithStockAndPicture_data() { TestDatabase::addBackendRows(); }
    void newItemWithStockAndPicture();
    void newItemRefusals_data() { TestDatabase::addBackendRows(); }
    void newItemRefusals();
    void newItemIsOneTransaction_data() { TestDatabase::addBackendRows(); }
    void newItemIsOneTransaction();
    void updateLogsChanges_data() { TestDatabase::addBackendRows(); }
    void updateLogsChanges();
    void deleteItem_data() { TestDatabase::addBackendRows(); }
    void deleteItem();
    void storedChoicesKept_data() { TestDatabase::addBackendRows(); }
    void storedChoicesKept();
    void updateAgainstAnotherStation_data() { TestDatabase::addBackendRows(); }
    void updateAgainstAnotherStation();
    void compositionFollowsTheCode_data() { TestDatabase::addBackendRows(); }
    void compositionFollowsTheCode();
    void wandRecountsTheLevel_data() { TestDatabase::addBackendRows(); }
    void wandRecountsTheLevel();
    void wandCountsByCode_data() { TestDatabase::addBackendRows(); }
    void wandCountsByCode();
    void ranking_data() { TestDatabase::addBackendRows(); }
    void ranking();
    void rankingFilteredAndTied_data() { TestDatabase::addBackendRows(); }
    void rankingFilteredAndTied();
    void listWorkFollowsTheScreen_data() { TestDatabase::addBackendRows(); }
    void listWorkFollowsTheScreen();

private:
    // The business services (first tax "VAT" at 14 %, no second tax, markups 1.5, 1.4, 1.3, number
    // locale en_US) and the editor over the open database.
    bool build();
    // The editor as the main window opens it.
    void open();
    void click(const char* button);
    // Clicks `button` and answers its confirmation box (`caption`, `text`) with "&Yes".
    void clickConfirmed(const char* button, const QString& caption, const QString& text);
    QLineEdit* field(const char* name) const { return e->findChild<QLineEdit*>(QLatin1String(name)); }

    VendTable* e = nullptr;
    std::function<QDateTime()> m_clock;
    QLocale m_locale;
};

void TestVendTable::init()
{
    m_locale = QLocale();
    settings = Settings::open();
    settings->clear();
    m_clock = Platform::setClock([] { return QDateTime(QDate(2026, 3, 14), QTime(9, 5, 7)); });
}

void TestVendTable::cleanup()
{
    delete e;
    e = nullptr;
    delete utils;
    utils = nullptr;
    Platform::setClock(m_clock);
    QLocale::setDefault(m_locale);
    Teardown::closeSettings();
    QVERIFY(Teardown::noWaitCursorLeft());
}

bool TestVendTable::build()
{
    utils = new Utility;
    if (!utils->initClass(false))
        return false;
    utils->setLocale(QStringLiteral("en_US"));
    utils->logActions = true;
    utils->user = QStringLiteral("Sam");
    utils->host = QStringLiteral("till1");
    utils->tax1Name = QStringLiteral("VAT");
    utils->tax1 = 0.14;
    utils->tax2Name.clear();
    utils->tax2 = 0;
    utils->taxInclusive = 1;
    utils->markup[0] = 1.5;
    utils->markup[1] = 1.4;
    utils->markup[2] = 1.3;
    e = new VendTable(nullptr, nullptr, false, {});
    e->show();
    return QTest::qWaitForWindowExposed(e);
}

void TestVendTable::open()
{
    e->clear();
    QVERIFY(e->selectTable(QStringLiteral("Inventory")));
}

void TestVendTable::click(const char* button)
{
    auto* b = e->findChild<QPushButton*>(QLatin1String(button));
    QVERIFY2(b, button);
    QTest::mouseClick(b, Qt::LeftButton);
}

void TestVendTable::clickConfirmed(const char* button, const QString& caption, const QString& text)
{
    ScriptedPrompts prompts;
    prompts.expect(Prompt::Kind::Information, caption, text).press(QStringLiteral("&Yes"));
    click(button);
}

// ---------------------------------------------------------------------------------------------------
// The list, its filter and the form

// The first opening filters by the first department by name; "No Filter" lists everything in rank
// order; a row fills the form, with and without a picture; a quote and a backslash in a code and a
// description are looked up and shown as they are; an empty second tax name leaves its box off and
// its column closed; a price typed as 12.5 where 12.50 is computed shows red.
void TestVendTable::filterAndForm()
{
    QFETCH(Backend, backend);
    KELVARIN_OPEN_SCHEMA(t, backend, true);
    const QSqlDatabase db = t.db();
    QVERIFY(addDepartment(db, QStringLiteral("FOOD")));
    QVERIFY(addDepartment(db, QStringLiteral("DRINKS")));
    QVERIFY(TestSql::exec(db, QStringLiteral("INSERT INTO Supply (Company) VALUES ('ACME')")));
    QVERIFY(addItem(db, {QStringLiteral("1001"), QStringLiteral("DRINKS"), QStringLiteral("COLA"), 6, 10, 2}));
    QVERIFY(addItem(db, {QStringLiteral("1003"), QStringLiteral("DRINKS"), QStringLiteral("WATER"), 4, 7.5, 3}));
    const QString odd = QStringLiteral("A'B\\C");
    QVERIFY(addItem(db, {odd, QStringLiteral("FOOD"), QStringLiteral("PIE 'N\\ MASH"), 12345.67, 1234.5, 1}));
    QVERIFY(TestSql::exec(db, QStringLiteral("UPDATE Inventory SET Tax2='Y', Supplier='ACME' WHERE Code='1001'")));
    QVERIFY(build());
    QVERIFY(addPicture(db, QStringLiteral("1001"), QStringLiteral("COKE"), pictureText()));

    open();
    QCOMPARE(e->comboBox3->currentText(), QStringLiteral("DRINKS"));
    QCOMPARE(e->comboBox3->itemText(e->comboBox3->count() - 1), QStringLiteral("No Filter"));
    QCOMPARE(visibleCodes(e->ListView), (QStringList{"1001", "1003"}));
    QCOMPARE(e->DepartmentComboBox->currentText(), QStringLiteral("DRINKS"));
    QCOMPARE(e->SupplierComboBox->currentText(), QStringLiteral("ACME"));

    e->comboBox3->setCurrentIndex(e->comboBox3->count() - 1);
    emit e->comboBox3->textActivated(e->comboBox3->currentText());
    QCOMPARE(visibleCodes(e->ListView), (QStringList{odd, "1001", "1003"}));
    QCOMPARE(e->DepartmentComboBox->currentText(), QStringLiteral("DRINKS"));

    // The odd code: found by its code, no picture.
    QVERIFY(selectCode(e, odd));
    QCOMPARE(field("CodeEdit")->text(), odd);
    QCOMPARE(field("DescriptionEdit")->text(), QStringLiteral("PIE 'N\\ MASH"));
    QCOMPARE(field("CostEdit")->text(), QStringLiteral("12345.67"));
    QCOMPARE(e->DepartmentComboBox->currentText(), QStringLiteral("FOOD"));
    QVERIFY(field("TouchEdit")->text().isEmpty());
    QVERIFY(e->itemImage.isNull());
    QTreeWidgetItem* row = e->ListView->currentItem();
    QVERIFY(row->text(VendTable::LabelColumn).isEmpty());
    QVERIFY(row->icon(VendTable::IconColumn).isNull());
    QCOMPARE(row->text(VendTable::CostColumn), QStringLiteral("12,345.67"));
    QCOMPARE(e->SupplierComboBox->currentText(), QStringLiteral(" "));

    // The cola: its picture and label; its second tax stays off with no second tax name.
    QVERIFY(selectCode(e, QStringLiteral("1001")));
    QCOMPARE(field("TouchEdit")->text(), QStringLiteral("COKE"));
    QVERIFY(!e->itemImage.isNull());
    QVERIFY(!e->toolButton2->icon().isNull());
    row = e->ListView->currentItem();
    QCOMPARE(row->text(VendTable::LabelColumn), QStringLiteral("COKE"));
    QVERIFY(!row->icon(VendTable::IconColumn).isNull());
    QCOMPARE(row->text(VendTable::Tax2Column), QStringLiteral("Y"));
    QCOMPARE(e->SupplierComboBox->currentText(), QStringLiteral("ACME"));
    QVERIFY(!e->Tax2CheckBox->isEnabled());
    QVERIFY(!e->Tax2CheckBox->isChecked());
    QCOMPARE(e->ListView->header()->sectionSize(VendTable::Tax2Column), 0);
    QCOMPARE(e->ListView->headerItem()->text(VendTable::Tax1Column), QStringLiteral("VAT"));
    QCOMPARE(e->Tax1CheckBox->text(), QStringLiteral("VAT"));

    // A scanner's Return in the code field moves on to the description, and searches nothing.
    field("CodeEdit")->setFocus();
    QTest::keyClick(field("CodeEdit"), Qt::Key_Return);
    QCOMPARE(e->focusWidget(), field("DescriptionEdit"));
    QCOMPARE(e->ListView->currentItem()->text(VendTable::CodeColumn), QStringLiteral("1001"));

    // Price colours: cost 10 x 1.25 with no tax is 12.50.
    e->Tax1CheckBox->setChecked(false);
    field("CostEdit")->setText(QStringLiteral("10"));
    field("MarkupEdit")->setText(QStringLiteral("1.25"));
    QCOMPARE(field("SellEdit")->text(), QStringLiteral("12.50"));
    QCOMPARE(field("SellEdit")->palette().color(QPalette::Base), QColor(Qt::blue));
    field("SellEdit")->setText(QStringLiteral("12.5"));
    QTest::keyClick(field("SellEdit"), Qt::Key_Return);
    QCOMPARE(field("SellEdit")->palette().color(QPalette::Base), QColor(Qt::red));
}

// A click on a header that allows it sorts by that column, amounts by their value whatever their
// group separators; the other headers leave the order alone.
void TestVendTable::headerSorts()
{
    KELVARIN_OPEN_SCHEMA(t, Backend::Sqlite, true);
    const QSqlDatabase db = t.db();
    QVERIFY(addItem(db, {QStringLiteral("A"), QString(), QStringLiteral("ONE"), 1, 999, 1}));
    QVERIFY(addItem(db, {QStringLiteral("B"), QString(), QStringLiteral("TWO"), 1, 10000, 2}));
    QVERIFY(addItem(db, {QStringLiteral("C"), QString(), QStringLiteral("THREE"), 1, 50, 3}));
    QVERIFY(addItem(db, {QStringLiteral("D"), QString(), QStringLiteral("FOUR"), 1, 2000, 4}));
    QVERIFY(build());
    open();
    QHeaderView* header = e->ListView->header();
    QCOMPARE(visibleCodes(e->ListView), (QStringList{"A", "B", "C", "D"}));
    emit header->sectionClicked(VendTable::DescriptionColumn);
    QCOMPARE(visibleCodes(e->ListView), (QStringList{"A", "B", "C", "D"}));
    emit header->sectionClicked(VendTable::Tier1PriceColumn);
    QCOMPARE(visibleCodes(e->ListView), (QStringList{"C", "A", "D", "B"}));
    emit header->sectionClicked(VendTable::Tier1PriceColumn);
    QCOMPARE(visibleCodes(e->ListView), (QStringList{"B", "D", "A", "C"}));
    // A reload keeps the order chosen.
    QVERIFY(e->selectTable(QStringLiteral("Inventory")));
    QCOMPARE(visibleCodes(e->ListView), (QStringList{"B", "D", "A", "C"}));
    emit header->sectionClicked(VendTable::RankColumn);
    QCOMPARE(visibleCodes(e->ListView), (QStringList{"A", "B", "C", "D"}));
}

// A reload that returns fewer rows hides the rest and keeps what the form shows; a later, longer
// load shows them again.
void TestVendTable::shorterReloadKeepsTheForm()
{
    QFETCH(Backend, backend);
    KELVARIN_OPEN_SCHEMA(t, backend, true);
    const QSqlDatabase db = t.db();
    QVERIFY(addDepartment(db, QStringLiteral("DRINKS")));
    QVERIFY(addDepartment(db, QStringLiteral("FOOD")));
    QVERIFY(addItem(db, {QStringLiteral("1"), QStringLiteral("DRINKS"), QStringLiteral("COLA"), 1, 1.5, 1}));
    QVERIFY(addItem(db, {QStringLiteral("2"), QStringLiteral("DRINKS"), QStringLiteral("WATER"), 1, 1.5, 2}));
    QVERIFY(addItem(db, {QStringLiteral("3"), QStringLiteral("FOOD"), QStringLiteral("PIE"), 1, 1.5, 3}));
    QVERIFY(build());
    open();
    QCOMPARE(visibleCodes(e->ListView), (QStringList{"1", "2"}));
    QVERIFY(selectCode(e, QStringLiteral("2")));
    QCOMPARE(field("DescriptionEdit")->text(), QStringLiteral("WATER"));

    e->comboBox3->setCurrentIndex(e->comboBox3->findText(QStringLiteral("FOOD")));
    emit e->comboBox3->textActivated(QStringLiteral("FOOD"));
    QCOMPARE(visibleCodes(e->ListView), QStringList{"3"});
    QCOMPARE(e->ListView->topLevelItemCount(), 2);
    QCOMPARE(field("DescriptionEdit")->text(), QStringLiteral("WATER"));

    // Nothing in the department: every row hidden, the form as it was.
    QVERIFY(TestSql::exec(db, QStringLiteral("DELETE FROM Inventory WHERE Department='FOOD'")));
    QVERIFY(e->selectTable(QStringLiteral("Inventory")));
    QVERIFY(visibleCodes(e->ListView).isEmpty());
    QCOMPARE(field("DescriptionEdit")->text(), QStringLiteral("WATER"));

    e->comboBox3->setCurrentIndex(e->comboBox3->findText(QStringLiteral("No Filter")));
    emit e->comboBox3->textActivated(QStringLiteral("No Filter"));
    QCOMPARE(visibleCodes(e->ListView), (QStringList{"1", "2"}));
    QCOMPARE(e->ListView->currentItem()->text(VendTable::CodeColumn), QStringLiteral("2"));
}

// ---------------------------------------------------------------------------------------------------
// Search

void TestVendTable::search_data()
{
    QTest::addColumn<Backend>("backend");
    QTest::addColumn<QString>("focus");    // the field that has the focus
    QTest::addColumn<QString>("typed");    // into that field (department: the entry chosen)
    QTest::addColumn<QString>("selected"); // the code selected afterwards; empty: none
    QTest::addColumn<QString>("box");      // kind|title|text of the one box; empty: none
    const struct {
        const char* name;
        const char* focus;
        const char* typed;
        const char* selected;
        const char* box;
    } cases[] = {
        {"code exact", "CodeEdit", "1003", "1003", ""},
        {"code is exact, not a part", "CodeEdit", "100", "",
         "warning|Search By Code|<b></b>No entry with code <b>100</b> located"},
        {"department", "DepartmentComboBox", "FOOD", "2001", ""},
        {"department not listed", "DepartmentComboBox", "EMPTY", "",
         "warning|Search By Department|<b></b>No entry with Department <b>EMPTY</b> located"},
        {"description exact", "DescriptionEdit", "SPARKLING WATER", "1003", ""},
        {"description closest ignores case", "DescriptionEdit", "water", "1002",
         "information|Search By Description|<b></b>The exact match of <b>water</b> was not found.<p>The closest "
         "match <b>STILL WATER</b> has been choosen"},
        {"description not found", "DescriptionEdit", "juice", "",
         "warning|Search By Description|<b></b>No entry matching <b>juice</b> found"},
        {"focus elsewhere searches descriptions", "UomEdit", "", "1001",
         "information|Search By Description|<b></b>The exact match of <b></b> was not found.<p>The closest match "
         "<b>COLA</b> has been choosen"},
        {"hidden rows are not searched", "CodeEdit", "9999", "",
         "warning|Search By Code|<b></b>No entry with code <b>9999</b> located"},
    };
    for (Backend backend : {Backend::Sqlite, Backend::MariaDb, Backend::PostgreSql})
        for (const auto& c : cases)
            QTest::newRow(qPrintable(TestDatabase::backendName(backend) + QStringLiteral(": ") + QLatin1String(c.name)))
                << backend << QString::fromLatin1(c.focus) << QString::fromLatin1(c.typed)
                << QString::fromLatin1(c.selected) << QString::fromLatin1(c.box);
}

void TestVendTable::search()
{
    QFETCH(Backend, backend);
    QFETCH(QString, focus);
    QFETCH(QString, typed);
    QFETCH(QString, selected);
    QFETCH(QString, box);
    KELVARIN_OPEN_SCHEMA(t, backend, true);
    const QSqlDatabase db = t.db();
    QVERIFY(addDepartment(db, QStringLiteral("DRINKS")));
    QVERIFY(addDepartment(db, QStringLiteral("FOOD")));
    QVERIFY(addDepartment(db, QStringLiteral("EMPTY")));
    QVERIFY(addItem(db, {QStringLiteral("1001"), QStringLiteral("DRINKS"), QStringLiteral("COLA"), 1, 1, 1}));
    QVERIFY(addItem(db, {QStringLiteral("1002"), QStringLiteral("DRINKS"), QStringLiteral("STILL WATER"), 1, 1, 2}));
    QVERIFY(addItem(db, {QStringLiteral("1003"), QStringLiteral("DRINKS"), QStringLiteral("SPARKLING WATER"), 1, 1, 3}));
    QVERIFY(addItem(db, {QStringLiteral("2001"), QStringLiteral("FOOD"), QStringLiteral("PIE"), 1, 1, 4}));
    QVERIFY(addItem(db, {QStringLiteral("9999"), QStringLiteral("GONE"), QStringLiteral("OLD"), 1, 1, 5}));
    QVERIFY(build());
    e->comboBox3->setCurrentIndex(e->comboBox3->findText(QStringLiteral("No Filter")));
    open();
    // A row of an earlier, longer load stays in the list, hidden.
    QVERIFY(TestSql::exec(db, QStringLiteral("DELETE FROM Inventory WHERE Code='9999'")));
    QVERIFY(e->selectTable(QStringLiteral("Inventory")));
    QCOMPARE(e->ListView->topLevelItemCount(), 5);
    e->ListView->setCurrentItem(nullptr);
    e->ListView->clearSelection();

    QWidget* target = e->findChild<QWidget*>(focus);
    QVERIFY(target);
    if (auto* edit = qobject_cast<QLineEdit*>(target))
        edit->setText(typed);
    else
        e->DepartmentComboBox->setCurrentIndex(e->DepartmentComboBox->findText(typed));
    target->setFocus();

    ScriptedPrompts prompts;
    if (!box.isEmpty()) {
        const QStringList parts = box.split(QLatin1Char('|'));
        const Prompt::Kind kind = parts[0] == QLatin1String("warning") ? Prompt::Kind::Warning
                                                                       : Prompt::Kind::Information;
        prompts.expect(kind, parts[1], parts.mid(2).join(QLatin1Char('|')));
    }
    click("SearchButton");
    // The click leaves the focus where it was (a row that is found takes it, to show the item).
    if (selected.isEmpty())
        QCOMPARE(e->focusWidget(), target);
    QTreeWidgetItem* current = e->ListView->currentItem();
    QCOMPARE(current ? current->text(VendTable::CodeColumn) : QString(), selected);
    if (!selected.isEmpty())
        QCOMPARE(field("CodeEdit")->text(), selected);
}

// ---------------------------------------------------------------------------------------------------
// New items

void TestVendTable::newCode_data()
{
    QTest::addColumn<Backend>("backend");
    QTest::addColumn<QStringList>("codes");
    QTest::addColumn<QString>("expected");
    const struct {
        const char* name;
        QStringList codes;
        const char* expected;
    } cases[] = {
        {"largest number up to 99999, plus one", {"12", "099", "ABC", "123456"}, "100"},
        {"only names", {"ABC", "X1"}, "1"},
        {"empty catalogue", {}, "0"},
        // Bar codes lie above the range, however long; "0" is then taken, and the next one is free.
        {"13-digit codes", {"6001234567890", "2000002004500"}, "0"},
        {"13-digit codes and 0", {"6001234567890", "0"}, "1"},
    };
    for (Backend backend : {Backend::Sqlite, Backend::MariaDb, Backend::PostgreSql})
        for (const auto& c : cases)
            QTest::newRow(qPrintable(TestDatabase::backendName(backend) + QStringLiteral(": ") + QLatin1String(c.name)))
                << backend << c.codes << QString::fromLatin1(c.expected);
}

// An item created without a code gets the next free number, rank one above the highest (0 in an
// empty catalogue), upper-cased texts, and the focus waits in the description for the next one.
void TestVendTable::newCode()
{
    QFETCH(Backend, backend);
    QFETCH(QStringList, codes);
    QFETCH(QString, expected);
    KELVARIN_OPEN_SCHEMA(t, backend, true);
    const QSqlDatabase db = t.db();
    int rank = 1;
    for (const QString& code : codes)
        QVERIFY(addItem(db, {code, QString(), QStringLiteral("ITEM ") + code, 1, 1, rank++}));
    QVERIFY(build());
    open();

    field("DescriptionEdit")->setText(QStringLiteral("fresh bread"));
    field("UomEdit")->setText(QStringLiteral("loaf"));
    click("NewButton");

    const int expectedRank = codes.isEmpty() ? 0 : rank;
    QCOMPARE(TestSql::rows(db, QStringLiteral("SELECT Code, Description, UnitOfMeasure, Rank FROM Inventory "
                                              "WHERE Description='FRESH BREAD'")),
             QStringList{QStringLiteral("%1|FRESH BREAD|LOAF|%2").arg(expected).arg(expectedRank)});
    QVERIFY(field("CodeEdit")->text().isEmpty());
    QVERIFY(field("DescriptionEdit")->text().isEmpty());
    QCOMPARE(e->focusWidget(), field("DescriptionEdit"));
    QVERIFY(visibleCodes(e->ListView).contains(expected));
    QCOMPARE(actions(db), QStringList{QStringLiteral("INVENTORY|ADDED FRESH BREAD STOCK LEVEL")});
}

// The opening stock becomes one trace with the number the database gave it, even while another
// station writes traces before and after; the picture chosen goes with the item; money is written in
// full.
void TestVendTable::newItemWithStockAndPicture()
{
    QFETCH(Backend, backend);
    KELVARIN_OPEN_SCHEMA(t, backend, true);
    QVERIFY(t.openAnother(QStringLiteral("station2")));
    const QSqlDatabase other = QSqlDatabase::database(QStringLiteral("station2"));
    const QString otherTrace =
        QStringLiteral("INSERT INTO StockTrace (MyDate, SP, Notes) VALUES ('2026-03-14', 'JO', 'DELIVERY')");
    QVERIFY(TestSql::exec(other, otherTrace));
    QVERIFY(TestSql::exec(other, QStringLiteral("INSERT INTO Supply (Company) VALUES ('ACME')")));
    QVERIFY(build());
    open();

    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("cola.png"));
    QImage big(120, 60, QImage::Format_RGB32);
    big.fill(Qt::red);
    QVERIFY(big.save(file, "PNG"));
    {
        ScriptedPrompts prompts;
        prompts.expectDialog(QStringLiteral("Choose Image"), [&file](QDialog* d) {
            static_cast<QFileDialog*>(d)->selectFile(file);
            return int(QDialog::Accepted);
        });
        QTest::mouseClick(e->toolButton2, Qt::LeftButton);
    }
    QCOMPARE(e->itemImage.size(), QSize(56, 28));
    QVERIFY(!e->toolButton2->icon().isNull());
    // Cancelling the chooser offers to take the picture away; "&No" keeps it.
    {
        ScriptedPrompts prompts;
        prompts.expectDialog(QStringLiteral("Choose Image"), [](QDialog*) { return int(QDialog::Rejected); });
        prompts.expect(Prompt::Kind::Question, QStringLiteral("Kelvarin"),
                       QStringLiteral("Do you wish to remove the Touch Icon ?"))
            .press(QStringLiteral("&No"));
        QTest::mouseClick(e->toolButton2, Qt::LeftButton);
    }
    QVERIFY(!e->itemImage.isNull());

    field("CodeEdit")->setText(QStringLiteral("c330"));
    field("DescriptionEdit")->setText(QStringLiteral("Cola 330ml"));
    field("UomEdit")->setText(QStringLiteral("can"));
    field("TouchEdit")->setText(QStringLiteral("Cola"));
    e->SupplierComboBox->setCurrentIndex(e->SupplierComboBox->findText(QStringLiteral("ACME")));
    field("CostEdit")->setText(QStringLiteral("12,345.67"));
    field("SellEdit")->setText(QStringLiteral("99,999.99"));
    field("StockLevelEdit")->setText(QStringLiteral("24.5"));
    click("NewButton");
    QVERIFY(TestSql::exec(other, otherTrace));

    QCOMPARE(TestSql::rows(t.db(), QStringLiteral("SELECT Code, Description, Cost, Price, Quantity, Supplier, Tax1 "
                                                  "FROM Inventory")),
             QStringList{QStringLiteral("C330|COLA 330ML|12345.67|99999.99|24.5|ACME|Y")});
    QCOMPARE(TestSql::rows(t.db(), QStringLiteral("SELECT Label FROM Images WHERE Code='C330'")),
             QStringList{QStringLiteral("COLA")});
    QSqlQuery picture(t.db());
    QVERIFY(picture.exec(QStringLiteral("SELECT Image FROM Images WHERE Code='C330'")) && picture.next());
    const QByteArray stored = picture.value(0).toByteArray();
    QCOMPARE(utils->decodeImage(stored.constData(), int(stored.size()), QString(), 56, 56).isNull(), false);

    const QStringList traces = TestSql::rows(
        t.db(), QStringLiteral("SELECT MyNumber, MyDate, SP, Notes FROM StockTrace WHERE SP='SAM'"));
    QCOMPARE(traces.size(), 1);
    const QString number = traces[0].section(QLatin1Char('|'), 0, 0);
    QCOMPARE(traces[0].section(QLatin1Char('|'), 1), QStringLiteral("2026-03-14|SAM|INITIAL STOCK QUANITY ON HAND"));
    QCOMPARE(number, QStringLiteral("2"));
    const QStringList items = TestSql::rows(
        t.db(), QStringLiteral("SELECT TraceNumber, Quantity, UnitOfMeasure, Description, Supplier, Adjustment "
                               "FROM StockTraceItem"));
    QCOMPARE(items.size(), 1);
    QCOMPARE(items[0].section(QLatin1Char('|'), 0, 0), number);
    QCOMPARE(items[0].section(QLatin1Char('|'), 2), QStringLiteral("CAN|COLA 330ML|ACME|Y"));
    QCOMPARE(TestSql::count(t.db(), QStringLiteral("StockTrace")), 3);

    // The list shows it in full, in the held locale.
    QVERIFY(selectCode(e, QStringLiteral("C330")));
    QCOMPARE(field("CostEdit")->text(), QStringLiteral("12345.67"));
    QCOMPARE(e->ListView->currentItem()->text(VendTable::PriceColumn), QStringLiteral("99,999.99"));

    // The picture taken away and saved: the Images row keeps the label and an empty picture.
    {
        ScriptedPrompts prompts;
        prompts.expectDialog(QStringLiteral("Choose Image"), [](QDialog*) { return int(QDialog::Rejected); });
        prompts.expect(Prompt::Kind::Question, QStringLiteral("Kelvarin")).press(QStringLiteral("&Yes"));
        prompts.expect(Prompt::Kind::Information, QStringLiteral("Modify Entry")).press(QStringLiteral("&Yes"));
        QTest::mouseClick(e->toolButton2, Qt::LeftButton);
        QVERIFY(e->itemImage.isNull());
        QVERIFY(e->toolButton2->icon().isNull());
        click("UpdateButton");
    }
    QCOMPARE(TestSql::rows(t.db(), QStringLiteral("SELECT Label, Image FROM Images WHERE Code='C330'")),
             QStringList{QStringLiteral("COLA|")});

    // A negative stock level stores 0 and writes no trace.
    field("CodeEdit")->setText(QStringLiteral("N1"));
    field("DescriptionEdit")->setText(QStringLiteral("Nothing"));
    field("StockLevelEdit")->setText(QStringLiteral("-3"));
    click("NewButton");
    QCOMPARE(TestSql::rows(t.db(), QStringLiteral("SELECT Quantity FROM Inventory WHERE Code='N1'")),
             QStringList{QStringLiteral("0")});
    QCOMPARE(TestSql::count(t.db(), QStringLiteral("StockTraceItem")), 1);
}

// A code taken in upper case is refused when typed in lower case, and the item it belongs to keeps
// its label and picture; text in a number field is refused with a box before anything is written;
// the fields take no more than their columns hold.
void TestVendTable::newItemRefusals()
{
    QFETCH(Backend, backend);
    KELVARIN_OPEN_SCHEMA(t, backend, true);
    const QSqlDatabase db = t.db();
    QVERIFY(addItem(db, {QStringLiteral("ABC"), QString(), QStringLiteral("FIRST"), 1, 1, 1}));
    QVERIFY(build());
    QVERIFY(addPicture(db, QStringLiteral("ABC"), QStringLiteral("KEEP"), pictureText()));
    open();

    {
        ScriptedPrompts prompts;
        prompts.expect(Prompt::Kind::Warning, QStringLiteral("New Entry"), QStringLiteral("You must specify the Description"));
        click("NewButton");
    }
    field("CodeEdit")->setText(QStringLiteral("abc"));
    field("DescriptionEdit")->setText(QStringLiteral("second"));
    field("TouchEdit")->setText(QStringLiteral("LOST"));
    {
        ScriptedPrompts prompts;
        prompts.expect(Prompt::Kind::Warning, QStringLiteral("New Entry"),
                       QStringLiteral("The product FIRST is already allocated Code abc"));
        click("NewButton");
    }
    QCOMPARE(TestSql::rows(db, QStringLiteral("SELECT Code, Description FROM Inventory")),
             QStringList{QStringLiteral("ABC|FIRST")});
    QCOMPARE(TestSql::rows(db, QStringLiteral("SELECT Label FROM Images")), QStringList{QStringLiteral("KEEP")});

    field("CodeEdit")->setText(QStringLiteral("X1"));
    for (const char* name : {"CostEdit", "Tier2SellEdit", "StockLevelEdit", "DTREdit"}) {
        const QString before = field(name)->text();
        field(name)->setText(QStringLiteral("12a"));
        ScriptedPrompts prompts;
        prompts.expect(Prompt::Kind::Warning, QStringLiteral("New Entry")).textContains(QStringLiteral("\"12a\""));
        click("NewButton");
        field(name)->setText(before);
    }
    {
        field("CostEdit")->setText(QStringLiteral("123456789"));
        ScriptedPrompts prompts;
        prompts.expect(Prompt::Kind::Warning, QStringLiteral("New Entry")).textContains(QStringLiteral("Cost"));
        click("NewButton");
    }
    QCOMPARE(TestSql::count(db, QStringLiteral("Inventory")), 1);
    QCOMPARE(actions(db), QStringList());

    const std::pair<const char*, int> limits[] = {{"CodeEdit", 13},  {"DescriptionEdit", 64}, {"UomEdit", 64},
                                                  {"TouchEdit", 64}, {"DTREdit", 4}};
    for (const auto& [name, length] : limits)
        QCOMPARE(field(name)->maxLength(), length);
}

// A picture that cannot be written takes the item back with it.
void TestVendTable::newItemIsOneTransaction()
{
    QFETCH(Backend, backend);
    KELVARIN_OPEN_SCHEMA(t, backend, true);
    QVERIFY(build());
    open();
    QVERIFY(TestSql::ddl(t.db(), QStringLiteral("DROP TABLE Images")));
    field("CodeEdit")->setText(QStringLiteral("X1"));
    field("DescriptionEdit")->setText(QStringLiteral("Lost"));
    field("StockLevelEdit")->setText(QStringLiteral("5"));
    {
        ScriptedPrompts prompts;
        prompts.expect(Prompt::Kind::Warning).textContains(QStringLiteral("Images"));
        click("NewButton");
    }
    QCOMPARE(TestSql::count(t.db(), QStringLiteral("Inventory")), 0);
    QCOMPARE(TestSql::count(t.db(), QStringLiteral("StockTrace")), 0);
    QCOMPARE(field("CodeEdit")->text(), QStringLiteral("X1")); // the form is kept
    // The announcement stays, as the log row is written before the change.
    QCOMPARE(actions(t.db()), QStringList{QStringLiteral("INVENTORY|ADDED LOST STOCK LEVEL 5")});
}

// ---------------------------------------------------------------------------------------------------
// Update and delete

void TestVendTable::updateLogsChanges()
{
    QFETCH(Backend, backend);
    KELVARIN_OPEN_SCHEMA(t, backend, true);
    const QSqlDatabase db = t.db();
    QVERIFY(addDepartment(db, QStringLiteral("DRINKS")));
    QVERIFY(addDepartment(db, QStringLiteral("FOOD")));
    QVERIFY(addItem(db, {QStringLiteral("1001"), QStringLiteral("DRINKS"), QStringLiteral("COLA"), 6, 10, 4}));
    QVERIFY(build());
    QVERIFY(addPicture(db, QStringLiteral("1001"), QStringLiteral("OLD"), pictureText()));
    e->comboBox3->setCurrentIndex(e->comboBox3->findText(QStringLiteral("No Filter")));
    open();

    {
        ScriptedPrompts prompts;
        prompts.expect(Prompt::Kind::Warning, QStringLiteral("Modify Entry"),
                       QStringLiteral("You must higlight an entry to modify"));
        click("UpdateButton");
    }
    QVERIFY(selectCode(e, QStringLiteral("1001")));
    // Nothing changed, and refused: no log, no write.
    {
        ScriptedPrompts prompts;
        prompts.expect(Prompt::Kind::Information, QStringLiteral("Modify Entry"),
                       QStringLiteral("Confirm that you will update the highlighted entry\nCOLA, Code 1001\nwith the "
                                      "values shown ?"))
            .press(QStringLiteral("&No"));
        prompts.expect(Prompt::Kind::Information, QStringLiteral("Modify Entry"), QStringLiteral("Operation cancelled"));
        click("UpdateButton");
    }
    QCOMPARE(actions(db), QStringList());

    field("CodeEdit")->setText(QStringLiteral("c2"));
    e->DepartmentComboBox->setCurrentIndex(e->DepartmentComboBox->findText(QStringLiteral("FOOD")));
    field("DescriptionEdit")->setText(QStringLiteral("Cola Zero"));
    field("CostEdit")->setText(QStringLiteral("12,345.67"));
    field("SellEdit")->setText(QStringLiteral("11.00"));
    field("TouchEdit")->setText(QStringLiteral("zero"));
    e->Tax1CheckBox->setChecked(true);
    e->ReturnableCheckBox->setChecked(true);
    field("DTREdit")->setText(QStringLiteral("30"));
    {
        ScriptedPrompts prompts;
        prompts.expect(Prompt::Kind::Information, QStringLiteral("Modify Entry")).press(QStringLiteral("&Yes"));
        click("UpdateButton");
    }
    QCOMPARE(actions(db), (QStringList{
                              QStringLiteral("INVENTORY|UPDATE COLA : CODE WAS 1001 NOW C2"),
                              QStringLiteral("INVENTORY|UPDATE COLA : DEPARTMENT WAS DRINKS NOW FOOD"),
                              QStringLiteral("INVENTORY|UPDATE COLA : PRICE WAS 10.00 NOW 11.00"),
                              QStringLiteral("INVENTORY|UPDATE COLA : TIER1 PRICE WAS 10.00 NOW 12345.67"),
                              QStringLiteral("INVENTORY|UPDATE COLA : TIER2 PRICE WAS 10.00 NOW 12345.67"),
                              QStringLiteral("INVENTORY|UPDATE COLA : TAX1 ENABLED"),
                              QStringLiteral("INVENTORY|UPDATE COLA : RETURNABLE SET"),
                          }));
    const QString money = QStringLiteral("12345.67|11");
    QCOMPARE(TestSql::rows(db, QStringLiteral("SELECT Code, Department, Description, Cost, Price, Tax1, Returnable, "
                                              "DTR, Rank FROM Inventory")),
             QStringList{QStringLiteral("C2|FOOD|COLA ZERO|%1|Y|Y|30|4").arg(money)});
    // The picture row moves to the new code.
    QCOMPARE(TestSql::rows(db, QStringLiteral("SELECT Code, Label FROM Images ORDER BY Code")),
             (QStringList{QStringLiteral("C2|ZERO")}));
    // The row shows what was stored, so that a Delete finds the item by its code.
    QTreeWidgetItem* row = e->ListView->currentItem();
    QCOMPARE(row->text(VendTable::CodeColumn), QStringLiteral("C2"));
    QCOMPARE(row->text(VendTable::DescriptionColumn), QStringLiteral("COLA ZERO"));
    QCOMPARE(row->text(VendTable::LabelColumn), QStringLiteral("ZERO"));
    QCOMPARE(row->text(VendTable::RankColumn), QStringLiteral("4"));
    clickConfirmed("DeleteButton", QStringLiteral("Delete Entry"),
                   QStringLiteral("Confirm that you will delete the highlighted entry\nCOLA ZERO, Code C2\nfrom the "
                                  "system?"));
    QCOMPARE(TestSql::count(db, QStringLiteral("Inventory")), 0);
    QCOMPARE(TestSql::count(db, QStringLiteral("Images")), 0);
}

void TestVendTable::deleteItem()
{
    QFETCH(Backend, backend);
    KELVARIN_OPEN_SCHEMA(t, backend, true);
    const QSqlDatabase db = t.db();
    QVERIFY(addItem(db, {QStringLiteral("1"), QString(), QStringLiteral("COLA"), 1, 1, 1}));
    QVERIFY(addItem(db, {QStringLiteral("2"), QString(), QStringLiteral("WATER"), 1, 1, 2}));
    QVERIFY(build());
    QVERIFY(addPicture(db, QStringLiteral("1"), QStringLiteral("C"), pictureText()));
    open();

    {
        ScriptedPrompts prompts;
        prompts.expect(Prompt::Kind::Warning, QStringLiteral("Delete Entry"),
                       QStringLiteral("You must higlight an entry to delete"));
        click("DeleteButton");
    }
    QVERIFY(selectCode(e, QStringLiteral("1")));
    const QString confirm =
        QStringLiteral("Confirm that you will delete the highlighted entry\nCOLA, Code 1\nfrom the system?");
    {
        ScriptedPrompts prompts;
        prompts.expect(Prompt::Kind::Information, QStringLiteral("Delete Entry"), confirm).press(QStringLiteral("&No"));
        prompts.expect(Prompt::Kind::Information, QStringLiteral("Delete Entry"), QStringLiteral("Operation cancelled"));
        click("DeleteButton");
    }
    QCOMPARE(TestSql::count(db, QStringLiteral("Inventory")), 2);
    {
        ScriptedPrompts prompts;
        prompts.expect(Prompt::Kind::Information, QStringLiteral("Delete Entry"), confirm).press(QStringLiteral("&Yes"));
        click("DeleteButton");
    }
    QCOMPARE(TestSql::rows(db, QStringLiteral("SELECT Code FROM Inventory")), QStringList{QStringLiteral("2")});
    QCOMPARE(TestSql::count(db, QStringLiteral("Images")), 0);
    QCOMPARE(visibleCodes(e->ListView), QStringList{QStringLiteral("2")});
    QCOMPARE(actions(db), QStringList{QStringLiteral("INVENTORY|DELETED COLA")});

    // Another station gives WATER a new code while it is highlighted: the Delete finds nothing, says
    // so, logs nothing and shows the item as it is stored now.
    QVERIFY(t.openAnother(QStringLiteral("station2")));
    QVERIFY(selectCode(e, QStringLiteral("2")));
    QVERIFY(TestSql::exec(QSqlDatabase::database(QStringLiteral("station2")),
                          QStringLiteral("UPDATE Inventory SET Code='22' WHERE Code='2'")));
    {
        ScriptedPrompts prompts;
        prompts.expect(Prompt::Kind::Information, QStringLiteral("Delete Entry")).press(QStringLiteral("&Yes"));
        prompts.expect(Prompt::Kind::Warning, QStringLiteral("Delete Entry"),
                       QStringLiteral("WATER, Code 2 is no longer in the catalogue: another station deleted it or "
                                      "changed its code.\nNothing was deleted."));
        click("DeleteButton");
        QCOMPARE(prompts.pending(), 0);
    }
    QCOMPARE(TestSql::rows(db, QStringLiteral("SELECT Code FROM Inventory")), QStringList{QStringLiteral("22")});
    QCOMPARE(visibleCodes(e->ListView), QStringList{QStringLiteral("22")});
    QCOMPARE(field("CodeEdit")->text(), QStringLiteral("22"));
    QCOMPARE(actions(db), QStringList{QStringLiteral("INVENTORY|DELETED COLA")});
}

// An item whose department was deleted and whose supplier was renamed shows both as stored, and a
// price edit leaves them as they are: nothing is written that the user did not choose.
void TestVendTable::storedChoicesKept()
{
    QFETCH(Backend, backend);
    KELVARIN_OPEN_SCHEMA(t, backend, true);
    const QSqlDatabase db = t.db();
    QVERIFY(addDepartment(db, QStringLiteral("DRINKS")));
    QVERIFY(TestSql::exec(db, QStringLiteral("INSERT INTO Supply (Company) VALUES ('ACME')")));
    QVERIFY(addItem(db, {QStringLiteral("1001"), QStringLiteral("DRINKS"), QStringLiteral("COLA"), 1, 2, 1}));
    QVERIFY(addItem(db, {QStringLiteral("1002"), QStringLiteral("GONE"), QStringLiteral("TEA"), 1, 2, 2}));
    QVERIFY(TestSql::exec(db, QStringLiteral("UPDATE Inventory SET Supplier='ACME' WHERE Code='1001'")));
    QVERIFY(TestSql::exec(db, QStringLiteral("UPDATE Inventory SET Supplier='OLD CO' WHERE Code='1002'")));
    QVERIFY(build());
    e->comboBox3->setCurrentIndex(e->comboBox3->findText(QStringLiteral("No Filter")));
    open();

    QVERIFY(selectCode(e, QStringLiteral("1001")));
    QVERIFY(selectCode(e, QStringLiteral("1002")));
    QCOMPARE(e->DepartmentComboBox->currentText(), QStringLiteral("GONE"));
    QCOMPARE(e->SupplierComboBox->currentText(), QStringLiteral("OLD CO"));
    field("SellEdit")->setText(QStringLiteral("3.00"));
    {
        ScriptedPrompts prompts;
        prompts.expect(Prompt::Kind::Information, QStringLiteral("Modify Entry")).press(QStringLiteral("&Yes"));
        click("UpdateButton");
    }
    QCOMPARE(TestSql::rows(db, QStringLiteral("SELECT Code, Department, Supplier, Price FROM Inventory ORDER BY Code")),
             (QStringList{QStringLiteral("1001|DRINKS|ACME|2"), QStringLiteral("1002|GONE|OLD CO|3")}));
    QCOMPARE(actions(db), QStringList{QStringLiteral("INVENTORY|UPDATE TEA : PRICE WAS 2.00 NOW 3.00")});

    // The choice lasts only while its item is shown.
    QVERIFY(selectCode(e, QStringLiteral("1001")));
    QCOMPARE(e->DepartmentComboBox->findText(QStringLiteral("GONE")), -1);
    QCOMPARE(e->SupplierComboBox->findText(QStringLiteral("OLD CO")), -1);
}

// Another station changes the price and the quantity on order (receiving) after the form was filled:
// a price edit is refused and the item shown again as stored; a description edit then writes only the
// description. An item another station deleted is refused, and no picture row is left behind.
void TestVendTable::updateAgainstAnotherStation()
{
    QFETCH(Backend, backend);
    KELVARIN_OPEN_SCHEMA(t, backend, true);
    const QSqlDatabase db = t.db();
    QVERIFY(addItem(db, {QStringLiteral("1001"), QString(), QStringLiteral("COLA"), 6, 10, 1}));
    QVERIFY(addItem(db, {QStringLiteral("1002"), QString(), QStringLiteral("TEA"), 1, 2, 2}));
    QVERIFY(t.openAnother(QStringLiteral("station2")));
    const QSqlDatabase other = QSqlDatabase::database(QStringLiteral("station2"));
    QVERIFY(build());
    QVERIFY(addPicture(db, QStringLiteral("1002"), QStringLiteral("T"), pictureText()));
    open();
    QVERIFY(selectCode(e, QStringLiteral("1001")));
    QCOMPARE(field("SellEdit")->text(), QStringLiteral("10.00"));

    QVERIFY(TestSql::exec(other, QStringLiteral("UPDATE Inventory SET Price=12, OnOrder=5 WHERE Code='1001'")));
    field("SellEdit")->setText(QStringLiteral("11.00"));
    {
        ScriptedPrompts prompts;
        prompts.expect(Prompt::Kind::Information, QStringLiteral("Modify Entry")).press(QStringLiteral("&Yes"));
        prompts.expect(Prompt::Kind::Warning, QStringLiteral("Modify Entry"),
                       QStringLiteral("COLA, Code 1001 was changed at another station since it was shown.\nNothing "
                                      "was written: the item is shown again as it is stored now."));
        click("UpdateButton");
        QCOMPARE(prompts.pending(), 0);
    }
    const QString stored = QStringLiteral("SELECT Description, Price, OnOrder FROM Inventory WHERE Code='1001'");
    QCOMPARE(TestSql::rows(db, stored), QStringList{QStringLiteral("COLA|12|5")});
    QCOMPARE(actions(db), QStringList());
    QCOMPARE(field("SellEdit")->text(), QStringLiteral("12.00"));
    QCOMPARE(field("OnOrderEdit")->text(), QStringLiteral("5.000"));

    QVERIFY(TestSql::exec(other, QStringLiteral("UPDATE Inventory SET OnOrder=8 WHERE Code='1001'")));
    field("DescriptionEdit")->setText(QStringLiteral("cola zero"));
    {
        ScriptedPrompts prompts;
        prompts.expect(Prompt::Kind::Information, QStringLiteral("Modify Entry")).press(QStringLiteral("&Yes"));
        click("UpdateButton");
        QCOMPARE(prompts.pending(), 0);
    }
    QCOMPARE(TestSql::rows(db, stored), QStringList{QStringLiteral("COLA ZERO|12|8")});

    QVERIFY(selectCode(e, QStringLiteral("1002")));
    QVERIFY(TestSql::exec(other, QStringLiteral("DELETE FROM Inventory WHERE Code='1002'")));
    QVERIFY(TestSql::exec(other, QStringLiteral("DELETE FROM Images WHERE Code='1002'")));
    field("SellEdit")->setText(QStringLiteral("3.00"));
    {
        ScriptedPrompts prompts;
        prompts.expect(Prompt::Kind::Information, QStringLiteral("Modify Entry")).press(QStringLiteral("&Yes"));
        prompts.expect(Prompt::Kind::Warning, QStringLiteral("Modify Entry"),
                       QStringLiteral("TEA, Code 1002 is no longer in the catalogue: another station deleted it or "
                                      "changed its code.\nNothing was written."));
        click("UpdateButton");
        QCOMPARE(prompts.pending(), 0);
    }
    QCOMPARE(TestSql::rows(db, QStringLiteral("SELECT Code FROM Inventory")), QStringList{QStringLiteral("1001")});
    QCOMPARE(TestSql::count(db, QStringLiteral("Images")), 0);
    QVERIFY(!visibleCodes(e->ListView).contains(QStringLiteral("1002")));
}

// A new code follows into the composition and the picture row; the item cannot be deleted while the
// composition holds it; the till then sells the composition with the item under its new code.
void TestVendTable::compositionFollowsTheCode()
{
    QFETCH(Backend, backend);
    KELVARIN_OPEN_SCHEMA(t, backend, true);
    const QSqlDatabase db = t.db();
    QVERIFY(addDepartment(db, QStringLiteral("DRINKS")));
    QVERIFY(addItem(db, {QStringLiteral("1001"), QStringLiteral("DRINKS"), QStringLiteral("COLA"), 1, 2, 1}));
    QVERIFY(TestSql::exec(db, QStringLiteral("UPDATE Inventory SET Tax1='Y' WHERE Code='1001'")));
    QVERIFY(TestSql::exec(db, QStringLiteral("INSERT INTO Compositions (Department, Description, Remark) "
                                             "VALUES ('DRINKS', 'MEAL', 'Meal')")));
    const QString composition = TestSql::rows(db, QStringLiteral("SELECT Code FROM Compositions")).value(0);
    QVERIFY(TestSql::exec(db,
                          QStringLiteral("INSERT INTO CompositionContents (Quantity, Code, Discountable, Discount, "
                                         "CompId) VALUES (2, '1001', 'N', 0, :comp)"),
                          {{QStringLiteral("comp"), composition.toInt()}}));
    QVERIFY(build());
    QVERIFY(addPicture(db, QStringLiteral("1001"), QStringLiteral("C"), pictureText()));
    open();

    QVERIFY(selectCode(e, QStringLiteral("1001")));
    field("CodeEdit")->setText(QStringLiteral("2002"));
    {
        ScriptedPrompts prompts;
        prompts.expect(Prompt::Kind::Information, QStringLiteral("Modify Entry")).press(QStringLiteral("&Yes"));
        click("UpdateButton");
    }
    QCOMPARE(TestSql::rows(db, QStringLiteral("SELECT Code FROM CompositionContents")), QStringList{"2002"});
    QCOMPARE(TestSql::rows(db, QStringLiteral("SELECT Code, Label FROM Images")), QStringList{"2002|C"});

    {
        ScriptedPrompts prompts;
        prompts.expect(Prompt::Kind::Information, QStringLiteral("Delete Entry")).press(QStringLiteral("&Yes"));
        prompts.expect(Prompt::Kind::Warning, QStringLiteral("Delete Entry"),
                       QStringLiteral("COLA, Code 2002 is part of the compositions:\nMEAL\nRemove it from them before "
                                      "deleting it."));
        click("DeleteButton");
        QCOMPARE(prompts.pending(), 0);
    }
    QCOMPARE(TestSql::rows(db, QStringLiteral("SELECT Code FROM Inventory")), QStringList{"2002"});

    // The till sells the composition whole: its remark line and the item, without a box.
    Sales till(nullptr, "sales");
    till.qtyCheck = false;
    till.QuantityEdit->setText(QStringLiteral("1"));
    till.LessEdit->setText(QStringLiteral("0"));
    {
        ScriptedPrompts prompts;
        QVERIFY(till.addComposition(QStringLiteral("MEAL")));
        QVERIFY(prompts.seen().isEmpty());
    }
    QCOMPARE(till.VendListView->topLevelItemCount(), 2);
    QCOMPARE(till.VendListView->topLevelItem(1)->text(SaleLine::Code), QStringLiteral("2002"));
}

// The wand rebuilds the level of the item shown from what was received and sold: 10 received, 2.5
// sold on an invoice, a quote's line left out. It counts the item as stored, whatever the form holds
// unsaved, and an item no longer stored under its code gets no level: nothing is shown that was not
// written.
void TestVendTable::wandRecountsTheLevel()
{
    QFETCH(Backend, backend);
    KELVARIN_OPEN_SCHEMA(t, backend, true);
    const QSqlDatabase db = t.db();
    QVERIFY(addItem(db, {QStringLiteral("7"), QString(), QStringLiteral("FLOUR"), 1, 2, 1}));
    QVERIFY(TestSql::exec(db, QStringLiteral("INSERT INTO StockTraceItem (TraceNumber, Quantity, Description, Code) "
                                             "VALUES (1, 10, 'FLOUR', '7')")));
    for (const auto& [number, quantity, code] : {std::tuple{51, "2.5", "I"}, std::tuple{52, "4", "Q"}}) {
        QVERIFY(TestSql::exec(db,
                              QStringLiteral("INSERT INTO InvoiceItem (MyDate, InvoiceNumber, Quantity, Category, Code, "
                                             "Description) VALUES ('2024-05-15', :n, :q, 'Inventory', '7', 'FLOUR')"),
                              {{QStringLiteral("n"), number}, {QStringLiteral("q"), QString::fromLatin1(quantity)}}));
        QVERIFY(TestSql::exec(db,
                              QStringLiteral("INSERT INTO Journal (AccountNumber, Description, MyDate, Amount, MyNumber) "
                                             "VALUES (1, :code, '2024-05-15', 5, :n)"),
                              {{QStringLiteral("code"), QString::fromLatin1(code)}, {QStringLiteral("n"), number}}));
    }
    QVERIFY(t.openAnother(QStringLiteral("station2")));
    QVERIFY(build());
    open();
    QVERIFY(selectCode(e, QStringLiteral("7")));
    field("DescriptionEdit")->setText(QStringLiteral("Flour 1kg"));
    {
        ScriptedPrompts prompts;
        prompts.expect(Prompt::Kind::Question, QStringLiteral("Kelvarin")).press(QStringLiteral("&Yes"));
        e->findChild<QToolButton*>(QStringLiteral("toolButton1"))->click();
        QCOMPARE(prompts.pending(), 0);
    }
    QCOMPARE(e->StockLevelEdit->text(), QStringLiteral("7.50"));
    QCOMPARE(e->ListView->currentItem()->text(8), QStringLiteral("7.50"));
    QCOMPARE(TestSql::rows(db, QStringLiteral("SELECT Quantity FROM Inventory WHERE Code='7'")).value(0).toDouble(), 7.5);
    QCOMPARE(field("DescriptionEdit")->text(), QStringLiteral("Flour 1kg"));

    // Another station gives the item a new code and books 2 more received under the old one.
    const QSqlDatabase other = QSqlDatabase::database(QStringLiteral("station2"));
    QVERIFY(TestSql::exec(other, QStringLiteral("UPDATE Inventory SET Code='77' WHERE Code='7'")));
    QVERIFY(TestSql::exec(other, QStringLiteral("INSERT INTO StockTraceItem (TraceNumber, Quantity, Description, "
                                                "Code) VALUES (2, 2, 'FLOUR', '7')")));
    {
        ScriptedPrompts prompts;
        prompts.expect(Prompt::Kind::Question, QStringLiteral("Kelvarin")).press(QStringLiteral("&Yes"));
        prompts.expect(Prompt::Kind::Warning, QStringLiteral("Kelvarin"),
                       QStringLiteral("FLOUR, Code 7 is not in the catalogue.\nNo stock level was written."));
        e->toolButton1->click();
        QCOMPARE(prompts.pending(), 0);
    }
    QCOMPARE(e->StockLevelEdit->text(), QStringLiteral("7.50"));
    QCOMPARE(e->ListView->currentItem()->text(8), QStringLiteral("7.50"));
    QCOMPARE(TestSql::rows(db, QStringLiteral("SELECT Code FROM Inventory")), QStringList{"77"});
    QCOMPARE(TestSql::rows(db, QStringLiteral("SELECT Quantity FROM Inventory")).value(0).toDouble(), 7.5);
}

// The recount takes the item's own deliveries and sales by code: a description corrected after the
// goods came keeps them, and two items of one description keep apart. A delivery written without a
// code (an older one) still counts by description. A new item's opening stock carries its code.
void TestVendTable::wandCountsByCode()
{
    QFETCH(Backend, backend);
    KELVARIN_OPEN_SCHEMA(t, backend, true);
    const QSqlDatabase db = t.db();
    QVERIFY(addItem(db, {QStringLiteral("7"), QString(), QStringLiteral("PLAIN FLOUR"), 1, 2, 1}));
    QVERIFY(addItem(db, {QStringLiteral("8"), QString(), QStringLiteral("FLOUR"), 1, 2, 2}));
    QVERIFY(addItem(db, {QStringLiteral("9"), QString(), QStringLiteral("SUGAR"), 1, 2, 3}));
    const auto deliver = [&db](double quantity, const char* description, const char* code) {
        return TestSql::exec(db,
                             QStringLiteral("INSERT INTO StockTraceItem (TraceNumber, Quantity, Description, Code) "
                                            "VALUES (1, :q, :d, :c)"),
                             {{QStringLiteral("q"), quantity},
                              {QStringLiteral("d"), QLatin1String(description)},
                              {QStringLiteral("c"), QLatin1String(code)}});
    };
    // Item 7 was called FLOUR when its goods came and it was sold.
    QVERIFY(deliver(10, "FLOUR", "7"));
    QVERIFY(deliver(5, "FLOUR", "8"));
    QVERIFY(deliver(4, "SUGAR", "0"));
    QVERIFY(TestSql::exec(db, QStringLiteral("INSERT INTO InvoiceItem (MyDate, InvoiceNumber, Quantity, Category, Code, "
                                             "Description) VALUES ('2024-05-15', 51, 2, 'Inventory', '7', 'FLOUR')")));
    QVERIFY(TestSql::exec(db, QStringLiteral("INSERT INTO Journal (AccountNumber, Description, MyDate, Amount, MyNumber) "
                                             "VALUES (1, 'I', '2024-05-15', 4, 51)")));
    QVERIFY(build());
    open();

    for (const auto& [code, level] : {std::pair{"7", "8.00"}, std::pair{"8", "5.00"}, std::pair{"9", "4.00"}}) {
        QVERIFY(selectCode(e, QLatin1String(code)));
        {
            ScriptedPrompts prompts;
            prompts.expect(Prompt::Kind::Question, QStringLiteral("Kelvarin")).press(QStringLiteral("&Yes"));
            e->toolButton1->click();
        }
        QCOMPARE(e->StockLevelEdit->text(), QLatin1String(level));
    }
    QCOMPARE(TestSql::rows(db, QStringLiteral("SELECT Code, Quantity FROM Inventory ORDER BY Code")),
             (QStringList{"7|8", "8|5", "9|4"}));

    e->clear();
    field("CodeEdit")->setText(QStringLiteral("10"));
    field("DescriptionEdit")->setText(QStringLiteral("RYE"));
    field("StockLevelEdit")->setText(QStringLiteral("6"));
    click("NewButton");
    QCOMPARE(TestSql::rows(db, QStringLiteral("SELECT Code, Quantity FROM StockTraceItem WHERE Description='RYE'")),
             QStringList{"10|6"});
}

// ---------------------------------------------------------------------------------------------------
// Ranking

// The first row cannot go up nor the last down (and nothing is logged); a move exchanges the ranks
// of the two items and keeps the moved item highlighted.
void TestVendTable::ranking()
{
    QFETCH(Backend, backend);
    KELVARIN_OPEN_SCHEMA(t, backend, true);
    const QSqlDatabase db = t.db();
    for (int i = 1; i <= 3; ++i)
        QVERIFY(addItem(db, {QStringLiteral("R%1").arg(i), QString(), QStringLiteral("ITEM %1").arg(i), 1, 1, i * 10}));
    QVERIFY(build());
    open();

    QVERIFY(selectCode(e, QStringLiteral("R1")));
    {
        ScriptedPrompts prompts;
        prompts.expect(Prompt::Kind::Warning, QStringLiteral("Modify Entry"),
                       QStringLiteral("Selected item is already at top of ranking"));
        click("pushButton6");
    }
    QVERIFY(selectCode(e, QStringLiteral("R3")));
    {
        ScriptedPrompts prompts;
        prompts.expect(Prompt::Kind::Warning, QStringLiteral("Modify Entry"),
                       QStringLiteral("Selected item is already at bottom of ranking"));
        click("pushButton7");
    }
    QCOMPARE(actions(db), QStringList());

    click("pushButton6");
    QCOMPARE(visibleCodes(e->ListView), (QStringList{"R1", "R3", "R2"}));
    QCOMPARE(ranks(db), (QStringList{"R1:10", "R2:30", "R3:20"}));
    QCOMPARE(e->ListView->currentItem()->text(VendTable::CodeColumn), QStringLiteral("R3"));
    click("pushButton6");
    QCOMPARE(visibleCodes(e->ListView), (QStringList{"R3", "R1", "R2"}));
    click("pushButton7");
    QCOMPARE(visibleCodes(e->ListView), (QStringList{"R1", "R3", "R2"}));
    QCOMPARE(actions(db), (QStringList{"INVENTORY RANKING|UPDATE ITEM 3", "INVENTORY RANKING|UPDATE ITEM 3",
                                       "INVENTORY RANKING|UPDATE ITEM 3"}));
}

// In a filtered list the neighbour is the one shown; among items of the same rank the highlighted
// item is the one that moves, and nothing is left at a parking rank.
void TestVendTable::rankingFilteredAndTied()
{
    QFETCH(Backend, backend);
    KELVARIN_OPEN_SCHEMA(t, backend, true);
    const QSqlDatabase db = t.db();
    QVERIFY(addDepartment(db, QStringLiteral("DRINKS")));
    QVERIFY(addDepartment(db, QStringLiteral("FOOD")));
    QVERIFY(addItem(db, {QStringLiteral("D1"), QStringLiteral("DRINKS"), QStringLiteral("COLA"), 1, 1, 1}));
    QVERIFY(addItem(db, {QStringLiteral("F1"), QStringLiteral("FOOD"), QStringLiteral("PIE"), 1, 1, 2}));
    QVERIFY(addItem(db, {QStringLiteral("D2"), QStringLiteral("DRINKS"), QStringLiteral("WATER"), 1, 1, 3}));
    QVERIFY(build());
    open();
    QCOMPARE(visibleCodes(e->ListView), (QStringList{"D1", "D2"}));
    QVERIFY(selectCode(e, QStringLiteral("D2")));
    click("pushButton6");
    QCOMPARE(visibleCodes(e->ListView), (QStringList{"D2", "D1"}));
    QCOMPARE(ranks(db), (QStringList{"D1:3", "D2:1", "F1:2"}));

    // Ties: A at 1, B and C at 2 (B shown first), D at 3. D moves above C, and B stays where it was.
    QVERIFY(TestSql::exec(db, QStringLiteral("DELETE FROM Inventory")));
    const std::pair<const char*, int> tied[] = {{"A", 1}, {"B", 2}, {"C", 2}, {"D", 3}};
    for (const auto& [code, rank] : tied)
        QVERIFY(addItem(db, {QLatin1String(code), QStringLiteral("DRINKS"), QStringLiteral("ITEM ") + QLatin1String(code),
                             1, 1, rank}));
    QVERIFY(e->selectTable(QStringLiteral("Inventory")));
    QCOMPARE(visibleCodes(e->ListView), (QStringList{"A", "B", "C", "D"}));
    QVERIFY(selectCode(e, QStringLiteral("D")));
    click("pushButton6");
    QCOMPARE(ranks(db), (QStringList{"A:1", "B:2", "C:3", "D:2"}));
    QCOMPARE(visibleCodes(e->ListView), (QStringList{"A", "B", "D", "C"}));
    QCOMPARE(e->ListView->currentItem()->text(VendTable::CodeColumn), QStringLiteral("D"));
}

// A large pictured catalogue: opening decodes the pictures of the rows on screen only, and New,
// Delete, a rank move and an update change the rows they touch instead of reading the list again,
// leaving it as a reload shows it. A new item of a department the list is not filtered by stays out.
void TestVendTable::listWorkFollowsTheScreen()
{
    QFETCH(Backend, backend);
    KELVARIN_OPEN_SCHEMA(t, backend, true);
    const QSqlDatabase db = t.db();
    const int items = 200;
    QVERIFY(build());
    const QByteArray picture = pictureText();
    {
        QVERIFY(db.driver()->beginTransaction());
        for (int i = 1; i <= items; ++i) {
            const QString code = QStringLiteral("P%1").arg(i, 3, 10, QLatin1Char('0'));
            QVERIFY(addItem(db, {code, QString(), QStringLiteral("ITEM %1").arg(i), 1, 2, i}));
            QVERIFY(addPicture(db, code, QStringLiteral("L%1").arg(i), picture));
        }
        QVERIFY(db.driver()->commitTransaction());
    }
    open();
    QCOMPARE(e->comboBox3->currentText(), QStringLiteral("No Filter"));
    auto onScreen = [this] {
        int shown = 0;
        for (int i = 0; i < e->ListView->topLevelItemCount(); ++i) {
            QTreeWidgetItem* row = e->ListView->topLevelItem(i);
            if (!row->isHidden() && e->ListView->visualItemRect(row).intersects(e->ListView->viewport()->rect()))
                ++shown;
        }
        return shown;
    };
    e->grab();
    const int shown = onScreen();
    QVERIFY2(shown > 0 && shown < 30, qPrintable(QString::number(shown)));
    QCOMPARE(e->listRowsRead(), items);
    QVERIFY2(e->picturesDecoded() > 0 && e->picturesDecoded() <= shown, qPrintable(QString::number(e->picturesDecoded())));

    // New: the one new row, at the end.
    QVERIFY(selectCode(e, QStringLiteral("P001")));
    int decoded = e->picturesDecoded();
    field("CodeEdit")->setText(QStringLiteral("N1"));
    field("DescriptionEdit")->setText(QStringLiteral("New one"));
    field("CostEdit")->setText(QStringLiteral("1.00"));
    click("NewButton");
    e->grab();
    QCOMPARE(e->listRowsRead(), items + 1);
    QCOMPARE(visibleCodes(e->ListView).last(), QStringLiteral("N1"));
    QCOMPARE(e->ListView->currentItem()->text(VendTable::CodeColumn), QStringLiteral("P001"));
    QVERIFY(e->picturesDecoded() - decoded <= shown);

    // Delete: the row goes, the next one is current and shown in the form.
    QVERIFY(selectCode(e, QStringLiteral("P002")));
    clickConfirmed("DeleteButton", QStringLiteral("Delete Entry"),
                   QStringLiteral("Confirm that you will delete the highlighted entry\nITEM 2, Code P002\nfrom the system?"));
    QCOMPARE(e->listRowsRead(), items + 1);
    QCOMPARE(visibleCodes(e->ListView).mid(0, 3), (QStringList{"P001", "P003", "P004"}));
    QCOMPARE(e->ListView->currentItem()->text(VendTable::CodeColumn), QStringLiteral("P003"));
    QCOMPARE(field("CodeEdit")->text(), QStringLiteral("P003"));

    // A rank move: the two rows change places.
    click("pushButton7");
    QCOMPARE(e->listRowsRead(), items + 1);
    QCOMPARE(visibleCodes(e->ListView).mid(0, 3), (QStringList{"P001", "P004", "P003"}));
    QCOMPARE(e->ListView->currentItem()->text(VendTable::CodeColumn), QStringLiteral("P003"));

    // An update of the picture: the row shows it without decoding anything.
    decoded = e->picturesDecoded();
    QImage blue(30, 30, QImage::Format_RGB32);
    blue.fill(Qt::blue);
    e->itemImage = blue;
    clickConfirmed("UpdateButton", QStringLiteral("Modify Entry"),
                   QStringLiteral("Confirm that you will update the highlighted entry\nITEM 3, Code P003\nwith the values "
                                  "shown ?"));
    e->grab();
    QCOMPARE(e->picturesDecoded(), decoded);
    QCOMPARE(e->ListView->currentItem()->icon(VendTable::IconColumn).pixmap(56, 56).toImage().pixelColor(15, 15),
             QColor(Qt::blue));
    // The updated row alone is read back, to show what was stored.
    QCOMPARE(e->listRowsRead(), items + 2);

    // What the edits left is what a reload shows.
    const QStringList inPlace = visibleCodes(e->ListView);
    QVERIFY(e->selectTable(QStringLiteral("Inventory")));
    QCOMPARE(visibleCodes(e->ListView), inPlace);

    // Filtered by a department, a new item of another one is not listed.
    QVERIFY(addDepartment(db, QStringLiteral("DRINKS")));
    QVERIFY(addDepartment(db, QStringLiteral("FOOD")));
    e->clear();
    e->comboBox3->setCurrentIndex(e->comboBox3->findText(QStringLiteral("DRINKS")));
    QVERIFY(e->selectTable(QStringLiteral("Inventory")));
    const int read = e->listRowsRead();
    e->DepartmentComboBox->setCurrentIndex(e->DepartmentComboBox->findText(QStringLiteral("FOOD")));
    field("CodeEdit")->setText(QStringLiteral("N2"));
    field("DescriptionEdit")->setText(QStringLiteral("Pie"));
    click("NewButton");
    QCOMPARE(TestSql::count(db, QStringLiteral("Inventory WHERE Code='N2'")), 1);
    QCOMPARE(visibleCodes(e->ListView), QStringList());
    QCOMPARE(e->listRowsRead(), read);
}

KELVARIN_TEST_MAIN(TestVendTable)
#include "tst_vendtable.moc"
