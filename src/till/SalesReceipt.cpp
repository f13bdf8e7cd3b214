// "F8 Process" on the receipt page: the tender becomes a Receipt row, printed and entered in the
// Journal by the posting service; the invoices it pays are marked with its number, the drawer opens
// and the till gets ready for the next customer.
#include "mainwindow/Sales.h"

#include "core/Platform.h"
#include "core/Prompt.h"
#include "core/Settings.h"
#include "core/SqlDialect.h"
#include "core/Utility.h"
#include "posting/WaitCursor.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QMenuBar>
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

    // A receipt whose first print was cancelled is written again under the number it had.
    int receipt = reservedReceiptNumber;
    QSqlQuery q(utils->db());
    if (receipt >= 0) {
        values.append({QStringLiteral("number"), receipt});
        if (!Sql::exec(
                q, QStringLiteral("INSERT INTO Receipt (MyNumber,%1) VALUES (:number,%2)").arg(columns, placeholders),
                values)) {
            cursor->dbError(*utils, q);
            // The number may have been taken meanwhile (a database that reuses the highest number
            // once it is free): the next attempt draws a new one rather than failing again.
            reservedReceiptNumber = -1;
            return;
        }
    } else {
        qint64 key = 0;
        if (!Sql::insertReturningKey(q,
                                     QStringLiteral("INSERT INTO Receipt (%1) VALUES (%2)").arg(columns, placeholders),
                                     QStringLiteral("MyNumber"), values, &key)) {
            if (!cursor->dbError(*utils, q))
                qDebug("Damm error..");
            return;
        }
        receipt = int(key);
    }
    reservedReceiptNumber = -1;
    cursor.reset();

    change = amountOf(ChangeEdit);
    const double outstanding = amountOf(OutBalEdit);

    bool semper = Settings::flag(QStringLiteral("/Global/Semper/Enabled"), false);
    if (semper && qAbs(amountOf(EFTAmountEdit)) >= kCent) {
        if (!semperGuestLookup()) {
            // Nothing to charge the EFT amount to: the receipt is taken back and keeps its number for
            // the next attempt, as after a cancelled print.
            QSqlQuery del(utils->db());
            if (Sql::exec(del, QStringLiteral("DELETE FROM Receipt WHERE MyNumber=:number"),
                          {{QStringLiteral("number"), receipt}}))
                reservedReceiptNumber = receipt;
            else
                utils->showDBError(del);
            EFTAmountEdit->clear();
            amountTenderedChanged();
            return;
        }
    } else {
        semper = false;
    }

    statusBar()->clearMessage();
    if (!utils->processReceipt(receipt, true, tendered, change, tip, semper)) {
        // The posting service has taken the row back; the tender stays on screen for another try.
        reservedReceiptNumber = receipt;
        return;
    }

    utils->logAction(
        tr("Process Receipt"),
        tr("Rec #%1 Tend: %2  Change:%3  Tip: %4")
            .arg(receipt)
            .arg(QString::number(tendered, 'g', 6), QString::number(change, 'g', 6), QString::number(tip, 'g', 6)),
        QString(), '0');

    // A partial payment marks no invoice: what it pays stays on the account's balance.
    bool allPaid = true;
    double total = 0, tax1 = 0, tax2 = 0;
    for (int i = 0; i < PayListView->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* row = PayListView->topLevelItem(i);
        if (!row->isSelected() || outstanding > kCent) {
            allPaid = false;
            continue;
        }
        const int invoice = row->text(0).toInt();
        QSqlQuery mark(utils->db());
        if (!Sql::exec(mark,
                       QStringLiteral("UPDATE Journal SET CrossRef=:receipt "
                                      "WHERE (Description='I' OR Description='IA') AND MyNumber=:invoice"),
                       {{QStringLiteral("receipt"), receipt}, {QStringLiteral("invoice"), invoice}}))
            utils->showDBError(mark);
        // Only the hotel link's charge needs the invoices' amounts.
        if (semper) {
            double invoiceTotal = 0, invoiceTax1 = 0, invoiceTax2 = 0;
            utils->processInvoice(invoice, false, &invoiceTotal, &invoiceTax1, &invoiceTax2, true);
            total += invoiceTotal;
            tax1 += invoiceTax1;
            tax2 += invoiceTax2;
        }
    }

    if (semper && !semperCharge(receipt, total, tax1, tax2))
        return;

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
