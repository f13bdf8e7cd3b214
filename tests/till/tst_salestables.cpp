#include "Teardown.h"
#include "TestDatabase.h"
#include "TestMain.h"
#include "TestSql.h"

#include "core/LoginCode.h"
#include "core/Settings.h"
#include "core/SqlDialect.h"
#include "core/Utility.h"
#include "core/ZqListItem.h"
#include "mainwindow/Sales.h"
#include "Schema.h"
#include "till/SaleLine.h"
#include "till/TableEntry.h"

#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QTreeWidget>
#include <QtTest>

#include <functional>

namespace {

using TestSql::exec;
using TestSql::rows;

const QString kUser = QStringLiteral("Sam");

// The window with the neighbours of table service replaced: the client search resolves the names
// and accounts the test gives, and the calls into other parts of the till are counted.
class TableWindow : public Sales
{
public:
    using Sales::findInvoice;
    using Sales::guiWaiter;
    using Sales::Sales;

    QHash<QString, int> knownNames; // what the client search by exact name finds
    QList<bool> invoiceFinds;       // the answers of findInvoice(), in turn
    int clearAlls = 0;
    int logouts = 0;
    int histories = 0;
    int tablePickers = 0;
    bool countPickerOnly = false; // guiTable() only counted

    void stickyClientSearch(bool byAccount, bool) override
    {
        const int account = byAccount ? AccEdit->text().toInt() : knownNames.value(NameComboBox->currentText(), -1);
        clientFound = account > 0;
        utils->setDetails(account);
        if (clientFound)
            AccEdit->setText(QString::number(account));
    }
    bool findInvoice() override { return invoiceFinds.isEmpty() ? false : invoiceFinds.takeFirst(); }
    void F5clearAll() override { ++clearAlls; }
    void logout() override { ++logouts; }
    void historyPeriod(int) override { ++histories; }
    void guiTable() override
    {
        ++tablePickers;
        if (!countPickerOnly)
            Sales::guiTable();
    }
};

// The picker's icons, in the order shown: text|key|picture.
QStringList icons(TableEntry* picker)
{
    QStringList out;
    for (int i = 0; i < picker->iconView1->count(); ++i) {
        const QListWidgetItem* item = picker->iconView1->item(i);
        out << QStringList{item->text(), item->data(TableEntry::KeyRole).toString(),
                           item->data(TableEntry::PictureRole).toString()}
                   .join(QLatin1Char('|'));
    }
    return out;
}

// The picker chooses the icon with `text` in the view that `button` (empty: the one shown) opens.
std::function<int(QDialog*)> choose(const QString& text, const QString& button = {})
{
    return [text, button](QDialog* d) {
        auto* picker = qobject_cast<TableEntry*>(d);
        if (!picker)
            return int(QDialog::Rejected);
        if (!button.isEmpty())
            picker->findChild<QPushButton*>(button)->click();
        const QList<QListWidgetItem*> found = picker->iconView1->findItems(text, Qt::MatchExactly);
        if (found.isEmpty())
            return int(QDialog::Rejected);
        emit picker->iconView1->itemClicked(found.first());
        return picker->result();
    };
}

std::function<int(QDialog*)> pressButton(const QString& button)
{
    return [button](QDialog* d) {
        d->findChild<QPushButton*>(button)->click();
        return d->result();
    };
}

bool addClient(const QSqlDatabase& db, int account, const QString& name)
{
    return exec(db, QStringLiteral("INSERT INTO Clients (AccountNumber, Name) VALUES (:a, :n)"),
                {{QStringLiteral("a"), account}, {QStringLiteral("n"), name}});
}

bool addPending(const QSqlDatabase& db, int invoice, int account, const QString& waiter)
{
    return exec(db,
                QStringLiteral("INSERT INTO Invoice (MyNumber, MyDate, AccountNumber, Status, Waiter) "
                               "VALUES (:n, '2024-01-15 12:00:00', :a, 'P', :w)"),
                {{QStringLiteral("n"), invoice}, {QStringLiteral("a"), account}, {QStringLiteral("w"), waiter}});
}

// A completed invoice of `amount` on `account`, entered in the Journal.
bool addPosted(const QSqlDatabase& db, int invoice, int account, const QString& waiter, double amount)
{
    const Sql::Bindings values = {{QStringLiteral("n"), invoice},
                                  {QStringLiteral("a"), account},
                                  {QStringLiteral("w"), waiter},
                                  {QStringLiteral("m"), amount}};
    return exec(db,
                QStringLiteral("INSERT INTO Invoice (MyNumber, MyDate, AccountNumber, Status, Waiter) "
                               "VALUES (:n, '2024-01-10 12:00:00', :a, 'C', :w)"),
                values)
           && exec(db,
                   QStringLiteral("INSERT INTO Journal (AccountNumber, Description, MyDate, Amount, MyNumber) "
                                  "VALUES (:a, 'I', '2024-01-10', :m, :n)"),
                   values);
}

bool addLine(const QSqlDatabase& db, int invoice, const QString& code, const QString& description, double price)
{
    return exec(db,
                QStringLiteral("INSERT INTO InvoiceItem (MyDate, InvoiceNumber, SP, Quantity, Category, Code, "
                               "Cost, Price, Description, Tax1, Tax2) VALUES ('2024-01-10', :n, 'MI', 1, "
                               "'Inventory', :c, 1, :p, :d, 'Y', 'N')"),
                {{QStringLiteral("n"), invoice},
                 {QStringLiteral("c"), code},
                 {QStringLiteral("p"), price},
                 {QStringLiteral("d"), description}});
}

// The floor of the tests. Open bills: TABLE 5 (Mia, settled), TABLE 12 (Mia, owes), ROOM 12 (Joe,
// settled), JOHN SMITH (Mia, owes), BOB (Mia, settled). Without a bill: TABLE 7 (settled), TABLE 8
// (owes), ROOM 3 (owes), ROOM 4 (invoiced and paid). The sample tables are out of the way.
bool floor(const QSqlDatabase& db)
{
    return exec(db, QStringLiteral("DELETE FROM Clients WHERE AccountNumber > 1")) && addClient(db, 10, "TABLE 5")
           && addClient(db, 11, "TABLE 12") && addClient(db, 12, "ROOM 12") && addClient(db, 13, "JOHN SMITH")
           && addClient(db, 14, "BOB") && addClient(db, 15, "TABLE 7") && addClient(db, 16, "TABLE 8")
           && addClient(db, 17, "ROOM 3") && addClient(db, 18, "ROOM 4") && addPending(db, 100, 10, "Mia")
           && addPending(db, 101, 11, "Mia") && addPending(db, 102, 12, "Joe") && addPending(db, 103, 13, "Mia")
           && addPending(db, 104, 14, "Mia") && addPosted(db, 50, 11, "Joe", 30) && addPosted(db, 51, 13, "Mia", 12.5)
           && addPosted(db, 52, 16, "Joe", 20) && addPosted(db, 53, 17, "Mia", 45) && addPosted(db, 54, 18, "Joe", 10)
           && exec(db, QStringLiteral("INSERT INTO Journal (AccountNumber, Description, MyDate, Amount, MyNumber) "
                                      "VALUES (18, 'R', '2024-01-11', -10, 7)"));
}

// The user of the tests, with the right that guards voiding (and taking back) invoices.
bool grantVoidRight(const QSqlDatabase& db)
{
    return exec(db, QStringLiteral("INSERT INTO Personel (Name, SP, Code, CashAcc, VoidInvoice) "
                                   "VALUES (:n, 'SA', 'x', 1, 'Y')"),
                {{QStringLiteral("n"), kUser}});
}

bool addWaiter(const QSqlDatabase& db, const QString& name, const QString& sp, const QString& code)
{
    return exec(db, QStringLiteral("INSERT INTO Personel (Name, SP, Code, CashAcc) VALUES (:n, :sp, :c, 1)"),
                {{QStringLiteral("n"), name}, {QStringLiteral("sp"), sp}, {QStringLiteral("c"), LoginCode::hash(code)}});
}

} // namespace

// Table service: the waiter by code, the table picker and its three views, moving an order to another
// table and reopening a posted invoice as a bill, over each of the three databases.
class TestSalesTables : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void waiterCode_data();
    void waiterCode();
    void waiterKeypad_data() { TestDatabase::addBackendRows(); }
    void waiterKeypad();
    void pickerViews_data() { TestDatabase::addBackendRows(); }
    void pickerViews();
    void pickerSize();
    void waiterNamesAsStored_data();
    void waiterNamesAsStored();
    void tablesInAnyCase_data() { TestDatabase::addBackendRows(); }
    void tablesInAnyCase();
    void tablePickerResults_data() { TestDatabase::addBackendRows(); }
    void tablePickerResults();
    void transferMovesTheBill_data() { TestDatabase::addBackendRows(); }
    void transferMovesTheBill();
    void editBillOfPostedInvoice_data() { TestDatabase::addBackendRows(); }
    void editBillOfPostedInvoice();
    void editBillRefusals_data() { TestDatabase::addBackendRows(); }
    void editBillRefusals();
    void returnsAndWaiterCashUpNeedRights_data() { TestDatabase::addBackendRows(); }
    void returnsAndWaiterCashUpNeedRights();

private:
    bool build(const QSqlDatabase& db);

    TableWindow* m_window = nullptr;
};

void TestSalesTables::init()
{
    settings = Settings::open();
    settings->clear();
    Settings::write(QStringLiteral("/Global/LogActions"), true);
    Settings::write(QStringLiteral("/LabelPrinter/Mode"), QStringLiteral("off"));
    Settings::write(QStringLiteral("/KitchenPrinter/Mode"), QStringLiteral("off"));
}

void TestSalesTables::cleanup()
{
    delete m_window;
    m_window = nullptr;
    delete utils;
    utils = nullptr;
    Teardown::closeSettings();
}

bool TestSalesTables::build(const QSqlDatabase& db)
{
    if (!floor(db) || !addWaiter(db, QStringLiteral("Mia"), QStringLiteral("MI"), QStringLiteral("AB12"))
        || !addWaiter(db, QStringLiteral("Joe"), QStringLiteral("JO"), QStringLiteral("7788")))
        return false;
    utils = new Utility;
    if (!utils->initClass(false))
        return false;
    utils->user = kUser;
    m_window = new TableWindow(nullptr, "sales");
    return true;
}

#define BUILD(var, backend)                                                                                          \
    KELVARIN_OPEN_SCHEMA(var, backend, true);                                                                          \
    QVERIFY(build(var.db()))

void TestSalesTables::waiterCode_data()
{
    QTest::addColumn<Backend>("backend");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("waiter"); // empty: refused
    const struct {
        const char* name;
        const char* code;
        const char* waiter;
    } cases[] = {
        {"upper case", "AB12", "Mia"},
        {"typed in lower case", "ab12", "Mia"},
        {"unknown code", "AB13", ""},
        {"quote in the code", "x' OR '1'='1", ""},
        {"the stored hash itself", nullptr, ""},
    };
    for (const Backend backend : {Backend::Sqlite, Backend::MariaDb, Backend::PostgreSql}) {
        for (const auto& c : cases) {
            const QString code = c.code ? QString::fromLatin1(c.code) : LoginCode::hash(QStringLiteral("AB12"));
            QTest::addRow("%s: %s", qPrintable(TestDatabase::backendName(backend)), c.name)
                << backend << code << QString::fromLatin1(c.waiter);
        }
    }
}

// Return in the waiter field: a known code makes its waiter current with the sales person and the label;
// any other text beeps, keeps the waiter and, in the touch layout, closes the sales page.
void TestSalesTables::waiterCode()
{
    QFETCH(Backend, backend);
    QFETCH(QString, code);
    QFETCH(QString, waiter);
    BUILD(t, backend);
    TableWindow* w = m_window;
    w->menuBar()->hide();
    w->tab->setEnabled(true);
    w->NameComboBox->setEditText(QStringLiteral("TABLE 5"));
    w->SalesGuiPersonEdit->setText(QStringLiteral("--"));
    utils->setWaiter(QStringLiteral("Joe"));
    w->WaiterEdit->setText(code);

    w->waiterSelected();

    if (waiter.isEmpty()) {
        QCOMPARE(utils->getWaiter(), QStringLiteral("Joe"));
        QCOMPARE(w->SalesGuiPersonEdit->text(), QStringLiteral("--"));
        QCOMPARE(w->WaiterEdit->selectedText(), code);
        QVERIFY(!w->tab->isEnabled());
        QCOMPARE(w->histories, 0);
    } else {
        QCOMPARE(utils->getWaiter(), waiter);
        QCOMPARE(w->SalesGuiPersonEdit->text(), QStringLiteral("MI"));
        QVERIFY(w->tab->isEnabled());
        QCOMPARE(w->histories, 1);
        QCOMPARE(w->invoicedItemLabel->text(), QStringLiteral("<center>TABLE 5 - Served by Mia</center>"));
    }
}

// The keypad after a reset insists on a known code; the field then names the waiter (never the code).
// Keyboard layout: the label asks for a table; touch layout: the picker follows; Admin's code logs out.
void TestSalesTables::waiterKeypad()
{
    QFETCH(Backend, backend);
    BUILD(t, backend);
    TableWindow* w = m_window;
    w->countPickerOnly = true;
    Settings::write(QStringLiteral("/Personal/VendPage/") + kUser, false);
    w->NameComboBox->addItem(QStringLiteral("OLD"));
    {
        ScriptedPrompts prompts;
        prompts.expectDialog(QStringLiteral("NumEntry"), keypadAnswer(QStringLiteral("9999")));
        prompts.expectDialog(QStringLiteral("NumEntry"), [](QDialog*) { return int(QDialog::Rejected); });
        prompts.expectDialog(QStringLiteral("NumEntry"), keypadAnswer(QStringLiteral("ab12")));
        w->guiWaiter();
    }
    QCOMPARE(utils->getWaiter(), QStringLiteral("Mia"));
    QCOMPARE(w->WaiterEdit->text(), QStringLiteral("Mia"));
    QCOMPARE(w->SalesGuiPersonEdit->text(), QStringLiteral("MI"));
    QCOMPARE(w->NameComboBox->count(), 0);
    QCOMPARE(w->invoicedItemLabel->text(), QStringLiteral("<center>Please select table / client</center>"));
    QCOMPARE(w->tablePickers, 0);

    Settings::write(QStringLiteral("/Personal/VendPage/") + kUser, true);
    {
        ScriptedPrompts prompts;
        prompts.expectDialog(QStringLiteral("NumEntry"), keypadAnswer(QStringLiteral("7788")));
        w->guiWaiter();
    }
    QCOMPARE(utils->getWaiter(), QStringLiteral("Joe"));
    QCOMPARE(w->statusBar()->currentMessage(), QStringLiteral("Waiter: Joe"));
    QCOMPARE(w->tablePickers, 1);
    QCOMPARE(w->logouts, 0);

    // The sample Admin row's code.
    {
        ScriptedPrompts prompts;
        prompts.expectDialog(QStringLiteral("NumEntry"), keypadAnswer(QString::fromLatin1(Schema::kAdminCode)));
        w->guiWaiter();
    }
    QCOMPARE(w->logouts, 1);
    QCOMPARE(w->tablePickers, 1);
}

// The three views of the picker over one floor: which accounts show, with which picture, in key order
// (all tables before all rooms), and what a choice returns.
void TestSalesTables::pickerViews()
{
    QFETCH(Backend, backend);
    BUILD(t, backend);
    utils->setWaiter(QStringLiteral("Mia"));

    // Touch mode of Mia: only her open bills. BOB is neither table nor room and owes nothing.
    TableEntry picker;
    QCOMPARE(picker.selectedKey, QStringLiteral("-1"));
    QCOMPARE(icons(&picker), QStringList({"5|00005|table", "12|00012|red_table", "SMITH|RSMITH|red_room"}));
    // Her name in other letters finds the same bills, on every database.
    for (const QString& typed : {QStringLiteral("MIA"), QStringLiteral("mia")}) {
        utils->setWaiter(typed);
        Settings::write(QStringLiteral("/Personal/VendPage/") + typed, true);
        picker.init();
        QCOMPARE(icons(&picker), QStringList({"5|00005|table", "12|00012|red_table", "SMITH|RSMITH|red_room"}));
    }
    utils->setWaiter(QStringLiteral("Mia"));

    Settings::write(QStringLiteral("/Personal/VendPage/Mia"), false);
    picker.init();
    QCOMPARE(icons(&picker),
             QStringList({"5|00005|table", "12|00012|red_table", "12|R00012|room", "SMITH|RSMITH|red_room"}));
    QCOMPARE(picker.tableNames.value(QStringLiteral("R00012")), QStringLiteral("ROOM 12"));

    // Free tables and rooms: TABLE 8 owes without a bill and is left out; rooms that owe show red.
    picker.findChild<QPushButton*>(QStringLiteral("pushButton1"))->click();
    QVERIFY(!picker.payMode);
    QCOMPARE(icons(&picker), QStringList({"7|00000000000000000007|table", "3|R00000000000000000003|red_room",
                                          "4|R00000000000000000004|room"}));

    // Accounts to pay: Mia's invoices red; ROOM 4 has paid.
    picker.findChild<QPushButton*>(QStringLiteral("pushButton3"))->click();
    QVERIFY(picker.payMode);
    QCOMPARE(icons(&picker), QStringList({"8|00008|table", "12|00012|table", "3|R00003|red_room",
                                          "SMITH|RSMITH|red_room"}));

    {
        ScriptedPrompts prompts;
        prompts.expectDialog(QStringLiteral("TableEntry"), choose(QStringLiteral("3")));
        QCOMPARE(Prompt::exec(&picker), int(TableEntry::PayChosen));
    }
    QCOMPARE(picker.getValue(), QStringLiteral("ROOM 3"));
    QVERIFY(!picker.payMode);
    {
        ScriptedPrompts prompts;
        prompts.expectDialog(QStringLiteral("TableEntry"), choose(QStringLiteral("5"), QStringLiteral("pushButton2")));
        prompts.expectDialog(QStringLiteral("TableEntry"), pressButton(QStringLiteral("pushButton4")));
        prompts.expectDialog(QStringLiteral("TableEntry"), choose(QStringLiteral("7"), QStringLiteral("pushButton1")));
        QCOMPARE(Prompt::exec(&picker), 0); // cancelled before choosing
        QCOMPARE(Prompt::exec(&picker), int(TableEntry::PayByInvoice));
        QCOMPARE(Prompt::exec(&picker), int(TableEntry::Chosen));
    }
    QCOMPARE(picker.getValue(), QStringLiteral("TABLE 7"));
}

// Tables and rooms by one rule in the program and in its queries: the name starts with the word and a
// blank, in any case. The sample accounts "Table 1" and "Table 2" are free tables, not rooms.
void TestSalesTables::tablesInAnyCase()
{
    QFETCH(Backend, backend);
    KELVARIN_OPEN_SCHEMA(t, backend, true);
    QVERIFY(addClient(t.db(), 20, QStringLiteral("room 7")) && addClient(t.db(), 21, QStringLiteral("Tablecloth Co"))
            && addClient(t.db(), 22, QStringLiteral("STAFF TABLE")));
    utils = new Utility;
    QVERIFY(utils->initClass(false));
    utils->user = kUser;

    TableEntry picker;
    picker.findChild<QPushButton*>(QStringLiteral("pushButton1"))->click(); // New Table
    QCOMPARE(icons(&picker), QStringList({"1|00000000000000000001|table", "2|00000000000000000002|table",
                                          "7|R00000000000000000007|room"}));

    const struct {
        const char* name;
        bool table, room;
    } names[] = {{"Table 1", true, false},   {"TABLE 12", true, false}, {"table 3", true, false},
                 {"Room 4", false, true},    {"ROOM 4", false, true},   {"Tablecloth Co", false, false},
                 {"STAFF TABLE", false, false}, {"TABLE", false, false}, {"CASH", false, false}};
    for (const auto& n : names) {
        QVERIFY2(Utility::isTableName(QLatin1String(n.name)) == n.table, n.name);
        QVERIFY2(Utility::isRoomName(QLatin1String(n.name)) == n.room, n.name);
    }
}

void TestSalesTables::waiterNamesAsStored_data()
{
    QTest::addColumn<Backend>("backend");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("initials");
    QTest::addColumn<bool>("twin"); // "WEISS" stored before her, with a bill of his own on TABLE 31
    const struct {
        const char* row;
        const char* name;
        const char* initials;
        bool twin;
    } cases[] = {
        {"Dee", "Dee", "DE", false},
        {"Zoë", "Zoë", "ZÖ", false},
        {"Мария", "Мария", "МА", false},
        {"Weiß", "Weiß", "WB", false},
        {"Weiß beside WEISS", "Weiß", "WB", true},
    };
    for (const Backend backend : {Backend::Sqlite, Backend::MariaDb, Backend::PostgreSql}) {
        for (const auto& c : cases)
            QTest::addRow("%s: %s", qPrintable(TestDatabase::backendName(backend)), c.row)
                << backend << QString::fromUtf8(c.name) << QString::fromUtf8(c.initials) << c.twin;
    }
}

// A waiter is found by her name as it is stored, on every database: chosen by her code, the picker
// shows her own open bill (and not that of a twin whose name differs from hers only by the rules
// of upper case), and on her table's pending bill every line she adds carries her initials.
void TestSalesTables::waiterNamesAsStored()
{
    QFETCH(Backend, backend);
    QFETCH(QString, name);
    QFETCH(QString, initials);
    QFETCH(bool, twin);
    BUILD(t, backend);
    if (twin) {
        QVERIFY(addWaiter(t.db(), QStringLiteral("WEISS"), QStringLiteral("WS"), QStringLiteral("3399")));
        QVERIFY(addClient(t.db(), 31, QStringLiteral("TABLE 31")) &&
                addPending(t.db(), 201, 31, QStringLiteral("WEISS")));
    }
    QVERIFY(addWaiter(t.db(), name, initials, QStringLiteral("3301")));
    QVERIFY(addClient(t.db(), 30, QStringLiteral("TABLE 30")) && addPending(t.db(), 200, 30, name));
    QVERIFY(exec(t.db(), QStringLiteral("INSERT INTO Inventory (Code, Description, Department, Price, Quantity) "
                                        "VALUES ('1001', 'COLA', 'DRINKS', 10, 50)")));
    TableWindow* w = m_window;
    w->qtyCheck = false;
    w->knownNames = {{QStringLiteral("TABLE 30"), 30}, {QStringLiteral("TABLE 31"), 31}};

    w->WaiterEdit->setText(QStringLiteral("3301"));
    w->waiterSelected();
    QCOMPARE(utils->getWaiter(), name);
    QCOMPARE(w->SalesGuiPersonEdit->text(), initials);

    {
        TableEntry picker;
        QCOMPARE(icons(&picker), QStringList{QStringLiteral("30|00030|table")});
    }
    {
        ScriptedPrompts prompts;
        prompts.expectDialog(QStringLiteral("TableEntry"), choose(QStringLiteral("30")));
        w->guiTable();
        QCOMPARE(prompts.pending(), 0);
    }
    QCOMPARE(utils->getAccountNumber(), 30);

    for (int i = 0; i < 2; ++i) {
        w->QuantityEdit->setText(QStringLiteral("1"));
        w->ItemComboBox->setEditText(QStringLiteral("1001"));
        w->itemReturnPressed();
    }
    QCOMPARE(w->VendListView->topLevelItemCount(), 2);
    for (int i = 0; i < 2; ++i)
        QCOMPARE(w->VendListView->topLevelItem(i)->text(SaleLine::SalesPerson), initials);
    QCOMPARE(utils->getWaiter(), name);
    QCOMPARE(w->WaiterEdit->text(), name);
    QCOMPARE(w->SalesGuiPersonEdit->text(), initials);
}

// The picker opens at the size it last had, never below its minimum.
void TestSalesTables::pickerSize()
{
    KELVARIN_OPEN_SCHEMA(t, Backend::Sqlite, true);
    QVERIFY(build(t.db()));
    {
        TableEntry picker;
        QCOMPARE(picker.size(), QSize(800, 600));
        picker.show();
        picker.resize(900, 700);
        QTRY_COMPARE(Settings::number(QStringLiteral("/Global/TableSelectWidth")), 900);
        QCOMPARE(Settings::number(QStringLiteral("/Global/TableSelectHeight")), 700);
    }
    {
        TableEntry picker;
        QCOMPARE(picker.size(), QSize(900, 700));
    }
    Settings::write(QStringLiteral("/Global/TableSelectWidth"), 10);
    Settings::write(QStringLiteral("/Global/TableSelectHeight"), 10);
    TableEntry picker;
    QVERIFY(picker.minimumWidth() > 10);
    QCOMPARE(picker.size(), picker.minimumSize());
}

// What the till does with the picker's answer: pay by invoice not found and a name the client search
// cannot resolve show the picker again; a table to pay opens the receipt page; a table to serve the sales
// page; cancel clears the till. Outside the touch layout there is no picker.
void TestSalesTables::tablePickerResults()
{
    QFETCH(Backend, backend);
    BUILD(t, backend);
    TableWindow* w = m_window;
    utils->setWaiter(QStringLiteral("Mia"));
    w->knownNames = {{QStringLiteral("TABLE 12"), 11}, {QStringLiteral("TABLE 7"), 15}};
    w->invoiceFinds = {false};
    {
        ScriptedPrompts prompts;
        prompts.expectDialog(QStringLiteral("TableEntry"), pressButton(QStringLiteral("pushButton4")));
        prompts.expectDialog(QStringLiteral("TableEntry"), choose(QStringLiteral("5"))); // not resolved
        prompts.expectDialog(QStringLiteral("TableEntry"), choose(QStringLiteral("12"), QStringLiteral("pushButton3")));
        w->guiTable();
    }
    QVERIFY(w->clientFound);
    QCOMPARE(utils->getAccountNumber(), 11);
    QCOMPARE(w->NameComboBox->count(), 1);
    QCOMPARE(w->NameComboBox->currentText(), QStringLiteral("TABLE 12"));
    QCOMPARE(w->TabWidget2->currentWidget(), w->tab_4);
    QCOMPARE(w->histories, 0);
    QCOMPARE(w->clearAlls, 0);

    w->TabWidget2->setCurrentWidget(w->tab);
    w->invoiceFinds = {true};
    {
        ScriptedPrompts prompts;
        prompts.expectDialog(QStringLiteral("TableEntry"), pressButton(QStringLiteral("pushButton4")));
        w->guiTable();
    }
    {
        ScriptedPrompts prompts;
        prompts.expectDialog(QStringLiteral("TableEntry"), choose(QStringLiteral("7"), QStringLiteral("pushButton1")));
        w->guiTable();
    }
    QCOMPARE(utils->getAccountNumber(), 15);
    QCOMPARE(w->TabWidget2->currentWidget(), w->tab);
    QCOMPARE(w->histories, 1);
    {
        ScriptedPrompts prompts;
        prompts.expectDialog(QStringLiteral("TableEntry"), pressButton(QStringLiteral("pushButton2")));
        w->guiTable();
    }
    QCOMPARE(w->clearAlls, 1);

    Settings::write(QStringLiteral("/Personal/VendPage/") + kUser, false);
    w->guiTable(); // no prompt expected
    QCOMPARE(w->clearAlls, 1);
}

// TABLE 5's bill taken back into the sale list, moved to TABLE 7 in the picker and ordered again: the
// bill keeps its number and now belongs to TABLE 7. In the keyboard layout the name field is opened.
void TestSalesTables::transferMovesTheBill()
{
    QFETCH(Backend, backend);
    BUILD(t, backend);
    QVERIFY(addLine(t.db(), 100, QStringLiteral("TEA"), QStringLiteral("Tea"), 15));
    TableWindow* w = m_window;
    w->knownNames = {{QStringLiteral("TABLE 5"), 10}, {QStringLiteral("TABLE 7"), 15}};
    w->NameComboBox->addItem(QStringLiteral("TABLE 5"));
    w->stickyClientSearch(false, true);
    utils->setWaiter(QStringLiteral("Mia"));
    w->editInvoice();
    QCOMPARE(w->VendListView->topLevelItemCount(), 1);
    QCOMPARE(w->reservedInvoiceNumber, 100);
    QVERIFY(w->pushButton30->isEnabled());

    {
        ScriptedPrompts prompts;
        prompts.expectDialog(QStringLiteral("TableEntry"), choose(QStringLiteral("7"), QStringLiteral("pushButton1")))
            .then([w] { QCOMPARE(w->statusBar()->currentMessage(), QStringLiteral("Transfer from Table TABLE 5")); });
        w->transferTable();
    }
    QCOMPARE(w->statusBar()->currentMessage(), QStringLiteral("Now process pending order"));
    QCOMPARE(utils->getAccountNumber(), 15);
    w->orderInvoice(false);
    QCOMPARE(rows(t.db(), QStringLiteral("SELECT AccountNumber, Status FROM Invoice WHERE MyNumber=100")),
             QStringList{QStringLiteral("15|P")});
    QCOMPARE(rows(t.db(), QStringLiteral("SELECT Code FROM InvoiceItem WHERE InvoiceNumber=100")),
             QStringList{QStringLiteral("TEA")});

    Settings::write(QStringLiteral("/Personal/VendPage/") + kUser, false);
    w->pushButton30->setEnabled(true);
    w->NameComboBox->setEnabled(false);
    w->transferTable();
    QCOMPARE(w->statusBar()->currentMessage(), QStringLiteral("Select new Table then Process pending order"));
    QVERIFY(!w->pushButton30->isEnabled());
    QVERIFY(!w->NameComboBox->testAttribute(Qt::WA_ForceDisabled));
    QVERIFY(w->tab->testAttribute(Qt::WA_ForceDisabled));
}

// Ctrl+F12 on a posted invoice: it becomes the account's pending bill again and its lines come back into
// the sale list, to be posted again under its own number. For an account that has a newer pending bill,
// that newer bill is the one taken back, and the reopened invoice stays pending.
void TestSalesTables::editBillOfPostedInvoice()
{
    QFETCH(Backend, backend);
    BUILD(t, backend);
    QVERIFY(grantVoidRight(t.db()));
    QVERIFY(addLine(t.db(), 52, QStringLiteral("SOUP"), QStringLiteral("Soup"), 20));
    QVERIFY(addLine(t.db(), 51, QStringLiteral("BREAD"), QStringLiteral("Bread"), 12.5));
    QVERIFY(addLine(t.db(), 103, QStringLiteral("TEA"), QStringLiteral("Tea"), 4));
    TableWindow* w = m_window;
    {
        ScriptedPrompts prompts;
        prompts.expect(Prompt::Kind::Text, QStringLiteral("Kelvarin - Edit Invoice"), QStringLiteral("Enter Invoice number."))
            .answer(QStringLiteral("52"));
        prompts.expect(Prompt::Kind::Warning, QStringLiteral("Edit Bill")).textContains(QStringLiteral("Invoice # 52"))
            .press(QStringLiteral("&Yes"));
        w->editBill();
        QCOMPARE(prompts.pending(), 0);
    }
    QCOMPARE(w->AccEdit->text(), QStringLiteral("16"));
    QCOMPARE(utils->getWaiter(), QStringLiteral("Joe"));
    QCOMPARE(rows(t.db(), QStringLiteral("SELECT COUNT(*) FROM Journal WHERE MyNumber=52")), QStringList{"0"});
    QCOMPARE(w->VendListView->topLevelItemCount(), 1);
    QCOMPARE(w->VendListView->topLevelItem(0)->text(SaleLine::Code), QStringLiteral("SOUP"));
    QCOMPARE(w->reservedInvoiceNumber, 52);
    QCOMPARE(rows(t.db(), QStringLiteral("SELECT Info FROM Actions WHERE Action='EDIT BILL'")),
             QStringList{QStringLiteral("INV #: 52")});

    w->VendListView->clear();
    {
        ScriptedPrompts prompts;
        prompts.expect(Prompt::Kind::Text, QStringLiteral("Kelvarin - Edit Invoice")).answer(QStringLiteral("51"));
        prompts.expect(Prompt::Kind::Warning, QStringLiteral("Edit Bill")).press(QStringLiteral("&Yes"));
        w->editBill();
    }
    QCOMPARE(w->AccEdit->text(), QStringLiteral("13"));
    QCOMPARE(w->VendListView->topLevelItemCount(), 1);
    QCOMPARE(w->VendListView->topLevelItem(0)->text(SaleLine::Code), QStringLiteral("TEA"));
    QCOMPARE(w->reservedInvoiceNumber, 103);
    QCOMPARE(rows(t.db(), QStringLiteral("SELECT Status FROM Invoice WHERE MyNumber=51")), QStringList{"P"});
    QCOMPARE(rows(t.db(), QStringLiteral("SELECT Code FROM InvoiceItem WHERE InvoiceNumber=51")), QStringList{"BREAD"});
}

// Ctrl+F12 refused without the right to void invoices, with lines in the sale list, for a paid invoice,
// for one whose lines a day-end archived and at its confirmation; cancelled; a number without an invoice, a completed text that is no number and
// a voided invoice are reported and logged. The reset of the document numbers asks the same right and a
// confirmation, and is logged.
void TestSalesTables::editBillRefusals()
{
    QFETCH(Backend, backend);
    BUILD(t, backend);
    QVERIFY(exec(t.db(), QStringLiteral("UPDATE Journal SET Description='VI' WHERE MyNumber=53")));
    QVERIFY(exec(t.db(), QStringLiteral("UPDATE Journal SET CrossRef=7 WHERE MyNumber=54 AND Description='I'")));
    QVERIFY(exec(t.db(), QStringLiteral("UPDATE SysInfo SET SequenceNo=40")));
    TableWindow* w = m_window;
    {
        ScriptedPrompts prompts;
        prompts.expect(Prompt::Kind::Warning, QStringLiteral("Edit Bill"), QStringLiteral("You do not have the right to do this"));
        w->editBill();
        prompts.expect(Prompt::Kind::Warning, QStringLiteral("Reset Sequence"),
                       QStringLiteral("You do not have the right to do this"));
        w->resetSequence();
        QCOMPARE(prompts.pending(), 0);
    }
    QVERIFY(grantVoidRight(t.db()));
    {
        ScriptedPrompts prompts;
        prompts.expect(Prompt::Kind::Warning, QStringLiteral("Reset Sequence")).press(QStringLiteral("&No"));
        w->resetSequence();
        QCOMPARE(rows(t.db(), QStringLiteral("SELECT SequenceNo FROM SysInfo")), QStringList{"40"});
        prompts.expect(Prompt::Kind::Warning, QStringLiteral("Reset Sequence")).press(QStringLiteral("&Yes"));
        w->resetSequence();
        QCOMPARE(rows(t.db(), QStringLiteral("SELECT SequenceNo FROM SysInfo")), QStringList{"1"});
        QCOMPARE(prompts.pending(), 0);
    }
    QCOMPARE(rows(t.db(), QStringLiteral("SELECT Info FROM Actions WHERE Action='RESET SEQUENCE' ORDER BY id")),
             QStringList({"REFUSED: NO RIGHT", "DOCUMENT NUMBERS FROM 1"}));
    {
        // Paid: its receipt stands. Declined at the question: nothing changes either.
        ScriptedPrompts prompts;
        prompts.expect(Prompt::Kind::Text, QStringLiteral("Kelvarin - Edit Invoice")).answer(QStringLiteral("54"));
        prompts.expect(Prompt::Kind::Information, QStringLiteral("Notice"), QStringLiteral("Invoice # 54 is already paid"));
        w->editBill();
        prompts.expect(Prompt::Kind::Text, QStringLiteral("Kelvarin - Edit Invoice")).answer(QStringLiteral("50"));
        prompts.expect(Prompt::Kind::Warning, QStringLiteral("Edit Bill")).press(QStringLiteral("&No"));
        w->editBill();
        QCOMPARE(prompts.pending(), 0);
    }
    {
        // Unpaid, but a day-end has moved its lines to the archive: its bill would come back empty and
        // its 30.00 would go with the Journal row.
        QVERIFY(exec(t.db(), QStringLiteral("INSERT INTO InvoiceItemArchive (MyDate, InvoiceNumber, Quantity, Code, "
                                            "Price, Description) VALUES ('2024-05-14', 50, 1, 'STEAK', 30, 'Steak')")));
        ScriptedPrompts prompts;
        prompts.expect(Prompt::Kind::Text, QStringLiteral("Kelvarin - Edit Invoice")).answer(QStringLiteral("50"));
        prompts.expect(Prompt::Kind::Warning, QStringLiteral("Edit Bill")).press(QStringLiteral("&Yes"));
        prompts.expect(Prompt::Kind::Information, QStringLiteral("Notice"),
                       QStringLiteral("Invoice # 50 was closed by a cash-up and may no longer be edited"));
        w->editBill();
        QCOMPARE(prompts.pending(), 0);
        QCOMPARE(w->VendListView->topLevelItemCount(), 0);
    }
    QCOMPARE(rows(t.db(), QStringLiteral("SELECT MyNumber, Status FROM Invoice WHERE MyNumber IN (50, 54) ORDER BY MyNumber")),
             QStringList({"50|C", "54|C"}));
    QCOMPARE(rows(t.db(), QStringLiteral("SELECT COUNT(*) FROM Journal WHERE Description='I' AND MyNumber IN (50, 54)")),
             QStringList{"2"});
    QVERIFY(exec(t.db(), QStringLiteral("DELETE FROM Actions")));
    {
        auto* line = new ZqListItem(w->VendListView);
        w->VendListView->setCurrentItem(line);
        ScriptedPrompts prompts;
        prompts.expect(Prompt::Kind::Critical, QStringLiteral("Error"), QStringLiteral("PLEASE COMPLETE YOUR CURRENT ORDER FIRST"));
        w->editBill();
        w->VendListView->clear();
    }
    {
        ScriptedPrompts prompts;
        prompts.expect(Prompt::Kind::Text, QStringLiteral("Kelvarin - Edit Invoice")).cancel();
        w->editBill();
    }
    QCOMPARE(w->statusBar()->currentMessage(), QString());
    const QStringList numbers = {QStringLiteral("999"), QStringLiteral("51' OR '1'='1"), QStringLiteral("53")};
    for (const QString& number : numbers) {
        ScriptedPrompts prompts;
        prompts.expect(Prompt::Kind::Text, QStringLiteral("Kelvarin - Edit Invoice")).answer(number);
        prompts.expect(Prompt::Kind::Warning, QStringLiteral("Error"),
                       QStringLiteral("Could not find any matching Invoice # ") + number);
        w->editBill();
        QCOMPARE(w->statusBar()->currentMessage(), QString());
    }
    // The action log keeps its texts in capitals.
    QCOMPARE(rows(t.db(), QStringLiteral("SELECT Info FROM Actions WHERE Action='EDIT BILL' ORDER BY id")),
             QStringList({"INV #: 999", "INV #: 999 NOT FOUND", "INV #: 51' OR '1'='1", "INV #: 51' OR '1'='1 NOT FOUND",
                          "INV #: 53", "INV #: 53 NOT FOUND"}));
    QCOMPARE(rows(t.db(), QStringLiteral("SELECT Status FROM Invoice WHERE MyNumber IN (51, 53) ORDER BY MyNumber")),
             QStringList({"C", "C"}));
    QCOMPARE(w->VendListView->topLevelItemCount(), 0);
}

// Returns give goods back and the waiter cash-up shows a waiter's takings: without the Refunds or the
// CashUp right each is refused, like Edit Bill, and the refusal is logged. With the right, Returns
// asks for the invoice.
void TestSalesTables::returnsAndWaiterCashUpNeedRights()
{
    QFETCH(Backend, backend);
    BUILD(t, backend);
    // The right that guards voids is not theirs.
    QVERIFY(grantVoidRight(t.db()));
    QVERIFY(exec(t.db(), QStringLiteral("UPDATE Personel SET Refunds='N', CashUp='N' WHERE Name=:n"),
                 {{QStringLiteral("n"), kUser}}));
    TableWindow* w = m_window;
    {
        ScriptedPrompts prompts;
        prompts.expect(Prompt::Kind::Warning, QStringLiteral("Returns"), QStringLiteral("You do not have the right to do this"));
        w->editReturns();
        prompts.expect(Prompt::Kind::Warning, QStringLiteral("Waiter Cash Up"),
                       QStringLiteral("You do not have the right to do this"));
        w->waiterCashUp();
        QCOMPARE(prompts.pending(), 0);
    }
    QCOMPARE(rows(t.db(), QStringLiteral("SELECT Action, Info FROM Actions ORDER BY id")),
             QStringList({"RETURNS|REFUSED: NO RIGHT", "WAITER CASH UP|REFUSED: NO RIGHT"}));
    QVERIFY(exec(t.db(), QStringLiteral("UPDATE Personel SET Refunds='Y' WHERE Name=:n"), {{QStringLiteral("n"), kUser}}));
    {
        ScriptedPrompts prompts;
        prompts.expect(Prompt::Kind::Text, QStringLiteral("Kelvarin Returns")).answer(QString());
        w->editReturns();
        QCOMPARE(prompts.pending(), 0);
    }
}

KELVARIN_TEST_MAIN(TestSalesTables)
#include "tst_salestables.moc"
