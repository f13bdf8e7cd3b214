// Bringing a database made by an earlier set-up up to the schema: the columns it lacks (the journal's
// row keys, the waiter of a cash-account row), the kept balances, the indexes it lacks, the DECIMAL
// columns it keeps with fewer decimals than the schema declares, and on MySQL the
// text columns that compare in another collation than the schema's.
#include "Schema.h"

#include "core/JournalBalance.h"
#include "core/PgCatalogue.h"
#include "core/SqlDialect.h"
#include "core/UpdateMark.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <algorithm>
#include <memory>

namespace Schema {

namespace {

// The catalogue's rows and the schema's names in one form, "table.name": a table as the server tells
// it from another (the schema's unquoted Inventory is never another party's "Inventory" on PostgreSQL,
// nor its inventory on a MariaDB that tells case), columns, indexes and triggers without regard to case.
class Names
{
public:
    explicit Names(const QSqlDatabase& db)
        : m_tables(db)
    {
    }
    // As the catalogue keeps them.
    QString stored(const QString& table, const QString& name = QString()) const
    {
        return m_tables.key(table) + QLatin1Char('.') + name.toLower();
    }
    // As the schema's statements write them.
    QString key(const QString& table, const QString& name = QString()) const
    {
        return m_tables.keyOf(table) + QLatin1Char('.') + name.toLower();
    }

private:
    Sql::TableNames m_tables;
};

// Rows of the catalogue as "table.name" with the value of a third column (null without one).
using Catalogue = QHash<QString, QVariant>;

// A failed read: the server's words where it gave any (a lost session, a refusal), else the driver's,
// then the statement on a line of its own.
void readFailed(const QSqlQuery& q, const QString& sql, QString* error)
{
    if (!error)
        return;
    const QString reason = DbConnection::serverText(q.lastError());
    *error = (reason.isEmpty() ? DbConnection::errorText(q.lastError()) : reason).simplified() + QLatin1Char('\n') + sql;
}

bool readCatalogue(const QSqlDatabase& db, const Names& names, const QString& sql, Catalogue* rows, QString* error)
{
    QSqlQuery q(db);
    if (!q.exec(sql)) {
        readFailed(q, sql, error);
        return false;
    }
    const int count = q.record().count();
    while (q.next())
        rows->insert(names.stored(q.value(0).toString(), count > 1 ? q.value(1).toString() : QString()),
                     count > 2 ? q.value(2) : QVariant());
    return true;
}

// The indexes present, as "table.index".
bool presentIndexes(const QSqlDatabase& db, const Names& names, DbFamily family, Catalogue* present, QString* error)
{
    switch (family) {
    case DbFamily::MySql:
        return readCatalogue(db, names,
                             QStringLiteral("SELECT TABLE_NAME, INDEX_NAME FROM information_schema.STATISTICS "
                                            "WHERE TABLE_SCHEMA = DATABASE()"),
                             present, error);
    case DbFamily::Sqlite:
        return readCatalogue(db, names, QStringLiteral("SELECT tbl_name, name FROM sqlite_master WHERE type = 'index'"),
                             present, error);
    default:
        return readCatalogue(db, names,
                             QStringLiteral("SELECT c.relname, i.relname FROM pg_index x JOIN pg_class i ON i.oid = "
                                            "x.indexrelid, %1 AND c.oid = x.indrelid")
                                 .arg(Sql::pgVisibleRelations()),
                             present, error);
    }
}

// The triggers present, as "table.trigger".
bool presentTriggers(const QSqlDatabase& db, const Names& names, DbFamily family, Catalogue* present, QString* error)
{
    switch (family) {
    case DbFamily::MySql:
        return readCatalogue(db, names,
                             QStringLiteral("SELECT EVENT_OBJECT_TABLE, TRIGGER_NAME FROM information_schema.TRIGGERS "
                                            "WHERE TRIGGER_SCHEMA = DATABASE()"),
                             present, error);
    case DbFamily::Sqlite:
        return readCatalogue(db, names, QStringLiteral("SELECT tbl_name, name, sql FROM sqlite_master WHERE type = 'trigger'"),
                             present, error);
    default:
        return readCatalogue(db, names,
                             QStringLiteral("SELECT c.relname, t.tgname FROM pg_trigger t, %1 AND c.oid = t.tgrelid "
                                            "AND NOT t.tgisinternal")
                                 .arg(Sql::pgVisibleRelations()),
                             present, error);
    }
}

// The kept balances (each account's, each waiter's): the table and the triggers a database lacks.
// When anything of one was missing, or `refill` (an update not known to have finished), its balances
// are made again from Journal, after the triggers are in place. SQLite keeps each trigger's text: one
// made by an earlier set-up (which counted a restore's rows wrong and rounded every step to the cent)
// is made again.
bool balanceUpgrade(const QSqlDatabase& db, const Names& names, DbFamily family, const QSet<QString>& tablesPresent,
                    const QSet<QString>& rebuilt, bool refill, QStringList* statements, QString* error)
{
    const QString journal = QStringLiteral("Journal");
    if (!tablesPresent.contains(names.key(journal)))
        return true;
    Catalogue triggers;
    if (!presentTriggers(db, names, family, &triggers, error))
        return false;
    // A Journal made again has lost its triggers with the old table.
    if (rebuilt.contains(names.key(journal)))
        triggers.clear();
    for (const KeptBalance& kept : keptBalances(family)) {
        const bool tableMissing = !tablesPresent.contains(names.key(kept.table));
        bool missing = tableMissing || refill;
        if (tableMissing)
            *statements << kept.createSql;
        for (const BalanceTrigger& t : kept.triggers) {
            const auto found = triggers.constFind(names.key(journal, t.name));
            const bool present = found != triggers.constEnd();
            const bool outdated =
                present && family == DbFamily::Sqlite && found.value().toString() != t.statements.last();
            if (outdated)
                *statements << QStringLiteral("DROP TRIGGER %1").arg(t.name);
            if (!present || outdated) {
                *statements << t.statements;
                missing = true;
            }
        }
        if (missing) {
            if (!tableMissing)
                *statements << QStringLiteral("DELETE FROM %1").arg(kept.table);
            *statements << kept.fillSql;
        }
    }
    return true;
}

// The scale of each DECIMAL column, by "table.column".
bool decimalScales(const QSqlDatabase& db, const Names& names, DbFamily family, Catalogue* scales, QString* error)
{
    return readCatalogue(db, names,
                         family == DbFamily::MySql
                             ? QStringLiteral("SELECT TABLE_NAME, COLUMN_NAME, NUMERIC_SCALE FROM information_schema.COLUMNS "
                                              "WHERE TABLE_SCHEMA = DATABASE() AND DATA_TYPE = 'decimal'")
                             // A NUMERIC without a declared scale (typmod -1) gives none, as information_schema does.
                             : QStringLiteral("SELECT c.relname, a.attname, CASE WHEN a.atttypmod >= 4 THEN "
                                              "(a.atttypmod - 4) & 65535 END FROM pg_attribute a, %1 AND a.attrelid = "
                                              "c.oid AND a.attnum > 0 AND NOT a.attisdropped AND a.atttypid = "
                                              "'numeric'::regtype")
                                   .arg(Sql::pgVisibleRelations()),
                         scales, error);
}

// The collation of each MySQL text column, by "table.column".
bool collations(const QSqlDatabase& db, const Names& names, Catalogue* found, QString* error)
{
    return readCatalogue(db, names,
                         QStringLiteral("SELECT TABLE_NAME, COLUMN_NAME, COLLATION_NAME FROM information_schema.COLUMNS "
                                        "WHERE TABLE_SCHEMA = DATABASE() AND COLLATION_NAME IS NOT NULL"),
                         found, error);
}

// The scale the schema declares for a DECIMAL column; -1 for other types.
int declaredScale(const Column& c)
{
    static const QRegularExpression kDecimal(QStringLiteral("^DECIMAL\\s*\\(\\s*\\d+\\s*,\\s*(\\d+)\\s*\\)$"),
                                             QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = kDecimal.match(QLatin1String(c.type));
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

// One ALTER TABLE per table that redeclares its columns as the schema has them, in the dialect's
// spelling (PostgreSQL only ever widens a DECIMAL here).
QString redeclareSql(DbFamily family, const Table& table, const std::vector<const Column*>& columns)
{
    const QString name = QLatin1String(table.name);
    QStringList parts;
    for (const Column* c : columns) {
        if (family == DbFamily::MySql) {
            QString definition = columnDefinition(*c, family, name);
            // The column's unique key is there already; UNIQUE again would add a second one.
            if (c->key == Key::Unique)
                definition.chop(int(qstrlen(" UNIQUE")));
            parts << QStringLiteral("MODIFY ") + definition;
        } else {
            parts << QStringLiteral("ALTER COLUMN %1 TYPE %2").arg(QLatin1String(c->name), QLatin1String(c->type));
        }
    }
    return QStringLiteral("ALTER TABLE %1 %2").arg(name, parts.join(QStringLiteral(", ")));
}

// The tables of a database, as "table." keys, and their columns, as "table.column"; the schema's tables
// there that the account may not read (as the schema writes their names) are kept apart.
struct Present {
    Present(const QSqlDatabase& db, DbFamily f)
        : family(f)
        , names(db)
    {
    }
    DbFamily family;
    Names names;
    QSet<QString> tables;
    Catalogue columns;
    QStringList unreadable;
};

// PostgreSQL: an unquoted CREATE puts a table into the first schema of the search path
// (current_schema()), which a schema named after the account takes as soon as it exists, while the
// shop's tables are found further on (in public, say). Then the upgrade first puts the shop's schema
// ahead in the path for the rest of its transaction, so the tables, functions and indexes it makes go
// in beside the shop's; the statement names no schema of its own, the server finds it. Nothing when
// the shop's tables are in the first schema.
bool shopSchemaFirst(const QSqlDatabase& db, QStringList* statements, QString* error)
{
    const QString shopSchema = QStringLiteral("SELECT quote_ident(c_ns.nspname) FROM %1 AND c.relkind IN ('r', 'p') AND "
                                              "c.relname = 'sysinfo'")
                                   .arg(Sql::pgVisibleRelations());
    const QString sql = shopSchema + QStringLiteral(" AND c_ns.nspname <> current_schema()");
    QSqlQuery q(db);
    if (!q.exec(sql)) {
        readFailed(q, sql, error);
        return false;
    }
    if (q.next())
        statements->prepend(QStringLiteral("SELECT set_config('search_path', (%1) || ', ' || "
                                           "current_setting('search_path'), true)")
                                .arg(shopSchema));
    return true;
}

// The tables the schema makes: its own, then the kept balances'.
QStringList schemaTables(DbFamily family)
{
    QStringList found = tableNames();
    for (const KeptBalance& kept : keptBalances(family))
        found << kept.table;
    // The mark the start-up check reads: one the account may not read is a right it lacks too.
    found << QLatin1String(UpdateMark::kTable);
    return found;
}

// Whether the catalogue shows every column the schema declares for `table` (a kept balance's table
// declares none here).
bool showsEveryColumn(const Present& present, const QString& table)
{
    const Table* declared = Schema::table(table);
    if (!declared)
        return true;
    for (const Column& c : declared->columns) {
        if (!present.columns.contains(present.names.key(table, QLatin1String(c.name))))
            return false;
    }
    return true;
}

// MySQL shows in its catalogue only the tables and columns the account holds a right on, so a table
// it may not read looks missing there, or short of columns. Each such table of the schema is asked
// once with a SELECT that reads no row: a refusal is a right the account lacks (the table may exist);
// a table that is not there is missing. A database whose catalogue shows all of the schema asks nothing.
bool findUnreadable(const QSqlDatabase& db, Present* present, QString* error)
{
    for (const QString& table : schemaTables(present->family)) {
        const QString key = present->names.key(table);
        if (present->tables.contains(key) && showsEveryColumn(*present, table))
            continue;
        const QString sql = QStringLiteral("SELECT * FROM %1 LIMIT 0").arg(table);
        QSqlQuery q(db);
        if (q.exec(sql))
            continue;
        const QString code = q.lastError().nativeErrorCode();
        if (code == QLatin1String("1146")) // no such table
            continue;
        // Refused on the table, or on a column of it.
        if (code != QLatin1String("1142") && code != QLatin1String("1143")) {
            readFailed(q, sql, error);
            return false;
        }
        present->unreadable << table;
        present->tables.remove(key);
    }
    return true;
}

// Reads what a database holds in two reads of its catalogue, whatever the number of rows (on MySQL,
// one more read for each of the schema's tables the catalogue leaves out). Through ODBC the catalogue
// is the foreign database's own: nothing is read (`present` stays empty), and true. On PostgreSQL the
// tables are those the program's statements find through the search path.
bool readPresent(const QSqlDatabase& db, std::unique_ptr<Present>* present, QString* error)
{
    const DbFamily family = DbConnection::family(db);
    if (family != DbFamily::MySql && family != DbFamily::PostgreSql && family != DbFamily::Sqlite)
        return true;
    *present = std::make_unique<Present>(db, family);
    const Names& names = (*present)->names;
    QString tablesSql, columnsSql;
    switch (family) {
    case DbFamily::MySql:
        tablesSql = QStringLiteral("SELECT TABLE_NAME FROM information_schema.TABLES WHERE TABLE_SCHEMA = DATABASE() "
                                   "AND TABLE_TYPE = 'BASE TABLE'");
        columnsSql = QStringLiteral("SELECT TABLE_NAME, COLUMN_NAME FROM information_schema.COLUMNS "
                                    "WHERE TABLE_SCHEMA = DATABASE()");
        break;
    case DbFamily::Sqlite:
        tablesSql = QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table'");
        // Every column, generated ones too (which table_info leaves out).
        columnsSql = QStringLiteral("SELECT m.name, c.name FROM sqlite_master m JOIN pragma_table_xinfo(m.name) c "
                                    "WHERE m.type = 'table'");
        break;
    default:
        // Each table with whether the account may read it; information_schema would leave out a table
        // or a column the account holds no right on.
        tablesSql = QStringLiteral("SELECT c.relname, '', has_table_privilege(c.oid, 'SELECT') FROM %1 AND "
                                   "c.relkind IN ('r', 'p')")
                        .arg(Sql::pgVisibleRelations());
        columnsSql = QStringLiteral("SELECT c.relname, a.attname FROM pg_attribute a, %1 AND c.relkind IN ('r', 'p') "
                                    "AND a.attrelid = c.oid AND a.attnum > 0 AND NOT a.attisdropped")
                         .arg(Sql::pgVisibleRelations());
        break;
    }
    Catalogue found;
    if (!readCatalogue(db, names, tablesSql, &found, error)
        || !readCatalogue(db, names, columnsSql, &(*present)->columns, error))
        return false;
    for (auto it = found.cbegin(); it != found.cend(); ++it)
        (*present)->tables.insert(it.key());
    if (family == DbFamily::MySql)
        return findUnreadable(db, present->get(), error);
    if (family == DbFamily::PostgreSql) {
        for (const QString& table : schemaTables(family)) {
            const auto it = found.constFind(names.key(table));
            if (it != found.constEnd() && !it.value().toBool())
                (*present)->unreadable << table;
        }
    }
    return true;
}

// Whether the database carries the mark of this version's finished update: the mark's table is there and
// holds this version or a later one.
bool markStands(const QSqlDatabase& db, const Present& present, bool* marked, QString* error)
{
    *marked = false;
    const QString table = QLatin1String(UpdateMark::kTable);
    if (!present.tables.contains(present.names.key(table)) || present.unreadable.contains(table))
        return true;
    QSqlQuery q(db);
    const QString sql = QStringLiteral("SELECT COUNT(*) FROM %1 WHERE Version >= :version").arg(table);
    if (!Sql::exec(q, sql, {{QStringLiteral("version"), UpdateMark::kVersion}}) || !q.next()) {
        if (error) {
            const QString reason = DbConnection::serverText(q.lastError());
            *error = (reason.isEmpty() ? DbConnection::errorText(q.lastError()) : reason).simplified()
                     + QLatin1Char('\n') + sql;
        }
        return false;
    }
    *marked = q.value(0).toLongLong() > 0;
    return true;
}

// A table of the schema that the database holds, with the schema's columns it lacks and those it has.
struct TableShortfall {
    const Table* table;
    QStringList missing;
    QStringList present;
};

// For each of the schema's tables the database holds, what it lacks of the schema's columns. A table
// whose columns the catalogue does not show is left out.
std::vector<TableShortfall> columnShortfall(const Names& names, const QSet<QString>& tablesPresent,
                                            const Catalogue& columns)
{
    std::vector<TableShortfall> found;
    for (const Table& t : tables()) {
        const QString name = QLatin1String(t.name);
        if (!tablesPresent.contains(names.key(name)))
            continue;
        TableShortfall shortfall{&t, {}, {}};
        for (const Column& c : t.columns) {
            const QString column = QLatin1String(c.name);
            (columns.contains(names.key(name, column)) ? shortfall.present : shortfall.missing) << column;
        }
        if (!shortfall.present.isEmpty())
            found.push_back(shortfall);
    }
    return found;
}

// The columns the schema declares that a table made by an earlier set-up lacks, each table's added
// by addColumnSql. `added` gets the columns added, as "table.column" keys; `rebuilt` the tables that
// are made again (their indexes and triggers go).
void columnUpgrade(const Names& names, DbFamily family, const QSet<QString>& tablesPresent, const Catalogue& columns,
                   QStringList* statements, QSet<QString>* added, QSet<QString>* rebuilt)
{
    for (const TableShortfall& s : columnShortfall(names, tablesPresent, columns)) {
        const QString name = QLatin1String(s.table->name);
        for (const QString& column : s.missing)
            added->insert(names.key(name, column));
        const QStringList adding = addColumnSql(*s.table, s.missing, s.present, family);
        if (adding.contains(QStringLiteral("DROP TABLE %1").arg(name)))
            rebuilt->insert(names.key(name));
        *statements << adding;
    }
}

} // namespace

QStringList waiterFillSql(const QString& table)
{
    // The shared cash accounts: the one every user without an own account takes, and the users' own.
    const QString cash = QStringLiteral("(AccountNumber = 1 OR AccountNumber IN (SELECT CashAcc FROM Personel))");
    return {
        // Sales, refunds, quotes and voided sales: the bill's waiter.
        QStringLiteral("UPDATE %1 SET Waiter = COALESCE((SELECT MIN(v.Waiter) FROM Invoice v WHERE v.MyNumber = "
                       "%1.MyNumber), '') WHERE Waiter = '' AND Description IN ('I','RF','Q','VI') AND %2")
            .arg(table, cash),
        // Receipts: the waiter of the bills they paid, else of the bill a part payment named, else the
        // name the receipt was taken under.
        QStringLiteral("UPDATE %1 SET Waiter = COALESCE((SELECT MIN(p.Waiter) FROM %1 p WHERE p.CrossRef = %1.MyNumber "
                       "AND p.AccountNumber = %1.AccountNumber AND p.Description IN ('I','RF') AND p.Waiter <> ''), "
                       "(SELECT MIN(v.Waiter) FROM Invoice v WHERE v.MyNumber = %1.CrossRef AND %1.CrossRef <> 0), "
                       "(SELECT MIN(c.Waiter) FROM Receipt c WHERE c.MyNumber = %1.MyNumber), '') "
                       "WHERE Waiter = '' AND Description IN ('R','VR') AND %2")
            .arg(table, cash),
    };
}

QString counterFillSql(DbFamily family)
{
    // The reference the till has written on a counter receipt, with the number of the receipt it counters.
    const QString reference = family == DbFamily::MySql
                                  ? QStringLiteral("CONCAT('REFUSED CHARGE OF RECEIPT # ', o.MyNumber)")
                                  : QStringLiteral("('REFUSED CHARGE OF RECEIPT # ' || o.MyNumber)");
    // A receipt of that reference on the same account, with each figure of that receipt below zero: a
    // reference typed by a cashier does not carry them.
    QStringList same;
    for (const char* figure : {"CashAmount", "CardAmount", "ChequeAmount", "CouponAmount", "EFTAmount", "BadDebtAmount",
                               "TipAmount", "Tendered", "ChangeDue"})
        same << QStringLiteral("COALESCE(o.%1, 0) = -COALESCE(Receipt.%1, 0)").arg(QLatin1String(figure));
    return QStringLiteral("UPDATE Receipt SET CounterOf = COALESCE((SELECT MIN(o.MyNumber) FROM Receipt o WHERE "
                          "%1 = Receipt.PayRef AND o.AccountNumber = Receipt.AccountNumber AND "
                          "o.MyNumber <> Receipt.MyNumber AND %2), 0) "
                          "WHERE CounterOf = 0 AND PayRef LIKE 'REFUSED CHARGE OF RECEIPT # %'")
        .arg(reference, same.join(QStringLiteral(" AND ")));
}

std::vector<FilledColumn> filledColumns(DbFamily family)
{
    std::vector<FilledColumn> filled;
    for (const char* journal : {"Journal", "JournalArchive"})
        filled.push_back({QLatin1String(journal), QStringLiteral("Waiter"), QStringLiteral("the waiters of its journal"),
                          waiterFillSql(QLatin1String(journal))});
    // Counter receipts posted before the link was kept carry it only in their reference.
    filled.push_back({QStringLiteral("Receipt"), QStringLiteral("CounterOf"),
                      QStringLiteral("the links of its countered receipts"), {counterFillSql(family)}});
    return filled;
}

bool upgradeStatements(const QSqlDatabase& db, QStringList* statements, QString* error)
{
    statements->clear();
    std::unique_ptr<Present> present;
    if (!readPresent(db, &present, error))
        return false;
    if (!present)
        return true; // nothing is changed through ODBC either
    const DbFamily family = present->family;
    const Names& names = present->names;
    const QSet<QString>& tablesPresent = present->tables;
    const Catalogue& columns = present->columns;

    // Until the mark of a finished update stands, every fill runs again: a run cut midway on a server
    // whose changes commit one by one left them undone, whatever this run adds.
    bool marked = false;
    if (!markStands(db, *present, &marked, error))
        return false;

    // Columns a later schema added, each filled from what the earlier rows carry.
    QSet<QString> added;
    QSet<QString> rebuilt;
    columnUpgrade(names, family, tablesPresent, columns, statements, &added, &rebuilt);
    for (const FilledColumn& filled : filledColumns(family)) {
        const QString column = names.key(filled.table, filled.column);
        if (added.contains(column) || (!marked && columns.contains(column)))
            *statements << filled.fillSql;
    }

    if (family != DbFamily::Sqlite) {
        Catalogue scales;
        if (!decimalScales(db, names, family, &scales, error))
            return false;
        Catalogue collated;
        if (family == DbFamily::MySql && !collations(db, names, &collated, error))
            return false;
        for (const Table& t : tables()) {
            std::vector<const Column*> changed;
            for (const Column& c : t.columns) {
                const QString column = names.key(QLatin1String(t.name), QLatin1String(c.name));
                const int wanted = declaredScale(c);
                const bool narrow = wanted >= 0 && scales.contains(column) && scales.value(column).toInt() < wanted;
                // Text that compares by another rule than the schema's (an old database in the
                // server's case-insensitive default) is redeclared; its rows stay as they are.
                const bool otherRule = collated.contains(column)
                                       && collated.value(column).toString().compare(mySqlCollation(c), Qt::CaseInsensitive) != 0;
                if (narrow || otherRule)
                    changed.push_back(&c);
            }
            if (!changed.empty())
                *statements << redeclareSql(family, t, changed);
        }
    }

    if (!balanceUpgrade(db, names, family, tablesPresent, rebuilt, !marked, statements, error))
        return false;

    Catalogue indexesPresent;
    if (!presentIndexes(db, names, family, &indexesPresent, error))
        return false;
    for (const Index& index : indexes()) {
        const QString table = QLatin1String(index.table);
        if (indexMadeFor(index, family) && tablesPresent.contains(names.key(table))
            && (rebuilt.contains(names.key(table))
                || !indexesPresent.contains(names.key(table, QLatin1String(index.name)))))
            *statements << createIndexSql(index);
    }

    // The mark, after every other step, on a database that holds every table of the shop.
    const bool whole = std::all_of(tables().cbegin(), tables().cend(), [&](const Table& t) {
        return tablesPresent.contains(names.key(QLatin1String(t.name)));
    });
    if (!marked && whole) {
        if (!tablesPresent.contains(names.key(QLatin1String(UpdateMark::kTable))))
            *statements << markTableSql(family);
        *statements << markSql();
    }
    if (family == DbFamily::PostgreSql && !statements->isEmpty())
        return shopSchemaFirst(db, statements, error);
    return true;
}

bool lacking(const QSqlDatabase& db, Lacking* found, QString* error)
{
    *found = Lacking();
    std::unique_ptr<Present> present;
    if (!readPresent(db, &present, error)) {
        if (error)
            *error = error->section(QLatin1Char('\n'), 0, 0); // the reason, not the statement
        return false;
    }
    if (!present)
        return true;
    const Names& names = present->names;
    const QSet<QString>& tablesPresent = present->tables;
    // A table the account may not read is neither missing nor short of a column.
    found->unreadable = present->unreadable;
    const auto readable = [&](const QString& table) { return !found->unreadable.contains(table); };
    for (const Table& t : tables()) {
        if (!tablesPresent.contains(names.key(QLatin1String(t.name))) && readable(QLatin1String(t.name)))
            found->tables << QLatin1String(t.name);
    }
    for (const TableShortfall& s : columnShortfall(names, tablesPresent, present->columns)) {
        if (!readable(QLatin1String(s.table->name)))
            continue;
        for (const QString& column : s.missing)
            found->columns << QLatin1String(s.table->name) + QLatin1Char('.') + column;
    }
    for (const KeptBalance& kept : keptBalances(present->family)) {
        if (!tablesPresent.contains(names.key(kept.table)) && readable(kept.table))
            found->keptTables << kept.table;
    }
    bool marked = false;
    if (!markStands(db, *present, &marked, error)) {
        if (error)
            *error = error->section(QLatin1Char('\n'), 0, 0);
        return false;
    }
    found->unfinished = !marked;
    return true;
}

QString unreadableText(const QString& account, const QString& database, const QStringList& unreadable)
{
    return QStringLiteral("The database account %1 may not read the table(s) %2 of the Kelvarin database %3: it lacks "
                          "a right there, which does not make the database broken or old.\nAs the database server's "
                          "administrator, grant the account %1 SELECT, INSERT, UPDATE and DELETE on the table(s) %2 "
                          "(or on the whole database).")
        .arg(account, unreadable.join(QStringLiteral(", ")), database);
}

} // namespace Schema
