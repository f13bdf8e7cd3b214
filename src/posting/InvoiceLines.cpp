/*
 * Builds the SELECT that reads one invoice's current lines, and its archived lines as well when
 * asked.
 */
#include "posting/InvoiceLines.h"

namespace InvoiceLines {

QString selectSql(const QString& columns, bool alsoArchive)
{
    const QString from = QStringLiteral("SELECT ") + columns + QStringLiteral(" FROM %1 WHERE InvoiceNumber=:invoice");
    QString sql = from.arg(QStringLiteral("InvoiceItem"));
    // UNION ALL keeps every row of both tables; the single ORDER BY then sorts the joined result.
    if (alsoArchive)
        sql += QStringLiteral(" UNION ALL ") + from.arg(QStringLiteral("InvoiceItemArchive"));
    return sql + QStringLiteral(" ORDER BY MyNumber");
}

} // namespace InvoiceLines
