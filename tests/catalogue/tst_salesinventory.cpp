/*
 * Drives the main window's Inventory command end to end on each backend. init clears the settings
 * and fixes the clock. editInventory seeds two items, turns the Admin's Inventory right off and
 * then on, and scripts the catalogue editor and every box it raises. It then checks the stored
 * rows, the stock trace and the action log. cleanup restores the clock and locale saved in init,
 * and fails if a wait cursor was left. The file-local helpers find dialog widgets by object name.
 */
#include "CatalogueFixture.h"
#include "Teardown.h"
#include "TestDatabase.h"
#include "TestMain.h"
#include "TestSql.h"

#include "catalogue/VendTable.h"
#include "core/Platform.h"
#include "core/Settings.h"
#include "core/Utility.h"
#include "mainwindow/Sales.h"

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QtTest>

using namespace CatalogueFixture;

// The main window's Inventory command on each of the three databases: refused without the right;
// with it, the window's one catalogue editor opens, and an item is added, priced, ranked, edited and
// deleted through the editor's own widgets.
class TestSalesInventory : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void editInventory_data() { TestDatabase::addBackendRows(); }
    void editInventory();

private:
    Sales* w = nullptr;
    // The clock that was in place before init; cleanup hands it back to Platform::setClock.
    std::function<QDateTime()> m_clock;
    // The default locale saved in init, restored by cleanup with QLocale::setDefault.
    QLocale m_locale;
};

void TestSalesInventory::init()
{
    m_locale = QLocale();
    settings = Settings::open();
    settings->clear();
    // A fixed time keeps every dated row the same on each run.
    m_clock = Platform::setClock([] { return QDateTime(QDate(2026, 3, 14), QTime(9, 5, 7)); });
}

void TestSalesInventory::cleanup()
{
    // The window is deleted before utils, the reverse of the order editInventory creates them in.
    delete w;
    w = nullptr;
    delete utils;
    utils = nullptr;
    Platform::setClock(m_clock);
    QLocale::setDefault(m_locale);
    Teardown::closeSettings();
    // Fails the test if any step left the wait cursor set.
    QVERIFY(Teardown::noWaitCursorLeft());
}

namespace {

template <typename T>
T* child(QDialog* d, const char* name)
{
    // Gives null with a warning when no child has that object name. click and type then skip their
    // action.
    auto* w = d->findChild<T*>(QLatin1String(name));
    if (!w)
        qWarning("no widget %s", name);
    return w;
}

void click(QDialog* d, const char* name)
{
    if (auto* b = child<QPushButton>(d, name))
        QTest::mouseClick(b, Qt::LeftButton);
}

void type(QDialog* d, const char* name, const QString& text)
{
    if (auto* edit = child<QLineEdit>(d, name))
        edit->setText(text);
}

} // namespace

void TestSalesInventory::editInventory()
{
    QFETCH(Backend, backend);
    KELVARIN_OPEN_SCHEMA(t, backend, true);
    const QSqlDatabase db = t.db();
    QVERIFY(addDepartment(db, QStringLiteral("DRINKS")));
    QVERIFY(addItem(db, {QStringLiteral("1"), QStringLiteral("DRINKS"), QStringLiteral("COLA"), 5, 8.55, 1}));
    QVERIFY(addItem(db, {QStringLiteral("2"), QStringLiteral("DRINKS"), QStringLiteral("WATER"), 3, 5.13, 2}));

    utils = new Utility;
    QVERIFY(utils->initClass(false));
    utils->setLocale(QStringLiteral("en_US"));
    utils->logActions = true;
    utils->host = QStringLiteral("till1");
    utils->user = QStringLiteral("Admin");
    utils->tax1Name = QStringLiteral("VAT");
    utils->tax1 = 0.14;
    utils->tax2Name.clear();
    utils->taxInclusive = 1;
    w = new Sales(nullptr, "sales");

    // Without the Inventory right the command does nothing, from the menu or called directly.
    QVERIFY(TestSql::exec(db, QStringLiteral("UPDATE Personel SET Inventory='N' WHERE Name='Admin'")));
    // The right is changed in the database, then updateGuiControls(true) runs before the action's
    // state is checked.
    w->updateGuiControls(true);
    QVERIFY(!w->editInventoryAction->isEnabled());
    w->editInventoryAction->trigger();
    // Neither the disabled action nor the direct call may write to the log, so the right must hold
    // inside editInventory as well.
    w->editInventory();
    QCOMPARE(actions(db), QStringList());

    QVERIFY(TestSql::exec(db, QStringLiteral("UPDATE Personel SET Inventory='Y' WHERE Name='Admin'")));
    w->updateGuiControls(true);
    QVERIFY(w->editInventoryAction->isEnabled());

    ScriptedPrompts prompts;
    // This script runs when the window opens its VendTable. Every box queued below must come up
    // while it runs.
    prompts.expectDialog(QStringLiteral("VendTable"), [](QDialog* d) {
        d->show();
        auto* list = child<QTreeWidget>(d, "ListView");
        auto* editor = qobject_cast<VendTable*>(d);
        if (!list || !editor)
            return int(QDialog::Rejected);
        // Add: 2.00 at 1.5 with 14 % tax.
        type(d, "CodeEdit", QStringLiteral("3"));
        type(d, "DescriptionEdit", QStringLiteral("Juice"));
        type(d, "CostEdit", QStringLiteral("2.00"));
        // Cost 2.00 times markup 1.5 is 3.00; with 14 % VAT included that is 3.42, the calculated
        // price the first box quotes.
        type(d, "MarkupEdit", QStringLiteral("1.5"));
        type(d, "StockLevelEdit", QStringLiteral("10"));
        click(d, "NewButton");
        // Price: 4.00 typed, the markup follows it, and the item is saved.
        selectCode(editor, QStringLiteral("3"));
        child<QCheckBox>(d, "checkBox3")->setChecked(true);
        // Typing 4.00 and Return raises the price box, and &Markup makes the markup follow. 4.00 /
        // (2.00 x 1.14) is about 1.754, stored as 1.75, which gives back 1.75 x 2.00 x 1.14 = 3.99
        // as the saved price.
        type(d, "SellEdit", QStringLiteral("4.00"));
        QTest::keyClick(child<QLineEdit>(d, "SellEdit"), Qt::Key_Return);
        click(d, "UpdateButton");
        // Rank: one place up, above the water.
        click(d, "pushButton6");
        // Edit the description.
        type(d, "DescriptionEdit", QStringLiteral("Orange Juice"));
        click(d, "UpdateButton");
        // Delete the cola.
        selectCode(editor, QStringLiteral("1"));
        click(d, "DeleteButton");
        click(d, "CloseButton");
        return d->result();
    });
    prompts.expect(Prompt::Kind::Question, QStringLiteral("Kelvarin"))
        .textContains(QStringLiteral("Selling at 4.00 : Calculated as 3.42"))
        .press(QStringLiteral("&Markup"));
    // One confirmation for each Update click: the price save and the description edit.
    prompts.expect(Prompt::Kind::Information, QStringLiteral("Modify Entry")).press(QStringLiteral("&Yes"));
    prompts.expect(Prompt::Kind::Information, QStringLiteral("Modify Entry")).press(QStringLiteral("&Yes"));
    // The cola's stored price disagrees with its cost and markup, and the price check is still on.
    prompts.expect(Prompt::Kind::Question, QStringLiteral("Kelvarin"))
        .textContains(QStringLiteral("Selling at 8.55 : Calculated as 5.00"))
        .press(QStringLiteral("&Ignore"));
    prompts.expect(Prompt::Kind::Information, QStringLiteral("Delete Entry"))
        .textContains(QStringLiteral("COLA, Code 1"))
        .press(QStringLiteral("&Yes"));
    // The whole script and its boxes run inside this trigger. A pending() of 0 shows that every
    // expected box appeared.
    w->editInventoryAction->trigger();
    QCOMPARE(prompts.pending(), 0);

    // The description is upper-cased on save, and markup and price are as traced above. The
    // juice's rank 2 and the water's 3 come from the one move up from rank 3.
    QCOMPARE(TestSql::rows(db, QStringLiteral("SELECT Code, Description, Cost, MarkUp, Price, Rank FROM Inventory "
                                              "ORDER BY Rank")),
             (QStringList{QStringLiteral("3|ORANGE JUICE|2|1.75|3.99|2"), QStringLiteral("2|WATER|3|1|5.13|3")}));
    // The single trace item is the juice's opening stock of 10.
    QCOMPARE(TestSql::count(db, QStringLiteral("StockTraceItem")), 1);
    // The log follows the order of the steps, and the description edit adds no line of its own.
    QCOMPARE(actions(db), (QStringList{
                              QStringLiteral("INVENTORY|MANAGE"),
                              QStringLiteral("INVENTORY|ADDED JUICE STOCK LEVEL 10"),
                              QStringLiteral("INVENTORY|UPDATE JUICE : PRICE WAS 3.42 NOW 3.99"),
                              QStringLiteral("INVENTORY RANKING|UPDATE JUICE"),
                              QStringLiteral("INVENTORY|DELETED COLA"),
                          }));
    // After Close the window's editor still exists, hidden.
    QVERIFY(w->vendTable->isHidden());
}

KELVARIN_TEST_MAIN(TestSalesInventory)
#include "tst_salesinventory.moc"
