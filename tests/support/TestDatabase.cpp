/*
 * Creates a uniquely named throwaway database for one backend, opens it on a named connection, and
 * drops it again at destruction. SQLite gets a new owner-only file in a temporary folder. MariaDB
 * and PostgreSQL read server details from TEST_MYSQL_ or TEST_PG_ variables and use a separate
 * admin connection to create and drop the database. Every connection opened through the object is
 * recorded in m_opened so the destructor can clean each one up. m_error, m_created and m_open
 * report how far set-up got.
 */
#include "TestDatabase.h"

#include "Schema.h"
#include "core/JournalBalance.h"
#include "core/SqlQuery.h"

#include <QCoreApplication>
#include <QSqlError>
#include <QFile>
#include <QSqlQuery>
#include <QUuid>

namespace {

QString env(const char* name)
{
    return qEnvironmentVariable(name);
}

QString freshName()
{
    static int counter = 0;
    // The process id, a per-process counter and 8 hex characters of a random UUID keep parallel
    // test programs and repeated databases apart: kt_4321_1_ followed by those 8 characters.
    return QStringLiteral("kt_%1_%2_%3")
        .arg(QCoreApplication::applicationPid())
        .arg(++counter)
        .arg(QUuid::createUuid().toString(QUuid::Id128).left(8));
}

QString errorText(const QSqlError& e)
{
    return e.driverText() + QLatin1Char(' ') + e.databaseText();
}

} // namespace

QString TestDatabase::backendName(Backend backend)
{
    switch (backend) {
    case Backend::Sqlite:
        return QStringLiteral("sqlite");
    case Backend::MariaDb:
        return QStringLiteral("mariadb");
    case Backend::PostgreSql:
        return QStringLiteral("postgresql");
    }
    // Reached only for a value outside the three enumerators; it returns empty.
    return QString();
}

void TestDatabase::addBackendRows()
{
    // A QTest data function: one row per backend, named by backendName.
    QTest::addColumn<Backend>("backend");
    for (Backend b : {Backend::Sqlite, Backend::MariaDb, Backend::PostgreSql})
        QTest::newRow(qPrintable(backendName(b))) << b;
}

bool TestDatabase::required() const
{
    // Only SQLite is required by default. Any non-empty KELVARIN_REQUIRE_BACKENDS makes the server
    // backends required too.
    return m_backend == Backend::Sqlite || !env("KELVARIN_REQUIRE_BACKENDS").isEmpty();
}

DbFamily TestDatabase::family() const
{
    return DbConnection::familyOfDriver(m_params.driver);
}

QSqlDatabase TestDatabase::db() const
{
    // Passing false returns the existing connection without opening it.
    return QSqlDatabase::database(m_connectionName, false);
}

// A connection to the server itself (no database for MariaDB, the maintenance database for
// PostgreSQL), to create and drop the test's database.
QSqlDatabase TestDatabase::adminConnection(const QString& name) const
{
    QSqlDatabase admin = DbConnection::add(m_params.driver, name);
    admin.setHostName(m_params.host);
    admin.setPort(m_params.port);
    admin.setUserName(m_params.user);
    admin.setPassword(m_params.password);
    // MariaDB connects with no database, and PostgreSQL connects to its "postgres" database.
    admin.setDatabaseName(m_backend == Backend::MariaDb ? QString() : QStringLiteral("postgres"));
    return admin;
}

bool TestDatabase::adminOpen(QSqlDatabase& admin, QString* error) const
{
    if (!admin.open()) {
        if (error)
            *error = QStringLiteral("cannot reach the test server: ") + errorText(admin.lastError());
        return false;
    }
    return true;
}

TestDatabase::TestDatabase(Backend backend, const QString& connectionName)
    : m_backend(backend)
    , m_connectionName(connectionName.isEmpty() ? QLatin1String(QSqlDatabase::defaultConnection) : connectionName)
{
    // The name is chosen first, so the SQLite file and a server database share the same form.
    m_dbName = freshName();
    switch (backend) {
    case Backend::Sqlite:
        m_dir = std::make_unique<QTemporaryDir>();
        m_params.driver = QStringLiteral("QSQLITE3");
        m_params.database = m_dir->filePath(m_dbName + QStringLiteral(".db"));
        // Made for its owner only, as the set-up makes a shop's file (it refuses one open to others).
        {
            QFile file(m_params.database);
            // NewOnly fails if the file exists. The permissions allow only the owner to read and
            // write.
            m_created = file.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        }
        break;
    case Backend::MariaDb:
    case Backend::PostgreSql: {
        const bool my = backend == Backend::MariaDb;
        const QString prefix = my ? QStringLiteral("TEST_MYSQL_") : QStringLiteral("TEST_PG_");
        const QString host = env(qPrintable(prefix + QStringLiteral("HOST")));
        // m_created and m_open stay false and the reason is kept in m_error.
        if (host.isEmpty()) {
            m_error = QStringLiteral("%1HOST is not set (run the tests through scripts/test)").arg(prefix);
            return;
        }
        m_params.driver = my ? QStringLiteral("QMYSQL3") : QStringLiteral("QPSQL7");
        m_params.host = host;
        // toInt gives 0 when the port variable is unset.
        m_params.port = env(qPrintable(prefix + QStringLiteral("PORT"))).toInt();
        m_params.user = env(qPrintable(prefix + QStringLiteral("USER")));
        m_params.password = env(qPrintable(prefix + QStringLiteral("PASSWORD")));
        m_params.database = m_dbName;

        // The admin connection name is unique per database, so parallel objects do not share it.
        const QString adminName = QStringLiteral("admin-") + m_dbName;
        {
            QSqlDatabase admin = adminConnection(adminName);
            if (adminOpen(admin, &m_error)) {
                QSqlQuery q(admin);
                // From template0: nobody connects to it, while the installer tests hold template1.
                const QString sql = my ? QStringLiteral("CREATE DATABASE %1 CHARACTER SET utf8mb4").arg(m_dbName)
                                       : QStringLiteral("CREATE DATABASE %1 TEMPLATE template0 ENCODING 'UTF8'").arg(m_dbName);
                m_created = q.exec(sql);
                if (!m_created)
                    m_error = errorText(q.lastError());
                // The admin handle is closed and released in this block before removeDatabase,
                // which expects no handle still in use.
                admin.close();
            }
        }
        QSqlDatabase::removeDatabase(adminName);
        if (!m_created)
            return;
        break;
    }
    }
    // The test's own connection is opened last and recorded only when it opens.
    m_open = DbConnection::open(m_params, m_connectionName, &m_error);
    if (m_open)
        m_opened << m_connectionName;
}

TestDatabase::~TestDatabase()
{
    // Each recorded connection is cleaned up. The inner block releases the handle before
    // removeDatabase.
    for (const QString& name : std::as_const(m_opened)) {
        {
            QSqlDatabase db = QSqlDatabase::database(name, false);
            Sql::forgetStatements(db);
            // Cached statements and journal balances tied to this connection or its driver are
            // forgotten before it closes.
            JournalBalance::forget(db.driver());
            db.close();
        }
        QSqlDatabase::removeDatabase(name);
    }
    // The SQLite file goes when m_dir's temporary folder is removed, so only a server database
    // that was created is dropped.
    if (!m_created || m_backend == Backend::Sqlite)
        return;
    const bool my = m_backend == Backend::MariaDb;
    const QString adminName = QStringLiteral("drop-") + m_dbName;
    {
        QSqlDatabase admin = adminConnection(adminName);
        // If the server cannot be reached, the drop is skipped without reporting.
        if (admin.open()) {
            QSqlQuery q(admin);
            q.exec(my ? QStringLiteral("DROP DATABASE IF EXISTS %1").arg(m_dbName)
                      : QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(m_dbName));
            admin.close();
        }
    }
    QSqlDatabase::removeDatabase(adminName);
}

bool TestDatabase::openAnother(const QString& connectionName, QString* error) const
{
    if (!DbConnection::open(m_params, connectionName, error))
        return false;
    // Recording the name lets the destructor close and remove this connection as well.
    m_opened << connectionName;
    return true;
}

bool TestDatabase::runAll(const QStringList& statements, QString* error)
{
    QSqlDatabase d = db();
    for (const QString& sql : statements) {
        // Each statement runs in its own query. The first failure stops the run and reports the
        // error followed by the failing SQL.
        QSqlQuery q(d);
        if (!q.exec(sql)) {
            if (error)
                *error = errorText(q.lastError()) + QStringLiteral("\n") + sql;
            return false;
        }
    }
    return true;
}

bool TestDatabase::createSchema(QString* error)
{
    // Schema commands are chosen by driver name, while sample rows are chosen by family.
    return runAll(Schema::commandsFor(m_params.driver), error);
}

bool TestDatabase::loadSampleRows(QString* error)
{
    return runAll(Schema::BlankData(family()), error);
}
