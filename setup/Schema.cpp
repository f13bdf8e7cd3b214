/*
 * Builds the SQL that makes the schema's tables, kept balances, indexes and update mark in MySQL,
 * SQLite and PostgreSQL, all from one table of column descriptions in the MySQL spelling.
 * columnSql turns one Column into a definition for a dialect, applying its flags, and
 * createTableSql joins those definitions and adds a PRIMARY KEY clause. buildList puts tables,
 * balance statements, indexes and the mark into one ordered list. MySqlCmds, SqLiteCmds and
 * PgSqlCmds each build their list once, on first call, and keep it. addColumnSql reuses the same
 * builders to bring an older table up to date, and BlankData gives the sample rows of a new
 * database.
 */
#include "Schema.h"

#include "core/LoginCode.h"
#include "core/SqlDialect.h"
#include "core/UpdateMark.h"

#include <QHash>
#include <algorithm>
#include <QRegularExpression>

namespace Schema {

namespace {

// dialectOf maps every DbFamily other than MySql and Sqlite to PostgreSql, so the PostgreSQL
// spelling is the fallback.
enum class Dialect { MySql, Sqlite, PostgreSql };

// PostgreSQL declares the catalogue's price columns in an order of its own.
const QStringList& postgresInventoryOrder()
{
    // createTableSql stable-sorts Inventory's columns by their position here. A column missing
    // from this list gets indexOf -1, so it sorts before every listed one and keeps its relative
    // order among the unlisted.
    static const QStringList kOrder = {
        QStringLiteral("Code"),        QStringLiteral("Description"), QStringLiteral("Department"),
        QStringLiteral("UnitOfMeasure"), QStringLiteral("Price"),     QStringLiteral("MarkUp"),
        QStringLiteral("Cost"),        QStringLiteral("Tier1MarkUp"), QStringLiteral("Tier1Price"),
        QStringLiteral("Tier2MarkUp"), QStringLiteral("Tier2Price"),  QStringLiteral("Quantity"),
        QStringLiteral("ReOrder"),     QStringLiteral("OnOrder"),     QStringLiteral("ToQuantity"),
        QStringLiteral("OrderDate"),   QStringLiteral("Tax1"),        QStringLiteral("Tax2"),
        QStringLiteral("Returnable"),  QStringLiteral("Rank"),        QStringLiteral("DTR"),
        QStringLiteral("Supplier"),
    };
    return kOrder;
}

bool isTextType(const QString& type)
{
    const QString t = type.toUpper();
    // The test ignores case. A type counts as text if it starts with VARCHAR or CHAR, or is
    // exactly TEXT, so a longer name ending in TEXT does not count.
    return t.startsWith(QLatin1String("VARCHAR")) || t.startsWith(QLatin1String("CHAR")) || t == QLatin1String("TEXT");
}

bool isQuoted(const QString& value)
{
    // Only the first character is checked. A value beginning with a single quote is taken as an
    // already written string literal.
    return value.startsWith(QLatin1Char('\''));
}

QString postgresType(const QString& mysqlType)
{
    QString t = mysqlType;
    // Strips " unsigned" and the blanks before it, in any case, so "INT(11) unsigned" becomes
    // "INT(11)". Only the exact types tested below are renamed; any other type is returned as it
    // stands.
    t.remove(QRegularExpression(QStringLiteral("\\s+unsigned"), QRegularExpression::CaseInsensitiveOption));
    const QString upper = t.toUpper();
    if (upper == QLatin1String("TINYINT"))
        return QStringLiteral("SMALLINT");
    if (upper == QLatin1String("MEDIUMBLOB"))
        return QStringLiteral("TEXT");
    if (upper == QLatin1String("DATETIME"))
        return QStringLiteral("timestamp");
    return t;
}

// One column definition: name, type, optional DEFAULT clause, optional NOT NULL.
QString columnSql(const Column& c, Dialect dialect, const QString& table)
{
    const QString name = QLatin1String(c.name);
    QString type = QLatin1String(c.type);
    QString def = c.defaultValue ? QLatin1String(c.defaultValue) : QString();
    bool hasDefault = c.defaultValue != nullptr;
    bool notNull = c.nullability == NotNull;

    // Automatic keys return early, so their flags, default and nullability are never applied. On
    // SQLite the type becomes INTEGER because AUTOINCREMENT is only allowed on an INTEGER PRIMARY
    // KEY. On PostgreSQL the default draws from the table's sequence, which buildList and
    // addColumnSql create first.
    if (c.key == Key::Auto) {
        switch (dialect) {
        case Dialect::MySql:
            // Clients keeps the word order it was first written with.
            if (table == QLatin1String("Clients"))
                return name + QLatin1Char(' ') + type + QStringLiteral(" AUTO_INCREMENT NOT NULL");
            return name + QLatin1Char(' ') + type + QStringLiteral(" NOT NULL AUTO_INCREMENT");
        case Dialect::Sqlite:
            // AUTOINCREMENT: a number once given is never given again, even after its row is gone.
            return name + QStringLiteral(" INTEGER PRIMARY KEY AUTOINCREMENT");
        case Dialect::PostgreSql:
            return name + QStringLiteral(" INTEGER DEFAULT nextval('%1')").arg(sequenceName(table));
        }
    }

    // The order of these steps matters. PlainOutsideMySql drops the default and NOT NULL, but
    // NotNullOutsideMySql, applied after it, can set NOT NULL again. On SQLite,
    // EmptyDefaultInSqlite can restore a default, and NoDefaultInSqlite, applied last, removes it
    // whatever came before.
    if (dialect != Dialect::MySql) {
        if (c.flags & PlainOutsideMySql) {
            type = QStringLiteral("VARCHAR(255)");
            hasDefault = false;
            notNull = false;
        }
        if (c.flags & DateOutsideMySql)
            type = QStringLiteral("date");
        if (c.flags & NotNullOutsideMySql)
            notNull = true;
    }
    if (dialect == Dialect::Sqlite) {
        if (c.flags & WideInSqlite)
            type = QStringLiteral("VARCHAR(255)");
        if (c.flags & EmptyDefaultInSqlite) {
            hasDefault = true;
            def = QStringLiteral("''");
        }
        if (c.flags & NoDefaultInSqlite)
            hasDefault = false;
        // A text column's default is written as text.
        if (hasDefault && !isQuoted(def) && isTextType(type))
            def = QLatin1Char('\'') + def + QLatin1Char('\'');
    }
    if (dialect == Dialect::PostgreSql) {
        type = postgresType(type);
        // Every unquoted default is quoted here, whatever the column's type: DEFAULT 0 becomes
        // DEFAULT '0', which PostgreSQL converts to the column's type.
        if (hasDefault && !isQuoted(def))
            def = QLatin1Char('\'') + def + QLatin1Char('\'');
    }

    // For example, on MySQL the column {"Name", "VARCHAR(60)", "''", NotNull, None, 0} gives "Name
    // VARCHAR(60) COLLATE utf8mb4_nopad_bin DEFAULT '' NOT NULL".
    QString sql = name + QLatin1Char(' ') + type;
    if (dialect == Dialect::MySql && isTextType(type))
        sql += QStringLiteral(" COLLATE ") + mySqlCollation(c);
    if (hasDefault)
        sql += QStringLiteral(" DEFAULT ") + def;
    if (notNull)
        sql += QStringLiteral(" NOT NULL");
    if (c.key == Key::Unique)
        sql += QStringLiteral(" UNIQUE");
    return sql;
}

// `as` names the table to create in place of t.name; addColumnSql uses it for its copy. columnSql
// still receives the real table name, so an automatic key draws from the original table's
// sequence.
QString createTableSql(const Table& t, Dialect dialect, const QString& as = QString())
{
    const QString table = QLatin1String(t.name);
    std::vector<const Column*> columns;
    for (const Column& c : t.columns)
        columns.push_back(&c);
    if (dialect == Dialect::PostgreSql && table == QLatin1String("Inventory")) {
        const QStringList& order = postgresInventoryOrder();
        std::stable_sort(columns.begin(), columns.end(), [&order](const Column* a, const Column* b) {
            return order.indexOf(QLatin1String(a->name)) < order.indexOf(QLatin1String(b->name));
        });
    }

    QStringList parts;
    QString primaryKey;
    for (const Column* c : columns) {
        parts << columnSql(*c, dialect, table);
        // SQLite's automatic key already declares PRIMARY KEY inline, so a separate clause would
        // declare the key twice. If several columns qualify, only the last one's name reaches the
        // clause.
        const bool keyClause = c->key == Key::Primary || (c->key == Key::Auto && dialect != Dialect::Sqlite);
        if (keyClause)
            primaryKey = QLatin1String(c->name);
    }
    if (!primaryKey.isEmpty())
        parts << QStringLiteral("PRIMARY KEY (%1)").arg(primaryKey);

    QString sql =
        QStringLiteral("CREATE TABLE %1 (  %2)").arg(as.isEmpty() ? table : as, parts.join(QStringLiteral(",  ")));
    // InnoDB, so that transactions hold whatever the server's default engine; UTF-8 and exact text
    // whatever the server's defaults.
    if (dialect == Dialect::MySql)
        sql += QStringLiteral(" ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=%1").arg(QLatin1String(kExactCollation));
    return sql;
}

// Gives the IndexDialects bit that is tested against Index::dialects.
int indexDialect(Dialect dialect)
{
    switch (dialect) {
    case Dialect::MySql:
        return OnMySql;
    case Dialect::Sqlite:
        return OnSqlite;
    case Dialect::PostgreSql:
        break;
    }
    return OnPostgreSql;
}

Dialect dialectOf(DbFamily family)
{
    switch (family) {
    case DbFamily::MySql:
        return Dialect::MySql;
    case DbFamily::Sqlite:
        return Dialect::Sqlite;
    default:
        return Dialect::PostgreSql;
    }
}

DbFamily familyOf(Dialect dialect)
{
    switch (dialect) {
    case Dialect::MySql:
        return DbFamily::MySql;
    case Dialect::Sqlite:
        return DbFamily::Sqlite;
    case Dialect::PostgreSql:
        break;
    }
    return DbFamily::PostgreSql;
}

// Each PostgreSQL sequence is created just before its table, because that table's automatic key
// names it in nextval. The balance tables and triggers come after every table, since their
// triggers are on Journal. Indexes follow all tables, and on PostgreSQL the whole list runs
// between BEGIN and COMMIT.
QStringList buildList(Dialect dialect)
{
    QStringList list;
    if (dialect == Dialect::PostgreSql)
        list << QStringLiteral("BEGIN");
    for (const Table& t : tables()) {
        const QString seq = sequenceName(QLatin1String(t.name));
        if (dialect == Dialect::PostgreSql && !seq.isEmpty())
            list << QStringLiteral("CREATE SEQUENCE ") + seq;
        list << createTableSql(t, dialect);
    }
    list << balanceStatements(familyOf(dialect));
    for (const Index& index : indexes()) {
        if (index.dialects & indexDialect(dialect))
            list << createIndexSql(index);
    }
    // Last: a database whose list was cut short carries no mark.
    list << markTableSql(familyOf(dialect)) << markSql();
    if (dialect == Dialect::PostgreSql)
        list << QStringLiteral("COMMIT");
    return list;
}

// Doubles each single quote and wraps the text in quotes, e.g. it's becomes 'it''s'.
QString literal(const QString& text)
{
    QString escaped = text;
    escaped.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + escaped + QLatin1Char('\'');
}

} // namespace

QStringList tableNames()
{
    QStringList names;
    for (const Table& t : tables())
        names << QLatin1String(t.name);
    return names;
}

// Linear search with a case-sensitive, exact name match. Returns nullptr for an unknown name;
// otherwise a pointer into the vector that tables() returns.
const Table* table(const QString& name)
{
    for (const Table& t : tables()) {
        if (name == QLatin1String(t.name))
            return &t;
    }
    return nullptr;
}

// The statement is the same on every dialect; which dialects receive it is decided from
// Index::dialects by buildList and indexMadeFor. A WHERE clause is added only when the index sets
// one.
QString createIndexSql(const Index& index)
{
    return QStringLiteral("CREATE INDEX %1 ON %2 (%3)")
               .arg(QLatin1String(index.name), QLatin1String(index.table), QLatin1String(index.columns))
           + (index.where ? QStringLiteral(" WHERE ") + QLatin1String(index.where) : QString());
}

QString mySqlCollation(const Column& column)
{
    if (!isTextType(QLatin1String(column.type)))
        return QString();
    // Text columns flagged IgnoresCase get the case-blind collation; every other text column gets
    // the exact one.
    return QLatin1String(column.flags & IgnoresCase ? kCaseBlindCollation : kExactCollation);
}

QString columnDefinition(const Column& column, DbFamily family, const QString& table)
{
    return columnSql(column, dialectOf(family), table);
}

QStringList addColumnSql(const Table& table, const QStringList& missing, const QStringList& present, DbFamily family)
{
    const QString name = QLatin1String(table.name);
    const Dialect dialect = dialectOf(family);
    QStringList out;
    // An empty `missing` gives an empty list, not an empty ALTER TABLE.
    if (missing.isEmpty())
        return out;
    // Matching ignores case, as the `missing.contains` test in the loop below does.
    const auto isAuto = [&](const QString& column) {
        for (const Column& c : table.columns)
            if (c.key == Key::Auto && column.compare(QLatin1String(c.name), Qt::CaseInsensitive) == 0)
                return true;
        return false;
    };
    const bool withKey = std::any_of(missing.begin(), missing.end(), isAuto);
    // The copy's column list leaves out the new key, so AUTOINCREMENT numbers the rows as they are
    // inserted, in rowid order. Other missing columns take their defaults. The copy must be filled
    // before the old table is dropped and the copy renamed.
    if (dialect == Dialect::Sqlite && withKey) {
        // SQLite adds no key to a table: the table is made again and its rows copied in the order they
        // were written, each numbered on the way. Its indexes and triggers go with the old table.
        const QString copy = name + QStringLiteral("_upgrade");
        const QString columns = present.join(QLatin1Char(','));
        out << createTableSql(table, dialect, copy)
            << QStringLiteral("INSERT INTO %1 (%2) SELECT %2 FROM %3 ORDER BY rowid").arg(copy, columns, name)
            << QStringLiteral("DROP TABLE %1").arg(name)
            << QStringLiteral("ALTER TABLE %1 RENAME TO %2").arg(copy, name);
        return out;
    }
    QStringList parts;
    for (const Column& c : table.columns) {
        if (!missing.contains(QLatin1String(c.name), Qt::CaseInsensitive))
            continue;
        // The sequence must exist before ADD COLUMN runs, because the column's default calls
        // nextval on it.
        if (c.key == Key::Auto && dialect == Dialect::PostgreSql)
            out << QStringLiteral("CREATE SEQUENCE ") + sequenceName(name);
        // Existing rows are numbered as the column is added, each taking the next number.
        parts << QStringLiteral("ADD COLUMN ") + columnSql(c, dialect, name);
        if (c.key == Key::Auto || c.key == Key::Primary)
            parts << QStringLiteral("ADD PRIMARY KEY (%1)").arg(QLatin1String(c.name));
    }
    // SQLite's ALTER TABLE takes only one change per statement, so each part is a statement of its
    // own. Elsewhere the parts join into one, e.g. "ALTER TABLE T ADD COLUMN a ..., ADD PRIMARY
    // KEY (a)".
    if (dialect == Dialect::Sqlite) {
        for (const QString& part : std::as_const(parts))
            out << QStringLiteral("ALTER TABLE %1 %2").arg(name, part);
    } else {
        out << QStringLiteral("ALTER TABLE %1 %2").arg(name, parts.join(QStringLiteral(", ")));
    }
    return out;
}

bool indexMadeFor(const Index& index, DbFamily family)
{
    return index.dialects & indexDialect(dialectOf(family));
}

QString sequenceName(const QString& table)
{
    return Sql::sequenceName(table);
}

QString markTableSql(DbFamily family)
{
    // The mark's table has a single INTEGER Version column as its key; only MySQL gets an ENGINE
    // clause.
    return QStringLiteral("CREATE TABLE %1 (  Version INTEGER NOT NULL,  PRIMARY KEY (Version))%2")
        .arg(QLatin1String(UpdateMark::kTable),
             family == DbFamily::MySql ? QStringLiteral(" ENGINE=InnoDB") : QString());
}

QString markSql()
{
    // The version number is written unquoted, as an integer literal.
    return QStringLiteral("INSERT INTO %1 (Version) VALUES (%2)")
        .arg(QLatin1String(UpdateMark::kTable), QString::number(UpdateMark::kVersion));
}

const QStringList& MySqlCmds()
{
    // A function-local static is initialized once, on first call, even with several threads. Later
    // calls return the same list.
    static const QStringList kList = buildList(Dialect::MySql);
    return kList;
}

const QStringList& SqLiteCmds()
{
    static const QStringList kList = buildList(Dialect::Sqlite);
    return kList;
}

const QStringList& PgSqlCmds()
{
    static const QStringList kList = buildList(Dialect::PostgreSql);
    return kList;
}

// Any driver whose family is neither MySql nor Sqlite gets the PostgreSQL list.
const QStringList& commandsFor(const QString& driver)
{
    switch (DbConnection::familyOfDriver(driver)) {
    case DbFamily::MySql:
        return MySqlCmds();
    case DbFamily::Sqlite:
        return SqLiteCmds();
    default:
        return PgSqlCmds();
    }
}

QStringList BlankData(DbFamily family)
{
    // Keeping column and value together as pairs keeps the two lists built below aligned. Text
    // values pass through literal(), while Tax1 and Tax2 stay unquoted numbers.
    const QList<QPair<QString, QString>> sysInfo = {
        {QStringLiteral("ALINE1"), literal(QStringLiteral("Tasty Kelvarin"))},
        {QStringLiteral("ALINE2"), literal(QStringLiteral("CK00/00000/00"))},
        {QStringLiteral("ALINE3"), literal(QStringLiteral("P.O. BOX 0000"))},
        {QStringLiteral("ALINE4"), literal(QStringLiteral("Vekville"))},
        {QStringLiteral("ALINE5"), literal(QStringLiteral("0000"))},
        {QStringLiteral("ALINE6"), literal(QStringLiteral("000-0000/0"))},
        {QStringLiteral("ALINE7"), literal(QStringLiteral("VAT Registration: 00000000000"))},
        {QStringLiteral("RecFooter"), literal(QStringLiteral("Thanks for this payment."))},
        {QStringLiteral("InvFooter1"), literal(QStringLiteral("<b>We hope you enjoy your meal, please call again.</b>"))},
        {QStringLiteral("InvFooter2"), literal(QStringLiteral("Have you tries our vegitarian range ? Its tasty and Healthy"))},
        {QStringLiteral("StatementFooter1"), literal(QStringLiteral("Note: We do not carry accounts over 30 days"))},
        {QStringLiteral("StatementFooter2"),
         literal(QStringLiteral("Any account at 60 days will be handed over for legal action."))},
        {QStringLiteral("StatementFooter3"), literal(QString())},
        {QStringLiteral("HandOverFooter"), literal(QStringLiteral("This account has be handed over for collection."))},
        {QStringLiteral("Tax1Name"), literal(QStringLiteral("VAT"))},
        {QStringLiteral("Tax1"), QStringLiteral("0.1400")},
        {QStringLiteral("Tax2Name"), literal(QString())},
        {QStringLiteral("Tax2"), QStringLiteral("0.0000")},
        {QStringLiteral("TaxMode"), literal(QStringLiteral("I"))},
    };
    QStringList columns;
    QStringList values;
    for (const auto& [column, value] : sysInfo) {
        columns << column;
        values << value;
    }

    // The Clients rows give only Name, leaving the number to the automatic key. Admin's code is
    // stored only as its LoginCode::hash. That upsert names Code as its key column, whereas the
    // SysInfo one names none.
    return {
        QStringLiteral("INSERT INTO Clients (Name) VALUES ('CASH')"),
        QStringLiteral("INSERT INTO Clients (Name) VALUES ('Table 1')"),
        QStringLiteral("INSERT INTO Clients (Name) VALUES ('Table 2')"),
        Sql::upsertStatement(family, QStringLiteral("SysInfo"), columns, {}, values),
        Sql::upsertStatement(family, QStringLiteral("Personel"), {QStringLiteral("Name"), QStringLiteral("Code")},
                             {QStringLiteral("Code")},
                             {literal(QStringLiteral("Admin")), literal(LoginCode::hash(QLatin1String(kAdminCode)))}),
    };
}

} // namespace Schema
