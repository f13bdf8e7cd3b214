#pragma once

#include <QSqlDatabase>
#include <QSqlDriver>
#include <QString>

class QSqlError;

// The SQL dialect family of a connection. Code that must spell SQL differently asks for the family,
// never compares driver names.
enum class DbFamily { MySql, PostgreSql, Sqlite, Odbc, Unknown };

struct ConnectionParams {
    QString driver;   // as stored in the settings ("QMYSQL3", "QPSQL7", "QSQLITE3", ...) or a Qt 6 name
    QString host;
    QString database; // database name, or the file path for SQLite
    QString user;
    QString password;
    int port = -1;    // -1: the driver's default port
    int connectTimeoutSeconds = 5;
};

namespace DbConnection {

// The Qt 6 plug-in for a stored driver name: "QMYSQL3" -> "QMYSQL", "QPSQL7" -> "QPSQL",
// "QSQLITE3" -> "QSQLITE", "QODBC3" -> "QODBC". Qt 6 names map to themselves; a name without a
// Qt 6 driver ("QTDS7") comes back unchanged, so that loading it fails with its own name.
QString qtDriverName(const QString& storedDriver);

DbFamily familyOfDriver(const QString& driver);
DbFamily family(const QSqlDatabase& db);
DbFamily family(); // of the default connection
DbFamily family(const QSqlDriver* driver); // of the connection a query runs on

// Registers a connection for a stored driver name under `connectionName` (replacing one of that
// name), with the connect options of its family, without opening it. Invalid when the driver cannot
// be loaded.
QSqlDatabase add(const QString& driver, const QString& connectionName, int connectTimeoutSeconds = 5);

// The one place that makes connections. Adds the connection under `connectionName` (the default
// connection when empty), opens it and applies the session settings of its family. It never makes a
// database: an SQLite file that is not there stays so (the set-up program makes the file itself, for
// its owner only, before it opens it). On failure returns false and sets `error`:
// "Could not load the  database driver %1" for a driver that cannot be loaded, missingFileText() for
// an SQLite file that is not there, otherwise errorText() of the failure. The connection stays
// registered either way, so a caller can change its details and open it again.
bool open(const ConnectionParams& params, const QString& connectionName, QString* error);

// A failure as a box shows it: the driver's words ("Unable to connect") and, on a line of their own,
// the server's reason ("Access denied for user ..."), never run together; never the statement
// (PostgreSQL's excerpt of it is left out).
QString errorText(const QSqlError& error);
// The server's words for a failure without the values of a row that PostgreSQL's DETAIL lists (the
// refused row, a key given twice): they may be a login code's hash or a password.
QString withoutRowValues(const QString& serverText);
// The server's own words for a failure as a box may show them: withoutRowValues(), and without the
// statement PostgreSQL quotes beside them.
QString serverText(const QSqlError& error);
// QSqlError::text() without the row values.
QString shownText(const QSqlError& error);

// An SQLite database file that is not there, by its full path, and what to do about it.
QString missingFileText(const QString& path);

// The URI by which SQLite opens the file at the full `path` with the URI `parameters` ("mode=rw"); a
// connection opens it with the connect option QSQLITE_OPEN_URI.
QString sqliteFileUri(const QString& path, const QString& parameters);

// Opens an already registered connection again (after its details were changed) and applies the
// session settings. Same error texts as open().
bool reopen(QSqlDatabase& db, QString* error);

// The connect options for a family: time-outs, so a server that is down or silent never hangs a
// station, and SQLite's busy time-out, so stations sharing one file wait for each other's writes.
QString connectOptions(DbFamily family, int connectTimeoutSeconds);

// The number of the connection's current database session: every open (and every new registration
// under its name) starts another, and what a session held on the server (its named locks) ended with
// it. Zero for a connection never opened.
quint64 session(const QSqlDatabase& db);
quint64 session(const QString& connectionName);

// Whether the connection still answers a trivial statement (a lost session, a server that went away).
bool answers(const QSqlDatabase& db);

// Whether the registered connection `connectionName` (the default one when empty) has lost the
// database session it had when session() gave `since`: it no longer answers, or it has been opened
// again meanwhile (a driver closes a connection whose session ended, and the next user opens it again).
// Asked without opening it again. What tells a lost connection from a statement the database refused.
bool lostSince(const QString& connectionName, quint64 since);

// Per-session settings applied after every open: UTF-8 and, for the MySQL family, its own sql_mode,
// so behaviour never depends on the server's global mode.
bool applySessionSettings(QSqlDatabase& db, QString* error);

// The registered connection `connectionName` (the default one when empty), ready for use. One that
// is closed (never opened, or closed after its server went away) is opened here with the session
// settings, which QSqlDatabase::database() would leave out; when that fails it comes back closed and
// its lastError() tells why. Not while a transaction guard (SqlTransaction) is open on it: the
// transaction ended with its session, and its statements fail until the guard has ended. Every user
// of a stored connection takes it from here.
QSqlDatabase connection(const QString& connectionName = QString());

// The MySQL session mode the program and the set-up program work in: strict, so that a value too long
// or too large for its column fails the statement as it does on PostgreSQL, instead of being cut or
// clamped without a word.
inline constexpr const char* kMySqlSessionMode = "STRICT_ALL_TABLES,NO_ENGINE_SUBSTITUTION";

} // namespace DbConnection
