#pragma once

#include <QSqlDatabase>
#include <QString>

class Utility;

// The small shop of the demo's sample database, added to a database that holds the tables and the
// set-up program's sample rows: four departments with pictures, some thirty items (one sold by weight,
// one priced by its label code), a composition, two tables, a client account, a cashier and a waiter
// with login codes of their own. Every value is bound. False with the failing statement's error.
namespace SampleShop {

// The login codes of the two people the shop adds (Admin's is the set-up program's).
inline constexpr char kCashierName[] = "Cashier";
inline constexpr char kCashierCode[] = "2468";
inline constexpr char kWaiterName[] = "Waiter";
inline constexpr char kWaiterCode[] = "1357";

bool load(const QSqlDatabase& db, const Utility& pictures, QString* error);

} // namespace SampleShop
