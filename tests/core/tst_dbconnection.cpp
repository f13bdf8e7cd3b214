#include "TestDatabase.h"
#include "TestMain.h"

#include "Schema.h"
#include "Teardown.h"
#include "core/DbConnection.h"
#include "core/Settings.h"
#include "core/SqlDialect.h"
#include "core/SqlTransaction.h"
#include "core/Utility.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>

#include <unistd.h>

// The one place that makes connections: driver names, dialect families, failures that come back
// quickly with the driver's text, and the session settings.
class TestDbConnection : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void driverNames_data();
    void driverNames();
    void driverWithoutPluginIsReported_data();
    void driverWithoutPluginIsReported();
    void serverThatIsDownFailsQuickly_data();
    void serverThatIsDownFailsQuickly();
    void sessionSpeaksUtf8_data() { TestDatabase::addBackendRows(); }
    void sessionSpeaksUtf8();
    void mySqlSessionSetsItsOwnMode();
    void restartedServerGetsTheSessionSettings();
    void sqliteStationsWriteInTurn();
    void sqliteFileGoneIsNotMadeAgain();
    void sqliteFileNamesOpenTheirFile_data();
    void sqliteFileNamesOpenTheirFile();
    void serverReasonShowsNoRowValues_data();
    void serverReasonShowsNoRowValues();
};

void TestDbConnection::driverNames_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("plugin");
    QTest::addColumn<DbFamily>("family");
    QTest::newRow("QMYSQL3") << "QMYSQL3" << "QMYSQL" << DbFamily::MySql;
    QTest::newRow("QMYSQL") << "QMYSQL" << "QMYSQL" << DbFamily::MySql;
    QTest::newRow("QPSQL7") << "QPSQL7" << "QPSQL" << DbFamily::PostgreSql;
    QTest::newRow("QPSQL") << "QPSQL" << "QPSQL" << DbFamily::PostgreSql;
    QTest::newRow("QSQLITE3") << "QSQLITE3" << "QSQLITE" << DbFamily::Sqlite;
    QTest::newRow("QSQLITE") << "QSQLITE" << "QSQLITE" << DbFamily::Sqlite;
    QTest::newRow("QODBC3") << "QODBC3" << "QODBC" << DbFamily::Odbc;
    QTest::newRow("QTDS7 has no driver") << "QTDS7" << "QTDS7" << DbFamily::Unknown;
}

void TestDbConnection::driverNames()
{
    QFETCH(QString, stored);
    QFETCH(QString, plugin);
    QFETCH(DbFamily, family);
    QCOMPARE(DbConnection::qtDriverName(stored), plugin);
    QCOMPARE(DbConnection::familyOfDriver(stored), family);
}

void TestDbConnection::driverWithoutPluginIsReported_data()
{
    QTest::addColumn<QString>("driver");
    QTest::newRow("QTDS7") << "QTDS7";
    QTest::newRow("unknown") << "QNOSUCH";
}

void TestDbConnection::driverWithoutPluginIsReported()
{
    QFETCH(QString, driver);
    ConnectionParams p;
    p.driver = driver;
    QString error;
    QVERIFY(!DbConnection::open(p, QStringLiteral("nodriver"), &error));
    QCOMPARE(error, QStringLiteral("Could not load the  database driver %1").arg(driver));
    QSqlDatabase::removeDatabase(QStringLiteral("nodriver"));
}

// A server that is not there, or one that accepts the connection and then says nothing, gives the
// driver's error text within the connect time-out; the station never hangs on it.
void TestDbConnection::serverThatIsDownFailsQuickly_data()
{
    QTest::addColumn<QString>("driver");
    QTest::addColumn<bool>("silentPeer");
    QTest::newRow("mariadb down") << "QMYSQL3" << false;
    QTest::newRow("mariadb silent") << "QMYSQL3" << true;
    QTest::newRow("postgresql down") << "QPSQL7" << false;
    QTest::newRow("postgresql silent") << "QPSQL7" << true;
}

void TestDbConnection::serverThatIsDownFailsQuickly()
{
    QFETCH(QString, driver);
    QFETCH(bool, silentPeer);

    // The silent peer listens but never accepts: the kernel completes the handshake and the client
    // waits for a greeting that never comes. For the "down" case the port is closed again.
    QTcpServer peer;
    QVERIFY(peer.listen(QHostAddress::LocalHost));
    const quint16 port = peer.serverPort();
    if (!silentPeer)
        peer.close();

    ConnectionParams p;
    p.driver = driver;
    p.host = QStringLiteral("127.0.0.1");
    p.port = port;
    p.database = QStringLiteral("Kelvarin");
    p.user = QStringLiteral("Kelvarin");
    p.password = QStringLiteral("secret");
    p.connectTimeoutSeconds = 2;

    // The silent peer never greets: that the open comes back at all is the connect time-out firing.
    QString error;
    const bool opened = DbConnection::open(p, QStringLiteral("down"), &error);
    QSqlDatabase::removeDatabase(QStringLiteral("down"));

    QVERIFY(!opened);
    // The driver's words, and the client's reason on a line of its own, never run together.
    const qsizetype driverEnd = error.indexOf(QLatin1String("Unable to connect\n"));
    QVERIFY2(driverEnd >= 0, qPrintable(error));
    QVERIFY2(!error.mid(driverEnd + qstrlen("Unable to connect\n")).trimmed().isEmpty(), qPrintable(error));
}

void TestDbConnection::sessionSpeaksUtf8()
{
    QFETCH(Backend, backend);
    KELVARIN_OPEN_DB(t, backend);
    QSqlQuery q(t.db());
    QVERIFY(q.exec(QStringLiteral("CREATE TABLE Names (Name VARCHAR(40))")));
    const QString name = QStringLiteral("Café € Zoë – 日本");
    QVERIFY(q.prepare(QStringLiteral("INSERT INTO Names (Name) VALUES (:n)")));
    q.bindValue(QStringLiteral(":n"), name);
    QVERIFY(q.exec());
    QVERIFY(q.exec(QStringLiteral("SELECT Name FROM Names")) && q.next());
    QCOMPARE(q.value(0).toString(), name);
    // The length in characters, not bytes.
    QVERIFY(q.exec(QStringLiteral("SELECT Name FROM Names WHERE Name LIKE 'Caf_ %'")) && q.next());
}

// The MySQL session runs in strict mode whatever the server's global mode (a server in another mode:
// restartedServerGetsTheSessionSettings): a value too long or too large for its column is refused as
// on PostgreSQL, not cut or clamped.
void TestDbConnection::mySqlSessionSetsItsOwnMode()
{
    KELVARIN_OPEN_DB(t, Backend::MariaDb);
    QSqlQuery other(t.db());
    QVERIFY(other.exec(QStringLiteral("SELECT @@SESSION.sql_mode")) && other.next());
    QCOMPARE(other.value(0).toString(), QString::fromLatin1(DbConnection::kMySqlSessionMode));
    QVERIFY(other.exec(QStringLiteral("CREATE TABLE Names (Name VARCHAR(4), Amount DECIMAL(5,3))")));
    QVERIFY(!other.exec(QStringLiteral("INSERT INTO Names (Name) VALUES ('Cassandra')")));
    QVERIFY(!other.exec(QStringLiteral("INSERT INTO Names (Amount) VALUES (100)")));
    QVERIFY(other.exec(QStringLiteral("SELECT COUNT(*) FROM Names")) && other.next());
    QCOMPARE(other.value(0).toInt(), 0);
}

namespace {

// A MariaDB server of the test's own on a free loopback port, with a throw-away data folder and the
// server's mode not strict: it can be stopped and started again without touching anyone else's.
class OwnMariaDb
{
public:
    bool install(QString* error)
    {
        const QString installer = QStandardPaths::findExecutable(QStringLiteral("mariadb-install-db"));
        m_server = QStandardPaths::findExecutable(QStringLiteral("mariadbd"), {QStringLiteral("/usr/sbin")});
        if (installer.isEmpty() || m_server.isEmpty()) {
            *error = QStringLiteral("no mariadb-install-db or mariadbd");
            return false;
        }
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost);
        port = probe.serverPort();
        probe.close();
        QProcess setup;
        setup.start(installer, {QStringLiteral("--no-defaults"), QStringLiteral("--user=root"),
                                QStringLiteral("--datadir=") + m_dir.filePath(QStringLiteral("data")),
                                QStringLiteral("--auth-root-authentication-method=normal"),
                                QStringLiteral("--skip-test-db")});
        if (!setup.waitForFinished(240000) || setup.exitCode() != 0) {
            *error = QStringLiteral("mariadb-install-db: ") + QString::fromLocal8Bit(setup.readAllStandardError());
            return false;
        }
        return true;
    }

    bool start()
    {
        m_process.start(m_server, {QStringLiteral("--no-defaults"), QStringLiteral("--user=root"),
                                   QStringLiteral("--datadir=") + m_dir.filePath(QStringLiteral("data")),
                                   QStringLiteral("--socket=") + m_dir.filePath(QStringLiteral("sock")),
                                   QStringLiteral("--pid-file=") + m_dir.filePath(QStringLiteral("pid")),
                                   QStringLiteral("--bind-address=127.0.0.1"), QStringLiteral("--port=%1").arg(port),
                                   QStringLiteral("--skip-name-resolve"), QStringLiteral("--skip-grant-tables"),
                                   QStringLiteral("--skip-log-bin"), QStringLiteral("--sql-mode="),
                                   QStringLiteral("--innodb-buffer-pool-size=16M"),
                                   QStringLiteral("--log-error=") + m_dir.filePath(QStringLiteral("error.log"))});
        if (!m_process.waitForStarted())
            return false;
        // Ready once it takes connections; counted in tries, so a slow machine only waits longer.
        for (int i = 0; i < 1200 && m_process.state() == QProcess::Running; ++i) {
            QTcpSocket socket;
            socket.connectToHost(QHostAddress::LocalHost, port);
            if (socket.waitForConnected(500) && socket.waitForReadyRead(2000))
                return true;
            QThread::msleep(100);
        }
        return false;
    }

    void stop()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.terminate();
        if (!m_process.waitForFinished(120000)) {
            m_process.kill();
            m_process.waitForFinished();
        }
    }

    ~OwnMariaDb() { stop(); }

    quint16 port = 0;

private:
    QTemporaryDir m_dir;
    QString m_server;
    QProcess m_process;
};

} // namespace

// The server is stopped and started again under an idle till. The till's connection fails its next
// check and cannot be reopened while the server is away; the connection the next sale takes comes
// back with the program's session settings, so that sale runs in strict mode, not in the server's.
void TestDbConnection::restartedServerGetsTheSessionSettings()
{
    if (geteuid() != 0 || qEnvironmentVariableIsEmpty("TEST_MYSQL_HOST")) {
        if (!qEnvironmentVariableIsEmpty("KELVARIN_REQUIRE_BACKENDS"))
            QFAIL("a MariaDB server of the test's own needs root and the MariaDB test setup");
        QSKIP("a MariaDB server of the test's own needs root and the MariaDB test setup");
    }
    OwnMariaDb server;
    QString error;
    QVERIFY2(server.install(&error), qPrintable(error));
    QVERIFY(server.start());

    ConnectionParams p;
    p.driver = QStringLiteral("QMYSQL3");
    p.host = QStringLiteral("127.0.0.1");
    p.port = server.port;
    p.user = QStringLiteral("root");
    QVERIFY2(DbConnection::open(p, QStringLiteral("setup"), &error), qPrintable(error));
    {
        QSqlQuery q(QSqlDatabase::database(QStringLiteral("setup")));
        QVERIFY(q.exec(QStringLiteral("CREATE DATABASE Kelvarin CHARACTER SET utf8mb4")));
        QVERIFY(q.exec(QStringLiteral("USE Kelvarin")));
        for (const QString& sql : Schema::MySqlCmds())
            QVERIFY2(q.exec(sql), qPrintable(q.lastError().text()));
        for (const QString& sql : Schema::BlankData(DbFamily::MySql))
            QVERIFY2(q.exec(sql), qPrintable(q.lastError().text()));
    }
    QSqlDatabase::removeDatabase(QStringLiteral("setup"));

    // The till, as the program starts it.
    p.database = QStringLiteral("Kelvarin");
    QVERIFY2(DbConnection::open(p, QStringLiteral("till"), &error), qPrintable(error));
    settings = Settings::open();
    settings->clear();
    utils = new Utility;
    utils->connectionName = QStringLiteral("till");
    QVERIFY(utils->initClass(false));

    server.stop();
    // The idle till's check: the connection no longer answers and cannot be opened again yet.
    QSqlDatabase till = utils->db();
    QVERIFY(!DbConnection::answers(till));
    QVERIFY(!DbConnection::reopen(till, nullptr));
    QVERIFY(server.start());

    // The next sale.
    QSqlQuery q(utils->db());
    QVERIFY2(q.exec(QStringLiteral("SELECT @@SESSION.sql_mode, @@GLOBAL.sql_mode")) && q.next(),
             qPrintable(q.lastError().text()));
    QCOMPARE(q.value(0).toString(), QString::fromLatin1(DbConnection::kMySqlSessionMode));
    QCOMPARE(q.value(1).toString(), QString());
    QVERIFY(q.prepare(QStringLiteral("INSERT INTO Receipt (AccountNumber, PayRef) VALUES (1, :ref)")));
    q.bindValue(QStringLiteral(":ref"), QString(70, QLatin1Char('R')));
    QVERIFY(!q.exec());
    QVERIFY(q.exec(QStringLiteral("SELECT COUNT(*) FROM Receipt")) && q.next());
    QCOMPARE(q.value(0).toInt(), 0);

    delete utils;
    utils = nullptr;
    Teardown::closeSettings();
    QSqlDatabase::removeDatabase(QStringLiteral("till"));
}

// Several local processes share one SQLite file: it runs in WAL mode, with a busy time-out, and a
// transaction takes the write lock when it begins.
void TestDbConnection::sqliteStationsWriteInTurn()
{
    KELVARIN_OPEN_DB(t, Backend::Sqlite);
    QSqlQuery q(t.db());
    QVERIFY(q.exec(QStringLiteral("PRAGMA journal_mode")) && q.next());
    QCOMPARE(q.value(0).toString(), QStringLiteral("wal"));
    QVERIFY(DbConnection::connectOptions(DbFamily::Sqlite, 0).contains(QLatin1String("QSQLITE_BUSY_TIMEOUT=5000")));

    QString error;
    QVERIFY2(t.openAnother(QStringLiteral("other"), &error), qPrintable(error));
    QSqlDatabase other = QSqlDatabase::database(QStringLiteral("other"));
    other.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=1"));
    QVERIFY(DbConnection::reopen(other, &error));
    QVERIFY(q.exec(QStringLiteral("CREATE TABLE t (a INTEGER)")));
    {
        SqlTransaction holder(t.db());
        QVERIFY(holder.isActive());
        // Another station cannot begin a write while this one holds it, and is told it is busy.
        SqlTransaction waiting(other);
        QVERIFY(!waiting.isActive());
        QVERIFY(Sql::isTransient(waiting.sqlError()));
        // Reading goes on meanwhile.
        QSqlQuery read(other);
        QVERIFY(read.exec(QStringLiteral("SELECT COUNT(*) FROM t")));
    }
}

// A station whose session ended finds the shop's file moved away meanwhile: opening again makes no
// new file (nor its WAL files), and says which file is not there; the file back, the station works on.
void TestDbConnection::sqliteFileGoneIsNotMadeAgain()
{
    KELVARIN_OPEN_DB(t, Backend::Sqlite);
    QSqlDatabase db = t.db();
    QVERIFY(QSqlQuery(db).exec(QStringLiteral("CREATE TABLE t (a INTEGER)")));
    const QString path = QFileInfo(db.databaseName()).absoluteFilePath();
    db.close();
    const QString moved = path + QStringLiteral(".moved");
    QVERIFY(QFile::rename(path, moved));
    const auto left = [&] {
        return QDir(QFileInfo(path).path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    };
    const QStringList before = left();

    QVERIFY(!DbConnection::connection(db.connectionName()).isOpen());
    QString error;
    QVERIFY(!DbConnection::reopen(db, &error));
    QCOMPARE(error, DbConnection::missingFileText(path));
    QVERIFY2(error.contains(path), qPrintable(error));
    QCOMPARE(left(), before);
    QCOMPARE(db.databaseName(), t.params().database); // the lock files are found beside it by this name

    QVERIFY(QFile::rename(moved, path));
    QVERIFY2(DbConnection::reopen(db, &error), qPrintable(error));
    QSqlQuery q(db);
    QVERIFY(q.exec(QStringLiteral("SELECT COUNT(*) FROM t")) && q.next());
}

// Whatever characters a file's name holds, the connection opens that file and no other; a relative
// name is the file in the current folder.
void TestDbConnection::sqliteFileNamesOpenTheirFile_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("relative");
    QTest::newRow("plain") << "shop.db" << false;
    QTest::newRow("blank") << "my shop.db" << false;
    QTest::newRow("question mark") << "shop?mode=ro.db" << false;
    QTest::newRow("hash") << "shop#2.db" << false;
    QTest::newRow("percent") << "shop%20x%3F.db" << false;
    QTest::newRow("beyond ASCII") << QStringLiteral("caf\u00e9 \u0428.db") << false;
    QTest::newRow("relative") << "shop.db" << true;
}

void TestDbConnection::sqliteFileNamesOpenTheirFile()
{
    QFETCH(QString, file);
    QFETCH(bool, relative);
    QTemporaryDir dir;
    const QString path = dir.filePath(file);
    {
        QFile made(path);
        QVERIFY(made.open(QIODevice::WriteOnly | QIODevice::NewOnly));
    }
    const QString current = QDir::currentPath();
    if (relative)
        QVERIFY(QDir::setCurrent(dir.path()));
    ConnectionParams p;
    p.driver = QStringLiteral("QSQLITE3");
    p.database = relative ? file : path;
    QString error;
    const bool opened = DbConnection::open(p, QStringLiteral("named"), &error);
    QDir::setCurrent(current);
    QVERIFY2(opened, qPrintable(error));
    {
        QSqlDatabase db = QSqlDatabase::database(QStringLiteral("named"), false);
        QVERIFY(QSqlQuery(db).exec(QStringLiteral("CREATE TABLE t (a INTEGER)")));
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("named"));
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{file});
    QVERIFY(QFileInfo(path).size() > 0);
}

void TestDbConnection::serverReasonShowsNoRowValues_data()
{
    QTest::addColumn<QString>("insert");
    QTest::addColumn<QString>("reason");
    QTest::newRow("a check refuses the row") << QStringLiteral("INSERT INTO Codes VALUES ('Admin', :code)")
                                             << QStringLiteral("violates check constraint");
    QTest::newRow("a column left empty") << QStringLiteral("INSERT INTO Codes VALUES (NULL, :code)")
                                         << QStringLiteral("violates not-null constraint");
    QTest::newRow("a key given twice") << QStringLiteral("INSERT INTO Codes VALUES ('Eve', :code)")
                                       << QStringLiteral("duplicate key value violates unique constraint");
}

// PostgreSQL's DETAIL lists the values of the refused row ("Failing row contains (...)") or its key
// ("Key (code)=(...)"): a login code's hash, say, spread over lines where a value holds a line end. A
// box shows the server's reason without them, and without the statement.
void TestDbConnection::serverReasonShowsNoRowValues()
{
    QFETCH(QString, insert);
    QFETCH(QString, reason);
    KELVARIN_OPEN_DB(t, Backend::PostgreSql);
    QSqlQuery q(t.db());
    QVERIFY(q.exec(QStringLiteral("CREATE TABLE Codes (Name VARCHAR(20) NOT NULL CHECK (Name <> 'Admin'), "
                                  "Code VARCHAR(80) UNIQUE)")));
    const QString code = QStringLiteral("29faaa9f-hash\nsecond line");
    QVERIFY(q.exec(QStringLiteral("INSERT INTO Codes VALUES ('Bob', '29faaa9f-hash\nsecond line')")));
    QVERIFY(q.prepare(insert));
    q.bindValue(QStringLiteral(":code"), code);
    QVERIFY(!q.exec());
    const QSqlError error = q.lastError();
    QVERIFY2(error.databaseText().contains(QLatin1String("29faaa9f")), qPrintable(error.databaseText()));
    for (const QString& shown : {DbConnection::serverText(error), DbConnection::errorText(error),
                                 DbConnection::shownText(error), DbConnection::withoutRowValues(error.databaseText())}) {
        QVERIFY2(shown.contains(reason), qPrintable(shown));
        for (const char* hidden : {"29faaa9f", "second line", "Bob", "INSERT"})
            QVERIFY2(!shown.contains(QLatin1String(hidden)), qPrintable(shown));
    }
}

KELVARIN_TEST_MAIN(TestDbConnection)
#include "tst_dbconnection.moc"
