#pragma once

#include <QMap>
#include <QSqlQuery>
#include <QString>

// Stock kept in Inventory.Quantity as sales, refunds, voids and quotes change it. Only items that keep
// stock (ToQuantity not 0) are changed: a sale never takes anything off the others, so nothing is
// ever given back to them either.
namespace StockChange {

// The quantities of the lines of invoice `invoice` in `table` (InvoiceItem or InvoiceItemArchive) that
// carry an item code, added up by code into `taken`; lines whose description starts with `skipPrefix`
// (when not empty) are left out. False when the query failed (`query` holds the error).
bool takenBy(QSqlQuery& query, const QString& table, int invoice, QMap<QString, double>* taken,
             const QString& skipPrefix = QString());

// Adds each quantity (negative: takes off) to its item's stock, one statement per item in the order
// of the codes, the same order at every station. Quantities are kept to three decimals; an item whose
// change comes to nothing is not touched. False when a statement failed (`query` holds the error).
bool apply(QSqlQuery& query, const QMap<QString, double>& changes);

} // namespace StockChange
