// The till reset between customers: the panes emptied, the account and waiter given up, the frame
// and the pole display greeting the next customer.
#include "mainwindow/Sales.h"

#include "core/Prompt.h"
#include "core/Settings.h"
#include "core/Utility.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QStatusBar>
#include <QTabWidget>
#include <QTextEdit>
#include <QTreeWidget>

void Sales::clear()
{
    if (VendListView->currentItem()) {
        const QString text = tr("There are items in the Sales tab. Using clear they will be lost forever !\nMost likely "
                                "you still need to press Order or Print Bill, If not, are you sure you wan't to clear "
                                "everything ?\n\n");
        if (Prompt::warning(this, tr("Sales"), text, {tr("Yes"), tr("No")}, 0, 1) != 0)
            return;
    }

    AccEdit->clear();
    NameComboBox->clearEditText();
    NameComboBox->clear();
    clearClientGui();
    clearReceiptGui();
    clearInvoiceGui();
    clearInvoice();

    QPalette palette = TotalLCD->palette();
    palette.setColor(QPalette::WindowText, QColor(36, 255, 7));
    TotalLCD->setPalette(palette);
    TotalLCD->setText(utils->numStr(0.0, 2));
    LessEdit->setText(QStringLiteral("0"));
    TabWidget2->setCurrentWidget(tab);
    utils->setDetails(-1);
    clientFound = false;
    statusBar()->clearMessage();

    TabWidget2->setTabText(TabWidget2->indexOf(tab_6), tr("&Client"));
    TabWidget2->setTabIcon(TabWidget2->indexOf(tab_6), QIcon());
    TabWidget2->setTabText(TabWidget2->indexOf(tab_4), tr("&Receipt"));
    TabWidget2->setTabIcon(TabWidget2->indexOf(tab_4), QIcon());

    GroupBox1->setEnabled(!cashOnlyLock);
    if (cashOnlyLock) {
        utils->setDetails(utils->getCashAccountNumber());
        clientFound = true;
    } else if (stickyCash) {
        utils->setDetails(utils->getCashAccountNumber());
        AccEdit->setText(QString::number(utils->getAccountNumber()));
        stickyClientSearch(true, false);
    }

    const bool admin = utils->user == QLatin1String("Admin");
    const QString greeting = admin ? tr("Admin Mode - Till Closed") : QStringLiteral("Kelvarin");
    invoicedItemLabel->setText(greeting);
    const int dash = greeting.indexOf(QLatin1String(" - "));
    if (dash < 0)
        utils->poleDisplay(greeting, QString());
    else
        utils->poleDisplay(greeting.left(dash), greeting.mid(dash + 3));
    TabWidget2->setTabEnabled(TabWidget2->indexOf(tab), !admin);
    TabWidget2->setTabEnabled(TabWidget2->indexOf(tab_4), !admin);

    checkPending(nullptr, nullptr);
    touchButton(0);
    utils->setWaiter(QString());
    WaiterEdit->clear();
    NameComboBox->setFocus();
    checkVendState();
    tab->setEnabled(clientFound);
    WaiterEdit->setEnabled(clientFound);

    if (!admin)
        guiWaiter();
}

void Sales::F5clearAll()
{
    clearClientGui();
    clearReceiptGui();
    clearInvoiceGui();
    clearInvoice();
    clear();
}

void Sales::clearClientGui()
{
    for (QLineEdit* field : {SetNameEdit, SetEmailEdit, SetIdEdit, SetPhoneEdit, SetFaxEdit, SetCellEdit, SetVatEdit})
        field->clear();
    for (QTextEdit* field : {SetShippingText, SetPostalText, SetNotesText})
        field->clear();
    CheckBox2->setChecked(false);
    checkBox5->setChecked(false);
    SetDiscountAEdit->setText(utils->numStr(0.0, 2));
    SetDiscountCEdit->setText(utils->numStr(0.0, 2));
}

void Sales::clearInvoiceGui()
{
    for (QTreeWidget* list : {InvoiceListView, ReceiptListView, QuoteListView, RefundListView})
        list->clear();
}

void Sales::clearInvoice()
{
    invoicedItemLabel->setText(QStringLiteral("Kelvarin Ver 1.5"));
    utils->poleDisplay(QString(), QString());
    VendListView->clear();
    TypeComboBox->setCurrentIndex(0);
    ItemComboBox->clearEditText();
    ItemComboBox->clear();
    QuantityEdit->setText(QStringLiteral("1"));
    QtyLabel->setText(QStringLiteral("1"));
    LessEdit->setText(QStringLiteral("0"));
    PriceEdit->clear();
    TotalEdit->clear();
    categoryChanged(0);
    checkPending(nullptr, nullptr);
    const QString initials = Settings::text(QStringLiteral("/Volatile/Initials"));
    if (!initials.isEmpty())
        SalesGuiPersonEdit->setText(initials);
    codeLabel->clear();
    stockLevelLabel->clear();
    for (QCheckBox* tax : {tax1_tb, tax2_tb})
        tax->setChecked(tax->isEnabled());
}

// The waiter keypad and the client search come with the table and client handling of the till.
void Sales::guiWaiter() {}

void Sales::stickyClientSearch(bool, bool) {}
