#pragma once

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace Sql {

// A query whose statements are prepared once per connection and kept for the next time: Sql::exec
// (and the helpers that run through it) on one of these borrows a prepared statement of the same text
// from the connection's cache instead of preparing it again, binds the values and executes it. The
// statement goes back to the cache, finished, when this query runs another statement through
// Sql::exec, runs or prepares a text of its own, or ends. For statements run on every sale or scan.
//
// While borrowed the statement is this query's alone: another query running the same text at the same
// time gets a statement of its own. Read what a statement gives before this query runs the next one.
class Query : public QSqlQuery
{
public:
    explicit Query(const QSqlDatabase& db);
    ~Query();
    Query(const Query&) = delete;
    Query& operator=(const Query&) = delete;

    using QSqlQuery::exec;
    bool exec(const QString& sql);
    bool prepare(const QString& sql);

    // The query `query` is, when it is one of these (Sql::exec's test), else null.
    static Query* of(QSqlQuery& query);
    // Makes this query the prepared statement `sql`, from the cache or prepared now. False when it
    // cannot be prepared; the query then holds the error.
    bool borrow(const QString& sql);
    // Binds `value` to the placeholder `name` (with its colon) of the statement borrowed, and notes the
    // name so that the statement goes back without its values.
    void bindBorrowed(const QString& name, const QVariant& value);

private:
    void giveBack();

    QString m_borrowed;    // the text of the statement borrowed, empty when none
    QStringList m_bound;   // the placeholders bound on it since it was borrowed
};

// Drops the statements kept for the connection: before it is closed, opened again or removed.
void forgetStatements(const QSqlDatabase& db);
// How many prepared statements are kept for the connection.
int keptStatements(const QSqlDatabase& db);

} // namespace Sql
