#include "till/ItemLookup.h"

namespace ItemLookup {

namespace {

bool collationIgnoresCase(DbFamily family)
{
    return family == DbFamily::MySql;
}

QString code(DbFamily family)
{
    return collationIgnoresCase(family) ? QStringLiteral("Code") : QStringLiteral("UPPER(Code)");
}

QString description(DbFamily family)
{
    return collationIgnoresCase(family) ? QStringLiteral("Description") : QStringLiteral("UPPER(Description)");
}

} // namespace

QString exactMatchSql(DbFamily family)
{
    const QString select = QStringLiteral("SELECT UPPER(Description),Code,%1 AS MatchRank FROM Inventory WHERE ");
    return select.arg(0) + code(family) + QStringLiteral("=:code UNION ALL ") + select.arg(1) + description(family) +
           QStringLiteral("=:description AND ") + code(family) + QStringLiteral("<>:notCode ORDER BY MatchRank, Code");
}

QString codeMatchSql(DbFamily family)
{
    return QStringLiteral("SELECT UPPER(Description),Code,Price FROM Inventory WHERE ") + code(family) +
           QStringLiteral("=:code");
}

} // namespace ItemLookup
