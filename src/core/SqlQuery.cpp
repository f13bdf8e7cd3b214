// Prepared statements kept per connection. Preparing costs a round trip to MariaDB, two to PostgreSQL
// (PREPARE, and DEALLOCATE when the query ends) and the parse on SQLite, for every statement of a sale;
// kept, a statement run again costs its execution only.
#include "core/SqlQuery.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QSqlDriver>

namespace Sql {

namespace {

// Enough for the statements of a sale and a scan; a connection that runs more starts afresh.
constexpr int kMaxKept = 256;
// Statements of one text kept at most (two queries running it at once).
constexpr int kMaxPerText = 2;

struct Kept {
    QHash<QString, QList<QSqlQuery>> free;
    int count = 0;
};

// Never destroyed: a connection still registered when the program exits is removed after static
// objects are gone, and its driver's end still reaches here. Connections are used on the GUI thread.
QHash<const QSqlDriver*, Kept>& keptByConnection()
{
    static auto* kept = new QHash<const QSqlDriver*, Kept>;
    return *kept;
}

QSet<const QSqlQuery*>& borrowers()
{
    static auto* live = new QSet<const QSqlQuery*>;
    return *live;
}

Kept& keptFor(const QSqlDriver* driver)
{
    auto& all = keptByConnection();
    auto it = all.find(driver);
    if (it == all.end()) {
        // A connection removed takes its statements with it, and its driver's address may be reused.
        QObject::connect(driver, &QObject::destroyed, [driver] { keptByConnection().remove(driver); });
        it = all.insert(driver, Kept());
    }
    return *it;
}

} // namespace

Query::Query(const QSqlDatabase& db)
    : QSqlQuery(db)
{
    borrowers().insert(this);
}

Query::~Query()
{
    giveBack();
    borrowers().remove(this);
}

bool Query::exec(const QString& sql)
{
    giveBack();
    return QSqlQuery::exec(sql);
}

bool Query::prepare(const QString& sql)
{
    giveBack();
    return QSqlQuery::prepare(sql);
}

Query* Query::of(QSqlQuery& query)
{
    return borrowers().contains(&query) ? static_cast<Query*>(&query) : nullptr;
}

bool Query::borrow(const QString& sql)
{
    giveBack();
    const QSqlDriver* drv = driver();
    if (!drv || !drv->isOpen())
        return QSqlQuery::prepare(sql);
    const bool forwardOnly = isForwardOnly();
    const QSql::NumericalPrecisionPolicy precision = numericalPrecisionPolicy();
    Kept& kept = keptFor(drv);
    auto it = kept.free.find(sql);
    if (it != kept.free.end() && !it->isEmpty()) {
        QSqlQuery statement = it->takeLast();
        --kept.count;
        statement.setForwardOnly(forwardOnly);
        statement.setNumericalPrecisionPolicy(precision);
        QSqlQuery::operator=(std::move(statement));
    } else {
        QSqlQuery statement(drv->createResult());
        statement.setForwardOnly(forwardOnly);
        statement.setNumericalPrecisionPolicy(precision);
        const bool prepared = statement.prepare(sql);
        QSqlQuery::operator=(std::move(statement));
        if (!prepared)
            return false;
    }
    m_borrowed = sql;
    return true;
}

void Query::bindBorrowed(const QString& name, const QVariant& value)
{
    if (!m_borrowed.isEmpty() && !m_bound.contains(name))
        m_bound.append(name);
    bindValue(name, value);
}

void Query::giveBack()
{
    if (m_borrowed.isEmpty())
        return;
    const QString text = std::exchange(m_borrowed, QString());
    const QStringList bound = std::exchange(m_bound, QStringList());
    const QSqlDriver* drv = driver();
    if (!drv || !drv->isOpen() || lastQuery() != text)
        return;
    // Finished, so that it holds no rows and, on SQLite, no read snapshot while it waits; without the
    // values of its last run, so that a value not bound next time is NULL as in a new statement.
    // The values are cleared by name, as they were bound: on SQLite a name the text uses twice is one
    // parameter, and a value set by position adds a parameter of its own, so that the next run fails
    // with "Parameter count mismatch". A statement left holding a value bound some other way is not
    // kept: the next borrower prepares its own.
    finish();
    for (const QString& name : bound)
        bindValue(name, QVariant());
    const QVariantList values = boundValues();
    for (const QVariant& value : values) {
        if (!value.isNull())
            return;
    }
    Kept& kept = keptFor(drv);
    if (kept.free.value(text).size() >= kMaxPerText)
        return;
    if (kept.count >= kMaxKept) {
        kept.free.clear();
        kept.count = 0;
    }
    kept.free[text].append(*this);
    ++kept.count;
}

void forgetStatements(const QSqlDatabase& db)
{
    keptByConnection().remove(db.driver());
}

int keptStatements(const QSqlDatabase& db)
{
    const auto it = keptByConnection().constFind(db.driver());
    return it == keptByConnection().constEnd() ? 0 : it->count;
}

} // namespace Sql
