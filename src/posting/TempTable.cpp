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

    int waited = 0;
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
        if (q.exec(createStatement(DbConnection::family(db))))
            break;
        // Another station created it between the probe and here: it is taken, and this station waits
        // for it like any other holder. That table is not ours to drop.
        if (tablePresent(db))
            continue;
        cursor.dbError(m_utils, q);
        return;
    }
    m_created = true;

    if (!Sql::exec(q, copyStatement(QStringLiteral("InvoiceItem")), {{QStringLiteral("invoice"), invoiceNumber}}) ||
        (alsoArchive && !Sql::exec(q, copyStatement(QStringLiteral("InvoiceItemArchive")),
                                   {{QStringLiteral("invoice"), invoiceNumber}}))) {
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
    QSqlQuery q(m_utils.db());
    q.exec(QStringLiteral("DROP TABLE temp"));
}
