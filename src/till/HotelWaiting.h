#pragma once

#include <QDateTime>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <optional>

class QSqlError;
class Utility;

// A receipt whose hotel charge nobody has decided, held by a till program that the program reading it
// cannot see (TillProcess::State::CannotTell): nobody is asked about it from here, so staff are told in
// words what waits, since when, and what decides it, at the till and at the day-end.
namespace HotelWaiting {

// The receipt as the words need it, read from its row.
struct Receipt {
    int number = 0;
    int account = 0;      // the shop's account it paid
    QString accountName;  // that account's client name ('' when the account has none)
    QString selection;    // what the hotel was charged, as the hotel named it ("7,HOUSE BAR")
    double charged = 0;   // what went to the hotel
    QDateTime date;       // when it was posted
    QString station;      // the mark of the station that posted it (Receipt.HotelUndecided)
    QString till;         // the till program that holds it (Receipt.HotelTill)
};

// Receipt `number` while its hotel charge is undecided, into `receipt` (nothing when it is decided or
// gone). False when the database could not be asked.
bool read(const QSqlDatabase& db, int number, std::optional<Receipt>* receipt);

// Every receipt whose hotel charge is undecided, lowest number first. Nothing when the database could not
// be asked (why in `error`, where given).
std::optional<QList<Receipt>> undecided(const QSqlDatabase& db, QSqlError* error = nullptr);

// The words of every undecided receipt held by a till this program cannot see, lowest number first.
// Nothing when the database could not be asked (why in `error`).
std::optional<QStringList> unseen(const Utility& u, QSqlError* error);

// What staff are told of `receipt`: the receipt, the room or account, the amount, since when, the till's
// machine and account, and what decides it, as this program sees the machine.
QString words(const Utility& u, const Receipt& receipt);

// The account a till's identity (TillProcess::self()) names, by its user name where the system knows the
// number ("nobody (uid 65534)"); empty when the identity names none.
QString accountOf(const QString& identity);

} // namespace HotelWaiting
