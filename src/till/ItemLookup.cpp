/*
 * Builds the till's lookup statements, with the code and description columns put through
 * Sql::caseBlind for the given database family.
 */
#include "till/ItemLookup.h"

#include "core/SqlDialect.h"

namespace ItemLookup {

namespace {

QString code(DbFamily family)
{
    return Sql::caseBlind(family, QStringLiteral("Inventory"), QStringLiteral("Code"));
}

QString description(DbFamily family)
{
    return Sql::caseBlind(family, QStringLiteral("Inventory"), QStringLiteral("Description"));
}

} // namespace

QString exactMatchSql(DbFamily family)
{
    const QString select = QStringLiteral("SELECT UPPER(Description),Code,%1 AS MatchRank FROM Inventory WHERE ");
    // Rank 0 for the code half and 1 for the description half sorts the code's item first, and
    // :notCode keeps that item out of the second half, so UNION ALL lists it once.
    return select.arg(0) + code(family) + QStringLiteral("=:code UNION ALL ") + select.arg(1) + description(family) +
           QStringLiteral("=:description AND ") + code(family) + QStringLiteral("<>:notCode ORDER BY MatchRank, Code");
}

QString codeMatchSql(DbFamily family)
{
    return QStringLiteral("SELECT UPPER(Description),Code,Price FROM Inventory WHERE ") + code(family) +
           QStringLiteral("=:code");
}

} // namespace ItemLookup
