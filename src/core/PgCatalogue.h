#pragma once

#include <QString>

namespace Sql {

// PostgreSQL: the relations `alias` (pg_class) that an unquoted name in a statement finds, as the
// catalogue's FROM and WHERE: those of a schema of the search path (current_schemas(false): "$user"
// once that schema exists, then the others the path names, each one the account may use) that no
// schema earlier in the path hides by the same name. The catalogue shows every relation whatever the
// account's rights on it. The clause ends with a condition, so more may follow with AND; the schema
// is `alias`_ns.
inline QString pgVisibleRelations(const QString& alias = QStringLiteral("c"))
{
    return QStringLiteral("pg_class %1 JOIN pg_namespace %1_ns ON %1_ns.oid = %1.relnamespace WHERE %1_ns.nspname = "
                          "ANY (current_schemas(false)) AND pg_table_is_visible(%1.oid)")
        .arg(alias);
}

} // namespace Sql
