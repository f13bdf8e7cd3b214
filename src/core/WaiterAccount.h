#pragma once

#include <QList>
#include <QSqlQuery>
#include <QString>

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
    double owed = 0;   // what is still owed on it once all the waiter's live payments are set against
                       // the oldest bills first, whichever bills are marked settled
};

struct State {
    double balance = 0; // the sum of the waiter's rows, to the cent
    QList<Bill> bills;  // every live sale and refund of the waiter, oldest first
    QList<Bill> open;   // those not marked settled, oldest first
};

// The waiter's balance on `account`: the sum of the waiter's live rows there (the day-end archives a
// waiter's rows only at zero). Read from the index on (AccountNumber, Waiter). False when the query
// failed (its error is on `q`).
bool balance(QSqlQuery& q, int account, const QString& waiter, double* out);

// The balance and the waiter's bills, with what each still owes: what chosen bills ask on the page
// is the sum of their `owed`, never more than the balance.
bool read(QSqlQuery& q, int account, const QString& waiter, State* out);

// Holds the waiter on `account` until the transaction ends, so that a second till of the same waiter
// waits here and then reads the balance the first left: the waiter's rows locked on MySQL and
// PostgreSQL (a range lock on MySQL's index, so a waiter without rows is held too); SQLite's write
// transaction holds the whole file already. Run it inside the transaction before the balance is read.
bool hold(QSqlQuery& q, int account, const QString& waiter);

// How many of the oldest open bills the waiter's payments cover whole when the balance is `balance`:
// all of them at a balance of zero; otherwise the longest run from the oldest whose sum the payments
// not yet set against a settled bill cover, without counting a refund handed back that was not.
int coveredWhole(const QList<Bill>& open, double balance);

// Marks the first `count` bills of `open` settled by `receipt`, each only while still open; false when
// a statement failed. `changed` is set when a bill was marked meanwhile by another station.
bool markSettled(QSqlQuery& q, const QList<Bill>& open, int count, qlonglong receipt, bool* changed);

// After a payment of the waiter is voided: the newest bills marked settled that the payments left no
// longer cover are open again, so that the page asks for them. False when a statement failed.
bool reopenUncovered(QSqlQuery& q, int account, const QString& waiter);

// The mark of bills that a sale and a refund settle against each other with no money taken.
inline constexpr qlonglong kSettledWithoutReceipt = -1;

} // namespace WaiterAccount
