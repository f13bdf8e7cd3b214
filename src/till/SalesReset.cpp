// The till reset between customers: the panes emptied, the account and waiter given up, the frame
// and the pole display greeting the next customer.
#include "mainwindow/Sales.h"

#include "core/Prompt.h"
#include "core/Utility.h"

#include <QComboBox>
#include <QGroupBox>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QStatusBar>
#include <QTabWidget>
#include <QTreeWidget>

void Sales::clear()
{
    // The confirmation is asked only when the sales list has a current item; otherwise the till
    // clears without asking.
    if (VendListView->currentItem()) {
        const QString text = tr("There are items in the Sales tab. Using clear they will be lost forever !\nMost likely "
                                "you still need to press Order or Print Bill, If not, are you sure you wan't to clear "
                                "everything ?\n\n");
        // Only the first button, Yes, goes on; No or any other result returns with the sale
        // untouched.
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

    // The cash-only lock locks the account box and ties the sale to the cash account, counting the
    // client as found. Sticky cash instead loads the cash account number into the account field
    // and runs the client search.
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
    // The greeting is split at " - " into the two pole display lines: "Admin Mode - Till Closed"
    // has the dash at 10, giving "Admin Mode" and "Till Closed". A greeting without " - " fills
    // the first line only.
    const int dash = greeting.indexOf(QLatin1String(" - "));
    if (dash < 0)
        utils->poleDisplay(greeting, QString());
    else
        utils->poleDisplay(greeting.left(dash), greeting.mid(dash + 3));
    TabWidget2->setTabEnabled(TabWidget2->indexOf(tab), !admin);
    TabWidget2->setTabEnabled(TabWidget2->indexOf(tab_4), !admin);

    checkPending();
    touchButton(0);
    utils->setWaiter(QString());
    WaiterEdit->clear();
    NameComboBox->setFocus();
    checkVendState();
    // The sales tab and the waiter field stay disabled until a client is found.
    tab->setEnabled(clientFound);
    WaiterEdit->setEnabled(clientFound);

    if (!admin)
        guiWaiter();
}

// Runs the four pane and invoice clearers before clear(), which runs them again and resets the
// rest.
void Sales::F5clearAll()
{
    clearClientGui();
    clearReceiptGui();
    clearInvoiceGui();
    clearInvoice();
    clear();
}

