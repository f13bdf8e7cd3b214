#pragma once

#include <QSqlError>

class Utility;

namespace ReceiptPosting {

// Writes the Journal row "R" of stored receipt `receipt` inside the caller's transaction, as
// Utility::postReceiptJournal does, but shows no box: false with the database's error in `error` (no
// error when the receipt was not found), so that the caller can run its transaction again after a
// deadlock or a busy database before it tells the user.
bool postJournal(Utility& u, int receipt, QSqlError* error);

} // namespace ReceiptPosting
