#pragma once

#include "core/SqlDialect.h"
#include "reports/ReportData.h"

namespace ReportData {
// Runs `sql` with its bound values and reads every row.
Rows run(const QSqlDatabase& db, const QString& sql, const Sql::Bindings& values = {});
// A date as bound to a statement.
QString day(const QDate& date);
} // namespace ReportData
