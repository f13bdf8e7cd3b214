#pragma once

#include "closing/CashUpDocuments.h"

#include <QList>

class SessionLock;
class Utility;

// The postings of a processed day-end cash-up. Each shows its own database-error box on failure.
namespace CashUpPosting {

// A processed day-end, under way alone (it holds the day-end lock), holds the receipts it is about to
// read (Journal "R" rows not yet counted get Status "H") in one short transaction, retried when the
// database asks: until it marks them counted a till refuses to void them or take them back, so that
// what its documents count is what it marks. A receipt whose print or hotel charge is still under way
// at a till is not held; one a stopped run held, or a stopped till left under way, is. The documents
// then read the held receipts and no other. `held` gets their keys. Each of these steps writes only
// while `dayEnd`, the run's day-end lock, is still held on the session that writes, checked in the
// step's own transaction. False after a failure (shown; nothing held).
bool holdReceipts(Utility& u, QList<qint64>* held, const SessionLock& dayEnd);

// Gives the receipts `held` back to the next day-end, for a run that ends before it marks them: those
// still held, by their keys. A run that no longer holds `dayEnd` gives nothing back: its holds may be
// another run's by now.
void releaseReceipts(Utility& u, const QList<qint64>& held, const SessionLock& dayEnd);

enum class Marking { Marked, Failed, Lost };

// Marks the given Journal rows cashed up (the rows the documents took in, quotes, voids, interest and
// rows without an amount included), each by its key. Rows another station posted meanwhile, a
// document taken back and posted again included, have other keys and stay for the next cash-up. One
// transaction; Failed after a failure (shown; nothing marked). Lost, with nothing marked and a box
// saying so, when the run no longer holds `dayEnd`: its session ended, and another run may have taken
// its receipts over and counted them.
Marking markJournal(Utility& u, const QList<CashUpDocuments::JournalRow>& rows, const SessionLock& dayEnd);

// Moves the sale lines of completed invoices to the archive, 1,000 at a time: each batch picks its
// lines in order of number, copies exactly those (with their counted, printed and returnable marks)
// and deletes exactly those, in one transaction. A failure rolls its batch back and ends the
// archiving. The number of lines moved, or -1 after a failure.
int archiveSaleLines(Utility& u);

// Moves the cashed-up Journal rows of every client whose balance is nil (to the cent) to the
// archive, one transaction per account, the same rows copied and deleted. An account whose balance
// cannot be read stays. False when the clients cannot be read.
bool archiveSettledAccounts(Utility& u);

// Marks counted the given current sale lines (by number) and the uncounted archived lines of the given
// invoices.
bool markLinesCounted(Utility& u, const QList<qint64>& lines, const QList<qint64>& archivedInvoices);

} // namespace CashUpPosting
