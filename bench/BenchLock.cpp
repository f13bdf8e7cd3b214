// The stations' lock around a document build: the scratch table `temp` probed, created, filled with a
// 20-line bill and dropped (the statements the document build runs), against a row lock taken and the
// same lines read in one transaction.
#include "Bench.h"

#include "core/SqlDialect.h"
#include "core/SqlTransaction.h"

#include <QSqlError>
#include <QSqlQuery>

namespace Bench {

namespace {

const int kLines = 20;

QString createTemp(DbFamily family)
{
    const QString dateTime = family == DbFamily::PostgreSql ? QStringLiteral("TIMESTAMP") : QStringLiteral("DATETIME");
    return QStringLiteral("CREATE TABLE temp (MyNumber INT4,MyDate %1, InvoiceNumber INT4, "
                          "Quantity DECIMAL(10, 3), Category TEXT, Department TEXT, Code varchar (13), "
                          "UnitOfMeasure TEXT,Price DECIMAL(10, 2), Discount DECIMAL (4, 1), Tax1 char (1), "
                          "Tax2 char (1), SerialNo TEXT, Description TEXT,Returnable char (1), DTR INTEGER, "
                          "Printed INTEGER)")
        .arg(dateTime);
}

const QString kColumns = QStringLiteral("MyNumber,MyDate,InvoiceNumber,Quantity,Category,Department,Code,UnitOfMeasure,"
                                        "Price,Discount,Tax1,Tax2,SerialNo,Description,Returnable,DTR,Printed");

// A bill of 20 lines to copy; its number.
int writeBill(const QSqlDatabase& db, const QStringList& codes)
{
    QSqlQuery q(db);
    qint64 invoice = 0;
    if (!Sql::insertReturningKey(q, QStringLiteral("INSERT INTO Invoice (AccountNumber, Status) VALUES (1, 'C')"),
                                 QStringLiteral("MyNumber"), {}, &invoice))
        return 0;
    for (const QString& code : codes) {
        if (!Sql::exec(q,
                       QStringLiteral("INSERT INTO InvoiceItem (InvoiceNumber, Quantity, Category, Code, Price, "
                                      "Description) VALUES (:invoice, 1, 'Inventory', :code, 10, 'ITEM')"),
                       {{QStringLiteral("invoice"), invoice}, {QStringLiteral("code"), code}}))
            return 0;
    }
    return int(invoice);
}

bool scratchTable(const QSqlDatabase& db, int invoice)
{
    QSqlQuery q(db);
    if (q.exec(QStringLiteral("SELECT COUNT(*)FROM temp")))
        return false; // left over: not ours
    if (!q.exec(createTemp(DbConnection::family(db))))
        return false;
    const bool copied = Sql::exec(q,
                                  QStringLiteral("INSERT INTO temp (") + kColumns + QStringLiteral(") SELECT ") + kColumns +
                                      QStringLiteral(" FROM InvoiceItem WHERE InvoiceNumber=:invoice ORDER BY MyNumber"),
                                  {{QStringLiteral("invoice"), invoice}})
                        && Sql::exec(q, QStringLiteral("SELECT Quantity,Description,Price FROM temp WHERE InvoiceNumber=:invoice "
                                                       "ORDER BY MyNumber"),
                                     {{QStringLiteral("invoice"), invoice}});
    int rows = 0;
    while (q.next())
        ++rows;
    q.finish();
    return q.exec(QStringLiteral("DROP TABLE temp")) && copied && rows == kLines;
}

// The lock as a row: SysInfo's one row locked for the transaction (SQLite locks the database on the
// write), the lines read, the transaction ended.
bool rowLock(const QSqlDatabase& db, int invoice)
{
    SqlTransaction transaction(db);
    QSqlQuery q(db);
    const QString lock = DbConnection::family(db) == DbFamily::Sqlite
                             ? QStringLiteral("UPDATE SysInfo SET SequenceNo = SequenceNo")
                             : QStringLiteral("SELECT SequenceNo FROM SysInfo FOR UPDATE");
    if (!q.exec(lock))
        return false;
    q.finish();
    if (!Sql::exec(q, QStringLiteral("SELECT Quantity,Description,Price FROM InvoiceItem WHERE InvoiceNumber=:invoice "
                                     "ORDER BY MyNumber"),
                   {{QStringLiteral("invoice"), invoice}}))
        return false;
    int rows = 0;
    while (q.next())
        ++rows;
    q.finish();
    return transaction.commit() && rows == kLines;
}

} // namespace

QList<Measured> scratchTableLock(Context& c)
{
    Measured m{QStringLiteral("scratch table temp: probe, create, copy, drop"), {},
               QStringLiteral("row lock and the same read"), {}, {}};
    const QSqlDatabase db = c.database->db();
    QStringList codes;
    for (int i = 0; i < kLines; ++i)
        codes << c.someCode();
    const int invoice = writeBill(db, codes);
    if (invoice == 0) {
        m.remark = QStringLiteral("the bill could not be written");
        return {m};
    }
    int failures = 0;
    for (int i = 0; i < 5 + c.options.postings * 2; ++i) {
        QElapsedTimer timer;
        timer.start();
        const bool table = scratchTable(db, invoice);
        const double tableMs = elapsedMs(timer);
        timer.restart();
        const bool row = rowLock(db, invoice);
        const double rowMs = elapsedMs(timer);
        if (!table || !row) {
            ++failures;
            continue;
        }
        if (i >= 5) {
            m.samples << tableMs;
            m.floor << rowMs;
        }
    }
    if (failures)
        m.remark = QStringLiteral("%1 runs failed").arg(failures);
    return {m};
}

} // namespace Bench
