/*
 * Qt Test suite that drives the supplier dialog through its child widgets, found by object name,
 * on every backend that TestDatabase::addBackendRows supplies. Each test opens a schema, calls
 * open() to start services and build the dialog, and fills in fields. Before each button click it
 * scripts the message boxes the click should raise, then checks the list, the Supply table and the
 * logged actions. init empties the settings before each test. cleanup destroys the dialog, stops
 * services, closes settings and fails if a wait cursor was left behind.
 */
#include "BackOfficeTest.h"
#include "ScriptedPrompts.h"
#include "Teardown.h"
#include "TestDatabase.h"
#include "TestMain.h"
#include "TestSql.h"

#include "catalogue/Supplier.h"
#include "core/Settings.h"
#include "core/Utility.h"

#include <QLineEdit>
#include <QTextEdit>
#include <QTreeWidget>
#include <QtTest>

#include <memory>

using namespace BackOfficeTest;
using Kind = Prompt::Kind;

// The supplier dialog through its own widgets on each database: add, update and delete with their
// confirmations and log rows, names with quotes and backslashes, notes over several lines, and two
// suppliers of the same name.
class TestSupplier : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs before each test function, so every test starts from an empty settings store.
    void init();
    void cleanup();

    void addUpdateDelete_data() { TestDatabase::addBackendRows(); }
    void addUpdateDelete();
    void sameNameTwice_data() { TestDatabase::addBackendRows(); }
    void sameNameTwice();
    void refusals();
    void overlongFieldsRefused_data() { TestDatabase::addBackendRows(); }
    void overlongFieldsRefused();

private:
    Supplier* open();
    void answerYes(const char* title, const char* button);
    // Holds the dialog that open() builds and that cleanup destroys. Calling open() again replaces
    // and destroys the earlier dialog.
    std::unique_ptr<Supplier> dialog;
};

void TestSupplier::init()
{
    settings = Settings::open();
    settings->clear();
}

void TestSupplier::cleanup()
{
    // The dialog is destroyed first, before services stop and settings close, which reverses the
    // order open() sets them up.
    dialog.reset();
    stopServices();
    Teardown::closeSettings();
    // Fails the test if an operation set a wait cursor and did not restore it.
    QVERIFY(Teardown::noWaitCursorLeft());
}

Supplier* TestSupplier::open()
{
    // Returns null when services cannot start. Each caller checks the pointer with QVERIFY, so the
    // test stops there instead of touching a missing dialog.
    if (!startServices())
        return nullptr;
    dialog.reset(new Supplier(nullptr));
    return dialog.get();
}

void TestSupplier::answerYes(const char* title, const char* button)
{
    // The prompt must be scripted before the click, because the dialog asks while the click is
    // being handled. Only the kind and title are checked here, not the message text.
    ScriptedPrompts prompts;
    prompts.expect(Kind::Information, QLatin1String(title)).press(QStringLiteral("&Yes"));
    click(dialog.get(), button);
}

void TestSupplier::addUpdateDelete()
{
    QFETCH(Backend, backend);
    KELVARIN_OPEN_SCHEMA(t, backend, true);
    Supplier* d = open();
    QVERIFY(d);
    auto* list = child<QTreeWidget>(d, "ListView4");

    // The quote and backslash check that the name reaches SQL and the confirmation text intact.
    child<QLineEdit>(d, "LineEdit1")->setText(QStringLiteral("o'Neil \\ sons"));
    child<QLineEdit>(d, "LineEdit2")->setText(QStringLiteral("Pat"));
    child<QLineEdit>(d, "lineEdit5")->setText(QStringLiteral("pat@example.test"));
    child<QLineEdit>(d, "LineEdit7")->setText(QStringLiteral("021 555"));
    child<QTextEdit>(d, "TextEdit1")->setPlainText(QStringLiteral("deliver mondays\nback door"));
    child<QTextEdit>(d, "TextEdit2")->setPlainText(QStringLiteral("PO Box 1\nTown"));
    {
        ScriptedPrompts prompts;
        // The confirmation quotes the name as typed, still in mixed case.
        prompts
            .expect(Kind::Information, QStringLiteral("Add Supplier"),
                    QStringLiteral("Confirm that you will add o'Neil \\ sons\nto the list of suppliers with the "
                                   "details shown."))
            .press(QStringLiteral("&Yes"));
        click(d, "PushButton1");
    }
    child<QLineEdit>(d, "LineEdit1")->setText(QStringLiteral("Acme"));
    answerYes("Add Supplier", "PushButton1");
    // Names are shown upper-cased. ACME is listed first although it was added second, so the list
    // is ordered by name.
    QCOMPARE(column(list, 0), QStringList({QStringLiteral("ACME"), QStringLiteral("O'NEIL \\ SONS")}));
    // Every stored field is upper-cased, and the line breaks in notes and postal address are kept.
    QCOMPARE(TestSql::rows(t.db(), QStringLiteral("SELECT Contact, Email, Tel, Notes, PostalAddr FROM Supply "
                                                  "WHERE Company=:c"),
                           {{QStringLiteral("c"), QStringLiteral("O'NEIL \\ SONS")}}),
             QStringList({QStringLiteral("PAT|PAT@EXAMPLE.TEST|021 555|DELIVER MONDAYS\nBACK DOOR|PO BOX 1\nTOWN")}));

    // Picking the supplier brings the notes back over two lines.
    child<QTextEdit>(d, "TextEdit1")->clear();
    pick(list, QStringLiteral("O'NEIL \\ SONS"));
    // pick only makes the row current, so supplierSelected is called directly to load its fields
    // into the widgets.
    d->supplierSelected(list->currentItem());
    QCOMPARE(child<QTextEdit>(d, "TextEdit1")->toPlainText(), QStringLiteral("DELIVER MONDAYS\nBACK DOOR"));
    QCOMPARE(child<QLineEdit>(d, "LineEdit2")->text(), QStringLiteral("PAT"));

    // Update by the old name, to a new one.
    child<QLineEdit>(d, "LineEdit1")->setText(QStringLiteral("O'Neil & daughters"));
    {
        ScriptedPrompts prompts;
        // The update prompt names the selected supplier's old name, not the new name typed in
        // LineEdit1.
        prompts
            .expect(Kind::Information, QStringLiteral("Update Supplier"),
                    QStringLiteral("Confirm that you will update O'NEIL \\ SONS\n in the list of suppliers with the "
                                   "details shown."))
            .press(QStringLiteral("&Yes"));
        click(d, "PushButton4");
    }
    // The row is renamed in place: the list still holds two entries.
    QCOMPARE(column(list, 0), QStringList({QStringLiteral("ACME"), QStringLiteral("O'NEIL & DAUGHTERS")}));

    pick(list, QStringLiteral("O'NEIL & DAUGHTERS"));
    answerYes("Delete Supplier", "PushButton3");
    QCOMPARE(TestSql::rows(t.db(), QStringLiteral("SELECT Company FROM Supply")), QStringList({QStringLiteral("ACME")}));
    // Each confirmed operation writes one log row. The update logs the old name and the delete
    // logs the new one.
    QCOMPARE(actions(t.db()), QStringList({QStringLiteral("SUPPLIERS|ADDED O'NEIL \\ SONS|0"),
                                           QStringLiteral("SUPPLIERS|ADDED ACME|0"),
                                           QStringLiteral("SUPPLIERS|UPDATED O'NEIL \\ SONS|0"),
                                           QStringLiteral("SUPPLIERS|DELETED O'NEIL & DAUGHTERS|0")}));
}

void TestSupplier::sameNameTwice()
{
    QFETCH(Backend, backend);
    KELVARIN_OPEN_SCHEMA(t, backend, true);
    // Two rows share the company ACME and differ only by contact.
    for (const char* contact : {"ANN", "BOB"})
        QVERIFY(TestSql::exec(t.db(), QStringLiteral("INSERT INTO Supply (Company, Contact) VALUES ('ACME', :c)"),
                              {{QStringLiteral("c"), QLatin1String(contact)}}));
    // A row written by an older version on SQLite: the line break stored as backslash and "n".
    QVERIFY(TestSql::exec(t.db(), QStringLiteral("INSERT INTO Supply (Company, Notes) VALUES ('ZED', :n)"),
                          {{QStringLiteral("n"), QStringLiteral("ONE\\nTWO")}}));
    Supplier* d = open();
    QVERIFY(d);
    auto* list = child<QTreeWidget>(d, "ListView4");
    // Both ACME rows appear, so the list holds three entries and not two.
    QCOMPARE(list->topLevelItemCount(), 3);
    pick(list, QStringLiteral("ZED"));
    d->supplierSelected(list->currentItem());
    // The stored backslash-n pair is turned back into a real line break when the supplier is
    // loaded.
    QCOMPARE(child<QTextEdit>(d, "TextEdit1")->toPlainText(), QStringLiteral("ONE\nTWO"));

    pick(list, QStringLiteral("ACME"));
    answerYes("Delete Supplier", "PushButton3");
    // Deleting the picked ACME removes only one of the two rows.
    QCOMPARE(TestSql::rows(t.db(), QStringLiteral("SELECT Company FROM Supply ORDER BY Company")),
             QStringList({QStringLiteral("ACME"), QStringLiteral("ZED")}));
    QCOMPARE(column(list, 0), QStringList({QStringLiteral("ACME"), QStringLiteral("ZED")}));
}

void TestSupplier::refusals()
{
    // Runs on SQLite only; it checks dialog behaviour, not backend differences.
    KELVARIN_OPEN_SCHEMA(t, Backend::Sqlite, true);
    QVERIFY(TestSql::exec(t.db(), QStringLiteral("INSERT INTO Supply (Company, Email, Cell) VALUES ('ACME', 'A@B', '082')")));
    Supplier* d = open();
    QVERIFY(d);
    {
        ScriptedPrompts prompts;
        // With no supplier selected, Update and Delete each warn once, in that order, and press(0)
        // dismisses each warning.
        prompts.expect(Kind::Warning, QStringLiteral("Update Supplier"),
                       QStringLiteral("You have not selected a valid supplier. Try again."))
            .press(0);
        prompts.expect(Kind::Warning, QStringLiteral("Delete Supplier"),
                       QStringLiteral("You have not selected a valid supplier. Try again."))
            .press(0);
        click(d, "PushButton4");
        click(d, "PushButton3");
    }
    pick(child<QTreeWidget>(d, "ListView4"), QStringLiteral("ACME"));
    d->supplierSelected(child<QTreeWidget>(d, "ListView4")->currentItem());
    // For each of Add, Update and Delete, answering No to the confirmation brings an "Operation
    // cancelled" notice instead of a write.
    for (const char* button : {"PushButton1", "PushButton4", "PushButton3"}) {
        ScriptedPrompts prompts;
        prompts.expect(Kind::Information).press(QStringLiteral("&No"));
        prompts.expect(Kind::Information, QString(), QStringLiteral("Operation cancelled")).press(0);
        click(d, button);
    }
    // All three refusals leave the single row in place and log nothing.
    QCOMPARE(TestSql::count(t.db(), QStringLiteral("Supply")), 1);
    QVERIFY(actions(t.db()).isEmpty());
    // Clear keeps Email and Cell.
    click(d, "PushButton2");
    QCOMPARE(child<QLineEdit>(d, "LineEdit1")->text(), QString());
    QCOMPARE(child<QLineEdit>(d, "lineEdit5")->text(), QStringLiteral("A@B"));
    QCOMPARE(child<QLineEdit>(d, "lineEdit6")->text(), QStringLiteral("082"));
}

// A field longer than its column is refused with a message before anything is asked or written, on
// every database alike (SQLite would keep it, MariaDB and PostgreSQL refuse the statement); the line
// fields take no more than their column holds.
void TestSupplier::overlongFieldsRefused()
{
    QFETCH(Backend, backend);
    KELVARIN_OPEN_SCHEMA(t, backend, true);
    Supplier* d = open();
    QVERIFY(d);
    child<QLineEdit>(d, "LineEdit1")->setText(QStringLiteral("Acme"));
    child<QTextEdit>(d, "TextEdit1")->setPlainText(QStringLiteral("back door"));
    answerYes("Add Supplier", "PushButton1");

    child<QLineEdit>(d, "LineEdit2")->setText(QString(70, QLatin1Char('c')));
    // The contact field accepts at most 64 characters, so 70 typed become 64.
    QCOMPARE(child<QLineEdit>(d, "LineEdit2")->text().size(), 64);
    child<QTextEdit>(d, "TextEdit1")->setPlainText(QString(300, QLatin1Char('n')));
    child<QLineEdit>(d, "LineEdit1")->setText(QStringLiteral("Best"));
    {
        ScriptedPrompts prompts;
        // Only the warning is scripted: notes of 300 characters are refused before any
        // confirmation is asked.
        prompts.expect(Kind::Warning, QStringLiteral("Add Supplier"),
                       QStringLiteral("Notes may hold at most 255 characters, not 300."));
        click(d, "PushButton1");
    }
    pick(child<QTreeWidget>(d, "ListView4"), QStringLiteral("ACME"));
    // 256 characters is one over the 255 limit for the collection address.
    child<QTextEdit>(d, "TextEdit3")->setPlainText(QString(256, QLatin1Char('a')));
    // Clearing the notes leaves the address as the only field over its limit, so the update
    // warning names it.
    child<QTextEdit>(d, "TextEdit1")->clear();
    {
        ScriptedPrompts prompts;
        prompts.expect(Kind::Warning, QStringLiteral("Update Supplier"),
                       QStringLiteral("Collection Address may hold at most 255 characters, not 256."));
        click(d, "PushButton4");
    }
    // The row still holds what the first add wrote, with an empty contact and no address. Neither
    // refused click changed it.
    QCOMPARE(TestSql::rows(t.db(), QStringLiteral("SELECT Company, Contact, Notes, PhysicalAddr FROM Supply")),
             QStringList({QStringLiteral("ACME||BACK DOOR|")}));
    // Only the first add reached the log.
    QCOMPARE(actions(t.db()), QStringList({QStringLiteral("SUPPLIERS|ADDED ACME|0")}));
}

// Builds the test executable's entry point for this class.
KELVARIN_TEST_MAIN(TestSupplier)
#include "tst_supplier.moc"
