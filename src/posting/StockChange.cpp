/*
 * Sums an invoice's coded quantities into a per-code map and adds such maps to Inventory stock.
 * Both work on the caller's query, so its error can still be read after a false return.
 */
#include "posting/StockChange.h"

#include "core/SqlDialect.h"

#include <cmath>

namespace StockChange {

bool takenBy(QSqlQuery& query, const QString& table, int invoice, QMap<QString, double>* taken,
             const QString& skipPrefix)
{
    // The table name comes from the code, never from outside.
    if (table != QLatin1String("InvoiceItem") && table != QLatin1String("InvoiceItemArchive"))
        return false;
    if (!Sql::exec(query,
                   QStringLiteral("SELECT Code, Quantity, Description FROM ") + table +
                       QStringLiteral(" WHERE InvoiceNumber=:invoice"),
                   {{QStringLiteral("invoice"), invoice}}))
        return false;
    while (query.next()) {
        // Remarks, notes and items sold without a code carry no code.
        const QString code = query.value(0).toString();
        // The description test ignores case. Example: with skipPrefix "Deposit", a line described
        // "DEPOSIT jar" is left out.
        if (code.isEmpty()
            || (!skipPrefix.isEmpty() && query.value(2).toString().startsWith(skipPrefix, Qt::CaseInsensitive)))
            continue;
        (*taken)[code] += query.value(1).toDouble();
    }
    // Frees the result set before the caller runs the query again.
    query.finish();
    return true;
}

bool apply(QSqlQuery& query, const QMap<QString, double>& changes)
{
    for (auto it = changes.cbegin(); it != changes.cend(); ++it) {
        // Rounds to three decimals, so 1.2344 becomes 1.234. A net change under 0.0005 rounds to 0
        // and is skipped.
        const double quantity = std::round(it.value() * 1000.0) / 1000.0;
        if (quantity == 0)
            continue;
        // COALESCE counts a NULL stock as 0. A NULL ToQuantity fails the <> 0 test, so that item
        // is left alone too.
        if (!Sql::exec(query,
                       QStringLiteral("UPDATE Inventory SET Quantity=COALESCE(Quantity,0)+:quantity "
                                      "WHERE Code=:code AND ToQuantity <> 0"),
                       {{QStringLiteral("quantity"), quantity}, {QStringLiteral("code"), it.key()}}))
            return false;
    }
    return true;
}

} // namespace StockChange
