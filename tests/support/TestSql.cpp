/*
 * Thin helpers over QSqlQuery for tests, each building its own query on the connection it is
 * given, so they share no state. exec and ddl run a statement and log a failure with qWarning;
 * rows and cell turn a result into "|"-joined text that compares the same across backends; count
 * and readable probe a table. waiterBalanceDifferences reads two sums per account and waiter into
 * one map and compares them. endSession learns a connection's server session id on that connection
 * and then ends it from a second one.
 */
#include "TestSql.h"

#include "core/DbConnection.h"
#include "core/JournalBalance.h"

#include <QDate>
#include <QDateTime>
#include <QMap>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QtGlobal>

#include <cmath>

namespace TestSql {

bool exec(const QSqlDatabase& db, const QString& sql, const Sql::Bindings& values)
{
    QSqlQuery q(db);
    const bool ok = Sql::exec(q, sql, values);
    // The logged text is the query as QSqlQuery last held it, so the statement that actually ran
    // is reported.
    if (!ok)
        qWarning("%s: %s", qPrintable(q.lastQuery()), qPrintable(q.lastError().text()));
    return ok;
}

bool ddl(const QSqlDatabase& db, const QString& sql)
{
    QSqlQuery q(db);
    // QSqlQuery::exec(QString) runs the text directly with no separate prepare step, unlike exec
    // above.
    const bool ok = q.exec(sql);
    if (!ok)
        qWarning("%s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
    return ok;
}

bool readable(const QSqlDatabase& db, const QString& table)
{
    QSqlQuery q(db);
    // Only success matters: no row is read and nothing is logged, so a missing table simply gives
    // false.
    return q.exec(QStringLiteral("SELECT COUNT(*) FROM ") + table);
}

QString cell(const QVariant& value)
{
    // Dates and date-times are turned into text here before Sql::code sees them; for example a
    // QDateTime of 1 March 2026 midnight becomes "2026-03-01 00:00:00", with no milliseconds or
    // zone.
    if (value.metaType().id() == QMetaType::QDate)
        return value.toDate().toString(Qt::ISODate);
    if (value.metaType().id() == QMetaType::QDateTime)
        return value.toDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    return Sql::code(value);
}

QStringList rows(const QSqlDatabase& db, const QString& sql, const Sql::Bindings& values)
{
    QSqlQuery q(db);
    if (!Sql::exec(q, sql, values))
        return {QStringLiteral("failed: ") + q.lastError().text()};
    QStringList out;
    while (q.next()) {
        QStringList columns;
        for (int i = 0; i < q.record().count(); ++i)
            columns << cell(q.value(i));
        out << columns.join(QLatin1Char('|'));
    }
    return out;
}

int count(const QSqlDatabase& db, const QString& table)
{
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("SELECT COUNT(*) FROM ") + table) || !q.next())
        return -1;
    return q.value(0).toInt();
}

QStringList waiterBalanceDifferences(const QSqlDatabase& db)
{
    // Keys are "account|waiter", for example "4|Lee"; operator[] starts a key absent from one side
    // at 0.0, and QMap's sorted keys fix the order of the report.
    QMap<QString, QPair<double, double>> sums; // kept, summed
    const auto read = [&db, &sums](const QString& sql, bool kept) {
        QSqlQuery q(db);
        if (!q.exec(sql))
            return q.lastError().text();
        while (q.next()) {
            auto& sum = sums[q.value(0).toString() + QLatin1Char('|') + q.value(1).toString()];
            (kept ? sum.first : sum.second) += q.value(2).toDouble();
        }
        return QString();
    };
    QString error = read(QStringLiteral("SELECT AccountNumber, Waiter, Counted FROM WaiterBalance"), true);
    if (error.isEmpty())
        error = read(QStringLiteral("SELECT AccountNumber, Waiter, SUM(%1) FROM Journal WHERE AccountNumber IS NOT "
                                    "NULL GROUP BY AccountNumber, Waiter")
                         .arg(JournalBalance::countedSql()),
                     false);
    if (!error.isEmpty())
        return {QStringLiteral("failed: ") + error};
    QStringList differ;
    for (auto it = sums.cbegin(); it != sums.cend(); ++it) {
        // The 0.0001 tolerance absorbs floating-point rounding, so kept 103.5 against a Journal
        // sum of 103.50000001 counts as agreeing.
        if (std::abs(it.value().first - it.value().second) > 0.0001)
            differ << QStringLiteral("%1: kept %2, Journal %3").arg(it.key()).arg(it.value().first).arg(it.value().second);
    }
    return differ;
}

} // namespace TestSql

namespace TestSql {

bool endSession(const QSqlDatabase& victim, const QSqlDatabase& admin)
{
    const auto first = [](const QSqlDatabase& db, const QString& sql) {
        QSqlQuery q(db);
        // Gives the first column of the first row, or an invalid QVariant when the query fails or
        // returns no row.
        return q.exec(sql) && q.next() ? q.value(0) : QVariant();
    };
    switch (DbConnection::family(victim)) {
    case DbFamily::MySql: {
        const QVariant id = first(victim, QStringLiteral("SELECT CONNECTION_ID()"));
        // The id is read on `victim` itself, because only that connection knows its own session;
        // the KILL then goes through `admin`.
        return id.isValid() && ddl(admin, QStringLiteral("KILL %1").arg(id.toLongLong()));
    }
    case DbFamily::PostgreSql: {
        const QVariant pid = first(victim, QStringLiteral("SELECT pg_backend_pid()"));
        // pg_terminate_backend returns a boolean; an invalid result, from a failed query, also
        // gives false.
        return pid.isValid()
               && first(admin, QStringLiteral("SELECT pg_terminate_backend(%1)").arg(pid.toLongLong())).toBool();
    }
    default:
        // SQLite and any other family end here.
        return false;
    }
}

} // namespace TestSql
