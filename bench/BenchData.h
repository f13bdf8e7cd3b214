#pragma once

#include "Bench.h"

#include <QSqlDatabase>
#include <QVariantList>

#include <functional>

namespace Bench {

// Makes the schema with its sample rows and fills it: `items` catalogue rows with 13-digit codes and
// `sales` past cash sales of five lines each on the CASH account (invoice, lines, journal and receipt
// rows, as a day of trading leaves them). Multi-row inserts in transactions of some thousand rows.
// False with the error on standard error.
bool fill(Context& context);

// Writes `rows` rows into `table` the same way: `row(i, values)` appends row i's values in the order
// of `columns`. False with the error on standard error.
bool bulkInsert(const QSqlDatabase& db, const QString& table, const QStringList& columns, int rows,
                const std::function<void(int, QVariantList&)>& row);
// Fresh statistics for the tables just filled, as a database in use has them (MySQL names its tables;
// PostgreSQL and SQLite analyse them all).
void analyze(const QSqlDatabase& db, const QString& mysqlTables);
// The description fill() gives item i.
QString itemDescription(int i);

} // namespace Bench
