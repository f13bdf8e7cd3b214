#pragma once

#include "core/DbConnection.h"

#include <QString>

// What the set-up wizard can use, checked where it is typed: the server with its port, the SQLite
// file and the names that go into the server's DDL. Each check returns the reason a value cannot be
// used, as the box shows it, or an empty text when it can.
namespace SetupCheck {

// The Server field: a host name or address, optionally followed by ":port" ("db.shop.lan:3307",
// "127.0.0.1:5433", "[::1]:5433"). A bare IPv6 address, which holds colons of its own, is a host.
struct ServerAddress {
    QString host;
    int port = -1; // -1: the driver's own port
};
QString splitServer(const QString& text, ServerAddress* address);
// The Server field for a stored host and port ("/Global/DBServer", "/Global/DBPport").
QString joinServer(const QString& host, int port);

// The SQLite database file: a full path to a file of the user's own that can be made or opened, and
// that is empty or an SQLite database already (the installation would make any other file unusable
// and useless), with one name (tills that use two names of one file lose sales). The checks here look
// only at the name and at what is on the disk; whether the file can be written shows when it is made,
// with the system's own reason.
QString sqliteFileProblem(const QString& path);

enum class NameKind { Database, User };
// A database or user name that the installation puts into CREATE DATABASE, CREATE USER and GRANT
// (quoted there for the dialect): not empty, no NUL, within what the server keeps of a name (for a
// MariaDB/MySQL database also as the GRANT writes it, with _, % and \ doubled), and for MariaDB/MySQL
// only characters it can keep in a name.
QString serverNameProblem(DbFamily family, NameKind kind, const QString& name);
// A password or administrator name goes to the server's client library as a C string.
QString credentialProblem(const QString& fieldName, const QString& value);

} // namespace SetupCheck
