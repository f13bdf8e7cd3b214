#include "Installer.h"

#include "BackupRestore.h"
#include "Schema.h"
#include "SetupCheck.h"

#include "core/BackupMark.h"
#include "core/DbConnection.h"
#include "core/JournalBalance.h"
#include "core/Prompt.h"
#include "core/Settings.h"
#include "core/ShopFile.h"
#include "core/PgCatalogue.h"
#include "core/SqlDialect.h"
#include "core/SqlTransaction.h"
#include "core/UpdateMark.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>

#include <optional>

#include <cerrno>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// The wizard stays open with what was typed after a failure.
const QString kTryAgain = QStringLiteral("Correct the details and try again.");

// Names and passwords typed into the wizard go into DDL, which takes no bound values: each is quoted
// for its dialect, so any character in it stays part of the name or the password.
QString mySqlName(const QString& name)
{
    QString n = name;
    n.replace(QLatin1Char('`'), QLatin1String("``"));
    return QLatin1Char('`') + n + QLatin1Char('`');
}

// In GRANT ... ON db.* the database name is a pattern in which _ and % match any character.
QString mySqlGrantDatabase(const QString& name)
{
    QString n = name;
    n.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    n.replace(QLatin1Char('_'), QLatin1String("\\_"));
    n.replace(QLatin1Char('%'), QLatin1String("\\%"));
    return mySqlName(n);
}

// The session mode keeps backslash escapes on, so a backslash is doubled as well as a quote.
QString mySqlText(const QString& text)
{
    QString t = text;
    t.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    t.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + t + QLatin1Char('\'');
}

QString pgName(const QString& name)
{
    QString n = name;
    n.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + n + QLatin1Char('"');
}

// With standard_conforming_strings on (set for the session first) a backslash is an ordinary character.
QString pgText(const QString& text)
{
    QString t = text;
    t.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + t + QLatin1Char('\'');
}

// A file whose lines mostly do not store rows is not a backup: the restore stops after this many.
constexpr int kStopAfter = 10;
// The skipped lines that the box after a restore names one by one.
constexpr int kLinesNamed = 3;

// A backup line as a box shows it: pictures make lines of hundreds of thousands of characters.
QString shortened(const QString& line, qsizetype most)
{
    return line.size() > most ? line.left(most) + QStringLiteral("...") : line;
}

// Lines of a backup the restore passed over: how many, and the first of them named with why, for its box.
class PassedOver
{
public:
    void add(int lineNumber, const QString& why, const QString& line)
    {
        if (++m_count <= kLinesNamed)
            m_named << QStringLiteral("Line %1: %2").arg(QString::number(lineNumber), why) +
                           (line.isEmpty() ? QString() : QLatin1Char('\n') + shortened(line, 200));
    }
    qint64 count() const { return m_count; }
    // The lines named, one after the other, and "..." after them when there were more.
    QString named() const
    {
        return m_named.join(QLatin1Char('\n')) + (m_count > m_named.size() ? QStringLiteral("\n...") : QString());
    }

private:
    qint64 m_count = 0;
    QStringList m_named;
};

// A reason put after what failed: " (reason)", or nothing when there is none.
QString inBrackets(const QString& reason)
{
    const QString trimmed = reason.trimmed();
    return trimmed.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(trimmed);
}

// What a counter numbers, for a box: "receipts", "rows of Journal".
QString numberedRows(const QString& table)
{
    return BackupMark::counterTables().contains(table) ? BackupMark::counterNoun(table) + QLatin1Char('s')
                                                       : QStringLiteral("rows of ") + table;
}

// The shop's database holds login-code hashes, accounts and payment references: a new SQLite file
// and the folders made for it are for their owner only. SQLite gives its WAL and shared-memory files
// the mode of the database file, so they follow. A file there already is left as it is. Returns why
// the file or a folder could not be made, with the system's own reason; empty when it is there.
// What it made is added to `made`, folders first.
QString makePrivateSqliteFile(const QString& path, QStringList* made)
{
    if (QFileInfo::exists(path))
        return {};
    QStringList missing;
    QString folder = QFileInfo(path).absolutePath();
    while (!QFileInfo::exists(folder)) {
        missing.prepend(folder);
        const QString parent = QFileInfo(folder).path();
        if (parent == folder)
            break;
        folder = parent;
    }
    for (const QString& folderMade : std::as_const(missing)) {
        if (::mkdir(QFile::encodeName(folderMade).constData(), 0700) != 0)
            return QStringLiteral("The folder %1 could not be made: %2").arg(folderMade, qt_error_string(errno));
        *made << folderMade;
    }
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        return QStringLiteral("The file %1 could not be made: %2").arg(path, file.errorString());
    file.close();
    *made << path;
    return {};
}

// What the group and the other users may do with a file.
constexpr QFileDevice::Permissions kOthers = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                                             QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;

// An SQLite file that is there already and that others may read or write is closed to them (with its
// WAL and shared-memory files) before it holds the shop's data. Returns the refusal's text, empty when
// the file may be used; each file whose mode it changed is added to `changed` with its mode before.
QString closeSqliteFileToOthers(const QString& path, QList<std::pair<QString, QFileDevice::Permissions>>* changed)
{
    const QFileInfo info(path);
    if (!info.exists())
        return {};
    if (!(info.permissions() & kOthers))
        return {};
    const QFileDevice::Permissions owner = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    for (const QString& suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")}) {
        const QString file = path + suffix;
        if (!QFileInfo::exists(file))
            continue;
        const QFileDevice::Permissions before = QFileInfo(file).permissions();
        if (!QFile::setPermissions(file, owner)) {
            return QStringLiteral("The Kelvarin database %1 can be read or changed by other users, and it could not "
                                  "be closed to them.\n")
                .arg(file);
        }
        changed->append({file, before});
    }
    return {};
}

// What a statement of the schema makes, in words: the box that says where the set-up stopped names
// that, never the statement.
QString whatItMakes(const QString& sql)
{
    static const QRegularExpression made(
        QStringLiteral("^\\s*CREATE\\s+(?:OR\\s+REPLACE\\s+)?(TABLE|SEQUENCE|INDEX|TRIGGER|FUNCTION)\\s+"
                       "(?:IF\\s+NOT\\s+EXISTS\\s+)?(\\w+)"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = made.match(sql);
    if (!m.hasMatch())
        return QStringLiteral("The database structure could not be made.");
    return QStringLiteral("The %1 %2 could not be made.").arg(m.captured(1).toLower(), m.captured(2));
}

// What the schema makes that a failed installation drops again, in the order it is dropped (a
// sequence and a function after the tables that use them): "KIND name", the names as the schema
// writes them. Only these are ever dropped.
QStringList schemaObjects(DbFamily family)
{
    QStringList tables;
    QStringList others;
    for (const Schema::Table& t : Schema::tables()) {
        tables << QStringLiteral("TABLE ") + QLatin1String(t.name);
        const QString sequence = Schema::sequenceName(QLatin1String(t.name));
        if (family == DbFamily::PostgreSql && !sequence.isEmpty())
            others << QStringLiteral("SEQUENCE ") + sequence;
    }
    tables << QStringLiteral("TABLE ") + QLatin1String(UpdateMark::kTable);
    for (const Schema::KeptBalance& kept : Schema::keptBalances(family)) {
        tables << QStringLiteral("TABLE ") + kept.table;
        for (const Schema::BalanceTrigger& t : kept.triggers) {
            if (family == DbFamily::PostgreSql)
                others << QStringLiteral("FUNCTION ") + t.name;
        }
    }
    return tables + others;
}

// The tables (on PostgreSQL also the sequences and functions) of the database that `db` is connected
// to, as "KIND name", each name in the form in which the server tells it from another (another party's
// inventory beside the shop's Inventory is another table); false with the reason when the catalogue
// cannot be read.
bool listObjects(const QSqlDatabase& db, DbFamily family, QStringList* objects, QString* error)
{
    const Sql::TableNames names(db);
    QString sql;
    switch (family) {
    case DbFamily::MySql:
        sql = QStringLiteral("SELECT 'TABLE', TABLE_NAME FROM information_schema.TABLES WHERE TABLE_SCHEMA = DATABASE()");
        break;
    case DbFamily::Sqlite:
        sql = QStringLiteral("SELECT 'TABLE', name FROM sqlite_master WHERE type IN ('table', 'view')");
        break;
    default:
        // What the statements that make and drop them find through the search path.
        sql = QStringLiteral("SELECT CASE c.relkind WHEN 'S' THEN 'SEQUENCE' ELSE 'TABLE' END, c.relname FROM %1 AND "
                             "c.relkind IN ('r', 'p', 'v', 'm', 'f', 'S') UNION ALL SELECT 'FUNCTION', p.proname FROM "
                             "pg_proc p JOIN pg_namespace n ON n.oid = p.pronamespace WHERE n.nspname = ANY "
                             "(current_schemas(false)) AND pg_function_is_visible(p.oid)")
                  .arg(Sql::pgVisibleRelations());
        break;
    }
    QSqlQuery q(db);
    if (!q.exec(sql)) {
        *error = q.lastError().text();
        return false;
    }
    objects->clear();
    while (q.next())
        *objects << q.value(0).toString() + QLatin1Char(' ') + names.key(q.value(1).toString());
    return true;
}

// An object of schemaObjects() in the form listObjects() gives it: what the server means by its name.
QString objectKey(const Sql::TableNames& names, const QString& object)
{
    return object.section(QLatin1Char(' '), 0, 0) + QLatin1Char(' ') + names.keyOf(object.section(QLatin1Char(' '), 1));
}

// A database privilege as the PostgreSQL catalogue names it, checked against the ones there are.
bool isDatabasePrivilege(const QString& privilege)
{
    return privilege == QLatin1String("CREATE") || privilege == QLatin1String("CONNECT")
           || privilege == QLatin1String("TEMPORARY");
}

bool isSqlite(const QString& driver)
{
    return DbConnection::familyOfDriver(driver) == DbFamily::Sqlite;
}

// The drivers with a branch of their own, by the radio's text.
bool isMySql(const QString& driver)
{
    return driver == QLatin1String("QMYSQL3");
}

bool isPostgreSql(const QString& driver)
{
    return driver == QLatin1String("QPSQL7");
}

// The administrator's password is not shown: the box names the account only.
QString odbcNotice(const QString& database, const QString& adminUser)
{
    return QStringLiteral("This driver requires that you use your database system\ntools to create a database "
                          "called %1 with access to\nthe user <b>%2</b> and a password of <b>%3</b>")
        .arg(database, adminUser, QStringLiteral("********"));
}

} // namespace

Installer::Installer(InstallRequest request, InstallProgress* progress, const QString& connectionName)
    : m_request(std::move(request))
    , m_progress(progress)
    , m_connectionName(connectionName)
{
}

void Installer::setStage(const QString& text)
{
    if (m_progress)
        m_progress->setStage(text);
}

void Installer::setTotal(int total)
{
    if (m_progress)
        m_progress->setTotal(total);
}

void Installer::setProgress(int done)
{
    if (m_progress)
        m_progress->setProgress(done);
}

void Installer::restoreStep(InstallProgress::RestoreStep step)
{
    if (m_progress)
        m_progress->restoreStep(step);
}

// The connection the wizard made for the chosen driver, or a new one when there is none yet.
QSqlDatabase Installer::connection()
{
    const QString name = m_connectionName.isEmpty() ? QLatin1String(QSqlDatabase::defaultConnection) : m_connectionName;
    const QString qtDriver = DbConnection::qtDriverName(m_request.driver);
    if (QSqlDatabase::contains(name)) {
        QSqlDatabase db = QSqlDatabase::database(name, false);
        if (db.driverName() == qtDriver)
            return db;
    }
    return DbConnection::add(m_request.driver, name);
}

void Installer::setDetails(QSqlDatabase& db, const QString& database, const QString& user,
                           const QString& password) const
{
    db.close();
    db.setHostName(m_request.server);
    db.setDatabaseName(database);
    db.setUserName(user);
    db.setPassword(password);
    if (m_request.port > 0)
        db.setPort(m_request.port);
}

bool Installer::fatal(const QString& title, const QString& text)
{
    // The first failure is the one that stopped the installation.
    if (m_fatalText.isEmpty()) {
        m_fatalTitle = title;
        m_fatalText = text;
    }
    return false;
}

bool Installer::runList(QSqlDatabase& db, const QStringList& list, const std::function<bool()>& beforeCommit)
{
    setStage(QStringLiteral("Creating Database Structure"));
    setTotal(int(list.size()));
    for (int i = 0; i < list.size(); ++i) {
        setProgress(i);
        QCoreApplication::processEvents();
        const QString& sql = list.at(i);
        if (beforeCommit && i == list.size() - 1 && sql == QLatin1String("COMMIT") && !beforeCommit())
            return false;
        if (!execOrStop(db, sql, whatItMakes(sql)))
            return false;
    }
    setProgress(int(list.size()));
    return true;
}

bool Installer::noteTables(QSqlDatabase& db, bool existed, bool* complete)
{
    *complete = false;
    if (!existed)
        return true;
    const DbFamily family = DbConnection::familyOfDriver(m_request.driver);
    QStringList before;
    QString error;
    if (!listObjects(db, family, &before, &error))
        return fatal(QStringLiteral("Create Database"),
                     failed(QStringLiteral("The tables of the database %1 could not be read:\n").arg(m_request.database),
                            error));
    const Sql::TableNames names(db);
    *complete = true;
    for (const Schema::Table& t : Schema::tables())
        *complete = *complete && before.contains(objectKey(names, QStringLiteral("TABLE ") + QLatin1String(t.name)));
    // A database that holds the shop already is brought up to date, never made: on MySQL what a failed
    // update did stays, for the next run to finish (the box says so), and nothing of it is dropped.
    if (!*complete)
        m_made.push_back({Made::Tables, m_request.database, before});
    return true;
}

bool Installer::noteGrants(QSqlDatabase& admin, const QString& account, QStringList* before)
{
    QSqlQuery q(admin);
    if (q.exec(QStringLiteral("SHOW GRANTS FOR %1").arg(account))) {
        while (q.next())
            *before << q.value(0).toString();
        return true;
    }
    return fatal(QStringLiteral("Create Database"),
                 failed(QStringLiteral("The rights of the user %1 could not be read:\n").arg(m_request.user),
                        serverReason(q.lastError())));
}

QString Installer::defaultSqliteFile()
{
    return QDir::homePath() + QStringLiteral("/.Ondrema/Kelvarin/Kelvarin.db");
}

// The fatal box: the installation's own words, the server's or the system's reason when there is one,
// and what to do next (the wizard stays open with what was typed).
QString Installer::failed(const QString& text, const QString& cause)
{
    const QString reason = cause.trimmed();
    return text + (reason.isEmpty() ? QString() : reason + QLatin1Char('\n')) + kTryAgain;
}

QString Installer::requestProblem() const
{
    const InstallRequest& r = m_request;
    if (isSqlite(r.driver))
        return SetupCheck::sqliteFileProblem(r.database);
    const DbFamily family = DbConnection::familyOfDriver(r.driver);
    if (isMySql(r.driver) || isPostgreSql(r.driver)) {
        for (const QString& problem :
             {SetupCheck::serverNameProblem(family, SetupCheck::NameKind::Database, r.database),
              SetupCheck::serverNameProblem(family, SetupCheck::NameKind::User, r.user)}) {
            if (!problem.isEmpty())
                return problem;
        }
    }
    for (const QString& problem : {SetupCheck::credentialProblem(QStringLiteral("password"), r.password),
                                   SetupCheck::credentialProblem(QStringLiteral("administrator name"), r.adminUser),
                                   SetupCheck::credentialProblem(QStringLiteral("administrator password"),
                                                                 r.adminPassword)}) {
        if (!problem.isEmpty())
            return problem;
    }
    return QString();
}

bool Installer::run()
{
    m_failures = 0;
    m_restoreIncomplete = false;
    m_largestBackupChunk = 0;
    m_sampleRowsLoaded = false;
    m_upgraded = false;
    m_partlyUpgraded = false;
    m_made.clear();
    m_journalBefore.clear();
    m_notice.clear();
    m_fatalTitle.clear();
    m_fatalText.clear();
    if (install()) {
        if (!m_notice.isEmpty())
            Prompt::warning(nullptr, QStringLiteral("Open Database"), m_notice);
        return true;
    }
    // What this installation did is taken back, so that the next try starts from what was there
    // before it; then one box says why it failed and whether all was taken back.
    const QString undone = undo();
    if (m_fatalText.isEmpty())
        return false;
    QString text = m_fatalText;
    if (!undone.isEmpty()) {
        if (text.endsWith(kTryAgain))
            text.insert(text.size() - kTryAgain.size(), undone + QLatin1Char('\n'));
        else
            text += QLatin1Char('\n') + undone;
    }
    Prompt::critical(nullptr, m_fatalTitle, text);
    return false;
}

QString Installer::undo()
{
    if (m_made.empty())
        return QString();
    // An open transaction of the schema rolls back with the connection.
    connection().close();
    QStringList left;
    QStringList back;
    for (auto it = m_made.crbegin(); it != m_made.crend(); ++it) {
        const Made& made = *it;
        QString error;
        switch (made.kind) {
        case Made::Folder:
            if (!QDir().rmdir(made.name))
                left << QStringLiteral("%1: the folder could not be removed").arg(made.name);
            break;
        case Made::File:
        case Made::FileContent: {
            for (const QString& suffix : {QStringLiteral("-wal"), QStringLiteral("-shm"), QStringLiteral("-journal")})
                QFile::remove(made.name + suffix);
            QFile file(made.name);
            if (!(made.kind == Made::File ? file.remove() : file.resize(0)))
                left << QStringLiteral("%1: %2").arg(made.name, file.errorString());
            break;
        }
        case Made::FileMode:
            if (QFileInfo::exists(made.name) && !QFile::setPermissions(made.name, made.mode))
                left << QStringLiteral("%1: its permissions could not be set back").arg(made.name);
            break;
        case Made::JournalMode:
            if (setJournalModeBack(made, &error))
                back << QStringLiteral("The database %1 is in its own journal mode (%2) again.")
                            .arg(made.name, made.before.value(0));
            else
                left << QStringLiteral("%1: it stays in WAL (write-ahead logging) mode; its own journal mode (%2) "
                                       "could not be set back: %3")
                            .arg(made.name, made.before.value(0), error);
            break;
        default:
            if (!undoOnServer(made, &error))
                left << error;
            break;
        }
    }
    m_made.clear();
    if (left.isEmpty())
        return (QStringList{m_partlyUpgraded
                                ? QStringLiteral("Everything else the installation had done was taken back.")
                                : QStringLiteral("Everything the installation had done was taken back.")}
                + back)
            .join(QLatin1Char('\n'));
    return QStringLiteral("Not all the installation had done could be taken back:\n%1").arg(left.join(QLatin1Char('\n')));
}

void Installer::noteSwitchToWal()
{
    if (m_journalBefore.isEmpty())
        return;
    m_made.push_back({Made::JournalMode, m_request.database, {m_journalBefore}});
    m_journalBefore.clear();
}

bool Installer::setJournalModeBack(const Made& made, QString* error)
{
    const QString mode = made.before.value(0);
    // Only the modes journalMode() names go into the statement.
    if (!QStringList{QStringLiteral("delete"), QStringLiteral("truncate"), QStringLiteral("persist")}.contains(mode)) {
        *error = QStringLiteral("%1 is no journal mode").arg(mode);
        return false;
    }
    if (ShopFile::journalMode(made.name) != QLatin1String("wal"))
        return true;
    // SQLite leaves WAL mode only when no other connection has the file open ("database is locked").
    QString reason;
    QString now;
    const bool done = withConnection(QStringLiteral("-journal"), made.name, m_request.user, m_request.password, &reason,
                                     [&](QSqlDatabase& db) {
                                         QSqlQuery q(db);
                                         if (!q.exec(QStringLiteral("PRAGMA journal_mode=%1").arg(mode)) || !q.next()) {
                                             reason = serverReason(q.lastError());
                                             return false;
                                         }
                                         now = q.value(0).toString();
                                         return true;
                                     });
    if (done && now == mode)
        return true;
    *error = done ? QStringLiteral("SQLite kept it in %1 mode").arg(now) : reason.trimmed();
    return false;
}

// One thing done on a server (or in an SQLite file: its tables), taken back as the administrator.
bool Installer::undoOnServer(const Made& made, QString* error)
{
    const InstallRequest& r = m_request;
    const DbFamily family = DbConnection::familyOfDriver(r.driver);
    const bool my = family == DbFamily::MySql;
    QStringList failures;
    const auto run = [&](QSqlDatabase& admin, const QString& sql) {
        QSqlQuery q(admin);
        if (q.exec(sql))
            return true;
        failures << serverReason(q.lastError());
        return false;
    };
    const auto onServer = [&](const QString& database, const std::function<void(QSqlDatabase&)>& work) {
        QString notOpened;
        const bool opened = withConnection(QStringLiteral("-undo"), database, isSqlite(r.driver) ? r.user : r.adminUser,
                                           isSqlite(r.driver) ? r.password : r.adminPassword, &notOpened,
                                           [&](QSqlDatabase& admin) {
                                               work(admin);
                                               return true;
                                           });
        if (!opened)
            failures << notOpened.trimmed();
    };
    const QString serverDatabase = my ? QString() : QStringLiteral("template1");
    QString what;
    switch (made.kind) {
    case Made::Tables:
        what = QStringLiteral("the tables made in the database %1").arg(r.database);
        // Only what the schema makes, and only what was not there before.
        onServer(r.database, [&](QSqlDatabase& db) {
            QStringList now;
            QString notRead;
            if (!listObjects(db, family, &now, &notRead)) {
                failures << notRead;
                return;
            }
            const Sql::TableNames names(db);
            for (const QString& object : schemaObjects(family)) {
                const QString key = objectKey(names, object);
                if (!now.contains(key) || made.before.contains(key))
                    continue;
                run(db, QStringLiteral("DROP %1%2").arg(object, object.startsWith(QLatin1String("FUNCTION "))
                                                                    ? QStringLiteral("()")
                                                                    : QString()));
            }
        });
        break;
    case Made::Grant:
        what = QStringLiteral("the rights of the user %1").arg(r.user);
        onServer(serverDatabase, [&](QSqlDatabase& admin) {
            if (my) {
                // What the installation granted goes; what the account held before is granted again, as
                // the server itself wrote it.
                for (const char* rights : {"ALL PRIVILEGES", "GRANT OPTION"}) {
                    QSqlQuery revoke(admin);
                    if (!revoke.exec(QStringLiteral("REVOKE %1 ON %2.* FROM %3")
                                         .arg(QLatin1String(rights), mySqlGrantDatabase(r.database), made.name))
                        && revoke.lastError().nativeErrorCode() != QLatin1String("1141")) // no such grant
                        failures << serverReason(revoke.lastError());
                }
                QSqlQuery show(admin);
                QStringList after;
                if (!show.exec(QStringLiteral("SHOW GRANTS FOR %1").arg(made.name))) {
                    failures << serverReason(show.lastError());
                    return;
                }
                while (show.next())
                    after << show.value(0).toString();
                for (const QString& grant : made.before) {
                    if (!after.contains(grant))
                        run(admin, grant);
                }
                run(admin, QStringLiteral("FLUSH PRIVILEGES"));
                return;
            }
            const QString database = pgName(r.database);
            if (!run(admin, QStringLiteral("REVOKE ALL PRIVILEGES ON DATABASE %1 FROM %2").arg(database, made.name)))
                return;
            for (const QString& privilege : made.before) {
                const QStringList parts = privilege.split(QLatin1Char(' '));
                if (!isDatabasePrivilege(parts.first()))
                    continue;
                run(admin, QStringLiteral("GRANT %1 ON DATABASE %2 TO %3%4")
                               .arg(parts.first(), database, made.name,
                                    parts.size() > 1 ? QStringLiteral(" WITH GRANT OPTION") : QString()));
            }
        });
        break;
    case Made::Database:
        what = made.name;
        onServer(serverDatabase, [&](QSqlDatabase& admin) {
            run(admin, QStringLiteral("DROP DATABASE %1%2").arg(made.name, my ? QString() : QStringLiteral(" WITH (FORCE)")));
        });
        break;
    case Made::User:
        what = made.name;
        onServer(serverDatabase, [&](QSqlDatabase& admin) { run(admin, QStringLiteral("DROP USER %1").arg(made.name)); });
        break;
    default:
        return true;
    }
    if (failures.isEmpty())
        return true;
    *error = QStringLiteral("%1: %2").arg(what, failures.join(QStringLiteral("; ")).trimmed());
    return false;
}

bool Installer::install()
{
    const InstallRequest& r = m_request;

    const QString problem = requestProblem();
    if (!problem.isEmpty())
        return fatal(isSqlite(r.driver) ? QStringLiteral("Open Database") : QStringLiteral("Create Database"),
                     failed(problem + QLatin1Char('\n')));
    QSqlDatabase db = connection();
    if (isSqlite(r.driver)) {
        // Another program's file (the wizard asked before installing into it) stays open to those it
        // was open to: its users keep it, as they keep a server's database that the shop joins.
        const ExistingDatabase found = findDatabase();
        const bool othersFile = found.exists && !found.shop;
        QList<std::pair<QString, QFileDevice::Permissions>> changed;
        const QString refusal = othersFile ? QString() : closeSqliteFileToOthers(r.database, &changed);
        for (const auto& [file, mode] : std::as_const(changed))
            m_made.push_back({Made::FileMode, file, {}, mode});
        if (!refusal.isEmpty())
            return fatal(QStringLiteral("Open Database"), failed(refusal));
        // Said once the installation stands: a failed one gives the file its mode back.
        if (!changed.isEmpty())
            m_notice = QStringLiteral("The Kelvarin database %1 could be read or changed by other users.\nIt is now "
                                      "readable and writable by you only.")
                           .arg(r.database);
        // Read before anything opens it: the first open switches the file to WAL mode.
        const QString journal = ShopFile::journalMode(r.database);
        if (journal != QLatin1String("wal"))
            m_journalBefore = journal;
    }

    if (r.create) {
        bool created = false;
        if (isMySql(r.driver))
            created = createMySql(db);
        else if (isPostgreSql(r.driver))
            created = createPostgreSql(db);
        else
            created = createOther(db);
        if (!created)
            return false;
    }

    // From here on the program's own account works.
    setDetails(db, r.database, r.user, r.password);
    QString error;
    if (!DbConnection::reopen(db, &error)) {
        return fatal(QStringLiteral("Open Database"),
                     failed(QStringLiteral("The Kelvarin database could not be opened\non the server using the "
                                           "details provided\n"),
                            error));
    }
    noteSwitchToWal();

    // A database that has the tables already (made by an earlier set-up) gets what it lacks; so does a
    // Kelvarin database the set-up goes on with as it is, which this version's program would not open
    // otherwise.
    if (!upgrade(db))
        return false;

    if (r.restore) {
        if (!restore(db))
            return false;
    } else if (r.create && !loadSampleRows(db)) {
        return false;
    }

    if (r.updateSettings)
        writeSettings();
    return true;
}

template <typename Work> bool Installer::withConnection(const QString& suffix, const QString& database,
                                                        const QString& user, const QString& password, QString* error,
                                                        Work&& work) const
{
    const QString name =
        (m_connectionName.isEmpty() ? QLatin1String(QSqlDatabase::defaultConnection) : m_connectionName) + suffix;
    bool done = false;
    {
        ConnectionParams p;
        p.driver = m_request.driver;
        p.host = m_request.server;
        p.port = m_request.port;
        p.database = database;
        p.user = user;
        p.password = password;
        if (DbConnection::open(p, name, error)) {
            QSqlDatabase db = QSqlDatabase::database(name, false);
            done = work(db);
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(name);
    return done;
}

Installer::ExistingDatabase Installer::findDatabase() const
{
    ExistingDatabase found;
    const InstallRequest& r = m_request;
    if (isSqlite(r.driver)) {
        // Read only: opening it as a database would switch it to WAL mode and make files beside it,
        // which another program's file must not get from a look.
        const QFileInfo file(r.database);
        found.known = true;
        if (!file.exists() || file.size() == 0)
            return found;
        found.openToOthers = bool(file.permissions() & kOthers);
        found.walMode = ShopFile::journalMode(file.absoluteFilePath()) == QLatin1String("wal");
        QStringList tables;
        if (!ShopFile::tables(file.absoluteFilePath(), &tables, &found.error)) {
            found.known = false;
            return found;
        }
        found.tables = int(tables.size());
        found.exists = found.tables > 0;
        // SQLite compares table names without regard to case.
        found.shop = tables.contains(QStringLiteral("SysInfo"), Qt::CaseInsensitive);
        return found;
    }
    const bool my = isMySql(r.driver);
    if (!my && !isPostgreSql(r.driver))
        return found;
    // The database's tables, as each server keeps their names. On PostgreSQL those the program's
    // statements find through the search path, as its account has it (a schema named after the account
    // comes first once it exists), or as the administrator has it while that account is not there.
    const QString tables =
        my ? QStringLiteral("SELECT TABLE_NAME FROM information_schema.TABLES WHERE TABLE_SCHEMA = :db")
           : QStringLiteral("SELECT c.relname FROM %1 AND c.relkind IN ('r', 'p', 'v', 'm', 'f')")
                 .arg(Sql::pgVisibleRelations());
    // A Kelvarin database holds the shop's SysInfo: the table the server means by that name, never
    // another party's that differs from it only in case.
    const auto shopTables = [&](QSqlDatabase& admin) {
        const bool asAccount = !my && admin.transaction() && [&] {
            QSqlQuery role(admin);
            return Sql::exec(role, QStringLiteral("SELECT set_config('role', :account, true)"),
                             {{QStringLiteral("account"), r.user}});
        }();
        if (!my && !asAccount)
            admin.rollback(); // the administrator's own path; a no-op without a transaction
        const Sql::TableNames names(admin);
        QSqlQuery q(admin);
        const bool read = my ? Sql::exec(q, tables, {{QStringLiteral("db"), r.database}}) : Sql::exec(q, tables);
        if (!read)
            found.error = q.lastError().text();
        while (read && q.next()) {
            ++found.tables;
            found.shop = found.shop || names.key(q.value(0).toString()) == names.keyOf(QStringLiteral("SysInfo"));
        }
        q.finish();
        if (asAccount)
            admin.rollback(); // back to the administrator
        return read;
    };
    const auto count = [&](QSqlDatabase& admin, const QString& sql, int* n) {
        QSqlQuery q(admin);
        if (!Sql::exec(q, sql, {{QStringLiteral("db"), r.database}}) || !q.next()) {
            found.error = q.lastError().text();
            return false;
        }
        *n = q.value(0).toInt();
        return true;
    };
    int exists = 0;
    const QString existsSql = my ? QStringLiteral("SELECT COUNT(*) FROM information_schema.SCHEMATA WHERE SCHEMA_NAME = :db")
                                 : QStringLiteral("SELECT COUNT(*) FROM pg_database WHERE datname = :db");
    if (!withConnection(QStringLiteral("-admin"), my ? QString() : QStringLiteral("template1"), r.adminUser,
                        r.adminPassword, &found.error,
                        [&](QSqlDatabase& admin) { return count(admin, existsSql, &exists); }))
        return found;
    found.known = true;
    found.exists = exists > 0;
    if (!found.exists)
        return found;
    // PostgreSQL lists a database's tables only inside it.
    found.known = withConnection(QStringLiteral("-admin"), my ? QString() : r.database, r.adminUser, r.adminPassword,
                                 &found.error, shopTables);
    return found;
}

QString Installer::administratorProblem() const
{
    const InstallRequest& r = m_request;
    const bool my = isMySql(r.driver);
    if (!my && !isPostgreSql(r.driver))
        return QString();
    QString error;
    if (withConnection(QStringLiteral("-admin"), my ? QString() : QStringLiteral("template1"), r.adminUser,
                       r.adminPassword, &error, [](QSqlDatabase&) { return true; }))
        return QString();
    return QStringLiteral("The administrator %1 could not log in to the server %2:\n%3")
        .arg(r.adminUser, SetupCheck::joinServer(r.server, r.port), error.trimmed());
}

// An account that is there already is used as it is, never given another password (another program
// may log in with it): it must log in with the password typed.
bool Installer::existingAccountLogsIn(const QString& database)
{
    const InstallRequest& r = m_request;
    QString error;
    if (withConnection(QStringLiteral("-account"), database, r.user, r.password, &error,
                       [](QSqlDatabase&) { return true; }))
        return true;
    return fatal(QStringLiteral("Create Database"),
                 failed(QStringLiteral("The user %1 exists already on the server, and it could not log in with the "
                                       "password given:\n")
                            .arg(r.user),
                        error));
}

// One statement the installation cannot go on without: its failure ends it with what it was for and
// the server's reason. The statement itself is not shown: it may carry a password, and it tells the
// person nothing the reason does not.
bool Installer::execOrStop(QSqlDatabase& db, const QString& sql, const QString& step)
{
    QSqlQuery q(db);
    if (q.exec(sql))
        return true;
    return stop(step, serverReason(q.lastError()));
}

bool Installer::stop(const QString& step, const QString& reason, const QString& title)
{
    return fatal(title.isEmpty() ? QStringLiteral("Create Database") : title,
                 failed(QStringLiteral("The Kelvarin database could not be created:\n%1\n").arg(step), reason));
}

QString Installer::serverReason(const QSqlError& error)
{
    const QString reason = DbConnection::serverText(error);
    return reason.isEmpty() ? DbConnection::errorText(error) : reason;
}

int Installer::countOf(QSqlDatabase& db, const QString& sql, const Sql::Bindings& values, QString* error)
{
    QSqlQuery q(db);
    if (!Sql::exec(q, sql, values) || !q.next()) {
        *error = q.lastError().text();
        return -1;
    }
    return q.value(0).toInt();
}

bool Installer::createMySql(QSqlDatabase& db)
{
    const InstallRequest& r = m_request;
    setDetails(db, QStringLiteral("mysql"), r.adminUser, r.adminPassword);
    QString error;
    if (!DbConnection::reopen(db, &error)) {
        return fatal(QStringLiteral("Create Database"),
                     failed(QStringLiteral("The Kelvarin database could not be created\nas it was unable to connect "
                                           "to the MySQL\nserver using the details provided\n"),
                            error));
    }

    // The account for local and for remote connections; one that is there already keeps its password.
    QStringList missing;
    for (const QString& host : {QStringLiteral("localhost"), QStringLiteral("%")}) {
        const int n = countOf(db, QStringLiteral("SELECT COUNT(*) FROM mysql.user WHERE User = :user AND Host = :host"),
                              {{QStringLiteral("user"), r.user}, {QStringLiteral("host"), host}}, &error);
        if (n < 0)
            return fatal(QStringLiteral("Create Database"),
                         failed(QStringLiteral("The users of the server could not be read:\n"), error));
        if (n == 0)
            missing << host;
    }
    if (missing.size() < 2 && !existingAccountLogsIn(QString()))
        return false;

    // A database that is there already (the wizard asked before installing into it) is used, and kept
    // whatever happens; one made here goes again if the installation fails.
    const int databases =
        countOf(db, QStringLiteral("SELECT COUNT(*) FROM information_schema.SCHEMATA WHERE SCHEMA_NAME = :db"),
                {{QStringLiteral("db"), r.database}}, &error);
    if (databases < 0)
        return fatal(QStringLiteral("Create Database"),
                     failed(QStringLiteral("The databases of the server could not be read:\n"), error));
    if (databases == 0) {
        if (!execOrStop(db, QStringLiteral("CREATE DATABASE %1").arg(mySqlName(r.database)),
                        QStringLiteral("The database %1 could not be made.").arg(r.database)))
            return false;
        m_made.push_back({Made::Database, mySqlName(r.database)});
    }
    for (const QString& host : {QStringLiteral("localhost"), QStringLiteral("%")}) {
        const QString account = mySqlText(r.user) + QLatin1Char('@') + mySqlText(host);
        if (missing.contains(host)) {
            if (!execOrStop(db, QStringLiteral("CREATE USER %1 IDENTIFIED BY %2").arg(account, mySqlText(r.password)),
                            QStringLiteral("The user %1@%2 could not be made.").arg(r.user, host)))
                return false;
            m_made.push_back({Made::User, account});
        }
        // The grant outlives the database: a failed installation takes it back from a user that stays.
        QStringList before;
        if (!noteGrants(db, account, &before))
            return false;
        if (!execOrStop(
                db,
                QStringLiteral("GRANT ALL PRIVILEGES ON %1.* TO %2 WITH GRANT OPTION")
                    .arg(mySqlGrantDatabase(r.database), account),
                QStringLiteral("The user %1@%2 could not be given the database %3.").arg(r.user, host, r.database)))
            return false;
        m_made.push_back({Made::Grant, account, before});
    }
    QSqlQuery(db).exec(QStringLiteral("flush privileges"));

    setDetails(db, r.database, r.adminUser, r.adminPassword);
    if (!DbConnection::reopen(db, &error)) {
        return fatal(QStringLiteral("Create Database"),
                     failed(QStringLiteral("The Kelvarin database could not be accessed\non the MySQL server using "
                                           "the details provided\n"),
                            error));
    }
    bool complete = false;
    if (!noteTables(db, databases > 0, &complete) || (!complete && !runList(db, Schema::MySqlCmds())))
        return false;
    QSqlQuery(db).exec(QStringLiteral("flush tables"));
    db.close();
    return true;
}

bool Installer::createPostgreSql(QSqlDatabase& db)
{
    const InstallRequest& r = m_request;
    setDetails(db, QStringLiteral("template1"), r.adminUser, r.adminPassword);
    QString error;
    if (!DbConnection::reopen(db, &error)) {
        return fatal(QStringLiteral("Create Database <1>"),
                     failed(QStringLiteral("The Kelvarin database could not be created\nas it was unable to connect "
                                           "to the postgreSQL\nserver using the details provided\n"),
                            error));
    }
    // The password literal below relies on it: without it the installation does not go on.
    if (!execOrStop(db, QStringLiteral("SET standard_conforming_strings = on"),
                    QStringLiteral("The connection to the server could not be set up.")))
        return false;
    const QString user = pgName(r.user);
    const int roles = countOf(db, QStringLiteral("SELECT COUNT(*) FROM pg_roles WHERE rolname = :user"),
                              {{QStringLiteral("user"), r.user}}, &error);
    const int databases = countOf(db, QStringLiteral("SELECT COUNT(*) FROM pg_database WHERE datname = :db"),
                                  {{QStringLiteral("db"), r.database}}, &error);
    if (roles < 0 || databases < 0)
        return fatal(QStringLiteral("Create Database"),
                     failed(QStringLiteral("The users and databases of the server could not be read:\n"), error));
    if (roles > 0) {
        if (!existingAccountLogsIn(QStringLiteral("template1")))
            return false;
    } else {
        if (!execOrStop(db,
                        QStringLiteral("CREATE USER %1 WITH PASSWORD %2 NOCREATEDB NOCREATEROLE ")
                            .arg(user, pgText(r.password)),
                        QStringLiteral("The user %1 could not be made.").arg(r.user)))
            return false;
        m_made.push_back({Made::User, user});
    }
    // A database that is there already (the wizard asked before installing into it) is used, and kept
    // whatever happens; one made here goes again if the installation fails.
    if (databases == 0) {
        if (!execOrStop(db, QStringLiteral("CREATE DATABASE %1 OWNER %2").arg(pgName(r.database), user),
                        QStringLiteral("The database %1 could not be made.").arg(r.database)))
            return false;
        m_made.push_back({Made::Database, pgName(r.database)});
    }
    // The user's privileges on a database that was there, for a failed installation to give back.
    QStringList before;
    if (databases > 0) {
        QSqlQuery q(db);
        q.prepare(QStringLiteral("SELECT a.privilege_type, a.is_grantable FROM pg_database d CROSS JOIN LATERAL "
                                 "aclexplode(COALESCE(d.datacl, acldefault('d', d.datdba))) a WHERE d.datname = :db "
                                 "AND a.grantee = (SELECT oid FROM pg_roles WHERE rolname = :user)"));
        q.bindValue(QStringLiteral(":db"), r.database);
        q.bindValue(QStringLiteral(":user"), r.user);
        if (!q.exec())
            return fatal(QStringLiteral("Create Database"),
                         failed(QStringLiteral("The rights of the user %1 could not be read:\n").arg(r.user),
                                serverReason(q.lastError())));
        while (q.next())
            before << q.value(0).toString() + (q.value(1).toBool() ? QStringLiteral(" GRANTABLE") : QString());
    }
    if (!execOrStop(db, QStringLiteral("GRANT ALL PRIVILEGES ON DATABASE %1 TO %2").arg(pgName(r.database), user),
                    QStringLiteral("The user %1 could not be given the database %2.").arg(r.user, r.database)))
        return false;
    if (databases > 0)
        m_made.push_back({Made::Grant, user, before});

    setDetails(db, r.database, r.adminUser, r.adminPassword);
    if (!DbConnection::reopen(db, &error)) {
        return fatal(QStringLiteral("Create Database"),
                     failed(QStringLiteral("The Kelvarin database could not be accessed\non the postgreSQL server "
                                           "using the details provided\n"),
                            error));
    }
    bool complete = false;
    if (!noteTables(db, databases > 0, &complete))
        return false;
    // The administrator makes the tables and sequences; the program's account, which numbers and writes
    // the rows, becomes their owner before the list's COMMIT, so that a failure takes back all of it.
    const auto giveToUser = [&] {
        const QString step = QStringLiteral("The user %1 could not be given the tables.").arg(r.user);
        for (const Schema::Table& t : Schema::tables()) {
            const QString name = QLatin1String(t.name);
            const QString sequence = Schema::sequenceName(name);
            if (!sequence.isEmpty()
                && !execOrStop(db, QStringLiteral("ALTER SEQUENCE IF EXISTS %1 OWNER TO %2").arg(sequence, user), step))
                return false;
            if (!execOrStop(db, QStringLiteral("ALTER TABLE IF EXISTS %1 OWNER TO %2").arg(name, user), step))
                return false;
        }
        // The mark of a finished update, which the account's update reads and writes.
        if (!execOrStop(db, QStringLiteral("ALTER TABLE IF EXISTS %1 OWNER TO %2")
                                .arg(QLatin1String(UpdateMark::kTable), user), step))
            return false;
        // The kept balances, which the account's writes bring up to date, and the triggers' functions,
        // which a later upgrade may make again.
        for (const Schema::KeptBalance& kept : Schema::keptBalances(DbFamily::PostgreSql)) {
            if (!execOrStop(db, QStringLiteral("ALTER TABLE IF EXISTS %1 OWNER TO %2").arg(kept.table, user), step))
                return false;
            for (const Schema::BalanceTrigger& t : kept.triggers) {
                if (!execOrStop(db, QStringLiteral("ALTER FUNCTION %1() OWNER TO %2").arg(t.name, user), step))
                    return false;
            }
        }
        return true;
    };
    if (!complete && !runList(db, Schema::PgSqlCmds(), giveToUser))
        return false;
    db.close();
    return true;
}

bool Installer::createOther(QSqlDatabase& db)
{
    const InstallRequest& r = m_request;
    QString error;
    if (!isSqlite(r.driver)) {
        Prompt::information(nullptr, QStringLiteral("Create Database"), odbcNotice(r.database, r.adminUser));
        setDetails(db, r.database, r.adminUser, r.adminPassword);
        if (!DbConnection::reopen(db, &error)) {
            return fatal(QStringLiteral("Open Database"),
                         failed(QStringLiteral("The Kelvarin database could not be opened\n"), error));
        }
        if (!runList(db, Schema::PgSqlCmds()))
            return false;
        db.close();
        return true;
    }

    setDetails(db, r.database, r.user, r.password);
    // An empty file there already becomes the database; a failed installation leaves it empty again.
    const bool existed = QFileInfo::exists(r.database);
    const bool held = existed && QFileInfo(r.database).size() > 0;
    if (existed && !held)
        m_made.push_back({Made::FileContent, r.database});
    QStringList files;
    const QString notMade = makePrivateSqliteFile(r.database, &files);
    for (const QString& file : std::as_const(files))
        m_made.push_back({file == r.database ? Made::File : Made::Folder, file});
    if (!notMade.isEmpty() || !DbConnection::reopen(db, &error)) {
        return fatal(QStringLiteral("Create Database"),
                     failed(QStringLiteral("The Kelvarin database could not be created\n"),
                            notMade.isEmpty() ? error : notMade));
    }
    noteSwitchToWal();
    // A file that held something already keeps it: the tables go in as one transaction, and a failure
    // after it drops those made.
    bool complete = false;
    if (!noteTables(db, held, &complete))
        return false;
    if (!complete) {
        SqlTransaction transaction(db);
        if (!runList(db, Schema::SqLiteCmds()))
            return false;
        if (!transaction.commit())
            return stop(QStringLiteral("The database structure could not be stored."), transaction.errorText());
    }
    db.close();
    return true;
}

// The sample rows go only into a database that holds none of the rows they write: on a database that
// exists already they would add a second set of accounts and business details and reset Admin.
bool Installer::loadSampleRows(QSqlDatabase& db)
{
    for (const QString& table : {QStringLiteral("Clients"), QStringLiteral("SysInfo"), QStringLiteral("Personel")}) {
        QSqlQuery q(db);
        if (q.exec(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)) && q.next() && q.value(0).toLongLong() > 0)
            return true;
    }
    const QString step = QStringLiteral("The starting rows could not be stored.");
    SqlTransaction transaction(db);
    for (const QString& sql : Schema::BlankData(DbConnection::family(db))) {
        if (!execOrStop(db, sql, step))
            return false;
    }
    if (!transaction.commit())
        return stop(step, transaction.errorText());
    m_sampleRowsLoaded = true;
    return true;
}

bool Installer::upgrade(QSqlDatabase& db)
{
    const DbFamily family = DbConnection::family(db);
    // MySQL ends the open transaction at each ALTER and CREATE INDEX: there each statement stands alone,
    // and a run cut midway leaves what it did; the next run finishes it (Schema::upgradeStatements).
    std::optional<SqlTransaction> transaction;
    int done = 0; // the statements that stand on their own
    // Asked once the failed transaction is rolled back, in which PostgreSQL would refuse any statement.
    const auto stopped = [&](const QSqlError& failure, bool atCommit = false) {
        if (transaction)
            transaction->rollback();
        const QString reason = serverReason(failure);
        const UpgradeFailure kind = upgradeFailure(failure, DbConnection::answers(db));
        if (kind == UpgradeFailure::Lost && m_request.restore)
            return restoreLost(QStringLiteral(", while the database was brought up to date for its rows%1")
                                   .arg(inBrackets(reason)));
        m_partlyUpgraded = done > 0;
        return fatal(QStringLiteral("Upgrade Database"),
                     upgradeFailed(kind, reason, done > 0, atCommit && kind == UpgradeFailure::Lost));
    };
    QString error;
    // What failed before any statement ran: the catalogue could not be read.
    const auto unread = [&](const QString& reason) {
        QSqlError failure(QString(), reason);
        return stopped(failure);
    };
    // Neither made nor restored into, a database is brought up to date only when it is a Kelvarin one:
    // another program's tables that share a name with the shop's stay as they are. One that holds no
    // shop, or whose tables the account may not read, is not gone on with: nothing is written, the
    // settings included.
    if (!m_request.create && !m_request.restore) {
        Schema::Lacking lacking;
        if (!Schema::lacking(db, &lacking, &error))
            return unread(error);
        if (!lacking.unreadable.isEmpty())
            return fatal(QStringLiteral("Open Database"),
                         Schema::unreadableText(m_request.user, m_request.database, lacking.unreadable)
                             + QStringLiteral("\nNothing was changed in the database, and the settings were not "
                                              "written.\nThen press Next again."));
        if (lacking.tables.contains(QStringLiteral("SysInfo")))
            return fatal(QStringLiteral("Open Database"), noShopText(lacking.tables));
    }
    QStringList statements;
    if (!Schema::upgradeStatements(db, &statements, &error))
        return unread(error.section(QLatin1Char('\n'), 0, 0)); // not the statement
    if (statements.isEmpty())
        return true;
    setStage(QStringLiteral("Upgrading Database Structure"));
    if (family != DbFamily::MySql)
        transaction.emplace(db);
    for (const QString& sql : std::as_const(statements)) {
        QCoreApplication::processEvents();
        if (m_progress)
            m_progress->upgradeStatement(sql);
        QSqlQuery q(db);
        if (!q.exec(sql))
            return stopped(q.lastError()); // the guard rolls the whole upgrade back where it can
        if (!transaction)
            ++done;
    }
    if (transaction && !transaction->commit())
        return stopped(transaction->sqlError(), true);
    m_upgraded = true;
    return true;
}

Installer::UpgradeFailure Installer::upgradeFailure(const QSqlError& failure, bool answers)
{
    if (!answers)
        return UpgradeFailure::Lost;
    // The server's own limits on a statement's time, and on its wait for a lock: MariaDB's
    // max_statement_time and MySQL's max_execution_time, their lock waits; PostgreSQL's statement and
    // lock time-outs (57014 is also a statement cancelled by the administrator).
    static const QStringList kTimeLimits = {QStringLiteral("1969"), QStringLiteral("3024"), QStringLiteral("1205"),
                                            QStringLiteral("57014"), QStringLiteral("55P03")};
    // A right the account lacks: on a table, a column or the database, or to make a trigger while the
    // server logs changes; PostgreSQL's insufficient privilege (changing a table it does not own).
    static const QStringList kRights = {QStringLiteral("1142"), QStringLiteral("1143"), QStringLiteral("1044"),
                                        QStringLiteral("1227"), QStringLiteral("1419"), QStringLiteral("42501")};
    const QString code = failure.nativeErrorCode();
    if (kTimeLimits.contains(code))
        return UpgradeFailure::TimeLimit;
    if (kRights.contains(code))
        return UpgradeFailure::Right;
    return UpgradeFailure::Refused;
}

QString Installer::upgradeFailed(UpgradeFailure kind, const QString& reason, bool partly, bool atCommit) const
{
    const QString why = inBrackets(reason);
    QString cause;
    switch (kind) {
    case UpgradeFailure::Lost:
        cause = QStringLiteral("The connection to the database was lost while it was brought up to date%1.").arg(why);
        break;
    case UpgradeFailure::TimeLimit:
        cause = QStringLiteral("The database server stopped a step of the update at its time limit%1.").arg(why);
        break;
    case UpgradeFailure::Right:
        cause = QStringLiteral("The user %1 may not change the tables of the database %2%3.")
                    .arg(m_request.user, m_request.database, why);
        break;
    case UpgradeFailure::Refused:
        cause = QStringLiteral("The database server refused a step of the update%1.").arg(why);
        break;
    }
    const QString state =
        atCommit ? QStringLiteral("The database is as it was, unless the update reached the server in full just "
                                  "before the connection ended.")
        : partly ? QStringLiteral("The database is partly brought up to date: the steps done before stay, and no "
                                  "till opens on it until its update is finished.")
                 : QStringLiteral("The database is as it was: nothing of the update was kept.");
    QString next;
    switch (kind) {
    case UpgradeFailure::Lost:
    case UpgradeFailure::TimeLimit:
        next = QStringLiteral("Run the set-up again once the database server answers (after a time limit, when it "
                              "is less busy or gives the step more time): it finishes the update.");
        break;
    case UpgradeFailure::Right:
        next = DbConnection::familyOfDriver(m_request.driver) == DbFamily::PostgreSql
                   ? QStringLiteral("Let that user change the tables (make it their owner), or go back and name a "
                                    "user that may, and press Next again: the set-up finishes the update.")
                   : QStringLiteral("Let that user change the tables (the rights ALTER, CREATE, DROP, INDEX and "
                                    "TRIGGER on the database), or go back and name a user that may, and press Next "
                                    "again: the set-up finishes the update.");
        break;
    case UpgradeFailure::Refused:
        next = QStringLiteral("Once what the server names is put right, press Next again: the set-up finishes the "
                              "update.");
        break;
    }
    return QStringLiteral("The Kelvarin database could not be brought up to date.\n%1\n%2\n%3").arg(cause, state, next);
}

QString Installer::noShopText(const QStringList& lacks) const
{
    return QStringLiteral("The database %1 holds no Kelvarin shop: it lacks %2 of the shop's %3 own tables, SysInfo "
                          "among them, so there is nothing of Kelvarin in it to go on with.\nNothing was installed or changed in it, and the "
                          "settings were not written.\nGo back and choose the shop's database, or tick \"Create the "
                          "Kelvarin Database\" to install Kelvarin into this one.")
        .arg(m_request.database, QString::number(lacks.size()), QString::number(Schema::tables().size()));
}

bool Installer::restoreLost(const QString& detail, const QString& tail)
{
    return fatal(QStringLiteral("Restore Database"),
                 QStringLiteral("The Kelvarin database could not be restored.\nThe connection to the database was "
                                "lost during the restore%1.\n%2\nCheck the database server and try again.")
                     .arg(detail, tail.isEmpty() ? QStringLiteral("Nothing was restored.") : tail));
}

bool Installer::restore(QSqlDatabase& db)
{
    const QString fileName = m_request.backupFile;
    QFile file(fileName);
    const auto unreadable = [&] {
        return failed(QStringLiteral("The Kelvarin database could not be restored.\nYour backup %1 could not be "
                                     "read.\n")
                          .arg(fileName),
                      file.errorString());
    };
    if (!file.open(QIODevice::ReadOnly))
        return fatal(QStringLiteral("Restore Database"), unreadable());

    // First pass: the number of lines, for the progress bar. The last line may lack its line end.
    setStage(QStringLiteral("Analysing backup %1").arg(fileName));
    int lines = 0;
    char last = '\n';
    while (!file.atEnd()) {
        const QByteArray chunk = file.read(1 << 20);
        if (chunk.isEmpty())
            break;
        lines += int(chunk.count('\n'));
        last = chunk.back();
    }
    if (last != '\n')
        ++lines;
    if (file.error() != QFileDevice::NoError || !file.seek(0))
        return fatal(QStringLiteral("Restore Database"), unreadable());

    setStage(QStringLiteral("Populating Database with backup %1").arg(fileName));
    setTotal(lines);

    // One transaction for the whole restore; on PostgreSQL, where a failing statement would abort the
    // transaction, each line has its own savepoint, so a bad line costs only itself.
    const DbFamily family = DbConnection::family(db);
    SqlTransaction transaction(db);
    const bool savepoints = transaction.isActive() && family == DbFamily::PostgreSql;

    // Lines are held one at a time and never longer than a row can be.
    Backup::LineReader reader(&file);
    int done = 0;
    qint64 statementLines = 0; // lines other than blank ones and the end mark
    qint64 rowLines = 0;       // of those, the ones that store a row of a table
    qint64 stored = 0;         // of those, the ones the database took
    qint64 notRows = 0;
    qint64 markedRows = -1;    // the count of the end mark when it is the last line
    QHash<QString, qint64> given; // what the counters of printed numbers had given, by table
    PassedOver skipped;           // lines that store no row
    PassedOver countersSkipped;   // counter lines that carry no counter
    // The columns an earlier version did not keep (a journal's waiter, a counter's link), and which of
    // them rows came without: filled once all rows are in, as the upgrade fills them.
    const std::vector<Schema::FilledColumn> fillable = Schema::filledColumns(family);
    std::vector<bool> lacking(fillable.size(), false);
    // Nothing of the file is kept: the box says why. A step that failed on the database (`lostAt` says
    // what it was at) is the restore's lost connection when the connection no longer answers, whatever
    // the step itself could say; asked once the transaction is rolled back, in which PostgreSQL refuses
    // every statement.
    const auto giveUp = [&](const QString& text, const QString& lostAt = QString(), const QString& tail = QString()) {
        m_failures += int(skipped.count() + countersSkipped.count());
        m_largestBackupChunk = reader.largestHeld();
        transaction.rollback();
        if (!lostAt.isEmpty() && !DbConnection::answers(db))
            return restoreLost(lostAt, tail);
        return fatal(QStringLiteral("Restore Database"), text);
    };

    for (;;) {
        QByteArrayView bytes;
        const Backup::LineReader::Result result = reader.next(&bytes);
        if (result == Backup::LineReader::Result::End)
            break;
        // A backup that cannot be read to its end restores nothing: the transaction rolls back.
        if (result == Backup::LineReader::Result::Error) {
            transaction.rollback();
            return fatal(QStringLiteral("Restore Database"), unreadable());
        }
        const int lineNumber = done + 1;
        setProgress(done++);
        QCoreApplication::processEvents();

        const bool tooLong = result == Backup::LineReader::Result::TooLong;
        QString line;
        if (!tooLong) {
            while (bytes.endsWith('\r'))
                bytes.chop(1);
            line = QString::fromUtf8(bytes);
            if (line.trimmed().isEmpty())
                continue;
            qint64 rows = 0;
            if (BackupMark::read(line, &rows)) {
                markedRows = rows;
                continue;
            }
            // Not a row, and not counted as one by the mark, which still has to follow. A counter line
            // the restore cannot take leaves its counter to go on past the highest key stored.
            QString counter;
            QString why;
            qint64 number = 0;
            switch (BackupMark::readCounter(line, &counter, &number, &why)) {
            case BackupMark::CounterRead::Taken:
                given[counter] = qMax(given.value(counter), number);
                markedRows = -1;
                continue;
            case BackupMark::CounterRead::Refused:
                countersSkipped.add(lineNumber, why, line);
                markedRows = -1;
                continue;
            case BackupMark::CounterRead::NotCounter:
                break;
            }
        }
        markedRows = -1;
        ++statementLines;

        Backup::Row row;
        if (tooLong || !Backup::parseLine(line, &row)) {
            skipped.add(lineNumber,
                        tooLong ? QStringLiteral("it is longer than any row of a backup.")
                                : QStringLiteral("it does not store a row of a Kelvarin table."),
                        line);
            // Mostly lines that are no rows: this file is not a backup, and nothing of it is kept.
            if (++notRows >= kStopAfter && notRows > rowLines)
                return giveUp(QStringLiteral("The Kelvarin database could not be restored.\nYour backup %1 is not a "
                                             "Kelvarin backup: %2 of its first %3 lines do not store a row of a "
                                             "Kelvarin table.\nThe restore stopped and nothing was restored.\n%4")
                                  .arg(fileName, QString::number(notRows), QString::number(statementLines), kTryAgain));
            continue;
        }
        ++rowLines;
        for (size_t i = 0; i < fillable.size(); ++i) {
            if (fillable[i].table == QLatin1String(row.table->name) && !row.columns.contains(fillable[i].column))
                lacking[i] = true;
        }
        const Backup::Statement statement = Backup::statementFor(family, row);
        if (savepoints)
            QSqlQuery(db).exec(QStringLiteral("SAVEPOINT restore_line"));
        QSqlQuery q(db);
        if (Sql::exec(q, statement.sql, statement.values)) {
            if (savepoints)
                QSqlQuery(db).exec(QStringLiteral("RELEASE SAVEPOINT restore_line"));
            ++stored;
            continue;
        }
        const QSqlError error = q.lastError();
        if (savepoints)
            QSqlQuery(db).exec(QStringLiteral("ROLLBACK TO SAVEPOINT restore_line"));
        skipped.add(lineNumber, QStringLiteral("the database refused it: %1").arg(DbConnection::serverText(error)),
                    line);
    }
    file.close();
    m_largestBackupChunk = reader.largestHeld();

    for (size_t i = 0; i < fillable.size(); ++i) {
        if (!lacking[i])
            continue;
        for (const QString& sql : fillable[i].fillSql) {
            QSqlQuery q(db);
            if (!q.exec(sql))
                skipped.add(0,
                            QStringLiteral("%1 could not be filled: %2")
                                .arg(fillable[i].what, DbConnection::serverText(q.lastError())),
                            QString());
        }
    }

    // A file that stored no row of the shop, or left it without its details or staff, would leave a
    // shop nobody can log in to: nothing of it is kept, and the step fails as any other.
    QString uncounted;
    const QString notAShop = notAShopBackup(db, stored, statementLines, &uncounted);
    if (!uncounted.isEmpty()) {
        const QString unchecked =
            QStringLiteral("%1, so whether your backup %2 holds a shop could not be checked").arg(uncounted, fileName);
        return giveUp(QStringLiteral("The Kelvarin database could not be restored.\nThe database failed: %1.\n"
                                     "Nothing was restored.\nCheck the database server and try again.")
                          .arg(unchecked),
                      QStringLiteral(": ") + unchecked);
    }
    if (!notAShop.isEmpty()) {
        QString text = QStringLiteral("The Kelvarin database could not be restored.\nYour backup %1 is not a Kelvarin "
                                      "backup: %2\n")
                           .arg(fileName, notAShop);
        if (stored == 0 && skipped.count() > 0)
            text += skipped.named() + QLatin1Char('\n');
        return giveUp(text + QStringLiteral("Nothing was restored.\n") + kTryAgain);
    }

    // A shop that could number no new receipt or bill is no shop to switch to.
    restoreStep(InstallProgress::RestoreStep::ReadHighest);
    QString unread;
    QString reason;
    const QString full = counterAtTop(db, &unread, &reason);
    if (!full.isEmpty())
        return giveUp(QStringLiteral("The Kelvarin database could not be restored.\nYour backup %1 %2\nNothing was "
                                     "restored.\n%3")
                          .arg(fileName, full, kTryAgain),
                      unread.isEmpty() ? QString()
                                       : QStringLiteral(": %1 could not be read%2").arg(unread, inBrackets(reason)));

    // The counters go on past the restored rows in the restore's own transaction where they can: MySQL
    // ends a transaction at an ALTER TABLE, and sets them after it.
    const bool countersInTransaction = family != DbFamily::MySql;
    if (countersInTransaction) {
        restoreStep(InstallProgress::RestoreStep::SetNumbering);
        const QList<CounterNotSet> notSet = resetCounters(db, given);
        if (!notSet.isEmpty()) {
            const QString what = QStringLiteral("numbering of new %1 could not be set past the restored ones")
                                     .arg(numberedRows(notSet.first().table));
            return giveUp(QStringLiteral("The Kelvarin database could not be restored.\nThe %1; the database refused "
                                         "it: %2\nNothing was restored.\n%3")
                              .arg(what, notSet.first().reason, kTryAgain),
                          QStringLiteral(": the %1%2").arg(what, inBrackets(notSet.first().reason)));
        }
    }

    restoreStep(InstallProgress::RestoreStep::Commit);
    if (transaction.isActive() && !transaction.commit()) {
        // A session that ends before the commit reaches the server keeps nothing of the restore; one that
        // ends as the commit is answered may have kept it all.
        return giveUp(QStringLiteral("The Kelvarin database could not be restored.\n%1\n%2")
                          .arg(transaction.errorText(), kTryAgain),
                      QStringLiteral(", as its rows were stored for good%1")
                          .arg(inBrackets(serverReason(transaction.sqlError()))),
                      QStringLiteral("The database keeps none of them unless the commit reached it before the "
                                     "connection ended: check what it holds before you use it."));
    }
    // Where a counter could not be set, the server numbers on past the highest stored itself. The rows
    // are stored by then: a connection lost here is named as such, and the restore stands.
    QStringList countersNotSet;
    if (!countersInTransaction) {
        restoreStep(InstallProgress::RestoreStep::SetNumbering);
        const QList<CounterNotSet> notSet = resetCounters(db, given);
        const bool lost = !notSet.isEmpty() && !DbConnection::answers(db);
        for (const CounterNotSet& counter : notSet)
            countersNotSet << QStringLiteral("The numbering of new %1 could not be set past what the backup had "
                                             "given, so they are numbered on past the highest stored; %2")
                                  .arg(numberedRows(counter.table),
                                       lost ? QStringLiteral("the connection to the database was lost%1")
                                                  .arg(inBrackets(counter.reason))
                                            : QStringLiteral("the database refused it: %1").arg(counter.reason));
    }
    setProgress(done);

    // One box for all that went wrong: whether the backup is whole, and the lines it lost.
    QStringList problems;
    if (markedRows < 0) {
        problems << QStringLiteral("The backup %1 may be incomplete: it does not end with the mark that closes "
                                   "every backup, so it may have been cut short. Check the restored data before "
                                   "you use it.")
                        .arg(fileName);
    } else if (markedRows != statementLines) {
        problems << QStringLiteral("The backup %1 may be incomplete: its end mark counts %2 rows, but it holds %3. "
                                   "Check the restored data before you use it.")
                        .arg(fileName, QString::number(markedRows), QString::number(statementLines));
    }
    if (skipped.count() > 0) {
        problems << QStringLiteral("%1 of %2 lines of the backup were skipped:\n%3")
                        .arg(QString::number(skipped.count()), QString::number(statementLines), skipped.named());
    }
    if (countersSkipped.count() > 0) {
        problems << (countersSkipped.count() == 1
                         ? QStringLiteral("1 counter line of the backup was not taken: the numbers it would carry go "
                                          "on past the highest stored.\n")
                         : QStringLiteral("%1 counter lines of the backup were not taken: the numbers they would "
                                          "carry go on past the highest stored.\n")
                               .arg(countersSkipped.count())) +
                        countersSkipped.named();
    }
    problems << countersNotSet;
    m_failures += int(skipped.count() + countersSkipped.count() + countersNotSet.size());
    m_restoreIncomplete = markedRows != statementLines;
    if (!problems.isEmpty())
        Prompt::warning(nullptr, QStringLiteral("Restore Database"), problems.join(QStringLiteral("\n\n")));
    return true;
}

QString Installer::counterAtTop(QSqlDatabase& db, QString* unread, QString* reason)
{
    unread->clear();
    reason->clear();
    for (const QString& table : BackupMark::counterTables()) {
        const Schema::Table* known = Schema::table(table);
        const QString key = known ? Backup::keyColumns(*known).value(0) : QString();
        QSqlQuery q(db);
        if (key.isEmpty() || !q.exec(QStringLiteral("SELECT COALESCE(MAX(%1), 0) FROM %2").arg(key, table)) ||
            !q.next()) {
            *unread = QStringLiteral("the highest %1 number").arg(BackupMark::counterNoun(table));
            *reason = DbConnection::serverText(q.lastError());
            return QStringLiteral("could not be checked: %1 could not be read: %2").arg(*unread, *reason);
        }
        const qint64 highest = q.value(0).toLongLong();
        if (highest >= BackupMark::kHighestKey)
            return QStringLiteral("holds a %1 numbered %2; a %1 is numbered up to %3, so the restored shop could "
                                  "number no new one.")
                .arg(BackupMark::counterNoun(table), QString::number(highest),
                     QString::number(BackupMark::kHighestKey));
    }
    return QString();
}

QString Installer::notAShopBackup(QSqlDatabase& db, qint64 stored, qint64 lines, QString* uncounted)
{
    uncounted->clear();
    if (stored == 0 && lines == 0)
        return QStringLiteral("it holds no row of a Kelvarin table.");
    QStringList missing;
    for (const QString& table : {QStringLiteral("SysInfo"), QStringLiteral("Personel")}) {
        QSqlQuery q(db);
        // A count that failed says nothing about the backup: the rows may all be there, or every line
        // may have failed for the connection that failed here.
        if (!q.exec(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)) || !q.next()) {
            const QString reason = DbConnection::serverText(q.lastError());
            *uncounted = reason.isEmpty()
                             ? QStringLiteral("the rows of %1 could not be counted").arg(table)
                             : QStringLiteral("the rows of %1 could not be counted (%2)").arg(table, reason);
            return QString();
        }
        if (q.value(0).toLongLong() == 0)
            missing << table;
    }
    if (stored == 0)
        return QStringLiteral("none of its %1 line(s) stored a row of a Kelvarin table.").arg(lines);
    if (missing.isEmpty())
        return QString();
    return QStringLiteral("it holds no row of %1, without which nobody can log in to the shop.")
        .arg(missing.join(QStringLiteral(" and ")));
}

// Restored rows bring their own keys; the counters must number new rows after them, and after the
// numbers a counter had given where the backup was taken (`given`, by table): a printed receipt taken
// back since left no row, and its number is not given again.
QList<Installer::CounterNotSet> Installer::resetCounters(QSqlDatabase& db, const QHash<QString, qint64>& given)
{
    const DbFamily family = DbConnection::family(db);
    // In a transaction (all but MySQL) the first that fails ends it; on MySQL each stands alone.
    const bool firstEnds = family != DbFamily::MySql;
    QList<CounterNotSet> notSet;
    const auto run = [&](const QString& table, const QString& sql) {
        QSqlQuery q(db);
        if (q.exec(sql))
            return true;
        notSet.append({table, DbConnection::serverText(q.lastError())});
        return false;
    };
    if (family == DbFamily::PostgreSql) {
        for (const Schema::Table& t : Schema::tables()) {
            const QString sql = Backup::sequenceResetSql(t, given.value(QLatin1String(t.name)));
            if (!sql.isEmpty() && !run(QLatin1String(t.name), sql))
                break;
        }
        return notSet;
    }
    // MySQL and SQLite count on from the highest key stored themselves; Journal's keys also live on in
    // its archive.
    QHash<QString, qint64> highest = given;
    QSqlQuery q(db);
    if (q.exec(QStringLiteral("SELECT COALESCE(MAX(Id), 0) FROM JournalArchive")) && q.next())
        highest[QStringLiteral("Journal")] = qMax(highest.value(QStringLiteral("Journal")), q.value(0).toLongLong());
    q.finish();
    for (const Schema::Table& t : Schema::tables()) {
        const QString table = QLatin1String(t.name);
        qint64 now = 0;
        if (highest.value(table) <= 0 || (Sql::counterGiven(db, q, table, &now) && now >= highest.value(table)))
            continue;
        for (const QString& sql : Backup::counterResetSql(family, table, highest.value(table))) {
            if (!run(table, sql))
                break;
        }
        if (firstEnds && !notSet.isEmpty())
            break;
    }
    return notSet;
}

void Installer::writeSettings()
{
    QSettings* store = settings;
    QSettings* own = nullptr;
    if (!store)
        store = own = Settings::open();
    store->setValue(QStringLiteral("/Global/DBServer"), m_request.server);
    store->setValue(QStringLiteral("/Global/DBDriver"), m_request.driver);
    store->setValue(QStringLiteral("/Global/DBName"), m_request.database);
    store->setValue(QStringLiteral("/Global/DBUser"), m_request.user);
    store->setValue(QStringLiteral("/Global/DBPassword"), m_request.password);
    // The port typed with the server; none: the driver's own, so no port of an earlier set-up stays.
    if (m_request.port > 0 && !isSqlite(m_request.driver))
        store->setValue(QStringLiteral("/Global/DBPport"), m_request.port);
    else
        store->remove(QStringLiteral("/Global/DBPport"));
    // The file holds the database password.
    Settings::secure(store);
    delete own;
}
