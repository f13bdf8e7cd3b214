#pragma once

#include <QSqlDatabase>
#include <QSqlError>

// The hold a processed day-end puts on a receipt it counts (Journal Status "H") belongs to the run under
// way, which holds the day-end lock. A hold whose run is no longer under way (the program was stopped
// with the documents on screen) is known as such and may be given back.
namespace ReceiptHold {

// Gives back receipt `receipt`'s hold when no day-end is under way: the day-end lock is taken for a
// moment (never waited for), so that no run starts meanwhile. Nothing changes while a run is under way
// or the receipt is not held. False when a statement failed (its error in `error`). Where the day-end
// lock could not be asked for, the hold stays too, and `lockFailure` (when given) says why.
bool releaseStale(const QSqlDatabase& db, qint64 receipt, QSqlError* error, QString* lockFailure = nullptr);

} // namespace ReceiptHold
