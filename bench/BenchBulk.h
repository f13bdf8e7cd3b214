/*
 * Loads many rows into one table: run() cuts them into transactions of up to 10000 rows and each
 * of those into multi-row INSERTs of up to 500, filling each statement's values from the caller's
 * callback. insert() keeps one prepared statement and prepares a new one only when a statement's
 * row count changes, so a run reuses the same statement until a shorter last chunk.
 */
#pragma once

#include "core/SqlTransaction.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QVariantList>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace Bench {

// Writes rows through multi-row INSERT statements with positional values, some thousand rows a
// transaction. `row(i, values)` appends row i's values in the order of `columns`.
class BulkInsert
{
public:
    BulkInsert(const QSqlDatabase& db, const QString& table, const QStringList& columns)
        : m_db(db)
        , m_table(table)
        , m_columns(columns)
    {
    }

    // Stops at the first failing statement or commit, prints the error and returns false;
    // transactions committed before it stay written. Zero rows returns true at once. 25000 rows
    // make transactions of 10000, 10000 and 5000, sent as 20, 20 and 10 statements.
    bool run(int rows, const std::function<void(int, QVariantList&)>& row)
    {
        QVariantList values;
        int done = 0;
        const int kRowsPerStatement = 500;
        const int kRowsPerTransaction = 10000;
        while (done < rows) {
            SqlTransaction transaction(m_db);
            const int end = std::min(rows, done + kRowsPerTransaction);
            while (done < end) {
                const int count = std::min(kRowsPerStatement, end - done);
                values.clear();
                for (int i = 0; i < count; ++i)
                    row(done + i, values);
                if (!insert(count, values))
                    return false;
                done += count;
            }
            if (!transaction.commit()) {
                std::fprintf(stderr, "%s: %s\n", qPrintable(m_table), qPrintable(transaction.errorText()));
                return false;
            }
        }
        return true;
    }

private:
    bool insert(int count, const QVariantList& values)
    {
        // Values bind by position, so the callback must append exactly one value per column for
        // each row: 500 rows of 10 columns fill 5000 placeholders.
        if (count != m_preparedFor) {
            const QString one = QLatin1Char('(') + QStringList(m_columns.size(), QStringLiteral("?")).join(QLatin1Char(',')) + QLatin1Char(')');
            m_query = QSqlQuery(m_db);
            if (!m_query.prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES %3")
                                     .arg(m_table, m_columns.join(QLatin1Char(',')),
                                          QStringList(count, one).join(QLatin1Char(','))))) {
                std::fprintf(stderr, "%s: %s\n", qPrintable(m_table), qPrintable(m_query.lastError().text()));
                return false;
            }
            m_preparedFor = count;
        }
        for (int i = 0; i < values.size(); ++i)
            m_query.bindValue(i, values.at(i));
        if (!m_query.exec()) {
            std::fprintf(stderr, "%s: %s\n", qPrintable(m_table), qPrintable(m_query.lastError().text()));
            return false;
        }
        return true;
    }

    QSqlDatabase m_db;
    QString m_table;
    QStringList m_columns;
    QSqlQuery m_query;
    int m_preparedFor = -1;
};

} // namespace Bench
