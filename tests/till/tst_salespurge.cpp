/*
 * Tests the sales window's invoice lookup by number and its client purge and merge, on each of the
 * three database backends. Each test calls build() for a fresh schema with four clients and three
 * completed invoices, and may add one row of every document kind per account with addDocuments().
 * It then drives the window through ScriptedPrompts, which answers each expected box in order.
 * Results are checked through owners() for which accounts still own rows, actions() for the log,
 * and the window's fields. PurgeWindow counts calls to the hooks it overrides, so a test can
 * assert how often they ran.
 */
#include "ScriptedPrompts.h"
#include "Teardown.h"
#include "TestDatabase.h"
#include "TestMain.h"
#include "TestSql.h"

#include "core/Settings.h"
#include "core/SqlDialect.h"
#include "core/Utility.h"
#include "core/ZqListItem.h"
#include "mainwindow/Sales.h"

#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QStatusBar>
#include <QTabWidget>
#include <QTreeWidget>
#include <QtTest>

namespace {

using TestSql::exec;
using TestSql::rows;

// Set as utils->user in build() and used as the key suffix of the per-user VendPage setting: true
// gives the touch keypad prompt, false the keyboard text prompt.
const QString kUser = QStringLiteral("Sam");

// The window with the waiter keypad after a reset and the statement left out, counted instead.
class PurgeWindow : public Sales
{
public:
    using Sales::findInvoice;
    using Sales::payInvChanged;
    using Sales::Sales;

    // Read by the tests: purgeKeepsInvoices expects one waiter ask and one statement after a
    // confirmed purge, and invoiceFoundKeyboard expects at least one pay change.
    int waiterAsks = 0;
    int statements = 0;
    int payChanges = 0;

    // Only counted, so the waiter keypad that follows a till reset needs no scripted dialog.
    void guiWaiter() override { ++waiterAsks; }
    void viewStatement() override { ++statements; }
    // Counts the call, then still runs the base handler so the receipt page updates as it does in
    // the real window.
    void payInvChanged() override
    {
        ++payChanges;
        Sales::payInvChanged();
    }
};

// Returns false on a failed insert, so build() can stop at the first failure with its || chain.
bool addClient(const QSqlDatabase& db, int account, const QString& name)
{
    return exec(db, QStringLiteral("INSERT INTO Clients (AccountNumber, Name) VALUES (:a, :n)"),
                {{QStringLiteral("a"), account}, {QStringLiteral("n"), name}});
}

// A completed invoice on `account`, in the Journal; `paid` settles it with a receipt.
bool addInvoice(const QSqlDatabase& db, int invoice, int account, const QString& waiter, double amount, bool paid)
{
    // One binding map is passed to all three inserts. Worked example: invoice 61 for 15, paid,
    // gives x = 561. Its 'I' Journal row holds 15 with CrossRef 561, and its 'R' row is numbered
    // 561, holds -15 and points back with CrossRef 61. When unpaid, x is 0 and no 'R' row is
    // written.
    const Sql::Bindings values = {{QStringLiteral("n"), invoice},
                                  {QStringLiteral("a"), account},
                                  {QStringLiteral("w"), waiter},
                                  {QStringLiteral("m"), amount},
                                  {QStringLiteral("r"), -amount},
                                  {QStringLiteral("x"), paid ? invoice + 500 : 0}};
    // The && chain stops at the first failed insert, and the receipt row is written only when
    // `paid` is set.
    return exec(db,
                QStringLiteral("INSERT INTO Invoice (MyNumber, MyDate, AccountNumber, Status, Waiter) "
                               "VALUES (:n, '2024-01-10', :a, 'C', :w)"),
                values)
           && exec(db,
                   QStringLiteral("INSERT INTO Journal (AccountNumber, Description, MyDate, Amount, MyNumber, CrossRef) "
                                  "VALUES (:a, 'I', '2024-01-10', :m, :n, :x)"),
                   values)
           && (!paid
               || exec(db,
                       QStringLiteral("INSERT INTO Journal (AccountNumber, Description, MyDate, Amount, MyNumber, "
                                      "CrossRef) VALUES (:a, 'R', '2024-01-11', :r, :x, :n)"),
                       values));
}

// Account `account` with one of each kind of row a purge or merge meets.
bool addDocuments(const QSqlDatabase& db, int account, int invoice)
{
    // The invoice (40, unpaid) and the receipt share the number `invoice`, so the account owns an
    // Invoice row and a Journal row from addInvoice, plus one Receipt, JournalArchive, Interest
    // and DTRHistory row.
    const Sql::Bindings values = {{QStringLiteral("a"), account}, {QStringLiteral("n"), invoice}};
    return addInvoice(db, invoice, account, QStringLiteral("Mia"), 40, false)
           && exec(db,
                   QStringLiteral("INSERT INTO Receipt (MyNumber, MyDate, AccountNumber, CashAmount) "
                                  "VALUES (:n, '2024-01-12', :a, 5)"),
                   values)
           && exec(db,
                   QStringLiteral("INSERT INTO JournalArchive (AccountNumber, Description, MyDate, Amount, MyNumber) "
                                  "VALUES (:a, 'I', '2023-05-01', 9, :n)"),
                   values)
           && exec(db, QStringLiteral("INSERT INTO Interest (AccountNumber, MyDate, D30) VALUES (:a, '2024-01-31', 1)"),
                   values)
           && exec(db,
                   QStringLiteral("INSERT INTO DTRHistory (AccountNumber, InvoiceItemNumber, Code, DateDue) "
                                  "VALUES (:a, 1, 'X1', '2024-06-01')"),
                   values);
}

// The account numbers of every row of the tables a purge or merge touches, one line per table.
QStringList owners(const QSqlDatabase& db)
{
    // Worked example: after build() and addDocuments for 20 and 22, the Invoice line reads
    // "Invoice:20,20,22", from invoices 60 and 70 on account 20 and invoice 71 on account 22.
    QStringList out;
    // The table names come from this fixed list and go into the text with arg(), because a table
    // name cannot be bound as a parameter. Only accounts 20 and 22 are read, in order, so the
    // lines compare as plain strings.
    for (const char* table : {"Invoice", "Journal", "Receipt", "JournalArchive", "Interest", "DTRHistory", "Clients"}) {
        const QStringList found = rows(db, QStringLiteral("SELECT AccountNumber FROM %1 WHERE AccountNumber IN "
                                                          "(20, 22) ORDER BY AccountNumber")
                                               .arg(QLatin1String(table)));
        out << QLatin1String(table) + QLatin1Char(':') + found.join(QLatin1Char(','));
    }
    return out;
}

// The box of a purge or merge that failed: the missing table named, or the transaction refused.
void expectFailure(ScriptedPrompts& prompts, bool noTransaction)
{
    // With the window's transaction refused, the warning is matched by its title alone. Otherwise
    // its text must name JournalArchive, the table the test dropped.
    if (noTransaction)
        prompts.expect(Prompt::Kind::Warning, QStringLiteral("Kelvarin Error"));
    else
        prompts.expect(Prompt::Kind::Warning).textContains(QStringLiteral("JournalArchive"));
}

// Each row comes back as "Action|Info", the form the tests compare against, such as "PURGE
// CLIENT|ACC: 20".
QStringList actions(const QSqlDatabase& db)
{
    // The log keeps its texts upper-cased.
    return rows(db, QStringLiteral("SELECT Action, Info FROM Actions ORDER BY id"));
}

// Column 0 of each selected line, in the order selectedItems() returns them.
QStringList selectedNumbers(QTreeWidget* list)
{
    QStringList out;
    for (QTreeWidgetItem* line : list->selectedItems())
        out << line->text(0);
    return out;
}

} // namespace

// Paying an invoice by its number, and removing client accounts by purge and merge, on each of the
// three databases.
class TestSalesPurge : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // QtTest runs these around every data row of every test slot.
    void init();
    void cleanup();

    // Supplies the "backend" column that the test reads with QFETCH.
    void invoiceFoundKeyboard_data() { TestDatabase::addBackendRows(); }
    void invoiceFoundKeyboard();
    void invoiceNotFound_data();
    void invoiceNotFound();
    void invoicePaidTouch_data() { TestDatabase::addBackendRows(); }
    void invoicePaidTouch();

    void purgeRefusals_data();
    void purgeRefusals();
    void purgeKeepsInvoices_data() { TestDatabase::addBackendRows(); }
    void purgeKeepsInvoices();
    void mergeMovesDocuments_data() { TestDatabase::addBackendRows(); }
    void mergeMovesDocuments();
    void failureRollsBack_data();
    void failureRollsBack();

private:
    // Fills the schema and creates utils and the window. It returns false at the first step that
    // fails.
    bool build(const QSqlDatabase& db);

    // Created by build() and deleted in cleanup().
    PurgeWindow* m_window = nullptr;
};

void TestSalesPurge::init()
{
    settings = Settings::open();
    // Cleared so a setting written by an earlier row, such as VendPage set to true, does not carry
    // into the next one.
    settings->clear();
    // Action logging on, so actions() finds the entries the tests expect.
    Settings::write(QStringLiteral("/Global/LogActions"), true);
    // Keyboard mode by default. The touch tests set this to true themselves.
    Settings::write(QStringLiteral("/Personal/VendPage/") + kUser, false);
}

void TestSalesPurge::cleanup()
{
    // The window goes before utils, the reverse of build()'s order. Both pointers are nulled, so a
    // row that failed before build() finished deletes only what exists.
    delete m_window;
    m_window = nullptr;
    delete utils;
    utils = nullptr;
    Teardown::closeSettings();
}

bool TestSalesPurge::build(const QSqlDatabase& db)
{
    // Keeps account 1 and clients up to it, and rebuilds 20 to 23. Invoice 60 on 20 is open and
    // invoice 61 on 21 is paid, so its receipt is 561. Invoice 62 on 23 belongs to another waiter.
    if (!exec(db, QStringLiteral("DELETE FROM Clients WHERE AccountNumber > 1")) || !addClient(db, 20, "ANNA")
        || !addClient(db, 21, "BEN") || !addClient(db, 22, "CARL") || !addClient(db, 23, "DORA")
        || !addInvoice(db, 60, 20, QStringLiteral("Mia"), 25, false)
        || !addInvoice(db, 61, 21, QStringLiteral("Mia"), 15, true)
        || !addInvoice(db, 62, 23, QStringLiteral("Joe"), 30, false))
        return false;
    // utils is created only after the rows exist. If initClass fails, cleanup() still deletes it.
    utils = new Utility;
    if (!utils->initClass(false))
        return false;
    utils->user = kUser;
    // Built after utils->user is set.
    m_window = new PurgeWindow(nullptr, "sales");
    // The log is emptied last, so anything written while the window was built is not counted.
    // purgeRefusals expects the log to be exactly empty.
    return exec(db, QStringLiteral("DELETE FROM Actions"));
}

// QVERIFY returns from the calling function on failure, so the macro must be used directly in a
// test slot's body.
#define BUILD(var, backend)                                                                                          \
    KELVARIN_OPEN_SCHEMA(var, backend, true);                                                                          \
    QVERIFY(build(var.db()))

// Keyboard layout: the typed number makes the invoice's client current, opens the receipt page with the
// invoice chosen for payment, marks it in the documents and makes its waiter current.
void TestSalesPurge::invoiceFoundKeyboard()
{
    QFETCH(Backend, backend);
    BUILD(t, backend);
    PurgeWindow* w = m_window;
    {
        // The prompts object lives only for the call, so any box the call raises must be scripted
        // inside this block.
        ScriptedPrompts prompts;
        prompts.expect(Prompt::Kind::Text, QStringLiteral("Kelvarin"), QStringLiteral("Enter Invoice number."))
            .answer(QStringLiteral("60"));
        w->invoiceSearch();
    }
    // The typed number 60 leads to account 20, which owns invoice 60.
    QCOMPARE(w->AccEdit->text(), QStringLiteral("20"));
    QVERIFY(w->clientFound);
    QCOMPARE(utils->getAccountNumber(), 20);
    // The receipt page becomes the current tab.
    QCOMPARE(w->TabWidget2->currentWidget(), w->tab_4);
    QCOMPARE(selectedNumbers(w->PayListView), QStringList{QStringLiteral("60")});
    QVERIFY(w->payChanges > 0);
    QCOMPARE(selectedNumbers(w->InvoiceListView), QStringList{QStringLiteral("60")});
    QCOMPARE(utils->getWaiter(), QStringLiteral("Mia"));
    // The search is logged with the number typed.
    QVERIFY(actions(t.db()).contains(QStringLiteral("SEARCH FOR INVOICE|INV #: 60")));
}

void TestSalesPurge::invoiceNotFound_data()
{
    QTest::addColumn<Backend>("backend");
    QTest::addColumn<bool>("touch");
    QTest::addColumn<QString>("number");
    // The five cases: a number no invoice has; 561, which is the receipt of paid invoice 61, not
    // an invoice; a number containing quotes, which must match nothing and be echoed back as
    // typed; in touch mode, invoice 62 of another waiter; and a keypad closed with nothing
    // entered.
    const struct {
        const char* name;
        bool touch;
        const char* number;
    } cases[] = {
        {"no such invoice", false, "999"},
        {"receipt number, not an invoice", false, "561"},
        {"quote in the number", false, "60' OR '1'='1"},
        {"another waiter's invoice in touch mode", true, "62"},
        {"keypad closed empty", true, ""},
    };
    // Three backends times five cases gives fifteen rows.
    for (const Backend backend : {Backend::Sqlite, Backend::MariaDb, Backend::PostgreSql})
        for (const auto& c : cases)
            QTest::addRow("%s: %s", qPrintable(TestDatabase::backendName(backend)), c.name)
                << backend << c.touch << QString::fromLatin1(c.number);
}

// A number that matches no invoice (of this waiter, in touch mode) says so, logs it and changes nothing.
void TestSalesPurge::invoiceNotFound()
{
    QFETCH(Backend, backend);
    QFETCH(bool, touch);
    QFETCH(QString, number);
    BUILD(t, backend);
    PurgeWindow* w = m_window;
    Settings::write(QStringLiteral("/Personal/VendPage/") + kUser, touch);
    // The current waiter is the one who took invoices 60 and 61, so invoice 62 counts as another
    // waiter's.
    utils->setWaiter(QStringLiteral("Mia"));
    // Preset to 7 so the check below can prove that a failed lookup leaves the account field
    // alone.
    w->AccEdit->setText(QStringLiteral("7"));
    // Starts as true, so the !found check proves findInvoice returned false.
    bool found = true;
    {
        ScriptedPrompts prompts;
        if (touch)
            prompts.expectDialog(QStringLiteral("NumEntry"), keypadAnswer(number));
        else
            prompts.expect(Prompt::Kind::Text, QStringLiteral("Kelvarin")).answer(number);
        // The warning echoes the number exactly as entered, the empty entry included.
        prompts.expect(Prompt::Kind::Warning, QStringLiteral("Error"),
                       QStringLiteral("Could not find any matching Invoice # %1").arg(number));
        found = w->findInvoice();
    }
    QVERIFY(!found);
    QCOMPARE(w->AccEdit->text(), QStringLiteral("7"));
    QCOMPARE(w->statusBar()->currentMessage(), QString());
    // The second logged row holds the upper-cased text with the number in it.
    QCOMPARE(actions(t.db()).value(1), QStringLiteral("SEARCH FOR INVOICE|INV #: %1 NOT FOUND").arg(number).toUpper());
}

// Touch mode: the waiter's own invoice that is settled is refused and leaves no client current; an
// order in progress is refused before anything is asked; the keyboard's cancel finds nothing quietly.
void TestSalesPurge::invoicePaidTouch()
{
    QFETCH(Backend, backend);
    BUILD(t, backend);
    PurgeWindow* w = m_window;
    Settings::write(QStringLiteral("/Personal/VendPage/") + kUser, true);
    utils->setWaiter(QStringLiteral("Mia"));
    bool found = true;
    {
        ScriptedPrompts prompts;
        // Invoice 61 belongs to this waiter but is paid, so it is refused with a notice, not a
        // warning.
        prompts.expectDialog(QStringLiteral("NumEntry"), keypadAnswer(QStringLiteral("61")));
        prompts.expect(Prompt::Kind::Information, QStringLiteral("Notice"),
                       QStringLiteral("Invoice # 61 is already paid"));
        found = w->findInvoice();
    }
    QVERIFY(!found);
    QVERIFY(!w->clientFound);
    QCOMPARE(utils->getAccountNumber(), -1);
    // The till stays as if no client were chosen: the tab and the waiter field are disabled.
    QVERIFY(!w->tab->isEnabled());
    QVERIFY(!w->WaiterEdit->isEnabled());

    // A line in the vend list stands for an order in progress. Only the critical box is scripted,
    // so no keypad may open before the refusal.
    auto* line = new ZqListItem(w->VendListView);
    line->setText(0, QStringLiteral("1"));
    w->VendListView->setCurrentItem(line);
    {
        ScriptedPrompts prompts;
        prompts.expect(Prompt::Kind::Critical, QStringLiteral("Error"),
                       QStringLiteral("PLEASE COMPLETE YOUR CURRENT ORDER FIRST"));
        QVERIFY(!w->findInvoice());
    }
    // Cleared so the keyboard case below is not refused for the same reason.
    w->VendListView->clear();

    Settings::write(QStringLiteral("/Personal/VendPage/") + kUser, false);
    // A cancelled prompt must add no log row, so the count is taken before the call.
    const int logged = actions(t.db()).size();
    {
        ScriptedPrompts prompts;
        prompts.expect(Prompt::Kind::Text, QStringLiteral("Kelvarin")).cancel();
        QVERIFY(!w->findInvoice());
    }
    QCOMPARE(actions(t.db()).size(), logged);
    QCOMPARE(w->statusBar()->currentMessage(), QString());
}

void TestSalesPurge::purgeRefusals_data()
{
    QTest::addColumn<Backend>("backend");
    QTest::addColumn<int>("account");
    QTest::addColumn<QString>("message");
    for (const Backend backend : {Backend::Sqlite, Backend::MariaDb, Backend::PostgreSql}) {
        const QString name = TestDatabase::backendName(backend);
        // -1 means no client is selected and 1 is the CASH account; both are refused with a
        // warning. Account 20 with an empty message selects the confirmation path, answered No.
        QTest::addRow("%s: no client", qPrintable(name))
            << backend << -1 << QStringLiteral("There is no Client selected, purge impossible !");
        QTest::addRow("%s: cash account", qPrintable(name))
            << backend << 1 << QStringLiteral("You may not purge the CASH account !");
        QTest::addRow("%s: answered No", qPrintable(name)) << backend << 20 << QString();
    }
}

// Refused or cancelled, a purge deletes nothing.
void TestSalesPurge::purgeRefusals()
{
    QFETCH(Backend, backend);
    QFETCH(int, account);
    QFETCH(QString, message);
    BUILD(t, backend);
    QVERIFY(addDocuments(t.db(), 20, 70));
    const QStringList before = owners(t.db());
    // The CASH row is snapshotted on its own, because owners() reads only accounts 20 and 22.
    const QStringList cashRows = rows(t.db(), QStringLiteral("SELECT AccountNumber, Name FROM Clients WHERE AccountNumber=1"));
    utils->setDetails(account);
    {
        ScriptedPrompts prompts;
        // An empty message means the purge gets as far as asking for confirmation; "No" is
        // followed by an "Operation cancelled" notice.
        if (message.isEmpty()) {
            prompts.expect(Prompt::Kind::Information, QStringLiteral("Purge Client"),
                           QStringLiteral("Confirm that you will purge Client number 20"))
                .press(QStringLiteral("&No"));
            prompts.expect(Prompt::Kind::Information, QStringLiteral("Purge Client"),
                           QStringLiteral("Operation cancelled"));
        } else {
            prompts.expect(Prompt::Kind::Warning, QStringLiteral("Kelvarin - Purge Client"), message);
        }
        m_window->purgeClient();
    }
    QCOMPARE(owners(t.db()), before);
    QCOMPARE(rows(t.db(), QStringLiteral("SELECT AccountNumber, Name FROM Clients WHERE AccountNumber=1")), cashRows);
    // A refused or cancelled purge logs nothing.
    QCOMPARE(actions(t.db()), QStringList());
}

// A purge deletes the account's receipts, ledger, archived ledger and client row, keeps its invoices,
// interest and renewal rows under the old number, leaves other accounts alone and resets the till.
void TestSalesPurge::purgeKeepsInvoices()
{
    QFETCH(Backend, backend);
    BUILD(t, backend);
    PurgeWindow* w = m_window;
    QVERIFY(addDocuments(t.db(), 20, 70));
    QVERIFY(addDocuments(t.db(), 22, 71));
    utils->setDetails(20);
    {
        ScriptedPrompts prompts;
        // The confirmation gets "Yes", and the offer to print a statement first also gets "Yes",
        // which the statements counter records.
        prompts.expect(Prompt::Kind::Information, QStringLiteral("Purge Client")).press(QStringLiteral("&Yes"));
        prompts.expect(Prompt::Kind::Information, QStringLiteral("Purge Client"),
                       QStringLiteral("Do you wish to print a statement first ?"))
            .press(QStringLiteral("&Yes"));
        w->purgeClient();
    }
    QCOMPARE(w->statements, 1);
    // Account 20 loses its Journal, Receipt, JournalArchive and Clients rows. It keeps both
    // invoices (60, 70), its Interest row and its DTRHistory row. Account 22 is untouched.
    QCOMPARE(owners(t.db()), (QStringList{
                                 QStringLiteral("Invoice:20,20,22"),
                                 QStringLiteral("Journal:22"),
                                 QStringLiteral("Receipt:22"),
                                 QStringLiteral("JournalArchive:22"),
                                 QStringLiteral("Interest:20,22"),
                                 QStringLiteral("DTRHistory:20,22"),
                                 QStringLiteral("Clients:22"),
                             }));
    QCOMPARE(actions(t.db()), QStringList{QStringLiteral("PURGE CLIENT|ACC: 20")});
    // The till is reset: no account is current and the waiter is asked for once.
    QCOMPARE(utils->getAccountNumber(), -1);
    QCOMPARE(w->waiterAsks, 1);
}

// Merge in two steps: the old client, then the new one. The same client twice is refused and "Ok" keeps
// the old account for another try; the merge moves the documents and deletes the old client.
void TestSalesPurge::mergeMovesDocuments()
{
    QFETCH(Backend, backend);
    BUILD(t, backend);
    PurgeWindow* w = m_window;
    QVERIFY(addDocuments(t.db(), 20, 70));
    QVERIFY(addDocuments(t.db(), 22, 71));

    // Stands in for choosing a client on screen. It sets the utils details, the found flag and the
    // account field together.
    const auto choose = [w](int account) {
        utils->setDetails(account);
        w->clientFound = true;
        w->AccEdit->setText(QString::number(account));
    };

    // Nobody chosen: refused, no merge under way.
    {
        ScriptedPrompts prompts;
        prompts.expect(Prompt::Kind::Warning, QStringLiteral("Merge Clients"),
                       QStringLiteral("You must first select the old client you are going to merge from"));
        w->mergeClient();
    }
    // -1 means no merge is under way.
    QCOMPARE(w->mergeAccount, -1);

    choose(20);
    {
        ScriptedPrompts prompts;
        prompts.expect(Prompt::Kind::Information, QStringLiteral("Merge Clients"),
                       QStringLiteral("Now select the new client\nthen select Merge Clients again"))
            .press(QStringLiteral("Ok"));
        // The first call records 20 as the old account. The second call, still on 20, is refused,
        // and "Ok" keeps 20 for another try.
        w->mergeClient();
        prompts.expect(Prompt::Kind::Warning, QStringLiteral("Merge Clients"),
                       QStringLiteral("You have not selected a valid new client. Try again."))
            .press(QStringLiteral("Ok"));
        w->mergeClient();
    }
    QCOMPARE(w->mergeAccount, 20);

    choose(22);
    {
        ScriptedPrompts prompts;
        prompts.expect(Prompt::Kind::Information, QStringLiteral("Merge Clients"),
                       QStringLiteral("Confirm that you will merge Account number 20\nto this new client ?"))
            .press(QStringLiteral("&Yes"));
        // With 22 chosen, "Yes" moves the documents of 20 to 22 and ends the merge.
        w->mergeClient();
    }
    QCOMPARE(w->mergeAccount, -1);
    // Account 22 now owns invoices 60, 70 and 71 and the Journal, Receipt and archive rows of both
    // accounts. Interest and DTRHistory rows stay under 20, and the client row of 20 is gone.
    QCOMPARE(owners(t.db()), (QStringList{
                                 QStringLiteral("Invoice:22,22,22"),
                                 QStringLiteral("Journal:22,22,22"),
                                 QStringLiteral("Receipt:22,22"),
                                 QStringLiteral("JournalArchive:22,22"),
                                 QStringLiteral("Interest:20,22"),
                                 QStringLiteral("DTRHistory:20,22"),
                                 QStringLiteral("Clients:22"),
                             }));
    QCOMPARE(actions(t.db()), QStringList{QStringLiteral("MERGE CLIENTS|ACC: 20 TO 22")});
    QCOMPARE(w->statusBar()->currentMessage(), QString());

    // "Cancel" on the refusal ends the merge.
    choose(22);
    {
        ScriptedPrompts prompts;
        prompts.expect(Prompt::Kind::Information, QStringLiteral("Merge Clients")).press(QStringLiteral("Ok"));
        // 22 becomes the old account. Calling again with the same client and pressing "Cancel" on
        // the refusal ends the merge.
        w->mergeClient();
        prompts.expect(Prompt::Kind::Warning, QStringLiteral("Merge Clients")).press(QStringLiteral("Cancel"));
        prompts.expect(Prompt::Kind::Information, QStringLiteral("Merge Clients"), QStringLiteral("Operation cancelled"));
        w->mergeClient();
    }
    QCOMPARE(w->mergeAccount, -1);

    // The CASH account, which every till sells on, is never merged away.
    choose(1);
    {
        ScriptedPrompts prompts;
        prompts.expect(Prompt::Kind::Warning, QStringLiteral("Merge Clients"),
                       QStringLiteral("You may not merge away the CASH account !"));
        w->mergeClient();
        // Nothing is pending, so the CASH refusal came at the first step and no further box
        // followed.
        QCOMPARE(prompts.pending(), 0);
    }
    QCOMPARE(w->mergeAccount, -1);
    // The CASH client row still exists.
    QCOMPARE(TestSql::rows(t.db(), QStringLiteral("SELECT Name FROM Clients WHERE AccountNumber=1")).size(), 1);
}

void TestSalesPurge::failureRollsBack_data()
{
    QTest::addColumn<Backend>("backend");
    QTest::addColumn<bool>("merge");
    QTest::addColumn<bool>("noTransaction");
    for (const Backend backend : {Backend::Sqlite, Backend::MariaDb, Backend::PostgreSql}) {
        QTest::addRow("%s: purge", qPrintable(TestDatabase::backendName(backend))) << backend << false << false;
        // On every backend, dropping JournalArchive makes a purge or merge fail part-way through.
        QTest::addRow("%s: merge", qPrintable(TestDatabase::backendName(backend))) << backend << true << false;
    }
    // SQLite refuses to begin a transaction inside another one.
    QTest::addRow("sqlite: purge without its transaction") << Backend::Sqlite << false << true;
    // These rows exist only for SQLite, where a transaction already open on the window's
    // connection makes its own BEGIN fail.
    QTest::addRow("sqlite: merge without its transaction") << Backend::Sqlite << true << true;
}

// A table that cannot be written part-way through, or a transaction that cannot be begun: the error
// is shown and every table is left as it was, the account included. Without their transaction the
// statements never run one by one.
void TestSalesPurge::failureRollsBack()
{
    QFETCH(Backend, backend);
    QFETCH(bool, merge);
    QFETCH(bool, noTransaction);
    BUILD(t, backend);
    PurgeWindow* w = m_window;
    QVERIFY(addDocuments(t.db(), 20, 70));
    QVERIFY(addDocuments(t.db(), 22, 71));
    // The BEGIN runs on utils->db(), the window's connection, so the window cannot start its own
    // transaction. Otherwise the archive table is dropped through the test's connection.
    if (noTransaction)
        QVERIFY(TestSql::ddl(utils->db(), QStringLiteral("BEGIN")));
    else
        QVERIFY(TestSql::ddl(t.db(), QStringLiteral("DROP TABLE JournalArchive")));
    // The JournalArchive line is left out, so the before and after snapshots hold the same lines
    // whether or not that table exists.
    const auto ownersLeft = [&t]() {
        QStringList out = owners(t.db());
        out.removeIf([](const QString& line) { return line.startsWith(QLatin1String("JournalArchive:")); });
        return out;
    };
    const QStringList before = ownersLeft();
    {
        ScriptedPrompts prompts;
        if (merge) {
            utils->setDetails(20);
            // This merge skips the choose() helper: setDetails alone marks the old account 20,
            // then the new account 22.
            prompts.expect(Prompt::Kind::Information, QStringLiteral("Merge Clients")).press(QStringLiteral("Ok"));
            w->mergeClient();
            utils->setDetails(22);
            prompts.expect(Prompt::Kind::Information, QStringLiteral("Merge Clients")).press(QStringLiteral("&Yes"));
            expectFailure(prompts, noTransaction);
            w->mergeClient();
        } else {
            utils->setDetails(20);
            // "Yes" confirms the purge and "No" declines the statement, so the failure box comes
            // next.
            prompts.expect(Prompt::Kind::Information, QStringLiteral("Purge Client")).press(QStringLiteral("&Yes"));
            prompts.expect(Prompt::Kind::Information, QStringLiteral("Purge Client")).press(QStringLiteral("&No"));
            expectFailure(prompts, noTransaction);
            w->purgeClient();
        }
    }
    // Ends the transaction the test opened, before the tables are read back.
    if (noTransaction)
        QVERIFY(TestSql::ddl(utils->db(), QStringLiteral("COMMIT")));
    // Every remaining table is unchanged, account 20's rows included.
    QCOMPARE(ownersLeft(), before);
    // A failed merge still leaves no merge under way.
    QCOMPARE(w->mergeAccount, -1);
    QCOMPARE(w->statusBar()->currentMessage(), QString());
}

KELVARIN_TEST_MAIN(TestSalesPurge)
#include "tst_salespurge.moc"
