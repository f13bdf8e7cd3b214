// File > Backup: the database as a file of REPLACE INTO lines, one per row, what the counters of printed
// numbers have given and an end mark, and the backup-media command that takes the file away.
#include "mainwindow/Sales.h"

#include "core/BackupMark.h"
#include "core/JournalBalance.h"
#include "core/UpdateMark.h"
#include "core/Prompt.h"
#include "core/Settings.h"
#include "core/SqlDialect.h"
#include "core/Utility.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSaveFile>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStatusBar>
#include <QStringConverter>

#include <algorithm>

namespace {

// A value as it goes between the quotes of a backup line. The restore reads a quote written twice as
// a quote and a backslash as the start of an escape, so a line feed never breaks the line; a stored
// backslash-n or backslash-N (the program's own newline escape) is kept as a literal backslash-n.
QString escapedValue(QString text)
{
    static const QRegularExpression storedNewline(QStringLiteral("\\\\[nN]"));
    text.replace(QLatin1Char('\''), QLatin1String("''"));
    text.replace(storedNewline, QStringLiteral("\\n"));
    text.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    text.replace(QLatin1Char('\n'), QLatin1String("\\n"));
    return text;
}

// The plain text of a value: numbers with a point and no grouping, dates and times in ISO form, and
// a NULL as an empty text (the file has no NULL).
QString valueText(const QSqlQuery& query, int index)
{
    if (query.isNull(index))
        return QString();
    return query.value(index).toString();
}

// Tables that hold no data of the system: the stations logged in now (Login), the scratch table that
// earlier versions used as a lock between stations and may have left behind (temp, which a fresh
// database does not have, so the restore would refuse its rows), the balances the database keeps
// from Journal (JournalBalance, WaiterBalance), and SQLite's own bookkeeping (the AUTOINCREMENT counters).
// PostgreSQL names tables in lower case.
bool isLeftOut(const QSqlDatabase& db, const QString& table)
{
    return table.compare(QLatin1String("Login"), Qt::CaseInsensitive) == 0 ||
           table.compare(QLatin1String("temp"), Qt::CaseInsensitive) == 0 ||
           // Derived from Journal, whose restored rows make it again.
           table.compare(QLatin1String(JournalBalance::kTable), Qt::CaseInsensitive) == 0 ||
           table.compare(QLatin1String(JournalBalance::kWaiterTable), Qt::CaseInsensitive) == 0 ||
           // The set-up's own mark of a finished update, which every database it made or updated has.
           table.compare(QLatin1String(UpdateMark::kTable), Qt::CaseInsensitive) == 0 ||
           (DbConnection::family(db) == DbFamily::Sqlite && table.startsWith(QLatin1String("sqlite_")));
}

} // namespace

void Sales::backup()
{
    const QString action = tr("Backup");
    utils->logAction(action, QString(), QString(), '0');

    QString fileName = Prompt::getSaveFileName(this, tr("Choose a destination backup"), QString(),
                                               QStringLiteral("Kelvarin Backup (*.qbk)"));
    if (fileName.isEmpty()) {
        QApplication::beep();
        const QString aborted = tr("Backup aborted, no destination choosen");
        statusBar()->showMessage(aborted);
        utils->logAction(action, aborted, QString(), '0');
        return;
    }
    if (!fileName.contains(QLatin1String(".qbk")))
        fileName += QLatin1String(".qbk");

    // The file holds login-code hashes and payment references: it is written beside the destination,
    // readable by its owner only, and takes the destination's place (a file or link there included)
    // only once it is whole; a backup that stops leaves an earlier backup as it was.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered) ||
        !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        file.cancelWriting();
        QApplication::beep();
        const QString failed = tr("Backup aborted, can't create %1").arg(fileName);
        statusBar()->showMessage(failed);
        utils->logAction(action, failed, QString(), '0');
        return;
    }
    // The restore reads the file as UTF-8. Lines are gathered and written in blocks, each of which
    // must go in whole: a short write (the disk full) is a failed backup, also in its last bytes.
    QByteArray pending;
    constexpr int kBlock = 1 << 16;

    // A backup that stops takes its incomplete file away, so that no part of one looks like a whole.
    auto discard = [&]() { file.cancelWriting(); };
    auto abort = [&](const QString& reason) {
        QApplication::beep();
        Prompt::warning(this, tr("Kelvarin Backup"), tr("Backup aborted, %1").arg(reason));
        discard();
        QApplication::restoreOverrideCursor();
    };
    auto writeFailed = [&]() {
        if (file.write(pending) == pending.size()) {
            pending.clear();
            return false;
        }
        abort(file.error() != QFileDevice::NoError ? file.errorString() : tr("write failed"));
        return true;
    };

    QApplication::setOverrideCursor(Qt::WaitCursor);
    QSqlDatabase db = utils->db();
    const QStringList tables = db.tables();
    QSqlQuery query(db);
    qint64 rowsWritten = 0;
    QStringList written; // the tables written, by their names in the database
    for (const QString& table : tables) {
        statusBar()->showMessage(tr("Processing %1").arg(table));
        if (isLeftOut(db, table))
            continue;
        // Names go into the statement as text; the restore reads only plain names.
        if (!Sql::isIdentifier(table))
            continue;
        const QSqlRecord record = Sql::tableRecord(db, table);
        QStringList fields;
        for (int i = 0; i < record.count(); ++i)
            fields << record.fieldName(i);
        if (fields.isEmpty() || !std::all_of(fields.cbegin(), fields.cend(), Sql::isIdentifier))
            continue;
        const QString fieldList = fields.join(QLatin1Char(','));
        const QString head =
            QStringLiteral("REPLACE INTO ") + table + QStringLiteral(" (") + fieldList + QStringLiteral(") VALUES (");

        query.setForwardOnly(true);
        if (!query.exec(QStringLiteral("SELECT ") + fieldList + QStringLiteral(" FROM ") + table)) {
            // The box also takes the wait cursor down.
            utils->showDBError(query);
            discard();
            return;
        }
        written << table;
        while (query.next()) {
            QString line = head;
            for (int i = 0; i < fields.size(); ++i) {
                line += i == 0 ? QLatin1String("'") : QLatin1String("','");
                line += escapedValue(valueText(query, i));
            }
            line += QLatin1String("')\n");
            pending += line.toUtf8();
            ++rowsWritten;
            if (pending.size() >= kBlock && writeFailed())
                return;
        }
        query.finish();
    }
    // A database whose tables the connection cannot list (MariaDB lists none for a database name that
    // holds a quote) would give an empty file that looks like a backup of an empty database.
    if (written.isEmpty()) {
        abort(tr("no tables were found in the database"));
        return;
    }
    // What the counters of printed numbers have given, read once their rows are written: a receipt
    // printed and taken back since left no row, and the restored shop must not give its number again.
    for (const QString& table : BackupMark::counterTables()) {
        if (!written.contains(table, Qt::CaseInsensitive))
            continue;
        qint64 given = 0;
        if (!Sql::counterGiven(db, query, table, &given)) {
            utils->showDBError(query);
            discard();
            return;
        }
        if (given > 0)
            pending += (BackupMark::counterLine(table, given) + QLatin1Char('\n')).toUtf8();
    }
    // The restore tells a whole backup by this last line.
    pending += (BackupMark::line(rowsWritten) + QLatin1Char('\n')).toUtf8();
    if (writeFailed())
        return;
    if (!file.commit()) {
        abort(file.errorString());
        return;
    }

    const QString command =
        Settings::text(QStringLiteral("/Global/BackupCmd"), installDir + QStringLiteral("/bin/backup"));
    if (command.trimmed().isEmpty()) {
        utils->logAction(action, tr("No Backup Media App"), tr("Skiping Writing Backup to media"), '2');
        statusBar()->showMessage(tr("Backup complete"));
        QApplication::beep();
        QApplication::restoreOverrideCursor();
        return;
    }

    const QString writing = tr("Writing Backup to media ...");
    statusBar()->showMessage(writing);
    utils->logAction(action, writing, QString(), '0');
    if (writeBackupToMedia(command, fileName)) {
        utils->logAction(action, writing, tr("Complete"), '3');
        statusBar()->showMessage(tr("Backup complete"));
    } else {
        utils->logAction(action, writing, tr("Failed"), '2');
        statusBar()->showMessage(tr("Backup created, but writing to media failed."));
    }
    QApplication::beep();
    QApplication::restoreOverrideCursor();
}

bool Sales::writeBackupToMedia(const QString& command, const QString& fileName)
{
    // The command line is split at blanks into the program and its arguments; the file name is always
    // one argument of its own, whatever it holds, and no shell sees any of it.
    QStringList arguments = command.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (arguments.isEmpty())
        return false;
    const QString program = arguments.takeFirst();
    arguments << fileName;

    QProcess process;
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start(program, arguments);
    // The command takes as long as the media need.
    process.waitForFinished(-1);
    // A command that could not be started or that crashed has not written anything.
    return process.error() != QProcess::FailedToStart && process.exitStatus() == QProcess::NormalExit &&
           process.exitCode() == 0;
}
