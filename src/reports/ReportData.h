#pragma once

#include "core/SqlDialect.h"

#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>

#include <functional>

// The statements of the back-office reports, apart from the windows: each takes the values it
// needs (dates, limits) and gives back the rows. A failed statement is returned with its query, so
// the caller can show the database-error box for it.
namespace ReportData {

struct Rows {
    bool ok = true;
    QSqlQuery query; // the failed statement when !ok
    QList<QVariantList> rows;
};

// Takes one row of a statement as it is read (a report of many rows keeps only what it shows).
using RowReader = std::function<void(const QSqlQuery&)>;

// The first day of `date`'s month, and of the month `months` later (negative: earlier).
QDate monthStart(const QDate& date, int months = 0);
// The six report months ending with `last`'s month: their first days, oldest first.
QList<QDate> sixMonths(const QDate& last);

// ----- action log, voids, pending orders
// MyDate, Who, Action, Info, Status, id of every action, newest first.
Rows actions(const QSqlDatabase& db);
// Deletes the actions up to and including `lastId` (the newest one shown), not those written since.
bool clearActions(const QSqlDatabase& db, qint64 lastId, QSqlQuery* failed);
// MyDate, Who, DocType, Reason, Number of the voids dated from `first` to `last`, both included.
Rows voids(const QSqlDatabase& db, const QDate& first, const QDate& last);
// MyNumber, client Name (null without a client row), MyDate, Waiter of every pending invoice.
Rows pendingOrders(const QSqlDatabase& db);

// ----- client balances
// Per client with journal rows: AccountNumber, Name, Phone, Cell, balance (without quotes and voided
// documents), receipts R, invoices I, and the invoices dated before each of `cutOffs` (four dates).
Rows clientAgeing(const QSqlDatabase& db, const QList<QDate>& cutOffs);
// Per client: AccountNumber, balance without quotes, refunds and voided documents, Name, Phone, Cell.
Rows clientBalances(const QSqlDatabase& db);
// AccountNumber, MyNumber, Amount less Rounding of every unpaid invoice, by account and number.
Rows unpaidInvoices(const QSqlDatabase& db);
// Outstanding returns: InvoiceNumber, DateDone, InvoiceItemNumber, AccountNumber, client Name, Phone,
// Cell (null Name: no client row), then the Quantity and Description of the sold line, live line
// first, archived line next (both null when neither is found).
Rows outstandingReturns(const QSqlDatabase& db);

// ----- client listings
// Name, AccountNumber, IDno, Phone, Fax, Cell, ShippingAddr, PostalAddr of every client.
Rows allClients(const QSqlDatabase& db);
// The number of clients created in each of `months` (first days of months).
Rows newClients(const QSqlDatabase& db, const QList<QDate>& months);
// Client Name, AccountNumber, Description, summed Quantity of the month's catalogue lines (live and
// archived) on invoices (in either journal), one row per client and description, by Description and
// Quantity.
Rows clientPurchases(const QSqlDatabase& db, const QDate& month);
// Client Name, AccountNumber, summed Amount of the month's invoices and refunds, live and archived.
Rows clientExpenditure(const QSqlDatabase& db, const QDate& month);

// ----- price list and stock
Rows departments(const QSqlDatabase& db);
// Description, Price, Tier1Price, Tier2Price of the department's items.
Rows departmentItems(const QSqlDatabase& db, const QString& department);
// Per composition of the department and content line: composition Code, Description, content
// Quantity, Discount, and the content item's Price, Tier1Price, Tier2Price (null when the item is
// missing; content columns null for a composition without contents). By composition, then content.
Rows departmentCompositions(const QSqlDatabase& db, const QString& department);
// Code, Description, UnitOfMeasure, Quantity, ReOrder, OnOrder of every item by description, each
// handed to `row` as it is read.
Rows stockLevels(const QSqlDatabase& db, const RowReader& row);
// Code, Description, summed quantity, cost and price of the day's priced lines (live and archived) on
// invoices and refunds (in either journal), one row per code and description.
Rows stockSales(const QSqlDatabase& db, const QDate& day);

// ----- six-month sales and commission
// Per description sold in the six months that the catalogue `category` ("Inventory") holds
// (upper-cased), by description: Description, then the six monthly sums (or counts when !sum) of its
// live and archived lines, voided invoices and quotes left out; null where the month had none.
Rows monthlySales(const QSqlDatabase& db, const QString& category, bool sum, const QList<QDate>& months);
// The statement of those sums for `db`'s database, its values added to `values`: Description and the six
// sums by description, the catalogue not yet matched (SQLite's statement leaves out what it cannot hold).
// `allLines` keeps the lines of voided invoices and quotes: the least work for the same lines, a floor.
QString monthlySalesSql(const QSqlDatabase& db, bool sum, const QList<QDate>& months, Sql::Bindings& values,
                        bool allLines = false);
// SP, Description of the lines, live and archived (not notes or remarks, voided invoices or quotes),
// from `first` to `last`, both included.
Rows salesPersonLabels(const QSqlDatabase& db, const QDate& first, const QDate& last);
// SP, Description, then the six monthly quantity sums of the same lines.
Rows salesPersonMonths(const QSqlDatabase& db, const QList<QDate>& months);
// Name, total and commission of each sales person in the month: archived lines when `archive`, else
// live; voided invoices and quotes are no sales.
Rows commissions(const QSqlDatabase& db, const QDate& month, bool archive);

} // namespace ReportData
