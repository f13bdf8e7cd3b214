// What a receipt's hotel charge came to, carried out where the moment it was known could not: after the
// database session ended meanwhile (once the window's timer has the connection back), and at the next
// start of the station that posted it when the till stopped before anybody decided.
#include "mainwindow/Sales.h"

#include "core/DbConnection.h"
#include "core/Prompt.h"
#include "core/Settings.h"
#include "core/SqlDialect.h"
#include "core/SqlQuery.h"
#include "core/Utility.h"
#include "posting/ReceiptPosting.h"

#include <QScopedValueRollback>
#include <QSqlError>
#include <QStatusBar>

void Sales::tellTakeBack(TakeBack verdict, int receipt, HotelCharge charge, int countered, double amount, bool later,
                         bool printed)
{
    // Refused only when the hotel said so.
    const QString why = charge == HotelCharge::Refused ? tr("The hotel refused the charge of receipt # %1").arg(receipt)
                        : charge == HotelCharge::NotCharged ? tr("Receipt # %1 was not charged to the hotel").arg(receipt)
                        : charge == HotelCharge::NotPrinted
                            ? tr("Receipt # %1 was not printed, so nothing was charged to the hotel").arg(receipt)
                            : tr("Receipt # %1 was not printed").arg(receipt);
    // The customer may hold the printed receipt: its number stays with it.
    const QString onPaper =
        printed ? QLatin1Char(' ')
                      + tr("The printed receipt # %1 does not stand; its number is not given to another receipt.")
                            .arg(receipt)
                : QString();
    switch (verdict) {
    case TakeBack::TakenBack:
        // At the time, the tender on the page says it, unless a receipt was printed; later, the page may
        // show another customer.
        if (later)
            Prompt::information(this, tr("Kelvarin - Receipt"),
                                tr("%1: it has been taken back now, and %2 is owed again.")
                                        .arg(why, utils->numStr(amount, 2))
                                    + onPaper);
        else if (printed)
            Prompt::warning(this, tr("Kelvarin - Receipt"),
                            tr("%1: it has been taken back, and nothing was paid.").arg(why) + onPaper);
        return;
    case TakeBack::Failed:
        return; // its box has been shown
    case TakeBack::Lost:
        Prompt::warning(this, tr("Kelvarin - Receipt"),
                        tr("%1, but the connection to the database was lost before it could be taken back. It is "
                           "taken back as soon as the database can be reached again; there is nothing to void.")
                            .arg(why));
        return;
    case TakeBack::Countered:
        Prompt::warning(this, tr("Kelvarin - Receipt"),
                        tr("%1, but a day-end or a payment at another station had used the receipt meanwhile, "
                           "so it could no longer be taken back. Receipt # %2 of minus its amount was posted "
                           "instead: nothing was charged, and %3 is owed again.")
                            .arg(why, QString::number(countered), utils->numStr(amount, 2)));
        return;
    case TakeBack::Voided:
        Prompt::warning(this, tr("Kelvarin - Receipt"),
                        tr("Receipt # %1 was voided at another station meanwhile. Check the amount now "
                           "owing and process again.")
                            .arg(receipt));
        return;
    case TakeBack::Stands:
        // Counted by a day-end, or the rest of the debt was paid on it: the receipt stays posted.
        Prompt::information(this, tr("Kelvarin - Receipt"),
                            tr("Receipt # %1 can no longer be taken back: a day-end or a payment at another "
                               "station has already used it. The receipt stands; reprint it from the history "
                               "if the customer needs it.")
                                .arg(receipt));
        return;
    }
}

bool Sales::hotelDecided(int receipt)
{
    const QSqlDatabase database = utils->db();
    for (int attempt = 0;; ++attempt) {
        Sql::Query q(database);
        if (Sql::exec(q, QStringLiteral("UPDATE Receipt SET HotelUndecided='' WHERE MyNumber=:receipt"),
                      {{QStringLiteral("receipt"), receipt}}))
            return true;
        if (Sql::isTransient(q.lastError()) && attempt + 1 < Sql::kWriteAttempts) {
            Sql::backOff(attempt);
            continue;
        }
        if (!DbConnection::answers(database))
            return false;
        const QString reason = DbConnection::errorText(q.lastError());
        Prompt::warning(this, tr("Database error"),
                        tr("Receipt # %1 stands as charged to the hotel, but that could not be kept: the till will "
                           "ask about it again at its next start.")
                                .arg(receipt)
                            + QLatin1Char('\n') + (reason.isEmpty() ? tr("The database gave no reason.") : reason));
        return true;
    }
}

bool Sales::carryOutHotelOutcome(const HotelOutcome& outcome, bool later)
{
    if (outcome.stands) {
        if (!hotelDecided(outcome.receipt))
            return false;
        ReceiptPosting::endUnderWay(*utils, outcome.receipt);
        if (later)
            statusBar()->showMessage(tr("Receipt # %1 stands as charged to the hotel.").arg(outcome.receipt));
        return true;
    }
    int countered = -1;
    const TakeBack verdict = takeBackReceipt(outcome.receipt, outcome.account,
                                             outcome.charge != HotelCharge::Charged, &countered, outcome.printed);
    if (verdict == TakeBack::Lost)
        return false;
    // Gone when taken back: its number may be another station's receipt under way by now.
    if (verdict != TakeBack::TakenBack)
        ReceiptPosting::endUnderWay(*utils, outcome.receipt);
    tellTakeBack(verdict, outcome.receipt, outcome.charge, countered, outcome.amount, later, outcome.printed);
    if (later && utils->getAccountNumber() == outcome.account)
        refreshReceipt(outcome.account);
    return true;
}

void Sales::settleHotelCharges()
{
    if (hotelSettling || receiptUnderWay)
        return;
    const QScopedValueRollback<bool> settling(hotelSettling, true);
    while (!hotelOutcomes.isEmpty()) {
        if (!carryOutHotelOutcome(hotelOutcomes.first(), true))
            return;
        hotelOutcomes.removeFirst();
    }
    if (hotelUndecidedAsked)
        return;
    // The station is known by its host name, as its Login row is: what survives a restart of the program
    // on that machine, where the hotel's terminal number is the same on every till unless set.
    Sql::Query q(utils->db());
    if (!Sql::exec(q,
                   QStringLiteral("SELECT MyNumber, AccountNumber, EFTAmount, HotelCharge, CashAmount, CardAmount, "
                                  "ChequeAmount, CouponAmount FROM Receipt WHERE HotelUndecided=:station "
                                  "ORDER BY MyNumber"),
                   {{QStringLiteral("station"), utils->host}}))
        return; // asked at a later tick
    QList<HotelOutcome> undecided;
    QStringList selections;
    QList<double> charged;
    while (q.next()) {
        HotelOutcome outcome;
        outcome.receipt = q.value(0).toInt();
        outcome.account = q.value(1).toInt();
        // The question names what went to the hotel; a take-back or counter gives back every tender of
        // the receipt, so that whole amount is what is owed again.
        double whole = 0;
        for (int column = 4; column <= 7; ++column)
            whole += q.value(column).toDouble();
        outcome.amount = qRound64((whole + q.value(2).toDouble()) * 100) / 100.0;
        // Asked only after the print: on paper wherever the till prints receipts.
        outcome.printed = Settings::flag(QStringLiteral("/Global/PrintReceipt"), true);
        undecided << outcome;
        charged << q.value(2).toDouble();
        selections << q.value(3).toString();
    }
    q.finish();
    hotelUndecidedAsked = true;
    for (int i = 0; i < undecided.size(); ++i) {
        HotelOutcome& outcome = undecided[i];
        outcome.charge = askHotelCharged(outcome.receipt, selections.at(i), charged.at(i));
        outcome.stands = outcome.charge == HotelCharge::Charged;
        if (!carryOutHotelOutcome(outcome, true))
            hotelOutcomes << outcome;
    }
}
