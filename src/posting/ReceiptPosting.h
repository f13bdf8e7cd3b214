#pragma once

#include <QSqlError>

class Utility;

namespace ReceiptPosting {

// Writes the Journal row "R" of stored receipt `receipt` inside the caller's transaction, as
// Utility::postReceiptJournal does, but shows no box: false with the database's error in `error` (no
// error when the receipt was not found), so that the caller can run its transaction again after a
// deadlock or a busy database before it tells the user. With `underWay` the row is written under way
// (Status "T"): its print or hotel charge has not ended, and no day-end holds it until the till that
// posted it has ended that step (ReceiptPosting::endUnderWay) or has stopped.
bool postJournal(Utility& u, int receipt, QSqlError* error, bool underWay = false);

// Ends the step under way of receipt `receipt` (its row, or its void's, back from "T"), unless it was
// taken back or a day-end took it over meanwhile. A failure is shown.
void endUnderWay(Utility& u, int receipt);

} // namespace ReceiptPosting
