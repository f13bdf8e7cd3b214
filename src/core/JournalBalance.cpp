#include "JournalBalance.h"

#include "core/DbConnection.h"

#include <QSqlQuery>

namespace JournalBalance {

namespace {

// A row without an amount adds nothing, as SUM passes over it.
QString amount(const QString& row)
{
    return QStringLiteral("COALESCE(%1Amount-%1Rounding, 0)").arg(row);
}

} // namespace

bool kept(const QSqlDatabase& db)
{
    if (!db.tables().contains(QLatin1String(kTable), Qt::CaseInsensitive))
        return false;
    QString sql;
    switch (DbConnection::family(db)) {
    case DbFamily::MySql:
        sql = QStringLiteral("SELECT COUNT(DISTINCT TRIGGER_NAME) FROM information_schema.TRIGGERS WHERE "
                             "TRIGGER_SCHEMA = DATABASE() AND LOWER(EVENT_OBJECT_TABLE) = 'journal' AND "
                             "LOWER(TRIGGER_NAME) IN (%1)");
        break;
    case DbFamily::Sqlite:
        sql = QStringLiteral("SELECT COUNT(DISTINCT name) FROM sqlite_master WHERE type = 'trigger' AND "
                             "LOWER(tbl_name) = 'journal' AND LOWER(name) IN (%1)");
        break;
    case DbFamily::PostgreSql:
        sql = QStringLiteral("SELECT COUNT(DISTINCT trigger_name) FROM information_schema.triggers WHERE "
                             "trigger_schema = current_schema() AND LOWER(event_object_table) = 'journal' AND "
                             "LOWER(trigger_name) IN (%1)");
        break;
    default:
        return false;
    }
    QSqlQuery q(db);
    const QString names = QStringLiteral("'%1','%2','%3'").arg(QLatin1String(kInsertTrigger),
                                                               QLatin1String(kUpdateTrigger),
                                                               QLatin1String(kDeleteTrigger));
    return q.exec(sql.arg(names)) && q.next() && q.value(0).toInt() == 3;
}

QString countedSql(const QString& row)
{
    // Sales and receipts, most of an account's rows, always count: they are let through before the
    // pattern tests, which then run on the few other rows only.
    return QStringLiteral("CASE WHEN %1Description IN ('I','R') THEN %2"
                          " WHEN TRIM(%1Description) NOT LIKE 'VR' AND TRIM(%1Description) NOT LIKE 'VI'"
                          " AND TRIM(%1Description) NOT LIKE 'Q' THEN %2 ELSE 0 END")
        .arg(row, amount(row));
}

QString interestSql(const QString& row)
{
    return QStringLiteral("CASE WHEN %1Description IN ('I','R') THEN 0 WHEN TRIM(%1Description) LIKE 'IA' THEN %2"
                          " ELSE 0 END")
        .arg(row, amount(row));
}

} // namespace JournalBalance
