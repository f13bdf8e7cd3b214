#include "core/DbConnection.h"
#include "core/JournalBalance.h"
#include "core/SqlQuery.h"
#include "core/SqlTransaction.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>

namespace DbConnection {

namespace {

QMutex sessionsMutex;
QHash<QString, quint64>& sessions()
{
    static QHash<QString, quint64> byName;
    return byName;
}

// Every session gets a number no earlier session of any connection had, so that a connection
// registered again under a name never looks like its predecessor.
void newSession(const QString& connectionName)
{
    static quint64 last = 0;
    QMutexLocker guard(&sessionsMutex);
    sessions().insert(connectionName, ++last);
}

// SQLite makes the file it is asked to open when it is not there: a shop file moved away or a name
// mistyped in the settings would become an empty database (and its WAL files) instead of an error.
// A file is therefore opened by its URI in mode "rw", which opens only a file that exists. No name
// (a temporary database) and ":memory:" name no file and open as they are. The connection keeps the
// plain name, by which the lock files beside the database are found.
bool openWithoutMaking(QSqlDatabase& db, QString* missing)
{
    const QString name = db.databaseName();
    if (family(db) != DbFamily::Sqlite || name.isEmpty() || name == QLatin1String(":memory:"))
        return db.open();
    // A relative name is the file in the current folder, as SQLite itself takes it.
    const QString path = QFileInfo(name).absoluteFilePath();
    const QString options = db.connectOptions();
    db.setDatabaseName(sqliteFileUri(path, QStringLiteral("mode=rw")));
    db.setConnectOptions(options + (options.isEmpty() ? QString() : QStringLiteral(";")) +
                         QStringLiteral("QSQLITE_OPEN_URI"));
    const bool opened = db.open();
    db.setDatabaseName(name);
    db.setConnectOptions(options);
    if (!opened && !QFileInfo::exists(path))
        *missing = path;
    return opened;
}

} // namespace

QString sqliteFileUri(const QString& path, const QString& parameters)
{
    QString encoded = path;
    encoded.replace(QLatin1Char('%'), QLatin1String("%25"))
        .replace(QLatin1Char('?'), QLatin1String("%3F"))
        .replace(QLatin1Char('#'), QLatin1String("%23"));
    return QStringLiteral("file://") + encoded + QLatin1Char('?') + parameters;
}

QString missingFileText(const QString& path)
{
    return QCoreApplication::translate("DbConnection",
                                       "The database file %1 is not there.\nIf the shop's file was moved, correct "
                                       "the database name in the settings; to make a new database, run the set-up "
                                       "program dbsetup.")
        .arg(path);
}

quint64 session(const QSqlDatabase& db)
{
    return session(db.connectionName());
}

quint64 session(const QString& connectionName)
{
    QMutexLocker guard(&sessionsMutex);
    return sessions().value(connectionName);
}

QString qtDriverName(const QString& storedDriver)
{
    const QString name = storedDriver.trimmed().toUpper();
    if (name == QLatin1String("QMYSQL3") || name == QLatin1String("QMYSQL") || name == QLatin1String("QMARIADB"))
        return QStringLiteral("QMYSQL");
    if (name == QLatin1String("QPSQL7") || name == QLatin1String("QPSQL"))
        return QStringLiteral("QPSQL");
    if (name == QLatin1String("QSQLITE3") || name == QLatin1String("QSQLITE"))
        return QStringLiteral("QSQLITE");
    if (name == QLatin1String("QODBC3") || name == QLatin1String("QODBC"))
        return QStringLiteral("QODBC");
    return storedDriver;
}

DbFamily familyOfDriver(const QString& driver)
{
    const QString qt = qtDriverName(driver);
    if (qt == QLatin1String("QMYSQL"))
        return DbFamily::MySql;
    if (qt == QLatin1String("QPSQL"))
        return DbFamily::PostgreSql;
    if (qt == QLatin1String("QSQLITE"))
        return DbFamily::Sqlite;
    if (qt == QLatin1String("QODBC"))
        return DbFamily::Odbc;
    return DbFamily::Unknown;
}

DbFamily family(const QSqlDatabase& db)
{
    return familyOfDriver(db.driverName());
}

DbFamily family(const QSqlDriver* driver)
{
    if (!driver)
        return DbFamily::Unknown;
    if (QLatin1String(driver->metaObject()->className()).contains(QLatin1String("ODBC")))
        return DbFamily::Odbc;
    switch (driver->dbmsType()) {
    case QSqlDriver::MySqlServer:
        return DbFamily::MySql;
    case QSqlDriver::PostgreSQL:
        return DbFamily::PostgreSql;
    case QSqlDriver::SQLite:
        return DbFamily::Sqlite;
    default:
        return DbFamily::Unknown;
    }
}

DbFamily family()
{
    return family(QSqlDatabase::database(QLatin1String(QSqlDatabase::defaultConnection), false));
}

QString connectOptions(DbFamily fam, int connectTimeoutSeconds)
{
    const QString secs = QString::number(connectTimeoutSeconds > 0 ? connectTimeoutSeconds : 5);
    switch (fam) {
    case DbFamily::MySql:
        return QStringLiteral("MYSQL_OPT_CONNECT_TIMEOUT=%1").arg(secs);
    case DbFamily::PostgreSql:
        return QStringLiteral("connect_timeout=%1").arg(secs);
    case DbFamily::Sqlite:
        return QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(secs.toInt() * 1000);
    case DbFamily::Odbc:
    case DbFamily::Unknown:
        break;
    }
    return QString();
}

// Whether a line of PostgreSQL's message starts a field of its own, which ends the field before it
// (a DETAIL whose values hold line ends runs on over several lines until then).
static bool startsField(const QString& bare)
{
    static const QRegularExpression field(
        QStringLiteral("^(?:(?:ERROR|FATAL|PANIC|WARNING|NOTICE|DETAIL|HINT|CONTEXT|QUERY|STATEMENT|LOCATION):|LINE \\d+:"
                       "|\\(\\w{5}\\)$)"));
    return field.match(bare).hasMatch();
}

// The values of a row that PostgreSQL's DETAIL lists ("Failing row contains (...)", "Key (...)=(...)
// ..."), which may be a login code's hash or a password, are left out with the lines they run on to.
QString withoutRowValues(const QString& text)
{
    static const QRegularExpression rowValues(
        QStringLiteral("^DETAIL:\\s+(?:Failing row contains \\(|Key \\(.*\\)=\\()"));
    QStringList kept;
    bool inValues = false;
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        const QString bare = line.trimmed();
        if (inValues && !startsField(bare))
            continue;
        inValues = rowValues.match(bare).hasMatch();
        if (!inValues)
            kept << line;
    }
    return kept.join(QLatin1Char('\n'));
}

// The server's words without the statement PostgreSQL quotes beside them: the "LINE n:" excerpt with
// its caret, the "QUERY:" line and a context that quotes an SQL statement.
static QString withoutStatement(const QString& text)
{
    QStringList kept;
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        const QString bare = line.trimmed();
        if (bare.startsWith(QLatin1String("LINE ")) || bare.startsWith(QLatin1String("QUERY:"))
            || bare.startsWith(QLatin1String("CONTEXT:  SQL statement")) || bare == QLatin1String("^"))
            continue;
        kept << line;
    }
    return kept.join(QLatin1Char('\n')).trimmed();
}

QString serverText(const QSqlError& error)
{
    return withoutStatement(withoutRowValues(error.databaseText()));
}

QString shownText(const QSqlError& error)
{
    return QSqlError(error.driverText(), withoutRowValues(error.databaseText()), error.type(), error.nativeErrorCode())
        .text();
}

QString errorText(const QSqlError& error)
{
    const QString driver = error.driverText().trimmed();
    const QString database = serverText(error);
    if (driver.isEmpty() || database.isEmpty())
        return driver + database;
    return driver + QLatin1Char('\n') + database;
}

static QString loadError(const QString& driver)
{
    return QStringLiteral("Could not load the  database driver %1").arg(driver);
}

QSqlDatabase add(const QString& driver, const QString& connectionName, int connectTimeoutSeconds)
{
    const QString name = connectionName.isEmpty() ? QLatin1String(QSqlDatabase::defaultConnection) : connectionName;
    const QString qtDriver = qtDriverName(driver);
    if (QSqlDatabase::contains(name)) {
        Sql::forgetStatements(QSqlDatabase::database(name, false));
        JournalBalance::forget(QSqlDatabase::database(name, false).driver());
        QSqlDatabase::removeDatabase(name);
        newSession(name);
    }
    if (!QSqlDatabase::isDriverAvailable(qtDriver))
        return QSqlDatabase();
    QSqlDatabase db = QSqlDatabase::addDatabase(qtDriver, name);
    db.setConnectOptions(connectOptions(familyOfDriver(qtDriver), connectTimeoutSeconds));
    return db;
}

bool open(const ConnectionParams& params, const QString& connectionName, QString* error)
{
    QSqlDatabase db = add(params.driver, connectionName, params.connectTimeoutSeconds);
    if (!db.isValid()) {
        if (error)
            *error = loadError(params.driver);
        return false;
    }
    db.setHostName(params.host);
    db.setDatabaseName(params.database);
    db.setUserName(params.user);
    db.setPassword(params.password);
    if (params.port > 0)
        db.setPort(params.port);
    return reopen(db, error);
}

bool reopen(QSqlDatabase& db, QString* error)
{
    Sql::forgetStatements(db);
    JournalBalance::forget(db.driver());
    if (db.isOpen())
        db.close();
    // Whatever the old session held ended with it, even when the new one cannot be opened.
    newSession(db.connectionName());
    QString missing;
    if (!openWithoutMaking(db, &missing)) {
        if (error)
            *error = missing.isEmpty() ? errorText(db.lastError()) : missingFileText(missing);
        return false;
    }
    return applySessionSettings(db, error);
}

QSqlDatabase connection(const QString& connectionName)
{
    const QString name = connectionName.isEmpty() ? QLatin1String(QSqlDatabase::defaultConnection) : connectionName;
    QSqlDatabase db = QSqlDatabase::database(name, false);
    // A connection that closed inside a transaction stays closed until the transaction's guard ends:
    // opened again, the rest of the transaction's statements would each commit on their own.
    if (db.isValid() && !db.isOpen() && !SqlTransaction::isOpen(db))
        reopen(db, nullptr);
    return db;
}

bool answers(const QSqlDatabase& db)
{
    if (!db.isOpen())
        return false;
    QSqlQuery q(db);
    return q.exec(QStringLiteral("SELECT 1")) && q.next();
}

bool lostSince(const QString& connectionName, quint64 since)
{
    const QString name = connectionName.isEmpty() ? QLatin1String(QSqlDatabase::defaultConnection) : connectionName;
    return session(name) != since || !answers(QSqlDatabase::database(name, false));
}

bool applySessionSettings(QSqlDatabase& db, QString* error)
{
    QStringList statements;
    switch (family(db)) {
    case DbFamily::MySql:
        statements << QStringLiteral("SET NAMES utf8mb4")
                   << QStringLiteral("SET SESSION sql_mode = '%1'").arg(QLatin1String(kMySqlSessionMode));
        break;
    case DbFamily::PostgreSql:
        statements << QStringLiteral("SET client_encoding TO 'UTF8'");
        break;
    case DbFamily::Sqlite:
        // Several local processes write in turn: readers never block the writer, and a writer waits
        // for the other (the busy time-out of the connect options) instead of failing.
        // A file that cannot switch (read-only, or held by an old program) keeps its mode and still works.
        QSqlQuery(db).exec(QStringLiteral("PRAGMA journal_mode=WAL"));
        break;
    case DbFamily::Odbc:
    case DbFamily::Unknown:
        break;
    }
    for (const QString& sql : statements) {
        QSqlQuery q(db);
        if (!q.exec(sql)) {
            if (error)
                *error = errorText(q.lastError());
            db.close();
            return false;
        }
    }
    return true;
}

} // namespace DbConnection
