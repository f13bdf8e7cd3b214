#pragma once

// What the set-up wizard's tests share: the test servers, the administrator's connection to them,
// throw-away names, and the program's own view of the database the settings name.

#include "TestDatabase.h"

#include "GuiInstall.h"
#include "core/DbConnection.h"
#include "core/Settings.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>
#include <QWizardPage>

#include <memory>

namespace wizardtest {

struct Server {
    QString host;
    int port = -1;
    QString adminUser;
    QString adminPassword;
};

// The test server of a backend from the environment; the reason when there is none.
inline QString serverOf(Backend backend, Server* server)
{
    if (backend == Backend::Sqlite)
        return QString();
    const QString prefix = backend == Backend::MariaDb ? QStringLiteral("TEST_MYSQL_") : QStringLiteral("TEST_PG_");
    server->host = qEnvironmentVariable(qPrintable(prefix + QStringLiteral("HOST")));
    if (server->host.isEmpty())
        return prefix + QStringLiteral("HOST is not set");
    server->port = qEnvironmentVariableIntValue(qPrintable(prefix + QStringLiteral("PORT")));
    server->adminUser = qEnvironmentVariable(qPrintable(prefix + QStringLiteral("USER")));
    server->adminPassword = qEnvironmentVariable(qPrintable(prefix + QStringLiteral("PASSWORD")));
    return QString();
}

#define KELVARIN_SERVER(server, backend)                                                                               \
    Server server;                                                                                                     \
    do {                                                                                                               \
        const QString why = serverOf(backend, &server);                                                                \
        if (!why.isEmpty()) {                                                                                          \
            if (!qEnvironmentVariableIsEmpty("KELVARIN_REQUIRE_BACKENDS"))                                             \
                QFAIL(qPrintable(why));                                                                                \
            QSKIP(qPrintable(why));                                                                                    \
        }                                                                                                              \
    } while (false)

inline QString myName(QString name)
{
    return QLatin1Char('`') + name.replace(QLatin1Char('`'), QLatin1String("``")) + QLatin1Char('`');
}

inline QString myText(QString text)
{
    return QLatin1Char('\'') + text.replace(QLatin1Char('\''), QLatin1String("''")) + QLatin1Char('\'');
}

inline QString pgName(QString name)
{
    return QLatin1Char('"') + name.replace(QLatin1Char('"'), QLatin1String("\"\"")) + QLatin1Char('"');
}

// Runs `work` on an administrator's connection to the server (to `database`, or to the server's own).
template <typename F> bool asAdmin(Backend backend, const Server& server, const QString& database, F&& work)
{
    const QString name = QStringLiteral("admin-") + QUuid::createUuid().toString(QUuid::Id128);
    bool opened = false;
    {
        const bool my = backend == Backend::MariaDb;
        QSqlDatabase admin = QSqlDatabase::addDatabase(my ? QStringLiteral("QMYSQL") : QStringLiteral("QPSQL"), name);
        admin.setHostName(server.host);
        admin.setPort(server.port);
        admin.setUserName(server.adminUser);
        admin.setPassword(server.adminPassword);
        admin.setDatabaseName(!database.isEmpty() ? database : my ? QString() : QStringLiteral("postgres"));
        opened = admin.open();
        if (opened) {
            work(admin);
            admin.close();
        }
    }
    QSqlDatabase::removeDatabase(name);
    return opened;
}

// Drops the database and the account an installation made on a test server, whatever the outcome.
class DropAfterwards
{
public:
    DropAfterwards(Backend backend, const Server& server, const QString& database, const QString& user)
        : m_backend(backend)
        , m_server(server)
        , m_database(database)
        , m_user(user)
    {
    }
    ~DropAfterwards()
    {
        asAdmin(m_backend, m_server, QString(), [this](QSqlDatabase& admin) {
            QSqlQuery q(admin);
            if (m_backend == Backend::MariaDb) {
                q.exec(QStringLiteral("DROP DATABASE IF EXISTS %1").arg(myName(m_database)));
                q.exec(QStringLiteral("DROP USER IF EXISTS %1@'localhost'").arg(myText(m_user)));
                q.exec(QStringLiteral("DROP USER IF EXISTS %1@'%'").arg(myText(m_user)));
            } else {
                q.exec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(pgName(m_database)));
                q.exec(QStringLiteral("DROP ROLE IF EXISTS %1").arg(pgName(m_user)));
            }
        });
    }

private:
    Backend m_backend;
    Server m_server;
    QString m_database;
    QString m_user;
};

// What makes a login account on the server, for local and remote connections on MariaDB.
inline QStringList makeUserSql(Backend backend, const QString& user, const QString& password)
{
    if (backend == Backend::PostgreSql)
        return {QStringLiteral("CREATE ROLE %1 LOGIN PASSWORD %2").arg(pgName(user), myText(password))};
    QStringList made;
    for (const char* host : {"localhost", "%"})
        made << QStringLiteral("CREATE USER %1@'%2' IDENTIFIED BY %3").arg(myText(user), QLatin1String(host), myText(password));
    return made;
}

inline QString freshName(const char* prefix)
{
    return QString::fromUtf8(prefix) + QUuid::createUuid().toString(QUuid::Id128).left(10);
}

inline const char* radioOf(Backend backend)
{
    return backend == Backend::MariaDb ? "RadioButton1" : backend == Backend::PostgreSql ? "RadioButton2" : "RadioButton4";
}

// Opens the database the settings name, as the program does at its start.
inline bool openAsTheProgram(const QString& connectionName, QString* error)
{
    ConnectionParams p;
    p.driver = settings->value(QStringLiteral("/Global/DBDriver")).toString();
    p.host = settings->value(QStringLiteral("/Global/DBServer")).toString();
    p.database = settings->value(QStringLiteral("/Global/DBName")).toString();
    p.user = settings->value(QStringLiteral("/Global/DBUser")).toString();
    p.password = settings->value(QStringLiteral("/Global/DBPassword")).toString();
    p.port = Settings::number(QStringLiteral("/Global/DBPport"), -1);
    return DbConnection::open(p, connectionName, error);
}

// The sample accounts that the program's account reads in the database the settings name; -1 with the
// reason when it cannot.
inline int clientsSeenByTheProgram(QString* error)
{
    const QString name = QStringLiteral("program");
    int clients = -1;
    if (openAsTheProgram(name, error)) {
        QSqlQuery q(QSqlDatabase::database(name, false));
        if (q.exec(QStringLiteral("SELECT COUNT(*) FROM Clients")) && q.next())
            clients = q.value(0).toInt();
        else
            *error = q.lastError().text();
    }
    QSqlDatabase::database(name, false).close();
    QSqlDatabase::removeDatabase(name);
    return clients;
}

// Runs `sql` in the SQLite file `path` (made when not there) and returns what the first column of
// each row reads, joined by "|".
inline QStringList inSqliteFile(const QString& path, const QStringList& sql)
{
    const QString name = QStringLiteral("sqlite-file");
    QStringList read;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        if (!db.open())
            read << db.lastError().text();
        for (const QString& statement : sql) {
            QSqlQuery q(db);
            if (!q.exec(statement))
                read << q.lastError().text();
            while (q.isSelect() && q.next())
                read << q.value(0).toString();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return read;
}

// An SQLite file's journal as the next program to open it finds it: the mode its header keeps (WAL,
// or a rollback journal whose kind the program chooses) and the files SQLite keeps beside it.
inline QStringList journalOf(const QString& path)
{
    QFile file(path);
    const QByteArray head = file.open(QIODevice::ReadOnly) ? file.read(20) : QByteArray();
    const auto both = [&](char version) {
        return head.size() == 20 && head.at(18) == version && head.at(19) == version;
    };
    QStringList found{both(2)   ? QStringLiteral("header: WAL")
                      : both(1) ? QStringLiteral("header: rollback journal")
                                : QStringLiteral("header: ") + QString::fromLatin1(head.toHex())};
    for (const char* suffix : {"-journal", "-wal", "-shm"}) {
        const QFileInfo beside(path + QLatin1String(suffix));
        found << QStringLiteral("%1: %2").arg(QLatin1String(suffix), !beside.exists() ? QStringLiteral("not there")
                                                                     : beside.size() == 0
                                                                         ? QStringLiteral("empty")
                                                                         : QStringLiteral("holds bytes"));
    }
    return found;
}

// The wizard under test and a folder of the test's own, fresh for each test function, with the
// settings store the wizard reads and writes.
class WizardFixture
{
protected:
    void startFixture()
    {
        settings = Settings::open();
        m_dir = std::make_unique<QTemporaryDir>();
    }
    void endFixture()
    {
        m_wizard.reset();
        if (QSqlDatabase::contains(QLatin1String(QSqlDatabase::defaultConnection)))
            QSqlDatabase::removeDatabase(QLatin1String(QSqlDatabase::defaultConnection));
        settings->clear();
        settings->sync();
        delete settings;
        settings = nullptr;
        m_dir.reset();
    }
    template <typename T> T* child(const char* name) const
    {
        T* found = m_wizard ? m_wizard->findChild<T*>(QLatin1String(name)) : nullptr;
        if (!found)
            qFatal("The wizard has no %s named %s", T::staticMetaObject.className(), name);
        return found;
    }
    QString pageName() const
    {
        return m_wizard->currentPage() ? m_wizard->currentPage()->objectName() : QString();
    }

    std::unique_ptr<GUIInstall> m_wizard;
    std::unique_ptr<QTemporaryDir> m_dir;
};

} // namespace wizardtest
