#include "TestDatabase.h"
#include "TestMain.h"

#include "GuiInstall.h"
#include "core/BackupMark.h"
#include "core/Settings.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QDir>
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

// Settings keys and values written before the wizard starts.
using StoredKeys = QMap<QString, QString>;

// The set-up wizard driven offscreen page by page, its boxes and file dialogs answered by a script;
// at the end a full installation on each backend and the real program logging in on the result.
class TestGuiInstall : public QObject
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
    void cancelledBackupChoiceReturnsToTasks_data();
    void cancelledBackupChoiceReturnsToTasks();
    void restoreOutcomeShown_data();
    void restoreOutcomeShown();

    void installsAndTheProgramLogsIn_data() { TestDatabase::addBackendRows(); }
    void installsAndTheProgramLogsIn();
    void programRunsTheWizardAndEndsWithZero();

private:
    GUIInstall* startWizard(const StoredKeys& stored = {});
    template <typename T> T* child(const char* name) const;
    QString pageName() const;
    // From the welcome page to the driver page, picks the radio and fills the connection fields.
    void fillDriverPage(const char* radio, const QString& server, const QString& database, const QString& user,
                        const QString& password);

    std::unique_ptr<GUIInstall> m_wizard;
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestGuiInstall::init()
{
    settings = Settings::open();
    m_dir = std::make_unique<QTemporaryDir>();
}

void TestGuiInstall::cleanup()
{
    m_wizard.reset();
    if (QSqlDatabase::contains(QLatin1String(QSqlDatabase::defaultConnection)))
        QSqlDatabase::removeDatabase(QLatin1String(QSqlDatabase::defaultConnection));
    settings->clear();
    settings->sync();
    delete settings;
    settings = nullptr;
    m_dir.reset();
}

GUIInstall* TestGuiInstall::startWizard(const StoredKeys& stored)
{
    for (auto it = stored.cbegin(); it != stored.cend(); ++it)
        settings->setValue(it.key(), it.value());
    m_wizard = std::make_unique<GUIInstall>();
    m_wizard->show();
    return m_wizard.get();
}

template <typename T> T* TestGuiInstall::child(const char* name) const
{
    T* found = m_wizard ? m_wizard->findChild<T*>(QLatin1String(name)) : nullptr;
    if (!found)
        qFatal("The wizard has no %s named %s", T::staticMetaObject.className(), name);
    return found;
}

QString TestGuiInstall::pageName() const
{
    return m_wizard->currentPage() ? m_wizard->currentPage()->objectName() : QString();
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
    QTest::newRow("server that refuses") << "RadioButton1"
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
    // Nothing listens on this port.
    QTcpServer closed;
    QVERIFY(closed.listen(QHostAddress::LocalHost));
    const int port = closed.serverPort();
    closed.close();

    startWizard({{"/Global/DBPport", QString::number(port)}});
    fillDriverPage(qPrintable(radio), QStringLiteral("127.0.0.1"), database, QStringLiteral("Kelvarin"),
                   QStringLiteral("kqz"));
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

    startWizard(p.port > 0 ? StoredKeys{{"/Global/DBPport", QString::number(p.port)}} : StoredKeys{});
    fillDriverPage(radio, p.host, p.database, p.user, p.password);
    m_wizard->next();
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
    QTest::addColumn<QString>("finish"); // the note in front of the closing notes; "rejected": the wizard closed
    const QByteArray row1 = "REPLACE INTO Clients (AccountNumber,Name) VALUES ('1','One')\n";
    const QByteArray row2 = "REPLACE INTO Clients (AccountNumber,Name) VALUES ('2','Two')\n";
    QTest::newRow("whole") << row1 + row2 + BackupMark::line(2).toUtf8() + '\n' << "";
    const QString incomplete = QStringLiteral("<p>\n<b>The restore of your backup is incomplete.</b> Not all of its "
                                              "data is in the <b>Kelvarin</b> database.\n");
    QTest::newRow("cut short")
        << row1 + row2.left(30)
        << incomplete +
               "<p>\n<font color=\"#ff0000\"><b>The backup may be incomplete.</b> Check the restored data before you "
               "use <b>Kelvarin</b>.</font>\n<p>\n<font color=\"#ff0000\"><b>1 statement(s) or backup line(s) could "
               "not be stored</b>, as the messages showed.</font>\n";
    // Whole, but every row refused: the database is left without rows.
    QTest::newRow("every line skipped")
        << QByteArray("REPLACE INTO Clients (AccountNumber,Nickname) VALUES ('1','One')\n") + BackupMark::line(1).toUtf8() + '\n'
        << incomplete +
               "<p>\n<font color=\"#ff0000\"><b>1 statement(s) or backup line(s) could not be stored</b>, as the "
               "messages showed.</font>\n";
    QByteArray foreign;
    for (int i = 0; i < 100; ++i)
        foreign += "line " + QByteArray::number(i) + " of a letter\n";
    QTest::newRow("not a backup") << foreign << "rejected";
}

// What the restore met is what the wizard ends with: a backup that may be incomplete is said so on the
// closing page, and a file that is not a backup closes the wizard instead of congratulating.
void TestGuiInstall::restoreOutcomeShown()
{
    QFETCH(QByteArray, backup);
    QFETCH(QString, finish);
    const QString backupFile = m_dir->filePath(QStringLiteral("shop.qbk"));
    {
        QFile f(backupFile);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(backup);
    }
    startWizard();
    fillDriverPage("RadioButton4", QString(), m_dir->filePath(QStringLiteral("restored.db")),
                   QStringLiteral("Kelvarin"), QStringLiteral("kqz"));
    m_wizard->next();
    m_wizard->next();
    QVERIFY(child<QCheckBox>("checkBox3")->isChecked());
    {
        ScriptedPrompts prompts;
        prompts.expect(Prompt::Kind::OpenFile).answer(backupFile);
        if (finish == QLatin1String("rejected"))
            prompts.expect(Prompt::Kind::Critical, QStringLiteral("Restore Database"));
        else if (!finish.isEmpty())
            prompts.expect(Prompt::Kind::Warning, QStringLiteral("Restore Database"));
        m_wizard->next();
    }
    if (finish == QLatin1String("rejected")) {
        QVERIFY(!m_wizard->isVisible());
        QCOMPARE(m_wizard->result(), int(QDialog::Rejected));
        return;
    }
    QCOMPARE(pageName(), QStringLiteral("page_6"));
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
}

// ---- End to end ----

namespace {

struct Server {
    QString host;
    int port = -1;
    QString adminUser;
    QString adminPassword;
};

// Drops the database and the account an installation made on a test server, whatever the outcome.
class DropAfterwards
{
public:
    DropAfterwards(Backend backend, const Server& server, const QString& database, const QString& user)
        : m_backend(backend)
        , m_server(server)
        , m_database(database)
        , m_user(user)
    {
    }
    ~DropAfterwards()
    {
        const QString name = QStringLiteral("drop-") + m_database;
        {
            const bool my = m_backend == Backend::MariaDb;
            QSqlDatabase admin =
                QSqlDatabase::addDatabase(my ? QStringLiteral("QMYSQL") : QStringLiteral("QPSQL"), name);
            admin.setHostName(m_server.host);
            admin.setPort(m_server.port);
            admin.setUserName(m_server.adminUser);
            admin.setPassword(m_server.adminPassword);
            admin.setDatabaseName(my ? QString() : QStringLiteral("postgres"));
            if (admin.open()) {
                QSqlQuery q(admin);
                if (my) {
                    q.exec(QStringLiteral("DROP DATABASE IF EXISTS %1").arg(m_database));
                    q.exec(QStringLiteral("DROP USER IF EXISTS '%1'@'localhost'").arg(m_user));
                    q.exec(QStringLiteral("DROP USER IF EXISTS '%1'@'%'").arg(m_user));
                } else {
                    q.exec(QStringLiteral("DROP DATABASE IF EXISTS \"%1\" WITH (FORCE)").arg(m_database));
                    q.exec(QStringLiteral("DROP ROLE IF EXISTS \"%1\"").arg(m_user));
                }
                admin.close();
            }
        }
        QSqlDatabase::removeDatabase(name);
    }

private:
    Backend m_backend;
    Server m_server;
    QString m_database;
    QString m_user;
};

QString freshName(const char* prefix)
{
    return QLatin1String(prefix) + QUuid::createUuid().toString(QUuid::Id128).left(10);
}

} // namespace

// The whole wizard on a new database: every page, the real installation, the settings written, and
// then the real program starting on those settings and logging in with the sample code.
void TestGuiInstall::installsAndTheProgramLogsIn()
{
    QFETCH(Backend, backend);
    const bool sqlite = backend == Backend::Sqlite;
    const bool my = backend == Backend::MariaDb;
    Server server;
    if (!sqlite) {
        const QString prefix = my ? QStringLiteral("TEST_MYSQL_") : QStringLiteral("TEST_PG_");
        server.host = qEnvironmentVariable(qPrintable(prefix + QStringLiteral("HOST")));
        if (server.host.isEmpty()) {
            const QString why = prefix + QStringLiteral("HOST is not set");
            if (!qEnvironmentVariableIsEmpty("KELVARIN_REQUIRE_BACKENDS"))
                QFAIL(qPrintable(why));
            QSKIP(qPrintable(why));
        }
        server.port = qEnvironmentVariableIntValue(qPrintable(prefix + QStringLiteral("PORT")));
        server.adminUser = qEnvironmentVariable(qPrintable(prefix + QStringLiteral("USER")));
        server.adminPassword = qEnvironmentVariable(qPrintable(prefix + QStringLiteral("PASSWORD")));
    }
    // SQLite: in folders that do not exist yet.
    const QString database = sqlite ? m_dir->filePath(QStringLiteral("shop/till/kelvarin.db")) : freshName("kw_");
    const QString user = freshName("ku_");
    const QString password = freshName("pw-");
    std::unique_ptr<DropAfterwards> drop;
    if (!sqlite)
        drop = std::make_unique<DropAfterwards>(backend, server, database, user);

    StoredKeys stored{{"/Global/InstallDir", qEnvironmentVariable("KELVARIN_STAGE_DIR")}};
    if (server.port > 0)
        stored.insert(QStringLiteral("/Global/DBPport"), QString::number(server.port));
    startWizard(stored);

    const char* radio = sqlite ? "RadioButton4" : my ? "RadioButton1" : "RadioButton2";
    const QString driver = sqlite ? QStringLiteral("QSQLITE3")
                           : my   ? QStringLiteral("QMYSQL3")
                                  : QStringLiteral("QPSQL7");
    fillDriverPage(radio, server.host, database, user, password);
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
        const QStringList paths = {m_dir->filePath(QStringLiteral("shop")), m_dir->filePath(QStringLiteral("shop/till")),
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

    // The program itself, on the settings just written (this test's HOME and XDG_CONFIG_HOME).
    const QString scriptPath = m_dir->filePath(QStringLiteral("script.txt"));
    const QString logPath = m_dir->filePath(QStringLiteral("prompts.log"));
    {
        QFile script(scriptPath);
        QVERIFY(script.open(QIODevice::WriteOnly | QIODevice::Text));
        script.write("dialog|Kelvarin|lineEdit1=kqz\nquestion|Kelvarin|&Yes\nquit\n");
    }
    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("KELVARIN_PROMPT_SCRIPT"), scriptPath);
    env.insert(QStringLiteral("KELVARIN_PROMPT_LOG"), logPath);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    program.setProcessEnvironment(env);
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    program.start(QStringLiteral(KELVARIN_BIN_DIR "/Kelvarin"), {});
    QVERIFY2(program.waitForFinished(60000), "Kelvarin did not end");
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QStringList prompts;
    QFile log(logPath);
    if (log.open(QIODevice::ReadOnly | QIODevice::Text))
        prompts = QString::fromUtf8(log.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(prompts, (QStringList{QStringLiteral("dialog|Kelvarin|NumEntry"),
                                   QStringLiteral("question|Kelvarin|Have you done your cash up ?\\nAre you sure you "
                                                  "wish to quit ?")}));
    QCOMPARE(program.exitCode(), 0);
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
