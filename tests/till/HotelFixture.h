#pragma once

#include <QDateTime>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <functional>

class QDialog;
class Sales;
class ScriptedPrompts;

// What the hotel link's tests share: BLOGGS's debt, the hotel's lookup replies, the picker's choice and
// what a day-end counted.
namespace Hotel {

inline const int kClient = 4;
inline const QString kFailure = QStringLiteral("Semper Interface failure, please contact support");
inline const QString kLookupReply =
    QStringLiteral("<GST>12,ANNA,x,Anna Berg,y,In House,13,BOB,x,Bob Co,y,Checked Out<EOF>");
inline const QString kAccountReply = QStringLiteral("<ACC>7,z,HOUSE BAR,q<EOF>");

// The station of a hotel test: its settings opened and cleared, the install folder the staged one, no
// receipt printed, the hotel on loopback, and the clock at 5 March 2026 14:30 (the clock it replaced is
// returned).
std::function<QDateTime()> setUpStation();
// The business services on `db`, with BLOGGS's debt, in English (UK) for the user Sam; false on failure.
bool openServices(const QSqlDatabase& db);
// The business services alone, on a database that has BLOGGS already (another station's).
bool openUtility();
// Ends what the two above began; `clock` is the one setUpStation replaced.
void tearDownStation(const std::function<QDateTime()>& clock);

// BLOGGS (account 4) owes invoices 10 (57.50 with 7.50 tax 1) and 11 (46.00 with 6.00 tax 1).
bool addAccount(const QSqlDatabase& db);
// Invoice `number` of one line of `price` (tax 1 included) on `account`, dated 1 March 2026, served by
// `waiter`, unpaid; its Journal row carries `journalWaiter` (on the shared cash account the waiter whose
// bill it is, elsewhere none).
bool addBill(const QSqlDatabase& db, int number, int account, double price, const QString& waiter,
             const QString& journalWaiter = QString());

// Picks the entry `text` in the picker and accepts it.
std::function<int(QDialog*)> choose(const QString& text);

// A processed day-end, each document closed: what its receipts document ("cashup3") lists and what
// its tender summary ("cashup4") counted On Acc.
struct DayEnd {
    QStringList receipts;
    QString onAccount;
};
void expectDayEnd(ScriptedPrompts& prompts, DayEnd* seen);
// Reads what the day-end's document number `document` (1 to 5, in the order shown) on screen says.
void readDayEndDocument(int document, DayEnd* seen);
// Runs a day-end at this station, with no other prompt, and returns what it counted.
DayEnd dayEnd();

// The user's session at this station, as the rights timer checks it; the program's exits are caught in
// `exits` instead of ending the test.
struct SignedIn {
    explicit SignedIn(const QSqlDatabase& db);
    ~SignedIn();
    SignedIn(const SignedIn&) = delete;
    SignedIn& operator=(const SignedIn&) = delete;

    QList<int> exits;
    bool ok;
    std::function<void(int)> previous;
};

// "F8 Process" at `till`, the hotel's picker answered with `choice`, with no other prompt.
void processCharge(Sales* till, const QString& choice);

// Another station, `till` on the connection `connection`, takes the `owed` its page asks of BLOGGS in
// cash; utils is back on its own connection after.
void payInCashElsewhere(Sales* till, const QString& connection, const QString& owed);

} // namespace Hotel
