/*
 * Checks the values typed into the set-up wizard before the installation uses them: the server
 * text split into host and port, the SQLite file path judged by its name and by what is on disk,
 * and database and user names measured against each server's limits. Each public check returns the
 * first problem it finds as a translated message, or an empty string when the value passes, so
 * callers only test isEmpty(). The helpers in the anonymous namespace hold the limits and small
 * counts. sqliteFileProblem reads the file header through ShopFile and hands an accepted existing
 * file on to ShopFile::namesProblem. No state is kept between calls.
 */
#include "SetupCheck.h"

#include "core/ShopFile.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <limits>

#include <unistd.h>

namespace SetupCheck {

namespace {

QString tr(const char* text)
{
    // All messages of these free functions share the one context "SetupCheck", so their
    // translations are looked up there.
    return QCoreApplication::translate("SetupCheck", text);
}

// What a Linux file system keeps of one name in a path, in bytes.
constexpr qsizetype kFileNameBytes = 255;
// What MariaDB keeps of a database name and of a user name, in characters.
constexpr qsizetype kMySqlDatabaseChars = 64;
constexpr qsizetype kMySqlUserChars = 80;
// What PostgreSQL keeps of any name, in bytes: a longer one is cut without an error.
constexpr qsizetype kPgNameBytes = 63;

// MariaDB reads the database name of its user's GRANT as a pattern, so the installation writes each
// _ and % there as \_ and \%, and a \ as \\ (the server keeps no other way to grant exactly one
// database); the grant keeps the same 64 characters as the name.
qsizetype mySqlGrantChars(const QString& name)
{
    // Starts from the length in UTF-16 units and adds one for each character the grant escapes,
    // e.g. "shop_1%" is 7 units with two escaped, so 9. serverNameProblem rejects surrogates
    // before calling this, so units equal characters there.
    qsizetype chars = name.size();
    for (const QChar c : name) {
        if (c == QLatin1Char('_') || c == QLatin1Char('%') || c == QLatin1Char('\\'))
            ++chars;
    }
    return chars;
}

// What an existing, non-empty file holds where an SQLite database has its header; the reason it
// cannot be the shop's database, empty when it is one.
QString sqliteContentProblem(const QString& path, qint64 size)
{
    QFile file(path);
    // A file that cannot be opened is reported with the system's own error text instead of being
    // taken as foreign content.
    if (!file.open(QIODevice::ReadOnly))
        return tr("The file %1 cannot be read: %2\nChoose a file of your own that you can read and write.")
            .arg(path, file.errorString());
    const QByteArray header = ShopFile::sqliteHeader();
    // Exactly header.size() bytes are compared; a file shorter than the header reads fewer bytes
    // and so fails the comparison.
    if (file.read(header.size()) == header)
        return QString();
    // The size drives the %n plural form and is clamped to the int range, so a file over 2 GiB
    // still gets a count, though a capped one.
    return QCoreApplication::translate("SetupCheck",
                                       "The file %1 is not an SQLite database: it holds %n byte(s) of something "
                                       "else, which the installation would not keep.\nChoose a Kelvarin database, "
                                       "an empty file or the name of a new file.",
                                       nullptr, int(qMin<qint64>(size, std::numeric_limits<int>::max())))
        .arg(path);
}

QString serverName(DbFamily family)
{
    // Any family other than MySql is named PostgreSQL; the name is used only in the NUL message.
    return family == DbFamily::MySql ? QStringLiteral("MariaDB/MySQL") : QStringLiteral("PostgreSQL");
}

bool beyondBasicPlane(const QString& text)
{
    for (const QChar c : text) {
        // In UTF-16 a code point above U+FFFF, such as an emoji, is stored as two surrogate units,
        // so finding one is enough.
        if (c.isSurrogate())
            return true;
    }
    return false;
}

} // namespace

QString splitServer(const QString& text, ServerAddress* address)
{
    ServerAddress result;
    const QString t = text.trimmed();
    QString portText;
    // Bracketed form: the host is what lies between [ and the first ], e.g. "[::1]:5433" gives
    // host "::1" and port text "5433", while "[::1]" alone leaves the port text null and the port
    // at -1.
    if (t.startsWith(QLatin1Char('['))) {
        const qsizetype close = t.indexOf(QLatin1Char(']'));
        if (close < 0)
            return tr("The server %1 opens a [ that is not closed.\nWrite an IPv6 address with its port as "
                      "[address]:port.").arg(text);
        result.host = t.mid(1, close - 1);
        const QString rest = t.mid(close + 1);
        if (!rest.isEmpty()) {
            if (!rest.startsWith(QLatin1Char(':')))
                return tr("The server %1 has something after its ] that is not a port.").arg(text);
            portText = rest.mid(1);
        }
    } else if (t.count(QLatin1Char(':')) == 1) {
        const qsizetype colon = t.indexOf(QLatin1Char(':'));
        result.host = t.left(colon);
        portText = t.mid(colon + 1);
    } else {
        result.host = t; // a name, an IPv4 address or a bare IPv6 address
    }
    if (result.host.contains(QChar(0)))
        return tr("The server %1 holds a NUL character, which no server name can hold.").arg(text);
    // Catches ":5433" and "[]:5433", where a port is present but the host is empty.
    if (t.contains(QLatin1Char(':')) && result.host.isEmpty())
        return tr("The server %1 has a port but no host name or address.").arg(text);
    // A null port text means no port part was written at all, so the port stays -1.
    if (!portText.isNull()) {
        bool ok = false;
        const int port = portText.toInt(&ok);
        // toInt alone would accept forms such as a sign ("+80"), so every character must also be a
        // digit 0–9, and the value must lie in 1–65535.
        bool digits = !portText.isEmpty();
        for (const QChar c : portText)
            digits = digits && c >= QLatin1Char('0') && c <= QLatin1Char('9');
        if (!digits || !ok || port < 1 || port > 65535)
            return tr("The port %1 of the server %2 is not a port: give a number from 1 to 65535 after the "
                      "colon, as in localhost:5433.").arg(portText, text);
        result.port = port;
    }
    // The result is written only on success, so on an error the caller's address is left as it
    // was; a null pointer only validates.
    if (address)
        *address = result;
    return QString();
}

QString joinServer(const QString& host, int port)
{
    // A zero or negative port, such as the -1 default, shows the host alone.
    if (port <= 0)
        return host;
    // A host with a colon is an IPv6 address and gets brackets so splitServer reads it back the
    // same way: ("::1", 5433) gives "[::1]:5433".
    const QString shown = host.contains(QLatin1Char(':')) ? QLatin1Char('[') + host + QLatin1Char(']') : host;
    return shown + QLatin1Char(':') + QString::number(port);
}

QString sqliteFileProblem(const QString& path)
{
    if (path.isEmpty())
        return tr("No database file is chosen. Choose the file with the button beside the name.");
    if (path.contains(QChar(0)))
        return tr("The database file name holds a NUL character, which no file name can hold.\nChoose the "
                  "file with the button beside the name.");
    if (path == QLatin1String(":memory:"))
        return tr("\":memory:\" is not a file: a database in memory is gone when the program ends, and every "
                  "start would find it empty.\nChoose a file to keep the shop's data in.");
    // A relative path would resolve against whatever the working directory is at each start.
    if (!path.startsWith(QLatin1Char('/')))
        return tr("The database file %1 is not a full path: give it from the top folder, starting with /, so "
                  "that every start finds the same file.").arg(path);
    // Each component is measured in bytes of the local file-name encoding against 255; the message
    // shows only its first 40 characters.
    for (const QString& part : path.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        const qsizetype bytes = QFile::encodeName(part).size();
        if (bytes > kFileNameBytes)
            return tr("The name %1 in the database file's path is too long for a file name: %2 bytes, of at "
                      "most %3.").arg(part.left(40) + QStringLiteral("..."), QString::number(bytes),
                                       QString::number(kFileNameBytes));
    }
    const QFileInfo info(path);
    if (info.isDir())
        return tr("%1 is a folder, not a file.\nChoose a file in it, or name a new file.").arg(path);
    // Reached only when the path is not an existing folder; a trailing slash still names a folder.
    if (path.endsWith(QLatin1Char('/')))
        return tr("The database file %1 names a folder, not a file.").arg(path);
    if (info.exists()) {
        if (!info.isFile())
            return tr("%1 is not an ordinary file.\nChoose a file to keep the shop's data in.").arg(path);
        // The owner is compared with the effective user id; the message names the owner, or gives
        // the number when there is no name.
        if (info.ownerId() != uint(::geteuid()))
            return tr("The Kelvarin database %1 belongs to another user (%2).\nA database another user can change "
                      "or replace cannot keep the shop's accounts and login codes.\nChoose a file of your own.\n")
                .arg(path, info.owner().isEmpty() ? QString::number(info.ownerId()) : info.owner());
        // An empty file becomes a new database; any other content must be one already.
        const QString content = info.size() > 0 ? sqliteContentProblem(path, info.size()) : QString();
        // An empty or SQLite file must then pass ShopFile::namesProblem; a content problem is
        // returned in its place.
        return content.isEmpty() ? ShopFile::namesProblem(path) : content;
    }
    // The first folder of the path that is there must be a folder, for the rest to be made in it.
    QString folder = info.absolutePath();
    // Walks up the parents until one exists or "/" is reached, e.g. for /srv/a/b/shop.db with only
    // /srv present it stops at /srv, and fails if that is a file.
    while (!QFileInfo::exists(folder) && folder != QLatin1String("/"))
        folder = QFileInfo(folder).absolutePath();
    if (!QFileInfo(folder).isDir())
        return tr("%1 is a file, so the folder for the database file %2 cannot be made there.").arg(folder, path);
    return QString();
}

QString serverNameProblem(DbFamily family, NameKind kind, const QString& name)
{
    const QString what = kind == NameKind::Database ? tr("database name") : tr("user name");
    if (name.isEmpty())
        return tr("The %1 is empty.").arg(what);
    if (name.contains(QChar(0)))
        return tr("The %1 holds a NUL character, which %2 does not allow in names.").arg(what, serverName(family));
    if (family == DbFamily::MySql) {
        const qsizetype most = kind == NameKind::Database ? kMySqlDatabaseChars : kMySqlUserChars;
        // Surrogates are checked before the length because size() counts UTF-16 units, not
        // characters.
        if (beyondBasicPlane(name))
            return tr("The %1 %2 holds a character that MariaDB/MySQL cannot keep in a name (one beyond U+FFFF, "
                      "such as an emoji).").arg(what, name);
        if (name.size() > most)
            return tr("The %1 %2 is too long: MariaDB/MySQL keeps at most %3 characters.")
                .arg(what, name, QString::number(most));
        // Only a database name goes into the GRANT pattern: e.g. a 60-character name with 5
        // underscores needs 65, over 64.
        if (kind == NameKind::Database && mySqlGrantChars(name) > most)
            return tr("The %1 %2 is too long for MariaDB/MySQL with its _, % or \\: the grant that gives the "
                      "user this database writes each of them as two characters, and keeps at most %3 (this name "
                      "needs %4).\nUse a shorter name, or fewer of these characters.")
                .arg(what, name, QString::number(most), QString::number(mySqlGrantChars(name)));
        // Only database names are refused for a trailing blank; user names are not checked for it.
        if (kind == NameKind::Database && name.endsWith(QLatin1Char(' ')))
            return tr("The %1 \"%2\" ends with a blank, which MariaDB/MySQL does not allow.").arg(what, name);
    } else if (family == DbFamily::PostgreSql) {
        // PostgreSQL is measured in UTF-8 bytes, e.g. 32 letters "ä" at 2 bytes each make 64, over
        // 63.
        const qsizetype bytes = name.toUtf8().size();
        if (bytes > kPgNameBytes)
            return tr("The %1 %2 is too long: PostgreSQL keeps at most %3 bytes of a name and would cut it short "
                      "(it has %4).").arg(what, name, QString::number(kPgNameBytes), QString::number(bytes));
    }
    return QString();
}

QString credentialProblem(const QString& fieldName, const QString& value)
{
    // Only NUL is refused, since a C string would end there; empty values pass.
    if (value.contains(QChar(0)))
        return tr("The %1 holds a NUL character, which cannot be sent to the server.").arg(fieldName);
    return QString();
}

} // namespace SetupCheck
