// Bringing a database made by an earlier set-up up to the schema: the indexes it lacks, and the
// DECIMAL columns it keeps with fewer decimals than the schema declares.
#include "Schema.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>

namespace Schema {

namespace {

// Catalogue names compared without regard to case: PostgreSQL keeps unquoted names in lower case.
QString key(const QString& table, const QString& name = QString())
{
    return table.toLower() + QLatin1Char('.') + name.toLower();
}

bool readPairs(const QSqlDatabase& db, const QString& sql, QSet<QString>* keys, QString* error)
{
    QSqlQuery q(db);
    if (!q.exec(sql)) {
        if (error)
            *error = q.lastError().text() + QLatin1Char('\n') + sql;
        return false;
    }
    while (q.next())
        keys->insert(key(q.value(0).toString(), q.value(1).toString()));
    return true;
}

// The indexes present, as "table.index".
bool presentIndexes(const QSqlDatabase& db, DbFamily family, QSet<QString>* present, QString* error)
{
    switch (family) {
    case DbFamily::MySql:
        return readPairs(db,
                         QStringLiteral("SELECT TABLE_NAME, INDEX_NAME FROM information_schema.STATISTICS "
                                        "WHERE TABLE_SCHEMA = DATABASE()"),
                         present, error);
    case DbFamily::Sqlite:
        return readPairs(db, QStringLiteral("SELECT tbl_name, name FROM sqlite_master WHERE type = 'index'"), present,
                         error);
    default:
        return readPairs(db,
                         QStringLiteral("SELECT tablename, indexname FROM pg_indexes WHERE schemaname = current_schema()"),
                         present, error);
    }
}

// The scale of each DECIMAL column, by "table.column".
bool decimalScales(const QSqlDatabase& db, DbFamily family, QHash<QString, int>* scales, QString* error)
{
    const QString sql = family == DbFamily::MySql
                            ? QStringLiteral("SELECT TABLE_NAME, COLUMN_NAME, NUMERIC_SCALE FROM information_schema.COLUMNS "
                                             "WHERE TABLE_SCHEMA = DATABASE() AND DATA_TYPE = 'decimal'")
                            : QStringLiteral("SELECT table_name, column_name, numeric_scale FROM information_schema.columns "
                                             "WHERE table_schema = current_schema() AND data_type = 'numeric'");
    QSqlQuery q(db);
    if (!q.exec(sql)) {
        if (error)
            *error = q.lastError().text() + QLatin1Char('\n') + sql;
        return false;
    }
    while (q.next())
        scales->insert(key(q.value(0).toString(), q.value(1).toString()), q.value(2).toInt());
    return true;
}

// The scale the schema declares for a DECIMAL column; -1 for other types.
int declaredScale(const Column& c)
{
    static const QRegularExpression kDecimal(QStringLiteral("^DECIMAL\\s*\\(\\s*\\d+\\s*,\\s*(\\d+)\\s*\\)$"),
                                             QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = kDecimal.match(QLatin1String(c.type));
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

// One ALTER TABLE per table that widens its columns, in the dialect's spelling.
QString widenSql(DbFamily family, const Table& table, const std::vector<const Column*>& columns)
{
    const QString name = QLatin1String(table.name);
    QStringList parts;
    for (const Column* c : columns) {
        if (family == DbFamily::MySql)
            parts << QStringLiteral("MODIFY ") + columnDefinition(*c, family, name);
        else
            parts << QStringLiteral("ALTER COLUMN %1 TYPE %2").arg(QLatin1String(c->name), QLatin1String(c->type));
    }
    return QStringLiteral("ALTER TABLE %1 %2").arg(name, parts.join(QStringLiteral(", ")));
}

} // namespace

bool upgradeStatements(const QSqlDatabase& db, QStringList* statements, QString* error)
{
    statements->clear();
    const DbFamily family = DbConnection::family(db);
    // Through ODBC the catalogue is the foreign database's own: nothing is read or changed there.
    if (family != DbFamily::MySql && family != DbFamily::PostgreSql && family != DbFamily::Sqlite)
        return true;
    QSet<QString> tablesPresent;
    for (const QString& t : db.tables())
        tablesPresent.insert(key(t));

    if (family != DbFamily::Sqlite) {
        QHash<QString, int> scales;
        if (!decimalScales(db, family, &scales, error))
            return false;
        for (const Table& t : tables()) {
            std::vector<const Column*> narrow;
            for (const Column& c : t.columns) {
                const QString column = key(QLatin1String(t.name), QLatin1String(c.name));
                const int wanted = declaredScale(c);
                if (wanted >= 0 && scales.contains(column) && scales.value(column) < wanted)
                    narrow.push_back(&c);
            }
            if (!narrow.empty())
                *statements << widenSql(family, t, narrow);
        }
    }

    QSet<QString> present;
    if (!presentIndexes(db, family, &present, error))
        return false;
    for (const Index& index : indexes()) {
        const QString table = QLatin1String(index.table);
        if (indexMadeFor(index, family) && tablesPresent.contains(key(table))
            && !present.contains(key(table, QLatin1String(index.name))))
            *statements << createIndexSql(index);
    }
    return true;
}

} // namespace Schema
