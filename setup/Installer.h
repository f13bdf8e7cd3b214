#pragma once

#include <QFileDevice>
#include <QHash>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <functional>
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

    // The steps of a restore once its rows are in, each told as it begins. Nothing in the program: a
    // test puts there what can happen between two steps (another session, a server that goes away).
    enum class RestoreStep {
        ReadHighest,  // the highest receipt and bill numbers are read
        SetNumbering, // the counters are set past the restored rows
        Commit,       // the restore's transaction is committed
    };
    virtual void restoreStep(RestoreStep) {}
    // Each statement of an update of a database made by an earlier set-up, told as it begins. Nothing
    // in the program: a test ends the session there, or holds what the statement waits for.
    virtual void upgradeStatement(const QString& /*sql*/) {}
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

    // True when the database is ready. False after a fatal error (the first statement of the set-up
    // that fails is one): everything this installation did is taken back first (the database, users,
    // SQLite file and folders it made; the tables it made in a database that was there; the grants it
    // gave a user that was there; the mode and the journal mode it gave an SQLite file that was there),
    // and then one box gives the server's or the system's reason and says whether all was taken back.
    // The wizard then stays open with what was typed. What was there before is never removed.
    bool run();

    // A database as the administrator sees it (an SQLite file as it is on the disk), before anything
    // is installed.
    struct ExistingDatabase {
        bool known = false;  // the administrator could look (else `error` says why)
        bool exists = false; // an SQLite file without tables, or with no bytes, is a new database
        int tables = 0;      // the tables it holds
        bool shop = false;   // one of them is the shop's SysInfo: a Kelvarin database
        bool openToOthers = false; // SQLite: other users may read or write the file
        bool walMode = false;      // SQLite: the file is in WAL (write-ahead logging) mode already
        QString error;
    };
    // MariaDB/MySQL, PostgreSQL and SQLite; for other drivers nothing is known. An SQLite file is only
    // read: nothing is written into it or made beside it.
    ExistingDatabase findDatabase() const;

    // Why the administrator cannot log in to the server (MariaDB/MySQL and PostgreSQL), with the
    // server's reason; empty when the administrator can, and for other drivers.
    QString administratorProblem() const;

    // Why the request's names cannot be used (the same checks as the wizard's pages), empty when they can.
    QString requestProblem() const;

    // The number of backup lines that were skipped, counter lines among them, and of counters that could
    // not be set after a restore (all named in one box at the end of the restore).
    int failures() const { return m_failures; }
    // Whether the restored backup lacked its end mark, or held another number of lines than the mark
    // counts: it may have been cut short.
    bool restoreIncomplete() const { return m_restoreIncomplete; }
    // The most bytes of the backup file that the restore held at once.
    qsizetype largestBackupChunk() const { return m_largestBackupChunk; }
    // Whether the installation stored the starting rows, whose Admin logs in with Schema::kAdminCode.
    bool sampleRowsLoaded() const { return m_sampleRowsLoaded; }
    // Whether the installation brought a database made by an earlier set-up up to date.
    bool upgraded() const { return m_upgraded; }

private:
    QSqlDatabase connection();
    void setDetails(QSqlDatabase& db, const QString& database, const QString& user, const QString& password) const;
    // Keeps the fatal error for the one box that run() shows once it has taken back what was done;
    // returns false for the caller to return.
    bool fatal(const QString& title, const QString& text);
    // Runs a statement the installation cannot go on without: a failure is fatal, with `step` (what the
    // statement was for) and the server's reason.
    bool execOrStop(QSqlDatabase& db, const QString& sql, const QString& step);
    // The installation stops at `step` for `reason`: the fatal box of a step that failed.
    bool stop(const QString& step, const QString& reason, const QString& title = QString());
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
    // Runs a list of the schema; the first statement that fails stops it (fatal, naming what the
    // statement makes). `beforeCommit`, when given, runs before the list's closing COMMIT.
    bool runList(QSqlDatabase& db, const QStringList& list, const std::function<bool()>& beforeCommit = {});
    // Before the schema goes into a database that was there already: notes its tables, so that a failed
    // installation drops only those it made. True when it holds every table of the schema already (an
    // earlier set-up made it): the list is then not run, and the upgrade adds what it lacks.
    bool noteTables(QSqlDatabase& db, bool existed, bool* complete);
    // The grants an account holds before the installation gives it the database.
    bool noteGrants(QSqlDatabase& admin, const QString& account, QStringList* before);

    bool install();
    // The words for a database the set-up goes on with as it is that holds no shop (lacks the tables
    // `lacks`, SysInfo among them): nothing of it is used.
    QString noShopText(const QStringList& lacks) const;
    // Takes back what the failed installation did, last first, as far as it can. Says so in words for
    // the box: all of it, or what stays; empty when the installation had done nothing.
    QString undo();

    bool createMySql(QSqlDatabase& db);
    bool createPostgreSql(QSqlDatabase& db);
    bool createOther(QSqlDatabase& db);
    bool loadSampleRows(QSqlDatabase& db);
    // Adds what a database made by an earlier set-up lacks (Schema::upgradeStatements), in one
    // transaction where the dialect allows DDL in one; a statement that fails stops the installation,
    // its box saying what it left and what to do (a lost connection, for a restore, as the restore's).
    bool upgrade(QSqlDatabase& db);
    // Why an update stopped: its session was lost (the connection no longer `answers`), the server's
    // time limit ended a step, the account lacks a right, or the server refused a step for another reason.
    enum class UpgradeFailure { Lost, TimeLimit, Right, Refused };
    static UpgradeFailure upgradeFailure(const QSqlError& failure, bool answers);
    // The box of a failed update: why, what it left (`partly`: steps that stand on their own were done;
    // `atCommit`: lost as its transaction was committed) and what to do.
    QString upgradeFailed(UpgradeFailure kind, const QString& reason, bool partly, bool atCommit) const;
    bool restore(QSqlDatabase& db);
    // Why a restore that stored `stored` rows of the `lines` lines of its file (the end mark and blank
    // lines aside) leaves no shop in `db`: no row of it, or none of its details or staff; empty when
    // it does, or when that could not be told: `uncounted` then says why (the database failed to count
    // the rows, its connection lost, say), and is empty otherwise.
    static QString notAShopBackup(QSqlDatabase& db, qint64 stored, qint64 lines, QString* uncounted);
    // Why the restored rows in `db` leave a counter of printed numbers (BackupMark::counterTables) without
    // a next number, as the rest of a sentence that begins with "Your backup <file>": a stored key at the
    // highest a key holds. Empty when each has its next number.
    // When a highest number cannot be read, `unread` names it ("the highest receipt number") and `reason`
    // holds the server's words.
    static QString counterAtTop(QSqlDatabase& db, QString* unread, QString* reason);
    // The restore's box for a connection lost during it: `detail` says at what (", while ..." or ": ..."),
    // `tail` what became of the backup (empty: nothing was restored). Returns false, as fatal() does.
    bool restoreLost(const QString& detail, const QString& tail = QString());
    struct CounterNotSet {
        QString table;
        QString reason; // the server's
    };
    // Sets the counters past the restored keys and what `given` says; what could not be set, in a
    // transaction only the first.
    QList<CounterNotSet> resetCounters(QSqlDatabase& db, const QHash<QString, qint64>& given);
    void writeSettings();

    void setStage(const QString& text);
    void setTotal(int total);
    void setProgress(int done);
    void restoreStep(InstallProgress::RestoreStep step);

    // What this installation did, in order: what it made (names as the dialect's DDL writes them, or
    // paths) and what it changed of what was there, with how that was before.
    struct Made {
        enum Kind {
            Database,
            User,
            Folder,
            File,
            FileContent, // an empty file that became the database
            FileMode,    // `mode`: the file's permissions before
            Grant,       // an account given the database; `before`: its grants before (MySQL: as SHOW GRANTS
                         // writes them; PostgreSQL: its privileges on the database)
            Tables,      // tables made in a database that was there; `before`: its tables before
            JournalMode, // an SQLite file that was there, switched to WAL mode; `before`: its journal mode
                         // before (ShopFile::journalMode)
        } kind;
        QString name;
        QStringList before = {};
        QFileDevice::Permissions mode = {};
    };
    std::vector<Made> m_made;
    bool undoOnServer(const Made& made, QString* error);
    // Opening an SQLite file switches it to WAL mode: once it is open, a file that was in another
    // journal mode (m_journalBefore, read before the first open) is noted for the undo.
    void noteSwitchToWal();
    // Gives the SQLite file `made.name` its journal mode `made.before` back; false with the reason.
    bool setJournalModeBack(const Made& made, QString* error);
    QString m_journalBefore;
    // A box that waits for the installation's success: what it says holds only then.
    QString m_notice;
    QString m_fatalTitle;
    QString m_fatalText;

    InstallRequest m_request;
    InstallProgress* m_progress;
    QString m_connectionName;
    int m_failures = 0;
    bool m_restoreIncomplete = false;
    qsizetype m_largestBackupChunk = 0;
    bool m_sampleRowsLoaded = false;
    bool m_upgraded = false;
    // A failed update left steps that stand (MySQL): what the undo takes back is the rest.
    bool m_partlyUpgraded = false;
};
