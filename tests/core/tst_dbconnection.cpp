#include "TestDatabase.h"
#include "TestMain.h"

#include "core/DbConnection.h"
#include "core/SqlDialect.h"
#include "core/SqlTransaction.h"

#include <QSqlQuery>
#include <QTcpServer>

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
    void sqliteStationsWriteInTurn();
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
    QVERIFY2(!error.trimmed().isEmpty(), "the driver's error text is reported");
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

// The MySQL session runs in the mode the set-up program uses, whatever the server's global mode.
void TestDbConnection::mySqlSessionSetsItsOwnMode()
{
    KELVARIN_OPEN_DB(t, Backend::MariaDb);
    QSqlQuery q(t.db());
    QVERIFY(q.exec(QStringLiteral("SELECT @@SESSION.sql_mode, @@GLOBAL.sql_mode")) && q.next());
    QVERIFY2(!q.value(0).toString().contains(QLatin1String("STRICT")), qPrintable(q.value(0).toString()));
    QVERIFY2(q.value(1).toString().contains(QLatin1String("STRICT")), "the server's own mode is left alone");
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

KELVARIN_TEST_MAIN(TestDbConnection)
#include "tst_dbconnection.moc"
