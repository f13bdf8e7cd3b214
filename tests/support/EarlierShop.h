#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

// A shop as the version before left it, for the update of its database: no kept balances (their tables
// and triggers), Journal and JournalArchive without Waiter, Receipt without CounterOf, no mark of a
// finished update; and rows whose waiters, links and balances are known. On the shared cash account 1:
// Anna's bill 101 (30.00) paid by receipt 501, Ben's bill 102 (45.50) open, Ben's archived bill 104
// (12.00); on account 2 (a table's, of the sample rows): bill 103 (195.00) and receipt 502 (40.00), taken back by the counter
// receipt 503 of its refused hotel charge.
namespace EarlierShop {

// Makes a database of this version's schema (with the sample rows) into that shop, through a connection
// that may drop and alter its tables. Empty when done, else the statement that failed and why.
QString make(const QSqlDatabase& db);

// The update's statements before the one that matches the regular expression `at` for the
// `occurrence`th time (from 1), run one by one: what a run cut there leaves on MariaDB, whose changes
// commit one by one. Empty when done, else why not.
QString cutBefore(const QSqlDatabase& db, const QString& at, int occurrence);

// The shop's waiters, links and kept balances (those not zero), in one order.
QStringList filled(const QSqlDatabase& db);
// What filled() reads after one uncut update.
QStringList uncut();

} // namespace EarlierShop
