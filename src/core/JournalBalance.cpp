#include "JournalBalance.h"

#include "core/DbConnection.h"
#include "core/PgCatalogue.h"

#include <QHash>
#include <QMutex>
#include <QSqlQuery>

#include <optional>

namespace JournalBalance {

namespace {

// A row without an amount adds nothing, as SUM passes over it.
QString amount(const QString& row)
{
    return QStringLiteral("COALESCE(%1Amount-%1Rounding, 0)").arg(row);
}

// The catalogue query that counts the triggers named (%1) on Journal, and the tables named (%2).
QString catalogueSql(DbFamily family)
{
    switch (family) {
    case DbFamily::MySql:
        return QStringLiteral("SELECT (SELECT COUNT(DISTINCT TRIGGER_NAME) FROM information_schema.TRIGGERS WHERE "
                              "TRIGGER_SCHEMA = DATABASE() AND LOWER(EVENT_OBJECT_TABLE) = 'journal' AND "
                              "LOWER(TRIGGER_NAME) IN (%1)), (SELECT COUNT(*) FROM information_schema.TABLES WHERE "
                              "TABLE_SCHEMA = DATABASE() AND LOWER(TABLE_NAME) = %2)");
    case DbFamily::Sqlite:
        return QStringLiteral("SELECT (SELECT COUNT(DISTINCT name) FROM sqlite_master WHERE type = 'trigger' AND "
                              "LOWER(tbl_name) = 'journal' AND LOWER(name) IN (%1)), (SELECT COUNT(*) FROM "
                              "sqlite_master WHERE type = 'table' AND LOWER(name) = %2)");
    case DbFamily::PostgreSql:
        // Where the program's statements find Journal and the table: the search path's first schema
        // that holds each name, whatever rights the account has on it.
        return QStringLiteral("SELECT (SELECT COUNT(DISTINCT t.tgname) FROM pg_trigger t, %3 AND c.oid = t.tgrelid "
                              "AND LOWER(c.relname) = 'journal' AND LOWER(t.tgname) IN (%1)), (SELECT COUNT(*) FROM %3 "
                              "AND c.relkind IN ('r', 'p') AND LOWER(c.relname) = %2)")
            .replace(QLatin1String("%3"), Sql::pgVisibleRelations());
    default:
        return QString();
    }
}

// Whether the table `table` and the three triggers named are there.
bool keptIn(QSqlQuery& q, DbFamily family, const char* table, const char* insert, const char* update,
            const char* remove)
{
    const QString sql = catalogueSql(family);
    if (sql.isEmpty())
        return false;
    const QString names =
        QStringLiteral("'%1','%2','%3'").arg(QLatin1String(insert), QLatin1String(update), QLatin1String(remove));
    const QString name = QStringLiteral("'%1'").arg(QString::fromLatin1(table).toLower());
    const bool kept = q.exec(sql.arg(names, name)) && q.next() && q.value(0).toInt() == 3 && q.value(1).toInt() == 1;
    q.finish();
    return kept;
}

} // namespace

namespace {

struct Remembered {
    std::optional<bool> accounts;
    std::optional<bool> waiters;
};

QMutex rememberedLock;
QHash<const QSqlDriver*, Remembered>& rememberedBy()
{
    static QHash<const QSqlDriver*, Remembered> found;
    return found;
}

} // namespace

bool remembered(QSqlQuery& q, Table table)
{
    const auto slot = [table](Remembered& r) -> std::optional<bool>& {
        return table == Table::Accounts ? r.accounts : r.waiters;
    };
    {
        const QMutexLocker locker(&rememberedLock);
        const std::optional<bool> known = slot(rememberedBy()[q.driver()]);
        if (known)
            return *known;
    }
    const DbFamily family = DbConnection::family(q.driver());
    const bool found = table == Table::Accounts
                           ? keptIn(q, family, kTable, kInsertTrigger, kUpdateTrigger, kDeleteTrigger)
                           : keptIn(q, family, kWaiterTable, kWaiterInsertTrigger, kWaiterUpdateTrigger,
                                    kWaiterDeleteTrigger);
    const QMutexLocker locker(&rememberedLock);
    slot(rememberedBy()[q.driver()]) = found;
    return found;
}

void forget(const QSqlDriver* driver)
{
    const QMutexLocker locker(&rememberedLock);
    rememberedBy().remove(driver);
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
