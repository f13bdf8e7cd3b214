#pragma once

#include "HotelFixture.h"
#include "ScriptedPrompts.h"
#include "StationProcess.h"
#include "TestDatabase.h"
#include "TestSql.h"

#include "mainwindow/Sales.h"

#include <QProcess>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <sys/types.h>

// A till program of the hotel tests' own, started as a station, and the words the till says to it.
namespace Hotel {

class HotelSales : public Sales
{
public:
    using Sales::hotelOutcomes;
    using Sales::Sales;
    void clear() override {}
};

// The till's limit in these tests: long enough for the lookups on a busy machine.
inline const int kLimit = 2000;
inline const QString kHouseBar = QStringLiteral("7,HOUSE BAR");
// The question about receipt 1 when `charged` of it went to the hotel.
inline QString question(const QString& charged)
{
    return QStringLiteral("The hotel did not answer the charge of receipt # 1, so whether account 7 (HOUSE BAR) was "
                          "charged %1 is unknown.")
        .arg(charged);
}
inline const QString kQuestion = question(QStringLiteral("103.50"));
// The question as a station process says it.
inline QString asked(const QString& charged)
{
    return QStringLiteral("question ") + question(charged) +
           QStringLiteral("  Check with the hotel. Was account 7 (HOUSE BAR) charged?");
}
// The boxes of a take-back.
inline const QString kTakenBackLater =
    QStringLiteral("Receipt # 1 was not charged to the hotel: it has been taken back now, and 103.50 is owed again.");
// The parts of the boxes of an outcome kept while the session was lost, and carried out later.
inline const QString kRefused = QStringLiteral("The hotel refused the charge of receipt # 1");
inline const QString kNotPrinted = QStringLiteral("Receipt # 1 was not printed, so nothing was charged to the hotel");
inline const QString kLostAfter =
    QStringLiteral(", but the connection to the database was lost before it could be taken back. It is taken back as "
                   "soon as the database can be reached again; there is nothing to void.");
inline const QString kTakenBackNow = QStringLiteral(": it has been taken back now, and 103.50 is owed again.");
inline const QString kLostTakeBack = QStringLiteral(
    "Receipt # 1 was not charged to the hotel, but the connection to the database was lost before it could be taken "
    "back. It is taken back as soon as the database can be reached again; there is nothing to void.");
inline QString countered(int counter, const QString& amount)
{
    return QStringLiteral("Receipt # 1 was not charged to the hotel, but a day-end or a payment at another station "
                          "had used the receipt meanwhile, so it could no longer be taken back. Receipt # %1 of minus "
                          "its amount was posted instead: nothing was charged, and %2 is owed again.")
        .arg(counter)
        .arg(amount);
}
// The box of an answer that found receipt 1 decided at another till meanwhile.
inline QString decidedElsewhere(const QString& what)
{
    return QStringLiteral("Whether receipt # 1 was charged to the hotel was decided at another till meanwhile: %1. "
                          "Nothing was done here.")
        .arg(what);
}
inline const QString kWasTakenBack = QStringLiteral("it has been taken back, and what it paid is owed again");
// A box as a station process says it.
inline QString box(const QString& text)
{
    return QStringLiteral("box Kelvarin - Receipt|") + text;
}
// Expects the till's box `text`: the one that says a receipt was taken back later informs, the rest warn.
inline void expectBox(ScriptedPrompts& prompts, const QString& text)
{
    prompts.expect(text == kTakenBackLater ? Prompt::Kind::Information : Prompt::Kind::Warning,
                   QStringLiteral("Kelvarin - Receipt"), text);
}
// The station that posts the charge, and another one.
inline const QString kHere = QStringLiteral("till-a");
inline const QString kElsewhere = QStringLiteral("till-b");

// The receipts' hotel marks as "number|undecided station".
inline QStringList marks(const QSqlDatabase& db)
{
    return TestSql::rows(db, QStringLiteral("SELECT MyNumber, HotelUndecided FROM Receipt ORDER BY MyNumber"));
}

// "--station <stop> <port> [<cash> [<charged>]]": see HotelStation.cpp.
int stationMain(int argc, char* argv[]);

// Starts this program as a till station on `t`'s database (stationMain), as `apart` says where given.
QProcess* startStation(const TestDatabase& t, const QString& stop, quint16 port, const QString& cash = QString(),
                       const QString& charged = QString(), const StationProcess::Apart* apart = nullptr);

// A folder of the test's that every account may enter, with a temporary folder in it that every account
// writes (sticky, as the system's), for the stations of other accounts.
struct Machine {
    QTemporaryDir base;
    QString temp = base.filePath(QStringLiteral("tmp"));
    bool make();
};
// Makes the folder `path` of account `owner` with `mode`.
bool makeFolder(const QString& path, uid_t owner, mode_t mode);

} // namespace Hotel
