/*
 * Drives the departments editor through its named child widgets on each backend row, then reads
 * the Departments, Inventory and Compositions tables and the action log back with SQL to check
 * what each button wrote. Each test opens a fresh schema, seeds rows with the helpers below and
 * only then calls open(), which starts the services and builds the dialog. Boxes the dialog raises
 * are scripted in ScriptedPrompts blocks, each expectation naming the kind, title and text it must
 * see and the button that answers it. The block's scope marks which clicks may raise which boxes.
 * cleanup() takes things down in the reverse order: the dialog, then the services, then the
 * settings.
 */
#include "BackOfficeTest.h"
#include "ScriptedPrompts.h"
#include "Teardown.h"
#include "TestDatabase.h"
#include "TestMain.h"
#include "TestSql.h"

#include "catalogue/DepTable.h"
#include "core/Settings.h"
#include "core/Utility.h"

#include <QCheckBox>
#include <QImage>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>

#include <memory>

using namespace BackOfficeTest;
using Kind = Prompt::Kind;

// The departments editor through its own widgets on each database: new (with the duplicate check in
// any letter case), update (a rename carries the items and compositions along), delete, the rank moves
// and their refusals, the printer boxes and the picture.
class TestDepTable : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Opens the settings store and empties it, so nothing an earlier test stored reaches the next
    // dialog.
    void init();
    // Destroys the dialog before the services it was built on are stopped, closes the settings,
    // and fails the test if a wait cursor is still set.
    void cleanup();

    // Each _data slot adds one row per backend, so the matching test runs once on every database
    // TestDatabase offers.
    void newDepartments_data() { TestDatabase::addBackendRows(); }
    void newDepartments();
    void renameMovesItemsAndCompositions_data() { TestDatabase::addBackendRows(); }
    void renameMovesItemsAndCompositions();
    void deleteOne_data() { TestDatabase::addBackendRows(); }
    void deleteOne();
    void ranks_data() { TestDatabase::addBackendRows(); }
    void ranks();
    void cancelWritesNothing_data() { TestDatabase::addBackendRows(); }
    void cancelWritesNothing();
    void pictureAndClear();

private:
    // Returns null when the services fail to start, and every caller checks this with QVERIFY
    // before touching a widget.
    DepTable* open();
    // Owns the dialog for the length of one test; reset in cleanup before the services stop.
    std::unique_ptr<DepTable> dialog;
};

namespace {

// Writes a department row straight into the table, bypassing the dialog, with an empty image and
// printer 0 unless one is given. QVERIFY inside a void helper only returns from the helper, so a
// failed insert is reported while the caller goes on.
void addDepartment(const QSqlDatabase& db, const QString& name, int rank, int printer = 0)
{
    QVERIFY(TestSql::exec(db,
                          QStringLiteral("INSERT INTO Departments (Department, Rank, Image, Printer) "
                                         "VALUES (:d, :r, '', :p)"),
                          {{QStringLiteral("d"), name}, {QStringLiteral("r"), rank}, {QStringLiteral("p"), printer}}));
}

// Each item's description is its own code; only its department matters to these tests.
void addItem(const QSqlDatabase& db, const QString& code, const QString& department)
{
    QVERIFY(TestSql::exec(db, QStringLiteral("INSERT INTO Inventory (Code, Description, Department) VALUES (:c, :c, :d)"),
                          {{QStringLiteral("c"), code}, {QStringLiteral("d"), department}}));
}

// One "name|rank|printer" string per department, ordered by rank and then by name, which is the
// shape every comparison below uses.
QStringList departments(const QSqlDatabase& db)
{
    return TestSql::rows(db, QStringLiteral("SELECT Department, Rank, Printer FROM Departments ORDER BY Rank, "
                                            "Department"));
}

} // namespace

void TestDepTable::init()
{
    settings = Settings::open();
    settings->clear();
}

void TestDepTable::cleanup()
{
    dialog.reset();
    stopServices();
    Teardown::closeSettings();
    QVERIFY(Teardown::noWaitCursorLeft());
}

DepTable* TestDepTable::open()
{
    if (!startServices())
        return nullptr;
    // reset deletes any dialog left by an earlier open() in the same test.
    dialog.reset(new DepTable(nullptr, nullptr, false, {}));
    return dialog.get();
}

void TestDepTable::newDepartments()
{
    QFETCH(Backend, backend);
    // Declares t, whose db() connection the checks below read.
    KELVARIN_OPEN_SCHEMA(t, backend, true);
    DepTable* d = open();
    QVERIFY(d);
    auto* name = child<QLineEdit>(d, "DepartmentEdit");
    auto* list = child<QTreeWidget>(d, "ListView");

    // The first department gets rank 0, the next one past the highest; names are stored upper-cased.
    name->setText(QStringLiteral("drinks"));
    // checkBox2 alone gives printer 2. It stays ticked for the next department, so with checkBox1
    // as well that one gets 3, as the comparison below shows.
    child<QCheckBox>(d, "checkBox2")->setChecked(true);
    click(d, "NewButton");
    // The quote and backslash check that the name is stored and shown exactly as typed apart from
    // upper-casing.
    name->setText(QStringLiteral("Fish 'n\\ Chips"));
    child<QCheckBox>(d, "checkBox1")->setChecked(true);
    click(d, "NewButton");
    // DRINKS takes rank 0 on the empty table and FISH takes 1, one past the highest.
    QCOMPARE(departments(t.db()), QStringList({QStringLiteral("DRINKS|0|2"), QStringLiteral("FISH 'N\\ CHIPS|1|3")}));
    QCOMPARE(column(list, 0), QStringList({QStringLiteral("DRINKS"), QStringLiteral("FISH 'N\\ CHIPS")}));
    // Column 3 of the list shows the printer number stored for each row.
    QCOMPARE(column(list, 3), QStringList({QStringLiteral("2"), QStringLiteral("3")}));
    // The new department is the selected one, shown in the fields.
    QCOMPARE(list->currentItem()->text(0), QStringLiteral("FISH 'N\\ CHIPS"));
    QCOMPARE(name->text(), QStringLiteral("FISH 'N\\ CHIPS"));

    // The same name in other letters is refused, and nothing is logged for it.
    name->setText(QStringLiteral("Drinks"));
    {
        ScriptedPrompts prompts;
        prompts.expect(Kind::Warning, QStringLiteral("New Entry"), QStringLiteral("The department DRINKS already exists"))
            .press(0);
        click(d, "NewButton");
    }
    // Still two rows: the refused name wrote nothing.
    QCOMPARE(TestSql::count(t.db(), QStringLiteral("Departments")), 2);
    QCOMPARE(actions(t.db()), QStringList({QStringLiteral("DEPARTMENTS|ADDED DRINKS|0"),
                                           QStringLiteral("DEPARTMENTS|ADDED FISH 'N\\ CHIPS|0")}));

    // Selecting a row with printer 3 ticks both boxes; one with 2 only the second.
    pick(list, QStringLiteral("DRINKS"));
    // DRINKS was stored with printer 2, so only the second box is ticked.
    QVERIFY(!child<QCheckBox>(d, "checkBox1")->isChecked());
    QVERIFY(child<QCheckBox>(d, "checkBox2")->isChecked());
    pick(list, QStringLiteral("FISH 'N\\ CHIPS"));
    QVERIFY(child<QCheckBox>(d, "checkBox1")->isChecked());
    QVERIFY(child<QCheckBox>(d, "checkBox2")->isChecked());
}

void TestDepTable::renameMovesItemsAndCompositions()
{
    QFETCH(Backend, backend);
    KELVARIN_OPEN_SCHEMA(t, backend, true);
    addDepartment(t.db(), QStringLiteral("BAR"), 0, 1);
    addDepartment(t.db(), QStringLiteral("KITCHEN"), 1);
    addItem(t.db(), QStringLiteral("1001"), QStringLiteral("BAR"));
    addItem(t.db(), QStringLiteral("1002"), QStringLiteral("BAR"));
    addItem(t.db(), QStringLiteral("2001"), QStringLiteral("KITCHEN"));
    QVERIFY(TestSql::exec(t.db(), QStringLiteral("INSERT INTO Compositions (Department, Description, Remark) "
                                                 "VALUES ('BAR', 'HAPPY HOUR', '')")));
    DepTable* d = open();
    QVERIFY(d);

    pick(child<QTreeWidget>(d, "ListView"), QStringLiteral("BAR"));
    child<QLineEdit>(d, "DepartmentEdit")->setText(QStringLiteral("o'Brien's bar"));
    // BAR was seeded with printer 1, so picking it ticked checkBox1; adding checkBox2 gives 1 + 2
    // = 3.
    child<QCheckBox>(d, "checkBox2")->setChecked(true);
    {
        ScriptedPrompts prompts;
        // The confirmation quotes the old name, BAR, not the text now in the field.
        prompts
            .expect(Kind::Information, QStringLiteral("Modify Entry"),
                    QStringLiteral("Confirm that you will update the highlighted entry\nBAR\nwith the values shown ?"))
            .press(QStringLiteral("&Yes"));
        click(d, "UpdateButton");
    }
    // BAR keeps rank 0 under its new upper-cased name, with printer 3.
    QCOMPARE(departments(t.db()),
             QStringList({QStringLiteral("O'BRIEN'S BAR|0|3"), QStringLiteral("KITCHEN|1|0")}));
    // Both BAR items follow the rename, while KITCHEN's item stays where it was.
    QCOMPARE(TestSql::rows(t.db(), QStringLiteral("SELECT Code, Department FROM Inventory ORDER BY Code")),
             QStringList({QStringLiteral("1001|O'BRIEN'S BAR"), QStringLiteral("1002|O'BRIEN'S BAR"),
                          QStringLiteral("2001|KITCHEN")}));
    QCOMPARE(TestSql::rows(t.db(), QStringLiteral("SELECT Department FROM Compositions")),
             QStringList({QStringLiteral("O'BRIEN'S BAR")}));
    // One log row, naming the department by its old name.
    QCOMPARE(actions(t.db()), QStringList({QStringLiteral("DEPARTMENTS|UPDATE BAR|0")}));
    QCOMPARE(child<QTreeWidget>(d, "ListView")->currentItem()->text(0), QStringLiteral("O'BRIEN'S BAR"));

    // A rename onto a department that exists fails as a whole: the items stay where they were.
    child<QLineEdit>(d, "DepartmentEdit")->setText(QStringLiteral("KITCHEN"));
    {
        ScriptedPrompts prompts;
        prompts.expect(Kind::Information, QStringLiteral("Modify Entry")).press(QStringLiteral("&Yes"));
        // Only the kind of the second box is checked, since its text is the database's own
        // message.
        prompts.expect(Kind::Warning); // the database's error
        click(d, "UpdateButton");
    }
    // Item 1001 still has the name from the first rename, so the item update was undone along with
    // the failed department rename.
    QCOMPARE(TestSql::rows(t.db(), QStringLiteral("SELECT Department FROM Inventory WHERE Code='1001'")),
             QStringList({QStringLiteral("O'BRIEN'S BAR")}));
    // No third department was created by the failed rename.
    QCOMPARE(TestSql::count(t.db(), QStringLiteral("Departments")), 2);

    // CLEAR, then Update: an empty name is refused before anything is asked or written.
    click(d, "ClearButton");
    {
        ScriptedPrompts prompts;
        prompts.expect(Kind::Warning, QStringLiteral("Modify Entry"), QStringLiteral("You must specify the Department"));
        click(d, "UpdateButton");
        // No expectation is left unmet, so the warning was shown.
        QCOMPARE(prompts.pending(), 0);
    }
    // Both the departments and the items are as they were before the empty-name attempt.
    QCOMPARE(departments(t.db()),
             QStringList({QStringLiteral("O'BRIEN'S BAR|0|3"), QStringLiteral("KITCHEN|1|0")}));
    QCOMPARE(TestSql::rows(t.db(), QStringLiteral("SELECT Department FROM Inventory WHERE Code='1001'")),
             QStringList({QStringLiteral("O'BRIEN'S BAR")}));
}

void TestDepTable::deleteOne()
{
    QFETCH(Backend, backend);
    KELVARIN_OPEN_SCHEMA(t, backend, true);
    addDepartment(t.db(), QStringLiteral("BAR"), 0);
    addDepartment(t.db(), QStringLiteral("KITCHEN"), 1);
    addItem(t.db(), QStringLiteral("1001"), QStringLiteral("BAR"));
    DepTable* d = open();
    QVERIFY(d);

    {
        ScriptedPrompts prompts;
        prompts.expect(Kind::Warning, QStringLiteral("Delete Entry"), QStringLiteral("You must higlight an entry to delete"))
            .press(0);
        // Nothing is selected right after open(), so Delete is refused.
        click(d, "DeleteButton");
    }
    pick(child<QTreeWidget>(d, "ListView"), QStringLiteral("BAR"));
    {
        ScriptedPrompts prompts;
        prompts
            .expect(Kind::Information, QStringLiteral("Delete Entry"),
                    QStringLiteral("Confirm that you will delete the highlighted entry\nBAR\nfrom the system?"))
            .press(QStringLiteral("&Yes"));
        click(d, "DeleteButton");
    }
    QCOMPARE(departments(t.db()), QStringList({QStringLiteral("KITCHEN|1|0")}));
    // The list drops the deleted row at once, without the dialog being reopened.
    QCOMPARE(column(child<QTreeWidget>(d, "ListView"), 0), QStringList({QStringLiteral("KITCHEN")}));
    // The items keep their department.
    QCOMPARE(TestSql::rows(t.db(), QStringLiteral("SELECT Department FROM Inventory")), QStringList({QStringLiteral("BAR")}));
    // The log row names the deleted department.
    QCOMPARE(actions(t.db()), QStringList({QStringLiteral("DEPARTMENTS|DELETED BAR|0")}));
}

void TestDepTable::ranks()
{
    QFETCH(Backend, backend);
    KELVARIN_OPEN_SCHEMA(t, backend, true);
    // A gap between 1 and 3.
    addDepartment(t.db(), QStringLiteral("A"), 0);
    addDepartment(t.db(), QStringLiteral("B"), 1);
    addDepartment(t.db(), QStringLiteral("C"), 3);
    DepTable* d = open();
    QVERIFY(d);
    auto* list = child<QTreeWidget>(d, "ListView");

    // One rank move: the department picked, the button pressed, the warning expected or null, and
    // the whole table after it.
    struct Move {
        const char* name;
        const char* button;
        const char* refusal; // the warning, or null
        QStringList after;   // "name|rank" by rank
    };
    // Each move starts from the state the previous one left. pushButton6 takes a lower rank and
    // pushButton7 a higher one, as the orders show. Example: A at 1 moving down swaps with C, the
    // next held rank at 2, giving C|1 and A|2.
    const Move moves[] = {
        {"A", "pushButton6", "Selected item is already at top of ranking", {"A|0", "B|1", "C|3"}},
        {"C", "pushButton7", "Selected item is already at bottom of ranking", {"A|0", "B|1", "C|3"}},
        {"B", "pushButton6", nullptr, {"B|0", "A|1", "C|3"}},
        // Into the gap: nobody holds rank 2, so C simply takes it.
        {"C", "pushButton6", nullptr, {"B|0", "A|1", "C|2"}},
        {"A", "pushButton7", nullptr, {"B|0", "C|1", "A|2"}},
    };
    // Counts the accepted moves; three of the five are accepted, so three log rows are expected.
    int logged = 0;
    for (const Move& m : moves) {
        pick(list, QLatin1String(m.name));
        {
            ScriptedPrompts prompts;
            // Only a refused move is scripted a box; an accepted move expects none.
            if (m.refusal)
                prompts.expect(Kind::Warning, QStringLiteral("Modify Entry"), QLatin1String(m.refusal)).press(0);
            click(d, m.button);
        }
        if (!m.refusal)
            ++logged;
        // ORDER BY Rank alone is enough here, since no two departments share a rank in any
        // expected state.
        QCOMPARE(TestSql::rows(t.db(), QStringLiteral("SELECT Department, Rank FROM Departments ORDER BY Rank")),
                 m.after);
        QStringList names;
        for (const QString& row : m.after)
            names << row.section(QLatin1Char('|'), 0, 0);
        // The list follows the table's rank order after every move, refused or not.
        QCOMPARE(column(list, 0), names);
        // The moved department stays current.
        QCOMPARE(list->currentItem()->text(0), QLatin1String(m.name));
    }
    QCOMPARE(actions(t.db()).size(), logged);
    // The first log row is B's, the earliest accepted move.
    QCOMPARE(actions(t.db()).first(), QStringLiteral("DEPARTMENT RANKING|UPDATE B|0"));
}

void TestDepTable::cancelWritesNothing()
{
    QFETCH(Backend, backend);
    KELVARIN_OPEN_SCHEMA(t, backend, true);
    addDepartment(t.db(), QStringLiteral("BAR"), 0);
    DepTable* d = open();
    QVERIFY(d);
    pick(child<QTreeWidget>(d, "ListView"), QStringLiteral("BAR"));
    child<QLineEdit>(d, "DepartmentEdit")->setText(QStringLiteral("PUB"));
    // The same cancel path is run for Update and for Delete. "No" to the confirmation brings a
    // second box with this text and no pinned title.
    for (const char* button : {"UpdateButton", "DeleteButton"}) {
        ScriptedPrompts prompts;
        prompts.expect(Kind::Information).press(QStringLiteral("&No"));
        prompts.expect(Kind::Information, QString(), QStringLiteral("Operation cancelled")).press(0);
        click(d, button);
    }
    // Neither the rename to PUB nor the delete was applied, and nothing was logged.
    QCOMPARE(departments(t.db()), QStringList({QStringLiteral("BAR|0|0")}));
    QVERIFY(actions(t.db()).isEmpty());
}

void TestDepTable::pictureAndClear()
{
    // Runs on SQLite only, not once per backend.
    KELVARIN_OPEN_SCHEMA(t, Backend::Sqlite, true);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("red.png"));
    // A 100x50 solid image is saved to a temporary file for the dialog to load.
    QImage red(100, 50, QImage::Format_RGB32);
    red.fill(Qt::red);
    QVERIFY(red.save(file));
    DepTable* d = open();
    QVERIFY(d);

    {
        ScriptedPrompts prompts;
        // The open-file box is answered with the saved path.
        prompts.expect(Kind::OpenFile).answer(file);
        click(d, "toolButton2");
    }
    // Held at 56x28, which keeps the 2:1 shape of the 100x50 source.
    QCOMPARE(d->departmentImage.size(), QSize(56, 28));
    child<QLineEdit>(d, "DepartmentEdit")->setText(QStringLiteral("RED"));
    click(d, "NewButton");
    // CLEAR drops the picture, so the next department is stored without one.
    click(d, "ClearButton");
    QVERIFY(d->departmentImage.isNull());
    QVERIFY(child<QToolButton>(d, "toolButton2")->icon().isNull());
    child<QLineEdit>(d, "DepartmentEdit")->setText(QStringLiteral("PLAIN"));
    click(d, "NewButton");
    // LENGTH(Image) > 0 reduces each stored image to 1 or 0, so the check does not depend on its
    // bytes.
    QCOMPARE(TestSql::rows(t.db(), QStringLiteral("SELECT Department, CASE WHEN LENGTH(Image) > 0 THEN 1 ELSE 0 END FROM Departments ORDER BY Rank")),
             QStringList({QStringLiteral("RED|1"), QStringLiteral("PLAIN|0")}));
    // The list shows the stored picture; selecting the row brings it back to the picture button.
    auto* list = child<QTreeWidget>(d, "ListView");
    // Column 1 of the list shows the stored picture as an icon, only for RED.
    QVERIFY(!list->topLevelItem(0)->icon(1).isNull());
    QVERIFY(list->topLevelItem(1)->icon(1).isNull());
    pick(list, QStringLiteral("RED"));
    // Picking RED loads its stored picture back into the dialog.
    QVERIFY(!d->departmentImage.isNull());
}

KELVARIN_TEST_MAIN(TestDepTable)
#include "tst_deptable.moc"
