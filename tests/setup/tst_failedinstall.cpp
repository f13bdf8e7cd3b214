#include "TestDatabase.h"
#include "TestMain.h"
#include "WizardTestSupport.h"

#include "GuiInstall.h"
#include "Schema.h"
#include "core/LoginCode.h"
#include "core/Settings.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QProgressBar>
#include <QRadioButton>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QWizardPage>

#include <csignal>
#include <functional>
#include <memory>

#include <sys/resource.h>
#include <sys/stat.h>

using namespace wizardtest;

namespace {

// A disk that fills up: files this process writes may not grow beyond `bytes` while it lives.
class DiskFillsUp
{
public:
    explicit DiskFillsUp(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &m_before);
        m_signal = std::signal(SIGXFSZ, SIG_IGN); // a write past the limit fails instead of ending the test
        rlimit limit = m_before;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~DiskFillsUp()
    {
        setrlimit(RLIMIT_FSIZE, &m_before);
        std::signal(SIGXFSZ, m_signal);
    }
    DiskFillsUp(const DiskFillsUp&) = delete;
    DiskFillsUp& operator=(const DiskFillsUp&) = delete;

private:
    rlimit m_before{};
    void (*m_signal)(int) = nullptr;
};

// A PostgreSQL server that refuses to make one table in one database: an event trigger, in the
// database that is there or in template1 (from which a new database gets it). Taken away again by
// refuseNoMore() and at the end.
class PgRefusesTable
{
public:
    PgRefusesTable(const Server& server, const QString& inDatabase, const QString& database, const QString& table)
        : m_server(server)
        , m_in(inDatabase)
        , m_name(freshName("kelvarin_refuse_"))
    {
        QString literal = database;
        literal.replace(QLatin1Char('\''), QLatin1String("''"));
        asAdmin(Backend::PostgreSql, server, m_in, [&](QSqlDatabase& admin) {
            QSqlQuery q(admin);
            m_made = q.exec(QStringLiteral("CREATE FUNCTION %1() RETURNS event_trigger LANGUAGE plpgsql AS $$ "
                                           "DECLARE r record; BEGIN IF current_database() <> '%2' THEN RETURN; END IF; "
                                           "FOR r IN SELECT * FROM pg_event_trigger_ddl_commands() LOOP "
                                           "IF r.object_identity = 'public.%3' THEN RAISE EXCEPTION "
                                           "'this server takes no table %3 today'; END IF; END LOOP; END $$")
                                .arg(m_name, literal, table.toLower()))
                     && q.exec(QStringLiteral("CREATE EVENT TRIGGER %1 ON ddl_command_end WHEN TAG IN ('CREATE TABLE') "
                                              "EXECUTE FUNCTION %1()")
                                   .arg(m_name));
            if (!m_made)
                m_error = q.lastError().text();
        });
    }
    ~PgRefusesTable() { refuseNoMore(); }
    bool made() const { return m_made; }
    QString error() const { return m_error; }
    void refuseNoMore()
    {
        if (!m_made)
            return;
        m_made = false;
        asAdmin(Backend::PostgreSql, m_server, m_in, [&](QSqlDatabase& admin) {
            QSqlQuery q(admin);
            q.exec(QStringLiteral("DROP EVENT TRIGGER IF EXISTS %1").arg(m_name));
            q.exec(QStringLiteral("DROP FUNCTION IF EXISTS %1()").arg(m_name));
        });
    }

private:
    Server m_server;
    QString m_in;
    QString m_name;
    bool m_made = false;
    QString m_error;
};

// The settings as a map, for a comparison before and after.
QMap<QString, QString> storedSettings()
{
    settings->sync();
    QMap<QString, QString> stored;
    for (const QString& key : settings->allKeys())
        stored.insert(key, settings->value(key).toString());
    return stored;
}

QString modeOf(const QString& path)
{
    struct stat info {
    };
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return QStringLiteral("%1: not there").arg(path);
    return QStringLiteral("%1: %2 bytes, mode %3")
        .arg(path, QString::number(qint64(info.st_size)), QString::number(info.st_mode & 07777, 8));
}

// The rows a statement reads, each as a line of its values.
void appendRows(QSqlDatabase& db, const QString& sql, const QVariantList& values, QStringList* lines)
{
    QSqlQuery q(db);
    q.prepare(sql);
    for (const QVariant& v : values)
        q.addBindValue(v);
    if (!q.exec()) {
        *lines << QStringLiteral("failed: ") + q.lastError().text();
        return;
    }
    while (q.next()) {
        QStringList row;
        for (int i = 0; i < q.record().count(); ++i)
            row << q.value(i).toString();
        *lines << row.join(QLatin1Char('|'));
    }
}

// Another party's table named like one of the shop's in another case, as the server tells them apart:
// on MariaDB (lower_case_table_names 0, as Debian ships it) inventory beside the schema's Inventory; on
// PostgreSQL a quoted "Inventory" beside the schema's unquoted inventory.
QString twinOf(Backend backend, const char* table)
{
    const QString name = QLatin1String(table);
    return backend == Backend::MariaDb ? myName(name.toLower()) : pgName(name);
}

constexpr const char* kTwinned[] = {"Inventory", "SysInfo", "Journal"};

} // namespace

// A set-up that fails part-way, through the real wizard: the first statement of the schema that fails
// stops it with one box, everything it did is taken back (what it made and what it changed of what
// was there), the settings stay as they were, the wizard is back on its tasks page, and a second try
// succeeds.
class TestFailedInstall : public QObject, public WizardFixture
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void failedSchemaTakesEverythingBack_data();
    void failedSchemaTakesEverythingBack();
    void undoThatCannotFinishSaysWhatStays();
    void sqliteFileButtonAsksNoReplace();
    void failedSetUpBesideTablesInAnotherCase_data();
    void failedSetUpBesideTablesInAnotherCase();
    void upgradeBesideTablesInAnotherCase_data();
    void upgradeBesideTablesInAnotherCase();
    void failedSetUpGivesTheJournalModeBack_data();
    void failedSetUpGivesTheJournalModeBack();

private:
    // Through the driver and administrator pages to the tasks page, with Create ticked; the restore is
    // unticked there. `continueIntoIt`: the database is there, the wizard asks, and the answer is to
    // install into it (`shop`: it is a Kelvarin database, used as it is, and Create is ticked again).
    void toTasksPage(Backend backend, const Server& server, const QString& database, const QString& user,
                     const QString& password, bool continueIntoIt, bool shop = false);
    // What the server holds of the database and the user, or the disk of the SQLite file, as lines;
    // with the rows that `reads` read in the database.
    QStringList state(Backend backend, const Server& server, const QString& database, const QString& user,
                      const QStringList& reads = {QStringLiteral("SELECT note FROM other_things ORDER BY note")}) const;
    // A database of the shop's own table kunden, with other parties' tables named like the schema's in
    // another case (and `sameCase`: their Departments, as the schema names it); `reads` reads their rows.
    void besideOtherTables(Backend backend, const Server& server, const QString& database, bool sameCase,
                           QStringList* reads);
};

void TestFailedInstall::init()
{
    startFixture();
}

void TestFailedInstall::cleanup()
{
    endFixture();
}

QStringList TestFailedInstall::state(Backend backend, const Server& server, const QString& database,
                                     const QString& user, const QStringList& reads) const
{
    QStringList lines;
    if (backend == Backend::Sqlite) {
        lines << modeOf(m_dir->filePath(QStringLiteral("Neue Läden"))) << modeOf(QFileInfo(database).path())
              << modeOf(database) << modeOf(database + QStringLiteral("-wal"));
        return lines;
    }
    const bool my = backend == Backend::MariaDb;
    const auto all = [&](QSqlDatabase& db, const QString& sql, const QVariantList& values) {
        appendRows(db, sql, values, &lines);
    };
    bool databaseThere = false;
    asAdmin(backend, server, QString(), [&](QSqlDatabase& admin) {
        QSqlQuery q(admin);
        q.prepare(my ? QStringLiteral("SELECT COUNT(*) FROM information_schema.SCHEMATA WHERE SCHEMA_NAME = ?")
                     : QStringLiteral("SELECT COUNT(*) FROM pg_database WHERE datname = ?"));
        q.addBindValue(database);
        databaseThere = q.exec() && q.next() && q.value(0).toInt() > 0;
        lines << QStringLiteral("database there: %1").arg(databaseThere);
        if (my) {
            QSqlQuery h(admin);
            h.prepare(QStringLiteral("SELECT Host FROM mysql.user WHERE User = ? ORDER BY Host"));
            h.addBindValue(user);
            h.exec();
            while (h.next()) {
                lines << QStringLiteral("user @ ") + h.value(0).toString();
                all(admin, QStringLiteral("SHOW GRANTS FOR %1@%2").arg(myText(user), myText(h.value(0).toString())), {});
            }
            // Grants on a database name stay in the server's tables after the database is dropped.
            all(admin, QStringLiteral("SELECT Host, Db FROM mysql.db WHERE User = ? ORDER BY Host, Db"), {user});
        } else {
            all(admin, QStringLiteral("SELECT rolname, rolcanlogin FROM pg_roles WHERE rolname = ?"), {user});
            if (databaseThere)
                all(admin,
                    QStringLiteral("SELECT p, has_database_privilege(r.oid, d.oid, p) FROM pg_roles r, pg_database d, "
                                   "unnest(ARRAY['CREATE', 'CONNECT', 'TEMPORARY']) p WHERE r.rolname = ? AND "
                                   "d.datname = ? ORDER BY p"),
                    {user, database});
        }
    });
    if (!databaseThere)
        return lines;
    asAdmin(backend, server, database, [&](QSqlDatabase& db) {
        all(db,
            my ? QStringLiteral("SELECT TABLE_NAME, TABLE_TYPE FROM information_schema.TABLES WHERE TABLE_SCHEMA = "
                                "DATABASE() ORDER BY 1")
               : QStringLiteral("SELECT c.relname, c.relkind, pg_get_userbyid(c.relowner) FROM pg_class c JOIN "
                                "pg_namespace n ON n.oid = c.relnamespace WHERE n.nspname = 'public' ORDER BY 1"),
            {});
        for (const QString& read : reads)
            all(db, read, {});
    });
    return lines;
}

void TestFailedInstall::toTasksPage(Backend backend, const Server& server, const QString& database,
                                    const QString& user, const QString& password, bool continueIntoIt, bool shop)
{
    const bool sqlite = backend == Backend::Sqlite;
    m_wizard = std::make_unique<GUIInstall>();
    m_wizard->show();
    m_wizard->next();
    child<QRadioButton>(radioOf(backend))->click();
    const QString serverText = sqlite ? QString() : server.host + QLatin1Char(':') + QString::number(server.port);
    child<QLineEdit>("DBServerEdit")->setText(serverText);
    child<QLineEdit>("DBUserEdit")->setText(user);
    child<QLineEdit>("DBPasswordEdit")->setText(password);
    if (sqlite) {
        ScriptedPrompts prompts;
        prompts.expect(Prompt::Kind::SaveFile).answer(database);
        child<QToolButton>("toolButton1")->click();
    } else {
        child<QLineEdit>("DBNameEdit")->setText(database);
    }
    m_wizard->next();
    if (!sqlite) {
        child<QLineEdit>("LineEdit2")->setText(server.adminUser);
        child<QLineEdit>("LineEdit3")->setText(server.adminPassword);
    }
    {
        ScriptedPrompts prompts;
        if (continueIntoIt)
            prompts.expect(Prompt::Kind::Information, QStringLiteral("Create Database"))
                .textContains(shop ? QStringLiteral("The Kelvarin database already exists")
                                   : QStringLiteral("it is not a Kelvarin database"))
                .press(QStringLiteral("Continue"));
        m_wizard->next();
        QCOMPARE(prompts.pending(), 0);
    }
    QCOMPARE(pageName(), QStringLiteral("page_4"));
    if (shop)
        child<QCheckBox>("CheckBox1")->setChecked(true);
    QVERIFY(child<QCheckBox>("CheckBox1")->isChecked());
    child<QCheckBox>("checkBox3")->setChecked(false);
}

enum class Before { Nothing, User, Database, DatabaseAndUser };
Q_DECLARE_METATYPE(Before)

void TestFailedInstall::failedSchemaTakesEverythingBack_data()
{
    QTest::addColumn<Backend>("backend");
    QTest::addColumn<Before>("before");
    // SQLite: the disk fills up while the tables are made; a file that was there is an empty one that
    // others may read (the installation closes it to them).
    QTest::newRow("sqlite: new file, the disk fills up") << Backend::Sqlite << Before::Nothing;
    QTest::newRow("sqlite: empty file open to others, the disk fills up") << Backend::Sqlite << Before::Database;
    // MariaDB: another program makes one of the tables while the list runs, or a database that was
    // there holds a table of that name; PostgreSQL: an event trigger refuses that table.
    for (Backend b : {Backend::MariaDb, Backend::PostgreSql}) {
        const QByteArray name = TestDatabase::backendName(b).toUtf8();
        QTest::newRow((name + ": new database, new user").constData()) << b << Before::Nothing;
        QTest::newRow((name + ": new database, a user that was there").constData()) << b << Before::User;
        QTest::newRow((name + ": a database that was there, a new user").constData()) << b << Before::Database;
        QTest::newRow((name + ": a database and a user that were there").constData()) << b << Before::DatabaseAndUser;
    }
}

void TestFailedInstall::failedSchemaTakesEverythingBack()
{
    QFETCH(Backend, backend);
    QFETCH(Before, before);
    KELVARIN_SERVER(server, backend);
    const bool sqlite = backend == Backend::Sqlite;
    const bool my = backend == Backend::MariaDb;
    const bool databaseThere = before == Before::Database || before == Before::DatabaseAndUser;
    const bool userThere = before == Before::User || before == Before::DatabaseAndUser;
    // A table in the middle of the list.
    const QString refused = QLatin1String(Schema::tables().at(10).name);

    const QString folder = m_dir->filePath(QStringLiteral("Neue Läden"));
    const QString database = sqlite ? (databaseThere ? m_dir->filePath(QStringLiteral("Kasse.db"))
                                                     : folder + QStringLiteral("/Kasse Ünter/Kelvarin.db"))
                                    : freshName("Laden_Ä_");
    const QString user = freshName("Kassierer_Jö_");
    const QString password = QStringLiteral("pw-Jö'geheim");
    std::unique_ptr<DropAfterwards> drop;
    if (!sqlite)
        drop = std::make_unique<DropAfterwards>(backend, server, database, user);

    // What was there before: a user with rights of its own (on this database too, when it is there),
    // a database of another program with its table and row, an empty SQLite file open to others.
    if (sqlite && databaseThere) {
        QFile file(database);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        QVERIFY(::chmod(QFile::encodeName(database).constData(), 0644) == 0);
    }
    if (!sqlite) {
        QVERIFY(asAdmin(backend, server, QString(), [&](QSqlDatabase& admin) {
            QSqlQuery q(admin);
            const auto run = [&](const QString& sql) { QVERIFY2(q.exec(sql), qPrintable(q.lastError().text() + sql)); };
            if (databaseThere)
                run(QStringLiteral("CREATE DATABASE %1").arg(my ? myName(database) : pgName(database)));
            if (userThere && my) {
                for (const char* host : {"localhost", "%"}) {
                    const QString account = myText(user) + QStringLiteral("@'%1'").arg(QLatin1String(host));
                    run(QStringLiteral("CREATE USER %1 IDENTIFIED BY %2").arg(account, myText(password)));
                    run(QStringLiteral("GRANT SELECT ON mysql.help_topic TO %1").arg(account));
                    // Written as the installation writes the database in its grant, so that it widens this one.
                    if (databaseThere)
                        run(QStringLiteral("GRANT SELECT, INSERT ON %1.* TO %2")
                                .arg(myName(QString(database).replace(QLatin1Char('_'), QLatin1String("\\_"))), account));
                }
            } else if (userThere) {
                run(QStringLiteral("CREATE ROLE %1 LOGIN PASSWORD %2").arg(pgName(user), myText(password)));
                if (databaseThere) {
                    run(QStringLiteral("REVOKE CONNECT, TEMPORARY ON DATABASE %1 FROM PUBLIC").arg(pgName(database)));
                    run(QStringLiteral("GRANT CONNECT ON DATABASE %1 TO %2").arg(pgName(database), pgName(user)));
                }
            }
        }));
    }
    if (!sqlite && databaseThere) {
        QVERIFY(asAdmin(backend, server, database, [&](QSqlDatabase& db) {
            QSqlQuery q(db);
            QVERIFY(q.exec(QStringLiteral("CREATE TABLE other_things (note VARCHAR(20))")));
            QVERIFY(q.exec(QStringLiteral("INSERT INTO other_things VALUES ('kept')")));
            // MariaDB: the other program's table of the name that the schema makes.
            if (my)
                QVERIFY(q.exec(QStringLiteral("CREATE TABLE %1 (note VARCHAR(20))").arg(refused)));
        }));
    }
    std::unique_ptr<PgRefusesTable> refuse;
    if (backend == Backend::PostgreSql) {
        refuse = std::make_unique<PgRefusesTable>(server, databaseThere ? database : QStringLiteral("template1"),
                                                  database, refused);
        QVERIFY2(refuse->made(), qPrintable(refuse->error()));
    }

    // An earlier shop's settings, which a failed set-up leaves as they are.
    const QMap<QString, QString> earlier{{"/Global/DBDriver", "QPSQL7"},
                                         {"/Global/DBServer", "earlier.shop.lan"},
                                         {"/Global/DBName", "EarlierShop"},
                                         {"/Global/DBUser", "till"},
                                         {"/Global/DBPassword", "earlier-pw"}};
    for (auto it = earlier.cbegin(); it != earlier.cend(); ++it)
        settings->setValue(it.key(), it.value());
    const QMap<QString, QString> settingsBefore = storedSettings();
    const QStringList stateBefore = state(backend, server, database, user);

    toTasksPage(backend, server, database, user, password, databaseThere && !sqlite);
    if (QTest::currentTestFailed())
        return;

    // MariaDB, new database: another program makes the refused table just before the list does.
    bool armed = my && !databaseThere;
    const QMetaObject::Connection hook =
        connect(child<QProgressBar>("ProgressBar1"), &QProgressBar::valueChanged, this, [&](int done) {
            if (!armed || done != 10)
                return;
            armed = false;
            asAdmin(backend, server, database, [&](QSqlDatabase& db) {
                QSqlQuery q(db);
                QVERIFY2(q.exec(QStringLiteral("CREATE TABLE %1 (note VARCHAR(20))").arg(refused)),
                         qPrintable(q.lastError().text()));
            });
        });
    const QString reason = sqlite ? QStringLiteral("disk I/O error")
                           : my   ? QStringLiteral("Table '%1' already exists").arg(refused)
                                  : QStringLiteral("this server takes no table %1 today").arg(refused.toLower());
    const QString step = sqlite ? QStringLiteral("The database structure could not be stored.")
                                : QStringLiteral("The table %1 could not be made.").arg(refused);
    {
        std::unique_ptr<DiskFillsUp> full;
        if (sqlite)
            full = std::make_unique<DiskFillsUp>(32 * 1024);
        ScriptedPrompts prompts;
        prompts.expect(Prompt::Kind::Critical, QStringLiteral("Create Database")).textContains(reason);
        m_wizard->next();
        full.reset();
        QCOMPARE(prompts.pending(), 0);
        QCOMPARE(prompts.seen().size(), 1);
        const QString text = prompts.seen().first().text;
        QVERIFY2(text.contains(step), qPrintable(text));
        QVERIFY2(text.contains(QLatin1String("Everything the installation had done was taken back.")), qPrintable(text));
        QVERIFY2(text.endsWith(QLatin1String("Correct the details and try again.")), qPrintable(text));
        for (const QString& hidden : {QStringLiteral("CREATE "), QStringLiteral("GRANT "), password})
            QVERIFY2(!text.contains(hidden), qPrintable(text));
    }
    disconnect(hook);

    // Back on the tasks page with what was typed; the server, the disk and the settings as they were.
    QCOMPARE(pageName(), QStringLiteral("page_4"));
    QCOMPARE(child<QLineEdit>("DBNameEdit")->text(), database);
    QCOMPARE(child<QLineEdit>("DBUserEdit")->text(), user);
    QCOMPARE(child<QLineEdit>("DBPasswordEdit")->text(), password);
    QVERIFY(child<QCheckBox>("CheckBox1")->isChecked());
    QCOMPARE(state(backend, server, database, user), stateBefore);
    QCOMPARE(storedSettings(), settingsBefore);

    // The second try, with the obstacle gone, installs the shop, and the program reads it.
    if (refuse)
        refuse->refuseNoMore();
    if (my && databaseThere) {
        QVERIFY(asAdmin(backend, server, database, [&](QSqlDatabase& db) {
            QVERIFY(QSqlQuery(db).exec(QStringLiteral("DROP TABLE %1").arg(refused)));
        }));
    }
    {
        ScriptedPrompts prompts;
        if (sqlite && databaseThere)
            prompts.expect(Prompt::Kind::Warning, QStringLiteral("Open Database"))
                .textContains(QStringLiteral("It is now readable and writable by you only."));
        m_wizard->next();
        QCOMPARE(prompts.pending(), 0);
    }
    QCOMPARE(pageName(), QStringLiteral("page_6"));
    QString error;
    QVERIFY2(clientsSeenByTheProgram(&error) == 3, qPrintable(error));
    if (sqlite)
        QVERIFY2(modeOf(database).endsWith(QLatin1String(" mode 600")), qPrintable(modeOf(database)));
}

// An undo that cannot take everything back says what stays, in the same one box: here another
// program puts a file into the folder the installation made, while the disk fills up.
void TestFailedInstall::undoThatCannotFinishSaysWhatStays()
{
    const QString folder = m_dir->filePath(QStringLiteral("Neue Läden"));
    const QString database = folder + QStringLiteral("/Kelvarin.db");
    toTasksPage(Backend::Sqlite, Server(), database, QStringLiteral("Kelvarin"), QStringLiteral("kqz"), false);
    if (QTest::currentTestFailed())
        return;
    const QMetaObject::Connection hook =
        connect(child<QProgressBar>("ProgressBar1"), &QProgressBar::valueChanged, this, [&](int done) {
            if (done == 10)
                QFile(folder + QStringLiteral("/notes.txt")).open(QIODevice::WriteOnly);
        });
    {
        DiskFillsUp full(32 * 1024);
        ScriptedPrompts prompts;
        prompts.expect(Prompt::Kind::Critical, QStringLiteral("Create Database"))
            .textContains(QStringLiteral("Not all the installation had done could be taken back:\n%1: the folder "
                                         "could not be removed\nCorrect the details and try again.")
                              .arg(folder));
        m_wizard->next();
        QCOMPARE(prompts.pending(), 0);
        QCOMPARE(prompts.seen().size(), 1);
    }
    disconnect(hook);
    QCOMPARE(pageName(), QStringLiteral("page_4"));
    // The file the installation made is gone; the folder stays with the other program's file.
    QVERIFY(!QFileInfo::exists(database));
    QVERIFY(QFileInfo::exists(folder + QStringLiteral("/notes.txt")));
    QVERIFY(storedSettings().isEmpty());
}

// The file button of SQLite chooses the file to use: the real dialog asks nothing about replacing a
// file that is there.
void TestFailedInstall::sqliteFileButtonAsksNoReplace()
{
    m_wizard = std::make_unique<GUIInstall>();
    m_wizard->show();
    m_wizard->next();
    child<QRadioButton>("RadioButton4")->click();
    bool checked = false;
    bool confirms = true;
    QTimer::singleShot(0, this, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        checked = true;
        confirms = !dialog->testOption(QFileDialog::DontConfirmOverwrite);
        dialog->reject();
    });
    const Prompt::Handler strict = Prompt::setHandler({}); // the real dialog
    child<QToolButton>("toolButton1")->click();
    Prompt::setHandler(strict);
    QVERIFY(checked);
    QVERIFY(!confirms);
}

void TestFailedInstall::besideOtherTables(Backend backend, const Server& server, const QString& database,
                                          bool sameCase, QStringList* reads)
{
    const bool my = backend == Backend::MariaDb;
    QVERIFY(asAdmin(backend, server, QString(), [&](QSqlDatabase& admin) {
        QSqlQuery q(admin);
        QVERIFY2(q.exec(QStringLiteral("CREATE DATABASE %1").arg(my ? myName(database) : pgName(database))),
                 qPrintable(q.lastError().text()));
    }));
    QStringList tables{QStringLiteral("kunden")};
    for (const char* table : kTwinned)
        tables << twinOf(backend, table);
    if (sameCase)
        tables << QStringLiteral("Departments");
    QVERIFY(asAdmin(backend, server, database, [&](QSqlDatabase& db) {
        QSqlQuery q(db);
        for (const QString& table : std::as_const(tables)) {
            QVERIFY2(q.exec(QStringLiteral("CREATE TABLE %1 (note VARCHAR(20))").arg(table)), qPrintable(q.lastError().text()));
            QVERIFY2(q.exec(QStringLiteral("INSERT INTO %1 VALUES ('%2 kept')").arg(table, QString(table).remove(QLatin1Char('"')).remove(QLatin1Char('`')))),
                     qPrintable(q.lastError().text()));
            *reads << QStringLiteral("SELECT note FROM %1").arg(table);
        }
    }));
}

enum class Fails { BeforeTheSchema, InsideTheSchema, AfterTheCommit };
Q_DECLARE_METATYPE(Fails)

void TestFailedInstall::failedSetUpBesideTablesInAnotherCase_data()
{
    QTest::addColumn<Backend>("backend");
    QTest::addColumn<Fails>("fails");
    for (Backend b : {Backend::MariaDb, Backend::PostgreSql}) {
        const QByteArray name = TestDatabase::backendName(b).toUtf8();
        QTest::newRow((name + ": before the schema, the user logs in with another password").constData())
            << b << Fails::BeforeTheSchema;
        QTest::newRow((name + ": inside the schema, another party's table in the schema's case").constData())
            << b << Fails::InsideTheSchema;
        QTest::newRow((name + ": after its commit, the starting rows refused").constData()) << b << Fails::AfterTheCommit;
    }
}

// A database that holds the shop's own table and other parties' tables named like the schema's in
// another case: a set-up that fails before, inside or after the schema's commit leaves every one of
// them with its rows and takes back exactly the tables it made, whatever their twins are called; the
// box says "taken back" only when something was, and shows no row of the failing statement; the
// second try installs beside the other tables.
void TestFailedInstall::failedSetUpBesideTablesInAnotherCase()
{
    QFETCH(Backend, backend);
    QFETCH(Fails, fails);
    KELVARIN_SERVER(server, backend);
    const bool my = backend == Backend::MariaDb;
    const QString database = freshName("Bestand_");
    const QString user = freshName("Kassierer_");
    const QString password = QStringLiteral("pw-Bestand");
    DropAfterwards drop(backend, server, database, user);
    QStringList reads;
    besideOtherTables(backend, server, database, fails == Fails::InsideTheSchema, &reads);
    if (QTest::currentTestFailed())
        return;
    if (fails == Fails::BeforeTheSchema) {
        QVERIFY(asAdmin(backend, server, QString(), [&](QSqlDatabase& admin) {
            QSqlQuery q(admin);
            for (const QString& sql : makeUserSql(backend, user, QStringLiteral("pw-other")))
                QVERIFY2(q.exec(sql), qPrintable(q.lastError().text()));
        }));
    }
    const QStringList stateBefore = state(backend, server, database, user, reads);
    const QMap<QString, QString> settingsBefore = storedSettings();

    toTasksPage(backend, server, database, user, password, true);
    if (QTest::currentTestFailed())
        return;
    // After the schema's commit another party's rule on Personel refuses the starting Admin row.
    const int listed = int((my ? Schema::MySqlCmds() : Schema::PgSqlCmds()).size());
    bool armed = fails == Fails::AfterTheCommit;
    const QMetaObject::Connection hook =
        connect(child<QProgressBar>("ProgressBar1"), &QProgressBar::valueChanged, this, [&](int done) {
            if (!armed || done != listed)
                return;
            armed = false;
            asAdmin(backend, server, database, [&](QSqlDatabase& db) {
                QSqlQuery q(db);
                QVERIFY2(q.exec(QStringLiteral("ALTER TABLE Personel ADD CONSTRAINT other_rule CHECK (Name <> 'Admin')")),
                         qPrintable(q.lastError().text()));
            });
        });
    const QString step = fails == Fails::BeforeTheSchema
                             ? QStringLiteral("The user %1 exists already on the server, and it could not log in "
                                              "with the password given")
                                   .arg(user)
                         : fails == Fails::InsideTheSchema ? QStringLiteral("The table Departments could not be made.")
                                                           : QStringLiteral("The starting rows could not be stored.");
    const QString reason = fails == Fails::BeforeTheSchema ? QString()
                           : fails == Fails::InsideTheSchema
                               ? (my ? QStringLiteral("Table 'Departments' already exists")
                                     : QStringLiteral("relation \"departments\" already exists"))
                               : (my ? QStringLiteral("CONSTRAINT `other_rule` failed")
                                     : QStringLiteral("violates check constraint \"other_rule\""));
    {
        ScriptedPrompts prompts;
        prompts.expect(Prompt::Kind::Critical, QStringLiteral("Create Database")).textContains(step);
        m_wizard->next();
        QCOMPARE(prompts.pending(), 0);
        QCOMPARE(prompts.seen().size(), 1);
        const QString text = prompts.seen().first().text;
        QVERIFY2(text.contains(reason), qPrintable(text));
        // Before the schema nothing was done, so nothing was taken back.
        QCOMPARE(text.contains(QLatin1String("Everything the installation had done was taken back.")),
                 fails != Fails::BeforeTheSchema);
        QVERIFY2(text.endsWith(QLatin1String("Correct the details and try again.")), qPrintable(text));
        for (const QString& hidden : {QStringLiteral("CREATE "), QStringLiteral("GRANT "), QStringLiteral("INSERT "),
                                      QStringLiteral("Failing row"), QStringLiteral("(Admin"), password,
                                      LoginCode::hash(QLatin1String(Schema::kAdminCode))})
            QVERIFY2(!text.contains(hidden), qPrintable(text));
    }
    disconnect(hook);
    QCOMPARE(pageName(), QStringLiteral("page_4"));
    QCOMPARE(state(backend, server, database, user, reads), stateBefore);
    QCOMPARE(storedSettings(), settingsBefore);

    // The second try, with the obstacle gone, installs the shop beside the other tables.
    if (fails == Fails::BeforeTheSchema)
        child<QLineEdit>("DBPasswordEdit")->setText(QStringLiteral("pw-other"));
    if (fails == Fails::InsideTheSchema) {
        QVERIFY(asAdmin(backend, server, database, [&](QSqlDatabase& db) {
            QVERIFY(QSqlQuery(db).exec(QStringLiteral("DROP TABLE Departments")));
        }));
        reads.removeLast();
    }
    {
        ScriptedPrompts prompts;
        m_wizard->next();
        QCOMPARE(prompts.pending(), 0);
    }
    QCOMPARE(pageName(), QStringLiteral("page_6"));
    QString error;
    QVERIFY2(clientsSeenByTheProgram(&error) == 3, qPrintable(error));
    QStringList rows;
    QVERIFY(asAdmin(backend, server, database, [&](QSqlDatabase& db) {
        for (const QString& read : std::as_const(reads))
            appendRows(db, read, {}, &rows);
    }));
    QStringList kept{QStringLiteral("kunden kept")};
    for (const char* table : kTwinned)
        kept << QStringLiteral("%1 kept").arg(my ? QString::fromLatin1(table).toLower() : QLatin1String(table));
    QCOMPARE(rows, kept);
}

void TestFailedInstall::upgradeBesideTablesInAnotherCase_data()
{
    QTest::addColumn<Backend>("backend");
    QTest::newRow("mariadb") << Backend::MariaDb;
    QTest::newRow("postgresql") << Backend::PostgreSql;
}

// A Kelvarin database beside other parties' tables named like its own in another case (which lack the
// shop's columns), set up again to bring it up to date: the upgrade reads the shop's own tables only,
// and finds nothing to add. On MariaDB the shop's Inventory lacks an index whose name the other
// party's inventory has, and gets it.
void TestFailedInstall::upgradeBesideTablesInAnotherCase()
{
    QFETCH(Backend, backend);
    KELVARIN_SERVER(server, backend);
    const bool my = backend == Backend::MariaDb;
    const QString database = freshName("Bestand_");
    const QString user = freshName("Kassierer_");
    const QString password = QStringLiteral("pw-Bestand");
    DropAfterwards drop(backend, server, database, user);
    QStringList reads;
    besideOtherTables(backend, server, database, false, &reads);
    if (QTest::currentTestFailed())
        return;
    toTasksPage(backend, server, database, user, password, true);
    if (QTest::currentTestFailed())
        return;
    m_wizard->next();
    QCOMPARE(pageName(), QStringLiteral("page_6"));

    if (my) {
        QVERIFY(asAdmin(backend, server, database, [&](QSqlDatabase& db) {
            QSqlQuery q(db);
            for (const char* sql : {"DROP INDEX inventory_description ON Inventory",
                                    "CREATE INDEX inventory_description ON inventory (note)"})
                QVERIFY2(q.exec(QLatin1String(sql)), qPrintable(q.lastError().text()));
        }));
    }
    const QStringList rowsBefore = state(backend, server, database, user, reads).filter(QStringLiteral(" kept"));

    m_wizard = std::make_unique<GUIInstall>();
    toTasksPage(backend, server, database, user, password, true, true);
    if (QTest::currentTestFailed())
        return;
    {
        ScriptedPrompts prompts;
        m_wizard->next();
        QCOMPARE(prompts.seen().size(), 0);
    }
    QCOMPARE(pageName(), QStringLiteral("page_6"));

    // The shop's table has what it lacked again, and the twin keeps its own.
    if (my) {
        QStringList owners;
        QVERIFY(asAdmin(backend, server, database, [&](QSqlDatabase& db) {
            appendRows(db,
                       QStringLiteral("SELECT TABLE_NAME FROM information_schema.STATISTICS WHERE TABLE_SCHEMA = "
                                      "DATABASE() AND INDEX_NAME = 'inventory_description'"),
                       {}, &owners);
        }));
        owners.sort();
        QCOMPARE(owners, QStringList({QStringLiteral("Inventory"), QStringLiteral("inventory")}));
    }
    QCOMPARE(state(backend, server, database, user, reads).filter(QStringLiteral(" kept")), rowsBefore);

    // Up to date: the program's own connection finds nothing more to do.
    QString error;
    QVERIFY2(openAsTheProgram(QStringLiteral("program"), &error), qPrintable(error));
    QStringList statements;
    QVERIFY2(Schema::upgradeStatements(QSqlDatabase::database(QStringLiteral("program"), false), &statements, &error),
             qPrintable(error));
    QSqlDatabase::database(QStringLiteral("program"), false).close();
    QSqlDatabase::removeDatabase(QStringLiteral("program"));
    QCOMPARE(statements, QStringList());
}

void TestFailedInstall::failedSetUpGivesTheJournalModeBack_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<bool>("heldOpen"); // the other program reads the file while the set-up runs, and keeps it open
    QTest::newRow("delete mode") << QStringLiteral("delete") << false;
    QTest::newRow("truncate mode") << QStringLiteral("truncate") << false;
    QTest::newRow("persist mode") << QStringLiteral("persist") << false;
    QTest::newRow("delete mode, the other program keeps it open") << QStringLiteral("delete") << true;
}

// Another program's SQLite file with a rollback journal, set up into and failing part-way (the disk
// fills up): opening it switched it to WAL mode, and the undo gives it its own journal mode back, with
// what it keeps beside it, and the box says so; its tables and rows are as they were. While the other
// program has the file open, SQLite keeps it in WAL mode, and the box names what stays. A second try
// installs the shop, and the file is then in WAL mode.
void TestFailedInstall::failedSetUpGivesTheJournalModeBack()
{
    QFETCH(QString, mode);
    QFETCH(bool, heldOpen);
    const QString path = m_dir->filePath(QStringLiteral("Kundenkartei Ærø.db"));
    QCOMPARE(inSqliteFile(path, {QStringLiteral("PRAGMA journal_mode=") + mode,
                                 QStringLiteral("CREATE TABLE kunden (name TEXT)"),
                                 QStringLiteral("INSERT INTO kunden VALUES ('Zoë Brandt')"),
                                 QStringLiteral("INSERT INTO kunden VALUES ('ÅSA Lind')")}),
             QStringList{mode});
    const QStringList journalBefore = journalOf(path);
    QCOMPARE(journalBefore, QStringList({QStringLiteral("header: rollback journal"),
                                         mode == QLatin1String("delete")     ? QStringLiteral("-journal: not there")
                                         : mode == QLatin1String("truncate") ? QStringLiteral("-journal: empty")
                                                                             : QStringLiteral("-journal: holds bytes"),
                                         QStringLiteral("-wal: not there"), QStringLiteral("-shm: not there")}));
    const QFileDevice::Permissions permissions = QFileInfo(path).permissions();
    const QStringList tables{QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table'"),
                             QStringLiteral("SELECT name FROM kunden ORDER BY name")};
    const QStringList rowsBefore = inSqliteFile(path, tables);
    QCOMPARE(rowsBefore, QStringList({"kunden", "Zoë Brandt", "ÅSA Lind"}));

    toTasksPage(Backend::Sqlite, Server(), path, QStringLiteral("Kelvarin"), QStringLiteral("kqz"), true);
    if (QTest::currentTestFailed())
        return;
    const QString otherProgram = QStringLiteral("other-program");
    bool read = false;
    const QMetaObject::Connection hook =
        connect(child<QProgressBar>("ProgressBar1"), &QProgressBar::valueChanged, this, [&](int done) {
            if (!heldOpen || done != 5 || read)
                return;
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), otherProgram);
            db.setDatabaseName(path);
            if (!db.open())
                return;
            QSqlQuery q(db);
            read = q.exec(QStringLiteral("SELECT COUNT(*) FROM kunden")) && q.next() && q.value(0).toInt() == 2;
        });
    {
        DiskFillsUp full(32 * 1024);
        ScriptedPrompts prompts;
        prompts.expect(Prompt::Kind::Critical, QStringLiteral("Create Database"))
            .textContains(QStringLiteral("The database structure could not be stored."));
        m_wizard->next();
        QCOMPARE(prompts.pending(), 0);
        QCOMPARE(prompts.seen().size(), 1);
        const QString text = prompts.seen().first().text;
        const QString expected =
            heldOpen ? QStringLiteral("Not all the installation had done could be taken back:\n%1: it stays in WAL "
                                      "(write-ahead logging) mode; its own journal mode (delete) could not be set "
                                      "back: database is locked\nCorrect the details and try again.")
                           .arg(path)
                     : QStringLiteral("Everything the installation had done was taken back.\nThe database %1 is in its "
                                      "own journal mode (%2) again.\nCorrect the details and try again.")
                           .arg(path, mode);
        QVERIFY2(text.endsWith(expected), qPrintable(text));
    }
    disconnect(hook);
    QCOMPARE(read, heldOpen);
    if (heldOpen) {
        QCOMPARE(journalOf(path).first(), QStringLiteral("header: WAL"));
        QSqlDatabase::database(otherProgram, false).close();
        QSqlDatabase::removeDatabase(otherProgram);
    } else {
        QCOMPARE(journalOf(path), journalBefore);
    }
    QCOMPARE(QFileInfo(path).permissions(), permissions);
    QCOMPARE(inSqliteFile(path, tables), rowsBefore);
    QCOMPARE(pageName(), QStringLiteral("page_4"));
    QVERIFY(storedSettings().isEmpty());

    {
        ScriptedPrompts prompts;
        m_wizard->next();
        QCOMPARE(prompts.pending(), 0);
    }
    QCOMPARE(pageName(), QStringLiteral("page_6"));
    QCOMPARE(journalOf(path).first(), QStringLiteral("header: WAL"));
    QCOMPARE(inSqliteFile(path, {QStringLiteral("SELECT name FROM kunden ORDER BY name")}),
             QStringList({"Zoë Brandt", "ÅSA Lind"}));
}

KELVARIN_TEST_MAIN(TestFailedInstall)
#include "tst_failedinstall.moc"
