// The scratch table `temp` and the lock between stations that rests on it.
//
// All stations share one database and the table has one fixed name, so its presence is the lock: a
// station that finds it waits (one-second sleeps through Platform::sleepSeconds) and, after a while,
// asks whether to force it. The table is created, filled and dropped by the one object below, so no
// way out of a holder (a failed select, an early return) leaves the lock held.
#include "posting/TempTable.h"
#include "posting/WaitCursor.h"

#include "core/DbConnection.h"
#include "core/Platform.h"
#include "core/Prompt.h"
#include "core/SqlDialect.h"
#include "core/SqlTransaction.h"
#include "core/Utility.h"

#include <QApplication>
#include <QCoreApplication>
#include <QSqlQuery>

namespace {

// Probes before the first question; after "Wait" the question comes back after one probe less, after
// "Force" (if the table is somehow still there) after five more.
constexpr int kLastWait = 15;
constexpr int kAfterWait = 1;
constexpr int kAfterForce = 11;
// Creates that fail while no table is there (it came and went, or the database was busy) before the
// failure is shown.
constexpr int kCreateTries = 20;

QString createStatement(DbFamily family)
{
    // PostgreSQL has no DATETIME type; its date-and-time type is TIMESTAMP.
    const QString dateTimeType =
        family == DbFamily::PostgreSql ? QStringLiteral("TIMESTAMP") : QStringLiteral("DATETIME");
    return QStringLiteral("CREATE TABLE temp (MyNumber INT4,MyDate %1, InvoiceNumber INT4, "
                          "Quantity DECIMAL(10, 3), Category TEXT, Department TEXT, Code varchar (13), "
                          "UnitOfMeasure TEXT,Price DECIMAL(10, 2), Discount DECIMAL (4, 1), Tax1 char (1), "
                          "Tax2 char (1), SerialNo TEXT, Description TEXT,Returnable char (1), DTR INTEGER, "
                          "Printed INTEGER)")
        .arg(dateTimeType);
}

QString copyStatement(const QString& fromTable)
{
    return QStringLiteral("INSERT INTO temp (MyNumber,MyDate,InvoiceNumber,"
                          "Quantity,Category,Department,Code,UnitOfMeasure,"
                          "Price,Discount,Tax1,Tax2,SerialNo,Description,Returnable,DTR,Printed) "
                          "SELECT MyNumber,MyDate,InvoiceNumber,Quantity,"
                          "Category,Department,Code,UnitOfMeasure,"
                          "Price,Discount,Tax1,Tax2,"
                          "SerialNo,Description,Returnable,DTR,Printed FROM ") +
           fromTable + QStringLiteral(" WHERE InvoiceNumber=:invoice ORDER BY MyNumber");
}

// Creates the table in a transaction of its own: SQLite then waits for the write lock (the busy
// time-out) instead of failing at once when another station wrote since this one last read.
bool createTable(const QSqlDatabase& db, QSqlQuery& q)
{
    SqlTransaction transaction(db);
    return transaction.isActive() && q.exec(createStatement(DbConnection::family(db))) && transaction.commit();
}

bool tablePresent(const QSqlDatabase& db)
{
    QSqlQuery probe(db);
    return probe.exec(QStringLiteral("SELECT COUNT(*)FROM temp"));
}

} // namespace

TempInvoiceItems::TempInvoiceItems(Utility& services, int invoiceNumber, bool alsoArchive)
    : m_utils(services)
{
    WaitCursor cursor;
    const QSqlDatabase db = m_utils.db();

    // MySQL commits an open transaction at a CREATE or DROP TABLE: half a posting would be committed
    // here and the rest of it no longer rolled back. A caller builds its documents outside its
    // transactions; one that does not gets an error, and its transaction stays whole.
    if (SqlTransaction::isOpen(db)) {
        qCritical("The scratch table was asked for inside a transaction");
        cursor.release();
        Prompt::warning(QApplication::activeWindow(), QCoreApplication::translate("Utility", "Database error"),
                        QCoreApplication::translate("Utility", "The document could not be built: the database was "
                                                               "still busy with a posting."));
        return;
    }

    int waited = 0;
    int failedCreates = 0;
    QSqlQuery q(db);
    for (;;) {
        while (tablePresent(db)) {
            Platform::sleepSeconds(1);
            if (waited != kLastWait) {
                ++waited;
                continue;
            }
            const int answer = Prompt::information(
                QApplication::activeWindow(), QCoreApplication::translate("Utility", "Kelvarin"),
                QCoreApplication::translate("Utility", "Kelvarin has been waiting quite a long time for\n"
                                                       "a temporary system resource.\n\n"
                                                       "Should I force its use or wait longer ?\n\n"
                                                       "You should only use Force if you know\n"
                                                       "there was an application crash and no\n"
                                                       "other stations are busy !"),
                {QCoreApplication::translate("Utility", "Force"), QCoreApplication::translate("Utility", "Wait")}, 0,
                1);
            if (answer == 0) {
                QSqlQuery force(db);
                if (!force.exec(QStringLiteral("DROP TABLE temp"))) {
                    cursor.dbError(m_utils, force);
                    cursor.set();
                }
                waited = kAfterForce;
            } else {
                waited = kAfterWait;
            }
        }
        if (createTable(db, q))
            break;
        // Another station created it between the probe and here (and may have dropped it again since):
        // it is taken, and this station waits for it like any other holder. That table is not ours to
        // drop. Only a create that keeps failing with no table there is an error.
        if (tablePresent(db))
            continue;
        if (++failedCreates < kCreateTries) {
            Sql::backOff(failedCreates);
            continue;
        }
        cursor.dbError(m_utils, q);
        return;
    }
    m_created = true;

    // The copies are writes of their own: in one transaction, so that SQLite waits for its write lock
    // instead of failing when another station wrote since this one last read.
    bool copied = false;
    {
        SqlTransaction transaction(db);
        copied = transaction.isActive()
                 && Sql::exec(q, copyStatement(QStringLiteral("InvoiceItem")), {{QStringLiteral("invoice"), invoiceNumber}})
                 && (!alsoArchive || Sql::exec(q, copyStatement(QStringLiteral("InvoiceItemArchive")),
                                               {{QStringLiteral("invoice"), invoiceNumber}}))
                 && transaction.commit();
    }
    if (!copied) {
        cursor.dbError(m_utils, q);
        drop();
        return;
    }
    m_ready = true;
}

TempInvoiceItems::~TempInvoiceItems()
{
    drop();
}

void TempInvoiceItems::drop()
{
    if (!m_created || m_dropped)
        return;
    m_dropped = true;
    m_ready = false;
    const QSqlDatabase db = m_utils.db();
    // Left behind, the table would hold every station up: a busy database is tried again.
    for (int attempt = 1; attempt <= kCreateTries; ++attempt) {
        QSqlQuery q(db);
        SqlTransaction transaction(db);
        if (transaction.isActive() && q.exec(QStringLiteral("DROP TABLE temp")) && transaction.commit())
            return;
        if (!tablePresent(db))
            return;
        Sql::backOff(attempt);
    }
}
