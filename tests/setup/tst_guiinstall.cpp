#include "EarlierShop.h"
#include "TestDatabase.h"
#include "TestMain.h"
#include "TestSql.h"
#include "WizardTestSupport.h"

#include "GuiInstall.h"
#include "Schema.h"
#include "core/BackupMark.h"
#include "core/LoginCode.h"
#include "core/Settings.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QProgressBar>
#include <QRadioButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QToolButton>
#include <QUuid>
#include <QWizardPage>

#include <memory>

#include <sys/stat.h>
#include <unistd.h>

using namespace wizardtest;

namespace {

// The bytes of a file, and its mode.
QByteArray contentOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<not there>");
}

int modeOf(const QString& path)
{
    struct stat info {
    };
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 0777) : -1;
}

// A port on which nothing listens.
int closedPort()
{
    QTcpServer closed;
    if (!closed.listen(QHostAddress::LocalHost))
        return 1;
    const int port = closed.serverPort();
    closed.close();
    return port;
}

} // namespace

// The program's question as its window closes after a login.
const QString kQuitQuestion =
    QStringLiteral("question|Kelvarin|Have you done your cash up ?\\nAre you sure you wish to quit ?");

// Settings keys and values written before the wizard starts.
using StoredKeys = QMap<QString, QString>;

// The set-up wizard driven offscreen page by page, its boxes and file dialogs answered by a script;
// at the end a full installation on each backend and the real program logging in on the result.
class TestGuiInstall : public QObject, public WizardFixture
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void startsFromStoredSettings_data();
    void startsFromStoredSettings();
    void radiosFollowTheInstalledDrivers();
    void sqliteDriverTogglesTheDatabaseField_data();
    void sqliteDriverTogglesTheDatabaseField();
    void browseForSqliteFile_data();
    void browseForSqliteFile();

    void administratorDefaults_data();
    void administratorDefaults();
    void administratorPageReplacesTheConnection();
    void driverThatCannotBeLoadedGoesBack();

    void newDatabaseTicksAllTasks_data();
    void newDatabaseTicksAllTasks();
    void existingDatabaseAsks_data();
    void existingDatabaseAsks();
    void sqliteFileOfAnotherProgram_data();
    void sqliteFileOfAnotherProgram();
    void cancelledBackupChoiceReturnsToTasks_data();
    void cancelledBackupChoiceReturnsToTasks();
    void restoreOutcomeShown_data();
    void restoreOutcomeShown();

    void namesRefusedOnTheirPage_data();
    void namesRefusedOnTheirPage();
    void failedFinishKeepsTheWizard_data();
    void failedFinishKeepsTheWizard();
    void administratorLoginCheckedOnItsPage_data();
    void administratorLoginCheckedOnItsPage();
    void sqliteFileThatIsNotADatabase_data();
    void sqliteFileThatIsNotADatabase();
    void sqliteFileWithTwoNames_data();
    void sqliteFileWithTwoNames();
    void mariaDbLongestNamesInstallWhole_data();
    void mariaDbLongestNamesInstallWhole();
    void namesThatExistOnTheServer_data();
    void namesThatExistOnTheServer();

    void installsAndTheProgramLogsIn_data() { TestDatabase::addBackendRows(); }
    void installsAndTheProgramLogsIn();
    void earlierVersionContinuedOnItsDefaults_data();
    void earlierVersionContinuedOnItsDefaults();
    void updateCutMidwayContinuedOnItsDefaults_data();
    void updateCutMidwayContinuedOnItsDefaults();
    void othersDatabaseGoneOnWithAsItIs_data();
    void othersDatabaseGoneOnWithAsItIs();
    void programRunsTheWizardAndEndsWithZero();

private:
    GUIInstall* startWizard(const StoredKeys& stored = {});
    // From the welcome page to the driver page, picks the radio and fills the connection fields.
    void fillDriverPage(const char* radio, const QString& server, const QString& database, const QString& user,
                        const QString& password);
    // With the settings naming the SQLite file `earlier`, from the welcome page to the driver page, and
    // `file` chosen there through the browse button.
    void chooseSqliteFile(const QString& earlier, const QString& file);
    // The real program on the settings the wizard wrote (this test's HOME and XDG_CONFIG_HOME), logging in
    // with the sample Admin's code and quitting: the prompts it showed and its exit code (-1: it did not end).
    QStringList programLogsIn(int* exitCode);
    // From the welcome page to the tasks page on the database `p` names, with the administrator of
    // `server`: Continue to the question about the database that is there, whose text holds `question`.
    void continueOnExisting(Backend backend, const ConnectionParams& p, const Server& server, const QString& question);
};

void TestGuiInstall::init()
{
    startFixture();
}

void TestGuiInstall::cleanup()
{
    endFixture();
}

GUIInstall* TestGuiInstall::startWizard(const StoredKeys& stored)
{
    for (auto it = stored.cbegin(); it != stored.cend(); ++it)
        settings->setValue(it.key(), it.value());
    m_wizard = std::make_unique<GUIInstall>();
    m_wizard->show();
    return m_wizard.get();
}

void TestGuiInstall::chooseSqliteFile(const QString& earlier, const QString& file)
{
    startWizard({{"/Global/DBDriver", "QSQLITE3"}, {"/Global/DBName", earlier}});
    m_wizard->next();
    ScriptedPrompts prompts;
    prompts.expect(Prompt::Kind::SaveFile).answer(file);
    child<QToolButton>("toolButton1")->click();
}

void TestGuiInstall::fillDriverPage(const char* radio, const QString& server, const QString& database,
                                    const QString& user, const QString& password)
{
    m_wizard->next();
    child<QRadioButton>(radio)->click();
    child<QLineEdit>("DBServerEdit")->setText(server);
    child<QLineEdit>("DBNameEdit")->setText(database);
    child<QLineEdit>("DBUserEdit")->setText(user);
    child<QLineEdit>("DBPasswordEdit")->setText(password);
}

// ---- Driver page ----

void TestGuiInstall::startsFromStoredSettings_data()
{
    QTest::addColumn<StoredKeys>("stored");
    QTest::addColumn<QString>("checkedRadio"); // empty: none
    QTest::addColumn<QStringList>("fields");   // server, name, user, password
    QTest::addColumn<bool>("sqliteMode");

    const QStringList defaults{"localhost", "Kelvarin", "Kelvarin", "kqz"};
    QTest::newRow("nothing stored") << StoredKeys{} << "RadioButton1" << defaults << false;
    QTest::newRow("stored PostgreSQL connection")
        << StoredKeys{{"/Global/DBDriver", "QPSQL7"},
                      {"/Global/DBServer", "db.shop.lan"},
                      {"/Global/DBName", "shop"},
                      {"/Global/DBUser", "till"},
                      {"/Global/DBPassword", "s3cret"}}
        << "RadioButton2" << QStringList{"db.shop.lan", "shop", "till", "s3cret"} << false;
    // A server on a port of its own shows as host:port, the form in which it is typed.
    QTest::newRow("stored server on a port of its own")
        << StoredKeys{{"/Global/DBDriver", "QPSQL7"}, {"/Global/DBServer", "db.shop.lan"}, {"/Global/DBPport", "5433"}}
        << "RadioButton2" << QStringList{"db.shop.lan:5433", "Kelvarin", "Kelvarin", "kqz"} << false;
    // The stored name replaces the file path that the driver choice put in.
    QTest::newRow("stored QSQLITE3") << StoredKeys{{"/Global/DBDriver", "QSQLITE3"},
                                                   {"/Global/DBName", "/srv/pos/kelvarin.db"}}
                                     << "RadioButton4"
                                     << QStringList{"localhost", "/srv/pos/kelvarin.db", "Kelvarin", "kqz"} << true;
    QTest::newRow("stored QSQLITE") << StoredKeys{{"/Global/DBDriver", "QSQLITE"}} << "RadioButton6" << defaults
                                    << true;
    QTest::newRow("stored driver without a plug-in")
        << StoredKeys{{"/Global/DBDriver", "QTDS7"}} << QString() << defaults << false;
}

void TestGuiInstall::startsFromStoredSettings()
{
    QFETCH(StoredKeys, stored);
    QFETCH(QString, checkedRadio);
    QFETCH(QStringList, fields);
    QFETCH(bool, sqliteMode);

    startWizard(stored);
    QCOMPARE(m_wizard->objectName(), QStringLiteral("GuiInstall"));
    QCOMPARE(m_wizard->windowTitle(), QStringLiteral("Kelvarin Database Setup"));
    QCOMPARE(pageName(), QStringLiteral("page"));
    m_wizard->next();
    QCOMPARE(pageName(), QStringLiteral("page_2"));

    QStringList checked;
    for (QRadioButton* radio : m_wizard->findChildren<QRadioButton*>()) {
        if (radio->isChecked())
            checked << radio->objectName();
    }
    QCOMPARE(checked, checkedRadio.isEmpty() ? QStringList() : QStringList{checkedRadio});
    QCOMPARE((QStringList{child<QLineEdit>("DBServerEdit")->text(), child<QLineEdit>("DBNameEdit")->text(),
                          child<QLineEdit>("DBUserEdit")->text(), child<QLineEdit>("DBPasswordEdit")->text()}),
             fields);
    QCOMPARE(child<QLineEdit>("DBPasswordEdit")->echoMode(), QLineEdit::Password);
    QCOMPARE(child<QLineEdit>("DBNameEdit")->isReadOnly(), sqliteMode);
    QCOMPARE(child<QToolButton>("toolButton1")->isEnabled(), sqliteMode);
}

// The driver plug-ins of the test machine are MySQL, PostgreSQL, SQLite and ODBC; "QTDS7" has no
// Qt 6 driver at all.
void TestGuiInstall::radiosFollowTheInstalledDrivers()
{
    startWizard();
    const struct {
        const char* name;
        const char* text;
        bool enabled;
    } radios[] = {{"RadioButton1", "QMYSQL3", true}, {"RadioButton2", "QPSQL7", true},
                  {"RadioButton3", "QODBC3", true},  {"RadioButton4", "QSQLITE3", true},
                  {"RadioButton5", "QTDS7", false},  {"RadioButton6", "QSQLITE", true}};
    for (const auto& r : radios) {
        const QRadioButton* radio = child<QRadioButton>(r.name);
        QCOMPARE(radio->text(), QLatin1String(r.text));
        QVERIFY2(radio->isEnabled() == r.enabled, r.name);
    }
}

void TestGuiInstall::sqliteDriverTogglesTheDatabaseField_data()
{
    QTest::addColumn<QString>("radio");
    QTest::newRow("QSQLITE3") << "RadioButton4";
    QTest::newRow("QSQLITE") << "RadioButton6";
}

void TestGuiInstall::sqliteDriverTogglesTheDatabaseField()
{
    QFETCH(QString, radio);
    startWizard();
    m_wizard->next();
    auto* name = child<QLineEdit>("DBNameEdit");
    auto* browse = child<QToolButton>("toolButton1");
    name->setText(QStringLiteral("shop"));

    child<QRadioButton>(qPrintable(radio))->click();
    // A folder of the user's own, not the shared temporary folder that a reboot may empty.
    QCOMPARE(name->text(), QDir::homePath() + QStringLiteral("/.Ondrema/Kelvarin/Kelvarin.db"));
    QVERIFY(name->isReadOnly());
    QVERIFY(browse->isEnabled());

    child<QRadioButton>("RadioButton2")->click();
    QCOMPARE(name->text(), QStringLiteral("Kelvarin"));
    QVERIFY(!name->isReadOnly());
    QVERIFY(!browse->isEnabled());
}

void TestGuiInstall::browseForSqliteFile_data()
{
    QTest::addColumn<bool>("choose");
    QTest::addColumn<QString>("expected");
    QTest::newRow("file chosen") << true << "/srv/pos/shop.db";
    QTest::newRow("dialog cancelled") << false << QDir::homePath() + QStringLiteral("/.Ondrema/Kelvarin/Kelvarin.db");
}

void TestGuiInstall::browseForSqliteFile()
{
    QFETCH(bool, choose);
    QFETCH(QString, expected);
    startWizard();
    m_wizard->next();
    child<QRadioButton>("RadioButton4")->click();
    {
        ScriptedPrompts prompts;
        auto& dialog = prompts.expect(Prompt::Kind::SaveFile, QString());
        if (choose)
            dialog.answer(QStringLiteral("/srv/pos/shop.db"));
        else
            dialog.cancel();
        child<QToolButton>("toolButton1")->click();
        QCOMPARE(prompts.seen().size(), 1);
        const Prompt::Request& r = prompts.seen().first();
        QCOMPARE(r.title, QString());
        QCOMPARE(r.value, QDir::homePath() + QStringLiteral("/.Ondrema/Kelvarin/Kelvarin.db"));
        QCOMPARE(r.items, QStringList{QStringLiteral("Sqlite db file (*.db)")});
        QCOMPARE(r.parent, m_wizard.get());
        // The file chosen is used, never replaced: nothing asks whether to replace it.
        QVERIFY(!r.confirmOverwrite);
    }
    QCOMPARE(child<QLineEdit>("DBNameEdit")->text(), expected);
}

// ---- Administrator page ----

void TestGuiInstall::administratorDefaults_data()
{
    QTest::addColumn<QString>("radio");
    QTest::addColumn<QString>("expectedName");
    QTest::addColumn<bool>("fieldsEnabled");
    QTest::addColumn<QString>("qtDriver");

    QTest::newRow("QMYSQL3") << "RadioButton1"
                             << "root" << true << "QMYSQL";
    QTest::newRow("QPSQL7") << "RadioButton2"
                            << "postgres" << true << "QPSQL";
    QTest::newRow("QODBC3 keeps the typed name") << "RadioButton3"
                                                 << "dba" << true << "QODBC";
    QTest::newRow("QSQLITE3") << "RadioButton4"
                              << "dba" << false << "QSQLITE";
    QTest::newRow("QSQLITE") << "RadioButton6"
                             << "dba" << false << "QSQLITE";
}

void TestGuiInstall::administratorDefaults()
{
    QFETCH(QString, radio);
    QFETCH(QString, expectedName);
    QFETCH(bool, fieldsEnabled);
    QFETCH(QString, qtDriver);

    startWizard();
    m_wizard->next();
    child<QRadioButton>(qPrintable(radio))->click();
    child<QLineEdit>("LineEdit2")->setText(QStringLiteral("dba"));
    m_wizard->next();

    QCOMPARE(pageName(), QStringLiteral("page_3"));
    QCOMPARE(child<QLineEdit>("LineEdit2")->text(), expectedName);
    QCOMPARE(child<QLineEdit>("LineEdit2")->isEnabled(), fieldsEnabled);
    QCOMPARE(child<QLineEdit>("LineEdit3")->isEnabled(), fieldsEnabled);
    QCOMPARE(child<QLineEdit>("LineEdit3")->echoMode(), QLineEdit::Password);
    const QSqlDatabase db = QSqlDatabase::database(QLatin1String(QSqlDatabase::defaultConnection), false);
    QVERIFY(db.isValid());
    QCOMPARE(db.driverName(), qtDriver);
}

// Each visit registers the connection anew: going back and choosing SQLite replaces the PostgreSQL
// connection and disables the administrator's fields again.
void TestGuiInstall::administratorPageReplacesTheConnection()
{
    startWizard();
    m_wizard->next();
    child<QRadioButton>("RadioButton2")->click();
    m_wizard->next();
    QCOMPARE(QSqlDatabase::database(QLatin1String(QSqlDatabase::defaultConnection), false).driverName(),
             QStringLiteral("QPSQL"));
    QVERIFY(child<QLineEdit>("LineEdit2")->isEnabled());

    m_wizard->back();
    child<QRadioButton>("RadioButton4")->click();
    m_wizard->next();
    QCOMPARE(pageName(), QStringLiteral("page_3"));
    QCOMPARE(QSqlDatabase::connectionNames(), QStringList{QLatin1String(QSqlDatabase::defaultConnection)});
    QCOMPARE(QSqlDatabase::database(QLatin1String(QSqlDatabase::defaultConnection), false).driverName(),
             QStringLiteral("QSQLITE"));
    QCOMPARE(child<QLineEdit>("LineEdit2")->text(), QStringLiteral("postgres"));
    QVERIFY(!child<QLineEdit>("LineEdit2")->isEnabled());
    QVERIFY(!child<QLineEdit>("LineEdit3")->isEnabled());
}

// A driver without a plug-in (the disabled radio of QTDS7 still checked, as when the stored driver's
// plug-in is missing): the box, and back to the driver page.
void TestGuiInstall::driverThatCannotBeLoadedGoesBack()
{
    startWizard();
    m_wizard->next();
    child<QRadioButton>("RadioButton5")->setChecked(true);
    {
        ScriptedPrompts prompts;
        prompts.expect(Prompt::Kind::Critical, QStringLiteral("Kelvarin"),
                       QStringLiteral("Could not load the database driver QTDS7"));
        m_wizard->next();
    }
    QCOMPARE(pageName(), QStringLiteral("page_2"));
    QVERIFY(!QSqlDatabase::contains(QLatin1String(QSqlDatabase::defaultConnection)));
}

// ---- Tasks page ----

void TestGuiInstall::newDatabaseTicksAllTasks_data()
{
    QTest::addColumn<QString>("radio");
    QTest::addColumn<QString>("database"); // "<dir>" stands for the test's temporary folder
    QTest::addColumn<bool>("emptyFile");

    QTest::newRow("SQLite file not there yet") << "RadioButton4"
                                               << "<dir>/new.db" << false;
    QTest::newRow("SQLite file without tables") << "RadioButton6"
                                                << "<dir>/empty.db" << true;
    // The administrator's login is checked on its own page; an ODBC source is only opened here.
    QTest::newRow("ODBC data source that is not there") << "RadioButton3"
                                                        << "Kelvarin" << false;
}

void TestGuiInstall::newDatabaseTicksAllTasks()
{
    QFETCH(QString, radio);
    QFETCH(QString, database);
    QFETCH(bool, emptyFile);
    database.replace(QLatin1String("<dir>"), m_dir->path());
    if (emptyFile) {
        QFile file(database);
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    startWizard();
    // Nothing listens on this port.
    fillDriverPage(qPrintable(radio), QStringLiteral("127.0.0.1:%1").arg(closedPort()), database,
                   QStringLiteral("Kelvarin"), QStringLiteral("kqz"));
    m_wizard->next();
    child<QCheckBox>("CheckBox1")->setChecked(false);
    child<QCheckBox>("CheckBox1")->setEnabled(false);
    child<QCheckBox>("CheckBox2")->setChecked(false);
    m_wizard->next();

    QCOMPARE(pageName(), QStringLiteral("page_4"));
    QVERIFY(child<QCheckBox>("CheckBox1")->isChecked());
    QVERIFY(child<QCheckBox>("CheckBox1")->isEnabled());
    QVERIFY(child<QCheckBox>("CheckBox2")->isChecked());
    QVERIFY(child<QCheckBox>("checkBox3")->isChecked());
}

void TestGuiInstall::existingDatabaseAsks_data()
{
    QTest::addColumn<Backend>("backend");
    QTest::addColumn<QString>("answer");
    QTest::newRow("sqlite, continue") << Backend::Sqlite << "Continue";
    QTest::newRow("sqlite, exit") << Backend::Sqlite << "Exit";
    QTest::newRow("mariadb, continue") << Backend::MariaDb << "Continue";
    QTest::newRow("postgresql, continue") << Backend::PostgreSql << "Continue";
}

// A database with the tables already: the question; "Continue" keeps only the settings update as
// it was, "Exit" closes the wizard as rejected.
void TestGuiInstall::existingDatabaseAsks()
{
    QFETCH(Backend, backend);
    QFETCH(QString, answer);

    TestDatabase existing(backend, QStringLiteral("existing"));
    if (!existing.isOpen()) {
        if (existing.required())
            QFAIL(qPrintable(existing.error()));
        QSKIP(qPrintable(existing.error()));
    }
    QString error;
    QVERIFY2(existing.createSchema(&error), qPrintable(error));
    const ConnectionParams p = existing.params();
    const char* radio = backend == Backend::MariaDb      ? "RadioButton1"
                        : backend == Backend::PostgreSql ? "RadioButton2"
                                                         : "RadioButton4";

    startWizard();
    fillDriverPage(radio, p.port > 0 ? p.host + QLatin1Char(':') + QString::number(p.port) : p.host, p.database, p.user, p.password);
    m_wizard->next();
    // The administrator looks on a server.
    if (backend != Backend::Sqlite) {
        Server server;
        QVERIFY(serverOf(backend, &server).isEmpty());
        child<QLineEdit>("LineEdit2")->setText(server.adminUser);
        child<QLineEdit>("LineEdit3")->setText(server.adminPassword);
    }
    child<QCheckBox>("CheckBox2")->setChecked(false);
    child<QCheckBox>("checkBox3")->setChecked(true);
    {
        ScriptedPrompts prompts;
        prompts
            .expect(Prompt::Kind::Information, QStringLiteral("Create Database"),
                    QStringLiteral("The Kelvarin database already exists, should we\ncontinue and use it ? Or should "
                                   "we exit this wizard ?"))
            .press(answer);
        m_wizard->next();
        QCOMPARE(prompts.seen().size(), 1);
        QCOMPARE(prompts.seen().first().buttons, (QStringList{"Continue", "Exit"}));
        QCOMPARE(prompts.seen().first().defaultButton, 0);
        QCOMPARE(prompts.seen().first().escapeButton, 1);
    }
    QVERIFY(!QSqlDatabase::database(QLatin1String(QSqlDatabase::defaultConnection), false).isOpen());
    if (answer == QLatin1String("Exit")) {
        QCOMPARE(m_wizard->result(), int(QDialog::Rejected));
        QVERIFY(!m_wizard->isVisible());
        return;
    }
    QVERIFY(m_wizard->isVisible());
    QCOMPARE(pageName(), QStringLiteral("page_4"));
    QVERIFY(!child<QCheckBox>("CheckBox1")->isChecked());
    QVERIFY(!child<QCheckBox>("CheckBox2")->isChecked());
    QVERIFY(!child<QCheckBox>("checkBox3")->isChecked());
}

enum class SqliteFile { OtherProgramBack, OtherProgramContinue, KelvarinDatabase };
Q_DECLARE_METATYPE(SqliteFile)

void TestGuiInstall::sqliteFileOfAnotherProgram_data()
{
    QTest::addColumn<SqliteFile>("file");
    QTest::addColumn<bool>("wal"); // the file is in WAL mode already
    QTest::newRow("another program's file, back") << SqliteFile::OtherProgramBack << false;
    QTest::newRow("another program's file, continue") << SqliteFile::OtherProgramContinue << false;
    QTest::newRow("another program's file in WAL mode, continue") << SqliteFile::OtherProgramContinue << true;
    QTest::newRow("a Kelvarin database, continue") << SqliteFile::KelvarinDatabase << false;
}

// An SQLite file chosen on the driver page that holds another program's table: the tasks page says so,
// as for a database of that kind on a server, and looking at it changes nothing of it. Back goes to
// the driver page; Continue installs the shop beside the other program's table, whose users keep the
// file (its mode stays); it is switched to WAL mode, which the question says unless it is in that
// mode already. A Kelvarin database is used as it is, and closed to others as before.
void TestGuiInstall::sqliteFileOfAnotherProgram()
{
    QFETCH(SqliteFile, file);
    QFETCH(bool, wal);
    const bool other = file != SqliteFile::KelvarinDatabase;
    const QString path = m_dir->filePath(QStringLiteral("Adressbuch Zoë.db"));
    QStringList made = other ? QStringList{QStringLiteral("CREATE TABLE contacts (name TEXT)"),
                                           QStringLiteral("INSERT INTO contacts VALUES ('Zoë Brandt')")}
                             : Schema::SqLiteCmds();
    if (wal)
        made.prepend(QStringLiteral("PRAGMA journal_mode=WAL"));
    QCOMPARE(inSqliteFile(path, made), wal ? QStringList{QStringLiteral("wal")} : QStringList());
    QVERIFY(::chmod(QFile::encodeName(path).constData(), 0644) == 0);
    const QStringList journalBefore = journalOf(path);
    QCOMPARE(journalBefore.first(), wal ? QStringLiteral("header: WAL") : QStringLiteral("header: rollback journal"));
    const QByteArray before = contentOf(path);
    const QString earlier = m_dir->filePath(QStringLiteral("earlier.db"));

    chooseSqliteFile(earlier, path);
    m_wizard->next();
    QCOMPARE(pageName(), QStringLiteral("page_3"));
    {
        ScriptedPrompts prompts;
        auto& box = prompts.expect(Prompt::Kind::Information, QStringLiteral("Create Database"));
        if (other) {
            box.textContains(QStringLiteral("The database %1 exists already, and it is not a Kelvarin database: it "
                                            "holds 1 table(s) of its own.\nShould Kelvarin be installed into it ? Or "
                                            "should we go back and choose another name ?")
                                 .arg(path))
                .textContains(QStringLiteral("Its permissions stay as they are"))
                .press(file == SqliteFile::OtherProgramBack ? QStringLiteral("Back") : QStringLiteral("Continue"));
        } else {
            box.textContains(QStringLiteral("The Kelvarin database already exists")).press(QStringLiteral("Continue"));
        }
        m_wizard->next();
        QCOMPARE(prompts.pending(), 0);
        QCOMPARE(prompts.seen().size(), 1);
        QCOMPARE(prompts.seen().first().buttons,
                 other ? QStringList({"Continue", "Back"}) : QStringList({"Continue", "Exit"}));
        const QString question = prompts.seen().first().text;
        QCOMPARE(
            question.contains(QLatin1String("\nIt will be switched to WAL (write-ahead logging) mode, and it stays "
                                            "in that mode: an older SQLite, a read-only copy of it or a network "
                                            "share may then no longer open it.")),
            other && !wal);
    }
    // Looked at, not opened for writing: the file as it was, and nothing made beside it.
    QCOMPARE(contentOf(path), before);
    QCOMPARE(modeOf(path), 0644);
    QCOMPARE(journalOf(path), journalBefore);
    if (file == SqliteFile::OtherProgramBack) {
        QCOMPARE(pageName(), QStringLiteral("page_2"));
        settings->sync();
        QCOMPARE(settings->value(QStringLiteral("/Global/DBName")).toString(), earlier);
        return;
    }

    QCOMPARE(pageName(), QStringLiteral("page_4"));
    QCOMPARE(child<QCheckBox>("CheckBox1")->isChecked(), other);
    child<QCheckBox>("checkBox3")->setChecked(false);
    {
        ScriptedPrompts prompts;
        // The shop's own database file is closed to others, as it was before.
        if (!other)
            prompts.expect(Prompt::Kind::Warning, QStringLiteral("Open Database"))
                .textContains(QStringLiteral("It is now readable and writable by you only."));
        m_wizard->next();
        QCOMPARE(prompts.pending(), 0);
    }
    QCOMPARE(pageName(), QStringLiteral("page_6"));
    QCOMPARE(modeOf(path), other ? 0644 : 0600);
    QCOMPARE(inSqliteFile(path, {QStringLiteral("PRAGMA journal_mode")}), QStringList{QStringLiteral("wal")});
    QStringList tables = inSqliteFile(path, {QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' "
                                                            "AND name IN ('contacts', 'SysInfo') ORDER BY name")});
    QCOMPARE(tables, other ? QStringList({"SysInfo", "contacts"}) : QStringList{"SysInfo"});
    if (other)
        QCOMPARE(inSqliteFile(path, {QStringLiteral("SELECT name FROM contacts")}), QStringList{"Zoë Brandt"});
    settings->sync();
    QCOMPARE(settings->value(QStringLiteral("/Global/DBName")).toString(), path);
    // The codes that apply: the sample Admin's where the sample rows went in, else the database's own.
    const QString notes = child<QLabel>("TextLabel1_3")->text();
    QVERIFY2(notes.contains(QLatin1String("kqz")) == other, qPrintable(notes));
}

// ---- Progress page ----

void TestGuiInstall::cancelledBackupChoiceReturnsToTasks_data()
{
    QTest::addColumn<bool>("create");
    QTest::addColumn<QString>("startFolder");
    QTest::newRow("with create: the install folder") << true << "/srv/ondrema";
    QTest::newRow("restore only: no folder") << false << "";
}

void TestGuiInstall::cancelledBackupChoiceReturnsToTasks()
{
    QFETCH(bool, create);
    QFETCH(QString, startFolder);

    startWizard({{"/Global/InstallDir", "/srv/ondrema"}});
    fillDriverPage("RadioButton4", QString(), m_dir->filePath(QStringLiteral("new.db")), QStringLiteral("Kelvarin"),
                   QStringLiteral("kqz"));
    m_wizard->next();
    m_wizard->next();
    QVERIFY(child<QCheckBox>("checkBox3")->isChecked());
    child<QCheckBox>("CheckBox1")->setChecked(create);

    bool onProgressPage = false;
    bool backShown = true;
    bool nextUsable = true;
    {
        ScriptedPrompts prompts;
        prompts.expect(Prompt::Kind::OpenFile, QString()).cancel().then([&] {
            onProgressPage = pageName() == QLatin1String("page_5");
            backShown = m_wizard->button(QWizard::BackButton)->isVisible();
            nextUsable = m_wizard->button(QWizard::NextButton)->isVisible() &&
                         m_wizard->button(QWizard::NextButton)->isEnabled();
        });
        m_wizard->next();
        QCOMPARE(prompts.seen().size(), 1);
        QCOMPARE(prompts.seen().first().value, startFolder);
        QCOMPARE(prompts.seen().first().items, QStringList{QStringLiteral("Kelvarin Backup (*.qbk)")});
    }
    QVERIFY(onProgressPage);
    QVERIFY(!backShown);
    QVERIFY(!nextUsable);

    QCOMPARE(pageName(), QStringLiteral("page_4"));
    QVERIFY(m_wizard->button(QWizard::BackButton)->isVisible());
    // Nothing was installed.
    QCOMPARE(child<QLabel>("TextLabel1_2")->text(), QString());
    QCOMPARE(child<QProgressBar>("ProgressBar1")->value(), 0);
}

void TestGuiInstall::restoreOutcomeShown_data()
{
    QTest::addColumn<QByteArray>("backup");
    QTest::addColumn<QString>("finish");  // the note in front of the closing notes, when restored
    QTest::addColumn<QString>("refused"); // the box's reason when nothing is restored; empty: restored
    // The shop's details and its one member of staff, with a code of the shop's own.
    const QByteArray shop = "REPLACE INTO SysInfo (ALINE1,Tax1Name,Tax1) VALUES ('Zoë''s Café','VAT','0.1500')\n"
                            "REPLACE INTO Personel (Name,Code) VALUES ('Zoë','" +
                            LoginCode::hash(QStringLiteral("4711")).toUtf8() + "')\n";
    const QByteArray row1 = "REPLACE INTO Clients (AccountNumber,Name) VALUES ('1','One')\n";
    const QByteArray row2 = "REPLACE INTO Clients (AccountNumber,Name) VALUES ('2','Two')\n";
    QTest::newRow("whole") << shop + row1 + row2 + BackupMark::line(4).toUtf8() + '\n'
                           << ""
                           << "";
    const QString incomplete = QStringLiteral("<p>\n<b>The restore of your backup is incomplete.</b> Not all of its "
                                              "data is in the <b>Kelvarin</b> database.\n");
    QTest::newRow("cut short")
        << shop + row1 + row2.left(30)
        << incomplete +
               "<p>\n<font color=\"#ff0000\"><b>The backup may be incomplete.</b> Check the restored data before you "
               "use <b>Kelvarin</b>.</font>\n<p>\n<font color=\"#ff0000\"><b>1 statement(s) or backup line(s) could "
               "not be stored</b>, as the messages showed.</font>\n"
        << "";
    // Files that store no row of the shop, or not the rows without which nobody logs in.
    QTest::newRow("every line refused")
        << QByteArray("REPLACE INTO Clients (AccountNumber,Nickname) VALUES ('1','One')\n") +
               BackupMark::line(1).toUtf8() + '\n'
        << ""
        << "none of its 1 line(s) stored a row of a Kelvarin table.\nLine 1: it does not store a row";
    QTest::newRow("a text file") << QByteArray("Dear Zoë,\nthe keys are under the mat.\n") << ""
                                 << "none of its 2 line(s) stored a row of a Kelvarin table.\nLine 1: it does not "
                                    "store a row of a Kelvarin table.\nDear Zoë,\nLine 2:";
    QTest::newRow("an empty file") << QByteArray() << ""
                                   << "it holds no row of a Kelvarin table.";
    QTest::newRow("accounts without the shop's details or staff")
        << row1 + row2 + BackupMark::line(2).toUtf8() + '\n'
        << ""
        << "it holds no row of SysInfo and Personel, without which nobody can log in to the shop.";
    QByteArray letter;
    for (int i = 0; i < 100; ++i)
        letter += "line " + QByteArray::number(i) + " of a letter\n";
    QTest::newRow("a long letter") << letter << ""
                                   << "10 of its first 10 lines do not store a row";
}

// What the restore met is what the wizard ends with: a backup that may be incomplete is said so on the
// closing page, which names the backup's own login codes; a file that restores none of the shop is a
// failed step, taken back with one box, and the wizard goes back to the tasks page with the settings
// as they were.
void TestGuiInstall::restoreOutcomeShown()
{
    QFETCH(QByteArray, backup);
    QFETCH(QString, finish);
    QFETCH(QString, refused);
    const QString backupFile = m_dir->filePath(QStringLiteral("shop.qbk"));
    {
        QFile f(backupFile);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(backup);
    }
    const QString earlier = m_dir->filePath(QStringLiteral("earlier.db"));
    const QString database = m_dir->filePath(QStringLiteral("restored.db"));
    startWizard({{"/Global/DBDriver", "QSQLITE3"}, {"/Global/DBName", earlier}});
    fillDriverPage("RadioButton4", QString(), database, QStringLiteral("Kelvarin"), QStringLiteral("kqz"));
    m_wizard->next();
    m_wizard->next();
    QVERIFY(child<QCheckBox>("checkBox3")->isChecked());
    {
        ScriptedPrompts prompts;
        prompts.expect(Prompt::Kind::OpenFile).answer(backupFile);
        if (!refused.isEmpty()) {
            prompts.expect(Prompt::Kind::Critical, QStringLiteral("Restore Database"))
                .textContains(QStringLiteral("The Kelvarin database could not be restored.\nYour backup %1 is not a "
                                             "Kelvarin backup: ")
                                  .arg(backupFile) +
                              refused)
                .textContains(QStringLiteral("Everything the installation had done was taken back."));
        } else if (!finish.isEmpty()) {
            prompts.expect(Prompt::Kind::Warning, QStringLiteral("Restore Database"));
        }
        m_wizard->next();
        QCOMPARE(prompts.pending(), 0);
    }
    settings->sync();
    if (!refused.isEmpty()) {
        QVERIFY(m_wizard->isVisible());
        QCOMPARE(pageName(), QStringLiteral("page_4"));
        // The database made before the restore went with it, and the settings name what they named.
        QVERIFY(!QFileInfo::exists(database));
        QCOMPARE(settings->value(QStringLiteral("/Global/DBName")).toString(), earlier);
        return;
    }
    QCOMPARE(pageName(), QStringLiteral("page_6"));
    QCOMPARE(settings->value(QStringLiteral("/Global/DBName")).toString(), database);
    const QString notes = child<QLabel>("TextLabel1_3")->text();
    // Congratulations only when nothing was lost.
    if (finish.isEmpty()) {
        QCOMPARE(m_wizard->currentPage()->title(), QStringLiteral("Congratulations"));
        QVERIFY2(notes.startsWith(QStringLiteral("<p>\nYou have succesfully Installed")), qPrintable(notes));
    } else {
        QCOMPARE(m_wizard->currentPage()->title(), QStringLiteral("Restore incomplete"));
        QVERIFY2(notes.startsWith(finish + QStringLiteral("<p>\nWhen you first run")), qPrintable(notes));
        QVERIFY2(!notes.contains(QLatin1String("succesfully")), qPrintable(notes));
    }
    // The backup's own codes apply, not the sample Admin's.
    QVERIFY2(notes.contains(QLatin1String("you log in with the codes of your backup")), qPrintable(notes));
    QVERIFY2(!notes.contains(QLatin1String("kqz")), qPrintable(notes));
    QCOMPARE(inSqliteFile(database, {QStringLiteral("SELECT Name || ' ' || Code FROM Personel")}),
             QStringList{QStringLiteral("Zoë ") + LoginCode::hash(QStringLiteral("4711"))});
    QCOMPARE(inSqliteFile(database, {QStringLiteral("SELECT ALINE1 FROM SysInfo")}), QStringList{"Zoë's Café"});
}

// ---- Names ----

void TestGuiInstall::namesRefusedOnTheirPage_data()
{
    QTest::addColumn<QString>("radio");
    QTest::addColumn<QString>("field");  // the field typed into: "file", "server", "database", "user", "password", "admin"
    QTest::addColumn<QString>("value");  // "<dir>": the test's folder, which holds a file "blocker"
    QTest::addColumn<QString>("reason"); // part of the box's text; empty: accepted, the next page shows

    const QString nul(QChar(0));
    const QString sqlite = QStringLiteral("RadioButton4");
    const QString my = QStringLiteral("RadioButton1");
    const QString pg = QStringLiteral("RadioButton2");
    QTest::newRow("sqlite: NUL in the file name") << sqlite << "file" << "<dir>/Kasse" + nul + ".db"
                                                  << "holds a NUL character, which no file name can hold";
    QTest::newRow("sqlite: :memory:") << sqlite << "file" << ":memory:" << "\":memory:\" is not a file";
    QTest::newRow("sqlite: a folder of the user's own") << sqlite << "file" << "<dir>" << "is a folder, not a file";
    QTest::newRow("sqlite: a name of 300 characters")
        << sqlite << "file" << "<dir>/" + QString(297, QLatin1Char('k')) + ".db" << "too long for a file name: 300 bytes";
    QTest::newRow("sqlite: not a full path") << sqlite << "file" << "Kelvarin.db" << "is not a full path";
    QTest::newRow("sqlite: a file where a folder must be")
        << sqlite << "file" << "<dir>/blocker/Kelvarin.db" << "blocker is a file, so the folder";
    QTest::newRow("sqlite: mixed case beyond ASCII") << sqlite << "file" << "<dir>/Käse Laden/Kasse.db" << "";
    // "blocker" is an empty file of the user's own: it may become a new database.
    QTest::newRow("sqlite: an empty file") << sqlite << "file"
                                           << "<dir>/blocker"
                                           << "";

    QTest::newRow("mariadb: NUL in the database name")
        << my << "database" << "Kel" + nul + "varin" << "database name holds a NUL character, which MariaDB/MySQL";
    QTest::newRow("mariadb: NUL in the user name")
        << my << "user" << "Kel" + nul + "varin" << "user name holds a NUL character, which MariaDB/MySQL";
    QTest::newRow("mariadb: NUL in the password") << my << "password" << "k" + nul + "qz"
                                                  << "password holds a NUL character";
    QTest::newRow("mariadb: a database name of 65 characters")
        << my << "database" << QString(65, QLatin1Char('K')) << "MariaDB/MySQL keeps at most 64 characters";
    // The grant that gives the user the database writes each _ as \_ and keeps 64 characters too.
    QTest::newRow("mariadb: 64 characters with _")
        << my << "database" << QStringLiteral("Laden_") + QString(58, QChar(0x00e9))
        << "too long for MariaDB/MySQL with its _, % or \\: the grant that gives the user this database writes "
           "each of them as two characters, and keeps at most 64 (this name needs 65)";
    QTest::newRow("mariadb: 64 characters in mixed case beyond ASCII, without _")
        << my << "database" << QStringLiteral("KasseLäden") + QString(54, QChar(0x00e9)) << "";
    QTest::newRow("mariadb: 63 characters in mixed case beyond ASCII, one _")
        << my << "database" << QStringLiteral("Kasse_Läden") + QString(52, QChar(0x00e9)) << "";
    QTest::newRow("mariadb: a user name of 80 characters with _")
        << my << "user" << QStringLiteral("Kassierer_") + QString(70, QChar(0x00f6)) << "";
    QTest::newRow("mariadb: a character beyond U+FFFF")
        << my << "database" << QStringLiteral("Kasse\U0001F600") << "cannot keep in a name";
    QTest::newRow("mariadb: a database name ending in a blank") << my << "database" << "Kasse " << "ends with a blank";
    QTest::newRow("mariadb: NUL in the administrator's name") << my << "admin" << "ro" + nul + "ot"
                                                              << "administrator name holds a NUL character";

    QTest::newRow("postgresql: NUL in the database name")
        << pg << "database" << "Kel" + nul + "varin" << "database name holds a NUL character, which PostgreSQL";
    QTest::newRow("postgresql: a database name of 64 bytes")
        << pg << "database" << QString(32, QChar(0x00e4)) << "PostgreSQL keeps at most 63 bytes";
    QTest::newRow("postgresql: a user name of 64 bytes")
        << pg << "user" << QString(64, QLatin1Char('u')) << "PostgreSQL keeps at most 63 bytes";
    QTest::newRow("postgresql: 63 bytes in mixed case beyond ASCII")
        << pg << "database" << QStringLiteral("K") + QString(31, QChar(0x00c4)) << "";
    QTest::newRow("postgresql: a port that is no number") << pg << "server" << "127.0.0.1:fünf" << "is not a port";
    QTest::newRow("postgresql: port 0") << pg << "server" << "127.0.0.1:0" << "is not a port";
    QTest::newRow("postgresql: port 65536") << pg << "server" << "db.shop.lan:65536" << "is not a port";
    QTest::newRow("postgresql: a port without a host") << pg << "server" << ":5433" << "no host name or address";
    QTest::newRow("postgresql: host:port") << pg << "server" << "db.shop.lan:5433" << "";
    QTest::newRow("postgresql: [IPv6]:port") << pg << "server" << "[::1]:5433" << "";
}

// What cannot be used is refused on the page where it is typed, with its reason, and the page stays;
// what can be used moves on. No connection is made for these checks.
void TestGuiInstall::namesRefusedOnTheirPage()
{
    QFETCH(QString, radio);
    QFETCH(QString, field);
    QFETCH(QString, value);
    QFETCH(QString, reason);
    {
        QFile blocker(m_dir->filePath(QStringLiteral("blocker")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
    }
    value.replace(QLatin1String("<dir>"), m_dir->path());

    startWizard();
    fillDriverPage(qPrintable(radio), QStringLiteral("localhost"), QStringLiteral("Kelvarin"),
                   QStringLiteral("Kelvarin"), QStringLiteral("kqz"));
    if (field == QLatin1String("file")) {
        ScriptedPrompts prompts;
        prompts.expect(Prompt::Kind::SaveFile).answer(value);
        child<QToolButton>("toolButton1")->click();
        QCOMPARE(child<QLineEdit>("DBNameEdit")->text(), value);
    } else if (field != QLatin1String("admin")) {
        const char* edit = field == QLatin1String("server")     ? "DBServerEdit"
                           : field == QLatin1String("database") ? "DBNameEdit"
                           : field == QLatin1String("user")     ? "DBUserEdit"
                                                                : "DBPasswordEdit";
        child<QLineEdit>(edit)->setText(value);
    }
    const bool onAdminPage = field == QLatin1String("admin");
    if (onAdminPage) {
        m_wizard->next();
        child<QLineEdit>("LineEdit2")->setText(value);
    }
    const QString page = onAdminPage ? QStringLiteral("page_3") : QStringLiteral("page_2");
    {
        ScriptedPrompts prompts;
        if (!reason.isEmpty())
            prompts.expect(Prompt::Kind::Warning, m_wizard->currentPage()->title()).textContains(reason);
        m_wizard->next();
        QCOMPARE(prompts.pending(), 0);
    }
    if (reason.isEmpty())
        QVERIFY2(pageName() != page, qPrintable(pageName()));
    else
        QCOMPARE(pageName(), page);
    // Nothing was made on the disk for a refused file.
    if (field == QLatin1String("file") && !reason.isEmpty() && value != m_dir->path())
        QVERIFY(!QFileInfo::exists(value));
}

enum class Failure { Unwritable, NotABackup, MayNotGrant };
Q_DECLARE_METATYPE(Failure)

void TestGuiInstall::failedFinishKeepsTheWizard_data()
{
    QTest::addColumn<Backend>("backend");
    QTest::addColumn<Failure>("failure");
    QTest::addColumn<QString>("reason"); // the server's or the system's own words, in the box
    // Root may write anywhere, but not here.
    QTest::newRow("sqlite: a place that cannot be written")
        << Backend::Sqlite << Failure::Unwritable << "Permission denied";
    for (Backend b : {Backend::Sqlite, Backend::MariaDb, Backend::PostgreSql}) {
        QTest::newRow(qPrintable(TestDatabase::backendName(b) + QStringLiteral(": a backup that is not one")))
            << b << Failure::NotABackup << "is not a Kelvarin backup";
    }
    // The database and the user are made; the grant is refused.
    QTest::newRow("mariadb: an administrator who may not grant")
        << Backend::MariaDb << Failure::MayNotGrant << "Access denied";
}

// A Finish that fails shows the reason (never the statement, which may hold a password) and goes back
// to the tasks page with everything typed and ticked kept; what it made is gone again (the SQLite file
// and the folders made for it, the database and the user on a server), nothing is stored in the
// settings, and the next Finish starts afresh.
void TestGuiInstall::failedFinishKeepsTheWizard()
{
    QFETCH(Backend, backend);
    QFETCH(Failure, failure);
    QFETCH(QString, reason);
    KELVARIN_SERVER(server, backend);
    const bool sqlite = backend == Backend::Sqlite;
    const bool my = backend == Backend::MariaDb;
    const QString folder = m_dir->filePath(QStringLiteral("Neue Läden"));
    const QString database = failure == Failure::Unwritable ? QStringLiteral("/sys/kelvarin-test.db")
                             : sqlite                       ? folder + QStringLiteral("/Kasse Ünter/Kelvarin.db")
                                                            : freshName("Laden_Ä_");
    const QString user = freshName("Kassierer_Jö_");
    const QString password = QStringLiteral("pw-Jö'geheim");
    std::unique_ptr<DropAfterwards> drop;
    if (!sqlite)
        drop = std::make_unique<DropAfterwards>(backend, server, database, user);

    // An administrator who may make databases and users, but not give them away.
    Server admin = server;
    std::unique_ptr<DropAfterwards> dropAdmin;
    if (failure == Failure::MayNotGrant) {
        admin.adminUser = freshName("Verwalter_");
        admin.adminPassword = QStringLiteral("admin-secret");
        dropAdmin = std::make_unique<DropAfterwards>(backend, server, freshName("none_"), admin.adminUser);
        QVERIFY(asAdmin(backend, server, QString(), [&](QSqlDatabase& root) {
            QSqlQuery q(root);
            for (const char* host : {"localhost", "%"}) {
                const QString account = myText(admin.adminUser) + QStringLiteral("@'%1'").arg(QLatin1String(host));
                QVERIFY2(q.exec(QStringLiteral("CREATE USER %1 IDENTIFIED BY 'admin-secret'").arg(account)),
                         qPrintable(q.lastError().text()));
                QVERIFY2(q.exec(QStringLiteral("GRANT CREATE, DROP, CREATE USER ON *.* TO %1").arg(account)),
                         qPrintable(q.lastError().text()));
                QVERIFY2(q.exec(QStringLiteral("GRANT SELECT ON mysql.* TO %1").arg(account)),
                         qPrintable(q.lastError().text()));
            }
        }));
    }
    const QString backupFile = m_dir->filePath(QStringLiteral("letter.qbk"));
    {
        QFile letter(backupFile);
        QVERIFY(letter.open(QIODevice::WriteOnly));
        for (int i = 0; i < 100; ++i)
            letter.write("line " + QByteArray::number(i) + " of a letter\n");
    }

    const QString serverText = sqlite ? QString() : server.host + QLatin1Char(':') + QString::number(server.port);
    startWizard();
    fillDriverPage(radioOf(backend), serverText, database, user, password);
    if (sqlite) {
        ScriptedPrompts prompts;
        prompts.expect(Prompt::Kind::SaveFile).answer(database);
        child<QToolButton>("toolButton1")->click();
    }
    m_wizard->next();
    child<QLineEdit>("LineEdit2")->setText(admin.adminUser);
    child<QLineEdit>("LineEdit3")->setText(sqlite ? QStringLiteral("admin-secret") : admin.adminPassword);
    m_wizard->next();
    QCOMPARE(pageName(), QStringLiteral("page_4"));
    QVERIFY(child<QCheckBox>("CheckBox1")->isChecked());
    const bool restore = failure == Failure::NotABackup;
    child<QCheckBox>("checkBox3")->setChecked(restore);
    {
        ScriptedPrompts prompts;
        if (restore)
            prompts.expect(Prompt::Kind::OpenFile).answer(backupFile);
        prompts.expect(Prompt::Kind::Critical).textContains(reason);
        m_wizard->next();
        QCOMPARE(prompts.pending(), 0);
        const QString text = prompts.seen().last().text;
        for (const QString& hidden :
             {QStringLiteral("admin-secret"), password, QStringLiteral("GRANT "), QStringLiteral("CREATE ")})
            QVERIFY2(!text.contains(hidden), qPrintable(text));
    }
    QVERIFY(m_wizard->isVisible());
    QCOMPARE(pageName(), QStringLiteral("page_4"));
    QCOMPARE(child<QLineEdit>("DBServerEdit")->text(), serverText);
    QCOMPARE(child<QLineEdit>("DBNameEdit")->text(), database);
    QCOMPARE(child<QLineEdit>("DBUserEdit")->text(), user);
    QCOMPARE(child<QLineEdit>("LineEdit3")->text(), sqlite ? QStringLiteral("admin-secret") : admin.adminPassword);
    // The ticks as they were left.
    QVERIFY(child<QCheckBox>("CheckBox1")->isChecked());
    QVERIFY(child<QCheckBox>("CheckBox2")->isChecked());
    QCOMPARE(child<QCheckBox>("checkBox3")->isChecked(), restore);
    settings->sync();
    QVERIFY(!settings->contains(QStringLiteral("/Global/DBName")));

    // Nothing the installation made is left.
    if (sqlite) {
        QVERIFY(!QFileInfo::exists(database));
        QVERIFY(!QFileInfo::exists(folder));
    } else {
        int databases = -1;
        int users = -1;
        QVERIFY(asAdmin(backend, server, QString(), [&](QSqlDatabase& root) {
            QSqlQuery q(root);
            q.prepare(my ? QStringLiteral("SELECT COUNT(*) FROM information_schema.SCHEMATA WHERE SCHEMA_NAME = :db")
                         : QStringLiteral("SELECT COUNT(*) FROM pg_database WHERE datname = :db"));
            q.bindValue(QStringLiteral(":db"), database);
            QVERIFY(q.exec() && q.next());
            databases = q.value(0).toInt();
            q.prepare(my ? QStringLiteral("SELECT COUNT(*) FROM mysql.user WHERE User = :user")
                         : QStringLiteral("SELECT COUNT(*) FROM pg_roles WHERE rolname = :user"));
            q.bindValue(QStringLiteral(":user"), user);
            QVERIFY(q.exec() && q.next());
            users = q.value(0).toInt();
        }));
        QCOMPARE(databases, 0);
        QCOMPARE(users, 0);
    }
    if (failure != Failure::NotABackup)
        return;

    // The next try, without the restore, installs the shop whole.
    child<QCheckBox>("checkBox3")->setChecked(false);
    {
        ScriptedPrompts prompts;
        m_wizard->next();
    }
    QCOMPARE(pageName(), QStringLiteral("page_6"));
    QString error;
    settings->sync();
    QVERIFY2(clientsSeenByTheProgram(&error) == 3, qPrintable(error));
}

// A login the server refuses is found on the administrator's page, with the server's words, and the
// page stays; with the right password it moves on.
void TestGuiInstall::administratorLoginCheckedOnItsPage_data()
{
    QTest::addColumn<Backend>("backend");
    QTest::addColumn<bool>("closed"); // nothing listens on the port; else a wrong password
    QTest::addColumn<QString>("reason");
    QTest::newRow("mariadb: a wrong password") << Backend::MariaDb << false << "Access denied";
    QTest::newRow("postgresql: a wrong password") << Backend::PostgreSql << false << "password authentication failed";
    QTest::newRow("mariadb: nothing listens on the port") << Backend::MariaDb << true << "Can't connect";
    QTest::newRow("postgresql: nothing listens on the port") << Backend::PostgreSql << true << "Connection refused";
}

void TestGuiInstall::administratorLoginCheckedOnItsPage()
{
    QFETCH(Backend, backend);
    QFETCH(bool, closed);
    QFETCH(QString, reason);
    Server server;
    if (closed) {
        server.host = QStringLiteral("127.0.0.1");
        server.port = closedPort();
        server.adminUser = QStringLiteral("root");
    } else {
        const QString why = serverOf(backend, &server);
        if (!why.isEmpty()) {
            if (!qEnvironmentVariableIsEmpty("KELVARIN_REQUIRE_BACKENDS"))
                QFAIL(qPrintable(why));
            QSKIP(qPrintable(why));
        }
    }
    startWizard();
    fillDriverPage(radioOf(backend), server.host + QLatin1Char(':') + QString::number(server.port),
                   freshName("Laden_Ä_"), freshName("Kassierer_Jö_"), QStringLiteral("kqz"));
    m_wizard->next();
    QCOMPARE(pageName(), QStringLiteral("page_3"));
    child<QLineEdit>("LineEdit2")->setText(server.adminUser);
    child<QLineEdit>("LineEdit3")->setText(QStringLiteral("not-the-password"));
    {
        ScriptedPrompts prompts;
        prompts.expect(Prompt::Kind::Warning, QStringLiteral("Administrator Details"))
            .textContains(QStringLiteral("The administrator %1 could not log in to the server %2:\n")
                              .arg(server.adminUser, server.host + QLatin1Char(':') + QString::number(server.port)))
            .textContains(reason);
        m_wizard->next();
        QCOMPARE(prompts.pending(), 0);
        const QString text = prompts.seen().first().text;
        QVERIFY2(!text.contains(QLatin1String("not-the-password")), qPrintable(text));
        // The driver's words and the server's, each on a line of its own.
        QVERIFY2(text.contains(QLatin1String("Unable to connect\n")), qPrintable(text));
    }
    QCOMPARE(pageName(), QStringLiteral("page_3"));
    QCOMPARE(child<QLineEdit>("LineEdit3")->text(), QStringLiteral("not-the-password"));
    if (closed)
        return;
    child<QLineEdit>("LineEdit3")->setText(server.adminPassword);
    {
        ScriptedPrompts prompts;
        m_wizard->next();
    }
    QCOMPARE(pageName(), QStringLiteral("page_4"));
}

// The SQLite file chosen may be a database already or an empty file; any other file of the user's own
// is refused on its page, and it and the settings stay as they were.
void TestGuiInstall::sqliteFileThatIsNotADatabase_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("reason"); // empty: installed
    QTest::newRow("a text file of 2 bytes") << QByteArray("hi") << "is not an SQLite database: it holds 2 byte(s)";
    QTest::newRow("the first bytes of an SQLite header") << QByteArray("SQLite format") << "is not an SQLite database";
    QTest::newRow("an empty file") << QByteArray() << "";
}

void TestGuiInstall::sqliteFileThatIsNotADatabase()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, reason);
    const QString file = m_dir->filePath(QStringLiteral("Meine Notiz.db"));
    {
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
    // Others may read it: the installation would close it to them.
    const mode_t mode = reason.isEmpty() ? 0600 : 0640;
    QVERIFY(::chmod(QFile::encodeName(file).constData(), mode) == 0);
    const QString earlier = m_dir->filePath(QStringLiteral("earlier.db"));
    startWizard({{"/Global/DBDriver", "QSQLITE3"}, {"/Global/DBName", earlier}});
    m_wizard->next();
    QCOMPARE(child<QLineEdit>("DBNameEdit")->text(), earlier);
    {
        ScriptedPrompts prompts;
        prompts.expect(Prompt::Kind::SaveFile).answer(file);
        child<QToolButton>("toolButton1")->click();
    }
    {
        ScriptedPrompts prompts;
        if (!reason.isEmpty())
            prompts.expect(Prompt::Kind::Warning, m_wizard->currentPage()->title())
                .textContains(file)
                .textContains(reason);
        m_wizard->next();
        QCOMPARE(prompts.pending(), 0);
    }
    if (!reason.isEmpty()) {
        QCOMPARE(pageName(), QStringLiteral("page_2"));
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), content);
        struct stat info {
        };
        QVERIFY(::stat(QFile::encodeName(file).constData(), &info) == 0);
        QCOMPARE(info.st_mode & 0777, mode);
        settings->sync();
        QCOMPARE(settings->value(QStringLiteral("/Global/DBName")).toString(), earlier);
        return;
    }
    QCOMPARE(pageName(), QStringLiteral("page_3"));
    m_wizard->next();
    QCOMPARE(pageName(), QStringLiteral("page_4"));
    QVERIFY(child<QCheckBox>("CheckBox1")->isChecked());
    child<QCheckBox>("checkBox3")->setChecked(false);
    {
        ScriptedPrompts prompts;
        m_wizard->next();
    }
    QCOMPARE(pageName(), QStringLiteral("page_6"));
    settings->sync();
    QCOMPARE(settings->value(QStringLiteral("/Global/DBName")).toString(), file);
    QFile f(file);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.read(16), QByteArray("SQLite format 3", 16));
}

void TestGuiInstall::sqliteFileWithTwoNames_data()
{
    QTest::addColumn<bool>("database"); // a Kelvarin database; else an empty file, which would become one
    QTest::addColumn<bool>("bySecond"); // chosen by the name it was given second
    QTest::newRow("a Kelvarin database") << true << false;
    QTest::newRow("a Kelvarin database, chosen by its second name") << true << true;
    QTest::newRow("an empty file") << false << false;
}

// A file with a second name (a hard link) is refused on its page, saying how many names it has: tills
// on two of its names would lose each other's sales. The file stays as it was, nothing is made beside
// either name and the settings keep the earlier file. Once the other name is gone, the same choice is
// taken.
void TestGuiInstall::sqliteFileWithTwoNames()
{
    QFETCH(bool, database);
    QFETCH(bool, bySecond);
    const QString first = m_dir->filePath(QStringLiteral("Kasse Nord.db"));
    QVERIFY(QDir().mkpath(m_dir->filePath(QStringLiteral("zweiter Name"))));
    const QString second = m_dir->filePath(QStringLiteral("zweiter Name/KASSE.db"));
    if (database) {
        QCOMPARE(inSqliteFile(first, Schema::SqLiteCmds()), QStringList());
    } else {
        QFile f(first);
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    QVERIFY(::chmod(QFile::encodeName(first).constData(), 0600) == 0);
    QVERIFY(::link(QFile::encodeName(first).constData(), QFile::encodeName(second).constData()) == 0);
    const QString chosen = bySecond ? second : first;
    const QString other = bySecond ? first : second;
    const QByteArray before = contentOf(first);
    const QString earlier = m_dir->filePath(QStringLiteral("earlier.db"));

    chooseSqliteFile(earlier, chosen);
    {
        ScriptedPrompts prompts;
        prompts.expect(Prompt::Kind::Warning, m_wizard->currentPage()->title())
            .textContains(
                QStringLiteral("The database file %1 has 2 names in the file system (hard links).").arg(chosen))
            .textContains(QStringLiteral("lose each other's sales"))
            .textContains(QStringLiteral("keep one name and remove the others"));
        m_wizard->next();
        QCOMPARE(prompts.pending(), 0);
    }
    QCOMPARE(pageName(), QStringLiteral("page_2"));
    QCOMPARE(contentOf(chosen), before);
    QCOMPARE(modeOf(chosen), 0600);
    for (const QString& name : {first, second}) {
        for (const char* suffix : {"-wal", "-shm", "-journal"})
            QVERIFY2(!QFileInfo::exists(name + QLatin1String(suffix)), suffix);
    }
    settings->sync();
    QCOMPARE(settings->value(QStringLiteral("/Global/DBName")).toString(), earlier);

    QVERIFY(QFile::remove(other));
    {
        ScriptedPrompts prompts;
        m_wizard->next();
        QCOMPARE(prompts.pending(), 0);
    }
    QCOMPARE(pageName(), QStringLiteral("page_3"));
}

// The longest MariaDB database names that its user's grant can name exactly: installed whole, and the
// program's account works in them.
void TestGuiInstall::mariaDbLongestNamesInstallWhole_data()
{
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<int>("length");
    QTest::newRow("64 characters without _") << "Läden" << 64;
    QTest::newRow("63 characters with one _") << "Läden_" << 63;
}

void TestGuiInstall::mariaDbLongestNamesInstallWhole()
{
    QFETCH(QString, prefix);
    QFETCH(int, length);
    KELVARIN_SERVER(server, Backend::MariaDb);
    QString database = freshName(prefix.toUtf8().constData());
    database += QString(length - database.size(), QChar(0x00e9));
    QCOMPARE(database.size(), length);
    const QString user = freshName("Kassierer_Jö_");
    DropAfterwards drop(Backend::MariaDb, server, database, user);

    startWizard();
    fillDriverPage("RadioButton1", server.host + QLatin1Char(':') + QString::number(server.port), database, user,
                   QStringLiteral("kqz"));
    {
        ScriptedPrompts prompts;
        m_wizard->next();
        child<QLineEdit>("LineEdit2")->setText(server.adminUser);
        child<QLineEdit>("LineEdit3")->setText(server.adminPassword);
        m_wizard->next();
        QCOMPARE(pageName(), QStringLiteral("page_4"));
        child<QCheckBox>("checkBox3")->setChecked(false);
        m_wizard->next();
    }
    QCOMPARE(pageName(), QStringLiteral("page_6"));
    settings->sync();
    QCOMPARE(settings->value(QStringLiteral("/Global/DBName")).toString(), database);
    QString error;
    QVERIFY2(clientsSeenByTheProgram(&error) == 3, qPrintable(error));
}

enum class Existing { UserSamePassword, UserOtherPassword, ForeignDatabaseBack, ForeignDatabaseContinue };
Q_DECLARE_METATYPE(Existing)

void TestGuiInstall::namesThatExistOnTheServer_data()
{
    QTest::addColumn<Backend>("backend");
    QTest::addColumn<Existing>("existing");
    for (Backend b : {Backend::MariaDb, Backend::PostgreSql}) {
        const QByteArray name = TestDatabase::backendName(b).toUtf8();
        QTest::newRow((name + ": a user there, the same password").constData()) << b << Existing::UserSamePassword;
        QTest::newRow((name + ": a user there, another password").constData()) << b << Existing::UserOtherPassword;
        QTest::newRow((name + ": another program's database, back").constData()) << b << Existing::ForeignDatabaseBack;
        QTest::newRow((name + ": another program's database, continue").constData()) << b << Existing::ForeignDatabaseContinue;
    }
}

// Names that are there on the server already. A user is used as it is when it logs in with the
// password typed, and otherwise the server's words are shown and nothing is made; a database that is
// not a Kelvarin one is installed into only when the person says so on the tasks page (the
// administrator looks, as the new account cannot see into it), and its own table is kept.
void TestGuiInstall::namesThatExistOnTheServer()
{
    QFETCH(Backend, backend);
    QFETCH(Existing, existing);
    KELVARIN_SERVER(server, backend);
    const bool my = backend == Backend::MariaDb;
    const QString database = freshName("Laden_Ä_");
    const QString user = freshName("Kassierer_Ö_");
    const QString password = QStringLiteral("Jö'pw");
    DropAfterwards drop(backend, server, database, user);
    const bool userThere = existing == Existing::UserSamePassword || existing == Existing::UserOtherPassword;
    const bool foreign = !userThere;
    QVERIFY(asAdmin(backend, server, QString(), [&](QSqlDatabase& admin) {
        QSqlQuery q(admin);
        if (userThere) {
            for (const QString& sql : makeUserSql(backend, user, password))
                QVERIFY2(q.exec(sql), qPrintable(q.lastError().text()));
        } else {
            QVERIFY2(q.exec(QStringLiteral("CREATE DATABASE %1").arg(my ? myName(database) : pgName(database))),
                     qPrintable(q.lastError().text()));
        }
    }));
    if (foreign) {
        QVERIFY(asAdmin(backend, server, my ? QString() : database, [&](QSqlDatabase& admin) {
            QSqlQuery q(admin);
            const QString table = my ? myName(database) + QStringLiteral(".other_things") : QStringLiteral("other_things");
            QVERIFY2(q.exec(QStringLiteral("CREATE TABLE %1 (note VARCHAR(20))").arg(table)), qPrintable(q.lastError().text()));
            QVERIFY(q.exec(QStringLiteral("INSERT INTO %1 VALUES ('kept')").arg(table)));
        }));
    }

    startWizard();
    fillDriverPage(radioOf(backend), server.host + QLatin1Char(':') + QString::number(server.port), database, user,
                   existing == Existing::UserOtherPassword ? QStringLiteral("another") : password);
    m_wizard->next();
    child<QLineEdit>("LineEdit2")->setText(server.adminUser);
    child<QLineEdit>("LineEdit3")->setText(server.adminPassword);
    {
        ScriptedPrompts prompts;
        if (foreign)
            prompts.expect(Prompt::Kind::Information, QStringLiteral("Create Database"))
                .textContains(QStringLiteral("The database %1 exists already on the server, and it is not a Kelvarin "
                                             "database: it holds 1 table(s) of its own.")
                                  .arg(database))
                .press(existing == Existing::ForeignDatabaseBack ? QStringLiteral("Back") : QStringLiteral("Continue"));
        m_wizard->next();
        QCOMPARE(prompts.pending(), 0);
    }
    if (existing == Existing::ForeignDatabaseBack) {
        QCOMPARE(pageName(), QStringLiteral("page_2"));
    } else {
        QCOMPARE(pageName(), QStringLiteral("page_4"));
        QVERIFY(child<QCheckBox>("CheckBox1")->isChecked());
        child<QCheckBox>("checkBox3")->setChecked(false);
        ScriptedPrompts prompts;
        if (existing == Existing::UserOtherPassword)
            prompts.expect(Prompt::Kind::Critical, QStringLiteral("Create Database"))
                .textContains(QStringLiteral("The user %1 exists already on the server, and it could not log in with "
                                             "the password given:\n")
                                  .arg(user));
        m_wizard->next();
        QCOMPARE(prompts.pending(), 0);
        // The server's own words.
        if (existing == Existing::UserOtherPassword) {
            const QString text = prompts.seen().first().text;
            QVERIFY2(text.contains(my ? QStringLiteral("Access denied") : QStringLiteral("password authentication failed")),
                     qPrintable(text));
        }
    }

    // What the server holds: the other program's table as it was; the shop only where it was installed.
    const bool installed = existing == Existing::UserSamePassword || existing == Existing::ForeignDatabaseContinue;
    QCOMPARE(pageName(), installed ? QStringLiteral("page_6") : existing == Existing::UserOtherPassword
                                                                    ? QStringLiteral("page_4")
                                                                    : QStringLiteral("page_2"));
    int databases = -1;
    QVERIFY(asAdmin(backend, server, QString(), [&](QSqlDatabase& admin) {
        QSqlQuery q(admin);
        q.prepare(my ? QStringLiteral("SELECT COUNT(*) FROM information_schema.SCHEMATA WHERE SCHEMA_NAME = :db")
                     : QStringLiteral("SELECT COUNT(*) FROM pg_database WHERE datname = :db"));
        q.bindValue(QStringLiteral(":db"), database);
        QVERIFY(q.exec() && q.next());
        databases = q.value(0).toInt();
    }));
    QCOMPARE(databases, existing == Existing::UserOtherPassword ? 0 : 1);
    QStringList tables;
    QString kept;
    asAdmin(backend, server, database, [&](QSqlDatabase& admin) {
        QSqlQuery q(admin);
        QVERIFY(q.exec(my ? QStringLiteral("SELECT LOWER(TABLE_NAME) FROM information_schema.TABLES WHERE "
                                           "TABLE_SCHEMA = DATABASE() ORDER BY 1")
                          : QStringLiteral("SELECT LOWER(table_name) FROM information_schema.tables WHERE "
                                           "table_schema = 'public' ORDER BY 1")));
        while (q.next())
            tables << q.value(0).toString();
        if (q.exec(QStringLiteral("SELECT note FROM other_things")) && q.next())
            kept = q.value(0).toString();
    });
    QCOMPARE(tables.contains(QLatin1String("other_things")), foreign);
    QCOMPARE(kept, foreign ? QStringLiteral("kept") : QString());
    QCOMPARE(tables.contains(QLatin1String("sysinfo")), installed);
    settings->sync();
    QCOMPARE(settings->contains(QStringLiteral("/Global/DBName")), installed);
    if (!installed)
        return;
    QString error;
    QVERIFY2(clientsSeenByTheProgram(&error) == 3, qPrintable(error));
}

// ---- End to end ----


// The whole wizard on a new database: every page, the real installation, the settings written, and
// then the real program starting on those settings and logging in with the sample code. The names are
// in mixed case and beyond ASCII; the test servers listen on ports of their own, which the Server field
// takes as host:port (as the README says), with no port stored before.
void TestGuiInstall::installsAndTheProgramLogsIn()
{
    QFETCH(Backend, backend);
    const bool sqlite = backend == Backend::Sqlite;
    const bool my = backend == Backend::MariaDb;
    KELVARIN_SERVER(server, backend);
    // SQLite: in folders that do not exist yet.
    const QString database =
        sqlite ? m_dir->filePath(QStringLiteral("Käse Laden/Kasse Ünter/Kelvarin.db")) : freshName("Kasse_Läden_");
    const QString user = freshName("Kassierer_Jö_");
    const QString password = freshName("pw-Ü'");
    std::unique_ptr<DropAfterwards> drop;
    if (!sqlite)
        drop = std::make_unique<DropAfterwards>(backend, server, database, user);

    startWizard({{"/Global/InstallDir", qEnvironmentVariable("KELVARIN_STAGE_DIR")}});

    const char* radio = radioOf(backend);
    const QString driver = sqlite ? QStringLiteral("QSQLITE3")
                           : my   ? QStringLiteral("QMYSQL3")
                                  : QStringLiteral("QPSQL7");
    fillDriverPage(radio, sqlite ? QString() : server.host + QLatin1Char(':') + QString::number(server.port), database,
                   user, password);
    if (sqlite) {
        ScriptedPrompts prompts;
        prompts.expect(Prompt::Kind::SaveFile).answer(database);
        child<QLineEdit>("DBNameEdit")->clear();
        child<QToolButton>("toolButton1")->click();
    }
    QCOMPARE(child<QLineEdit>("DBNameEdit")->text(), database);

    m_wizard->next();
    QCOMPARE(pageName(), QStringLiteral("page_3"));
    if (!sqlite) {
        child<QLineEdit>("LineEdit2")->setText(server.adminUser);
        child<QLineEdit>("LineEdit3")->setText(server.adminPassword);
    }
    m_wizard->next();
    QCOMPARE(pageName(), QStringLiteral("page_4"));
    QVERIFY(child<QCheckBox>("CheckBox1")->isChecked());
    QVERIFY(child<QCheckBox>("CheckBox2")->isChecked());
    child<QCheckBox>("checkBox3")->setChecked(false); // the sample rows, no backup

    m_wizard->next(); // the installation runs on entering the Progress page
    QVERIFY2(pageName() == QLatin1String("page_6"), qPrintable(QStringLiteral("stopped on ") + pageName()));
    QVERIFY(m_wizard->isVisible());
    const QProgressBar* bar = child<QProgressBar>("ProgressBar1");
    QVERIFY(bar->maximum() > 0);
    QCOMPARE(bar->value(), bar->maximum());
    QVERIFY(!child<QLabel>("TextLabel1_2")->text().isEmpty());

    if (sqlite) {
        // The shop's data for its owner only: the file, its WAL files and the folders made for it.
        const QStringList paths = {m_dir->filePath(QStringLiteral("Käse Laden")),
                                   m_dir->filePath(QStringLiteral("Käse Laden/Kasse Ünter")),
                                   database, database + QStringLiteral("-wal"), database + QStringLiteral("-shm")};
        const QList<mode_t> modes = {0700, 0700, 0600, 0600, 0600};
        for (int i = 0; i < paths.size(); ++i) {
            struct stat info {
            };
            QVERIFY2(::stat(QFile::encodeName(paths.at(i)).constData(), &info) == 0, qPrintable(paths.at(i)));
            QVERIFY2((info.st_mode & 0777) == modes.at(i),
                     qPrintable(paths.at(i) + QStringLiteral(": ") + QString::number(info.st_mode & 0777, 8)));
        }
    }

    settings->sync();
    QCOMPARE(settings->value(QStringLiteral("/Global/DBDriver")).toString(), driver);
    QCOMPARE(settings->value(QStringLiteral("/Global/DBServer")).toString(), server.host);
    QCOMPARE(settings->value(QStringLiteral("/Global/DBName")).toString(), database);
    QCOMPARE(settings->value(QStringLiteral("/Global/DBUser")).toString(), user);
    QCOMPARE(settings->value(QStringLiteral("/Global/DBPassword")).toString(), password);
    if (server.port > 0)
        QCOMPARE(settings->value(QStringLiteral("/Global/DBPport")).toInt(), server.port);
    else
        QVERIFY(!settings->contains(QStringLiteral("/Global/DBPport")));

    // The program itself, on the settings just written.
    int exitCode = -1;
    QCOMPARE(programLogsIn(&exitCode), (QStringList{QStringLiteral("dialog|Kelvarin|NumEntry"), kQuitQuestion}));
    QCOMPARE(exitCode, 0);
}

QStringList TestGuiInstall::programLogsIn(int* exitCode)
{
    *exitCode = -1;
    const QString scriptPath = m_dir->filePath(QStringLiteral("script.txt"));
    const QString logPath = m_dir->filePath(QStringLiteral("prompts.log"));
    {
        QFile script(scriptPath);
        if (!script.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
            return {QStringLiteral("the script could not be written")};
        script.write("dialog|Kelvarin|lineEdit1=kqz\nquestion|Kelvarin|&Yes\nquit\n");
    }
    QFile::remove(logPath);
    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("KELVARIN_PROMPT_SCRIPT"), scriptPath);
    env.insert(QStringLiteral("KELVARIN_PROMPT_LOG"), logPath);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    program.setProcessEnvironment(env);
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    program.start(QStringLiteral(KELVARIN_BIN_DIR "/Kelvarin"), {});
    if (!program.waitForFinished(60000)) {
        program.kill();
        program.waitForFinished();
        return {QStringLiteral("Kelvarin did not end")};
    }
    if (program.exitStatus() == QProcess::NormalExit)
        *exitCode = program.exitCode();
    QStringList prompts;
    QFile log(logPath);
    if (log.open(QIODevice::ReadOnly | QIODevice::Text))
        prompts = QString::fromUtf8(log.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    return prompts;
}

void TestGuiInstall::continueOnExisting(Backend backend, const ConnectionParams& p, const Server& server,
                                        const QString& question)
{
    startWizard({{"/Global/InstallDir", qEnvironmentVariable("KELVARIN_STAGE_DIR")}});
    fillDriverPage(radioOf(backend), p.port > 0 ? p.host + QLatin1Char(':') + QString::number(p.port) : p.host,
                   p.database, p.user, p.password);
    m_wizard->next();
    if (backend != Backend::Sqlite) {
        child<QLineEdit>("LineEdit2")->setText(server.adminUser);
        child<QLineEdit>("LineEdit3")->setText(server.adminPassword);
    }
    {
        ScriptedPrompts prompts;
        prompts.expect(Prompt::Kind::Information, QStringLiteral("Create Database"))
            .textContains(question)
            .press(QStringLiteral("Continue"));
        m_wizard->next();
        QCOMPARE(prompts.pending(), 0);
    }
    QCOMPARE(pageName(), QStringLiteral("page_4"));
}

void TestGuiInstall::earlierVersionContinuedOnItsDefaults_data()
{
    QTest::addColumn<Backend>("backend");
    QTest::addColumn<bool>("mayAlter"); // the program's account may change the tables
    // PostgreSQL: a schema named after the account, empty, comes first in the search path ("$user",
    // public) while the shop's tables stay in public.
    QTest::addColumn<bool>("accountSchema");
    for (const Backend b : {Backend::Sqlite, Backend::MariaDb, Backend::PostgreSql})
        QTest::newRow(qPrintable(TestDatabase::backendName(b))) << b << true << false;
    for (const Backend b : {Backend::MariaDb, Backend::PostgreSql})
        QTest::addRow("%s: an account that may not change the tables", qPrintable(TestDatabase::backendName(b)))
            << b << false << false;
    QTest::newRow("postgresql: a schema named after the account") << Backend::PostgreSql << true << true;
}

// A shop's database made by the version before (without the column the last change added), the set-up
// continued on it as it comes: Continue to the question, Next on the tasks as they are ticked. The
// database is brought up to date, its rows kept, the last page says so, and the program logs in on it.
// Where the program's account may not change the tables, the set-up says the database was not brought up
// to date and stays on the tasks page with the settings as they were.
void TestGuiInstall::earlierVersionContinuedOnItsDefaults()
{
    QFETCH(Backend, backend);
    QFETCH(bool, mayAlter);
    QFETCH(bool, accountSchema);
    std::unique_ptr<DropAfterwards> drop; // after the database, whose rights the account holds
    TestDatabase existing(backend, QStringLiteral("earlier"));
    if (!existing.isOpen()) {
        if (existing.required())
            QFAIL(qPrintable(existing.error()));
        QSKIP(qPrintable(existing.error()));
    }
    QString error;
    QVERIFY2(existing.createSchema(&error) && existing.loadSampleRows(&error), qPrintable(error));
    const QSqlDatabase db = existing.db();
    QVERIFY(TestSql::exec(db, QStringLiteral("INSERT INTO Receipt (MyNumber, AccountNumber, CashAmount, Tendered, "
                                             "HotelCharge) VALUES (5, 1, 27.00, 27.00, 'Zimmer 12')")));
    QVERIFY(TestSql::ddl(db, QStringLiteral("ALTER TABLE Receipt DROP COLUMN HotelTill")));
    Schema::Lacking lacking;
    QVERIFY2(Schema::lacking(db, &lacking, &error), qPrintable(error));
    QCOMPARE(lacking.columns, QStringList{QStringLiteral("Receipt.HotelTill")});

    ConnectionParams p = existing.params();
    // What the account's own schema holds: nothing, before and after.
    const QString inAccountSchema = QStringLiteral("SELECT c.relname FROM pg_class c JOIN pg_namespace n ON n.oid = "
                                                   "c.relnamespace WHERE n.nspname = :account");
    if (accountSchema) {
        // And without the kept balances of waiters, which the update makes beside the shop's tables.
        QVERIFY(TestSql::ddl(db, QStringLiteral("DROP TABLE WaiterBalance")));
        QVERIFY(TestSql::ddl(db, QStringLiteral("CREATE SCHEMA %1 AUTHORIZATION %1").arg(pgName(p.user))));
        QVERIFY2(Schema::lacking(db, &lacking, &error), qPrintable(error));
        QCOMPARE(lacking.tables, QStringList());
        QCOMPARE(lacking.keptTables, QStringList{QStringLiteral("WaiterBalance")});
    }
    Server server;
    if (backend != Backend::Sqlite) {
        QVERIFY(serverOf(backend, &server).isEmpty());
        if (!mayAlter) {
            // An account of the shop's own that reads and writes rows, and changes no table.
            p.user = freshName("Kasse_");
            p.password = freshName("pw-");
            drop = std::make_unique<DropAfterwards>(backend, server, QStringLiteral("no database of its own"), p.user);
            QStringList sql = makeUserSql(backend, p.user, p.password);
            if (backend == Backend::MariaDb) {
                for (const char* host : {"localhost", "%"})
                    sql << QStringLiteral("GRANT SELECT, INSERT, UPDATE, DELETE ON %1.* TO %2@'%3'")
                               .arg(myName(p.database), myText(p.user), QLatin1String(host));
            }
            bool made = true;
            QVERIFY(asAdmin(backend, server, QString(), [&](QSqlDatabase& admin) {
                for (const QString& statement : std::as_const(sql))
                    made = made && QSqlQuery(admin).exec(statement);
            }));
            QVERIFY(made);
            if (backend == Backend::PostgreSql) {
                made = true;
                QVERIFY(asAdmin(backend, server, p.database, [&](QSqlDatabase& admin) {
                    made = QSqlQuery(admin).exec(QStringLiteral("GRANT SELECT, INSERT, UPDATE, DELETE ON ALL TABLES IN "
                                                                "SCHEMA public TO %1").arg(pgName(p.user)));
                }));
                QVERIFY(made);
            }
        }
    }

    continueOnExisting(backend, p, server, QStringLiteral("The Kelvarin database already exists"));
    if (QTest::currentTestFailed())
        return;
    QVERIFY(!child<QCheckBox>("CheckBox1")->isChecked());
    QVERIFY(child<QCheckBox>("CheckBox2")->isChecked());
    QVERIFY(!child<QCheckBox>("checkBox3")->isChecked());
    settings->sync();
    const QStringList settingsBefore = settings->allKeys();

    {
        ScriptedPrompts prompts;
        if (!mayAlter)
            prompts.expect(Prompt::Kind::Critical, QStringLiteral("Upgrade Database"))
                .textContains(QStringLiteral("The Kelvarin database could not be brought up to date.\nThe user %1 may "
                                             "not change the tables of the database %2 (")
                                  .arg(p.user, p.database))
                .textContains(QStringLiteral("\nThe database is as it was: nothing of the update was kept.\nLet that "
                                             "user change the tables ("))
                .textContains(QStringLiteral("or go back and name a user that may, and press Next again: the set-up "
                                             "finishes the update."));
        m_wizard->next();
        QCOMPARE(prompts.pending(), 0);
        for (const Prompt::Request& shown : prompts.seen())
            QVERIFY2(!shown.text.contains(QLatin1String("ALTER TABLE"))
                         && !shown.text.contains(QLatin1String("Installed"))
                         && !shown.text.contains(QLatin1String("connection"))
                         && !shown.text.contains(QLatin1String("Correct the details")),
                     qPrintable(shown.text));
    }
    QVERIFY2(Schema::lacking(db, &lacking, &error), qPrintable(error));
    settings->sync();
    if (!mayAlter) {
        QCOMPARE(pageName(), QStringLiteral("page_4"));
        QCOMPARE(lacking.columns, QStringList{QStringLiteral("Receipt.HotelTill")});
        QCOMPARE(settings->allKeys(), settingsBefore);
        return;
    }
    QCOMPARE(pageName(), QStringLiteral("page_6"));
    const QString finish = child<QLabel>("TextLabel1_3")->text();
    QVERIFY2(finish.contains(QStringLiteral("You have successfully brought your <b>Kelvarin</b>\ndatabase up to date "
                                            "for this version.")),
             qPrintable(finish));
    QVERIFY2(!finish.contains(QLatin1String("Installed")), qPrintable(finish));
    QVERIFY(lacking.upToDate());
    if (accountSchema) {
        QCOMPARE(TestSql::rows(db, inAccountSchema, {{QStringLiteral("account"), p.user}}), QStringList());
        QCOMPARE(TestSql::rows(db, QStringLiteral("SELECT n.nspname FROM pg_class c JOIN pg_namespace n ON n.oid = "
                                                  "c.relnamespace WHERE c.relname = 'waiterbalance'")),
                 QStringList{QStringLiteral("public")});
    }
    // The rows as they were, the receipt with the new column's default, and a receipt that names its till.
    QCOMPARE(TestSql::rows(db, QStringLiteral("SELECT MyNumber, HotelCharge, HotelTill FROM Receipt")),
             QStringList{QStringLiteral("5|Zimmer 12|")});
    QCOMPARE(TestSql::count(db, QStringLiteral("Personel")), 1);
    QVERIFY(TestSql::exec(db, QStringLiteral("INSERT INTO Receipt (MyNumber, AccountNumber, CashAmount, HotelTill) "
                                             "VALUES (6, 1, 48.00, 'machine boot 4711')")));

    int exitCode = -1;
    QCOMPARE(programLogsIn(&exitCode), (QStringList{QStringLiteral("dialog|Kelvarin|NumEntry"), kQuitQuestion}));
    QCOMPARE(exitCode, 0);
}

void TestGuiInstall::updateCutMidwayContinuedOnItsDefaults_data()
{
    QTest::addColumn<Backend>("backend");
    QTest::addColumn<QString>("at"); // the update's statement a first run was cut before; empty: none ran
    QTest::addColumn<int>("occurrence");
    for (const Backend b : {Backend::Sqlite, Backend::MariaDb, Backend::PostgreSql})
        QTest::addRow("%s: not updated yet", qPrintable(TestDatabase::backendName(b))) << b << QString() << 0;
    QTest::newRow("MariaDB: cut before the receipts' waiters") << Backend::MariaDb << "^UPDATE Journal SET" << 2;
    QTest::newRow("MariaDB: cut before the counter links") << Backend::MariaDb << "^UPDATE Receipt SET" << 1;
    QTest::newRow("MariaDB: cut before the accounts' balances")
        << Backend::MariaDb << "^REPLACE INTO JournalBalance \\(" << 1;
    QTest::newRow("MariaDB: cut before the mark") << Backend::MariaDb << "^INSERT INTO UpdateMark \\(" << 1;
}

// An earlier version's shop (no kept balances, journals without their waiters, counter receipts without
// their links), its update cut midway on MariaDB by an earlier run (the steps before the cut stand, as
// the server committed them), and the set-up continued on it as it comes: the last page says the database
// was brought up to date, and every waiter, link and balance is what one uncut update gives.
void TestGuiInstall::updateCutMidwayContinuedOnItsDefaults()
{
    QFETCH(Backend, backend);
    QFETCH(QString, at);
    QFETCH(int, occurrence);
    TestDatabase existing(backend, QStringLiteral("cut"));
    if (!existing.isOpen()) {
        if (existing.required())
            QFAIL(qPrintable(existing.error()));
        QSKIP(qPrintable(existing.error()));
    }
    QString error;
    QVERIFY2(existing.createSchema(&error) && existing.loadSampleRows(&error), qPrintable(error));
    const QSqlDatabase db = existing.db();
    error = EarlierShop::make(db);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    if (!at.isEmpty()) {
        error = EarlierShop::cutBefore(db, at, occurrence);
        QVERIFY2(error.isEmpty(), qPrintable(error));
    }
    Schema::Lacking lacking;
    QVERIFY2(Schema::lacking(db, &lacking, &error), qPrintable(error));
    QVERIFY(lacking.unfinished);

    const ConnectionParams p = existing.params();
    Server server;
    if (backend != Backend::Sqlite)
        QVERIFY(serverOf(backend, &server).isEmpty());
    continueOnExisting(backend, p, server, QStringLiteral("The Kelvarin database already exists"));
    if (QTest::currentTestFailed())
        return;
    {
        ScriptedPrompts prompts;
        m_wizard->next();
        QCOMPARE(prompts.seen().size(), 0);
    }
    QCOMPARE(pageName(), QStringLiteral("page_6"));
    const QString finish = child<QLabel>("TextLabel1_3")->text();
    QVERIFY2(finish.contains(QStringLiteral("You have successfully brought your <b>Kelvarin</b>\ndatabase up to date "
                                            "for this version.")),
             qPrintable(finish));
    QCOMPARE(EarlierShop::filled(db), EarlierShop::uncut());
    QVERIFY2(Schema::lacking(db, &lacking, &error), qPrintable(error));
    QVERIFY(lacking.upToDate());
}

void TestGuiInstall::othersDatabaseGoneOnWithAsItIs_data()
{
    QTest::addColumn<Backend>("backend");
    for (const Backend b : {Backend::MariaDb, Backend::PostgreSql})
        QTest::newRow(qPrintable(TestDatabase::backendName(b))) << b;
}

// Another program's database, which the shop's account may use: Continue to the question, then Next
// with only "Update configuration files" ticked, so that the set-up goes on with the database as it is.
// It holds no shop: one box says so, nothing is installed or written into it, the settings stay as they
// were, and the wizard stays on the tasks page; no page speaks of an installation.
void TestGuiInstall::othersDatabaseGoneOnWithAsItIs()
{
    QFETCH(Backend, backend);
    KELVARIN_SERVER(server, backend);
    TestDatabase existing(backend, QStringLiteral("others"));
    if (!existing.isOpen()) {
        if (existing.required())
            QFAIL(qPrintable(existing.error()));
        QSKIP(qPrintable(existing.error()));
    }
    const QSqlDatabase db = existing.db();
    QVERIFY(TestSql::ddl(db, QStringLiteral("CREATE TABLE other_things (note VARCHAR(20))")));
    QVERIFY(TestSql::exec(db, QStringLiteral("INSERT INTO other_things VALUES ('kept')")));
    const auto tables = [&] {
        return TestSql::rows(db, backend == Backend::MariaDb
                                     ? QStringLiteral("SELECT LOWER(TABLE_NAME) FROM information_schema.TABLES WHERE "
                                                      "TABLE_SCHEMA = DATABASE() ORDER BY 1")
                                     : QStringLiteral("SELECT LOWER(relname) FROM pg_class WHERE relkind = 'r' AND "
                                                      "relnamespace = 'public'::regnamespace ORDER BY 1"));
    };
    QCOMPARE(tables(), QStringList{QStringLiteral("other_things")});

    continueOnExisting(backend, existing.params(), server, QStringLiteral("and it is not a Kelvarin database"));
    if (QTest::currentTestFailed())
        return;
    const ConnectionParams p = existing.params();
    child<QCheckBox>("CheckBox1")->setChecked(false);
    child<QCheckBox>("checkBox3")->setChecked(false);
    QVERIFY(child<QCheckBox>("CheckBox2")->isChecked());
    settings->sync();
    const QStringList settingsBefore = settings->allKeys();
    {
        ScriptedPrompts prompts;
        prompts.expect(Prompt::Kind::Critical, QStringLiteral("Open Database"))
            .textContains(QStringLiteral("The database %1 holds no Kelvarin shop: it lacks 23 of the shop's 23 own "
                                         "tables, SysInfo among them")
                              .arg(p.database));
        m_wizard->next();
        QCOMPARE(prompts.pending(), 0);
        for (const Prompt::Request& shown : prompts.seen())
            QVERIFY2(shown.text.contains(QLatin1String("Nothing was installed or changed in it, and the settings "
                                                       "were not written."))
                         && !shown.text.contains(QLatin1String("nstalled your")),
                     qPrintable(shown.text));
    }
    QCOMPARE(pageName(), QStringLiteral("page_4"));
    settings->sync();
    QCOMPARE(settings->allKeys(), settingsBefore);
    QVERIFY(!settings->contains(QStringLiteral("/Global/DBName")));
    QCOMPARE(tables(), QStringList{QStringLiteral("other_things")});
    QCOMPARE(TestSql::rows(db, QStringLiteral("SELECT note FROM other_things")), QStringList{QStringLiteral("kept")});
}

// The real dbsetup: it makes the user's folders as the wizard starts, and ends with 0 when the
// wizard closes.
void TestGuiInstall::programRunsTheWizardAndEndsWithZero()
{
    QTemporaryDir home;
    const QString scriptPath = home.filePath(QStringLiteral("script.txt"));
    const QString logPath = home.filePath(QStringLiteral("prompts.log"));
    {
        QFile script(scriptPath);
        QVERIFY(script.open(QIODevice::WriteOnly | QIODevice::Text));
        script.write("quit\n");
    }
    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral(".config")));
    env.insert(QStringLiteral("KELVARIN_PROMPT_SCRIPT"), scriptPath);
    env.insert(QStringLiteral("KELVARIN_PROMPT_LOG"), logPath);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    program.setProcessEnvironment(env);
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    program.start(QStringLiteral(KELVARIN_BIN_DIR "/dbsetup"), {});
    QVERIFY2(program.waitForFinished(30000), "dbsetup did not end");
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 0);
    QVERIFY(QDir(home.filePath(QStringLiteral(".Ondrema/Kelvarin"))).exists());
    QVERIFY(!QFile::exists(logPath)); // no box came up
}

KELVARIN_TEST_MAIN(TestGuiInstall)
#include "tst_guiinstall.moc"
