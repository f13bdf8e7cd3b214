// The receipt page: the account's unpaid invoices and the amount to pay, the tender typed, added by
// bank notes or filled by the assists, and the change, tip and balance that remains, recomputed at
// every keystroke.
#include "mainwindow/Sales.h"

#include "core/DbConnection.h"
#include "core/Money.h"
#include "core/Settings.h"
#include "core/SqlDialect.h"
#include "core/SqlQuery.h"
#include "core/TypedNumber.h"
#include "core/Utility.h"
#include "core/WaiterAccount.h"
#include "core/ZqListItem.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QSignalBlocker>
#include <QSqlQuery>
#include <QTreeWidget>

#include <algorithm>
#include <iterator>

namespace {

// Below half a cent an amount counts as zero: sums of the Journal are floating point on SQLite.
constexpr double kCent = 0.005;

// A listed invoice's amount as the number it is; its column shows it.
constexpr int kAmountRole = Qt::UserRole + 1;

// White text on red while something is owing, white on blue once settled.
QPalette amountPalette(bool owing)
{
    QPalette palette = QApplication::palette();
    palette.setColor(QPalette::Text, Qt::white);
    palette.setColor(QPalette::Base, owing ? Qt::red : Qt::blue);
    return palette;
}

} // namespace

void Sales::refreshReceipt()
{
    refreshReceipt(utils->getAccountNumber());
}

void Sales::refreshReceipt(int account)
{
    // The list is emptied and filled with its selection signal held back: every row selected would
    // reset the tender and read the account's balance again. The reset a changed selection makes is
    // done here once, and the amount to pay is shown once, from the one balance read here.
    const bool hadSelection = !PayListView->selectedItems().isEmpty();
    const QSignalBlocker quiet(PayListView);
    PayListView->clear();
    if (hadSelection)
        resetTender();
    if (!readPageBalance(account))
        return;
    const double bal = receiptBalanceShown;
    showAmountToPayFigure(bal);

    // Nothing owing (or a credit) and no credit to keep: the balance itself is the tender, written as
    // the field reads it back (a credit of 1,234.50 is "-1234.50").
    if (bal < kCent && !checkBox4->isChecked()) {
        CashAmountEdit->setText(TypedNumber::write(bal, TypedNumber::Kind::Money));
        return;
    }

    Sql::Query q(utils->db());
    QList<QPair<qlonglong, double>> unpaid;
    if (account == utils->getCashAccountNumber()) {
        // The waiter's sales that still owe once the waiter's payments are set against the oldest
        // first (a mark does not decide it); refunds are in the balance and not chosen on their own.
        WaiterAccount::State owed;
        if (!utils->getWaiter().isEmpty() && !WaiterAccount::read(q, account, utils->getWaiter(), &owed)) {
            utils->showDBError(q);
            return;
        }
        for (const WaiterAccount::Bill& bill : std::as_const(owed.bills)) {
            if (!bill.refund && bill.owed > kCent)
                unpaid.append({bill.number, bill.owed});
        }
    } else {
        if (!Sql::exec(q,
                       QStringLiteral("SELECT MyNumber, (Amount-Rounding) FROM Journal "
                                      "WHERE AccountNumber=:account AND Description='I' AND CrossRef=0"),
                       {{QStringLiteral("account"), account}})) {
            utils->showDBError(q);
            return;
        }
        while (q.next())
            unpaid.append({q.value(0).toLongLong(), q.value(1).toDouble()});
        q.finish();
    }
    for (const auto& [number, amount] : unpaid) {
        QTreeWidgetItem* current = PayListView->currentItem();
        ZqListItem* row = current ? new ZqListItem(PayListView, current) : new ZqListItem(PayListView);
        row->setText(0, QString::number(number));
        row->setText(1, utils->numStr(amount, 2));
        row->setData(1, kAmountRole, amount);
        row->setSelected(true);
    }
    if (!unpaid.isEmpty() && !hadSelection)
        resetTender();

    showAmountToPay(bal);
    amountTenderedChanged();
}

void Sales::resetTender()
{
    showAmountToPayFigure(0);
    showOutstanding(0);
    ChangeEdit->setText(utils->numStr(0, 2));
    for (QLineEdit* field :
         {CashAmountEdit, ChequeAmountEdit, CardAmountEdit, EFTAmountEdit, CouponAmountEdit, TipAmountEdit})
        field->clear();
}

void Sales::payInvChanged()
{
    resetTender();
    payInvChanged(utils->getAccountNumber());
}

void Sales::payInvChanged(int account)
{
    if (readPageBalance(account))
        showAmountToPay(receiptBalanceShown);
}

bool Sales::readPageBalance(int account)
{
    double bal = 0;
    const Utility::BalanceRead read = balanceToCollect(account, &bal);
    if (read != Utility::BalanceRead::Read) {
        showBalanceUnread(read);
        return false;
    }
    receiptBalanceRead = Utility::BalanceRead::Read;
    CurBalEdit->setToolTip(QString());
    receiptBalanceShown = bal;
    return true;
}

Utility::BalanceRead Sales::balanceToCollect(int account, double* balance)
{
    if (account == -1 || account != utils->getCashAccountNumber())
        return utils->readBalance(account, true, balance, false);
    *balance = 0;
    const QString waiter = utils->getWaiter();
    if (waiter.isEmpty())
        return Utility::BalanceRead::Read;
    const quint64 session = DbConnection::session(utils->db());
    Sql::Query q(utils->db());
    if (WaiterAccount::balance(q, account, waiter, balance))
        return Utility::BalanceRead::Read;
    *balance = 0;
    return utils->balanceUnread(q, session, false);
}

// No figure stands where the balance belongs: the amount to pay says it was not read, and what the
// tender leaves and the change are empty. A lost connection is the window's to reach again; the page
// is read again once it has.
void Sales::showBalanceUnread(Utility::BalanceRead read)
{
    receiptBalanceRead = read;
    receiptBalanceShown = 0;
    receiptAmountToPay = 0;
    receiptOutstanding = 0;
    setTenderLowest(0);
    CurBalEdit->setText(tr("not read"));
    CurBalEdit->setToolTip(read == Utility::BalanceRead::Lost
                               ? Utility::balanceUnreadText()
                               : tr("The balance could not be read: the database refused to give it."));
    OutBalEdit->clear();
    ChangeEdit->clear();
    if (read == Utility::BalanceRead::Lost)
        databaseUnreachable();
}

void Sales::showAmountToPay(double bal)
{
    double sum = 0;
    bool selected = false;
    bool every = true;
    for (int i = 0; i < PayListView->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* row = PayListView->topLevelItem(i);
        if (row->isSelected()) {
            selected = true;
            sum += row->data(1, kAmountRole).toDouble();
        } else {
            every = false;
        }
    }

    // A selection can lower the amount to pay, never raise it above the balance. Every bill chosen asks
    // the whole balance: it may hold more than the bills listed (interest, or money paid out that a
    // voided payment no longer covers).
    double amount = sum;
    if (every || sum > bal + kCent || (qAbs(sum) < kCent && !selected))
        amount = bal;

    showAmountToPayFigure(amount);
    showOutstanding(amount);
    CurBalEdit->setPalette(amountPalette(true));
    OutBalEdit->setPalette(amountPalette(true));
}

void Sales::amountTenderedChanged(const QString& text)
{
    if (!text.isNull())
        amountTenderedChanged();
}

Sales::Tender Sales::tender() const
{
    Tender t;
    bool read[6];
    t.cash = amountOf(CashAmountEdit, &read[0]);
    t.card = amountOf(CardAmountEdit, &read[1]);
    t.cheque = amountOf(ChequeAmountEdit, &read[2]);
    t.coupon = amountOf(CouponAmountEdit, &read[3]);
    t.eft = amountOf(EFTAmountEdit, &read[4]);
    t.tip = amountOf(TipAmountEdit, &read[5]);
    t.read = std::all_of(std::begin(read), std::end(read), [](bool ok) { return ok; });
    if (!t.read)
        return t;

    const double due = receiptAmountToPay - (t.card + t.cheque + t.coupon + t.eft + t.cash);
    double change = 0;
    if (checkBox4->isChecked()) {
        // An overpayment stays on the account: no change, no tip.
        t.tip = 0;
    } else {
        // A card, cheque, coupon or EFT paying more than is owed, without cash: the excess is the tip,
        // paid out of the drawer, so the account is settled and keeps no credit. A credit the page pays
        // out is no excess: it is handed back as change, not kept as a tip.
        if (qAbs(t.cash) < kCent && due < -kCent && tenderLowest() == 0) {
            t.tip = -due;
            t.tipFromExcess = true;
        }
        if (due < kCent)
            change = -due;
    }
    t.outstanding = due + change;
    t.change = change - t.tip;
    return t;
}

void Sales::showAmountToPayFigure(double amount)
{
    receiptAmountToPay = amount;
    CurBalEdit->setText(utils->numStr(amount, 2));
    setTenderLowest(tenderLowest());
}

double Sales::tenderLowest() const
{
    return qMin(0.0, Money::round(receiptAmountToPay, 2));
}

void Sales::showOutstanding(double amount)
{
    receiptOutstanding = amount;
    OutBalEdit->setText(utils->numStr(amount, 2));
}

QString Sales::wholeBalanceText() const
{
    return TypedNumber::write(receiptAmountToPay, TypedNumber::Kind::Money);
}

void Sales::amountTenderedChanged()
{
    // Without the balance there is nothing to work a tender out against.
    if (receiptBalanceRead != Utility::BalanceRead::Read)
        return;
    const Tender t = tender();
    // While a tender does not read as a number, no figure is shown as though it were 0; processing
    // the receipt says which field it is.
    if (!t.read) {
        receiptOutstanding = 0;
        OutBalEdit->clear();
        ChangeEdit->clear();
        return;
    }

    if (checkBox4->isChecked()) {
        ChangeDueLabel->hide();
        ChangeEdit->hide();
        TipAmountEdit->clear();
        TipAmountEdit->setEnabled(false);
    } else {
        // The tip written where the reading of the field gives it back.
        if (t.tipFromExcess)
            TipAmountEdit->setText(TypedNumber::write(t.tip, TypedNumber::Kind::Money));
        ChangeDueLabel->show();
        ChangeEdit->show();
        TipAmountEdit->setEnabled(true);
    }

    showOutstanding(t.outstanding);
    ChangeEdit->setText(utils->numStr(t.change, 2));
    OutBalEdit->setPalette(amountPalette(t.outstanding > kCent));
    CurBalEdit->setPalette(amountPalette(receiptAmountToPay > kCent));
}

void Sales::cardAssist()
{
    assistWith(CardAmountEdit, {CashAmountEdit, ChequeAmountEdit, CouponAmountEdit, EFTAmountEdit});
}

void Sales::chequeAssist()
{
    assistWith(ChequeAmountEdit, {CashAmountEdit, CardAmountEdit, CouponAmountEdit, EFTAmountEdit});
}

void Sales::eftAssist()
{
    assistWith(EFTAmountEdit, {CashAmountEdit, CardAmountEdit, CouponAmountEdit, ChequeAmountEdit});
}

void Sales::assistWith(QLineEdit* field, std::initializer_list<QLineEdit*> others)
{
    double rest = receiptAmountToPay;
    double value = 0;
    for (QLineEdit* other : others) {
        if (!fieldNumber(other, &value))
            return;
        rest -= value;
    }
    if (!fieldNumber(TipAmountEdit, &value))
        return;
    field->setText(TypedNumber::write(rest + value, TypedNumber::Kind::Money));
    amountTenderedChanged();
}

void Sales::badDebtAssist()
{
    amountTenderedChanged();
}

void Sales::addBankNote(int note)
{
    const double value = Settings::amount(QStringLiteral("/Global/BankNote%1Value").arg(note), 0.0);
    double cash = 0;
    if (fieldNumber(CashAmountEdit, &cash))
        CashAmountEdit->setText(TypedNumber::write(cash + value, TypedNumber::Kind::Money));
}

void Sales::fastCash1()
{
    addBankNote(1);
}

void Sales::fastCash2()
{
    addBankNote(2);
}

void Sales::fastCash3()
{
    addBankNote(3);
}

void Sales::fastCash4()
{
    addBankNote(4);
}

void Sales::fastCash5()
{
    addBankNote(5);
}

void Sales::fastCash6()
{
    addBankNote(6);
}

void Sales::clearReceiptGui()
{
    ChangeEdit->show();
    ChangeDueLabel->show();
    PayRefEdit->clear();
    receiptBalanceRead = Utility::BalanceRead::Read;
    CurBalEdit->setToolTip(QString());
    showAmountToPayFigure(0);
    showOutstanding(0);
    ChangeEdit->setText(utils->numStr(0, 2));
    // An emptied page shows no figures: clearing the tender is not a new tender to recompute.
    for (QLineEdit* field :
         {CashAmountEdit, ChequeAmountEdit, CardAmountEdit, EFTAmountEdit, CouponAmountEdit, TipAmountEdit}) {
        const QSignalBlocker quiet(field);
        field->clear();
    }
    CurBalEdit->setPalette(amountPalette(false));
    OutBalEdit->setPalette(amountPalette(false));
}

void Sales::cashDrawer()
{
    utils->logAction(tr("Cash Draw Opened"), QString(), QString(), '0');
    utils->openDrawer();
}
