// What a receipt's hotel charge came to, carried out where the moment it was known could not: after the
// database session ended meanwhile (once the window's timer has the connection back), and at the next
// start of a program on the machine that posted it when the till stopped before anybody decided. Each is
// carried out once, by whichever program clears the receipt's mark.
#include "mainwindow/Sales.h"

#include "core/DbConnection.h"
#include "core/Platform.h"
#include "core/Prompt.h"
#include "core/SessionLock.h"
#include "core/Settings.h"
#include "core/SqlDialect.h"
#include "core/SqlQuery.h"
#include "core/TillProcess.h"
#include "core/Utility.h"
#include "posting/ReceiptPosting.h"
#include "till/HotelUndecided.h"

#include <QScopedValueRollback>
#include <QSqlError>
#include <QStatusBar>

#include <utility>

namespace {

// The marks of the receipts this machine left undecided: its own, and the host name alone where an
// earlier version marked them so.
QString machineMark()
{
    return Platform::machineMark(utils->host).left(255);
}

QString hostMark()
{
    return utils->host.left(255);
}

} // namespace

void Sales::tellTakeBack(TakeBack verdict, int receipt, HotelCharge charge, int countered, double amount, bool later,
                         bool printed)
{
    // Refused only when the hotel said so.
    const QString why = charge == HotelCharge::Refused ? tr("The hotel refused the charge of receipt # %1").arg(receipt)
                        : charge == HotelCharge::NotCharged
                            ? tr("Receipt # %1 was not charged to the hotel").arg(receipt)
                        : charge == HotelCharge::NotPrinted
                            ? tr("Receipt # %1 was not printed, so nothing was charged to the hotel").arg(receipt)
                            : tr("Receipt # %1 was not printed").arg(receipt);
    // The customer may hold the printed receipt: its number stays with it.
    const QString onPaper =
        printed ? QLatin1Char(' ') +
                      tr("The printed receipt # %1 does not stand; its number is not given to another receipt.")
                          .arg(receipt)
                : QString();
    switch (verdict) {
    case TakeBack::TakenBack:
        // At the time, the tender on the page says it, unless a receipt was printed; later, the page may
        // show another customer.
        if (later)
            Prompt::information(
                this, tr("Kelvarin - Receipt"),
                tr("%1: it has been taken back now, and %2 is owed again.").arg(why, utils->numStr(amount, 2)) +
                    onPaper);
        else if (printed)
            Prompt::warning(this, tr("Kelvarin - Receipt"),
                            tr("%1: it has been taken back, and nothing was paid.").arg(why) + onPaper);
        return;
    case TakeBack::Failed:
    case TakeBack::Waits:
        return; // its box has been shown, or the caller says it (tellHotelWaits)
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
    case TakeBack::Decided:
        Prompt::warning(this, tr("Kelvarin - Receipt"), hotelDecidedElsewhere(receipt));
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

QString Sales::hotelDecidedElsewhere(int receipt)
{
    Sql::Query q(utils->db());
    const Sql::Bindings number = {{QStringLiteral("receipt"), receipt}};
    const auto count = [&](const QString& sql) {
        const bool read = Sql::exec(q, sql, number) && q.next();
        const int n = read ? q.value(0).toInt() : -1;
        q.finish();
        return n;
    };
    QString what;
    const int counter = count(QStringLiteral("SELECT MAX(MyNumber) FROM Receipt WHERE CounterOf=:receipt"));
    const int rows = count(QStringLiteral("SELECT COUNT(*) FROM Receipt WHERE MyNumber=:receipt"));
    const int voids = count(QStringLiteral("SELECT COUNT(*) FROM Voids WHERE DocType='R' AND Number=:receipt"));
    if (counter > 0)
        what = tr("receipt # %1 counters it, and what it paid is owed again").arg(counter);
    else if (rows == 0)
        what = tr("it has been taken back, and what it paid is owed again");
    else if (voids > 0)
        what = tr("it has been voided");
    else if (rows > 0 && voids == 0)
        what = tr("it stands as charged to the hotel");
    const QString decided =
        tr("Whether receipt # %1 was charged to the hotel was decided at another till meanwhile").arg(receipt);
    return (what.isEmpty() ? decided : decided + QStringLiteral(": ") + what) + QStringLiteral(". ") +
           tr("Nothing was done here.");
}

Sales::TakeBack Sales::hotelDecided(int receipt)
{
    const QSqlDatabase database = utils->db();
    for (int attempt = 0;; ++attempt) {
        Sql::Query q(database);
        // Only while undecided: an answer given at another till meanwhile has been carried out there.
        if (Sql::exec(q,
                      QStringLiteral("UPDATE Receipt SET HotelUndecided='' WHERE MyNumber=:receipt AND "
                                     "HotelUndecided<>''"),
                      {{QStringLiteral("receipt"), receipt}}))
            return q.numRowsAffected() == 1 ? TakeBack::Stands : TakeBack::Decided;
        if (Sql::isTransient(q.lastError()) && attempt + 1 < Sql::kWriteAttempts) {
            Sql::backOff(attempt);
            continue;
        }
        if (!DbConnection::answers(database))
            return TakeBack::Lost;
        // Kept for a later tick: the hotel's answer is never turned into a question.
        const QString reason = DbConnection::errorText(q.lastError());
        hotelRefusal = reason.isEmpty() ? tr("The database gave no reason.") : reason;
        return TakeBack::Waits;
    }
}

bool Sales::recordHotelAnswer(int receipt, bool stands, HotelCharge charge, bool* lost)
{
    *lost = false;
    const QString answer = stands                            ? QStringLiteral("charged")
                           : charge == HotelCharge::Refused    ? QStringLiteral("refused")
                           : charge == HotelCharge::NotPrinted ? QStringLiteral("notprinted")
                                                               : QStringLiteral("notcharged");
    const QSqlDatabase database = utils->db();
    const quint64 session = DbConnection::session(database);
    for (int attempt = 0;; ++attempt) {
        Sql::Query q(database);
        // Only while undecided: once carried out, the row says what became of it.
        if (Sql::exec(q,
                      QStringLiteral("UPDATE Receipt SET HotelAnswer=:answer WHERE MyNumber=:receipt AND "
                                     "HotelUndecided<>''"),
                      {{QStringLiteral("answer"), answer}, {QStringLiteral("receipt"), receipt}}))
            return true;
        // A session that ended is told apart without opening another: what it held ended with it.
        if (!Sql::isTransient(q.lastError()) || attempt + 1 >= Sql::kWriteAttempts) {
            *lost = DbConnection::lostSince(database.connectionName(), session);
            return false;
        }
        Sql::backOff(attempt);
    }
}

std::optional<std::optional<Sales::HotelCharge>> Sales::recordedHotelAnswer(int receipt)
{
    Sql::Query q(utils->db());
    if (!Sql::exec(q, QStringLiteral("SELECT HotelAnswer FROM Receipt WHERE MyNumber=:receipt"),
                   {{QStringLiteral("receipt"), receipt}}))
        return std::nullopt;
    const QString answer = q.next() ? q.value(0).toString().trimmed() : QString();
    if (answer == QLatin1String("charged"))
        return std::optional<HotelCharge>(HotelCharge::Charged);
    if (answer == QLatin1String("refused"))
        return std::optional<HotelCharge>(HotelCharge::Refused);
    if (answer == QLatin1String("notcharged"))
        return std::optional<HotelCharge>(HotelCharge::NotCharged);
    if (answer == QLatin1String("notprinted"))
        return std::optional<HotelCharge>(HotelCharge::NotPrinted);
    return std::optional<HotelCharge>(); // nobody has answered: asked
}

QString Sales::hotelWaitsText(const HotelOutcome& outcome) const
{
    const int receipt = outcome.receipt;
    const QString what = outcome.stands ? tr("Receipt # %1 stands as charged to the hotel").arg(receipt)
                         : outcome.charge == HotelCharge::Refused
                             ? tr("The hotel refused the charge of receipt # %1").arg(receipt)
                         : outcome.charge == HotelCharge::NotPrinted
                             ? tr("Receipt # %1 was not printed, so nothing was charged to the hotel").arg(receipt)
                             : tr("Receipt # %1 was not charged to the hotel").arg(receipt);
    const QString step = outcome.stands ? tr("but the database did not allow that to be recorded just now")
                                        : tr("but the database did not allow it to be taken back just now");
    const QString when =
        outcome.recorded
            ? tr("That is known and kept: it is carried out as soon as the database allows it, at this till or, "
                 "should it stop first, at its next start, and nobody is asked about it.")
            : tr("That is known and kept: it is carried out as soon as the database allows it.");
    const QString rest = outcome.stands ? QString() : QLatin1Char(' ') + tr("There is nothing to void.");
    return what + QStringLiteral(", ") + step + QStringLiteral(". ") + when + rest + QLatin1Char('\n') + outcome.refusal;
}

void Sales::tellHotelWaits(HotelOutcome& outcome)
{
    if (!outcome.told) {
        outcome.told = true;
        Prompt::warning(this, tr("Kelvarin - Receipt"), hotelWaitsText(outcome));
        return;
    }
    // At every tick after, where staff look without a box in the way.
    const QString known = outcome.stands                            ? tr("the hotel's charge")
                          : outcome.charge == HotelCharge::Refused    ? tr("the hotel's refusal")
                          : outcome.charge == HotelCharge::NotPrinted ? tr("the declined print")
                                                                      : tr("that nothing was charged to the hotel");
    statusBar()->showMessage(tr("Receipt # %1: %2 is known, and is carried out as soon as the database allows it "
                                "(%3).")
                                 .arg(QString::number(outcome.receipt), known,
                                      outcome.refusal.section(QLatin1Char('\n'), 0, 0)));
}

bool Sales::carryOutHotelOutcome(HotelOutcome& outcome, bool later)
{
    // Owned again on the session opened since, where the server's lock ended with the old one (no other
    // program of this machine has asked meanwhile: the receipt names this one, which runs). Should a
    // program elsewhere hold it (one on a machine that goes by the same name, asking), the mark still lets
    // only one answer be carried out.
    if (outcome.lock && !outcome.lock->isLocked())
        outcome.lock->tryLock();
    // A hotel charge's outcome is written on the receipt first, in a statement of its own, where it could
    // not be when it was known: should the step below be refused, or this program stop before a later
    // tick, it is still carried out and never asked. (A receipt without a hotel charge is not marked.)
    const bool hotel = outcome.stands || outcome.charge != HotelCharge::Charged;
    if (hotel && !outcome.recorded) {
        bool lost = false;
        outcome.recorded = recordHotelAnswer(outcome.receipt, outcome.stands, outcome.charge, &lost);
        if (lost) {
            outcome.refusal.clear();
            return false;
        }
    }
    int countered = -1;
    const TakeBack verdict = outcome.stands
                                 ? hotelDecided(outcome.receipt)
                                 : takeBackReceipt(outcome.receipt, outcome.account,
                                                   outcome.charge != HotelCharge::Charged, &countered, outcome.printed);
    if (verdict == TakeBack::Lost) {
        outcome.refusal.clear();
        return false;
    }
    if (verdict == TakeBack::Waits) {
        outcome.refusal = hotelRefusal;
        tellHotelWaits(outcome);
        return false;
    }
    // Gone when taken back: its number may be another station's receipt under way by now. Decided at
    // another till, it is that till's to end.
    if (verdict != TakeBack::TakenBack && verdict != TakeBack::Decided)
        ReceiptPosting::endUnderWay(*utils, outcome.receipt);
    if (outcome.stands && verdict == TakeBack::Stands) {
        if (later)
            statusBar()->showMessage(tr("Receipt # %1 stands as charged to the hotel.").arg(outcome.receipt));
        return true;
    }
    tellTakeBack(verdict, outcome.receipt, outcome.charge, countered, outcome.amount, later, outcome.printed);
    if (later && utils->getAccountNumber() == outcome.account)
        refreshReceipt(outcome.account);
    return true;
}

bool Sales::askUndecided(int receipt, bool held)
{
    // The till that posted it named its program with it, and while that program runs (whatever became of
    // its database session, whatever account this program runs as) the receipt is that till's to decide.
    // Once it has stopped, one program takes the receipt over by naming itself instead, and asks; it holds
    // the receipt's lock from before the question until the answer has been carried out, so that no
    // station elsewhere (one whose machine goes by the same name) asks meanwhile.
    Sql::Query q(utils->db());
    if (!Sql::exec(q, HotelUndecided::receiptSql(),
                   {{QStringLiteral("receipt"), receipt},
                    {QStringLiteral("machine"), machineMark()},
                    {QStringLiteral("host"), hostMark()}}))
        return false; // looked at again at a later tick
    if (!q.next())
        return true; // decided meanwhile
    HotelOutcome outcome;
    outcome.receipt = receipt;
    outcome.account = q.value(0).toInt();
    // The question names what went to the hotel; a take-back or counter gives back every tender of the
    // receipt, so that whole amount is what is owed again.
    const double charged = q.value(1).toDouble();
    double whole = charged;
    for (int column = 3; column <= 6; ++column)
        whole += q.value(column).toDouble();
    outcome.amount = qRound64(whole * 100) / 100.0;
    const QString selection = q.value(2).toString();
    const QString till = q.value(7).toString();
    q.finish();
    const TillProcess::State holder = TillProcess::state(till);
    if (holder == TillProcess::State::Runs)
        return false;
    // Nobody here can tell whether its till still runs: nobody is asked from here, and staff are told.
    if (holder == TillProcess::State::CannotTell) {
        tellHotelWaiting(receipt, till);
        return false;
    }
    // Posted (or taken over) by this program since this window first looked: this program carries out
    // its outcome, or asks at its next start.
    if (holder == TillProcess::State::Self && !held)
        return true;
    auto lock = std::make_shared<SessionLock>(utils->db(), SessionLock::Kind::Receipt, receipt);
    if (!lock->tryLock())
        return false;
    const QString self = TillProcess::self();
    if (till != self) {
        if (!Sql::exec(
                q, HotelUndecided::takeOverSql(),
                {{QStringLiteral("till"), self}, {QStringLiteral("receipt"), receipt}, {QStringLiteral("was"), till}}))
            return false;
        // Decided, or taken over by another program meanwhile: what the row says then is looked at again.
        if (q.numRowsAffected() != 1)
            return false;
    }
    outcome.lock = lock;
    // What the hotel answered and its till could not carry out before it stopped is carried out, never
    // asked again; what nobody answered is asked.
    const std::optional<std::optional<HotelCharge>> known = recordedHotelAnswer(receipt);
    if (!known)
        return false;
    outcome.recorded = known->has_value();
    // Asked only after the print: on paper wherever the till prints receipts (a declined print is not).
    outcome.charge = outcome.recorded ? **known : askHotelCharged(receipt, selection, charged);
    outcome.printed = outcome.charge != HotelCharge::NotPrinted
                      && Settings::flag(QStringLiteral("/Global/PrintReceipt"), true);
    outcome.stands = outcome.charge == HotelCharge::Charged;
    if (!carryOutHotelOutcome(outcome, true))
        hotelOutcomes << outcome;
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
    // The receipts this machine left undecided are looked for at every tick (found by their mark, each then
    // read by its key: the few whose outcome is open): a till that stopped after this program started
    // leaves its receipts to the first program that finds it stopped, whenever that is.
    // The station is known by its machine's mark: what survives a restart of the program on that
    // machine, where the hotel's terminal number is the same on every till unless set.
    const std::optional<QList<int>> marked = HotelUndecided::receipts(utils->db(), machineMark(), hostMark());
    if (!marked) {
        // A read of the tick that failed: the window says so as for any other, and looks again at a
        // later tick.
        databaseUnreachable();
        return;
    }
    const bool first = !std::exchange(hotelUndecidedAsked, true);
    const QList<int> retried = std::exchange(hotelUndecidedHeld, {});
    // Whether each receipt's till still runs is read from one look at the process table for them all: the
    // window's thread waits on one scan a tick, however many receipts wait.
    const TillProcess::Look look;
    for (const int receipt : *marked) {
        if (!askUndecided(receipt, first || retried.contains(receipt)))
            hotelUndecidedHeld << receipt;
    }
}
