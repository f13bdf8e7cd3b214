/*
 * Runs the back-office commands of the full Sales window from its menu actions, then checks with
 * SQL what each wrote and checks the window's touch grid and catalogue editor after the dialog
 * closes. build() starts the services, sets the user to Admin and creates the window. Each dialog
 * an action opens is handled inside a ScriptedPrompts expectDialog callback, which clicks through
 * it and returns its result. init() fixes the platform clock and cleanup() puts back the one it
 * replaced, so dates in traces and logs do not depend on when the test runs. The last test calls
 * the store function directly to see when a failed step's rollback happens.
 */
#include "BackOfficeTest.h"
#include "ScriptedPrompts.h"
#include "Teardown.h"
#include "TestDatabase.h"
#include "TestMain.h"
#include "TestSql.h"

#include "catalogue/BackOfficeStore.h"
#include "catalogue/VendTable.h"
#include "core/Platform.h"
#include "core/Settings.h"
#include "core/SqlTransaction.h"
#include "core/Utility.h"
#include "mainwindow/Sales.h"

#include <QAction>
#include <QButtonGroup>
#include <QComboBox>
#include <QCheckBox>
#include <QDialog>
#include <QLineEdit>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>

using namespace BackOfficeTest;
using Kind = Prompt::Kind;

// The back-office commands of the real main window, from its menus: each writes its action-log row,
// opens its dialog and refreshes what the dialog may have changed (the touch grid, the catalogue).
class TestSalesBackOffice : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Keeps the clock that setClock replaces, so cleanup can restore it for later tests.
    void init();
    // Deletes the window before the services stop, then restores the clock and closes the
    // settings.
    void cleanup();

    void departmentsRefreshTheGrid_data() { TestDatabase::addBackendRows(); }
    void departmentsRefreshTheGrid();
    void compositionsAndSuppliers_data() { TestDatabase::addBackendRows(); }
    void compositionsAndSuppliers();
    void receiveStock_data() { TestDatabase::addBackendRows(); }
    void receiveStock();
    void receiveStockWithoutPriceRights();
    void failedStepShowsItsBoxAfterTheRollback_data() { TestDatabase::addBackendRows(); }
    void failedStepShowsItsBoxAfterTheRollback();

private:
    // Returns false, leaving w null, when the services fail to start; cleanup deletes w either
    // way.
    bool build();
    // The texts of the touch grid's shown buttons.
    QStringList gridTexts() const;

    // Owned raw; deleted and set back to null in cleanup.
    Sales* w = nullptr;
    std::function<QDateTime()> m_clock;
};

void TestSalesBackOffice::init()
{
    settings = Settings::open();
    settings->clear();
    m_clock = Platform::setClock([] { return QDateTime(QDate(2026, 3, 14), QTime(9, 5, 7)); });
}

void TestSalesBackOffice::cleanup()
{
    delete w;
    w = nullptr;
    stopServices();
    Platform::setClock(m_clock);
    Teardown::closeSettings();
    QVERIFY(Teardown::noWaitCursorLeft());
}

bool TestSalesBackOffice::build()
{
    if (!startServices())
        return false;
    // The window runs as Admin, the Personel row whose rights receiveStockWithoutPriceRights
    // changes.
    utils->user = QStringLiteral("Admin");
    w = new Sales(nullptr, "sales");
    w->resize(1024, 768);
    w->updateGuiControls(true);
    return true;
}

QStringList TestSalesBackOffice::gridTexts() const
{
    QStringList texts;
    // Reads ids 5 through 20 of the group as the grid and keeps the shown ones only. Every one of
    // those ids must have a button in the group.
    for (int id = 5; id <= 20; ++id) {
        auto* b = static_cast<QToolButton*>(w->buttonGroup1Ids->button(id));
        if (!b->isHidden())
            texts << b->text();
    }
    return texts;
}

void TestSalesBackOffice::departmentsRefreshTheGrid()
{
    QFETCH(Backend, backend);
    KELVARIN_OPEN_SCHEMA(t, backend, true);
    QVERIFY(TestSql::exec(t.db(), QStringLiteral("INSERT INTO Departments (Department, Rank, Image) VALUES ('BAR', 0, '')")));
    QVERIFY(build());
    // After touchButton(0) the grid shows the departments, here BAR alone.
    w->touchButton(0);
    QCOMPARE(gridTexts(), QStringList({QStringLiteral("BAR")}));
    // Text typed into the catalogue editor, so that the refresh after the dialog can be seen to
    // clear it.
    w->vendTable->selectTable(QStringLiteral("Inventory"));
    w->vendTable->DescriptionEdit->setText(QStringLiteral("typed"));

    QVERIFY(w->editManageGroupDepartmentsAction->isEnabled());
    // Captured inside the callback to check that the dialog is parented to the main window.
    QWidget* parent = nullptr;
    {
        ScriptedPrompts prompts;
        prompts.expectDialog(QStringLiteral("DepTable"), [&parent](QDialog* d) {
            parent = d->parentWidget();
            child<QLineEdit>(d, "DepartmentEdit")->setText(QStringLiteral("grill"));
            click(d, "NewButton");
            click(d, "CloseButton");
            return d->result();
        });
        w->editManageGroupDepartmentsAction->trigger();
    }
    QCOMPARE(parent, static_cast<QWidget*>(w));
    // Triggering the action writes the MANAGE row before the dialog's own ADDED row.
    QCOMPARE(actions(t.db()), QStringList({QStringLiteral("DEPARTMENTS|MANAGE|0"),
                                           QStringLiteral("DEPARTMENTS|ADDED GRILL|0")}));
    // Without a restart, the grid is back at its top level with the new department.
    QVERIFY(w->touchDepartment.isEmpty());
    QCOMPARE(gridTexts(), QStringList({QStringLiteral("BAR"), QStringLiteral("GRILL")}));
    // The catalogue editor was cleared.
    QCOMPARE(w->vendTable->DescriptionEdit->text(), QString());
}

void TestSalesBackOffice::compositionsAndSuppliers()
{
    QFETCH(Backend, backend);
    KELVARIN_OPEN_SCHEMA(t, backend, true);
    QVERIFY(TestSql::exec(t.db(), QStringLiteral("INSERT INTO Departments (Department, Rank, Image) VALUES ('BAR', 0, '')")));
    QVERIFY(build());
    // Inside the BAR department of the grid.
    w->touchButton(0);
    w->touchButton(5);
    QCOMPARE(w->touchDepartment, QStringLiteral("BAR"));

    {
        ScriptedPrompts prompts;
        prompts.expectDialog(QStringLiteral("CompTable"), [](QDialog* d) {
            ScriptedPrompts inner;
            // The composition name is asked in a text box; the answer is stored upper-cased with
            // BAR, the department the grid was in.
            inner.expect(Kind::Text, QStringLiteral("New Composition")).answer(QStringLiteral("Happy hour"));
            click(d, "PushButton2");
            click(d, "PushButton8");
            return d->result();
        });
        w->editManageGroupCompositionsAction->trigger();
    }
    QCOMPARE(TestSql::rows(t.db(), QStringLiteral("SELECT Description, Department FROM Compositions")),
             QStringList({QStringLiteral("HAPPY HOUR|BAR")}));
    // After the dialog the grid is back at its top level, still showing BAR.
    QVERIFY(w->touchDepartment.isEmpty());
    QCOMPARE(gridTexts(), QStringList({QStringLiteral("BAR")}));

    QVERIFY(w->editManageGroupSuppliersAction->isEnabled());
    {
        ScriptedPrompts prompts;
        prompts.expectDialog(QStringLiteral("Supplier"), [](QDialog* d) {
            ScriptedPrompts inner;
            // Adding the supplier asks for confirmation, answered Yes; the company is stored
            // upper-cased.
            inner.expect(Kind::Information, QStringLiteral("Add Supplier")).press(QStringLiteral("&Yes"));
            child<QLineEdit>(d, "LineEdit1")->setText(QStringLiteral("Acme"));
            click(d, "PushButton1");
            click(d, "PushButton12");
            return d->result();
        });
        w->editManageGroupSuppliersAction->trigger();
    }
    QCOMPARE(TestSql::rows(t.db(), QStringLiteral("SELECT Company FROM Supply")), QStringList({QStringLiteral("ACME")}));
    // Each command's MANAGE row precedes what its dialog wrote.
    QCOMPARE(actions(t.db()),
             QStringList({QStringLiteral("COMPOSITIONS|MANAGE|0"), QStringLiteral("SUPPLIERS|MANAGE|0"),
                          QStringLiteral("SUPPLIERS|ADDED ACME|0")}));
}

namespace {

// Every item gets price 10, markup 2, cost 5 and quantity 1; only the amount on order varies.
void addItem(const QSqlDatabase& db, const QString& code, const QString& description, double onOrder)
{
    QVERIFY(TestSql::exec(db,
                          QStringLiteral("INSERT INTO Inventory (Code, Description, Price, MarkUp, Cost, Quantity, "
                                         "OnOrder) VALUES (:c, :d, 10, 2, 5, 1, :o)"),
                          {{QStringLiteral("c"), code}, {QStringLiteral("d"), description}, {QStringLiteral("o"), onOrder}}));
}

// Return in the item field looks the code up, and Return in the quantity field adds the line.
void receiveLine(QDialog* d, const QString& code, const QString& quantity)
{
    auto* item = child<QComboBox>(d, "ItemComboBox");
    item->lineEdit()->setText(code);
    QTest::keyClick(item, Qt::Key_Return);
    auto* edit = child<QLineEdit>(d, "QuantityEdit");
    edit->setText(quantity);
    QTest::keyClick(edit, Qt::Key_Return);
}

} // namespace

void TestSalesBackOffice::receiveStock()
{
    QFETCH(Backend, backend);
    KELVARIN_OPEN_SCHEMA(t, backend, true);
    // On order is 6, 0 and 2, to see it reduced and held at zero.
    addItem(t.db(), QStringLiteral("1001"), QStringLiteral("COLA"), 6);
    addItem(t.db(), QStringLiteral("1002"), QStringLiteral("LIME"), 0);
    addItem(t.db(), QStringLiteral("1003"), QStringLiteral("ICE"), 2);
    QVERIFY(build());
    QVERIFY(w->fileReceiveStockAction->isEnabled());
    {
        ScriptedPrompts prompts;
        prompts.expectDialog(QStringLiteral("Stock"), [](QDialog* d) {
            receiveLine(d, QStringLiteral("1001"), QStringLiteral("4"));
            receiveLine(d, QStringLiteral("1002"), QStringLiteral("2.5"));
            receiveLine(d, QStringLiteral("1003"), QStringLiteral("3"));
            click(d, "pushButton1");
            return d->result();
        });
        w->fileReceiveStockAction->trigger();
    }
    // One log row for the whole delivery, with an empty detail.
    QCOMPARE(actions(t.db()), QStringList({QStringLiteral("STOCK RECEIEVED||0")}));
    QCOMPARE(TestSql::count(t.db(), QStringLiteral("StockTrace")), 1);
    QStringList received;
    for (const QString& row : TestSql::rows(t.db(), QStringLiteral("SELECT i.Code, i.Quantity FROM StockTraceItem i, "
                                                                   "StockTrace t WHERE i.TraceNumber=t.MyNumber "
                                                                   "ORDER BY i.id")))
        received << row.section(QLatin1Char('|'), 0, 0) + QLatin1Char('|')
                        + QString::number(row.section(QLatin1Char('|'), 1).toDouble());
    QCOMPARE(received, QStringList({QStringLiteral("1001|4"), QStringLiteral("1002|2.5"), QStringLiteral("1003|3")}));
    // Rows read code|quantity|on order. 1001: 1 + 4 = 5 in stock, 6 - 4 = 2 on order. 1003: 1 + 3
    // = 4 in stock, 2 - 3 held at 0 on order.
    QCOMPARE(stockLevels(t.db()), QStringList({QStringLiteral("1001|5|2"), QStringLiteral("1002|3.5|0"), QStringLiteral("1003|4|0")}));
}

void TestSalesBackOffice::receiveStockWithoutPriceRights()
{
    KELVARIN_OPEN_SCHEMA(t, Backend::Sqlite, true);
    // Takes both price rights away from the Admin user the window runs as.
    QVERIFY(TestSql::exec(t.db(), QStringLiteral("UPDATE Personel SET StockPriceView='N', StockPriceAdjust='N' "
                                                 "WHERE Name='Admin'")));
    addItem(t.db(), QStringLiteral("1001"), QStringLiteral("COLA"), 6);
    QVERIFY(build());
    bool pricesShown = true;
    bool adjustable = true;
    {
        ScriptedPrompts prompts;
        prompts.expectDialog(QStringLiteral("Stock"), [&](QDialog* d) {
            receiveLine(d, QStringLiteral("1001"), QStringLiteral("0"));
            // True if any of the price field, the cost field or list column 5 is shown.
            pricesShown = !child<QLineEdit>(d, "priceEdit")->isHidden() || !child<QLineEdit>(d, "costEdit")->isHidden()
                          || !child<QTreeWidget>(d, "listView1")->isColumnHidden(5);
            adjustable = !child<QLineEdit>(d, "priceEdit")->isReadOnly() || child<QCheckBox>(d, "checkBox2")->isChecked();
            // Returns Rejected without posting; the callback only inspects the dialog.
            return int(QDialog::Rejected);
        });
        // The quantity 0 of the line above is refused.
        prompts.expect(Kind::Warning, QStringLiteral("Kelvarin - Receive Stock")).press(0);
        w->fileReceiveStockAction->trigger();
    }
    QVERIFY(!pricesShown);
    QVERIFY(!adjustable);
}

// A step of a back-office change that fails takes the whole change back before its box comes up, so
// that no other station waits on the change's locks (on SQLite, on the whole database) while the box
// waits for the user.
void TestSalesBackOffice::failedStepShowsItsBoxAfterTheRollback()
{
    QFETCH(Backend, backend);
    KELVARIN_OPEN_SCHEMA(t, backend, true);
    // Starts the services directly, since no window is needed here.
    QVERIFY(startServices());
    QVERIFY(TestSql::exec(t.db(), QStringLiteral("INSERT INTO Departments (Department, Rank, Image, Printer) "
                                                 "VALUES ('BAKERY', 0, '', 0)")));
    // The last of the three updates of a rename finds no table.
    QVERIFY(TestSql::ddl(t.db(), QStringLiteral("DROP TABLE Compositions")));
    bool openAtTheBox = true;
    {
        ScriptedPrompts prompts;
        // The warning whose text mentions Compositions is the failing step's. then() runs while it
        // is up and records whether a transaction is still open on the services' connection.
        prompts.expect(Kind::Warning).textContains(QStringLiteral("Compositions")).then([&] {
            openAtTheBox = SqlTransaction::isOpen(utils->db());
        });
        // The rename reports failure.
        QVERIFY(!BackOffice::updateDepartment(QStringLiteral("BAKERY"), QStringLiteral("BREAD"), QByteArray(), 0));
    }
    QVERIFY(!openAtTheBox);
    // The department keeps its old name, so the earlier steps of the rename were undone as well.
    QCOMPARE(TestSql::rows(t.db(), QStringLiteral("SELECT Department FROM Departments")),
             QStringList{QStringLiteral("BAKERY")});
}

KELVARIN_TEST_MAIN(TestSalesBackOffice)
#include "tst_salesbackoffice.moc"
