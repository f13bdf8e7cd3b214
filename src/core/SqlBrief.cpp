// A statement that must not keep the window waiting: short lock and statement time-outs for it alone.
#include "core/SqlDialect.h"

#include <QSqlError>

namespace Sql {

namespace {

bool run(const QSqlDatabase& db, const QString& sql, QVariant* first = nullptr)
{
    QSqlQuery q(db);
    if (!q.exec(sql))
        return false;
    if (first)
        *first = q.next() ? q.value(0) : QVariant();
    return true;
}

} // namespace

bool execBriefly(const QSqlDatabase& db, QSqlQuery& query, const QString& sql, const Bindings& values, int waitMs)
{
    waitMs = qMax(waitMs, 1);
    QString shorten;
    QString restore;
    switch (DbConnection::family(db)) {
    case DbFamily::MySql: {
        // Reads take no row locks; only a table lock (LOCK TABLES, a schema change) can hold them up.
        // The time-out counts whole seconds.
        const int secs = qMax(1, (waitMs + 999) / 1000);
        shorten = QStringLiteral("SET @kelvarin_lwt = @@SESSION.lock_wait_timeout, SESSION lock_wait_timeout = %1")
                      .arg(secs);
        restore = QStringLiteral("SET SESSION lock_wait_timeout = @kelvarin_lwt");
        break;
    }
    case DbFamily::PostgreSql:
        // The session values go back to what the connection started with.
        shorten = QStringLiteral("SELECT set_config('lock_timeout', '%1', false), "
                                 "set_config('statement_timeout', '%2', false)")
                      .arg(waitMs)
                      .arg(waitMs * 4);
        restore = QStringLiteral("SELECT set_config(name, reset_val, false) FROM pg_settings "
                                 "WHERE name IN ('lock_timeout', 'statement_timeout')");
        break;
    case DbFamily::Sqlite: {
        QVariant busy;
        if (!run(db, QStringLiteral("PRAGMA busy_timeout"), &busy))
            return false;
        shorten = QStringLiteral("PRAGMA busy_timeout = %1").arg(waitMs);
        restore = QStringLiteral("PRAGMA busy_timeout = %1").arg(busy.toInt());
        break;
    }
    case DbFamily::Odbc:
    case DbFamily::Unknown:
        return exec(query, sql, values);
    }
    // A session that cannot take the setting (the connection is gone, most likely) does not run the
    // statement without it.
    if (!run(db, shorten))
        return false;
    const bool ok = exec(query, sql, values);
    const bool restored = run(db, restore);
    return ok && restored;
}

} // namespace Sql
