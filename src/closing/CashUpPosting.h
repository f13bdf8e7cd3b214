#pragma once

#include "closing/CashUpDocuments.h"

#include <QList>
#include <QSqlError>
#include <QString>

#include <functional>

class SessionLock;
class Utility;

// The postings of a processed day-end cash-up. None shows a box of its own: a step that fails keeps
// why in the run's Stop, and the run ends with one box that says in words whether the day was counted.
namespace CashUpPosting {

// Why a day-end stopped short of its end: its first failure, kept for the box that ends the run.
struct Stop {
    QSqlError error;     // a statement's or a transaction's failure, as the database reported it
    QString reason;      // or a sentence saying what went wrong
    bool lost = false;   // the run no longer held its day-end lock on the session that writes
    bool failed = false; // a step failed (error or reason says why)

    bool stopped() const { return lost || failed; }
    // Keeps `failure` unless an earlier one is kept already.
    void fail(const QSqlError& failure)
    {
        if (!stopped())
            error = failure;
        failed = true;
    }
    void fail(const QString& sentence)
    {
        if (!stopped())
            reason = sentence;
        failed = true;
    }
};

// The steps of a processed run where a test can step in (the connection ended there, say).
enum class Step {
    Hold,         // before the receipts are held
    Marks,        // in the marking's transaction, the lock proven, before the first row is marked
    MarksCommit,  // in the marking's transaction, every row marked, before it is committed
    SaleLines,    // before each batch of sale lines moves to the archive
    Accounts,     // before each settled account's rows move to the archive
    LinesCounted, // before the sale lines are marked counted
};

// A test's seam: `atStep` runs at each step above (empty: nothing runs).
void setAtStep(std::function<void(Step)> atStep);

// A processed day-end, under way alone (it holds the day-end lock), holds the receipts it is about to
// read (Journal "R" rows not yet counted get Status "H") in one short transaction, retried when the
// database asks: until it marks them counted a till refuses to void them or take them back, so that
// what its documents count is what it marks. A receipt whose print or hotel charge is still under way
// at a till is not held; one a stopped run held, or a stopped till left under way, is. The documents
// then read the held receipts and no other. `held` gets their keys. Each of these steps writes only
// while `dayEnd`, the run's day-end lock, is still held on the session that writes, checked in the
// step's own transaction. False after a failure (kept in `stop`; nothing held).
bool holdReceipts(Utility& u, QList<qint64>* held, const SessionLock& dayEnd, Stop* stop);

// Gives the receipts `held` back to the next day-end, for a run that ends before it marks them: those
// still held, by their keys. A run that no longer holds `dayEnd` gives nothing back: its holds may be
// another run's by now. Nothing is shown: a hold left behind is its ended run's, and the next day-end
// takes it again.
void releaseReceipts(Utility& u, const QList<qint64>& held, const SessionLock& dayEnd);

enum class Marking { Marked, Failed, Lost, Unknown };

// Marks the given Journal rows cashed up (the rows the documents took in, quotes, voids, interest and
// rows without an amount included), each by its key. Rows another station posted meanwhile, a
// document taken back and posted again included, have other keys and stay for the next cash-up. One
// transaction; Failed after a failure (kept in `stop`; nothing marked). Lost, with nothing marked,
// when the run no longer holds `dayEnd`: its session ended, and another run may have taken its
// receipts over and counted them. Unknown when the connection went with the commit: the database may
// have committed the marks or not, and only the next run can tell (it counts what is not marked).
Marking markJournal(Utility& u, const QList<CashUpDocuments::JournalRow>& rows, const SessionLock& dayEnd,
                    Stop* stop);

// Moves the sale lines of completed invoices to the archive, 1,000 at a time: each batch picks its
// lines in order of number, copies exactly those (with their counted, printed and returnable marks)
// and deletes exactly those, in one transaction. A failure rolls its batch back and ends the
// archiving. The number of lines moved, or -1 after a failure (kept in `stop`).
//
// This step and the two below write only while the run still holds `dayEnd` on the session that
// writes (the session it was taken on): a run that lost its session has ended, and `stop` says so.
int archiveSaleLines(Utility& u, const SessionLock& dayEnd, Stop* stop);

// Moves the cashed-up Journal rows of every client whose balance is nil (to the cent) to the
// archive, one transaction per account, the same rows copied and deleted. The first account that
// fails to move (rolled back, it stays whole) ends the archiving: false, the failure kept in `stop`.
bool archiveSettledAccounts(Utility& u, const SessionLock& dayEnd, Stop* stop);

// Marks counted the given current sale lines (by number) and the uncounted archived lines of the given
// invoices, in one transaction. False after a failure (kept in `stop`; nothing marked).
bool markLinesCounted(Utility& u, const QList<qint64>& lines, const QList<qint64>& archivedInvoices,
                      const SessionLock& dayEnd, Stop* stop);

} // namespace CashUpPosting
