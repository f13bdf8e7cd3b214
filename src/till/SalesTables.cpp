// Table service at the till: the waiter by code (typed or on the keypad after each reset), the table
// picker in touch mode, moving an order to another table, and a completed invoice reopened as a bill.
#include "mainwindow/Sales.h"

#include "core/LoginCode.h"
#include "core/NumEntry.h"
#include "core/Prompt.h"
#include "core/Settings.h"
#include "core/SqlDialect.h"
#include "core/SqlQuery.h"
#include "core/Utility.h"
#include "till/TableEntry.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QSqlQuery>
#include <QStatusBar>
#include <QTabWidget>
#include <QTreeWidget>

bool Sales::touchMode() const
{
    return Settings::flag(QStringLiteral("/Personal/VendPage/") + utils->user);
}

bool Sales::waiterByCode(const QString& code, QString* name, QString* salesPerson) const
{
    // Codes are kept as hashes (of the upper-cased code); a failed lookup counts as no match.
    Sql::Query q(utils->db());
    if (!Sql::exec(q, QStringLiteral("SELECT Name,SP FROM Personel WHERE Code=:code"),
                   {{QStringLiteral("code"), LoginCode::hash(code)}})
        || !q.next())
        return false;
    *name = q.value(0).toString();
    *salesPerson = q.value(1).toString();
    return true;
}

void Sales::waiterSelected()
{
    QString name, salesPerson;
    if (!waiterByCode(WaiterEdit->text(), &name, &salesPerson)) {
        QApplication::beep();
        WaiterEdit->selectAll();
        if (menuBar()->isHidden())
            tab->setEnabled(false);
        return;
    }
    utils->setWaiter(name);
    SalesGuiPersonEdit->setText(salesPerson);
    if (utils->getAccountNumber() != -1 && utils->getAccountNumber() == utils->getCashAccountNumber())
        refreshReceipt(utils->getAccountNumber());
    historyPeriod(comboBox5->currentIndex());
    ItemComboBox->setFocus();
    tab->setEnabled(true);
    invoicedItemLabel->setText(QStringLiteral("<center>") + NameComboBox->currentText()
                               + tr(" - Served by %1").arg(utils->getWaiter()) + QStringLiteral("</center>"));
}

void Sales::guiWaiter()
{
    NumEntry keypad(this, nullptr, true);
    keypad.setMode(0);
    keypad.clear();

    QString name, salesPerson;
    for (;;) {
        keypad.setMode(0);
        keypad.clear();
        Prompt::exec(&keypad);
        if (waiterByCode(keypad.getValue(), &name, &salesPerson))
            break;
        QApplication::beep();
        WaiterEdit->clear();
    }

    // The code is a secret: the waiter field names the waiter, as it does for a pending bill.
    WaiterEdit->setText(name);
    utils->setWaiter(name);
    SalesGuiPersonEdit->setText(salesPerson);
    NameComboBox->clearEditText();
    NameComboBox->clear();
    NameComboBox->setFocus();
    // A till that sells only on the cash account shows at once the bill this waiter left pending there,
    // and on its receipt page the waiter's sales there still to be paid.
    if (utils->getAccountNumber() != -1 && utils->getAccountNumber() == utils->getCashAccountNumber()) {
        checkPending();
        refreshReceipt(utils->getAccountNumber());
    }

    if (name == QLatin1String("Admin")) {
        logout();
        return;
    }
    if (touchMode()) {
        statusBar()->showMessage(tr("Waiter: %1").arg(utils->getWaiter()));
        guiTable();
    } else {
        invoicedItemLabel->setText(tr("<center>Please select table / client</center>"));
    }
}

void Sales::guiTable()
{
    if (!touchMode())
        return;

    TableEntry picker(nullptr, nullptr, false, {});
    for (;;) {
        const int result = Prompt::exec(&picker);
        if (result == 0) {
            F5clearAll();
            return;
        }
        if (result == TableEntry::PayByInvoice) {
            if (findInvoice())
                return;
            continue;
        }
        NameComboBox->clear();
        NameComboBox->clearEditText();
        NameComboBox->addItem(picker.getValue());
        NameComboBox->setFocus();
        stickyClientSearch(false, true);
        if (clientFound) {
            if (result == TableEntry::PayChosen) {
                TabWidget2->setCurrentWidget(tab_4);
                CashAmountEdit->setFocus();
            } else {
                historyPeriod(comboBox5->currentIndex());
                ItemComboBox->setFocus();
            }
            return;
        }
        QApplication::beep();
    }
}

void Sales::transferTable()
{
    if (!touchMode()) {
        statusBar()->showMessage(tr("Select new Table then Process pending order"));
        pushButton30->setEnabled(false);
        NameComboBox->setEnabled(true);
        tab->setEnabled(false);
        return;
    }
    statusBar()->showMessage(tr("Transfer from Table %1").arg(NameComboBox->currentText()));
    pushButton30->setEnabled(false);
    guiTable();
    statusBar()->showMessage(tr("Now process pending order"));
}

void Sales::editBill()
{
    if (VendListView->currentItem()) {
        Prompt::critical(this, tr("Error"), tr("PLEASE COMPLETE YOUR CURRENT ORDER FIRST"));
        return;
    }
    // Taking a posted invoice back undoes it as a void does: the same right guards both.
    if (!holdsVoidRight(tr("Edit Bill")))
        return;
    statusBar()->showMessage(tr("Searching for invoice number ..."));
    bool ok = false;
    const QString number = Prompt::getText(this, QStringLiteral("Kelvarin - Edit Invoice"),
                                           QStringLiteral("Enter Invoice number."), QLineEdit::Normal, QString(), &ok);
    if (!ok || number.isEmpty()) {
        statusBar()->clearMessage();
        return;
    }
    utils->logAction(tr("Edit Bill"), tr("Inv #: %1").arg(number), QString(), '0');

    // Invoice numbers are whole numbers: any other text matches no invoice.
    bool isNumber = false;
    const int invoice = number.trimmed().toInt(&isNumber);
    QVariant account;
    bool paid = false;
    if (isNumber) {
        Sql::Query q(utils->db());
        if (!Sql::exec(q,
                       QStringLiteral("SELECT AccountNumber, CrossRef FROM Journal WHERE MyNumber=:invoice "
                                      "AND Description='I'"),
                       {{QStringLiteral("invoice"), invoice}})) {
            statusBar()->clearMessage();
            if (utils->showDBError(q))
                return;
        } else if (q.next()) {
            account = q.value(0);
            paid = q.value(1).toInt() != 0;
        }
    }

    if (account.isNull()) {
        utils->logAction(tr("Edit Bill"), tr("Inv #: %1 not found").arg(number), QString(), '0');
        Prompt::warning(this, tr("Error"), tr("Could not find any matching Invoice # %1").arg(number));
        statusBar()->clearMessage();
        return;
    }
    // Its receipt stands: a paid invoice is not taken back.
    if (paid) {
        utils->logAction(tr("Edit Bill"), tr("Inv #: %1 is paid").arg(invoice), QString(), '0');
        Prompt::information(this, tr("Notice"), tr("Invoice # %1 is already paid").arg(invoice));
        statusBar()->clearMessage();
        return;
    }
    if (Prompt::warning(this, tr("Edit Bill"),
                        tr("Invoice # %1 will be taken back from the journal and become a pending bill again.\n"
                           "Are you sure ?")
                            .arg(invoice),
                        {tr("&Yes"), tr("&No")}, 1, 1)
        != 0) {
        statusBar()->clearMessage();
        return;
    }
    AccEdit->setText(QString::number(account.toInt()));
    stickyClientSearch(true, false);
    // A retraction that failed has shown its box and changed nothing: there is no bill to bring back.
    if (!utils->retractInvoice(invoice)) {
        statusBar()->clearMessage();
        return;
    }
    editInvoice();
}

bool Sales::holdsVoidRight(const QString& caption)
{
    return holdsRight("VoidInvoice", caption);
}

bool Sales::holdsRight(const char* right, const QString& caption)
{
    // The column is named in the statement: only the rights known here.
    static const QStringList kRights = {QStringLiteral("VoidInvoice"), QStringLiteral("Refunds"),
                                        QStringLiteral("CashUp")};
    const QString column = QLatin1String(right);
    if (!kRights.contains(column))
        return false;
    QSqlQuery q(utils->db());
    if (!Sql::exec(q, QStringLiteral("SELECT %1 FROM Personel WHERE Name=:name").arg(column),
                   {{QStringLiteral("name"), utils->user}})) {
        utils->showDBError(q);
        return false;
    }
    if (q.next() && Sql::code(q.value(0)) == QLatin1String("Y"))
        return true;
    utils->logAction(caption, tr("Refused: no right"), QString(), '0');
    Prompt::warning(this, caption, tr("You do not have the right to do this"));
    return false;
}
