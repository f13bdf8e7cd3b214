#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <vector>

#include "core/SqlDialect.h"

class QSqlError;

// What the set-up wizard asks the installation to do, taken from its fields.
struct InstallRequest {
    QString driver;             // the radio's text: "QMYSQL3", "QPSQL7", "QSQLITE", "QSQLITE3", "QODBC3", "QTDS7"
    QString server;             // DBServerEdit without its port: the host name or address
    QString database;           // DBNameEdit: database name, SQLite file path or ODBC DSN
    QString user;               // DBUserEdit: the account the program will use
    QString password;           // DBPasswordEdit
    QString adminUser;          // LineEdit2
    QString adminPassword;      // LineEdit3
    int port = -1;              // the port given in DBServerEdit ("host:port"), else -1: the driver's port
    bool create = true;         // CheckBox1 "Create the Kelvarin Database"
    bool updateSettings = true; // CheckBox2 "Update  configuration files"
    bool restore = false;       // checkBox3 "Restore data from backup"
    QString backupFile;
};

// Where the installation shows how far it got (the wizard's TextLabel1_2 and ProgressBar1).
class InstallProgress
{
public:
    virtual ~InstallProgress() = default;
    virtual void setStage(const QString& text) = 0;
    virtual void setTotal(int total) = 0;
    virtual void setProgress(int done) = 0;
};

// The work of the wizard's Progress page: creates the database, its user and tables, restores a
// backup or loads the sample rows, and writes the connection settings. Boxes go through the prompt
// facility. Works on the connection `connectionName` (the default connection in the wizard), whose
// details it changes as it goes and leaves open on success.
class Installer
{
public:
    Installer(InstallRequest request, InstallProgress* progress, const QString& connectionName = QString());

    // Where a new SQLite database goes unless the user picks another file: a folder of the user's own
    // ($HOME/.Ondrema/Kelvarin), never a shared one such as the temporary folder.
    static QString defaultSqliteFile();

    // True when the database is ready. False after a fatal error, which has been shown already with
    // the server's or the system's reason; the wizard then stays open with what was typed, and what
    // this installation made (a database, its users, an SQLite file and its folders) is gone again.
    // What was there before is never removed.
    bool run();

    // A server database as the administrator sees it, before anything is installed.
    struct ExistingDatabase {
        bool known = false;  // the administrator could look (else `error` says why)
        bool exists = false;
        int tables = 0;      // the tables it holds
        bool shop = false;   // one of them is the shop's SysInfo: a Kelvarin database
        QString error;
    };
    // MariaDB/MySQL and PostgreSQL only; for other drivers nothing is known.
    ExistingDatabase findDatabase() const;

    // Why the administrator cannot log in to the server (MariaDB/MySQL and PostgreSQL), with the
    // server's reason; empty when the administrator can, and for other drivers.
    QString administratorProblem() const;

    // Why the request's names cannot be used (the same checks as the wizard's pages), empty when they can.
    QString requestProblem() const;

    // The number of statements of a list that failed (each shown in a warning box) and of backup lines
    // that were skipped (counted in one box at the end of the restore).
    int failures() const { return m_failures; }
    // Whether the restored backup lacked its end mark, or held another number of lines than the mark
    // counts: it may have been cut short.
    bool restoreIncomplete() const { return m_restoreIncomplete; }
    // The most bytes of the backup file that the restore held at once.
    qsizetype largestBackupChunk() const { return m_largestBackupChunk; }

private:
    QSqlDatabase connection();
    void setDetails(QSqlDatabase& db, const QString& database, const QString& user, const QString& password) const;
    // Shows the critical box of a fatal error; returns false for the caller to return.
    bool fatal(const QString& title, const QString& text);
    // Runs one statement; a failure the database reports shows the warning box (`shown` in place of
    // the statement where that holds a password) and counts.
    bool exec(QSqlDatabase& db, const QString& sql, const QString& shown = QString());
    // Runs a statement the installation cannot go on without: a failure is fatal, with `step` (what the
    // statement was for) and the server's reason.
    bool execOrStop(QSqlDatabase& db, const QString& sql, const QString& step);
    // The server's own words for a failure; the driver's where the server gave none.
    static QString serverReason(const QSqlError& error);
    // The first column of a bound query's first row; -1 with the error when it fails.
    static int countOf(QSqlDatabase& db, const QString& sql, const Sql::Bindings& values, QString* error);
    static QString failed(const QString& text, const QString& cause = QString());
    // Opens a connection of its own (the installation's name + `suffix`) with the request's server and
    // port, runs `work` on it and removes it; false when it cannot be opened (`error`) or `work` fails.
    template <typename Work>
    bool withConnection(const QString& suffix, const QString& database, const QString& user,
                        const QString& password, QString* error, Work&& work) const;
    bool existingAccountLogsIn(const QString& database);
    void warn(const QSqlError& error, const QString& statement);
    void runList(QSqlDatabase& db, const QStringList& list);

    bool install();
    // Removes what the failed installation made, as far as it can; says what stays.
    void removeMade();

    bool createMySql(QSqlDatabase& db);
    bool createPostgreSql(QSqlDatabase& db);
    bool createOther(QSqlDatabase& db);
    void loadSampleRows(QSqlDatabase& db);
    // Adds what a database made by an earlier set-up lacks (Schema::upgradeStatements), in one
    // transaction where the dialect allows DDL in one.
    void upgrade(QSqlDatabase& db);
    bool restore(QSqlDatabase& db);
    void resetSequences(QSqlDatabase& db);
    void writeSettings();

    void setStage(const QString& text);
    void setTotal(int total);
    void setProgress(int done);

    // What this installation made, in order: names as the dialect's DDL writes them, or paths.
    struct Made {
        enum Kind { Database, User, Folder, File, FileContent } kind;
        QString name;
    };
    std::vector<Made> m_made;

    InstallRequest m_request;
    InstallProgress* m_progress;
    QString m_connectionName;
    int m_failures = 0;
    bool m_restoreIncomplete = false;
    qsizetype m_largestBackupChunk = 0;
};
