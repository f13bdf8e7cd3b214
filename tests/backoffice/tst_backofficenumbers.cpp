/*
 * Data-driven QtTest cases that check how the back-office forms read numbers typed under the
 * current system locale and language setting. Each test slot has a matching _data slot. That slot
 * builds its table through columns(), row() and refused(), and keeps only the rows whose
 * configuration string matches this run; each kept row is added once per database backend. init()
 * clears the settings, pins the platform clock and skips the placeholder row. Each test then opens
 * a fresh schema, starts the services, types into the real widget, presses the form's button and
 * lets answerRefusal() check any warning. Last, it compares the database or settings with the
 * expected figure and reopens the form to check the text it shows.
 */
#include "BackOfficeTest.h"
#include "ScriptedPrompts.h"
#include "Teardown.h"
#include "TestDatabase.h"
#include "TestMain.h"
#include "TestSql.h"

#include "catalogue/CompTable.h"
#include "catalogue/Stock.h"
#include "catalogue/VendTable.h"
#include "core/Platform.h"
#include "core/Settings.h"
#include "core/Utility.h"
#include "mainwindow/Sales.h"
#include "posting/Change.h"
#include "preferences/Prefs.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTreeWidget>
#include <QtTest>

#include <functional>
#include <memory>

using namespace BackOfficeTest;

// The back office's number fields as a person types into them, on the system this run stands for: the
// system's locale is the one LC_ALL or LANG name (the test is registered once per system), the language
// is the setting (KELVARIN_TEST_LANGUAGE, or none for the default). The business services start as the
// program starts them, from the settings. Each field's figure is typed key by key into the real form;
// what it reads is what is stored, and shown again when the form is opened anew; what it cannot read is
// refused with a message naming the field, and nothing is stored.
class TestBackOfficeNumbers : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // QtTest calls this before every data row of every test, so each row starts from empty
    // settings and the pinned clock.
    void init();
    // Runs after each row, including rows that failed or were skipped, so the services and the
    // clock never carry over to the next row.
    void cleanup();

    void preferences_data();
    void preferences();
    void commission_data();
    void commission();
    void catalogue_data();
    void catalogue();
    void compositions_data();
    void compositions();
    void stockReceiving_data();
    void stockReceiving();
    void clientDiscounts_data();
    void clientDiscounts();
    void change_data();
    void change();

private:
    // Hides BackOfficeTest::startServices with a version that also applies the language setting,
    // the order in which the program itself starts.
    bool startServices();

    // What Platform::setClock returned in init(), handed back to it in cleanup().
    std::function<QDateTime()> m_clock;
};

namespace {

// "de/English" for a German (de_DE) system with the program in its default language, "en/..." for an
// en_US one, and the system's full name for any other ("de_CH/English").
QString configuration()
{
    // With the variable unset, the language counts as "English", and init() writes no language
    // setting, so the program runs in its default language.
    const QString language = qEnvironmentVariable("KELVARIN_TEST_LANGUAGE", QStringLiteral("English"));
    const QString system = QLocale::system().name();
    // Only de_DE and en_US shrink to two letters: de_DE with no language variable gives
    // "de/English", while de_CH stays whole and gives "de_CH/English".
    const QString name = system == QLatin1String("de_DE") || system == QLatin1String("en_US") ? system.left(2) : system;
    return name + QLatin1Char('/') + language;
}

// The columns of every table: the field by its object name, what is typed, the figure stored (when it
// is read), the text the field shows when the form is opened again (empty: not looked at), and the
// parts of the refusal ("|" between them; empty when it is read).
const char* const kNotHere = "no rows on this system";

// Pass false for a table with no database, such as change_data(); fetchCase() must then get false
// too.
void columns(bool withBackend = true)
{
    if (withBackend)
        QTest::addColumn<Backend>("backend");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<double>("stored");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("message");
    // A system with rows in only some tables: each table gets one that is skipped, so that none is empty.
    const QString c = configuration();
    // Other systems get a placeholder row that init() skips. A configuration that starts with
    // "de/" or "en/" gets none, even when its language has no rows in a table.
    if (!c.startsWith(QLatin1String("de/")) && !c.startsWith(QLatin1String("en/")))
        QTest::newRow(kNotHere);
}

// The current row of a table made by columns().
struct Case {
    // Stays Sqlite for tables built without the backend column.
    Backend backend = Backend::Sqlite;
    QString field;
    QString typed;
    double stored = 0;
    QString shown;
    QString message;
};

// Reads the named cell of the current data row; the name and T must match a column added by
// columns(), because the pointer is dereferenced as it comes back.
template <typename T>
T fetched(const char* name)
{
    return *static_cast<T*>(QTest::qData(name, ::qMetaTypeId<T>()));
}

// Collects the current row into a Case; withBackend must match the argument the _data slot gave
// columns().
Case fetchCase(bool withBackend = true)
{
    Case c;
    if (withBackend)
        c.backend = fetched<Backend>("backend");
    c.field = fetched<QString>("field");
    c.typed = fetched<QString>("typed");
    c.stored = fetched<double>("stored");
    c.shown = fetched<QString>("shown");
    c.message = fetched<QString>("message");
    return c;
}

// Adds the row once for each backend when `config` is this run's, so that each system has its own table.
void row(const char* config, const char* name, const char* field, const QString& typed, double stored,
         const QString& shown, const QString& message = {})
{
    // An exact match is needed, so a "de/English" row is added only on a de_DE system with no
    // language variable or "English" set.
    if (configuration() != QLatin1String(config))
        return;
    // Each row becomes three, one per backend, tagged "<backend name>: <row name>", so one table
    // exercises SQLite, MariaDB and PostgreSQL alike.
    for (Backend backend : {Backend::Sqlite, Backend::MariaDb, Backend::PostgreSql})
        QTest::addRow("%s: %s", qPrintable(TestDatabase::backendName(backend)), name)
            << backend << QString::fromLatin1(field) << typed << stored << shown << message;
}

// A refused entry: any figure, nothing shown.
void refused(const char* config, const char* name, const char* field, const QString& typed, const QString& message)
{
    // The stored and shown values are placeholders, because the tests only look at them when the
    // message is empty.
    row(config, name, field, typed, 0.0, QString(), message);
}

// Types `text` into the field key by key, over what it held.
void typeInto(QLineEdit* field, const QString& text)
{
    // Focus first, so the key events go where a person's typing would go.
    field->setFocus();
    field->selectAll();
    // Clears the old text through the widget itself, as selecting and deleting by hand would.
    field->del();
    // keyClicks sends one key event per character, so the field's own key handling sees each one,
    // unlike setText().
    QTest::keyClicks(field, text);
}

// Runs `step` expecting one warning titled `title` whose text holds every part of `message` ("|"
// between them), or no prompt besides those `script` adds when `message` is empty.
void answerRefusal(const QString& title, const QString& message, const std::function<void(ScriptedPrompts&)>& step)
{
    // Scoped to this call, so each step's expectations start fresh and are checked when the step
    // returns.
    ScriptedPrompts prompts;
    // Only the first "|" part goes into the expectation; the other parts are checked once the
    // warning has been seen.
    if (!message.isEmpty())
        prompts.expect(Prompt::Kind::Warning, title).textContains(message.section(QLatin1Char('|'), 0, 0));
    step(prompts);
    // Zero left pending proves that every expected prompt appeared, both the warning and any
    // confirmations the step added.
    QCOMPARE(prompts.pending(), 0);
    if (message.isEmpty())
        return;
    // Expects the warning to be the last prompt seen. For "1,000|1000", its text must hold both
    // "1,000" and "1000". SkipEmptyParts ignores a trailing "|".
    for (const QString& part : message.split(QLatin1Char('|'), Qt::SkipEmptyParts))
        QVERIFY2(prompts.seen().last().text.contains(part), qPrintable(prompts.seen().last().text));
}

// The number locale from the language setting, as the main window applies it before any back-office
// dialog opens.
void applyLanguage()
{
    // init() writes this key only when KELVARIN_TEST_LANGUAGE is set, so a default-language run
    // keeps the locale that Utility starts with.
    const QString language = Settings::text(QStringLiteral("/Global/i18n"));
    if (!language.isEmpty())
        utils->setLocale(language);
}

// Returns -999999 when the query fails or has no row, a figure that no table expects, so a wrong
// column or a missing row makes the comparison fail.
double number(const QSqlDatabase& db, const QString& sql)
{
    QSqlQuery q(db);
    if (!q.exec(sql) || !q.next())
        return -999999;
    return q.value(0).toDouble();
}

} // namespace

void TestBackOfficeNumbers::init()
{
    // Clears the settings so that nothing written by an earlier row, such as a bank note value, is
    // still there.
    settings = Settings::open();
    settings->clear();
    // The install directory comes from KELVARIN_STAGE_DIR; an unset variable writes an empty
    // string.
    Settings::write(QStringLiteral("/Global/InstallDir"), QString::fromLocal8Bit(qgetenv("KELVARIN_STAGE_DIR")));
    Settings::write(QStringLiteral("/Global/PrintLogo"), QStringLiteral("none.png"));
    Settings::write(QStringLiteral("/Global/LogActions"), true);
    if (qEnvironmentVariableIsSet("KELVARIN_TEST_LANGUAGE"))
        Settings::write(QStringLiteral("/Global/i18n"), qEnvironmentVariable("KELVARIN_TEST_LANGUAGE"));
    // A fixed clock, so anything the forms stamp with the time comes out the same on every run.
    m_clock = Platform::setClock([] { return QDateTime(QDate(2026, 3, 14), QTime(9, 5, 0)); });
    // The placeholder row is skipped here, before a database is opened or the services are
    // started.
    if (qstrcmp(QTest::currentDataTag(), kNotHere) == 0)
        QSKIP("This table has no rows for this system.");
}

void TestBackOfficeNumbers::cleanup()
{
    // Also deletes the Utility that change() builds by hand; after a skipped row utils is null,
    // and deleting null does nothing.
    stopServices();
    Platform::setClock(m_clock);
    Teardown::closeSettings();
}

// The business services as the program starts them.
bool TestBackOfficeNumbers::startServices()
{
    // The language is applied only after the services start, because applyLanguage() calls
    // utils->setLocale on the Utility made here.
    if (!BackOfficeTest::startServices())
        return false;
    applyLanguage();
    return true;
}

// ---------------------------------------------------------------------------------------------------
// Preferences: the taxes and markups (rates), the interest on arrears (a percentage) and a bank note
// (money), saved with "OK".

void TestBackOfficeNumbers::preferences_data()
{
    // In "de/English" a German system runs the English program. Both marks are read, but "1,000"
    // is refused with a message naming both readings, "1,000" and "1000". Tax and markup come back
    // with four decimals, e.g. "0.1550".
    columns();
    row("de/English", "tax, comma before a zero", "Tax1", QStringLiteral("0,155"), 0.155, QStringLiteral("0.1550"));
    row("de/English", "tax, point", "Tax1", QStringLiteral("0.155"), 0.155, QStringLiteral("0.1550"));
    refused("de/English", "tax, a thousand or one", "Tax1", QStringLiteral("1,000"), QStringLiteral("1,000|1000"));
    refused("de/English", "tax, a sign", "Tax1", QStringLiteral("-0,15"), QStringLiteral("first tax|-0,15"));
    row("de/English", "base markup, comma", "lineEdit56", QStringLiteral("1,25"), 1.25, QStringLiteral("1.2500"));
    row("de/English", "interest, comma", "ArrearsEdit", QStringLiteral("2,5"), 2.5, QStringLiteral("2.5"));
    // An empty shown value means the bank note is checked only in the settings, not in the
    // reopened form.
    row("de/English", "bank note, comma", "Value1Edit", QStringLiteral("10,50"), 10.5, QString());
    refused("de/English", "bank note, exponent", "Value1Edit", QStringLiteral("2,50e1"),
            QStringLiteral("bank note 1|2,50e1"));

    // The German program shows a comma, "0,1550", yet still reads a point. "0,15555" is refused
    // with a message holding "first tax" and "4".
    row("de/German", "tax, comma", "Tax1", QStringLiteral("0,155"), 0.155, QStringLiteral("0,1550"));
    row("de/German", "tax, point before a zero", "Tax1", QStringLiteral("0.155"), 0.155, QStringLiteral("0,1550"));
    refused("de/German", "tax, five decimals", "Tax1", QStringLiteral("0,15555"), QStringLiteral("first tax|4"));
    row("de/German", "base markup, point", "lineEdit56", QStringLiteral("1.25"), 1.25, QStringLiteral("1,2500"));
    row("de/German", "interest, point", "ArrearsEdit", QStringLiteral("2.5"), 2.5, QStringLiteral("2,500"));
    row("de/German", "bank note, point and cents", "Value1Edit", QStringLiteral("10.50"), 10.5, QString());
    // German grouping, a point every three digits and a comma for decimals, reads "1.000,50" as
    // 1000.5.
    row("de/German", "bank note, grouped", "Value1Edit", QStringLiteral("1.000,50"), 1000.5, QString());

    row("en/English", "tax, comma before a zero", "Tax1", QStringLiteral("0,155"), 0.155, QStringLiteral("0.1550"));
    row("en/English", "base markup, comma", "lineEdit56", QStringLiteral("1,25"), 1.25, QStringLiteral("1.2500"));
    // On an en_US system, "1,000" reads as a grouped thousand, where the German system refuses it.
    row("en/English", "bank note, grouped", "Value1Edit", QStringLiteral("1,000"), 1000.0, QString());
    refused("en/English", "interest, letters", "ArrearsEdit", QStringLiteral("2.5 %"), QStringLiteral("arrears"));
}

void TestBackOfficeNumbers::preferences()
{
    // Settings and the database are made before the services start, so they start with this row's
    // schema.
    const Case c = fetchCase();
    KELVARIN_OPEN_SCHEMA(t, c.backend, true);
    // The starting values differ from every figure the table stores (0.14 against 0.155, 1 against
    // 1.25, 0 against 2.5), so a save shows up as a change.
    QVERIFY(TestSql::exec(t.db(), QStringLiteral("UPDATE SysInfo SET Tax1=0.14, BaseMarkUp=1, ArrearsInterest=0")));
    QVERIFY(startServices());
    // Switched after startServices(), which sets the user to "Sam".
    utils->user = QStringLiteral("Admin");
    // The bank note is read from the settings, -1 when absent; every other field is mapped to its
    // SysInfo column and read from the database.
    const auto storedNow = [&] {
        if (c.field == QLatin1String("Value1Edit"))
            return Settings::amount(QStringLiteral("/Global/BankNote1Value"), -1);
        const QString column = c.field == QLatin1String("Tax1")         ? QStringLiteral("Tax1")
                               : c.field == QLatin1String("lineEdit56") ? QStringLiteral("BaseMarkUp")
                                                                      : QStringLiteral("ArrearsInterest");
        return number(t.db(), QStringLiteral("SELECT %1 FROM SysInfo").arg(column));
    };
    // Taken before the dialog opens, so a refusal can be checked as "nothing changed".
    const double before = storedNow();
    {
        Prefs dialog;
        // finished fires only if the dialog closes, which it must do on a save and must not do on
        // a refusal.
        QSignalSpy finished(&dialog, &QDialog::finished);
        auto* edit = dialog.findChild<QLineEdit*>(c.field);
        QVERIFY(edit);
        typeInto(edit, c.typed);
        // PushButton12 is the button the dialog saves with; a refusal must warn under the
        // Preferences title.
        answerRefusal(QStringLiteral("Kelvarin - Preferences"), c.message,
                      [&](ScriptedPrompts&) { dialog.PushButton12->click(); });
        QCOMPARE(finished.size(), c.message.isEmpty() ? 1 : 0);
    }
    // A refused figure must leave the database as it was and must never create the bank note key.
    if (!c.message.isEmpty()) {
        QCOMPARE(storedNow(), before);
        QVERIFY(!settings->contains(QStringLiteral("/Global/BankNote1Value")));
        return;
    }
    QCOMPARE(storedNow(), c.stored);
    if (!c.shown.isEmpty()) {
        // A new dialog reads the figure back from where it was stored, so the shown text proves
        // the saved value and its formatting round trip.
        Prefs again;
        QCOMPARE(again.findChild<QLineEdit*>(c.field)->text(), c.shown);
    }
}

// A user's commission (a percentage), stored with the user's "Update".
void TestBackOfficeNumbers::commission_data()
{
    // Commission is shown with two decimals, so a German "2,125" is refused, and in "de/English"
    // "1,000" is refused as a thousand or one.
    columns();
    row("de/English", "comma", "LineEdit32", QStringLiteral("2,5"), 2.5, QStringLiteral("2.50"));
    refused("de/English", "a thousand or one", "LineEdit32", QStringLiteral("1,000"), QStringLiteral("commission|1000"));
    row("de/German", "point", "LineEdit32", QStringLiteral("2.5"), 2.5, QStringLiteral("2,50"));
    refused("de/German", "three decimals", "LineEdit32", QStringLiteral("2,125"), QStringLiteral("commission"));
    row("en/English", "comma", "LineEdit32", QStringLiteral("10,50"), 10.5, QStringLiteral("10.50"));
    refused("en/English", "exponent", "LineEdit32", QStringLiteral("1e1"), QStringLiteral("commission"));
}

void TestBackOfficeNumbers::commission()
{
    const Case c = fetchCase();
    KELVARIN_OPEN_SCHEMA(t, c.backend, true);
    // The commission starts at 1, the figure a refusal must leave in place.
    QVERIFY(TestSql::exec(t.db(), QStringLiteral("UPDATE Personel SET Commision=1 WHERE Name='Admin'")));
    QVERIFY(startServices());
    utils->user = QStringLiteral("Admin");
    const QString sql = QStringLiteral("SELECT Commision FROM Personel WHERE Name='Admin'");
    {
        Prefs dialog;
        auto* users = dialog.findChild<QListWidget*>(QStringLiteral("ListBox1"));
        QVERIFY(users);
        // Exactly one "Admin" entry, so the row that is updated and the one read back are the
        // same.
        const auto found = users->findItems(QStringLiteral("Admin"), Qt::MatchExactly);
        QCOMPARE(found.size(), 1);
        users->setCurrentItem(found.first());
        // The field is typed only after Admin is selected, so it holds the typed figure when the
        // button is pressed.
        typeInto(dialog.LineEdit32, c.typed);
        answerRefusal(QStringLiteral("Kelvarin - Preferences"), c.message,
                      [&](ScriptedPrompts&) { dialog.findChild<QPushButton*>(QStringLiteral("PushButton15"))->click(); });
    }
    // Either the typed figure or the untouched 1.
    QCOMPARE(number(t.db(), sql), c.message.isEmpty() ? c.stored : 1.0);
    if (c.message.isEmpty()) {
        Prefs again;
        auto* users = again.findChild<QListWidget*>(QStringLiteral("ListBox1"));
        // A fresh dialog needs Admin selected again before LineEdit32 shows that user's figure.
        users->setCurrentItem(users->findItems(QStringLiteral("Admin"), Qt::MatchExactly).first());
        QCOMPARE(again.LineEdit32->text(), c.shown);
    }
}

// ---------------------------------------------------------------------------------------------------
// The catalogue editor: cost and prices (money), markups (rates) and the re-order level (a quantity),
// stored with "Update".

void TestBackOfficeNumbers::catalogue_data()
{
    // Money shows two decimals, markups four and the re-order level three; "2,50e1" is refused, so
    // no exponent is read.
    columns();
    row("de/English", "price, comma", "SellEdit", QStringLiteral("0,50"), 0.5, QStringLiteral("0.50"));
    row("de/English", "cost, comma", "CostEdit", QStringLiteral("2,5"), 2.5, QStringLiteral("2.50"));
    row("de/English", "markup, comma", "MarkupEdit", QStringLiteral("1,25"), 1.25, QStringLiteral("1.2500"));
    row("de/English", "re-order level, comma", "ReOrderEdit", QStringLiteral("0,500"), 0.5, QStringLiteral("0.500"));
    row("de/English", "tier price, comma", "Tier1SellEdit", QStringLiteral("10,50"), 10.5, QStringLiteral("10.50"));
    refused("de/English", "price, a thousand or one", "SellEdit", QStringLiteral("1,000"), QStringLiteral("1000"));
    refused("de/English", "price, exponent", "SellEdit", QStringLiteral("2,50e1"), QStringLiteral("2,50e1"));
    // A Swiss system (a point, and ’ for groups) with the shop in English: a comma is a decimal mark
    // before one or two digits and a thousands mark before three, so a single one before three is asked
    // about.
    for (const char* swiss : {"de_CH/English", "it_CH/English"}) {
        row(swiss, "price, comma", "SellEdit", QStringLiteral("2,5"), 2.5, QStringLiteral("2.50"));
        refused(swiss, "price, a thousand or one", "SellEdit", QStringLiteral("1,000"),
                QStringLiteral("could be 1000 or 1. Type 1000 or 1."));
        refused(swiss, "price, a thousand or three decimals", "SellEdit", QStringLiteral("2,125"),
                QStringLiteral("keeps at most 2 decimals|could be 2125."));
        // Comma groups with a point for decimals read as 1000.5, shown back with no grouping as
        // "1000.50".
        row(swiss, "price, grouped", "SellEdit", QStringLiteral("1,000.50"), 1000.5, QStringLiteral("1000.50"));
        // One cent past the upper limit of 99999999.99 is refused with a message naming that
        // limit.
        refused(swiss, "price past the top", "SellEdit", QStringLiteral("100000000"),
                QStringLiteral("must not be larger than 99999999.99."));
    }

    row("de/German", "price, point", "SellEdit", QStringLiteral("10.50"), 10.5, QStringLiteral("10,50"));
    row("de/German", "markup, point", "MarkupEdit", QStringLiteral("1.25"), 1.25, QStringLiteral("1,2500"));
    // "1.000,5" reads as 1000.5 and is shown as "1000,500", with three decimals and no grouping.
    row("de/German", "re-order level, grouped", "ReOrderEdit", QStringLiteral("1.000,5"), 1000.5,
        QStringLiteral("1000,500"));
    refused("de/German", "cost, three decimals", "CostEdit", QStringLiteral("0,505"), QStringLiteral("2"));

    row("en/English", "cost, comma", "CostEdit", QStringLiteral("0,50"), 0.5, QStringLiteral("0.50"));
    row("en/English", "re-order level, comma", "ReOrderEdit", QStringLiteral("2,5"), 2.5, QStringLiteral("2.500"));
    refused("en/English", "price, a sign", "SellEdit", QStringLiteral("-1"), QStringLiteral("-1"));
}

void TestBackOfficeNumbers::catalogue()
{
    const Case c = fetchCase();
    KELVARIN_OPEN_SCHEMA(t, c.backend, true);
    // One department and one item "1001" with known starting figures, so an update shows up as a
    // change and a refusal leaves the starting figure.
    QVERIFY(TestSql::exec(t.db(), QStringLiteral("INSERT INTO Departments (Department, Rank, Image) VALUES ('BAR', 0, '')")));
    QVERIFY(TestSql::exec(t.db(), QStringLiteral("INSERT INTO Inventory (Code, Description, Department, UnitOfMeasure, "
                                                 "Price, Tier1Price, Tier2Price, MarkUp, Tier1MarkUp, Tier2MarkUp, "
                                                 "Cost, Quantity) VALUES ('1001', 'COLA', 'BAR', 'EACH', 10, 10, 10, "
                                                 "2, 2, 2, 5, 7)")));
    QVERIFY(startServices());
    // Maps each field of the table to its Inventory column; a field missing from the map gives an
    // empty column, so number() returns its failure figure.
    const QString column = QHash<QString, QString>{{QStringLiteral("SellEdit"), QStringLiteral("Price")},
                                                   {QStringLiteral("Tier1SellEdit"), QStringLiteral("Tier1Price")},
                                                   {QStringLiteral("CostEdit"), QStringLiteral("Cost")},
                                                   {QStringLiteral("MarkupEdit"), QStringLiteral("MarkUp")},
                                                   {QStringLiteral("ReOrderEdit"), QStringLiteral("ReOrder")}}
                               .value(c.field);
    const QString sql = QStringLiteral("SELECT %1 FROM Inventory WHERE Code='1001'").arg(column);
    const double before = number(t.db(), sql);
    // Brings the editor to the item: clears the filter, loads the Inventory table, then makes the
    // single row whose code is "1001" current and selected. Any step that fails returns false, so
    // the caller's QVERIFY fails.
    const auto open = [](VendTable* e) {
        e->show();
        e->comboBox3->setCurrentIndex(e->comboBox3->findText(QStringLiteral("No Filter")));
        e->clear();
        if (!e->selectTable(QStringLiteral("Inventory")))
            return false;
        const auto rows = e->ListView->findItems(QStringLiteral("1001"), Qt::MatchExactly, VendTable::CodeColumn);
        if (rows.size() != 1)
            return false;
        e->ListView->setCurrentItem(rows.first());
        rows.first()->setSelected(true);
        return true;
    };
    {
        // Scoped, so the editor is destroyed before the database is read.
        VendTable editor(nullptr, nullptr, false, {});
        QVERIFY(open(&editor));
        typeInto(editor.findChild<QLineEdit*>(c.field), c.typed);
        // On success the update asks for confirmation, and the step answers &Yes. Because that
        // expectation is added here, pending() being zero also proves the confirmation appeared.
        answerRefusal(QStringLiteral("Modify Entry"), c.message, [&](ScriptedPrompts& prompts) {
            if (c.message.isEmpty())
                prompts.expect(Prompt::Kind::Information, QStringLiteral("Modify Entry")).press(QStringLiteral("&Yes"));
            editor.UpdateButton->click();
        });
    }
    // A refusal leaves the figure read before the edit.
    QCOMPARE(number(t.db(), sql), c.message.isEmpty() ? c.stored : before);
    if (c.message.isEmpty()) {
        // A second editor loads the item anew, so the shown text comes from the database.
        VendTable again(nullptr, nullptr, false, {});
        QVERIFY(open(&again));
        QCOMPARE(again.findChild<QLineEdit*>(c.field)->text(), c.shown);
    }
}

// ---------------------------------------------------------------------------------------------------
// Compositions: a content's quantity and its discount (a percentage), added with "New".

void TestBackOfficeNumbers::compositions_data()
{
    // Quantity is shown with three decimals; "1.000,5" is refused in "de/English", and "1.2345" is
    // refused in "en/English" with a message holding "3".
    columns();
    row("de/English", "quantity, comma", "quantityEdit", QStringLiteral("0,500"), 0.5, QStringLiteral("0.500"));
    row("de/English", "discount, comma", "discountEdit", QStringLiteral("2,5"), 2.5, QStringLiteral("2.5"));
    refused("de/English", "quantity, German grouping", "quantityEdit", QStringLiteral("1.000,5"),
            QStringLiteral("quantity"));
    row("de/German", "quantity, point", "quantityEdit", QStringLiteral("2.5"), 2.5, QStringLiteral("2,500"));
    row("de/German", "discount, point", "discountEdit", QStringLiteral("12.5"), 12.5, QStringLiteral("12,500"));
    refused("de/German", "discount, a sign", "discountEdit", QStringLiteral("-5"), QStringLiteral("discount"));
    row("en/English", "discount, comma", "discountEdit", QStringLiteral("10,50"), 10.5, QStringLiteral("10.500"));
    refused("en/English", "quantity, four decimals", "quantityEdit", QStringLiteral("1.2345"),
            QStringLiteral("quantity|3"));
}

void TestBackOfficeNumbers::compositions()
{
    const Case c = fetchCase();
    KELVARIN_OPEN_SCHEMA(t, c.backend, true);
    // One item and one composition "A MEAL" in the same department, with no contents yet, so any
    // contents row afterwards is the one added here.
    QVERIFY(TestSql::exec(t.db(), QStringLiteral("INSERT INTO Departments (Department, Rank, Image) VALUES ('BAR', 0, '')")));
    QVERIFY(TestSql::exec(t.db(), QStringLiteral("INSERT INTO Inventory (Code, Description, Department, Price, "
                                                 "Tier1Price, Tier2Price) VALUES ('1001', 'COLA', 'BAR', 10, 10, 10)")));
    QVERIFY(TestSql::exec(t.db(), QStringLiteral("INSERT INTO Compositions (Department, Description, Remark) "
                                                 "VALUES ('BAR', 'A MEAL', 'R')")));
    QVERIFY(startServices());
    {
        CompTable d(nullptr, nullptr, false, {});
        // The other field gets a figure that reads everywhere, through setText() because it is not
        // under test, so only the typed field can cause a refusal.
        child<QLineEdit>(&d, "quantityEdit")->setText(QStringLiteral("1"));
        child<QLineEdit>(&d, "discountEdit")->setText(QStringLiteral("0"));
        typeInto(d.findChild<QLineEdit*>(c.field), c.typed);
        answerRefusal(QStringLiteral("New Composition Item"), c.message, [&](ScriptedPrompts& prompts) {
            if (c.message.isEmpty())
                prompts.expect(Prompt::Kind::Information, QStringLiteral("New Composition Item"))
                    .press(QStringLiteral("&Yes"));
            // PushButton5 is the button that adds the content.
            click(&d, "PushButton5");
        });
        // A refusal must add no contents row; returning here also destroys the dialog.
        if (!c.message.isEmpty()) {
            QCOMPARE(TestSql::count(t.db(), QStringLiteral("CompositionContents")), 0);
            return;
        }
    }
    // Reads back the one contents row made by the press of the button.
    const QString column = c.field == QLatin1String("quantityEdit") ? QStringLiteral("Quantity") : QStringLiteral("Discount");
    QCOMPARE(number(t.db(), QStringLiteral("SELECT %1 FROM CompositionContents").arg(column)), c.stored);
    CompTable again(nullptr, nullptr, false, {});
    auto* list = child<QTreeWidget>(&again, "compListView");
    QCOMPARE(list->topLevelItemCount(), 1);
    // The reopened list shows the quantity in its first column and the discount in its third.
    QCOMPARE(list->topLevelItem(0)->text(c.field == QLatin1String("quantityEdit") ? 0 : 2), c.shown);
}

// ---------------------------------------------------------------------------------------------------
// Stock receiving: the quantity, the price and cost (money) and the markup (a rate) of a line, booked
// with "Process".

void TestBackOfficeNumbers::stockReceiving_data()
{
    // Quantity is shown with three decimals, money with two and markup with four; "1O.00", with a
    // letter O, is refused in "en/English".
    columns();
    row("de/English", "quantity, comma", "QuantityEdit", QStringLiteral("0,500"), 0.5, QStringLiteral("0.500"));
    row("de/English", "cost, comma", "costEdit", QStringLiteral("2,5"), 2.5, QStringLiteral("2.50"));
    refused("de/English", "quantity, a thousand or one", "QuantityEdit", QStringLiteral("1,000"),
            QStringLiteral("quantity|1000"));
    row("de/German", "quantity, point", "QuantityEdit", QStringLiteral("2.5"), 2.5, QStringLiteral("2,500"));
    row("de/German", "price, point", "priceEdit", QStringLiteral("12.50"), 12.5, QStringLiteral("12,50"));
    row("de/German", "markup, comma", "markUpEdit", QStringLiteral("1,25"), 1.25, QStringLiteral("1,2500"));
    refused("de/German", "quantity, exponent", "QuantityEdit", QStringLiteral("2,50e1"), QStringLiteral("quantity"));
    row("en/English", "quantity, comma", "QuantityEdit", QStringLiteral("0,500"), 0.5, QStringLiteral("0.500"));
    row("en/English", "price, comma", "priceEdit", QStringLiteral("10,50"), 10.5, QStringLiteral("10.50"));
    refused("en/English", "cost, letters", "costEdit", QStringLiteral("1O.00"), QStringLiteral("cost"));
}

void TestBackOfficeNumbers::stockReceiving()
{
    const Case c = fetchCase();
    KELVARIN_OPEN_SCHEMA(t, c.backend, true);
    // Stock starts at 10 and on order at 1, so a booked quantity can be checked as 10 plus what
    // was typed.
    QVERIFY(TestSql::exec(t.db(), QStringLiteral("INSERT INTO Inventory (Code, Description, Department, UnitOfMeasure, "
                                                 "Price, MarkUp, Cost, Quantity, OnOrder, Supplier) VALUES ('1001', "
                                                 "'COLA', 'BAR', 'EACH', 10, 2, 5, 10, 1, 'ACME')")));
    QVERIFY(startServices());
    Stock::lad = false;
    Stock d(true, true, nullptr);
    auto* item = child<QComboBox>(&d, "ItemComboBox");
    // Typing the code and pressing Return picks the item into the line before its fields are
    // typed.
    item->lineEdit()->setText(QStringLiteral("1001"));
    QTest::keyClick(item, Qt::Key_Return);
    typeInto(d.findChild<QLineEdit*>(c.field), c.typed);
    // toolButton1 adds the line to the list; a refused figure must add nothing.
    answerRefusal(QStringLiteral("Kelvarin - Receive Stock"), c.message, [&](ScriptedPrompts&) { click(&d, "toolButton1"); });
    auto* list = child<QTreeWidget>(&d, "listView1");
    if (!c.message.isEmpty()) {
        QCOMPARE(list->topLevelItemCount(), 0);
        return;
    }
    QCOMPARE(list->topLevelItemCount(), 1);
    // Each field's column in the line list and its StockTraceItem column, e.g. priceEdit shows in
    // list column 5 and is stored as Price.
    const QHash<QString, QPair<int, QString>> columnOf = {
        {QStringLiteral("QuantityEdit"), {0, QStringLiteral("Quantity")}},
        {QStringLiteral("priceEdit"), {5, QStringLiteral("Price")}},
        {QStringLiteral("markUpEdit"), {6, QStringLiteral("MarkUp")}},
        {QStringLiteral("costEdit"), {7, QStringLiteral("Cost")}},
    };
    QCOMPARE(list->topLevelItem(0)->text(columnOf.value(c.field).first), c.shown);
    // pushButton1 books the list; afterwards the dialog's result must be 0.
    click(&d, "pushButton1");
    QCOMPARE(d.result(), 0);
    QCOMPARE(number(t.db(), QStringLiteral("SELECT %1 FROM StockTraceItem").arg(columnOf.value(c.field).second)), c.stored);
    // The received quantity adds to stock: typing 0,500 must leave 10.5.
    if (c.field == QLatin1String("QuantityEdit"))
        QCOMPARE(number(t.db(), QStringLiteral("SELECT Quantity FROM Inventory")), 10 + c.stored);
}

// ---------------------------------------------------------------------------------------------------
// The client form: the two discounts (percentages) of a new account.

void TestBackOfficeNumbers::clientDiscounts_data()
{
    // The German program shows discounts with three decimals ("2,500"), while "de/English" shows
    // "2.5"; a sign, an exponent and four decimals are refused.
    columns();
    row("de/English", "inventory, comma", "SetDiscountAEdit", QStringLiteral("2,5"), 2.5, QStringLiteral("2.5"));
    row("de/English", "other, comma and cents", "SetDiscountCEdit", QStringLiteral("10,50"), 10.5,
        QStringLiteral("10.5"));
    refused("de/English", "other, exponent", "SetDiscountCEdit", QStringLiteral("2,50e1"),
            QStringLiteral("other discount|2,50e1"));
    row("de/German", "inventory, point", "SetDiscountAEdit", QStringLiteral("2.5"), 2.5, QStringLiteral("2,500"));
    refused("de/German", "inventory, four decimals", "SetDiscountAEdit", QStringLiteral("2,1255"),
            QStringLiteral("inventory discount|3"));
    row("en/English", "other, comma", "SetDiscountCEdit", QStringLiteral("10,50"), 10.5, QStringLiteral("10.500"));
    refused("en/English", "inventory, a sign", "SetDiscountAEdit", QStringLiteral("-2"),
            QStringLiteral("inventory discount"));
}

void TestBackOfficeNumbers::clientDiscounts()
{
    const Case c = fetchCase();
    KELVARIN_OPEN_SCHEMA(t, c.backend, true);
    QVERIFY(startServices());
    // GroupBox1 is enabled by hand, and the window must be active before typing, so the key events
    // reach the field.
    std::unique_ptr<Sales> w(new Sales(nullptr, "sales"));
    w->GroupBox1->setEnabled(true);
    w->show();
    QVERIFY(QTest::qWaitForWindowActive(w.get()));
    // The account is looked up below as "NUMBERS LTD", so the name must be stored in capitals.
    w->SetNameEdit->setText(QStringLiteral("Numbers Ltd"));
    auto* edit = w->findChild<QLineEdit*>(c.field);
    typeInto(edit, c.typed);
    answerRefusal(QStringLiteral("New Account"), c.message, [&](ScriptedPrompts& prompts) {
        if (c.message.isEmpty())
            prompts.expect(Prompt::Kind::Information, QStringLiteral("New Account")).press(QStringLiteral("&Yes"));
        // PushButton1_2 creates the account; on success the step confirms with &Yes.
        w->PushButton1_2->click();
    });
    const QString column = c.field == QLatin1String("SetDiscountAEdit") ? QStringLiteral("MerchDiscount")
                                                                        : QStringLiteral("OtherDiscount");
    const QString sql = QStringLiteral("SELECT %1 FROM Clients WHERE Name='NUMBERS LTD'").arg(column);
    // A refusal must create no client row at all, not even one with a default discount.
    if (!c.message.isEmpty()) {
        QCOMPARE(TestSql::rows(t.db(), sql), QStringList());
        return;
    }
    QCOMPARE(number(t.db(), sql), c.stored);
    // Clearing the form and loading the account by name fills the same edit widget again, so its
    // text is the stored figure as the form formats it.
    w->clearClientGui();
    w->NameComboBox->setEditText(QStringLiteral("Numbers Ltd"));
    w->clientDetails();
    QCOMPARE(edit->text(), c.shown);
}

// ---------------------------------------------------------------------------------------------------
// The change dialog: the cash handed over (money), taken with Return.

void TestBackOfficeNumbers::change_data()
{
    // No backend column here: the change dialog needs no database. The field is always
    // CashAmountEdit and nothing is checked as shown.
    columns(false);
    const auto add = [](const char* config, const char* name, const QString& typed, double stored,
                        const QString& message = {}) {
        if (configuration() == QLatin1String(config))
            QTest::newRow(name) << QStringLiteral("CashAmountEdit") << typed << stored << QString() << message;
    };
    add("de/English", "comma and cents", QStringLiteral("10,50"), 10.5);
    // "10,500" is refused, with a message offering 10500 or 10.5.
    add("de/English", "a thousand or ten", QStringLiteral("10,500"), 0, QStringLiteral("10500|or 10.5. Type"));
    add("de/English", "exponent", QStringLiteral("2,50e1"), 0, QStringLiteral("2,50e1"));
    add("de/German", "point and cents", QStringLiteral("10.50"), 10.5);
    add("de/German", "grouped", QStringLiteral("1.000,50"), 1000.5);
    add("en/English", "comma and cents", QStringLiteral("10,50"), 10.5);
    // Cash keeps two decimals, so "10.505" is refused with a message holding "2".
    add("en/English", "three decimals", QStringLiteral("10.505"), 0, QStringLiteral("2"));
}

void TestBackOfficeNumbers::change()
{
    // false matches columns(false) in change_data().
    const Case c = fetchCase(false);
    // No database: the business services as far as the dialog needs them.
    utils = new Utility;
    applyLanguage();
    ScriptedPrompts prompts;
    // Drives the "Change" dialog when it appears and returns its result.
    prompts.expectDialog(QStringLiteral("Change"), [&](QDialog* d) {
        d->show();
        auto* amount = d->findChild<QLineEdit*>(QStringLiteral("CashAmountEdit"));
        typeInto(amount, c.typed);
        // A refused figure shows a warning on Return and must leave the dialog open. A readable
        // "5" is then typed, so the dialog can still close and the result can be told apart from
        // any stored figure.
        if (!c.message.isEmpty()) {
            // Refused with a message; the dialog stays open for another figure.
            answerRefusal(QStringLiteral("Kelvarin"), c.message,
                          [&](ScriptedPrompts&) { QTest::keyClick(amount, Qt::Key_Return); });
            // QVERIFY returns from the function it sits in, and this callback returns an int, so
            // the check is wrapped in a void lambda that is called at once.
            [&] { QVERIFY(d->isVisible()); }();
            typeInto(amount, QStringLiteral("5"));
        }
        // Return takes the figure and closes the dialog.
        QTest::keyClick(amount, Qt::Key_Return);
        return d->result();
    });
    // getChange() must open the scripted dialog and give back the typed figure, e.g. 10.5, or 5.0
    // after a refusal.
    QCOMPARE(Change::getChange(), c.message.isEmpty() ? c.stored : 5.0);
}

KELVARIN_TEST_MAIN(TestBackOfficeNumbers)
#include "tst_backofficenumbers.moc"
