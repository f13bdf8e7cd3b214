#pragma once

#include "core/SqlDialect.h"
#include "reports/ReportData.h"

namespace ReportData {
// Runs `sql` with its bound values and reads every row.
Rows run(const QSqlDatabase& db, const QString& sql, const Sql::Bindings& values = {});
// The same, handing each row to `row` as it is read and keeping none.
Rows each(const QSqlDatabase& db, const QString& sql, const Sql::Bindings& values, const RowReader& row);
// A date as bound to a statement.
QString day(const QDate& date);

// The sale lines dated from `from` up to (not including) `next`, live and archived, as one derived
// table named SaleLines with the given `columns`: every line once, whether a cash-up has archived it or
// not. `where` is a further condition on the lines (or empty); `prefix` names the bound dates.
QString periodLines(const QStringList& columns, const QString& where, const QDate& from, const QDate& next,
                    const QString& prefix, Sql::Bindings& values);
// A condition on `invoice` (an invoice number column): its journal row, live or archived, is coded
// with one of `codes` (quoted codes, such as "'I','RF'").
QString journalCoded(const QString& invoice, const QString& codes);
// A condition on `invoice`: it is neither voided nor a quote, wherever its journal row is.
QString notVoidedOrQuoted(const QString& invoice);
} // namespace ReportData
