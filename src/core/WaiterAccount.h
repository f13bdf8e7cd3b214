#pragma once

#include <QList>
#include <QSqlQuery>
#include <QString>

#include <functional>

// The shared cash account kept as each waiter's own account. Every row a waiter's work writes there
// (sales, refunds, receipts, voids, rounding) carries the waiter's name in Journal.Waiter, and what
// the waiter owes is the sum of those rows by the one balance definition (JournalBalance::countedSql).
// Marks (CrossRef) on the waiter's sales and refunds say which are settled; they follow the balance
// and never decide it.
namespace WaiterAccount {

// A sale ("I") or refund ("RF") of the waiter not yet marked settled.
struct Bill {
    qlonglong number = 0;
    bool refund = false;
    double amount = 0; // Amount less Rounding: below 0 for a refund
    double owed = 0;   // what is still owed on it once the waiter's payments are set against her oldest
                       // bills first, whichever of them are marked settled
};

struct State {
    double balance = 0; // the sum of the waiter's rows, to the cent
    QList<Bill> bills;  // her live sales and refunds from the oldest one not marked settled on, oldest
                        // first (the older ones are settled and owe nothing)
    QList<Bill> open;   // those not marked settled, oldest first
};

// The waiter's balance on `account`: the sum of the waiter's live rows there (the day-end archives a
// waiter's rows only at zero), one kept row (the rows' sum, read by index, where the database keeps
// none). False when the query failed (its error is on `q`).
bool balance(QSqlQuery& q, int account, const QString& waiter, double* out);

// The balance and the waiter's bills from her oldest open one on (the open ones read by the index on
// what is still open, the settled ones after the oldest open one by number), with what each still
// owes: what chosen bills ask on the page is the sum of their `owed`, never more than the balance. The
// settled bills before her oldest open one are covered by her payments and are not read.
bool read(QSqlQuery& q, int account, const QString& waiter, State* out);

// Holds the waiter on `account` until the transaction ends, so that a second till of the same waiter
// waits here and then reads the balance the first left, and no posting of hers comes between the
// reading of her balance and of her bills: her kept balance row is locked on MySQL and PostgreSQL
// (made first where she has none yet), which every row written for her takes; SQLite's write
// transaction holds the whole file already. Run it first in the transaction, before the balance is read.
bool hold(QSqlQuery& q, int account, const QString& waiter);

// A test's seam: `step` runs in `read` between the reading of the balance and of the bills (empty:
// nothing runs).
void setBetweenReads(std::function<void()> step);

// How many of the oldest open bills the waiter's payments cover whole when the balance is `balance`:
// all of them at a balance of zero; otherwise the longest run from the oldest whose sum the payments
// not yet set against a settled bill cover, without counting a refund handed back that was not.
int coveredWhole(const QList<Bill>& open, double balance);

// Marks the first `count` bills of `open` settled by `receipt`, each only while still open; false when
// a statement failed. `changed` is set when a bill was marked meanwhile by another station.
bool markSettled(QSqlQuery& q, const QList<Bill>& open, int count, qlonglong receipt, bool* changed);

// After a payment of the waiter is voided (off the cash account, a payment of the account, read as the
// waiter ''): her sales marked settled stay settled, oldest first, as far as what stands covers them
// (her receipts, refunds and sales below zero, less money paid out); the newest that it no longer
// covers are open again, so that the page asks for them. Interest no receipt has marked is open, as an
// open sale is: it reopens no sale. Interest rows keep their marks. False when a statement failed.
bool reopenUncovered(QSqlQuery& q, int account, const QString& waiter);

// The waiter receipt `receipt` was booked for: the one its own Journal row carries (live, or archived
// by a day-end; empty off the cash account), else, never posted, the one its Receipt row names. What
// takes the receipt back or counters it is booked for her, whoever is on screen. False when a statement
// failed (its error is on `q`).
bool receiptWaiter(QSqlQuery& q, qlonglong receipt, QString* waiter);

// The mark of bills that a sale and a refund settle against each other with no money taken.
inline constexpr qlonglong kSettledWithoutReceipt = -1;

} // namespace WaiterAccount
