// "F8 Process" on the receipt page: the tender becomes a Receipt row, printed and entered in the
// Journal by the posting service; the invoices it pays are marked with its number, the drawer opens
// and the till gets ready for the next customer.
#include "mainwindow/Sales.h"

#include "core/DbConnection.h"
#include "core/FieldCheck.h"
#include "core/HeldFailures.h"
#include "core/Money.h"
#include "core/Platform.h"
#include "core/Prompt.h"
#include "core/ReceiptHold.h"
#include "core/SessionLock.h"
#include "core/Settings.h"
#include "core/SqlDialect.h"
#include "core/SqlQuery.h"
#include "core/TillProcess.h"
#include "core/SqlTransaction.h"
#include "core/TypedNumber.h"
#include "core/Utility.h"
#include "core/WaiterAccount.h"
#include "posting/ReceiptPosting.h"
#include "posting/WaitCursor.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QMenuBar>
#include <QScopeGuard>
#include <QScopedValueRollback>
#include <QSqlError>
#include <QSqlQuery>
#include <QStatusBar>
#include <QTreeWidget>

#include <cmath>
#include <optional>

namespace {

constexpr double kCent = 0.005;

// Amounts are stored to the cent; the fields' arithmetic may leave a trace below it.
double toCents(double amount)
{
    return Money::roundHalfAway(amount);
}

// The first of a receipt's figures that is larger than its column holds, as the message that says so;
// empty when each fits. Each tender is read within the top, but together, or with the change and tip
// worked out from them, they can pass it.
QString pastTheTop(std::initializer_list<std::pair<QString, double>> figures)
{
    for (const auto& [name, value] : figures) {
        const QString past = TypedNumber::overTop(value, TypedNumber::Kind::Money, name);
        if (!past.isEmpty())
            return past;
    }
    return QString();
}

const QLatin1String kReceiptColumns("MyDate,AccountNumber,CashAmount,CardAmount,ChequeAmount,CouponAmount,"
                                    "EFTAmount,BadDebtAmount,PayRef,Tendered,ChangeDue,Balance,TipAmount,Waiter");
const QLatin1String kReceiptPlaceholders(":date,:account,:cash,:card,:cheque,:coupon,:eft,:badDebt,:payRef,"
                                         ":tendered,:change,:balance,:tip,:waiter");

// Writes a Receipt row of `values` (bound by the names of kReceiptPlaceholders) under the number `kept`
// while no row carries it yet (a number an attempt rolled back drew, or one kept from a take-back), else
// under the database's next one; its number in `key`. Reusing the number keeps the numbers unbroken
// where the database's counter does not roll back (MySQL's AUTO_INCREMENT, PostgreSQL's sequence).
// Failed when a statement failed (its error on `q`), or, with no error, when the new row's number could
// not be read back; UsedUp when no next number fits (the caller rolls back). `more` are the columns only
// some receipts fill (a counter's CounterOf, a hotel charge's), by their names in the code, each bound
// under its own name. `db` is the connection of `q`.
Sql::NewNumber insertReceipt(const QSqlDatabase& db, QSqlQuery& q, const Sql::Bindings& values, int kept, qint64* key,
                             const Sql::Bindings& more = {})
{
    // A kept number that another station has taken meanwhile, or that any row still carries (a void,
    // a journal row), is given up for a new one.
    if (kept >= 0) {
        if (!Sql::exec(q,
                       QStringLiteral("SELECT (SELECT COUNT(*) FROM Receipt WHERE MyNumber=:number) + "
                                      "(SELECT COUNT(*) FROM Journal WHERE MyNumber=:journal AND "
                                      "(Description='R' OR Description='VR')) + "
                                      "(SELECT COUNT(*) FROM JournalArchive WHERE MyNumber=:archive AND "
                                      "(Description='R' OR Description='VR')) + "
                                      "(SELECT COUNT(*) FROM Voids WHERE DocType='R' AND Number=:void)"),
                       {{QStringLiteral("number"), kept},
                        {QStringLiteral("journal"), kept},
                        {QStringLiteral("archive"), kept},
                        {QStringLiteral("void"), kept}}))
            return Sql::NewNumber::Failed;
        if (q.next() && q.value(0).toInt() > 0)
            kept = -1;
        q.finish();
    }
    QString columns = kReceiptColumns;
    QString placeholders = kReceiptPlaceholders;
    Sql::Bindings row = values;
    for (const auto& [column, value] : more) {
        columns += QLatin1Char(',') + column;
        placeholders += QStringLiteral(",:") + column;
        row.append({column, value});
    }
    if (kept < 0)
        return Sql::insertNumbered(db, q, QStringLiteral("Receipt"),
                                   QStringLiteral("INSERT INTO Receipt (%1) VALUES (%2)").arg(columns, placeholders),
                                   QStringLiteral("MyNumber"), row, key);
    row.append({QStringLiteral("number"), kept});
    *key = kept;
    return Sql::exec(q,
                     QStringLiteral("INSERT INTO Receipt (MyNumber,%1) VALUES (:number,%2)").arg(columns, placeholders),
                     row)
               ? Sql::NewNumber::Given
               : Sql::NewNumber::Failed;
}

// Why a receipt got no number, in words.
QString receiptNumbersUsedUp()
{
    return Sales::tr("Receipt numbers are used up: the next number would not fit.");
}

} // namespace

// Counters receipt `receipt` of `account` inside the caller's transaction: a new receipt on the account
// of minus each of its figures, with its Journal row, pays nothing back and charges nobody (it is never
// printed or sent to the hotel), and makes what the receipt paid owed again; the bills the account's
// payments no longer cover are open again. The next day-end counts it, so that the receipt's day-end and
// the next one together count nothing of it. The counter names the receipt it counters (CounterOf), so
// that neither is voided without the other. `drawn` is the number an earlier attempt drew (-1: none),
// and gets this one's; false when a statement failed (its error in `error`), or when the receipt was
// voided meanwhile (its void made the charge owed again already).
bool Sales::counterReceipt(QSqlQuery& q, int receipt, int account, int* drawn, QSqlError* error)
{
    const auto failed = [&](const QSqlError& what) {
        *error = what;
        return false;
    };
    // The receipt's Journal row is held until the counter is written: a void of it at another station
    // waits, and then finds the counter; one that came first is seen here.
    if (!Sql::exec(q,
                   QStringLiteral("SELECT Description FROM Journal WHERE MyNumber=:receipt AND "
                                  "(Description='R' OR Description='VR')")
                       + Sql::forUpdate(q.driver()),
                   {{QStringLiteral("receipt"), receipt}}))
        return failed(q.lastError());
    const bool voided = q.next() && Sql::code(q.value(0)) == QLatin1String("VR");
    q.finish();
    if (voided)
        return failed(QSqlError(tr("Receipt # %1 was voided at another station meanwhile: it is owed again, and "
                                   "nothing was countered.")
                                    .arg(receipt),
                                QString(), QSqlError::UnknownError));
    // Never a second counter, whatever came first: one written meanwhile is seen past the hold above.
    if (!Sql::exec(q,
                   QStringLiteral("SELECT MyNumber FROM Receipt WHERE CounterOf=:receipt") + Sql::forUpdate(q.driver()),
                   {{QStringLiteral("receipt"), receipt}}))
        return failed(q.lastError());
    const int counter = q.next() ? q.value(0).toInt() : 0;
    q.finish();
    if (counter > 0)
        return failed(QSqlError(tr("Receipt # %1 is countered by receipt # %2 already: nothing more was countered.")
                                    .arg(receipt)
                                    .arg(counter),
                                QString(), QSqlError::UnknownError));
    if (!Sql::exec(q,
                   QStringLiteral("SELECT CashAmount, CardAmount, ChequeAmount, CouponAmount, EFTAmount, "
                                  "BadDebtAmount, Tendered, ChangeDue, TipAmount, Waiter FROM Receipt WHERE "
                                  "MyNumber=:receipt"),
                   {{QStringLiteral("receipt"), receipt}}))
        return failed(q.lastError());
    if (!q.next())
        return failed(
            QSqlError(tr("Receipt # %1 could not be read.").arg(receipt), QString(), QSqlError::UnknownError));
    const char* const figures[] = {"cash", "card", "cheque", "coupon", "eft", "badDebt", "tendered", "change", "tip"};
    Sql::Bindings values;
    double total = 0; // what the receipt paid: its tenders
    for (int i = 0; i < 9; ++i) {
        const double figure = q.value(i).toDouble();
        values.append({QLatin1String(figures[i]), toCents(-figure)});
        if (i < 6)
            total += figure;
    }
    const QString waiter = q.value(9).toString();
    q.finish();
    // Its rows belong to the waiter the receipt was booked for, not to whoever is on screen now.
    QString owner;
    if (!WaiterAccount::receiptWaiter(q, receipt, &owner))
        return failed(q.lastError());
    const bool noBalance = utils->receiptShowsNoBalance(account);
    double balance = 0;
    QSqlError unread;
    if (!noBalance && utils->readBalance(account, true, &balance, false, &unread) != Utility::BalanceRead::Read)
        return failed(unread);
    const double owed = noBalance ? 0.0 : toCents(balance + total);
    values.append({{QStringLiteral("date"), Sql::timeText(Platform::now())},
                   {QStringLiteral("account"), account},
                   {QStringLiteral("payRef"), tr("Refused charge of receipt # %1").arg(receipt).toUpper().left(64)},
                   {QStringLiteral("balance"), owed},
                   {QStringLiteral("waiter"), waiter}});
    qint64 key = -1;
    const Sql::NewNumber numbered =
        insertReceipt(utils->db(), q, values, *drawn, &key, {{QStringLiteral("CounterOf"), receipt}});
    if (numbered == Sql::NewNumber::UsedUp)
        return failed(QSqlError(receiptNumbersUsedUp(), QString(), QSqlError::UnknownError));
    if (numbered != Sql::NewNumber::Given) {
        if (q.lastError().type() != QSqlError::NoError)
            return failed(q.lastError());
        return failed(
            QSqlError(tr("The number of the new row could not be read back."), q.lastQuery(), QSqlError::UnknownError));
    }
    *drawn = int(key);
    QSqlError posting;
    if (!ReceiptPosting::postJournal(*utils, int(key), &posting))
        return failed(posting.type() != QSqlError::NoError ? posting
                                                           : QSqlError(tr("Receipt # %1 could not be posted.").arg(key),
                                                                       QString(), QSqlError::UnknownError));
    // Rows off the cash account carry no waiter: the account's rows are read as the waiter ''.
    if (!WaiterAccount::reopenUncovered(q, account, utils->journalWaiter(account, owner)))
        return failed(q.lastError());
    return true;
}

// Takes back a posted receipt that was not printed or whose hotel charge was refused: its Journal row,
// its marks on what it paid and its Receipt row go, and its number is kept for the next try (unless it
// was printed: a number on paper is never given to another receipt). Only while
// its rows are as it left them: a day-end that counted or archived it (or one under way that holds it
// and will mark it counted, which happens only when the receipt was not posted under way), or a later
// payment of the same debt, leaves it standing (the money it booked is counted or the debt settled on
// it); a void made meanwhile stands too, and its number is never given again. A standing receipt whose
// hotel charge was refused was paid by nobody: it is countered (the till lost its session while the
// hotel was asked, and another station's day-end took the receipt over as a stopped till's).
Sales::TakeBack Sales::takeBackReceipt(int receipt, int account, bool refused, int* countered, bool printed)
{
    const QSqlDatabase database = utils->db();
    bool shared = account == utils->getCashAccountNumber();
    const Sql::Bindings number = {{QStringLiteral("receipt"), receipt}};
    // A hold left by a day-end that is no longer under way does not keep it: given back first. (Should
    // that fail, the hold stands and so does the receipt.)
    QSqlError holdError;
    ReceiptHold::releaseStale(database, receipt, &holdError);
    int drawnCounter = -1; // the counter receipt's number, drawn by an attempt rolled back
    for (int attempt = 0;; ++attempt) {
        if (attempt > 0)
            Sql::backOff(attempt);
        SqlTransaction transaction(database);
        QSqlQuery q(database);
        // One verdict per attempt: the statement that failed leaves `ran` false.
        std::optional<TakeBack> verdict;
        const auto count = [&](const QString& sql, const Sql::Bindings& values, int* n) {
            if (!Sql::exec(q, sql, values) || !q.next())
                return false;
            *n = q.value(0).toInt();
            q.finish();
            return true;
        };
        bool ran = transaction.isActive();
        // Another till paying this client waits for the take-back, and then sees the balance it leaves.
        if (ran && !shared)
            ran = Sql::exec(q,
                            QStringLiteral("UPDATE Clients SET AccountNumber=AccountNumber WHERE "
                                           "AccountNumber=:account"),
                            {{QStringLiteral("account"), account}});
        // On the cash account a counter receipt is a row of the waiter the receipt was booked for (not of
        // whoever is on screen): her other till waits for it.
        if (ran && shared && refused) {
            QString owner;
            ran = WaiterAccount::receiptWaiter(q, receipt, &owner)
                  && WaiterAccount::hold(q, account, utils->journalWaiter(account, owner));
        }
        // The account is the receipt's as it is now, read once the one the caller read is held: a merge
        // (which holds the account it moves from first) that moved the receipt since is seen here, and
        // the next attempt holds the account it went to. A locking read sees the merge's commit.
        if (ran) {
            ran = Sql::exec(q,
                            QStringLiteral("SELECT AccountNumber FROM Receipt WHERE MyNumber=:receipt")
                                + Sql::forUpdate(database),
                            number);
            const int now = ran && q.next() ? q.value(0).toInt() : account;
            q.finish();
            if (now != account) {
                transaction.rollback();
                account = now;
                shared = account == utils->getCashAccountNumber();
                continue;
            }
        }
        // The decision is carried out once: the mark of a receipt charged to the hotel is cleared first,
        // by one till only. Without it, the receipt was not charged (a declined print) or was decided at
        // another till meanwhile (taken back, countered, or standing), and then nothing more is done.
        if (ran) {
            ran = Sql::exec(q,
                            QStringLiteral("UPDATE Receipt SET HotelUndecided='' WHERE MyNumber=:receipt AND "
                                           "HotelUndecided<>''"),
                            number);
            if (ran && q.numRowsAffected() != 1) {
                ran = Sql::exec(q, QStringLiteral("SELECT HotelCharge FROM Receipt WHERE MyNumber=:receipt"), number);
                if (ran && (!q.next() || !q.value(0).toString().isEmpty()))
                    verdict = TakeBack::Decided;
                q.finish();
            }
        }
        qlonglong towards = 0;
        qlonglong written = 0; // the key of its Journal row: what was written after it has a higher one
        QString paidBy;        // the waiter whose row it is
        if (ran && !verdict) {
            ran = Sql::exec(q,
                            QStringLiteral("SELECT Description, Status, CrossRef, Id, Waiter FROM Journal WHERE "
                                           "MyNumber=:receipt AND (Description='R' OR Description='VR')"),
                            number);
            if (ran) {
                if (!q.next())
                    verdict = TakeBack::Stands; // archived by a day-end
                else if (Sql::code(q.value(0)) == QLatin1String("VR"))
                    verdict = TakeBack::Voided;
                else if (Sql::code(q.value(1)) == QLatin1String("P") || Sql::code(q.value(1)) == QLatin1String("H"))
                    verdict = TakeBack::Stands; // counted by a day-end, or by one under way
                else {
                    towards = q.value(2).toLongLong();
                    written = q.value(3).toLongLong();
                    paidBy = q.value(4).toString();
                }
                q.finish();
            }
        }
        int n = 0;
        if (ran && !verdict) {
            ran = count(QStringLiteral("SELECT COUNT(*) FROM Voids WHERE DocType='R' AND Number=:receipt"), number, &n);
            if (ran && n > 0)
                verdict = TakeBack::Voided;
        }
        // A later payment of the same debt was made on the balance this receipt left. Later is by the
        // order of writing: a receipt under a number kept from a take-back can be written after one with
        // a higher number.
        if (ran && !verdict && !shared) {
            ran = count(QStringLiteral("SELECT COUNT(*) FROM Journal WHERE AccountNumber=:account AND "
                                       "(Description='R' OR Description='VR') AND Id>:written"),
                        {{QStringLiteral("account"), account}, {QStringLiteral("written"), written}}, &n);
            if (ran && n > 0)
                verdict = TakeBack::Stands;
        }
        if (ran && !verdict && shared && towards != 0) {
            const Sql::Bindings invoice = {{QStringLiteral("invoice"), towards}};
            ran = count(QStringLiteral("SELECT COUNT(*) FROM Journal WHERE MyNumber=:invoice AND Description='I' "
                                       "AND CrossRef<>0"),
                        invoice, &n);
            if (ran && n == 0)
                ran = count(QStringLiteral("SELECT COUNT(*) FROM Journal WHERE AccountNumber=:account AND "
                                           "(Description='R' OR Description='VR') AND CrossRef=:invoice AND "
                                           "Id>:written"),
                            {{QStringLiteral("account"), account},
                             {QStringLiteral("invoice"), towards},
                             {QStringLiteral("written"), written}},
                            &n);
            if (ran && n > 0)
                verdict = TakeBack::Stands;
        }
        if (ran && !verdict) {
            ran = Sql::exec(q,
                            QStringLiteral("DELETE FROM Journal WHERE Description='R' AND MyNumber=:receipt AND "
                                           "Status NOT IN ('P','H')"),
                            number);
            if (ran && q.numRowsAffected() != 1)
                verdict = TakeBack::Stands;
        }
        if (ran && !verdict)
            ran = Sql::exec(q,
                            QStringLiteral("UPDATE Journal SET CrossRef=0 WHERE CrossRef=:receipt AND "
                                           "(Description='I' OR Description='IA' OR Description='RF')"),
                            number)
                  && Sql::exec(q, QStringLiteral("DELETE FROM Receipt WHERE MyNumber=:receipt"), number);
        // On the cash account a later payment of the same waiter may have marked her bills settled on the
        // strength of this one: those it no longer covers are open again, as after a void.
        if (ran && !verdict && shared)
            ran = WaiterAccount::reopenUncovered(q, account, paidBy);
        // A refused charge that stands was paid by nobody: countered in this transaction, while the
        // checks above hold.
        QSqlError counterError;
        const bool counter = ran && verdict == TakeBack::Stands && refused;
        if (counter) {
            ran = counterReceipt(q, receipt, account, &drawnCounter, &counterError);
            verdict.reset();
        }
        if (ran && verdict == TakeBack::Decided) {
            transaction.rollback();
            return *verdict;
        }
        if (ran && verdict && transaction.commit())
            return *verdict;
        if (ran && !verdict && transaction.commit()) {
            if (counter) {
                if (countered)
                    *countered = drawnCounter;
                return TakeBack::Countered;
            }
            if (!printed)
                reservedReceiptNumber = receipt;
            return TakeBack::TakenBack;
        }
        const QSqlError error = counterError.type() != QSqlError::NoError    ? counterError
                                : q.lastError().type() != QSqlError::NoError ? q.lastError()
                                                                             : transaction.sqlError();
        transaction.rollback();
        if (Sql::isTransient(error) && attempt + 1 < Sql::kWriteAttempts)
            continue;
        // A session that ended fails each statement, on PostgreSQL without a word: done once the
        // connection is back.
        if (!DbConnection::answers(database))
            return TakeBack::Lost;
        const QString reason = DbConnection::errorText(error);
        // A charge the hotel did not make was paid by nobody: a step the database refused (another
        // connection's lock, say) leaves it for a later tick, never standing. What the checks above
        // found (a void or a counter meanwhile) is no refusal: said, and left as it is.
        const bool databaseRefused = error.type() != QSqlError::UnknownError || !error.nativeErrorCode().isEmpty();
        if (refused && databaseRefused) {
            hotelRefusal = reason.isEmpty() ? tr("The database gave no reason.") : reason;
            return TakeBack::Waits;
        }
        const QString why = refused ? tr("Receipt # %1 was not charged to the hotel").arg(receipt)
                                    : tr("Receipt # %1 was not printed").arg(receipt);
        Prompt::warning(this, tr("Database error"),
                        tr("%1, but it could not be taken back: it stays posted.").arg(why) + QLatin1Char('\n') +
                            (reason.isEmpty() ? tr("The database gave no reason.") : reason));
        return TakeBack::Failed;
    }
}

bool Sales::settleWithoutReceipt(int account)
{
    const QSqlDatabase database = utils->db();
    const QString waiter = utils->getWaiter();
    if (waiter.isEmpty())
        return false;
    for (int attempt = 0;; ++attempt) {
        if (attempt > 0)
            Sql::backOff(attempt);
        SqlTransaction transaction(database);
        Sql::Query q(database);
        WaiterAccount::State state;
        bool changed = false;
        bool ran = transaction.isActive() && WaiterAccount::hold(q, account, waiter)
                   && WaiterAccount::read(q, account, waiter, &state);
        // Only a balance still at nothing: anything else was posted meanwhile, and the page shows it.
        const bool settles = ran && !state.open.isEmpty() && qAbs(state.balance) < kCent;
        if (settles)
            ran = WaiterAccount::markSettled(q, state.open, int(state.open.size()),
                                             WaiterAccount::kSettledWithoutReceipt, &changed);
        if (ran && (!settles || changed)) {
            transaction.rollback();
            if (!settles && state.open.isEmpty())
                return false;
            refreshReceipt(account);
            return true;
        }
        if (ran && transaction.commit()) {
            clear();
            return true;
        }
        const QSqlError error = q.lastError().type() != QSqlError::NoError ? q.lastError() : transaction.sqlError();
        transaction.rollback();
        if (Sql::isTransient(error) && attempt + 1 < Sql::kWriteAttempts)
            continue;
        Prompt::warning(this, tr("Database error"), DbConnection::shownText(error));
        return true;
    }
}

void Sales::processReceipt()
{
    // A tender that does not read is refused with its reason: nothing is taken.
    double cash = 0, card = 0, cheque = 0, coupon = 0, eft = 0, tip = 0;
    if (!fieldNumber(CashAmountEdit, &cash) || !fieldNumber(CardAmountEdit, &card) ||
        !fieldNumber(ChequeAmountEdit, &cheque) || !fieldNumber(CouponAmountEdit, &coupon) ||
        !fieldNumber(EFTAmountEdit, &eft) || !fieldNumber(TipAmountEdit, &tip))
        return;
    // What an earlier receipt's print or hotel charge came to is carried out first: the page's figures
    // assume it.
    if (!hotelOutcomes.isEmpty()) {
        settleHotelCharges();
        if (!hotelOutcomes.isEmpty()) {
            const HotelOutcome& waiting = hotelOutcomes.first();
            Prompt::warning(this, tr("Kelvarin - Receipt"),
                            waiting.refusal.isEmpty()
                                ? tr("What receipt # %1 came to is not in the database yet: the database cannot be "
                                     "reached. Nothing was posted; process again once it can.")
                                      .arg(waiting.receipt)
                                : tr("What receipt # %1 came to is not in the database yet: the database did not "
                                     "allow it. Nothing was posted; process again once it has been carried out.")
                                          .arg(waiting.receipt)
                                      + QLatin1Char('\n') + waiting.refusal);
            return;
        }
    }
    // A page whose balance could not be read asks no amount: it is read again first, and the cashier
    // sees the figure before anything is taken.
    if (receiptBalanceRead != Utility::BalanceRead::Read) {
        refreshReceipt();
        Prompt::warning(this, tr("Kelvarin - Receipt"),
                        receiptBalanceRead == Utility::BalanceRead::Read
                            ? tr("The balance has been read again: check the amount owing and process again. "
                                 "Nothing was posted.")
                            : tr("The balance could not be read. Nothing was posted."));
        return;
    }
    std::optional<WaitCursor> cursor(std::in_place);
    // Until the receipt is posted, what the database refuses is held and said in one box in words at the
    // end, with whether the receipt was posted: a lost session fails every step after the first.
    std::optional<HeldFailures> beforePosting(std::in_place);
    bool posted = false;
    const auto sayWhy = [&] {
        if (!beforePosting)
            return;
        const QString reason = beforePosting->text();
        const bool failed = beforePosting->any();
        beforePosting.reset();
        if (failed)
            Prompt::warning(this, tr("Database error"),
                            (reason.isEmpty() ? tr("The database refused a step without giving a reason.") : reason)
                                + QStringLiteral("\n\n")
                                + (posted ? tr("The receipt was posted.") : tr("The receipt was not posted.")));
    };
    const auto sayWhyOnReturn = qScopeGuard(sayWhy);
    const int account = utils->getAccountNumber();
    // A receipt belongs to an account: without one (a page that could not be filled) nothing is taken.
    if (account <= 0) {
        cursor.reset();
        Prompt::warning(this, tr("Kelvarin - Receipt"),
                        tr("There is no client selected for this receipt. Nothing was posted."));
        return;
    }

    // Change and tip as the page works them out from these figures and the amount it asks.
    const Tender figures = tender();
    tip = figures.tip;
    const double tendered = cash + card + cheque + coupon + eft;
    double change = figures.change;
    const double net = tendered - (change + tip);
    // The cash column keeps only what stays in the drawer for the account: change and tip are paid
    // out of it, even when they come from a card or EFT overpayment.
    if (qAbs(tip) >= kCent || qAbs(change) >= kCent)
        cash -= change + tip;

    // What the receipt pays into the account, as its Journal row will hold it.
    const double receiptTotal = toCents(cash) + toCents(card) + toCents(cheque) + toCents(coupon) + toCents(eft);

    // Each tender is read no lower than the page lets it; together they pay out no more than the credit.
    QString past =
        TypedNumber::underLowest(tendered, tenderLowest(), TypedNumber::Kind::Money, tr("The tender together"));
    if (past.isEmpty())
        past = pastTheTop({{tr("The tender together"), tendered},
                           {tr("The change"), change},
                           {tr("The tip"), tip},
                           {tr("The cash kept"), cash},
                           {tr("The receipt"), receiptTotal},
                           {tr("The balance after it"), receiptBalanceShown - receiptTotal}});
    if (!past.isEmpty()) {
        cursor.reset();
        Prompt::warning(this, tr("Kelvarin - Receipt"), past + QLatin1Char('\n') + tr("Nothing was posted."));
        return;
    }

    const bool keepCredit = checkBox4->isChecked();
    const bool shared = account == utils->getCashAccountNumber();
    double due = 0;
    // A balance that could not be read ends the receipt here, nothing posted.
    if (balanceToCollect(account, &due) != Utility::BalanceRead::Read || beforePosting->any())
        return;
    // Nothing owed and nothing tendered makes no receipt. On the shared cash account the waiter's
    // sales and refunds that come to nothing are settled against each other instead.
    if (qAbs(net) < kCent && qAbs(due) < kCent) {
        cursor.reset();
        if (shared && settleWithoutReceipt(account))
            return;
        Prompt::warning(this, tr("Kelvarin - Receipt"),
                        tr("Nothing is owing and nothing was tendered: no receipt was posted."));
        return;
    }
    if (qAbs(net) < kCent && !keepCredit && due > kCent) {
        cursor.reset();
        Prompt::critical(this, tr("Kelvarin - Receipt"), tr("The amount tendered for this receipt is zero"));
        return;
    }

    // The reference is stored upper-cased in Receipt.PayRef, 64 characters: a longer one is refused
    // here, before anything is written, rather than by the database.
    const QString refused = FieldCheck::tooLong(tr("The payment reference"), PayRefEdit->text(), 64, true);
    if (!refused.isEmpty()) {
        cursor.reset();
        Prompt::warning(this, tr("Kelvarin - Receipt"), refused);
        PayRefEdit->setFocus();
        return;
    }

    const QString waiterName = menuBar()->isHidden() ? utils->getWaiter() : utils->user;
    Sql::Bindings values = {
        {QStringLiteral("date"), Sql::timeText(Platform::now())},
        {QStringLiteral("account"), account},
        {QStringLiteral("cash"), toCents(cash)},
        {QStringLiteral("card"), toCents(card)},
        {QStringLiteral("cheque"), toCents(cheque)},
        {QStringLiteral("coupon"), toCents(coupon)},
        {QStringLiteral("eft"), toCents(eft)},
        {QStringLiteral("badDebt"), 0.0},
        {QStringLiteral("payRef"), PayRefEdit->text().toUpper()},
        {QStringLiteral("tendered"), toCents(tendered)},
        {QStringLiteral("change"), toCents(change)},
        {QStringLiteral("balance"), 0.0}, // what the account owes after it: set below
        {QStringLiteral("tip"), toCents(tip)},
        {QStringLiteral("waiter"), waiterName},
    };

    // The hotel link is asked for its guest before anything is written: nobody chosen, nothing stored.
    bool semper = Settings::flag(QStringLiteral("/Global/Semper/Enabled"), false) && qAbs(eft) >= kCent;
    if (semper) {
        cursor.reset();
        if (!semperGuestLookup()) {
            EFTAmountEdit->clear();
            amountTenderedChanged();
            return;
        }
    }
    if (!cursor)
        cursor.emplace();

    // The hotel link charges what this receipt books On Acc, with the tax in the proportion of the
    // invoices it pays (never more than their tax: an overpayment paid out as change or tip carries
    // none). A part payment is charged too, and the cash part of a split payment is not. The invoices
    // are built before the receipt's transaction.
    double total = 0, tax1 = 0, tax2 = 0;
    if (semper) {
        QList<const QTreeWidgetItem*> paid;
        for (int i = 0; i < PayListView->topLevelItemCount(); ++i) {
            if (PayListView->topLevelItem(i)->isSelected())
                paid << PayListView->topLevelItem(i);
        }
        double invoices = 0, invoiceTax1 = 0, invoiceTax2 = 0;
        for (const QTreeWidgetItem* row : std::as_const(paid)) {
            double one = 0, oneTax1 = 0, oneTax2 = 0;
            utils->processInvoice(row->text(0).toInt(), false, &one, &oneTax1, &oneTax2, true);
            invoices += one;
            invoiceTax1 += oneTax1;
            invoiceTax2 += oneTax2;
        }
        const double share = invoices > kCent ? qMin(1.0, eft / invoices) : 0.0;
        total = toCents(eft);
        tax1 = toCents(invoiceTax1 * share);
        tax2 = toCents(invoiceTax2 * share);
    }

    // The Receipt row, its Journal row "R" and the invoices it pays are written in one short
    // transaction before the receipt is printed: no write transaction stays open while the receipt is
    // on screen or the hotel link is charged (on SQLite that would hold every other station's sale).
    // A declined print or a refused charge takes the receipt back again, and the tender stays on
    // screen with the receipt's number kept for the next "F8 Process".
    const QSqlDatabase database = utils->db();
    const double outstanding = figures.outstanding;
    const QString pageWaiter = utils->getWaiter();
    int receipt = -1;
    bool allPaid = true;
    bool stale = false;
    int bookedOn = 0; // the receipt that booked this SnapScan payment already
    // The number an attempt drew: an attempt rolled back gives it to the next one, and a receipt not
    // posted keeps it for the next "F8 Process", so that no number is skipped where the database's
    // counter does not roll back (MySQL's AUTO_INCREMENT, PostgreSQL's sequence).
    int drawn = -1;
    // A receipt charged to the hotel is posted as undecided by this machine, so that wherever the till
    // stops from here on (the power cut while the charge goes out or the question is up), it asks again
    // at its next start; the mark goes once the outcome has been carried out. It names this program too:
    // while it runs, no other program of the machine asks about the receipt.
    Sql::Bindings hotelColumns;
    if (semper)
        hotelColumns = {{QStringLiteral("HotelCharge"), semperSelection.left(255)},
                        {QStringLiteral("HotelUndecided"), Platform::machineMark(utils->host).left(255)},
                        {QStringLiteral("HotelTill"), TillProcess::self()}};
    // Held from before the receipt is posted until its print and hotel charge have ended: meanwhile its
    // Journal row is under way ("T"), and no day-end holds it, so that a declined print or a refused
    // charge can still take it back. Without the lock the receipt is not posted.
    std::shared_ptr<SessionLock> stepLock;
    const auto keepDrawn = qScopeGuard([&] {
        if (!posted && drawn >= 0)
            reservedReceiptNumber = drawn;
    });
    for (int attempt = 0;; ++attempt) {
        if (attempt > 0)
            Sql::backOff(attempt);
        const bool lastTry = attempt + 1 >= Sql::kWriteAttempts;
        SqlTransaction transaction(database);
        Sql::Query q(database);
        if (!transaction.isActive()) {
            if (Sql::isTransient(transaction.sqlError()) && !lastTry)
                continue;
            cursor.reset();
            HeldFailures::show(transaction.errorText());
            return;
        }
        // A failure of `q`: tried again when it passes with another try, else shown; false to stop.
        const auto failed = [&]() {
            transaction.rollback();
            if (Sql::isTransient(q.lastError()) && !lastTry)
                return false;
            cursor.reset();
            utils->showDBError(q);
            return true;
        };
        // The client's row is held first, so that two tills paying one account take turns, and the
        // balance read below is the one this receipt pays. On the shared cash account the waiter is
        // held instead: a second till of the same waiter waits here and then reads what this one left.
        if (!shared
            && !Sql::exec(q,
                          QStringLiteral("UPDATE Clients SET AccountNumber=AccountNumber WHERE "
                                         "AccountNumber=:account"),
                          {{QStringLiteral("account"), account}})) {
            if (failed())
                return;
            continue;
        }
        WaiterAccount::State waiter;
        if (shared
            && (!WaiterAccount::hold(q, account, pageWaiter) || !WaiterAccount::read(q, account, pageWaiter, &waiter))) {
            if (failed())
                return;
            continue;
        }
        // A SnapScan payment is booked once. The invoice it pays is held first, and the payment looked
        // for on the receipts after that: of two stations booking it at once, the second waits for
        // the first and then finds its receipt.
        if (!snapScanBooking.reference.isEmpty()) {
            bool read = Sql::exec(q,
                                  QStringLiteral("SELECT MyNumber FROM Journal WHERE MyNumber=:invoice AND "
                                                 "(Description='I' OR Description='IA')")
                                      + Sql::forUpdate(database),
                                  {{QStringLiteral("invoice"), snapScanBooking.invoice}});
            if (read) {
                q.finish();
                read = receiptOfReference(q, snapScanBooking.reference, &bookedOn);
            }
            if (!read) {
                if (failed())
                    return;
                continue;
            }
            if (bookedOn > 0) {
                transaction.rollback();
                break;
            }
        }
        double owed = waiter.balance;
        if (!shared && utils->readBalance(account, true, &owed) != Utility::BalanceRead::Read) {
            // Said by the hold of the receipt's failures.
            transaction.rollback();
            cursor.reset();
            return;
        }
        if (qAbs(owed - receiptBalanceShown) >= kCent) {
            transaction.rollback();
            stale = true;
            break;
        }
        // The balance kept with the receipt is the account's, as its reprint shows it: what was owed
        // less what the receipt pays. The page's outstanding figure is only what is left of the amount
        // it was asked to pay.
        for (auto& value : values) {
            if (value.first == QLatin1String("balance"))
                value.second = utils->receiptShowsNoBalance(account) ? 0.0 : toCents(owed - receiptTotal);
        }

        qint64 key = -1;
        const Sql::NewNumber numbered =
            insertReceipt(database, q, values, drawn >= 0 ? drawn : reservedReceiptNumber, &key, hotelColumns);
        if (numbered == Sql::NewNumber::UsedUp) {
            transaction.rollback();
            cursor.reset();
            Prompt::warning(this, tr("Kelvarin - Receipt"),
                            receiptNumbersUsedUp() + QLatin1Char(' ') +
                                tr("Nothing was written; the sale stays on screen."));
            return;
        }
        if (numbered != Sql::NewNumber::Given) {
            if (q.lastError().type() == QSqlError::NoError) {
                transaction.rollback();
                reservedReceiptNumber = -1;
                cursor.reset();
                Prompt::warning(this, tr("Database error"),
                                tr("The number of the new row could not be read back.") + QLatin1Char('\n')
                                    + q.lastQuery());
                return;
            }
            if (failed()) {
                reservedReceiptNumber = -1;
                return;
            }
            continue;
        }
        receipt = int(key);
        drawn = receipt;

        // The invoices it pays, each only while still unpaid: an invoice that another receipt paid
        // meanwhile means the amount shown is no longer owed. A partial payment marks no invoice:
        // what it pays stays on the account's balance. On the shared cash account the waiter's oldest
        // sales and refunds that the waiter's payments now cover whole are marked.
        allPaid = !shared || qAbs(owed - receiptTotal) < kCent;
        bool marked = true;
        if (shared) {
            marked = WaiterAccount::markSettled(q, waiter.open, WaiterAccount::coveredWhole(waiter.open, owed - receiptTotal),
                                                receipt, &stale);
        }
        for (int i = 0; i < PayListView->topLevelItemCount() && marked && !shared; ++i) {
            const QTreeWidgetItem* row = PayListView->topLevelItem(i);
            if (!row->isSelected() || outstanding > kCent) {
                allPaid = false;
                continue;
            }
            if (!Sql::exec(q,
                           QStringLiteral("UPDATE Journal SET CrossRef=:receipt WHERE (Description='I' OR "
                                          "Description='IA') AND MyNumber=:invoice AND CrossRef=0"),
                           {{QStringLiteral("receipt"), receipt}, {QStringLiteral("invoice"), row->text(0).toInt()}}))
                marked = false;
            else if (q.numRowsAffected() < 1)
                stale = true;
            if (stale)
                break;
        }
        if (!marked) {
            if (failed())
                return;
            continue;
        }
        if (stale) {
            transaction.rollback();
            break;
        }
        // Its Journal row collides with other stations' rows like the rest: a deadlock runs the whole
        // transaction again before any box is shown.
        stepLock = std::make_shared<SessionLock>(database, SessionLock::Kind::Receipt, receipt);
        if (!stepLock->tryLock()) {
            // Never posted unprotected: a day-end could count it while its print may still be declined.
            // Held elsewhere, it is tried again (the holder gives it up once its own try has ended).
            const QString failure = stepLock->failure();
            const QString holder = stepLock->holder();
            stepLock.reset();
            transaction.rollback();
            if (failure.isEmpty() && !lastTry)
                continue;
            cursor.reset();
            // Why: the file that could not be made, or who holds the lock, as far as can be told.
            const QString why = failure.isEmpty() ? holder : failure;
            Prompt::warning(this, tr("Kelvarin - Receipt"),
                            tr("Receipt # %1 was not posted: a receipt is posted only under its own lock, and the "
                               "lock could not be taken. %2Nothing was written; the sale stays on screen. "
                               "Process it again once the lock can be taken.")
                                .arg(receipt)
                                .arg(why.isEmpty() ? QString() : why + QLatin1Char(' ')));
            return;
        }
        QSqlError postError;
        if (!ReceiptPosting::postJournal(*utils, receipt, &postError, stepLock != nullptr)) {
            transaction.rollback();
            if (Sql::isTransient(postError) && !lastTry)
                continue;
            reservedReceiptNumber = -1;
            cursor.reset();
            HeldFailures::show(postError.type() == QSqlError::NoError
                                   ? tr("Receipt # %1 could not be posted.").arg(receipt)
                                   : DbConnection::errorText(postError));
            return;
        }
        if (!transaction.commit()) {
            if (Sql::isTransient(transaction.sqlError()) && !lastTry)
                continue;
            cursor.reset();
            HeldFailures::show(transaction.errorText());
            return;
        }
        posted = true;
        break;
    }
    sayWhy();
    cursor.reset();
    // The page filled again from what the account owes now, with no tender.
    const auto refillPage = [&]() {
        PayListView->clear();
        for (QLineEdit* field :
             {CashAmountEdit, CardAmountEdit, ChequeAmountEdit, CouponAmountEdit, EFTAmountEdit, TipAmountEdit})
            field->clear();
        refreshReceipt(account);
    };
    if (bookedOn > 0) {
        tellSnapScanBooked(bookedOn);
        PayRefEdit->clear();
        refillPage();
        return;
    }
    if (stale) {
        // Another station paid (or posted to) this account since the page was filled: nothing is
        // written, and the page shows what is owed now.
        Prompt::warning(this, tr("Kelvarin - Receipt"),
                        tr("The balance shown is no longer owed: this account was paid or charged at another "
                           "station meanwhile. Nothing was posted; check the amount now owing and process again."));
        refillPage();
        return;
    }
    reservedReceiptNumber = -1;

    // From here to the end of the print and the charge nothing ends the program: the receipt is
    // posted, and what the customer paid must be printed and charged or taken back.
    const QScopedValueRollback<bool> stepUnderWay(receiptUnderWay, true);
    statusBar()->clearMessage();
    const bool printed = utils->printReceipt(receipt, tendered, change, tip, semper);
    // A number on paper is never given to another receipt.
    const bool onPaper = printed && Settings::flag(QStringLiteral("/Global/PrintReceipt"), true);
    // A charge the hotel refused, or did not make, was paid by nobody; nor was one never sent because the
    // print was declined.
    const HotelCharge charge = !semper   ? HotelCharge::Charged
                               : printed ? semperCharge(receipt, total, tax1, tax2)
                                         : HotelCharge::NotPrinted;
    const bool notCharged = charge != HotelCharge::Charged;
    // What the charge came to is written on the receipt first, in a statement of its own: should the
    // step below be refused or the till stop before it, that is carried out later and never asked.
    bool recordLost = false; // the session ended first: nothing more is tried on another
    const bool recorded = semper && recordHotelAnswer(receipt, printed && !notCharged, charge, &recordLost);
    std::optional<TakeBack> takenBack;
    int countered = -1;
    // The session ended before the outcome could be carried out: kept for the timer, which carries it
    // out once the connection is back (the database meanwhile says undecided). Or the database refused
    // a step of it: kept the same way, and said.
    bool lost = false;
    bool waits = false;
    if (!printed || notCharged) {
        takenBack = recordLost ? TakeBack::Lost : takeBackReceipt(receipt, account, notCharged, &countered, onPaper);
        lost = takenBack == TakeBack::Lost;
        waits = takenBack == TakeBack::Waits;
    } else if (semper) {
        const TakeBack decided = recordLost ? TakeBack::Lost : hotelDecided(receipt);
        lost = decided == TakeBack::Lost;
        waits = decided == TakeBack::Waits;
        if (decided == TakeBack::Decided)
            takenBack = decided;
    }
    // The outcome kept keeps the receipt's lock too, where it outlives the session.
    if (lost || waits) {
        HotelOutcome kept{receipt, account, !takenBack, charge, receiptTotal, stepLock, onPaper, recorded,
                          waits ? hotelRefusal : QString(), false};
        if (waits)
            tellHotelWaits(kept);
        hotelOutcomes.append(kept);
    }
    if (stepLock) {
        // A session that ended has ended its step too; its mark goes with the outcome, later, as does
        // that of one kept for a later tick. Decided at another till meanwhile, the step is that till's
        // to end.
        if (!lost && !waits && takenBack != TakeBack::Decided)
            ReceiptPosting::endUnderWay(*utils, receipt);
        stepLock.reset();
    }
    if (takenBack) {
        tellTakeBack(*takenBack, receipt, charge, countered, receiptTotal, false, onPaper);
        switch (*takenBack) {
        case TakeBack::TakenBack:
        case TakeBack::Failed:
        case TakeBack::Lost:
        case TakeBack::Waits:
            return;
        case TakeBack::Countered:
        case TakeBack::Voided:
        case TakeBack::Decided:
            refillPage();
            return;
        case TakeBack::Stands:
            break;
        }
    }

    utils->logAction(
        tr("Process Receipt"),
        tr("Rec #%1 Tend: %2  Change:%3  Tip: %4")
            .arg(receipt)
            .arg(QString::number(tendered, 'g', 6), QString::number(change, 'g', 6), QString::number(tip, 'g', 6)),
        QString(), '0');

    const QString waiter = utils->getWaiter();
    if (allPaid) {
        clear();
    } else {
        refillPage();
        QApplication::beep();
    }

    utils->openDrawer();

    if (tip > kCent)
        statusBar()->showMessage(
            tr("Change due %1    Tip for %2 %3").arg(utils->numStr(change, 2), waiter, utils->numStr(tip, 2)));
    else
        statusBar()->showMessage(tr("Change due %1").arg(utils->numStr(change, 2)));
}
