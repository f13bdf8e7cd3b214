/*
 * Builds a test database in an earlier schema shape and checks how the upgrade fills it. make
 * strips the kept balance triggers and tables, the Waiter and CounterOf indexes and columns and
 * the update mark table. It then inserts a fixed set of invoices, receipts and journal rows.
 * cutBefore replays the upgrade statements up to a chosen one, so a test can stop partway through
 * the upgrade. filled reads back the columns and balances the upgrade produces, and uncut lists
 * what filled should return after the full upgrade of make's rows.
 */
#include "EarlierShop.h"

#include "Schema.h"
#include "TestSql.h"

#include "core/DbConnection.h"
#include "core/UpdateMark.h"

#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace EarlierShop {

QString make(const QSqlDatabase& db)
{
    const DbFamily family = DbConnection::family(db);
    QStringList sql;
    for (const Schema::KeptBalance& kept : Schema::keptBalances(family)) {
        // Each table's triggers are dropped before the table itself; on PostgreSQL the trigger
        // functions are dropped with CASCADE, which also removes the triggers bound to them.
        for (const Schema::BalanceTrigger& trigger : kept.triggers)
            sql << (family == DbFamily::PostgreSql ? QStringLiteral("DROP FUNCTION %1() CASCADE").arg(trigger.name)
                                                   : QStringLiteral("DROP TRIGGER %1").arg(trigger.name));
        sql << QStringLiteral("DROP TABLE %1").arg(kept.table);
    }
    for (const Schema::Index& index : Schema::indexes()) {
        const QString columns = QLatin1String(index.columns);
        // Only indexes this family creates that cover a Waiter or CounterOf column are dropped,
        // and they are dropped before the columns are dropped below; MySQL needs the ON table
        // form.
        if (Schema::indexMadeFor(index, family)
            && (columns.contains(QLatin1String("Waiter")) || columns.contains(QLatin1String("CounterOf"))))
            sql << (family == DbFamily::MySql
                        ? QStringLiteral("DROP INDEX %1 ON %2").arg(QLatin1String(index.name), QLatin1String(index.table))
                        : QStringLiteral("DROP INDEX %1").arg(QLatin1String(index.name)));
    }
    sql << QStringLiteral("ALTER TABLE Journal DROP COLUMN Waiter")
        << QStringLiteral("ALTER TABLE JournalArchive DROP COLUMN Waiter")
        << QStringLiteral("ALTER TABLE Receipt DROP COLUMN CounterOf")
        << QStringLiteral("DROP TABLE %1").arg(QLatin1String(UpdateMark::kTable))
        << QStringLiteral("INSERT INTO Invoice (MyNumber, AccountNumber, Waiter, Status) VALUES (101, 1, 'Anna', 'C'), "
                          "(102, 1, 'Ben', 'C'), (103, 2, 'Anna', 'C'), (104, 1, 'Ben', 'C')")
        << QStringLiteral("INSERT INTO Receipt (MyNumber, AccountNumber, CashAmount, Tendered, Waiter) VALUES "
                          "(501, 1, 30.00, 30.00, 'Anna')")
        << QStringLiteral("INSERT INTO Receipt (MyNumber, AccountNumber, CashAmount, Tendered, PayRef) VALUES "
                          "(502, 2, 40.00, 40.00, 'Zimmer 12'), "
                          "(503, 2, -40.00, -40.00, 'REFUSED CHARGE OF RECEIPT # 502')")
        << QStringLiteral("INSERT INTO Journal (AccountNumber, Description, Amount, MyNumber, CrossRef) VALUES "
                          "(1, 'I', 30.00, 101, 501), (1, 'R', -30.00, 501, 0), (1, 'I', 45.50, 102, 0), "
                          "(2, 'I', 195.00, 103, 0), (2, 'R', -40.00, 502, 0), (2, 'R', 40.00, 503, 0)")
        << QStringLiteral("INSERT INTO JournalArchive (AccountNumber, Description, Amount, MyNumber, CrossRef) VALUES "
                          "(1, 'I', 12.00, 104, 0)");
    // Statements run in list order and the first failure stops the run, returning the statement
    // with the driver error; an empty string means every statement succeeded.
    for (const QString& statement : std::as_const(sql)) {
        QSqlQuery q(db);
        if (!q.exec(statement))
            return statement + QStringLiteral(": ") + q.lastError().text();
    }
    return QString();
}

QString cutBefore(const QSqlDatabase& db, const QString& at, int occurrence)
{
    QStringList statements;
    QString error;
    if (!Schema::upgradeStatements(db, &statements, &error))
        return error;
    const QRegularExpression cut(at);
    int seen = 0;
    for (const QString& sql : std::as_const(statements)) {
        // seen counts only matching statements, so with occurrence 2 the second match and
        // everything after it stay unrun; an occurrence below 1 never stops the loop.
        if (cut.match(sql).hasMatch() && ++seen == occurrence)
            return QString();
        QSqlQuery q(db);
        if (!q.exec(sql))
            return sql + QStringLiteral(": ") + q.lastError().text();
    }
    // Reached only after the whole upgrade has run without a failure, when fewer than occurrence
    // statements matched.
    return QStringLiteral("the update has no statement %1").arg(at);
}

namespace {

// Rows whose last column is an amount, written with two decimals whatever type the server returns.
QStringList balances(const QSqlDatabase& db, const QString& sql)
{
    QSqlQuery q(db);
    if (!q.exec(sql))
        return {QStringLiteral("failed: ") + q.lastError().text()};
    QStringList out;
    // The last column is the amount; the earlier ones go through TestSql::cell in order.
    const int last = q.record().count() - 1;
    while (q.next()) {
        QStringList row;
        for (int i = 0; i < last; ++i)
            row << TestSql::cell(q.value(i));
        // Converting to double first makes a float 45.5 and a decimal 45.50 both print as 45.50.
        row << QString::number(q.value(last).toDouble(), 'f', 2);
        out << row.join(QLatin1Char('|'));
    }
    return out;
}

} // namespace

QStringList filled(const QSqlDatabase& db)
{
    QStringList out;
    // The sections are concatenated in this order, which uncut follows line for line.
    out << TestSql::rows(db, QStringLiteral("SELECT MyNumber, Waiter FROM Journal ORDER BY MyNumber"))
        << TestSql::rows(db, QStringLiteral("SELECT MyNumber, Waiter FROM JournalArchive ORDER BY MyNumber"))
        << TestSql::rows(db, QStringLiteral("SELECT MyNumber, CounterOf FROM Receipt ORDER BY MyNumber"))
        << balances(db, QStringLiteral("SELECT AccountNumber, Counted FROM JournalBalance WHERE Counted <> 0 "
                                       "ORDER BY AccountNumber"))
        << balances(db, QStringLiteral("SELECT AccountNumber, Waiter, Counted FROM WaiterBalance WHERE Counted <> 0 "
                                       "ORDER BY AccountNumber, Waiter"));
    return out;
}

QStringList uncut()
{
    // Account 1 gives 30.00 - 30.00 + 45.50 = 45.50 from the Journal rows alone, without the
    // archived 12.00. Anna's rows 101 and 501 net to zero, so Counted <> 0 leaves her out of
    // WaiterBalance. Receipt 503, whose PayRef names receipt 502, is expected with CounterOf 502.
    return {
        "101|Anna", "102|Ben", "103|", "501|Anna", "502|", "503|", // Journal
        "104|Ben",                                                 // JournalArchive
        "501|0", "502|0", "503|502",                               // Receipt
        "1|45.50", "2|195.00",                                     // JournalBalance
        "1|Ben|45.50", "2||195.00",                                // WaiterBalance
    };
}

} // namespace EarlierShop
