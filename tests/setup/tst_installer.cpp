#include "BackupRestore.h"
#include "EarlierShop.h"
#include "Installer.h"
#include "Schema.h"
#include "TestDatabase.h"
#include "TestMain.h"
#include "TestSql.h"

#include "core/BackupMark.h"
#include "core/LoginCode.h"
#include "core/Settings.h"
#include "core/SqlDialect.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRandomGenerator>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QThread>
#include <QUuid>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>

#include <sys/stat.h>
#include <unistd.h>

// The installation on real servers: a new database with its user, tables and sample rows; a second
// run on a database that exists; the restore of a backup file; the settings it writes; and the fatal
// failures with their boxes.
class TestInstaller : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void backupLines_data();
    void backupLines();

    void freshInstall_data() { TestDatabase::addBackendRows(); }
    void freshInstall();
    void createOnExistingDatabase_data() { TestDatabase::addBackendRows(); }
    void createOnExistingDatabase();
    void upgradesAnOldDatabase_data() { TestDatabase::addBackendRows(); }
    void upgradesAnOldDatabase();
    void updateCutMidwayIsFinished_data();
    void updateCutMidwayIsFinished();
    void restoreBackup_data() { TestDatabase::addBackendRows(); }
    void restoreBackup();
    void restoreKeepsJournalKeys_data() { TestDatabase::addBackendRows(); }
    void restoreKeepsJournalKeys();
    void restoreCarriesCounters_data();
    void restoreCarriesCounters();
    void counterThatCannotBeSet_data();
    void counterThatCannotBeSet();
    void restoreLosesItsConnection_data();
    void restoreLosesItsConnection();
    void restoreLosesItsConnectionAfterCommit();
    void restoreIntoAUsedDatabase_data();
    void restoreIntoAUsedDatabase();
    void restoreOfAnEarlierBackupFillsTheWaiter_data() { TestDatabase::addBackendRows(); }
    void restoreOfAnEarlierBackupFillsTheWaiter();
    void backupLineReader();
    void hostileBackups_data();
    void hostileBackups();
    void onlyUpdateSettings_data();
    void onlyUpdateSettings();
    void fatalFailures_data();
    void fatalFailures();
    void sqliteFileOfOthers_data();
    void sqliteFileOfOthers();
};

namespace {

const QStringList kSettingKeys = {QStringLiteral("/Global/DBServer"), QStringLiteral("/Global/DBDriver"),
                                  QStringLiteral("/Global/DBName"), QStringLiteral("/Global/DBUser"),
                                  QStringLiteral("/Global/DBPassword")};

// The program's password, with the characters that break SQL written as text.
const QString kUserPassword = QStringLiteral("pa'ss\\wo\"rd");

class RecordingProgress : public InstallProgress
{
public:
    void setStage(const QString& text) override { stages << text; }
    void setTotal(int total) override { totals << total; }
    void setProgress(int done) override { steps << done; }

    QStringList stages;
    QList<int> totals;
    QList<int> steps;
};

// Ends the restore's database session when the restore comes to the backup's line `line` (counted
// from 0), before that line is stored: the server ends it from the administrator's connection, and
// SQLite's connection is closed.
class SessionEnder : public InstallProgress
{
public:
    // At the restore's line `line`; with `line` -1, as the installation begins the stage `stage`.
    SessionEnder(std::function<bool()> end, int line, const QString& stage = QStringLiteral("Populating"))
        : m_end(std::move(end))
        , m_line(line)
        , m_stage(stage)
    {
    }
    // As the restore begins its step `step`, once its rows are in.
    SessionEnder(std::function<bool()> end, RestoreStep step)
        : m_end(std::move(end))
        , m_line(-1)
        , m_step(step)
    {
    }
    void setStage(const QString& text) override
    {
        m_restoring = !m_step && text.startsWith(m_stage);
        if (m_restoring && m_line == -1)
            endOnce();
    }
    void setTotal(int) override {}
    void setProgress(int done) override
    {
        if (m_restoring && done == m_line)
            endOnce();
    }
    void restoreStep(RestoreStep step) override
    {
        if (m_step == step)
            endOnce();
    }
    bool ended() const { return m_ended; }

private:
    void endOnce()
    {
        if (m_tried)
            return;
        m_tried = true;
        m_ended = m_end();
    }

    std::function<bool()> m_end;
    int m_line;
    QString m_stage;
    std::optional<RestoreStep> m_step;
    bool m_restoring = false;
    bool m_tried = false;
    bool m_ended = false;
};

QString randomPart()
{
    return QUuid::createUuid().toString(QUuid::Id128).left(8);
}

QString mySqlText(const QString& text)
{
    QString t = text;
    t.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    t.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + t + QLatin1Char('\'');
}

// A database and an application account that do not exist yet, with names that need quoting, for one
// installation; both are dropped again at the end.
class Target
{
public:
    explicit Target(Backend backend)
        : m_backend(backend)
    {
        const QString r = randomPart();
        m_installConnection = QStringLiteral("install-") + r;
        m_userConnection = QStringLiteral("user-") + r;
        m_request.password = kUserPassword;
        if (backend == Backend::Sqlite) {
            m_request.driver = QStringLiteral("QSQLITE3");
            m_request.database = m_dir.filePath(QStringLiteral("kt_%1.db").arg(r));
            m_request.user = QStringLiteral("Kelvarin");
            m_ready = true;
            return;
        }
        const bool my = backend == Backend::MariaDb;
        const QString prefix = my ? QStringLiteral("TEST_MYSQL_") : QStringLiteral("TEST_PG_");
        m_request.server = qEnvironmentVariable(qPrintable(prefix + QStringLiteral("HOST")));
        if (m_request.server.isEmpty()) {
            m_error = prefix + QStringLiteral("HOST is not set");
            return;
        }
        m_request.driver = my ? QStringLiteral("QMYSQL3") : QStringLiteral("QPSQL7");
        m_request.port = qEnvironmentVariableIntValue(qPrintable(prefix + QStringLiteral("PORT")));
        m_request.adminUser = qEnvironmentVariable(qPrintable(prefix + QStringLiteral("USER")));
        m_request.adminPassword = qEnvironmentVariable(qPrintable(prefix + QStringLiteral("PASSWORD")));
        m_request.database = QStringLiteral("kt_db_%1 o'q").arg(r);
        m_request.user = QStringLiteral("kt_app_%1'q").arg(r);
        m_ready = true;
    }

    ~Target()
    {
        for (const QString& name : {m_installConnection, m_userConnection}) {
            if (QSqlDatabase::contains(name)) {
                QSqlDatabase::database(name, false).close();
                QSqlDatabase::removeDatabase(name);
            }
        }
        if (m_backend != Backend::Sqlite && m_ready)
            dropServerObjects();
    }

    bool ready() const { return m_ready; }
    QString error() const { return m_error; }
    bool required() const
    {
        return m_backend == Backend::Sqlite || qEnvironmentVariableIsSet("KELVARIN_REQUIRE_BACKENDS");
    }
    Backend backend() const { return m_backend; }

    // Create, update the settings, no restore.
    InstallRequest request() const { return m_request; }
    QString installConnection() const { return m_installConnection; }

    // A new connection as the program's own account.
    bool openAsUser(QString* error) const
    {
        ConnectionParams p;
        p.driver = m_request.driver;
        p.host = m_request.server;
        p.port = m_request.port;
        p.database = m_request.database;
        p.user = m_request.user;
        p.password = m_request.password;
        return DbConnection::open(p, m_userConnection, error);
    }
    QSqlDatabase userDb() const { return QSqlDatabase::database(m_userConnection, false); }

    // The administrator's connection to the server, for what the test checks outside the database.
    template <typename F> void asAdmin(F&& work) const
    {
        const QString name = QStringLiteral("admin-") + m_installConnection;
        {
            QSqlDatabase admin = QSqlDatabase::addDatabase(DbConnection::qtDriverName(m_request.driver), name);
            admin.setHostName(m_request.server);
            admin.setPort(m_request.port);
            admin.setUserName(m_request.adminUser);
            admin.setPassword(m_request.adminPassword);
            admin.setDatabaseName(m_backend == Backend::MariaDb ? QString() : QStringLiteral("postgres"));
            if (admin.open()) {
                work(admin);
                admin.close();
            }
        }
        QSqlDatabase::removeDatabase(name);
    }

private:
    void dropServerObjects() const
    {
        asAdmin([this](QSqlDatabase& admin) {
            QSqlQuery q(admin);
            if (m_backend == Backend::MariaDb) {
                QString db = m_request.database;
                q.exec(QStringLiteral("DROP DATABASE IF EXISTS `%1`")
                           .arg(db.replace(QLatin1Char('`'), QLatin1String("``"))));
                const QString user = mySqlText(m_request.user);
                q.exec(QStringLiteral("DROP USER IF EXISTS %1@'localhost', %1@'%'").arg(user));
            } else {
                QString db = m_request.database;
                QString user = m_request.user;
                q.exec(QStringLiteral("DROP DATABASE IF EXISTS \"%1\" WITH (FORCE)")
                           .arg(db.replace(QLatin1Char('"'), QLatin1String("\"\""))));
                q.exec(QStringLiteral("DROP ROLE IF EXISTS \"%1\"")
                           .arg(user.replace(QLatin1Char('"'), QLatin1String("\"\""))));
            }
        });
    }

    Backend m_backend;
    QTemporaryDir m_dir;
    InstallRequest m_request;
    QString m_installConnection;
    QString m_userConnection;
    bool m_ready = false;
    QString m_error;
};

#define KELVARIN_TARGET(var, backend)                                                                                  \
    Target var(backend);                                                                                               \
    do {                                                                                                               \
        if (!var.ready()) {                                                                                            \
            if (var.required())                                                                                        \
                QFAIL(qPrintable(var.error()));                                                                        \
            QSKIP(qPrintable(var.error()));                                                                            \
        }                                                                                                              \
    } while (false)

QList<int> upTo(int n)
{
    QList<int> steps;
    for (int i = 0; i <= n; ++i)
        steps << i;
    return steps;
}

QString single(const QSqlDatabase& db, const QString& sql, const Sql::Bindings& values = {})
{
    QSqlQuery q(db);
    if (!Sql::exec(q, sql, values) || !q.next())
        return QStringLiteral("failed: ") + sql + QLatin1Char(' ') + q.lastError().text();
    return q.value(0).isNull() ? QStringLiteral("NULL") : q.value(0).toString();
}

int count(const QSqlDatabase& db, const QString& table)
{
    return single(db, QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)).toInt();
}

// A value as the program's backup writes it.
QString backupValue(QString text)
{
    text.replace(QLatin1Char('\''), QLatin1String("''"));
    text.replace(QLatin1String("\\N"), QLatin1String("\\n"));
    text.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    text.replace(QLatin1Char('\n'), QLatin1String("\\n"));
    return QLatin1Char('\'') + text + QLatin1Char('\'');
}

QString backupLine(const QString& table, const QStringList& columns, const QStringList& values)
{
    QStringList written;
    for (const QString& v : values)
        written << backupValue(v);
    return QStringLiteral("REPLACE INTO %1 (%2) VALUES (%3)")
        .arg(table, columns.join(QLatin1Char(',')), written.join(QLatin1Char(',')));
}

// The rows without which nobody can log in to a restored shop: its details and its staff.
QStringList shopLines()
{
    return {backupLine(QStringLiteral("SysInfo"), {"ALINE1", "TaxMode"}, {"Laden Zoë", "I"}),
            backupLine(QStringLiteral("Personel"), {"Name", "Code"}, {"Zoë", LoginCode::hash(QStringLiteral("4711"))})};
}

// Ends the session of the installation's connection of `t`: from the administrator's connection on a
// server (true once it has ended), by closing it on SQLite.
std::function<bool()> endsTheSession(const Target& t, Backend backend)
{
    return [&t, backend] {
        QSqlDatabase db = QSqlDatabase::database(t.installConnection(), false);
        if (backend == Backend::Sqlite) {
            db.close();
            return !db.isOpen();
        }
        const bool my = backend == Backend::MariaDb;
        const QString session =
            single(db, my ? QStringLiteral("SELECT CONNECTION_ID()") : QStringLiteral("SELECT pg_backend_pid()"));
        bool ended = false;
        t.asAdmin([&](QSqlDatabase& admin) {
            QSqlQuery q(admin);
            if (!my) {
                // Waits until the session has ended.
                ended = q.exec(QStringLiteral("SELECT pg_terminate_backend(%1, 10000)").arg(session.toInt())) &&
                        q.next() && q.value(0).toBool();
                return;
            }
            if (!q.exec(QStringLiteral("KILL %1").arg(session.toLongLong())))
                return;
            for (int look = 0; look < 1000 && !ended; ++look) {
                ended = single(admin, QStringLiteral("SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE "
                                                     "ID=%1")
                                          .arg(session.toLongLong())) == QLatin1String("0");
                if (!ended)
                    QThread::msleep(10);
            }
        });
        return ended;
    };
}

// The request to install `t` and restore the backup `lines`, each ended by a line feed, written into
// `fileName`; an empty backup file name when the file could not be written.
InstallRequest restoring(const Target& t, const QString& fileName, const QStringList& lines)
{
    InstallRequest request = t.request();
    request.restore = true;
    QFile f(fileName);
    const QByteArray content = (lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8();
    if (f.open(QIODevice::WriteOnly) && f.write(content) == content.size())
        request.backupFile = fileName;
    return request;
}

// Makes the database of `t` with its sample rows, and writes no settings.
bool made(const Target& t)
{
    InstallRequest request = t.request();
    request.updateSettings = false;
    ScriptedPrompts prompts;
    Installer installer(request, nullptr, t.installConnection());
    return installer.run();
}

// Two receipts, 1 and 2, and bill 7, as a backup holds them.
QStringList receiptsAndBill()
{
    const QStringList receiptColumns = {"MyNumber", "MyDate", "AccountNumber", "CashAmount", "Tendered"};
    return {backupLine(QStringLiteral("Receipt"), receiptColumns, {"1", "2026-03-05", "1", "20.00", "20.00"}),
            backupLine(QStringLiteral("Receipt"), receiptColumns, {"2", "2026-03-05", "1", "5.00", "5.00"}),
            backupLine(QStringLiteral("Invoice"), {"MyNumber", "MyDate", "AccountNumber", "Status"},
                       {"7", "2026-03-05", "1", "C"})};
}

// The numbers of a new receipt and then a new bill, as the till writes them: "receipt|bill".
QString nextNumbers(const QSqlDatabase& db)
{
    QSqlQuery q(db);
    QStringList numbers;
    for (const char* insert : {"INSERT INTO Receipt (AccountNumber) VALUES (1)",
                               "INSERT INTO Invoice (AccountNumber, Status) VALUES (1, 'P')"}) {
        qint64 key = 0;
        if (!Sql::insertReturningKey(q, QLatin1String(insert), QStringLiteral("MyNumber"), {}, &key))
            return QStringLiteral("failed: ") + q.lastError().text();
        numbers << QString::number(key);
    }
    return numbers.join(QLatin1Char('|'));
}

bool settingsWritten(const InstallRequest& r)
{
    const QStringList values = {r.server, r.driver, r.database, r.user, r.password};
    for (int i = 0; i < kSettingKeys.size(); ++i) {
        if (settings->value(kSettingKeys.at(i)).toString() != values.at(i)) {
            qWarning("%s is %s", qPrintable(kSettingKeys.at(i)),
                     qPrintable(settings->value(kSettingKeys.at(i)).toString()));
            return false;
        }
    }
    // The port typed with the server, and nothing else.
    if (r.port > 0 && settings->value(QStringLiteral("/Global/DBPport")).toInt() != r.port) {
        qWarning("/Global/DBPport is %s", qPrintable(settings->value(QStringLiteral("/Global/DBPport")).toString()));
        return false;
    }
    return settings->allKeys().size() == kSettingKeys.size() + (r.port > 0 ? 1 : 0);
}

} // namespace

void TestInstaller::init()
{
    settings = Settings::open();
    settings->clear();
    settings->sync();
}

void TestInstaller::cleanup()
{
    settings->clear();
    settings->sync();
    delete settings;
    settings = nullptr;
}

// The restore runs a backup line only when it is one row of one table of the schema.
void TestInstaller::backupLines_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QStringList>("columns");
    QTest::addColumn<QStringList>("values");

    const QStringList name = {QStringLiteral("Name")};
    QTest::newRow("written by the backup")
        << "REPLACE INTO Clients (AccountNumber,Name) VALUES ('7','O''Brien')" << true << "Clients"
        << QStringList{"AccountNumber", "Name"} << QStringList{"7", "O'Brien"};
    QTest::newRow("line feed, backslash, backslash-n") << "REPLACE INTO Clients (Name) VALUES ('a\\nb\\\\c\\\\nd')"
                                                       << true << "Clients" << name << QStringList{"a\nb\\c\\nd"};
    QTest::newRow("names in lower case") << "replace into clients (accountnumber,name) values ('1','x')" << true
                                         << "Clients" << QStringList{"AccountNumber", "Name"} << QStringList{"1", "x"};
    QTest::newRow("blanks and a semicolon")
        << "  REPLACE  INTO Clients ( Name ) VALUES ( 'x' ) ;  " << true << "Clients" << name << QStringList{"x"};
    QTest::newRow("empty values") << "REPLACE INTO Clients (Name,PriceTier) VALUES ('','')" << true << "Clients"
                                  << QStringList{"Name", "PriceTier"} << QStringList{"", ""};
    // A backslash before a quote keeps the quote inside the value, as MySQL reads it.
    QTest::newRow("escaped quote stays in the value")
        << "REPLACE INTO Clients (Name) VALUES ('x\\'); DROP TABLE Clients; --')" << true << "Clients" << name
        << QStringList{"x'); DROP TABLE Clients; --"};

    const auto refused = [](const char* row, const QString& line) {
        QTest::newRow(row) << line << false << QString() << QStringList() << QStringList();
    };
    refused("another statement", QStringLiteral("DROP TABLE Clients"));
    refused("insert", QStringLiteral("INSERT INTO Clients (Name) VALUES ('x')"));
    refused("unknown table", QStringLiteral("REPLACE INTO Nowhere (Name) VALUES ('x')"));
    refused("unknown column", QStringLiteral("REPLACE INTO Clients (Nam) VALUES ('x')"));
    refused("column twice", QStringLiteral("REPLACE INTO Clients (Name,name) VALUES ('x','y')"));
    refused("no column list", QStringLiteral("REPLACE INTO Clients VALUES ('x')"));
    refused("second statement after the row",
            QStringLiteral("REPLACE INTO Clients (Name) VALUES ('x'); DROP TABLE Clients"));
    refused("comment after the row", QStringLiteral("REPLACE INTO Clients (Name) VALUES ('x') -- note"));
    refused("second row", QStringLiteral("REPLACE INTO Clients (Name) VALUES ('x'),('y')"));
    refused("unquoted value", QStringLiteral("REPLACE INTO Clients (PriceTier) VALUES (1)"));
    refused("subquery", QStringLiteral("REPLACE INTO Clients (Name) VALUES ((SELECT Code FROM Personel))"));
    refused("more values than columns", QStringLiteral("REPLACE INTO Clients (Name) VALUES ('x','y')"));
    refused("unclosed quote", QStringLiteral("REPLACE INTO Clients (Name) VALUES ('x\\')"));
}

void TestInstaller::backupLines()
{
    QFETCH(QString, line);
    QFETCH(bool, accepted);
    QFETCH(QString, table);
    QFETCH(QStringList, columns);
    QFETCH(QStringList, values);

    Backup::Row row;
    QCOMPARE(Backup::parseLine(line, &row), accepted);
    if (!accepted)
        return;
    QCOMPARE(QLatin1String(row.table->name), table);
    QCOMPARE(row.columns, columns);
    QCOMPARE(row.values, values);
}

// A new database: the list runs without a failure, the program's own account (whose password holds a
// quote and a backslash) can write and read every table, the sample rows are there and the settings
// are written for the owner's eyes only.
void TestInstaller::freshInstall()
{
    QFETCH(Backend, backend);
    KELVARIN_TARGET(t, backend);
    const InstallRequest request = t.request();

    QString globalModeBefore;
    if (backend == Backend::MariaDb)
        t.asAdmin(
            [&](QSqlDatabase& admin) { globalModeBefore = single(admin, QStringLiteral("SELECT @@GLOBAL.sql_mode")); });

    RecordingProgress progress;
    Installer installer(request, &progress, t.installConnection());
    QVERIFY(installer.run()); // any box fails the test
    QCOMPARE(installer.failures(), 0);

    const int statements = int(Schema::commandsFor(request.driver).size());
    QCOMPARE(progress.stages, QStringList{QStringLiteral("Creating Database Structure")});
    QCOMPARE(progress.totals, QList<int>{statements});
    QCOMPARE(progress.steps, upTo(statements));

    QString error;
    QVERIFY2(t.openAsUser(&error), qPrintable(error));
    const QSqlDatabase db = t.userDb();

    // The sample rows.
    QCOMPARE(single(db, QStringLiteral("SELECT AccountNumber FROM Clients WHERE Name = 'CASH'")), QStringLiteral("1"));
    QCOMPARE(count(db, QStringLiteral("Clients")), 3);
    QCOMPARE(single(db, QStringLiteral("SELECT Name FROM Personel")), QStringLiteral("Admin"));
    QCOMPARE(Sql::code(single(db, QStringLiteral("SELECT TaxMode FROM SysInfo"))), QStringLiteral("I"));

    // One row in every table, by the program's account: its rights and, on PostgreSQL, the sequences.
    for (const Schema::Table& table : Schema::tables()) {
        const QString name = QLatin1String(table.name);
        QStringList columns;
        Sql::Bindings values;
        for (const Schema::Column& c : table.columns) {
            const bool noDefault =
                !c.defaultValue || (backend == Backend::Sqlite && (c.flags & Schema::NoDefaultInSqlite));
            if (c.key == Schema::Key::Auto || c.nullability != Schema::NotNull || !noDefault)
                continue;
            columns << QLatin1String(c.name);
            const QString type = QString::fromLatin1(c.type).toLower();
            values.append({QLatin1String(c.name), Backup::isTextColumn(c) ? QStringLiteral("X")
                                                  : type.startsWith(QLatin1String("date"))
                                                      ? QStringLiteral("2024-01-02")
                                                      : QStringLiteral("1")});
        }
        const int before = count(db, name);
        QString sql;
        if (!columns.isEmpty())
            sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (:%3)")
                      .arg(name, columns.join(QLatin1Char(',')), columns.join(QStringLiteral(",:")));
        else if (backend == Backend::MariaDb)
            sql = QStringLiteral("INSERT INTO %1 () VALUES ()").arg(name);
        else
            sql = QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(name);
        QSqlQuery q(db);
        QVERIFY2(Sql::exec(q, sql, values), qPrintable(name + QLatin1Char(' ') + q.lastError().text()));
        QCOMPARE(count(db, name), before + 1);
    }

    QVERIFY(settingsWritten(request));
    struct stat info {
    };
    QCOMPARE(::stat(QFile::encodeName(settings->fileName()).constData(), &info), 0);
    QCOMPARE(info.st_mode & 0777, mode_t(0600));

    // The mode is the installer's session's own; the server's stays as it was.
    if (backend == Backend::MariaDb) {
        QString globalModeAfter;
        t.asAdmin(
            [&](QSqlDatabase& admin) { globalModeAfter = single(admin, QStringLiteral("SELECT @@GLOBAL.sql_mode")); });
        QCOMPARE(globalModeAfter, globalModeBefore);
    }
}

// Create ticked on a Kelvarin database that exists (the wizard asks first): its user, which logs in
// with the password given, and the database are used as they are. Its tables are all there, so the
// statement list does not run again (each statement would only be refused) and no box comes up; the
// sample rows are not added a second time.
void TestInstaller::createOnExistingDatabase()
{
    QFETCH(Backend, backend);
    KELVARIN_TARGET(t, backend);
    const InstallRequest request = t.request();
    {
        Installer first(request, nullptr, t.installConnection());
        QVERIFY(first.run());
    }
    settings->clear();

    RecordingProgress progress;
    Installer second(request, &progress, t.installConnection());
    ScriptedPrompts prompts;
    QVERIFY(second.run());
    QCOMPARE(second.failures(), 0);
    QCOMPARE(prompts.seen().size(), 0);
    QVERIFY(!progress.stages.contains(QStringLiteral("Creating Database Structure")));

    QString error;
    QVERIFY2(t.openAsUser(&error), qPrintable(error));
    QCOMPARE(count(t.userDb(), QStringLiteral("Clients")), 3);
    QCOMPARE(count(t.userDb(), QStringLiteral("SysInfo")), 1);
    QCOMPARE(count(t.userDb(), QStringLiteral("Personel")), 1);
    QVERIFY(settingsWritten(request));
}

// Create ticked on a database that an earlier set-up made, without the indexes and with two-decimal
// quantities: the database comes out with every index and the wider quantities, its rows kept.
void TestInstaller::upgradesAnOldDatabase()
{
    QFETCH(Backend, backend);
    KELVARIN_TARGET(t, backend);
    const InstallRequest request = t.request();
    {
        Installer first(request, nullptr, t.installConnection());
        QVERIFY(first.run());
    }
    settings->clear();
    QString error;
    QVERIFY2(t.openAsUser(&error), qPrintable(error));
    QSqlDatabase db = t.userDb();
    const DbFamily family = DbConnection::family(db);
    QSqlQuery q(db);
    for (const Schema::Index& index : Schema::indexes()) {
        if (!Schema::indexMadeFor(index, family))
            continue;
        const QString drop = family == DbFamily::MySql
                                 ? QStringLiteral("DROP INDEX %1 ON %2").arg(QLatin1String(index.name), QLatin1String(index.table))
                                 : QStringLiteral("DROP INDEX %1").arg(QLatin1String(index.name));
        QVERIFY2(q.exec(drop), qPrintable(q.lastError().text()));
    }
    if (family == DbFamily::MySql)
        QVERIFY2(q.exec(QStringLiteral("ALTER TABLE Inventory MODIFY Quantity DECIMAL(10,2) DEFAULT '0'")), qPrintable(q.lastError().text()));
    else if (family == DbFamily::PostgreSql)
        QVERIFY2(q.exec(QStringLiteral("ALTER TABLE Inventory ALTER COLUMN Quantity TYPE DECIMAL(10,2)")), qPrintable(q.lastError().text()));
    QVERIFY(q.exec(QStringLiteral("INSERT INTO Inventory (Code, Quantity) VALUES ('A1', 2.5)")));
    QStringList statements;
    QVERIFY(Schema::upgradeStatements(db, &statements, &error));
    QVERIFY(!statements.isEmpty());

    // The tables are there: the list does not run, and the upgrade makes what lacks (the user and the
    // database that are there are used as they are), without a box.
    {
        Installer second(request, nullptr, t.installConnection());
        ScriptedPrompts prompts;
        QVERIFY(second.run());
        QCOMPARE(second.failures(), 0);
        QCOMPARE(prompts.seen().size(), 0);
    }

    QVERIFY(Schema::upgradeStatements(db, &statements, &error));
    QCOMPARE(statements, QStringList());
    QVERIFY(q.exec(QStringLiteral("UPDATE Inventory SET Quantity = 2.125 WHERE Code = 'A1'")));
    QCOMPARE(single(db, QStringLiteral("SELECT Quantity FROM Inventory WHERE Code = 'A1'")).toDouble(), 2.125);
}

namespace {

// A connection of the server's administrator to the database of `t`, open while it lives: what it holds
// (a table lock, a transaction) ends with it.
class AdminSession
{
public:
    explicit AdminSession(const Target& t)
        : m_name(QStringLiteral("held-") + t.installConnection())
    {
        const InstallRequest r = t.request();
        QSqlDatabase db = QSqlDatabase::addDatabase(DbConnection::qtDriverName(r.driver), m_name);
        db.setHostName(r.server);
        db.setPort(r.port);
        db.setUserName(r.adminUser);
        db.setPassword(r.adminPassword);
        db.setDatabaseName(r.database);
        db.open();
    }
    ~AdminSession()
    {
        QSqlDatabase::database(m_name, false).close();
        QSqlDatabase::removeDatabase(m_name);
    }
    QSqlDatabase db() const { return QSqlDatabase::database(m_name, false); }

private:
    QString m_name;
};

// Before the update's statement that matches `at` for the `occurrence`th time (from 1), runs `cut` once.
class UpdateCutter : public InstallProgress
{
public:
    UpdateCutter(const QString& at, int occurrence, std::function<bool()> cut)
        : m_at(at)
        , m_occurrence(occurrence)
        , m_cut(std::move(cut))
    {
    }
    void setStage(const QString&) override {}
    void setTotal(int) override {}
    void setProgress(int) override {}
    void upgradeStatement(const QString& sql) override
    {
        if (m_at.match(sql).hasMatch() && ++m_seen == m_occurrence)
            m_done = m_cut();
    }
    bool done() const { return m_done; }

private:
    QRegularExpression m_at;
    int m_occurrence;
    std::function<bool()> m_cut;
    int m_seen = 0;
    bool m_done = false;
};

} // namespace

void TestInstaller::updateCutMidwayIsFinished_data()
{
    QTest::addColumn<Backend>("backend");
    // The statement the update is cut before, its table the word before the last; empty: not cut.
    QTest::addColumn<QString>("at");
    QTest::addColumn<int>("occurrence");
    QTest::addColumn<bool>("timeLimit"); // cut by the server's statement time limit, else by a lost session
    // On PostgreSQL the update holds what it changed or read until its commit: only its first fill, which
    // reads the bills (Invoice) first, can be kept waiting there.
    const QList<std::tuple<const char*, const char*, int>> fills = {
        {"the bills' waiters", "^UPDATE Journal SET", 1},
        {"the receipts' waiters", "^UPDATE Journal SET", 2},
        {"the archive's waiters", "^UPDATE JournalArchive SET", 1},
        {"the counter links", "^UPDATE Receipt SET", 1},
        {"the accounts' balances", "^(REPLACE|INSERT) INTO JournalBalance \\(", 1},
        {"the waiters' balances", "^(REPLACE|INSERT) INTO WaiterBalance \\(", 1},
        {"the mark", "^INSERT INTO UpdateMark \\(", 1},
    };
    for (const Backend b : {Backend::MariaDb, Backend::PostgreSql}) {
        const QByteArray name = TestDatabase::backendName(b).toUtf8();
        QTest::addRow("%s: uncut", name.constData()) << b << QString() << 0 << false;
        for (const auto& [what, at, occurrence] : fills) {
            for (const bool timeLimit : {false, true}) {
                if (timeLimit && b == Backend::PostgreSql && QByteArray(what) != "the bills' waiters")
                    continue;
                QTest::addRow("%s: %s before %s", name.constData(),
                              timeLimit ? "the time limit" : "the session ended", what)
                    << b << QString::fromLatin1(at) << occurrence << timeLimit;
            }
        }
    }
}

// An earlier version's shop whose update is cut before one of its fills, by a lost session (ended from
// the administrator's connection) or by the server's time limit on a statement (a step kept waiting by
// the administrator's lock): its box says what the update left and to run the set-up again, no till
// would open on the database, and the set-up run again finishes it: every waiter, link and balance as
// one uncut update gives them, and the next run finds nothing to do. On MariaDB the steps before the cut
// stay; on PostgreSQL the update is one transaction, and the database is as it was.
void TestInstaller::updateCutMidwayIsFinished()
{
    QFETCH(Backend, backend);
    QFETCH(QString, at);
    QFETCH(int, occurrence);
    QFETCH(bool, timeLimit);
    KELVARIN_TARGET(t, backend);
    QVERIFY(made(t));
    {
        AdminSession admin(t);
        QVERIFY2(admin.db().isOpen(), qPrintable(admin.db().lastError().text()));
        const QString notMade = EarlierShop::make(admin.db());
        QVERIFY2(notMade.isEmpty(), qPrintable(notMade));
    }
    InstallRequest request = t.request();
    request.create = false;
    request.updateSettings = false;
    const bool my = backend == Backend::MariaDb;

    if (!at.isEmpty()) {
        std::unique_ptr<AdminSession> holder;
        // The step waits for a table that the administrator holds, until the server's limit ends it.
        const QString table = my ? at.section(QLatin1Char(' '), -2, -2) : QStringLiteral("Invoice");
        const std::function<bool()> cut =
            timeLimit ? std::function<bool()>([&] {
                holder = std::make_unique<AdminSession>(t);
                QSqlQuery hold(holder->db());
                if (my) {
                    if (!hold.exec(QStringLiteral("LOCK TABLES %1 WRITE").arg(table)))
                        return false;
                } else if (!hold.exec(QStringLiteral("SET lock_timeout = '10s'")) || !hold.exec(QStringLiteral("BEGIN"))
                           || !hold.exec(QStringLiteral("LOCK TABLE %1 IN ACCESS EXCLUSIVE MODE").arg(table))) {
                    return false;
                }
                QSqlQuery session(QSqlDatabase::database(t.installConnection(), false));
                return session.exec(my ? QStringLiteral("SET SESSION max_statement_time = 1")
                                       : QStringLiteral("SET statement_timeout = 1000"));
            })
                      : endsTheSession(t, backend);
        UpdateCutter progress(at, occurrence, cut);
        Installer installer(request, &progress, t.installConnection());
        ScriptedPrompts prompts;
        prompts.expect(Prompt::Kind::Critical, QStringLiteral("Upgrade Database"))
            .textContains(QStringLiteral("The Kelvarin database could not be brought up to date.\n"));
        QVERIFY(!installer.run());
        QVERIFY(progress.done());
        QCOMPARE(prompts.pending(), 0);
        holder.reset();
        const QString text = prompts.seen().value(0).text;
        QVERIFY2(text.contains(timeLimit ? QStringLiteral("The database server stopped a step of the update at its "
                                                          "time limit (")
                                         : QStringLiteral("The connection to the database was lost while it was "
                                                          "brought up to date")),
                 qPrintable(text));
        QVERIFY2(text.contains(my ? QStringLiteral("\nThe database is partly brought up to date: the steps done "
                                                   "before stay, and no till opens on it until its update is finished.\n")
                                  : QStringLiteral("\nThe database is as it was: nothing of the update was kept.\n")),
                 qPrintable(text));
        QVERIFY2(text.endsWith(QStringLiteral("\nRun the set-up again once the database server answers (after a time "
                                              "limit, when it is less busy or gives the step more time): it finishes "
                                              "the update.")),
                 qPrintable(text));
        for (const char* never : {"Correct the details", "taken back", "UPDATE", "INSERT", "REPLACE"})
            QVERIFY2(!text.contains(QLatin1String(never)), qPrintable(text));

        // What the start-up check reads: not this version's database, whatever the run left.
        QString error;
        QVERIFY2(t.openAsUser(&error), qPrintable(error));
        Schema::Lacking lacking;
        QVERIFY2(Schema::lacking(t.userDb(), &lacking, &error), qPrintable(error));
        QVERIFY(!lacking.upToDate());
        QCOMPARE(lacking.unfinished, true);
        t.userDb().close();
    }

    // The set-up run (again): brought up to date, without a box.
    {
        Installer installer(request, nullptr, t.installConnection());
        ScriptedPrompts prompts;
        QVERIFY(installer.run());
        QVERIFY(installer.upgraded());
        QCOMPARE(prompts.seen().size(), 0);
    }
    QString error;
    QVERIFY2(t.openAsUser(&error), qPrintable(error));
    const QSqlDatabase db = t.userDb();
    QCOMPARE(EarlierShop::filled(db), EarlierShop::uncut());
    QCOMPARE(TestSql::waiterBalanceDifferences(db), QStringList());
    Schema::Lacking lacking;
    QVERIFY2(Schema::lacking(db, &lacking, &error), qPrintable(error));
    QVERIFY(lacking.upToDate());
    QStringList statements;
    QVERIFY2(Schema::upgradeStatements(db, &statements, &error), qPrintable(error));
    QCOMPARE(statements, QStringList());
}

// A backup as the program writes it, with a picture, quotes, backslashes and line feeds, lines the
// restore must not run, an empty line and a last line without its line end.
// Journal rows keep their keys through a backup and restore, and the rows of a backup made before rows
// had keys get new ones in the order the file holds them; a row written after the restore is numbered
// past every key kept, in Journal or in its archive.
void TestInstaller::restoreKeepsJournalKeys()
{
    QFETCH(Backend, backend);
    KELVARIN_TARGET(t, backend);
    const QStringList journal = {"AccountNumber", "Description", "MyDate", "Amount", "MyNumber"};
    QStringList lines = {
        // Written by this version: the keys stand, the archive's highest above Journal's.
        backupLine(QStringLiteral("Journal"), journal + QStringList{"Id"}, {"3", "I", "2024-05-01", "5.00", "40", "7"}),
        backupLine(QStringLiteral("JournalArchive"), journal + QStringList{"Id"},
                   {"3", "R", "2024-05-01", "-5.00", "41", "30"}),
        // Written by the previous version: no keys.
        backupLine(QStringLiteral("Journal"), journal, {"4", "I", "2024-05-02", "8.00", "42"}),
        backupLine(QStringLiteral("Journal"), journal, {"4", "R", "2024-05-02", "-8.00", "43"}),
        backupLine(QStringLiteral("JournalArchive"), journal, {"5", "I", "2024-04-02", "2.00", "12"}),
    };
    lines << shopLines() << BackupMark::line(7);
    QTemporaryDir dir;
    const InstallRequest request = restoring(t, dir.filePath(QStringLiteral("keys.qbk")), lines);
    QVERIFY(!request.backupFile.isEmpty());
    RecordingProgress progress;
    Installer installer(request, &progress, t.installConnection());
    {
        ScriptedPrompts prompts;
        QVERIFY(installer.run());
        QCOMPARE(prompts.seen().size(), 0);
    }
    QCOMPARE(installer.failures(), 0);
    QString error;
    QVERIFY2(t.openAsUser(&error), qPrintable(error));
    const QSqlDatabase db = t.userDb();
    QCOMPARE(single(db, QStringLiteral("SELECT Id FROM Journal WHERE MyNumber = 40")), QStringLiteral("7"));
    QCOMPARE(single(db, QStringLiteral("SELECT Id FROM JournalArchive WHERE MyNumber = 41")), QStringLiteral("30"));
    const qint64 sale = single(db, QStringLiteral("SELECT Id FROM Journal WHERE MyNumber = 42")).toLongLong();
    const qint64 payment = single(db, QStringLiteral("SELECT Id FROM Journal WHERE MyNumber = 43")).toLongLong();
    QVERIFY2(sale > 0 && payment > sale, qPrintable(QStringLiteral("%1 %2").arg(sale).arg(payment)));
    QCOMPARE(single(db, QStringLiteral("SELECT COUNT(*) FROM JournalArchive WHERE MyNumber = 12")), QStringLiteral("1"));
    QSqlQuery q(db);
    QVERIFY(q.exec(QStringLiteral("INSERT INTO Journal (AccountNumber, Description, Amount, MyNumber) "
                                  "VALUES (6, 'I', 1, 44)")));
    const qint64 next = single(db, QStringLiteral("SELECT Id FROM Journal WHERE MyNumber = 44")).toLongLong();
    QVERIFY2(next > 30 && next > payment, qPrintable(QString::number(next)));
}

// What the counters of receipts and bills had given travels in the backup in comment lines before the
// end mark: the restored database numbers new receipts and bills past them, also past numbers whose
// rows were taken back. A backup of an earlier version, without those lines, restores as before: new
// numbers past the highest stored. A counter line that leaves no next number a key holds, or that
// says something else, is not taken: the box names it, not as a lost row, and its counter goes on past
// the highest stored. A stored receipt or bill at the highest key leaves no next number at all: the
// restore is refused whole and nothing is switched.
void TestInstaller::restoreCarriesCounters_data()
{
    QTest::addColumn<Backend>("backend");
    QTest::addColumn<QStringList>("counters"); // the counter lines
    QTest::addColumn<QString>("stored");       // a receipt or bill stored at the highest key, or none
    QTest::addColumn<QString>("refusal");      // why the first counter line was not taken, or why the restore
                                               // was refused; empty: neither
    QTest::addColumn<QString>("receipt");      // the number of the next receipt, then the next bill
    QTest::addColumn<QString>("bill");
    const QString top = QStringLiteral("2147483647"); // the highest an INTEGER key holds
    const auto line = [](const char* table, const QString& given) {
        return QStringLiteral("-- Kelvarin counter: %1 has given %2").arg(QLatin1String(table), given);
    };
    const QString noNext = QStringLiteral("it leaves no next number: a %1 is numbered up to ") + top + QLatin1Char('.');
    for (const Backend b : {Backend::Sqlite, Backend::MariaDb, Backend::PostgreSql}) {
        const QByteArray name = TestDatabase::backendName(b).toUtf8();
        const char* n = name.constData();
        const QString billNine = line("Invoice", QStringLiteral("9"));
        QTest::addRow("%s: past what the counters gave", n)
            << b << QStringList{line("Receipt", "5"), billNine} << QString() << QString() << "6"
            << "10";
        QTest::addRow("%s: an earlier version's backup", n) << b << QStringList() << QString() << QString() << "3"
                                                            << "8";
        QTest::addRow("%s: counters behind the rows", n)
            << b << QStringList{line("Receipt", "1"), line("Invoice", "3")} << QString() << QString() << "3"
            << "8";
        QTest::addRow("%s: receipt counter at the top", n)
            << b << QStringList{line("Receipt", top), billNine} << QString() << noNext.arg("receipt") << "3"
            << "10";
        QTest::addRow("%s: receipt counter past the top", n)
            << b << QStringList{line("Receipt", "2147483648"), billNine} << QString() << noNext.arg("receipt") << "3"
            << "10";
        QTest::addRow("%s: receipt counter one below the top", n)
            << b << QStringList{line("Receipt", "2147483646"), billNine} << QString() << QString() << top << "10";
        QTest::addRow("%s: bill counter at the top", n)
            << b << QStringList{line("Invoice", top), line("Receipt", "5")} << QString() << noNext.arg("bill") << "6"
            << "8";
        QTest::addRow("%s: bill counter one below the top", n)
            << b << QStringList{line("Invoice", "2147483646")} << QString() << QString() << "3" << top;
        QTest::addRow("%s: negative counter", n)
            << b << QStringList{line("Receipt", "-5"), billNine} << QString() << "its number is below zero."
            << "3"
            << "10";
        QTest::addRow("%s: counter not a number", n) << b << QStringList{line("Invoice", "12.5"), line("Receipt", "5")}
                                                     << QString() << "its number is not a whole number."
                                                     << "6"
                                                     << "8";
        // Leading zeros are a plain number: they neither hide the number nor make it too big.
        QTest::addRow("%s: receipt counter with 26 leading zeros", n)
            << b << QStringList{line("Receipt", QString(26, QLatin1Char('0')) + QLatin1Char('5')), billNine}
            << QString() << QString() << "6"
            << "10";
        QTest::addRow("%s: bill counter at the top behind leading zeros", n)
            << b << QStringList{line("Invoice", QStringLiteral("0000000000000000") + top), line("Receipt", "5")}
            << QString() << noNext.arg("bill") << "6"
            << "8";
        QTest::addRow("%s: receipt counter of 20 digits", n)
            << b << QStringList{line("Receipt", "99999999999999999999"), billNine} << QString() << noNext.arg("receipt")
            << "3"
            << "10";
        // Minus zero is zero, as 0 is: it has given nothing, and the rows stored decide.
        QTest::addRow("%s: receipt counter minus zero", n)
            << b << QStringList{line("Receipt", "-0"), billNine} << QString() << QString() << "3"
            << "10";
        QTest::addRow("%s: bill counter minus zeros", n)
            << b << QStringList{line("Invoice", "-000"), line("Receipt", "5")} << QString() << QString() << "6"
            << "8";
        QTest::addRow("%s: counter of a minus alone", n)
            << b << QStringList{line("Receipt", "-"), billNine} << QString() << "its number is not a whole number."
            << "3"
            << "10";
        QTest::addRow("%s: counter of a number and a word", n)
            << b << QStringList{line("Receipt", "5 receipts"), billNine} << QString()
            << "its number is not a whole number."
            << "3"
            << "10";
        QTest::addRow("%s: counter of another table", n) << b << QStringList{line("Clients", "9")} << QString()
                                                         << "it names no counter a backup carries (Receipt, Invoice)."
                                                         << "3"
                                                         << "8";
        // A stored key at the top: no receipt or bill could be numbered after the restore.
        QTest::addRow("%s: receipt stored at the top", n)
            << b << QStringList{line("Receipt", "5")} << "Receipt"
            << "holds a receipt numbered 2147483647; a receipt is numbered up to 2147483647, so the restored shop "
               "could number no new one."
            << QString() << QString();
        QTest::addRow("%s: bill stored at the top", n)
            << b << QStringList() << "Invoice"
            << "holds a bill numbered 2147483647; a bill is numbered up to 2147483647, so the restored shop could "
               "number no new one."
            << QString() << QString();
    }
}

void TestInstaller::restoreCarriesCounters()
{
    QFETCH(Backend, backend);
    QFETCH(QStringList, counters);
    QFETCH(QString, stored);
    QFETCH(QString, refusal);
    QFETCH(QString, receipt);
    QFETCH(QString, bill);
    KELVARIN_TARGET(t, backend);
    QStringList lines = receiptsAndBill();
    const QString top = QStringLiteral("2147483647"); // the highest an INTEGER key holds
    if (stored == QLatin1String("Receipt"))
        lines << backupLine(stored, {"MyNumber", "MyDate", "AccountNumber", "CashAmount", "Tendered"},
                            {top, "2026-03-05", "1", "1.00", "1.00"});
    if (stored == QLatin1String("Invoice"))
        lines << backupLine(stored, {"MyNumber", "MyDate", "AccountNumber", "Status"}, {top, "2026-03-05", "1", "C"});
    lines << shopLines();
    const qsizetype rows = lines.size();
    lines << counters << BackupMark::line(rows);
    QTemporaryDir dir;
    const InstallRequest request = restoring(t, dir.filePath(QStringLiteral("counters.qbk")), lines);
    QVERIFY(!request.backupFile.isEmpty());
    Installer installer(request, nullptr, t.installConnection());
    const bool restored = stored.isEmpty();
    {
        ScriptedPrompts prompts;
        if (!restored) {
            prompts.expect(Prompt::Kind::Critical, QStringLiteral("Restore Database"))
                .textContains(QStringLiteral("The Kelvarin database could not be restored.\nYour backup %1 %2\nNothing "
                                             "was restored.\n")
                                  .arg(request.backupFile, refusal));
        } else if (!refusal.isEmpty()) {
            // The counter line not taken (the first), named by its place in the file.
            prompts.expect(Prompt::Kind::Warning, QStringLiteral("Restore Database"),
                           QStringLiteral("1 counter line of the backup was not taken: the numbers it would carry go "
                                          "on past the highest stored.\nLine %1: %2\n%3")
                               .arg(QString::number(rows + 1), refusal, counters.first()));
        }
        QCOMPARE(installer.run(), restored);
        QCOMPARE(prompts.pending(), 0);
        QCOMPARE(prompts.seen().size(), restored && refusal.isEmpty() ? 0 : 1);
    }
    QCOMPARE(installer.failures(), refusal.isEmpty() || !restored ? 0 : 1);
    QVERIFY(!installer.restoreIncomplete());
    QString error;
    if (!restored) {
        // Nothing switched: no settings, and the database the installation made is gone.
        QVERIFY(settings->allKeys().isEmpty());
        QVERIFY(!t.openAsUser(&error));
        return;
    }
    QVERIFY(settingsWritten(request));
    QVERIFY2(t.openAsUser(&error), qPrintable(error));
    QCOMPARE(nextNumbers(t.userDb()), receipt + QLatin1Char('|') + bill);
}

void TestInstaller::counterThatCannotBeSet_data()
{
    QTest::addColumn<Backend>("backend");
    // SQLite sets its counters in the restore's transaction as PostgreSQL does, and refuses nothing there.
    for (const Backend b : {Backend::MariaDb, Backend::PostgreSql})
        QTest::newRow(qPrintable(TestDatabase::backendName(b))) << b;
}

// A restore into a shop's database whose receipt counter the database will not set past what the
// backup's counter had given. MariaDB, which sets its counters once the restore's transaction is over,
// keeps the restore, numbers on past the highest receipt stored and says so in words; PostgreSQL, which
// sets them in the transaction, refuses the restore whole in words and switches nothing.
void TestInstaller::counterThatCannotBeSet()
{
    QFETCH(Backend, backend);
    KELVARIN_TARGET(t, backend);
    QVERIFY(made(t));
    QString error;
    if (backend == Backend::MariaDb) {
        // Its account may no longer change the tables.
        QString database = t.request().database;
        database.replace(QLatin1Char('_'), QLatin1String("\\_")).replace(QLatin1Char('`'), QLatin1String("``"));
        int revoked = 0;
        t.asAdmin([&](QSqlDatabase& admin) {
            for (const char* host : {"localhost", "%"}) {
                QSqlQuery q(admin);
                revoked += q.exec(QStringLiteral("REVOKE ALTER ON `%1`.* FROM %2@'%3'")
                                      .arg(database, mySqlText(t.request().user), QLatin1String(host)));
            }
        });
        QCOMPARE(revoked, 2);
    } else {
        // Its receipts are numbered up to 4.
        QVERIFY2(t.openAsUser(&error), qPrintable(error));
        QVERIFY(TestSql::ddl(
            t.userDb(),
            QStringLiteral("ALTER SEQUENCE %1 MAXVALUE 4").arg(Schema::sequenceName(QStringLiteral("Receipt")))));
        t.userDb().close();
    }
    const QStringList receiptColumns = {"MyNumber", "MyDate", "AccountNumber", "CashAmount", "Tendered"};
    QStringList lines = {
        backupLine(QStringLiteral("Receipt"), receiptColumns, {"1", "2026-03-05", "1", "20.00", "20.00"}),
        backupLine(QStringLiteral("Receipt"), receiptColumns, {"2", "2026-03-05", "1", "5.00", "5.00"}),
    };
    lines << shopLines() << BackupMark::counterLine(QStringLiteral("Receipt"), 5) << BackupMark::line(4);
    QTemporaryDir dir;
    InstallRequest request = restoring(t, dir.filePath(QStringLiteral("counter.qbk")), lines);
    QVERIFY(!request.backupFile.isEmpty());
    request.create = false;
    Installer installer(request, nullptr, t.installConnection());
    const bool my = backend == Backend::MariaDb;
    {
        ScriptedPrompts prompts;
        if (my)
            prompts.expect(Prompt::Kind::Warning, QStringLiteral("Restore Database"))
                .textContains(QStringLiteral("The numbering of new receipts could not be set past what the backup had "
                                             "given, so they are numbered on past the highest stored; the database "
                                             "refused it: "));
        else
            prompts.expect(Prompt::Kind::Critical, QStringLiteral("Restore Database"))
                .textContains(QStringLiteral("The Kelvarin database could not be restored.\nThe numbering of new "
                                             "receipts could not be set past the restored ones; the database refused "
                                             "it: "));
        QCOMPARE(installer.run(), my);
        QCOMPARE(prompts.pending(), 0);
        const QString text = prompts.seen().value(0).text;
        QVERIFY2(!text.contains(QLatin1String("QPSQL")) && !text.contains(QLatin1String("QMYSQL")) &&
                     !text.contains(QLatin1String("SELECT setval")) && !text.contains(QLatin1String("ALTER TABLE")),
                 qPrintable(text));
    }
    QVERIFY2(t.openAsUser(&error), qPrintable(error));
    if (!my) {
        QVERIFY(settings->allKeys().isEmpty());
        QCOMPARE(count(t.userDb(), QStringLiteral("Receipt")), 0);
        return;
    }
    QVERIFY(settingsWritten(request));
    QCOMPARE(installer.failures(), 1);
    QSqlQuery q(t.userDb());
    qint64 key = 0;
    QVERIFY2(Sql::insertReturningKey(q, QStringLiteral("INSERT INTO Receipt (AccountNumber) VALUES (1)"),
                                     QStringLiteral("MyNumber"), {}, &key),
             qPrintable(q.lastError().text()));
    QCOMPARE(key, qint64(3));
}

void TestInstaller::restoreLosesItsConnection_data()
{
    using Step = InstallProgress::RestoreStep;
    QTest::addColumn<Backend>("backend");
    QTest::addColumn<int>("rowsIn"); // the rows stored before the session ends (-1: all of them)
    QTest::addColumn<bool>("atUpgrade"); // into an earlier version's shop, ended as it is brought up to date
    QTest::addColumn<int>("step");       // once the rows are in, ended as this step begins (-1: none)
    QTest::addColumn<QString>("lost");   // what the box says the connection was lost at
    const QString counted = QStringLiteral(": the rows of SysInfo could not be counted");
    for (const Backend b : {Backend::Sqlite, Backend::MariaDb, Backend::PostgreSql}) {
        const QByteArray name = TestDatabase::backendName(b).toUtf8();
        QTest::addRow("%s: after the rows", name.constData()) << b << -1 << false << -1 << counted;
        QTest::addRow("%s: before the staff's row", name.constData()) << b << 2 << false << -1 << counted;
        QTest::addRow("%s: before the first row", name.constData()) << b << 0 << false << -1 << counted;
        QTest::addRow("%s: as the database is brought up to date", name.constData())
            << b << -1 << true << -1 << QStringLiteral(", while the database was brought up to date for its rows");
        QTest::addRow("%s: as the highest numbers are read", name.constData())
            << b << -1 << false << int(Step::ReadHighest)
            << QStringLiteral(": the highest receipt number could not be read");
        // MariaDB sets the numbering once the rows are committed: see restoreLosesItsConnectionAfterCommit.
        if (b != Backend::MariaDb)
            QTest::addRow("%s: as the numbering is set", name.constData())
                << b << -1 << false << int(Step::SetNumbering) << QStringLiteral(": the numbering of new ");
        QTest::addRow("%s: at the commit", name.constData())
            << b << -1 << false << int(Step::Commit) << QStringLiteral(", as its rows were stored for good");
    }
}

// A restore whose database session ends before its rows are checked (after them, between them or
// before the first) cannot tell whether the backup holds a shop: it is refused as a lost connection, in words, never as
// a file that is no Kelvarin backup (the backup may be good, and would be thrown away), and nothing is switched to.
// Into a shop of an earlier version, a session that ends while the database is brought up to date for the
// rows is the restore's lost connection too, never a database that could not be brought up to date. So is
// one that ends at a step after the rows are in (into a shop whose rows are gone but whose counters went
// on): the highest numbers read, the numbering set, the commit; the shop keeps no row and its counters.
void TestInstaller::restoreLosesItsConnection()
{
    QFETCH(Backend, backend);
    QFETCH(int, rowsIn);
    QFETCH(bool, atUpgrade);
    QFETCH(int, step);
    QFETCH(QString, lost);
    KELVARIN_TARGET(t, backend);
    QHash<QString, qint64> countersBefore;
    if (atUpgrade || step >= 0) {
        QVERIFY(made(t));
        QString error;
        QVERIFY2(t.openAsUser(&error), qPrintable(error));
        if (atUpgrade) {
            // The shop as the version before left it: without the column the last change added.
            QVERIFY(TestSql::ddl(t.userDb(), QStringLiteral("ALTER TABLE Receipt DROP COLUMN HotelTill")));
        } else {
            // Receipts and bills were numbered here, then all the shop's rows went.
            QSqlDatabase db = t.userDb();
            QSqlQuery q(db);
            for (const char* insert : {"INSERT INTO Receipt (AccountNumber) VALUES (1)",
                                       "INSERT INTO Receipt (AccountNumber) VALUES (1)",
                                       "INSERT INTO Invoice (AccountNumber, Status) VALUES (1, 'C')"})
                QVERIFY2(q.exec(QLatin1String(insert)), qPrintable(q.lastError().text()));
            for (const QString& table : Schema::tableNames())
                QVERIFY2(q.exec(QStringLiteral("DELETE FROM %1").arg(table)), qPrintable(q.lastError().text()));
            for (const QString& table : BackupMark::counterTables())
                QVERIFY2(Sql::counterGiven(db, q, table, &countersBefore[table]), qPrintable(q.lastError().text()));
            QCOMPARE(countersBefore.value(QStringLiteral("Receipt")), qint64(2));
        }
        t.userDb().close();
    }
    const QStringList receiptColumns = {"MyNumber", "MyDate", "AccountNumber", "CashAmount", "Tendered"};
    QStringList lines = {
        backupLine(QStringLiteral("Receipt"), receiptColumns, {"1", "2026-03-05", "1", "20.00", "20.00"}),
    };
    lines << shopLines();
    const qsizetype rows = lines.size();
    // A counter the restore has to set past its rows.
    lines << BackupMark::counterLine(QStringLiteral("Receipt"), 50) << BackupMark::line(rows);
    QTemporaryDir dir;
    InstallRequest request = restoring(t, dir.filePath(QStringLiteral("good.qbk")), lines);
    QVERIFY(!request.backupFile.isEmpty());
    if (step >= 0) {
        request.create = false;
        request.updateSettings = false;
    }

    const auto end = endsTheSession(t, backend);
    // The end mark, the last line, stores nothing.
    std::unique_ptr<SessionEnder> progress =
        atUpgrade   ? std::make_unique<SessionEnder>(end, -1, QStringLiteral("Upgrading"))
        : step >= 0 ? std::make_unique<SessionEnder>(end, InstallProgress::RestoreStep(step))
                    : std::make_unique<SessionEnder>(end, rowsIn < 0 ? int(lines.size()) - 1 : rowsIn);
    Installer installer(request, progress.get(), t.installConnection());
    {
        ScriptedPrompts prompts;
        prompts.expect(Prompt::Kind::Critical, QStringLiteral("Restore Database"))
            .textContains(QStringLiteral("The Kelvarin database could not be restored.\nThe connection to the "
                                         "database was lost during the restore") +
                          lost);
        QVERIFY(!installer.run());
        QVERIFY(progress->ended());
        QCOMPARE(prompts.pending(), 0);
        const QString text = prompts.seen().value(0).text;
        const QString kept =
            step == int(InstallProgress::RestoreStep::Commit)
                ? QStringLiteral(".\nThe database keeps none of them unless the commit reached it before the "
                                 "connection ended: check what it holds before you use it.\n")
                : QStringLiteral(".\nNothing was restored.\n");
        QVERIFY2(text.contains(kept + QStringLiteral("Check the database server and try again.")), qPrintable(text));
        if (lost.contains(QLatin1String("SysInfo")))
            QVERIFY2(text.contains(QStringLiteral(", so whether your backup %1 holds a shop could not be checked.\n")
                                       .arg(request.backupFile)),
                     qPrintable(text));
        for (const char* never : {"is not a Kelvarin backup", "could not be brought up to date", "refused",
                                  "or the database failed", "SELECT", "ALTER TABLE", "COMMIT", "setval", "QPSQL",
                                  "QMYSQL", "QSQLITE"})
            QVERIFY2(!text.contains(QLatin1String(never)), qPrintable(text));
    }
    if (atUpgrade || step >= 0) {
        // What was restored nothing of: the shop's own rows stay, no receipt came in, the counters
        // number on from where they were.
        QString error;
        QVERIFY2(t.openAsUser(&error), qPrintable(error));
        QSqlDatabase db = t.userDb();
        QCOMPARE(count(db, QStringLiteral("Receipt")), 0);
        QCOMPARE(count(db, QStringLiteral("Personel")), atUpgrade ? 1 : 0);
        QSqlQuery q(db);
        for (auto before = countersBefore.cbegin(); before != countersBefore.cend(); ++before) {
            qint64 now = 0;
            QVERIFY2(Sql::counterGiven(db, q, before.key(), &now), qPrintable(q.lastError().text()));
            // PostgreSQL's sequences are set outside any transaction: one set before a commit that failed
            // stays where the backup had it, past what it had given here, never behind it.
            if (backend == Backend::PostgreSql && step == int(InstallProgress::RestoreStep::Commit))
                QVERIFY2(now >= before.value(), qPrintable(QStringLiteral("%1: %2").arg(before.key()).arg(now)));
            else
                QCOMPARE(now, before.value());
        }
    }
    QVERIFY(settings->allKeys().isEmpty());
}

// On MariaDB the numbering is set once the rows are committed (an ALTER TABLE ends the transaction): a
// session that ends there leaves the restore standing, and the box says the numbering was not set for
// the lost connection, not that the database refused it.
void TestInstaller::restoreLosesItsConnectionAfterCommit()
{
    KELVARIN_TARGET(t, Backend::MariaDb);
    QVERIFY(made(t));
    QString error;
    QVERIFY2(t.openAsUser(&error), qPrintable(error));
    {
        QSqlQuery q(t.userDb());
        for (const QString& table : Schema::tableNames())
            QVERIFY2(q.exec(QStringLiteral("DELETE FROM %1").arg(table)), qPrintable(q.lastError().text()));
    }
    t.userDb().close();
    QStringList lines = receiptsAndBill() + shopLines();
    const qsizetype rows = lines.size();
    lines << BackupMark::counterLine(QStringLiteral("Receipt"), 50) << BackupMark::line(rows);
    QTemporaryDir dir;
    InstallRequest request = restoring(t, dir.filePath(QStringLiteral("good.qbk")), lines);
    QVERIFY(!request.backupFile.isEmpty());
    request.create = false;
    request.updateSettings = false;
    SessionEnder progress(endsTheSession(t, Backend::MariaDb), InstallProgress::RestoreStep::SetNumbering);
    Installer installer(request, &progress, t.installConnection());
    {
        ScriptedPrompts prompts;
        prompts.expect(Prompt::Kind::Warning, QStringLiteral("Restore Database"))
            .textContains(QStringLiteral("The numbering of new receipts could not be set past what the backup had "
                                         "given, so they are numbered on past the highest stored; the connection "
                                         "to the database was lost"));
        QVERIFY(installer.run());
        QVERIFY(progress.ended());
        QCOMPARE(prompts.pending(), 0);
        const QString text = prompts.seen().value(0).text;
        for (const char* never : {"refused", "ALTER TABLE", "QMYSQL"})
            QVERIFY2(!text.contains(QLatin1String(never)), qPrintable(text));
    }
    QCOMPARE(installer.failures(), 1);
    QVERIFY2(t.openAsUser(&error), qPrintable(error));
    QCOMPARE(count(t.userDb(), QStringLiteral("Receipt")), 2);
    QCOMPARE(count(t.userDb(), QStringLiteral("Personel")), 1);
}

void TestInstaller::restoreIntoAUsedDatabase_data()
{
    QTest::addColumn<Backend>("backend");
    QTest::addColumn<QStringList>("counters"); // the backup's counter lines
    QTest::addColumn<qint64>("receipt");       // the number of the next receipt, then of the next bill
    QTest::addColumn<qint64>("bill");
    const auto line = [](const char* table, qint64 given) {
        return BackupMark::counterLine(QLatin1String(table), given);
    };
    for (const Backend b : {Backend::Sqlite, Backend::MariaDb, Backend::PostgreSql}) {
        const QByteArray name = TestDatabase::backendName(b).toUtf8();
        const char* n = name.constData();
        // The database gave receipts up to 21 and bills up to 70.
        QTest::addRow("%s: counters below what the database gave", n)
            << b << QStringList{line("Receipt", 5), line("Invoice", 9)} << qint64(22) << qint64(71);
        QTest::addRow("%s: counters above it", n)
            << b << QStringList{line("Receipt", 30), line("Invoice", 90)} << qint64(31) << qint64(91);
        QTest::addRow("%s: an earlier version's backup", n) << b << QStringList() << qint64(22) << qint64(71);
    }
}

// A backup restored into a shop's database that was used before and emptied, the database kept
// ("create" off): no counter goes back, so no number printed from that database is given again, whatever
// the backup's counters say. The next receipt and bill are numbered past the restored rows, the
// backup's counters and what the database itself had given; no other counter of an automatic key moves
// back either.
void TestInstaller::restoreIntoAUsedDatabase()
{
    QFETCH(Backend, backend);
    QFETCH(QStringList, counters);
    QFETCH(qint64, receipt);
    QFETCH(qint64, bill);
    KELVARIN_TARGET(t, backend);
    QVERIFY(made(t));
    QString error;
    QVERIFY2(t.openAsUser(&error), qPrintable(error));
    QSqlDatabase db = t.userDb();
    auto q = std::make_unique<QSqlQuery>(db);
    // Receipts up to 21 and bills up to 70 were posted and printed here.
    const auto postUpTo = [&](const QString& insert, qint64 last) {
        qint64 key = 0;
        while (key < last) {
            if (!Sql::insertReturningKey(*q, insert, QStringLiteral("MyNumber"), {}, &key)) {
                qWarning("%s", qPrintable(q->lastError().text()));
                return false;
            }
        }
        return key == last;
    };
    QVERIFY(postUpTo(QStringLiteral("INSERT INTO Receipt (AccountNumber) VALUES (1)"), 21));
    QVERIFY(postUpTo(QStringLiteral("INSERT INTO Invoice (AccountNumber, Status) VALUES (1, 'C')"), 70));
    // What every counter had given; then the shop's rows all go.
    QHash<QString, qint64> before;
    for (const Schema::Table& table : Schema::tables()) {
        const QString name = QLatin1String(table.name);
        if (std::none_of(table.columns.cbegin(), table.columns.cend(),
                         [](const Schema::Column& c) { return c.key == Schema::Key::Auto; }))
            continue;
        QVERIFY2(Sql::counterGiven(db, *q, name, &before[name]), qPrintable(q->lastError().text()));
    }
    QCOMPARE(before.value(QStringLiteral("Receipt")), qint64(21));
    QCOMPARE(before.value(QStringLiteral("Invoice")), qint64(70));
    for (const QString& table : Schema::tableNames())
        QVERIFY2(q->exec(QStringLiteral("DELETE FROM %1").arg(table)), qPrintable(q->lastError().text()));
    q.reset();
    db.close();
    db = QSqlDatabase();

    QStringList lines = receiptsAndBill() + shopLines();
    const qsizetype rows = lines.size();
    lines << counters << BackupMark::line(rows);
    QTemporaryDir dir;
    InstallRequest request = restoring(t, dir.filePath(QStringLiteral("used.qbk")), lines);
    QVERIFY(!request.backupFile.isEmpty());
    request.create = false;
    request.updateSettings = false;
    Installer installer(request, nullptr, t.installConnection());
    {
        ScriptedPrompts prompts;
        QVERIFY(installer.run());
        QCOMPARE(prompts.seen().size(), 0);
    }
    QCOMPARE(installer.failures(), 0);

    QVERIFY2(t.openAsUser(&error), qPrintable(error));
    db = t.userDb();
    q = std::make_unique<QSqlQuery>(db);
    QCOMPARE(count(db, QStringLiteral("Receipt")), 2);
    for (auto given = before.cbegin(); given != before.cend(); ++given) {
        qint64 now = 0;
        QVERIFY2(Sql::counterGiven(db, *q, given.key(), &now), qPrintable(q->lastError().text()));
        QVERIFY2(now >= given.value(),
                 qPrintable(QStringLiteral("%1 went back from %2 to %3").arg(given.key()).arg(given.value()).arg(now)));
    }
    QCOMPARE(nextNumbers(db), QStringLiteral("%1|%2").arg(receipt).arg(bill));
}

void TestInstaller::restoreBackup()
{
    QFETCH(Backend, backend);
    KELVARIN_TARGET(t, backend);

    QString picture;
    picture.reserve(600000);
    for (int i = 0; picture.size() < 600000; ++i)
        picture += QString::number(i % 4096, 16).rightJustified(3, QLatin1Char('0'));
    const QString tricky = QStringLiteral("O'Brien \\ \"Sons\" ''' Café €");
    const QString address = QStringLiteral("P.O. Box 1\nVekville\n");
    const QString literalBackslashN = QStringLiteral("keep \\n as typed");

    const QStringList lines = {
        backupLine(QStringLiteral("Clients"), {"AccountNumber", "Name", "PostalAddr"}, {"7", tricky, address}),
        QString(),
        // The servers refuse a word for a number (MariaDB in its strict session mode); SQLite keeps it.
        backupLine(QStringLiteral("Clients"), {"AccountNumber", "Name", "PriceTier"}, {"9", "Wordy", "many"}),
        QStringLiteral("DROP TABLE Clients"),
        backupLine(QStringLiteral("Images"), {"Code", "Label", "Image"}, {"PIC1", "Logo", picture}),
        QStringLiteral("REPLACE INTO Nowhere (Code) VALUES ('1')"),
        QStringLiteral("REPLACE INTO Clients (Name) VALUES ('Smuggled'); DROP TABLE Clients"),
        backupLine(QStringLiteral("Clients"), {"AccountNumber", "Name", "Notes", "PriceTier", "Created"},
                   {"12", "Second", literalBackslashN, "", ""}),
        // As a backup made on PostgreSQL names them.
        QStringLiteral("replace into departments (department,rank,image,printer) values ('Drinks','2','','0')"),
        shopLines().at(0),
        shopLines().at(1),
        backupLine(QStringLiteral("Inventory"), {"Code", "Description"}, {"A1", "Last line"}),
    };
    QTemporaryDir dir;
    const QString backupFile = dir.filePath(QStringLiteral("week.qbk"));
    {
        QFile f(backupFile);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(lines.join(QLatin1Char('\n')).toUtf8()); // no line end after the last line
    }
    QVERIFY(lines.at(4).size() > 500000);

    InstallRequest request = t.request();
    request.restore = true;
    request.backupFile = backupFile;
    RecordingProgress progress;
    Installer installer(request, &progress, t.installConnection());
    const bool server = backend != Backend::Sqlite;
    {
        // One box at the end for all of it: a backup without the end mark restores, but may be
        // incomplete, and the lines skipped are counted and the first of them named.
        ScriptedPrompts prompts;
        prompts.expect(Prompt::Kind::Warning, QStringLiteral("Restore Database"));
        QVERIFY(installer.run());
        const QString text = prompts.seen().value(0).text;
        QVERIFY2(text.startsWith(QStringLiteral("The backup %1 may be incomplete: it does not end with the mark that "
                                                "closes every backup")
                                     .arg(backupFile)),
                 qPrintable(text));
        const QString notARow = QStringLiteral("it does not store a row of a Kelvarin table.\n");
        const QString named = QStringLiteral("Line 4: ") + notARow + lines.at(3) + QStringLiteral("\nLine 6: ") +
                              notARow + lines.at(5);
        if (server) {
            QVERIFY2(text.contains(QStringLiteral("\n\n4 of 11 lines of the backup were skipped:\nLine 3: the database "
                                                  "refused it: ")),
                     qPrintable(text));
            QVERIFY2(text.endsWith(QLatin1Char('\n') + lines.at(2) + QLatin1Char('\n') + named + QStringLiteral("\n...")),
                     qPrintable(text));
        } else {
            QVERIFY2(text.endsWith(QStringLiteral("\n\n3 of 11 lines of the backup were skipped:\n") + named +
                                   QStringLiteral("\nLine 7: ") + notARow + lines.at(6)),
                     qPrintable(text));
        }
    }
    QVERIFY(installer.restoreIncomplete());
    QCOMPARE(installer.failures(), server ? 4 : 3);

    QCOMPARE(progress.stages, (QStringList{QStringLiteral("Creating Database Structure"),
                                           QStringLiteral("Analysing backup ") + backupFile,
                                           QStringLiteral("Populating Database with backup ") + backupFile}));
    const int statements = int(Schema::commandsFor(request.driver).size());
    QCOMPARE(progress.totals, (QList<int>{statements, 12}));
    QCOMPARE(progress.steps.mid(statements + 1), upTo(12));

    QString error;
    QVERIFY2(t.openAsUser(&error), qPrintable(error));
    const QSqlDatabase db = t.userDb();
    // No sample rows with a restore; the table the bad lines named is still there.
    // The rows after a line the database refused are stored all the same.
    QCOMPARE(count(db, QStringLiteral("Clients")), server ? 2 : 3);
    QCOMPARE(single(db, QStringLiteral("SELECT Name FROM Clients WHERE AccountNumber = 7")), tricky);
    QCOMPARE(single(db, QStringLiteral("SELECT PostalAddr FROM Clients WHERE AccountNumber = 7")), address);
    QCOMPARE(single(db, QStringLiteral("SELECT Notes FROM Clients WHERE AccountNumber = 12")), literalBackslashN);
    QCOMPARE(single(db, QStringLiteral("SELECT Image FROM Images WHERE Code = 'PIC1'")), picture);
    QCOMPARE(single(db, QStringLiteral("SELECT Rank FROM Departments WHERE Department = 'Drinks'")),
             QStringLiteral("2"));
    QCOMPARE(single(db, QStringLiteral("SELECT Description FROM Inventory WHERE Code = 'A1'")),
             QStringLiteral("Last line"));
    // The backup's staff, and no sample Admin.
    QCOMPARE(TestSql::rows(db, QStringLiteral("SELECT Name FROM Personel")), QStringList{QStringLiteral("Zoë")});

    // An empty number or date: MySQL makes it zero, PostgreSQL takes the column's default, SQLite keeps
    // the empty text.
    const QString priceTier = single(db, QStringLiteral("SELECT PriceTier FROM Clients WHERE AccountNumber = 12"));
    QCOMPARE(priceTier, backend == Backend::Sqlite ? QString() : QStringLiteral("0"));
    if (backend == Backend::PostgreSql)
        QCOMPARE(single(db, QStringLiteral("SELECT Created FROM Clients WHERE AccountNumber = 12")),
                 QStringLiteral("2000-01-01"));

    // New accounts are numbered after the restored ones.
    QSqlQuery q(db);
    qint64 account = 0;
    QVERIFY2(Sql::insertReturningKey(q, QStringLiteral("INSERT INTO Clients (Name) VALUES (:name)"),
                                     QStringLiteral("AccountNumber"), {{QStringLiteral("name"), QStringLiteral("New")}},
                                     &account),
             qPrintable(q.lastError().text()));
    QCOMPARE(account, qint64(13));
}

namespace {

// A file of `size` bytes made on the fly: `head`, then one line of x's that fills the rest, then
// `tail`. It counts how often it is read.
class LongLineDevice : public QIODevice
{
public:
    LongLineDevice(QByteArray head, qint64 size, QByteArray tail)
        : m_head(std::move(head))
        , m_tail(std::move(tail))
        , m_size(size)
    {
    }
    bool isSequential() const override { return true; }
    qint64 reads = 0;

protected:
    qint64 readData(char* data, qint64 maxSize) override
    {
        ++reads;
        const qint64 total = m_size + m_tail.size();
        const qint64 n = qMin(maxSize, total - m_pos);
        for (qint64 i = 0; i < n;) {
            const qint64 at = m_pos + i;
            if (at < m_head.size()) {
                const qint64 part = qMin(n - i, m_head.size() - at);
                std::memcpy(data + i, m_head.constData() + at, size_t(part));
                i += part;
            } else if (at < m_size) {
                const qint64 part = qMin(n - i, m_size - at);
                std::memset(data + i, 'x', size_t(part));
                i += part;
            } else {
                const qint64 part = qMin(n - i, total - at);
                std::memcpy(data + i, m_tail.constData() + (at - m_size), size_t(part));
                i += part;
            }
        }
        m_pos += n;
        return n;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QByteArray m_head;
    QByteArray m_tail;
    qint64 m_size;
    qint64 m_pos = 0;
};

QStringList readLines(Backup::LineReader& reader)
{
    QStringList got;
    QByteArrayView line;
    for (;;) {
        switch (reader.next(&line)) {
        case Backup::LineReader::Result::Line:
            got << QString::fromLatin1(line);
            continue;
        case Backup::LineReader::Result::TooLong:
            got << QStringLiteral("<too long>");
            continue;
        case Backup::LineReader::Result::Error:
            got << QStringLiteral("<error>");
            break;
        case Backup::LineReader::Result::End:
            break;
        }
        return got;
    }
}

} // namespace

// A backup is read a block at a time, and a line longer than a row can be is passed over without
// being held: what the reader holds is bounded by the longest line it keeps, and the work grows with
// the file, not with the square of a line.
// A backup of the version before the journal kept its waiter restores, and the restored journal of the
// shared cash account belongs to the waiters it belonged to: a sale to its bill's waiter, a receipt to
// the waiter of the sale it paid. A backup that has the column keeps what it says. Each waiter's kept
// balance follows.
void TestInstaller::restoreOfAnEarlierBackupFillsTheWaiter()
{
    QFETCH(Backend, backend);
    KELVARIN_TARGET(t, backend);
    const QStringList journal = {"AccountNumber", "Description", "MyNumber", "Amount", "CrossRef"};
    QStringList lines = {
        backupLine(QStringLiteral("Invoice"), {"MyNumber", "AccountNumber", "Waiter"}, {"10", "1", "Zoë"}),
        backupLine(QStringLiteral("Invoice"), {"MyNumber", "AccountNumber", "Waiter"}, {"11", "1", "Ben"}),
        backupLine(QStringLiteral("Journal"), journal, {"1", "I", "10", "5.00", "20"}),
        backupLine(QStringLiteral("Journal"), journal, {"1", "R", "20", "-5.00", "0"}),
        backupLine(QStringLiteral("Invoice"), {"MyNumber", "AccountNumber", "Waiter"}, {"12", "1", "Zoë"}),
        backupLine(QStringLiteral("Journal"), journal, {"1", "I", "12", "4.00", "0"}),
        backupLine(QStringLiteral("JournalArchive"), journal + QStringList{"Waiter"}, {"1", "I", "11", "3.00", "0", "Kim"}),
    };
    lines << shopLines() << BackupMark::line(9);
    QTemporaryDir dir;
    const InstallRequest request = restoring(t, dir.filePath(QStringLiteral("old.qbk")), lines);
    QVERIFY(!request.backupFile.isEmpty());
    Installer installer(request, nullptr, t.installConnection());
    {
        ScriptedPrompts prompts;
        QVERIFY(installer.run());
    }
    QCOMPARE(installer.failures(), 0);
    QString error;
    QVERIFY2(t.openAsUser(&error), qPrintable(error));
    QCOMPARE(TestSql::rows(t.userDb(), QStringLiteral("SELECT MyNumber, Waiter FROM Journal ORDER BY MyNumber")),
             QStringList({QStringLiteral("10|Zoë"), QStringLiteral("12|Zoë"), QStringLiteral("20|Zoë")}));
    QCOMPARE(TestSql::rows(t.userDb(), QStringLiteral("SELECT MyNumber, Waiter FROM JournalArchive")),
             QStringList{QStringLiteral("11|Kim")});
    // Her balance is kept under her name, as the filled rows say, none under no name.
    QCOMPARE(TestSql::waiterBalanceDifferences(t.userDb()), QStringList());
    QCOMPARE(TestSql::rows(t.userDb(), QStringLiteral("SELECT Counted FROM WaiterBalance WHERE AccountNumber = 1 "
                                                      "AND Waiter = :w"),
                           {{QStringLiteral("w"), QStringLiteral("Zoë")}})
                 .value(0)
                 .toDouble(),
             4.0);
}

void TestInstaller::backupLineReader()
{
    {
        const QString exact(1000, QLatin1Char('y'));
        QByteArray data = "first\n" + QByteArray(5000, 'x') + '\n' + exact.toLatin1() + "\nlast\r\n\n" +
                          QByteArray(1001, 'z') + "\nend";
        QBuffer buffer(&data);
        QVERIFY(buffer.open(QIODevice::ReadOnly));
        Backup::LineReader reader(&buffer, 1000, 64);
        QCOMPARE(readLines(reader), (QStringList{"first", "<too long>", exact, "last\r", "", "<too long>", "end"}));
        QVERIFY2(reader.largestHeld() <= 1000 + 2 * 64, qPrintable(QString::number(reader.largestHeld())));
    }

    // A line of 300 MB between two rows, with the limits of a real restore.
    const qint64 size = qint64(300) << 20;
    const qint64 block = 1 << 20;
    LongLineDevice device("REPLACE INTO Clients (Name) VALUES ('before')\nREPLACE INTO Images (Image) VALUES ('", size,
                          "')\nREPLACE INTO Clients (Name) VALUES ('after')\n");
    QVERIFY(device.open(QIODevice::ReadOnly | QIODevice::Unbuffered));
    Backup::LineReader reader(&device, Backup::kMaxLineBytes, block);
    QCOMPARE(readLines(reader), (QStringList{"REPLACE INTO Clients (Name) VALUES ('before')", "<too long>",
                                             "REPLACE INTO Clients (Name) VALUES ('after')"}));
    QVERIFY2(reader.largestHeld() <= Backup::kMaxLineBytes + 2 * block,
             qPrintable(QString::number(reader.largestHeld())));
    QVERIFY2(device.reads <= 2 * (size / block) + 8, qPrintable(QString::number(device.reads)));
}

enum class Hostile {
    Whole,
    CutShort,
    LostLine,
    ForeignBytes,
    ManyBadLines,
    LongLine,
    TextFile,
    EmptyFile,
    NoShop,
    ForeignCounters
};
Q_DECLARE_METATYPE(Hostile)

void TestInstaller::hostileBackups_data()
{
    QTest::addColumn<Backend>("backend");
    QTest::addColumn<Hostile>("hostile");
    const QList<QPair<const char*, Hostile>> cases = {
        {"whole", Hostile::Whole},
        {"cut short", Hostile::CutShort},
        {"a line lost", Hostile::LostLine},
        {"foreign bytes", Hostile::ForeignBytes},
        {"many bad lines", Hostile::ManyBadLines},
        {"one long line", Hostile::LongLine},
        {"a text file", Hostile::TextFile},
        {"an empty file", Hostile::EmptyFile},
        {"accounts only", Hostile::NoShop},
        {"counters the backup does not write", Hostile::ForeignCounters},
    };
    for (Backend backend : {Backend::Sqlite, Backend::MariaDb, Backend::PostgreSql}) {
        for (const auto& c : cases)
            QTest::addRow("%s: %s", qPrintable(TestDatabase::backendName(backend)), c.first) << backend << c.second;
    }
}

// Backups that are not what the program wrote, through the restore: a whole one restores without a
// word; one cut short or missing a line restores with one warning that it may be incomplete; a line
// too long to be a row is passed over without being held; a file that is not a backup stops after a
// few lines with one box, restores nothing and is not reported as a success; and so does one that
// stores no row of the shop, or not its details and staff, without which nobody can log in.
void TestInstaller::hostileBackups()
{
    QFETCH(Backend, backend);
    QFETCH(Hostile, hostile);
    KELVARIN_TARGET(t, backend);

    auto row = [](int account) {
        return backupLine(QStringLiteral("Clients"), {"AccountNumber", "Name"},
                          {QString::number(account), QStringLiteral("Client %1").arg(account)})
                   .toUtf8() +
               '\n';
    };
    auto mark = [](int rows) { return BackupMark::line(rows).toUtf8() + '\n'; };
    const QByteArray shop = (shopLines().join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8();
    QTemporaryDir dir;
    const QString backupFile = dir.filePath(QStringLiteral("hostile.qbk"));
    const QString incomplete = QStringLiteral("The backup %1 may be incomplete: ").arg(backupFile);
    const QString notABackup = QStringLiteral("The Kelvarin database could not be restored.\nYour backup %1 is not a "
                                              "Kelvarin backup: ")
                                   .arg(backupFile);
    // The database and the user the installation made go again, and the box says so.
    const QString takenBack = QStringLiteral("\nEverything the installation had done was taken back.\nCorrect the "
                                             "details and try again.");
    const QString stopped = QStringLiteral(" lines do not store a row of a Kelvarin table.\nThe restore stopped and "
                                           "nothing was restored.") +
                            takenBack;
    QByteArray content;
    bool restored = true;
    int clients = 0;
    QString box;         // the whole text of the one box; empty for none
    QString boxStart;    // or its start and end
    QString boxEnd;
    int mostLinesRead = -1; // where the restore must have stopped
    switch (hostile) {
    case Hostile::Whole:
        content = shop + row(1) + row(2) + row(3) + mark(5);
        clients = 3;
        break;
    case Hostile::CutShort: {
        const QByteArray third = row(3);
        content = shop + row(1) + row(2) + third.left(third.size() / 2);
        clients = 2;
        box = incomplete +
              QStringLiteral("it does not end with the mark that closes every backup, so it may have been cut short. "
                             "Check the restored data before you use it.\n\n1 of 5 lines of the backup were skipped:\n"
                             "Line 5: it does not store a row of a Kelvarin table.\n") +
              QString::fromUtf8(third.left(third.size() / 2));
        break;
    }
    case Hostile::LostLine:
        content = shop + row(1) + row(3) + mark(5);
        clients = 2;
        box = incomplete + QStringLiteral("its end mark counts 5 rows, but it holds 4. Check the restored data before "
                                          "you use it.");
        break;
    case Hostile::ForeignBytes: {
        content.resize(1 << 20);
        QRandomGenerator random(30);
        random.fillRange(reinterpret_cast<quint32*>(content.data()), content.size() / 4);
        QCOMPARE(content.count('\n') > 1000, true);
        restored = false;
        boxStart = notABackup + QStringLiteral("10 of its first ");
        boxEnd = stopped;
        mostLinesRead = 40;
        break;
    }
    case Hostile::ManyBadLines:
        content = row(1) + row(2);
        for (int i = 0; i < 50000; ++i)
            content += "This is line " + QByteArray::number(i) + " of something else\n";
        content += mark(50002);
        restored = false;
        box = notABackup + QStringLiteral("10 of its first 12") + stopped;
        mostLinesRead = 12;
        break;
    case Hostile::LongLine:
        content = shop + row(1) + "REPLACE INTO Images (Code,Label,Image) VALUES ('PIC','Logo','" +
                  QByteArray(Backup::kMaxLineBytes + (16 << 20), 'x') + "')\n" + row(3) + mark(5);
        clients = 2;
        box =
            QStringLiteral("1 of 5 lines of the backup were skipped:\nLine 4: it is longer than any row of a backup.");
        break;
    case Hostile::TextFile:
        content = "Dear Zoë,\r\nthe keys are under the mat.";
        restored = false;
        box = notABackup +
              QStringLiteral("none of its 2 line(s) stored a row of a Kelvarin table.\nLine 1: it does not "
                             "store a row of a Kelvarin table.\nDear Zoë,\nLine 2: it does not store a "
                             "row of a Kelvarin table.\nthe keys are under the mat.\nNothing was "
                             "restored.") +
              takenBack;
        break;
    case Hostile::EmptyFile:
        restored = false;
        box = notABackup + QStringLiteral("it holds no row of a Kelvarin table.\nNothing was restored.") + takenBack;
        break;
    case Hostile::ForeignCounters: {
        // Only the counters of printed numbers, by their names, with a number a key holds. The lines
        // not taken are no rows: the end mark does not count them.
        const QStringList foreign = {QStringLiteral("-- Kelvarin counter: Clients has given 99"),
                                     QStringLiteral("-- Kelvarin counter: Receipt gave 9"),
                                     QStringLiteral("-- Kelvarin counter: Receipt has given 99999999999999999999"),
                                     QStringLiteral("-- Kelvarin counter: Receipt; DROP TABLE Clients has given 9")};
        content = shop + row(1) + (foreign.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8() + mark(3);
        clients = 1;
        const QStringList why = {QStringLiteral("it names no counter a backup carries (Receipt, Invoice)."),
                                 QStringLiteral("it does not say what a counter has given."),
                                 QStringLiteral("it leaves no next number: a receipt is numbered up to 2147483647.")};
        box = QStringLiteral("4 counter lines of the backup were not taken: the numbers they would carry go on past "
                             "the highest stored.");
        for (int i = 0; i < why.size(); ++i)
            box += QStringLiteral("\nLine %1: %2\n").arg(QString::number(i + 4), why.at(i)) + foreign.at(i);
        box += QStringLiteral("\n...");
        break;
    }
    case Hostile::NoShop:
        content = row(1) + row(2) + mark(2);
        restored = false;
        box = notABackup +
              QStringLiteral("it holds no row of SysInfo and Personel, without which nobody can log in "
                             "to the shop.\nNothing was restored.") +
              takenBack;
        break;
    }
    {
        QFile f(backupFile);
        QVERIFY(f.open(QIODevice::WriteOnly));
        QCOMPARE(f.write(content), content.size());
    }
    content.clear();

    InstallRequest request = t.request();
    request.restore = true;
    request.backupFile = backupFile;
    RecordingProgress progress;
    Installer installer(request, &progress, t.installConnection());
    {
        ScriptedPrompts prompts;
        if (!box.isEmpty() || !boxStart.isEmpty())
            prompts.expect(restored ? Prompt::Kind::Warning : Prompt::Kind::Critical, QStringLiteral("Restore Database"));
        QCOMPARE(installer.run(), restored);
        const QString shown = prompts.seen().value(0).text;
        if (!box.isEmpty())
            QCOMPARE(shown, box);
        if (!boxStart.isEmpty())
            QVERIFY2(shown.startsWith(boxStart) && shown.endsWith(boxEnd), qPrintable(shown));
    }
    QCOMPARE(installer.restoreIncomplete(), hostile == Hostile::CutShort || hostile == Hostile::LostLine);
    QVERIFY2(installer.largestBackupChunk() <= Backup::kMaxLineBytes + (2 << 20),
             qPrintable(QString::number(installer.largestBackupChunk())));
    if (mostLinesRead >= 0) {
        // The lines the restore went through (the progress before each), not the whole file.
        const int statements = int(Schema::commandsFor(request.driver).size());
        const QList<int> restoreSteps = progress.steps.mid(statements + 1);
        QVERIFY(!restoreSteps.isEmpty());
        QVERIFY2(restoreSteps.last() < mostLinesRead, qPrintable(QString::number(restoreSteps.last())));
        QVERIFY(settings->allKeys().isEmpty());
    }

    QString error;
    // What the failed installation made is gone: on a server the database and the account, on SQLite
    // the file.
    if (!restored && backend != Backend::Sqlite) {
        QVERIFY(!t.openAsUser(&error));
        return;
    }
    if (!restored) {
        QVERIFY(!QFileInfo::exists(request.database));
        return;
    }
    QVERIFY2(t.openAsUser(&error), qPrintable(error));
    QCOMPARE(count(t.userDb(), QStringLiteral("Clients")), clients);
    QCOMPARE(count(t.userDb(), QStringLiteral("Images")), 0);
}

void TestInstaller::onlyUpdateSettings_data()
{
    QTest::addColumn<Backend>("backend");
    QTest::addColumn<QString>("driver");
    QTest::newRow("QSQLITE") << Backend::Sqlite << "QSQLITE";
    QTest::newRow("QSQLITE3") << Backend::Sqlite << "QSQLITE3";
    QTest::newRow("QMYSQL3") << Backend::MariaDb << "QMYSQL3";
    QTest::newRow("QPSQL7") << Backend::PostgreSql << "QPSQL7";
}

// Neither create nor restore: the database is opened as the program's account, the five keys are
// written (the driver as the wizard names it) and nothing else happens.
void TestInstaller::onlyUpdateSettings()
{
    QFETCH(Backend, backend);
    QFETCH(QString, driver);
    KELVARIN_TARGET(t, backend);
    InstallRequest request = t.request();
    request.driver = driver;
    {
        Installer first(request, nullptr, t.installConnection());
        QVERIFY(first.run());
    }
    settings->clear();

    request.create = false;
    RecordingProgress progress;
    Installer installer(request, &progress, t.installConnection());
    QVERIFY(installer.run());
    QVERIFY(progress.stages.isEmpty() && progress.steps.isEmpty());
    QVERIFY(settingsWritten(request));
    QCOMPARE(settings->value(QStringLiteral("/Global/DBDriver")).toString(), driver);

    // The connection stays open, as the program's account, and no rows were added.
    const QSqlDatabase db = QSqlDatabase::database(t.installConnection(), false);
    QVERIFY(db.isOpen());
    QCOMPARE(db.userName(), request.user);
    QCOMPARE(count(db, QStringLiteral("Clients")), 3);
}

enum class Failure {
    AdminRefused,
    NameTooLong,
    GrantTooLong,
    NotADatabase,
    NoRights,
    UserRefused,
    BackupUnreadable,
    NoSqliteFolder,
    Unwritable,
    ToolsOnly
};
Q_DECLARE_METATYPE(Failure)

void TestInstaller::fatalFailures_data()
{
    QTest::addColumn<Backend>("backend");
    QTest::addColumn<QString>("driver");
    QTest::addColumn<Failure>("failure");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text");  // the start of the box's text
    QTest::addColumn<QString>("cause"); // the server's or the system's words in it; "<nobody>": the unknown user

    const QString openText =
        QStringLiteral("The Kelvarin database could not be opened\non the server using the details provided\n");
    QTest::newRow("mysql: administrator refused")
        << Backend::MariaDb << "QMYSQL3" << Failure::AdminRefused << "Create Database"
        << QStringLiteral("The Kelvarin database could not be created\nas it was unable to connect to the MySQL\n"
                          "server using the details provided\n")
        << "<nobody>";
    QTest::newRow("mysql: database name too long")
        << Backend::MariaDb << "QMYSQL3" << Failure::NameTooLong << "Create Database"
        << QStringLiteral("The database name %1 is too long: MariaDB/MySQL keeps at most 64 characters.\n")
               .arg(QString(70, QLatin1Char('d')))
        << "";
    QTest::newRow("mysql: administrator without the right to create")
        << Backend::MariaDb << "QMYSQL3" << Failure::NoRights << "Create Database"
        << "The Kelvarin database could not be created:\nThe database "
        << "Access denied";
    // Its user's grant writes the _ as \_: 65 characters, which the server refuses after making the database.
    QTest::newRow("mysql: 64 characters with _")
        << Backend::MariaDb << "QMYSQL3" << Failure::GrantTooLong << "Create Database"
        << "is too long for MariaDB/MySQL with its _"
        << "this name needs 65";
    QTest::newRow("postgresql: administrator refused")
        << Backend::PostgreSql << "QPSQL7" << Failure::AdminRefused << "Create Database <1>"
        << QStringLiteral("The Kelvarin database could not be created\nas it was unable to connect to the postgreSQL\n"
                          "server using the details provided\n")
        << "<nobody>";
    QTest::newRow("postgresql: database name too long")
        << Backend::PostgreSql << "QPSQL7" << Failure::NameTooLong << "Create Database"
        << QStringLiteral("The database name %1 is too long: PostgreSQL keeps at most 63 bytes")
               .arg(QString(70, QLatin1Char('d')))
        << "";
    QTest::newRow("postgresql: administrator without the right to create")
        << Backend::PostgreSql << "QPSQL7" << Failure::NoRights << "Create Database"
        << "The Kelvarin database could not be created:\nThe user "
        << "permission denied";
    QTest::newRow("sqlite: a file where a folder must be")
        << Backend::Sqlite << "QSQLITE3" << Failure::NoSqliteFolder << "Open Database" << "" << "is a file, so the folder";
    QTest::newRow("sqlite: a file that is not a database")
        << Backend::Sqlite << "QSQLITE3" << Failure::NotADatabase << "Open Database"
        << "is not an SQLite database: it holds 2 byte(s)"
        << "";
    QTest::newRow("sqlite: a place that cannot be written")
        << Backend::Sqlite << "QSQLITE3" << Failure::Unwritable << "Create Database"
        << "The Kelvarin database could not be created\nThe file /sys/" << "Permission denied";
    QTest::newRow("mysql: user refused") << Backend::MariaDb << "QMYSQL3" << Failure::UserRefused << "Open Database"
                                         << openText << "<nobody>";
    QTest::newRow("postgresql: user refused")
        << Backend::PostgreSql << "QPSQL7" << Failure::UserRefused << "Open Database" << openText << "<nobody>";
    QTest::newRow("sqlite: backup unreadable")
        << Backend::Sqlite << "QSQLITE3" << Failure::BackupUnreadable << "Restore Database"
        << QStringLiteral("The Kelvarin database could not be restored.\nYour backup %1 could not be read.\n")
        << "No such file or directory";
    const QString toolsOnly = QStringLiteral("The Kelvarin database could not be opened\n");
    QTest::newRow("odbc") << Backend::Sqlite << "QODBC3" << Failure::ToolsOnly << "Open Database" << toolsOnly << "";
    QTest::newRow("tds") << Backend::Sqlite << "QTDS7" << Failure::ToolsOnly << "Open Database" << toolsOnly << "";
}

// A connection, a creation or a backup that fails is fatal: its critical box with the server's or
// the system's own words, a false result and no settings.
void TestInstaller::fatalFailures()
{
    QFETCH(Backend, backend);
    QFETCH(QString, driver);
    QFETCH(Failure, failure);
    QFETCH(QString, title);
    QFETCH(QString, text);
    QFETCH(QString, cause);
    KELVARIN_TARGET(t, backend);

    InstallRequest request = t.request();
    request.driver = driver;
    const QString nobody = QStringLiteral("kt_nobody_") + randomPart();
    cause.replace(QLatin1String("<nobody>"), nobody);
    QTemporaryFile blocker;
    QVERIFY(blocker.open());
    ScriptedPrompts prompts;
    const QString weak = QStringLiteral("kt_weak_") + randomPart();
    switch (failure) {
    case Failure::AdminRefused:
        request.adminUser = nobody;
        break;
    case Failure::NameTooLong:
        request.database = QString(70, QLatin1Char('d'));
        break;
    case Failure::GrantTooLong:
        request.database = QStringLiteral("kt_") + QString(61, QLatin1Char('d'));
        break;
    case Failure::NotADatabase:
        QVERIFY(blocker.write("hi") == 2 && blocker.flush());
        request.database = blocker.fileName();
        break;
    case Failure::NoRights:
        // An account that may log in and nothing more.
        t.asAdmin([&](QSqlDatabase& admin) {
            QSqlQuery q(admin);
            const QString sql = backend == Backend::MariaDb
                                    ? QStringLiteral("CREATE USER '%1'@'%' IDENTIFIED BY 'Pw-9x7'")
                                    : QStringLiteral("CREATE ROLE %1 LOGIN PASSWORD 'Pw-9x7' NOCREATEDB NOCREATEROLE");
            QVERIFY2(q.exec(sql.arg(weak)), qPrintable(q.lastError().text()));
            // It may read the server's accounts (as every administrator can), nothing more.
            if (backend == Backend::MariaDb)
                QVERIFY2(q.exec(QStringLiteral("GRANT SELECT ON mysql.* TO '%1'@'%'").arg(weak)),
                         qPrintable(q.lastError().text()));
        });
        request.adminUser = weak;
        request.adminPassword = QStringLiteral("Pw-9x7");
        break;
    case Failure::UserRefused:
        request.create = false;
        request.user = nobody;
        break;
    case Failure::BackupUnreadable:
        request.restore = true;
        request.backupFile = QStringLiteral("/nonexistent/week.qbk");
        text = text.arg(request.backupFile);
        break;
    case Failure::NoSqliteFolder:
        // A folder cannot be made inside a file, not even by root.
        request.database = blocker.fileName() + QStringLiteral("/folder/Kelvarin.db");
        text = blocker.fileName();
        break;
    case Failure::Unwritable:
        request.database = QStringLiteral("/sys/kt_%1.db").arg(randomPart());
        break;
    case Failure::ToolsOnly:
        request.database = QStringLiteral("kt_no_such_dsn_") + randomPart();
        request.adminUser = QStringLiteral("dba");
        request.adminPassword = QStringLiteral("AdminSecret'42");
        prompts.expect(Prompt::Kind::Information, QStringLiteral("Create Database"))
            .textContains(QStringLiteral("called %1 with access to\nthe user <b>%2</b>").arg(request.database, QStringLiteral("dba")));
        break;
    }
    prompts.expect(Prompt::Kind::Critical, title).textContains(text);

    Installer installer(request, nullptr, t.installConnection());
    const bool ran = installer.run();
    if (failure == Failure::NoRights) {
        t.asAdmin([&](QSqlDatabase& admin) {
            QSqlQuery(admin).exec(backend == Backend::MariaDb ? QStringLiteral("DROP USER '%1'@'%'").arg(weak)
                                                              : QStringLiteral("DROP ROLE %1").arg(weak));
        });
    }
    QVERIFY(!ran);
    QCOMPARE(prompts.pending(), 0);
    const QString shown = prompts.seen().last().text;
    QVERIFY2(shown.contains(cause), qPrintable(shown));
    QVERIFY2(shown.endsWith(QLatin1String("Correct the details and try again.")), qPrintable(shown));
    // The server's reason, not the statement.
    QVERIFY2(!shown.contains(QLatin1String("CREATE ")) && !shown.contains(QLatin1String("GRANT ")), qPrintable(shown));
    for (const Prompt::Request& seen : prompts.seen())
        QVERIFY2(request.adminPassword.isEmpty() || !seen.text.contains(request.adminPassword),
                 qPrintable(seen.text));
    QVERIFY(settings->allKeys().isEmpty());
    if (failure == Failure::NotADatabase) {
        QFile file(request.database);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("hi"));
    }
    // Nothing of the shop was made.
    if (failure == Failure::NoRights || failure == Failure::NameTooLong || failure == Failure::GrantTooLong) {
        t.asAdmin([&](QSqlDatabase& admin) {
            QSqlQuery q(admin);
            q.prepare(backend == Backend::MariaDb
                          ? QStringLiteral("SELECT COUNT(*) FROM information_schema.SCHEMATA WHERE SCHEMA_NAME = :db")
                          : QStringLiteral("SELECT COUNT(*) FROM pg_database WHERE datname = :db"));
            q.bindValue(QStringLiteral(":db"), request.database);
            QVERIFY(q.exec() && q.next());
            QCOMPARE(q.value(0).toInt(), 0);
        });
    }
}

void TestInstaller::sqliteFileOfOthers_data()
{
    QTest::addColumn<bool>("foreign"); // the file belongs to another user
    QTest::addColumn<int>("mode");
    QTest::newRow("another user's, open to all") << true << 0666;
    QTest::newRow("another user's, private") << true << 0600;
    QTest::newRow("own, open to all") << false << 0666;
    QTest::newRow("own, readable by the group") << false << 0640;
}

// An SQLite file that is there already holds login hashes and payments once installed: another user's
// file is refused and left as it is; the user's own file that others can read or write is closed to
// them, with a warning, and then used.
void TestInstaller::sqliteFileOfOthers()
{
    QFETCH(bool, foreign);
    QFETCH(int, mode);
    KELVARIN_TARGET(t, Backend::Sqlite);
    InstallRequest request = t.request();
    {
        QFile file(request.database);
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    QVERIFY(::chmod(QFile::encodeName(request.database).constData(), mode_t(mode)) == 0);
    if (foreign && ::chown(QFile::encodeName(request.database).constData(), 65534, 65534) != 0)
        QSKIP("the test cannot give the file to another user");
    ScriptedPrompts prompts;
    if (foreign) {
        prompts.expect(Prompt::Kind::Critical, QStringLiteral("Open Database"))
            .textContains(QStringLiteral("The Kelvarin database %1 belongs to another user").arg(request.database));
    } else {
        prompts.expect(Prompt::Kind::Warning, QStringLiteral("Open Database"))
            .textContains(QStringLiteral("It is now readable and writable by you only."));
    }
    Installer installer(request, nullptr, t.installConnection());
    QCOMPARE(installer.run(), !foreign);
    QCOMPARE(prompts.seen().size(), 1);
    const QFileInfo after(request.database);
    if (foreign) {
        QCOMPARE(after.size(), 0);
        QCOMPARE(int(after.ownerId()), 65534);
        QVERIFY(settings->allKeys().isEmpty());
    } else {
        QVERIFY(after.size() > 0);
        const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                                QFileDevice::ReadOther | QFileDevice::WriteOther;
        QCOMPARE(after.permissions() & others, QFileDevice::Permissions());
    }
}

KELVARIN_TEST_MAIN(TestInstaller)
#include "tst_installer.moc"
