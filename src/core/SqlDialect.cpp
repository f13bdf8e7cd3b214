/*
 * Builds and runs SQL that has to work on MySQL, PostgreSQL and SQLite: binding named values,
 * upserts, one-row deletes, inserts that hand back their new key, reading the counters of
 * automatic keys, finding tables as the server compares their names, the text forms of dates and
 * amounts, spotting lock errors, LIKE escaping and case-blind comparison. The dialect is chosen
 * from DbConnection::family of the connection or driver. Names that are spliced into statements
 * must be plain identifiers; a builder that refuses one returns an empty text, and exec() turns
 * that into a failed query through failPrepare(). insertNumbered() combines insertReturningKey()
 * with counterGiven() and sequenceName() to tell a used-up key counter from other failures.
 */
#include "core/SqlDialect.h"
#include "core/BackupMark.h"
#include "core/Money.h"
#include "core/SqlQuery.h"

#include <QHash>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QThread>

namespace Sql {

bool isIdentifier(const QString& name)
{
    // Only ASCII letters, digits and underscores are allowed, and the first character must not be
    // a digit: "Code_2" passes, while "2x", "a-b", a quoted name and the empty text all fail.
    static const QRegularExpression re(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    return re.match(name).hasMatch();
}

static bool allIdentifiers(const QStringList& names)
{
    for (const QString& n : names) {
        if (!isIdentifier(n))
            return false;
    }
    // An empty list does not count as identifiers, so an upsert with no columns builds no
    // statement.
    return !names.isEmpty();
}

static QStringList namesOf(const Bindings& values)
{
    QStringList names;
    for (const auto& v : values)
        names << v.first;
    return names;
}

// A statement that could not be built (a name that is not a plain identifier, which is a fault in
// the calling code) fails the way a bad statement does: the query carries the database's error, so
// the error box shows it, and nothing runs.
static bool failPrepare(QSqlQuery& query)
{
    qWarning("SQL helper refused a name that is not a plain identifier");
    query.exec(QStringLiteral("INVALID IDENTIFIER"));
    return false;
}

static bool isQualifiedIdentifier(const QString& name)
{
    const QStringList parts = name.split(QLatin1Char('.'));
    // At most one dot is allowed: "Invoice.Date" passes, while "a.b.c" fails and so does "a.",
    // whose empty part is not an identifier.
    return parts.size() <= 2 && allIdentifiers(parts);
}

bool exec(QSqlQuery& query, const QString& sql, const Bindings& values)
{
    // The builders below return an empty text for anything they refuse, so an empty statement here
    // means a refused one.
    if (sql.isEmpty())
        return failPrepare(query);
    // When the query has a Query kept for it, preparing and binding go through borrow() and
    // bindBorrowed(); otherwise the query prepares the statement itself.
    Query* kept = Query::of(query);
    if (kept) {
        if (!kept->borrow(sql))
            return false;
    } else if (!query.prepare(sql)) {
        return false;
    }
    // Binding names are given without the colon, so {"id", 5} binds the placeholder ":id".
    for (const auto& [name, value] : values) {
        // A null QString binds as SQL NULL; an empty text is meant here (NOT NULL text columns).
        // A value that should be NULL is bound as an invalid QVariant.
        const bool nullText = value.metaType().id() == QMetaType::QString && value.toString().isNull();
        const QVariant bound = nullText ? QVariant(QStringLiteral("")) : value;
        if (kept)
            kept->bindBorrowed(QLatin1Char(':') + name, bound);
        else
            query.bindValue(QLatin1Char(':') + name, bound);
    }
    return query.exec();
}

QString upsertStatement(DbFamily family, const QString& table, const QStringList& columns,
                        const QStringList& keyColumns, const QStringList& valueTexts)
{
    // A mismatch between the number of value texts and the number of columns also returns empty,
    // so exec() fails the statement before anything runs.
    if (!isIdentifier(table) || !allIdentifiers(columns) || (!keyColumns.isEmpty() && !allIdentifiers(keyColumns))
        || valueTexts.size() != columns.size())
        return QString();
    const QString head = QStringLiteral("%1 (%2) VALUES (%3)")
                             .arg(table, columns.join(QLatin1Char(',')), valueTexts.join(QLatin1Char(',')));
    // On these families the key columns are ignored. REPLACE deletes a row that clashes on a
    // unique key and inserts the new one, so any column left out of the list takes its default.
    if (family != DbFamily::PostgreSql)
        return QStringLiteral("REPLACE INTO ") + head;
    // On PostgreSQL with no key columns this is a plain insert, and a clash makes it fail.
    if (keyColumns.isEmpty())
        return QStringLiteral("INSERT INTO ") + head;
    // For example, columns Code and Price with key Code give "INSERT INTO T (Code,Price) VALUES
    // (:Code,:Price) ON CONFLICT (Code) DO UPDATE SET Price = EXCLUDED.Price".
    QStringList updates;
    for (const QString& c : columns) {
        if (!keyColumns.contains(c, Qt::CaseInsensitive))
            updates << QStringLiteral("%1 = EXCLUDED.%1").arg(c);
    }
    // When every column is a key column there is nothing to update, so a clash leaves the existing
    // row unchanged.
    const QString action = updates.isEmpty() ? QStringLiteral("DO NOTHING")
                                             : QStringLiteral("DO UPDATE SET ") + updates.join(QStringLiteral(", "));
    return QStringLiteral("INSERT INTO %1 ON CONFLICT (%2) %3").arg(head, keyColumns.join(QLatin1Char(',')), action);
}

QString upsertSql(DbFamily family, const QString& table, const QStringList& columns, const QStringList& keyColumns)
{
    QStringList placeholders;
    // The placeholders are named after the columns, so upsert() needs binding names that are the
    // column names.
    for (const QString& c : columns)
        placeholders << QLatin1Char(':') + c;
    return upsertStatement(family, table, columns, keyColumns, placeholders);
}

bool upsert(QSqlQuery& query, const QString& table, const Bindings& values, const QStringList& keyColumns)
{
    const DbFamily fam = DbConnection::family(query.driver());
    // The column list is the binding names, taken in the order they were given.
    return exec(query, upsertSql(fam, table, namesOf(values), keyColumns), values);
}

QString deleteOneRowSql(DbFamily family, const QString& table, const QString& where)
{
    // An empty condition is refused, so this function never builds a statement that deletes every
    // row.
    if (!isIdentifier(table) || where.trimmed().isEmpty())
        return QString();
    // PostgreSQL and SQLite have no LIMIT on DELETE, so they pick one physical row id in a
    // subquery. Which matching row goes is not specified. For ODBC and unknown drivers the text is
    // empty and exec() fails.
    switch (family) {
    case DbFamily::MySql:
        return QStringLiteral("DELETE FROM %1 WHERE %2 LIMIT 1").arg(table, where);
    case DbFamily::PostgreSql:
        return QStringLiteral("DELETE FROM %1 WHERE ctid IN (SELECT ctid FROM %1 WHERE %2 LIMIT 1)").arg(table, where);
    case DbFamily::Sqlite:
        return QStringLiteral("DELETE FROM %1 WHERE rowid IN (SELECT rowid FROM %1 WHERE %2 LIMIT 1)").arg(table, where);
    case DbFamily::Odbc:
    case DbFamily::Unknown:
        break;
    }
    return QString();
}

bool deleteOneRow(QSqlQuery& query, const QString& table, const QString& where, const Bindings& values)
{
    return exec(query, deleteOneRowSql(DbConnection::family(query.driver()), table, where), values);
}

bool insertReturningKey(QSqlQuery& query, const QString& insertSql, const QString& keyColumn, const Bindings& values,
                        qint64* key)
{
    if (!isIdentifier(keyColumn))
        return failPrepare(query);
    // PostgreSQL reads the key back through RETURNING; the other families ask the driver for
    // lastInsertId().
    const bool returning = DbConnection::family(query.driver()) == DbFamily::PostgreSql;
    const QString sql = returning ? insertSql + QStringLiteral(" RETURNING ") + keyColumn : insertSql;
    if (!exec(query, sql, values))
        return false;
    QVariant id;
    if (returning) {
        if (query.next())
            id = query.value(0);
    } else {
        id = query.lastInsertId();
    }
    bool ok = false;
    const qint64 number = id.toLongLong(&ok);
    // If no numeric key comes back, the result is false even though the insert itself ran.
    if (!ok || id.isNull())
        return false;
    if (key)
        *key = number;
    return true;
}

// Whether the counter of `table`'s automatic key has given the last number the key holds (or, on
// PostgreSQL, the last its sequence gives). False also when that could not be read.
static bool counterAtItsEnd(const QSqlDatabase& db, QSqlQuery& query, const QString& table)
{
    qint64 given = 0;
    if (!counterGiven(db, query, table, &given))
        return false;
    // The highest key allowed is BackupMark::kHighestKey. On PostgreSQL it is lowered to the
    // sequence's own maximum when that is smaller. An unknown table gives 0 for the counter, and
    // the result is then false.
    qint64 last = BackupMark::kHighestKey;
    const QString sequence = sequenceName(table);
    if (DbConnection::family(db) == DbFamily::PostgreSql && !sequence.isEmpty()) {
        if (!exec(query, QStringLiteral("SELECT seqmax FROM pg_sequence WHERE seqrelid = CAST(:sequence AS regclass)"),
                  {{QStringLiteral("sequence"), sequence}}) ||
            !query.next())
            return false;
        last = qMin(last, query.value(0).toLongLong());
        query.finish();
    }
    return given >= last;
}

NewNumber insertNumbered(const QSqlDatabase& db, QSqlQuery& query, const QString& table, const QString& insertSql,
                         const QString& keyColumn, const Bindings& values, qint64* key)
{
    // A failed statement ends a PostgreSQL transaction: the savepoint keeps it open, so that the
    // sequence can still be asked why.
    QSqlQuery side(db);
    // The savepoint only exists on PostgreSQL, and only if creating it succeeded.
    const bool savepoint =
        DbConnection::family(db) == DbFamily::PostgreSql && side.exec(QStringLiteral("SAVEPOINT new_number"));
    qint64 number = 0;
    if (insertReturningKey(query, insertSql, keyColumn, values, &number)) {
        // A key outside 1..kHighestKey is reported as UsedUp even though the insert ran.
        if (number < 1 || number > BackupMark::kHighestKey)
            return NewNumber::UsedUp;
        *key = number;
        return NewNumber::Given;
    }
    const QSqlError error = query.lastError();
    // An insert that failed without an error, or that failed on a lock or deadlock, is reported as
    // Failed without asking the counter.
    if (error.type() == QSqlError::NoError || isTransient(error))
        return NewNumber::Failed;
    // The counter can only be queried after the aborted PostgreSQL transaction has rolled back to
    // the savepoint; if that rollback fails, the result is Failed.
    if (savepoint && !side.exec(QStringLiteral("ROLLBACK TO SAVEPOINT new_number")))
        return NewNumber::Failed;
    // Any other error counts as the key running out only when the counter has reached its last
    // number.
    return counterAtItsEnd(db, side, table) ? NewNumber::UsedUp : NewNumber::Failed;
}

QString dateRange(const QString& column, const QString& fromName, const QString& nextName)
{
    // The range is half-open: dateRange("Invoice.Date", "from", "next") gives "Invoice.Date >=
    // :from AND Invoice.Date < :next", so "next" must be the day after the last day wanted.
    if (!isQualifiedIdentifier(column) || !isIdentifier(fromName) || !isIdentifier(nextName))
        return QString();
    return QStringLiteral("%1 >= :%2 AND %1 < :%3").arg(column, fromName, nextName);
}

void bindDateRange(QSqlQuery& query, const QDate& from, const QDate& next, const QString& fromName,
                   const QString& nextName)
{
    // Both dates are bound as yyyy-MM-dd text, under the same names that were passed to
    // dateRange().
    query.bindValue(QLatin1Char(':') + fromName, dateText(from));
    query.bindValue(QLatin1Char(':') + nextName, dateText(next));
}

QString forUpdate(const QSqlDatabase& db)
{
    return forUpdate(db.driver());
}

QString forUpdate(const QSqlDriver* driver)
{
    // SQLite has no FOR UPDATE clause, so it and the other families get an empty text.
    switch (DbConnection::family(driver)) {
    case DbFamily::MySql:
    case DbFamily::PostgreSql:
        return QStringLiteral(" FOR UPDATE");
    default:
        return QString();
    }
}

TableNames::TableNames(const QSqlDatabase& db)
{
    // Families other than PostgreSQL and MySQL keep the defaults that the members were declared
    // with.
    switch (DbConnection::family(db)) {
    case DbFamily::PostgreSql:
        m_caseBlind = false;
        m_foldsUnquoted = true;
        break;
    case DbFamily::MySql: {
        // 0: names stored and compared as written; 1: stored in lower case; 2: stored as written,
        // compared in lower case. A server that does not say is taken at its Linux default.
        QSqlQuery q(db);
        // If the query fails or returns no row, the rule is taken as 0.
        const int rule = q.exec(QStringLiteral("SELECT @@lower_case_table_names")) && q.next() ? q.value(0).toInt() : 0;
        m_caseBlind = rule != 0;
        break;
    }
    default:
        break;
    }
}

QString TableNames::key(const QString& stored) const
{
    // A stored name is turned into the key that stored names are compared by.
    return m_caseBlind ? stored.toLower() : stored;
}

QString TableNames::keyOf(const QString& written) const
{
    // A name as the code writes it is turned into a key: on PostgreSQL "Inventory" becomes
    // "inventory" first, because unquoted names are stored folded to lower case.
    return key(m_foldsUnquoted ? written.toLower() : written);
}

// The tables of the connection's database. The MySQL driver's own list writes the database's name into
// its statement as it stands, and lists nothing for a name with a quote in it: the server is asked by
// DATABASE() instead.
static QStringList tablesOf(const QSqlDatabase& db)
{
    // Every other family uses the driver's own table list.
    if (DbConnection::family(db) != DbFamily::MySql)
        return db.tables();
    QSqlQuery q(db);
    QStringList tables;
    if (q.exec(QStringLiteral("SELECT table_name FROM information_schema.tables WHERE table_schema = DATABASE() "
                              "AND table_type = 'BASE TABLE'"))) {
        while (q.next())
            tables << q.value(0).toString();
    }
    return tables;
}

// Returns the name as the database stores it, taken from the first table whose key matches;
// returns empty when no table matches.
static QString storedTableName(const QSqlDatabase& db, const QString& table)
{
    const TableNames names(db);
    const QString wanted = names.keyOf(table);
    const QStringList tables = tablesOf(db);
    for (const QString& t : tables) {
        if (names.key(t) == wanted)
            return t;
    }
    return QString();
}

bool hasTable(const QSqlDatabase& db, const QString& table)
{
    return !storedTableName(db, table).isEmpty();
}

QSqlRecord tableRecord(const QSqlDatabase& db, const QString& table)
{
    const QString stored = storedTableName(db, table);
    // The record is fetched by the stored spelling, so a name that differs only in case still
    // finds its table.
    return stored.isEmpty() ? QSqlRecord() : db.record(stored);
}

QString sequenceName(const QString& table)
{
    static const QHash<QString, QString> kSequences = {
        {QStringLiteral("Personel"), QStringLiteral("personel_seq")},
        {QStringLiteral("Clients"), QStringLiteral("clients_seq")},
        {QStringLiteral("Journal"), QStringLiteral("journal_seq")},
        {QStringLiteral("Invoice"), QStringLiteral("invoice_seq")},
        {QStringLiteral("InvoiceItem"), QStringLiteral("invoiceitem_seq")},
        {QStringLiteral("InvoiceItemArchive"), QStringLiteral("invoiceitemarchive_seq")},
        {QStringLiteral("StockTrace"), QStringLiteral("stocktrace_seq")},
        {QStringLiteral("StockTraceItem"), QStringLiteral("stocktraceitem_seq")},
        {QStringLiteral("Receipt"), QStringLiteral("receipt_seq")},
        {QStringLiteral("Actions"), QStringLiteral("actions_seq")},
        {QStringLiteral("Returns"), QStringLiteral("returns_seq")},
        {QStringLiteral("DTRHistory"), QStringLiteral("dtr_seq")},
        {QStringLiteral("Compositions"), QStringLiteral("comp_seq")},
        {QStringLiteral("CompositionContents"), QStringLiteral("compcont_seq")},
    };
    // The lookup respects case, and a table that is not in the list gets an empty name.
    return kSequences.value(table);
}

bool counterGiven(const QSqlDatabase& db, QSqlQuery& query, const QString& table, qint64* given)
{
    *given = 0;
    const QString stored = storedTableName(db, table);
    // A table that does not exist has no counter: the result is success with 0.
    if (stored.isEmpty())
        return true;
    switch (DbConnection::family(db)) {
    case DbFamily::MySql: {
        // The stored name goes into SHOW CREATE TABLE without quotes, so it has to pass the
        // identifier check first.
        if (!isIdentifier(stored))
            return failPrepare(query);
        // The table's options as the server holds them now (information_schema may show statistics it
        // cached long before): AUTO_INCREMENT=<the next number>, left out while that is the first.
        if (!query.exec(QStringLiteral("SHOW CREATE TABLE ") + stored))
            return false;
        // The second column of SHOW CREATE TABLE holds the CREATE statement.
        const QString create = query.next() ? query.value(1).toString() : QString();
        query.finish();
        static const QRegularExpression next(QStringLiteral("\\bAUTO_INCREMENT=(\\d+)"));
        // The search starts at the last ')', so only the table options that follow the column list
        // can match. For example, "...) ENGINE=InnoDB AUTO_INCREMENT=42" gives 41.
        const QRegularExpressionMatch found = next.match(create, qMax<qsizetype>(create.lastIndexOf(QLatin1Char(')')), 0));
        if (found.hasMatch())
            *given = found.captured(1).toLongLong() - 1;
        return true;
    }
    case DbFamily::PostgreSql: {
        const QString sequence = sequenceName(table);
        // A table without a listed sequence counts as success with 0.
        if (sequence.isEmpty())
            return true;
        // A sequence set to go on at n (setval with false) has given n - 1.
        if (!query.exec(QStringLiteral("SELECT CASE WHEN is_called THEN last_value ELSE last_value - 1 END FROM ")
                        + sequence))
            return false;
        if (query.next())
            *given = query.value(0).toLongLong();
        query.finish();
        return true;
    }
    case DbFamily::Sqlite: {
        // sqlite_sequence is there once a table with AUTOINCREMENT has been made; it has a row for a
        // table once that has numbered one.
        if (!exec(query, QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type='table' AND "
                                        "name='sqlite_sequence'")))
            return false;
        // The sqlite_sequence table is looked for first, because querying it before it exists
        // would fail.
        const bool counted = query.next() && query.value(0).toInt() > 0;
        query.finish();
        if (!counted)
            return true;
        if (!exec(query, QStringLiteral("SELECT seq FROM sqlite_sequence WHERE name=:table"),
                  {{QStringLiteral("table"), stored}}))
            return false;
        // A table that has not numbered any row yet has no row here, and keeps 0.
        if (query.next())
            *given = query.value(0).toLongLong();
        query.finish();
        return true;
    }
    case DbFamily::Odbc:
    case DbFamily::Unknown:
        break;
    }
    return true;
}

QString dateText(const QDate& date)
{
    // Dates of this fixed width sort and compare correctly as plain text.
    return date.toString(QStringLiteral("yyyy-MM-dd"));
}

QString timeText(const QDateTime& time)
{
    return time.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}

// Fixed decimals, rounded by the money rule; a value that rounds to zero has no minus sign.
static QString fixed(double amount, int decimals)
{
    return QString::number(Money::round(amount, decimals), 'f', decimals);
}

QString money(double amount)
{
    // For example, money(2.5) gives "2.50" and quantity(1) gives "1.000".
    return fixed(amount, 2);
}

QString quantity(double amount)
{
    return fixed(amount, 3);
}

QString code(const QVariant& value)
{
    // A null or empty value becomes an empty text.
    return value.toString().trimmed();
}

} // namespace Sql

namespace Sql {

bool isTransient(const QSqlError& error)
{
    if (error.type() == QSqlError::NoError)
        return false;
    const QString code = error.nativeErrorCode();
    // MySQL and MariaDB: deadlock found, lock wait time-out.
    if (code == QLatin1String("1213") || code == QLatin1String("1205"))
        return true;
    // PostgreSQL: serialization failure, deadlock detected, lock not available.
    if (code == QLatin1String("40001") || code == QLatin1String("40P01") || code == QLatin1String("55P03"))
        return true;
    // SQLite: SQLITE_BUSY and SQLITE_LOCKED with their extended codes.
    bool number = false;
    // SQLite extended codes keep the primary code in the low byte: 517 & 0xff is 5, which is BUSY.
    // Codes of 1000 and above, such as MySQL's or numeric PostgreSQL states like 40001, are left
    // out.
    const int value = code.toInt(&number);
    const QString text = error.databaseText();
    // The code must also come with a message about a lock or about being busy, so a small code
    // from another driver does not count by number alone.
    if (number && ((value & 0xff) == 5 || (value & 0xff) == 6) && value < 1000)
        return text.contains(QLatin1String("lock"), Qt::CaseInsensitive)
               || text.contains(QLatin1String("busy"), Qt::CaseInsensitive);
    // When there is no usable number, only SQLite's own lock messages are matched.
    return text.contains(QLatin1String("database is locked")) || text.contains(QLatin1String("database is busy"));
}

void backOff(int attempt)
{
    // Attempt 0 sleeps 5 to 14 ms; attempt 12 and any later one sleeps 5 to 194 ms, because
    // bounded() stays below the ceiling.
    const int ceiling = 10 + 15 * qMin(attempt, 12);
    QThread::msleep(ulong(5 + QRandomGenerator::global()->bounded(ceiling)));
}

QString likeLiteral(const QString& text)
{
    QString out;
    out.reserve(text.size() + 4);
    for (const QChar c : text) {
        // "!" escapes itself, "%" and "_": "50%_off!" becomes "50!%!_off!!". The pattern must be
        // followed by likeEscape().
        if (c == QLatin1Char('!') || c == QLatin1Char('%') || c == QLatin1Char('_'))
            out += QLatin1Char('!');
        out += c;
    }
    return out;
}

QString likeEscape()
{
    // The leading space lets this text be appended straight after the pattern.
    return QStringLiteral(" ESCAPE '!'");
}

QStringList caseBlindColumns()
{
    // On MySQL these columns are compared bare; every other column is wrapped in UPPER.
    return {QStringLiteral("Inventory.Code"), QStringLiteral("Inventory.Description")};
}

QString caseBlind(DbFamily family, const QString& table, const QString& column)
{
    // Only the last part of the column is matched against the list, so a qualified name still hits
    // it: (MySql, "Inventory", "i.Code") returns "i.Code", while on PostgreSQL it returns
    // "UPPER(i.Code)".
    const QString bare = column.section(QLatin1Char('.'), -1);
    if (family == DbFamily::MySql && caseBlindColumns().contains(table + QLatin1Char('.') + bare))
        return column;
    return QStringLiteral("UPPER(") + column + QLatin1Char(')');
}

QString caseBlindValue(const QString& text)
{
    // The value is upper-cased to match a column that has been wrapped in UPPER.
    return text.toUpper();
}

} // namespace Sql
