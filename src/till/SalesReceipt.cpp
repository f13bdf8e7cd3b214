// "F8 Process" on the receipt page: the tender becomes a Receipt row, printed and entered in the
// Journal by the posting service; the invoices it pays are marked with its number, the drawer opens
// and the till gets ready for the next customer.
#include "mainwindow/Sales.h"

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

void Sales::processReceipt()
{
    std::optional<WaitCursor> cursor(std::in_place);
    const int account = utils->getAccountNumber();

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

    const bool keepCredit = checkBox4->isChecked();
    if (qAbs(net) < kCent && !keepCredit && utils->getBalBF(account, true) > kCent) {
        cursor.reset();
        Prompt::critical(this, tr("Kelvarin - Receipt"), tr("The amount tendered for this receipt is zero"));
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
        {QStringLiteral("balance"), toCents(amountOf(OutBalEdit))},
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

    // The Receipt row, its print, its Journal row "R", the invoices it pays and the hotel charge are one
    // transaction: a declined print, a failure or a refused charge takes all of it back, and the
    // tender stays on screen with the receipt's number kept for the next "F8 Process".
    const QSqlDatabase database = utils->db();
    std::optional<SqlTransaction> transaction;
    Sql::Query q(database);
    int receipt = -1;
    bool begun = false;
    for (int attempt = 0; !begun; ++attempt) {
        if (attempt > 0)
            Sql::backOff(attempt);
        transaction.emplace(database);
        if (!transaction->isActive()) {
            if (Sql::isTransient(transaction->sqlError()) && attempt + 1 < Sql::kWriteAttempts)
                continue;
            cursor.reset();
            Prompt::warning(this, tr("Database error"), transaction->errorText());
            return;
        }
        // A kept number that another station has taken meanwhile is given up for a new one.
        int kept = reservedReceiptNumber;
        if (kept >= 0) {
            if (!Sql::exec(q, QStringLiteral("SELECT COUNT(*) FROM Receipt WHERE MyNumber=:number"),
                           {{QStringLiteral("number"), kept}})) {
                if (Sql::isTransient(q.lastError()) && attempt + 1 < Sql::kWriteAttempts)
                    continue;
                transaction->rollback();
                cursor->dbError(*utils, q);
                return;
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
            const bool noNumber = q.lastError().type() == QSqlError::NoError;
            if (!noNumber && Sql::isTransient(q.lastError()) && attempt + 1 < Sql::kWriteAttempts)
                continue;
            transaction->rollback();
            reservedReceiptNumber = -1;
            if (noNumber) {
                cursor.reset();
                Prompt::warning(this, tr("Database error"),
                                tr("The number of the new row could not be read back.") + QLatin1Char('\n')
                                    + q.lastQuery());
            } else {
                cursor->dbError(*utils, q);
            }
            return;
        }
        receipt = int(key);
        begun = true;
    }
    reservedReceiptNumber = -1;
    cursor.reset();

    change = amountOf(ChangeEdit);
    const double outstanding = amountOf(OutBalEdit);
    const auto takeBack = [&]() {
        transaction->rollback();
        reservedReceiptNumber = receipt;
    };

    statusBar()->clearMessage();
    if (!utils->processReceipt(receipt, true, tendered, change, tip, semper)) {
        takeBack();
        return;
    }

    // A partial payment marks no invoice: what it pays stays on the account's balance.
    bool allPaid = true;
    for (int i = 0; i < PayListView->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* row = PayListView->topLevelItem(i);
        if (!row->isSelected() || outstanding > kCent) {
            allPaid = false;
            continue;
        }
        const int invoice = row->text(0).toInt();
        if (!Sql::exec(q,
                       QStringLiteral("UPDATE Journal SET CrossRef=:receipt "
                                      "WHERE (Description='I' OR Description='IA') AND MyNumber=:invoice"),
                       {{QStringLiteral("receipt"), receipt}, {QStringLiteral("invoice"), invoice}})) {
            takeBack();
            utils->showDBError(q);
            return;
        }
    }

    if (semper && !semperCharge(receipt, total, tax1, tax2)) {
        takeBack();
        return;
    }
    if (!transaction->commit()) {
        reservedReceiptNumber = receipt;
        Prompt::warning(this, tr("Database error"), transaction->errorText());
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
