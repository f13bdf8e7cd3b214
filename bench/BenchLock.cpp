// The stations' lock around a document build: the scratch table `temp` probed, created, filled with a
// 20-line bill and dropped (by the document build's own code), against a row lock taken and the
// same lines read in one transaction.
#include "Bench.h"

#include "core/SqlDialect.h"
#include "core/SqlTransaction.h"
#include "core/Utility.h"
#include "posting/TempTable.h"

#include <QSqlError>
#include <QSqlQuery>

namespace Bench {

namespace {

const int kLines = 20;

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

// The document build's own lock: the table probed, created and filled, the lines read, the table
// dropped.
bool scratchTable(Utility& services, int invoice)
{
    TempInvoiceItems lines(services, invoice, false);
    if (!lines.isReady())
        return false;
    QSqlQuery q(services.db());
    const bool selected = Sql::exec(q,
                                    QStringLiteral("SELECT Quantity,Description,Price FROM temp "
                                                   "WHERE InvoiceNumber=:invoice ORDER BY MyNumber"),
                                    {{QStringLiteral("invoice"), invoice}});
    int rows = 0;
    while (selected && q.next())
        ++rows;
    q.finish();
    lines.drop();
    return selected && rows == kLines;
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
    Utility services;
    if (!services.initClass(false)) {
        m.remark = QStringLiteral("the business services could not start");
        return {m};
    }
    int failures = 0;
    for (int i = 0; i < 5 + c.options.postings * 2; ++i) {
        QElapsedTimer timer;
        timer.start();
        const bool table = scratchTable(services, invoice);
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
