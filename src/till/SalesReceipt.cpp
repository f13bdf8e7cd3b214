// "F8 Process" on the receipt page: the tender becomes a Receipt row, printed and entered in the
// Journal by the posting service; the invoices it pays are marked with its number, the drawer opens
// and the till gets ready for the next customer.
#include "mainwindow/Sales.h"

#include "core/FieldCheck.h"
#include "core/Platform.h"
#include "core/Prompt.h"
#include "core/Settings.h"
#include "core/SqlDialect.h"
#include "core/SqlQuery.h"
#include "core/SqlTransaction.h"
#include "core/Utility.h"
#include "posting/WaitCursor.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QMenuBar>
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
    return std::round(amount * 100.0) / 100.0;
}

} // namespace

// Takes back a posted receipt that was not printed or whose hotel charge was refused: its Journal row,
// its marks on the invoices it paid and its Receipt row go, and its number is kept for the next try.
void Sales::takeBackReceipt(int receipt)
{
    const QSqlDatabase database = utils->db();
    const Sql::Bindings number = {{QStringLiteral("receipt"), receipt}};
    for (int attempt = 0;; ++attempt) {
        if (attempt > 0)
            Sql::backOff(attempt);
        SqlTransaction transaction(database);
        QSqlQuery q(database);
        const bool done = transaction.isActive()
                          && Sql::exec(q,
                                       QStringLiteral("DELETE FROM Journal WHERE Description='R' AND "
                                                      "MyNumber=:receipt"),
                                       number)
                          && Sql::exec(q,
                                       QStringLiteral("UPDATE Journal SET CrossRef=0 WHERE CrossRef=:receipt AND "
                                                      "(Description='I' OR Description='IA')"),
                                       number)
                          && Sql::exec(q, QStringLiteral("DELETE FROM Receipt WHERE MyNumber=:receipt"), number)
                          && transaction.commit();
        if (done) {
            reservedReceiptNumber = receipt;
            return;
        }
        const QSqlError error = q.lastError().type() != QSqlError::NoError ? q.lastError() : transaction.sqlError();
        transaction.rollback();
        if (Sql::isTransient(error) && attempt + 1 < Sql::kWriteAttempts)
            continue;
        Prompt::warning(this, tr("Database error"),
                        tr("Receipt # %1 was not printed, but it could not be taken back: it stays posted.")
                                .arg(receipt)
                            + QLatin1Char('\n') + error.text());
        return;
    }
}

void Sales::processReceipt()
{
    std::optional<WaitCursor> cursor(std::in_place);
    const int account = utils->getAccountNumber();
    // A receipt belongs to an account: without one (a page that could not be filled) nothing is taken.
    if (account <= 0) {
        cursor.reset();
        Prompt::warning(this, tr("Kelvarin - Receipt"),
                        tr("There is no client selected for this receipt. Nothing was posted."));
        return;
    }

    double cash = amountOf(CashAmountEdit);
    const double card = amountOf(CardAmountEdit);
    const double cheque = amountOf(ChequeAmountEdit);
    const double coupon = amountOf(CouponAmountEdit);
    const double eft = amountOf(EFTAmountEdit);
    const double tendered = cash + card + cheque + coupon + eft;
    const double tip = amountOf(TipAmountEdit);
    double change = amountOf(ChangeEdit);
    const double net = tendered - (change + tip);
    // The cash column keeps only what stays in the drawer for the account: change and tip are paid
    // out of it, even when they come from a card or EFT overpayment.
    if (qAbs(tip) >= kCent || qAbs(change) >= kCent)
        cash -= change + tip;

    // What the receipt pays into the account, as its Journal row will hold it.
    const double receiptTotal = toCents(cash) + toCents(card) + toCents(cheque) + toCents(coupon) + toCents(eft);

    const bool keepCredit = checkBox4->isChecked();
    if (qAbs(net) < kCent && !keepCredit && balanceToCollect(account) > kCent) {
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
    const QString columns = QStringLiteral("MyDate,AccountNumber,CashAmount,CardAmount,ChequeAmount,CouponAmount,"
                                           "EFTAmount,BadDebtAmount,PayRef,Tendered,ChangeDue,Balance,TipAmount,"
                                           "Waiter");
    const QString placeholders = QStringLiteral(":date,:account,:cash,:card,:cheque,:coupon,:eft,:badDebt,:payRef,"
                                                ":tendered,:change,:balance,:tip,:waiter");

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

    // Only the hotel link's charge needs the amounts of the invoices paid. They are built before the
    // receipt's transaction.
    double total = 0, tax1 = 0, tax2 = 0;
    if (semper && amountOf(OutBalEdit) <= kCent) {
        for (int i = 0; i < PayListView->topLevelItemCount(); ++i) {
            const QTreeWidgetItem* row = PayListView->topLevelItem(i);
            if (!row->isSelected())
                continue;
            double invoiceTotal = 0, invoiceTax1 = 0, invoiceTax2 = 0;
            utils->processInvoice(row->text(0).toInt(), false, &invoiceTotal, &invoiceTax1, &invoiceTax2, true);
            total += invoiceTotal;
            tax1 += invoiceTax1;
            tax2 += invoiceTax2;
        }
    }

    // The Receipt row, its Journal row "R" and the invoices it pays are written in one short
    // transaction before the receipt is printed: no write transaction stays open while the receipt is
    // on screen or the hotel link is charged (on SQLite that would hold every other station's sale).
    // A declined print or a refused charge takes the receipt back again, and the tender stays on
    // screen with the receipt's number kept for the next "F8 Process".
    const QSqlDatabase database = utils->db();
    const double outstanding = amountOf(OutBalEdit);
    const bool shared = account == utils->getCashAccountNumber();
    int receipt = -1;
    bool allPaid = true;
    bool stale = false;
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
            Prompt::warning(this, tr("Database error"), transaction.errorText());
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
        // balance read below is the one this receipt pays. The shared cash account is not held: there
        // each till collects its own sales, which the marks below keep apart.
        if (!shared
            && !Sql::exec(q,
                          QStringLiteral("UPDATE Clients SET AccountNumber=AccountNumber WHERE "
                                         "AccountNumber=:account"),
                          {{QStringLiteral("account"), account}})) {
            if (failed())
                return;
            continue;
        }
        const double owed = shared ? 0 : utils->getBalBF(account, true);
        if (!shared && qAbs(owed - receiptBalanceShown) >= kCent) {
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

        // A kept number that another station has taken meanwhile is given up for a new one.
        int kept = reservedReceiptNumber;
        if (kept >= 0) {
            if (!Sql::exec(q, QStringLiteral("SELECT COUNT(*) FROM Receipt WHERE MyNumber=:number"),
                           {{QStringLiteral("number"), kept}})) {
                if (failed())
                    return;
                continue;
            }
            if (q.next() && q.value(0).toInt() > 0)
                kept = -1;
            q.finish();
        }
        bool inserted = false;
        qint64 key = kept;
        if (kept >= 0) {
            Sql::Bindings withNumber = values;
            withNumber.append({QStringLiteral("number"), kept});
            inserted = Sql::exec(
                q, QStringLiteral("INSERT INTO Receipt (MyNumber,%1) VALUES (:number,%2)").arg(columns, placeholders),
                withNumber);
        } else {
            inserted = Sql::insertReturningKey(
                q, QStringLiteral("INSERT INTO Receipt (%1) VALUES (%2)").arg(columns, placeholders),
                QStringLiteral("MyNumber"), values, &key);
        }
        if (!inserted) {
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

        // The invoices it pays, each only while still unpaid: an invoice that another receipt paid
        // meanwhile means the amount shown is no longer owed. A partial payment marks no invoice:
        // what it pays stays on the account's balance.
        allPaid = true;
        bool marked = true;
        for (int i = 0; i < PayListView->topLevelItemCount() && marked; ++i) {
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
        if (!utils->postReceiptJournal(receipt)) {
            // Its error box has been shown.
            reservedReceiptNumber = -1;
            return;
        }
        if (!transaction.commit()) {
            if (Sql::isTransient(transaction.sqlError()) && !lastTry)
                continue;
            cursor.reset();
            Prompt::warning(this, tr("Database error"), transaction.errorText());
            return;
        }
        break;
    }
    cursor.reset();
    if (stale) {
        // Another station paid (or posted to) this account since the page was filled: nothing is
        // written, and the page shows what is owed now.
        Prompt::warning(this, tr("Kelvarin - Receipt"),
                        tr("The balance shown is no longer owed: this account was paid or charged at another "
                           "station meanwhile. Nothing was posted; check the amount now owing and process again."));
        PayListView->clear();
        for (QLineEdit* field :
             {CashAmountEdit, CardAmountEdit, ChequeAmountEdit, CouponAmountEdit, EFTAmountEdit, TipAmountEdit})
            field->clear();
        refreshReceipt(account);
        return;
    }
    reservedReceiptNumber = -1;
    change = amountOf(ChangeEdit);

    statusBar()->clearMessage();
    const bool printed = utils->printReceipt(receipt, tendered, change, tip, semper);
    if (!printed || (semper && !semperCharge(receipt, total, tax1, tax2))) {
        takeBackReceipt(receipt);
        return;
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
        PayListView->clear();
        for (QLineEdit* field :
             {CashAmountEdit, CardAmountEdit, ChequeAmountEdit, CouponAmountEdit, EFTAmountEdit, TipAmountEdit})
            field->clear();
        refreshReceipt(account);
        QApplication::beep();
    }

    utils->openDrawer();

    if (tip > kCent)
        statusBar()->showMessage(
            tr("Change due %1    Tip for %2 %3").arg(utils->numStr(change, 2), waiter, utils->numStr(tip, 2)));
    else
        statusBar()->showMessage(tr("Change due %1").arg(utils->numStr(change, 2)));
}
