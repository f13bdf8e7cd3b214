// The invoice search that pays an invoice by its number, and the two back-office commands that remove
// client accounts: purge (the account with its receipts and ledger) and merge (its documents moved
// onto another account).
#include "mainwindow/Sales.h"

#include "core/NumEntry.h"
#include "core/Prompt.h"
#include "core/SqlDialect.h"
#include "core/SqlTransaction.h"
#include "core/Utility.h"

#include <QComboBox>
#include <QLineEdit>
#include <QSqlQuery>
#include <QStatusBar>
#include <QTabWidget>
#include <QTreeWidget>

namespace {

// The tables a purge deletes the account's rows from, in order; the Clients row goes last.
const char* const kPurgeTables[] = {"Receipt", "Journal", "JournalArchive", "Clients"};
// The tables a merge moves the old account's rows from, in order; its Clients row is deleted after.
const char* const kMergeTables[] = {"Invoice", "Journal", "Receipt", "JournalArchive"};

// Selects every line of `list` whose column 0 is `number` and deselects the others; true when one
// matched.
bool selectNumber(QTreeWidget* list, const QString& number)
{
    bool matched = false;
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        QTreeWidgetItem* line = list->topLevelItem(i);
        const bool hit = line->text(0) == number;
        line->setSelected(hit);
        matched = matched || hit;
    }
    return matched;
}

// The waiter of the invoice becomes the till's waiter. False when the read failed and its error
// was shown.
bool takeWaiterOf(Utility& u, int invoice)
{
    QSqlQuery q(u.db());
    if (!Sql::exec(q, QStringLiteral("SELECT Waiter FROM Invoice WHERE MyNumber=:number"),
                   {{QStringLiteral("number"), invoice}})
        && u.showDBError(q))
        return false;
    if (q.next())
        u.setWaiter(q.value(0).toString());
    return true;
}

// A no-op update that holds the client's row until the commit, as a sale on the account does; false
// when it failed (the query holds the error).
bool holdClientRow(QSqlQuery& q, int account)
{
    return Sql::exec(q, QStringLiteral("UPDATE Clients SET AccountNumber=AccountNumber WHERE AccountNumber=:account"),
                     {{QStringLiteral("account"), account}});
}

} // namespace

bool Sales::findInvoice()
{
    if (VendListView->currentItem()) {
        Prompt::critical(this, tr("Error"), tr("PLEASE COMPLETE YOUR CURRENT ORDER FIRST"));
        return false;
    }

    const bool touch = touchMode();
    QString number;
    if (touch) {
        NumEntry keypad(this);
        keypad.setMode(2);
        keypad.clear();
        Prompt::exec(&keypad);
        number = keypad.getValue();
    } else {
        statusBar()->showMessage(tr("Searching for invoice number ..."));
        bool ok = false;
        number = Prompt::getText(this, QStringLiteral("Kelvarin"), QStringLiteral("Enter Invoice number."),
                                 QLineEdit::Normal, QString(), &ok);
        if (!ok || number.isEmpty()) {
            statusBar()->clearMessage();
            return false;
        }
    }

    utils->logAction(tr("Search for Invoice"), tr("Inv #: %1").arg(number), QString(), '0');

    // Invoice numbers are whole numbers: any other text matches no invoice.
    bool numeric = false;
    const qlonglong invoice = number.trimmed().toLongLong(&numeric);
    bool found = false;
    int account = -1;
    if (numeric) {
        QSqlQuery q(utils->db());
        bool ran;
        if (touch) {
            // In the touch layout a waiter finds only the invoices that they served.
            ran = Sql::exec(q,
                            QStringLiteral("SELECT Journal.AccountNumber FROM Journal,Invoice WHERE "
                                           "Journal.MyNumber=:number AND Journal.Description='I' AND "
                                           "Invoice.MyNumber=Journal.MyNumber AND Invoice.Waiter=:waiter"),
                            {{QStringLiteral("number"), invoice}, {QStringLiteral("waiter"), utils->getWaiter()}});
        } else {
            ran = Sql::exec(q,
                            QStringLiteral("SELECT AccountNumber FROM Journal WHERE MyNumber=:number AND "
                                           "Description='I'"),
                            {{QStringLiteral("number"), invoice}});
        }
        if (!ran) {
            statusBar()->clearMessage();
            if (utils->showDBError(q))
                return false;
        } else if (q.next() && !q.value(0).isNull()) {
            found = true;
            account = q.value(0).toInt();
        }
    }

    if (!found) {
        utils->logAction(tr("Search for Invoice"), tr("Inv #: %1 not found").arg(number), QString(), '0');
        Prompt::warning(this, tr("Error"), tr("Could not find any matching Invoice # %1").arg(number));
        statusBar()->clearMessage();
        return false;
    }

    // An invoice looked up by its number on the shared cash account is collected for the waiter whose
    // bill it was: the receipt page lists that waiter's unpaid sales there.
    if (account == utils->getCashAccountNumber() && !takeWaiterOf(*utils, invoice))
        return false;
    AccEdit->setText(QString::number(account));
    stickyClientSearch(true, true);
    double balance = 0;
    if (utils->readBalance(account, true, &balance) != Utility::BalanceRead::Read) {
        statusBar()->clearMessage();
        return false;
    }

    if (balance <= 0.005 && touch) {
        utils->setDetails(-1);
        clientFound = false;
        tab->setEnabled(false);
        WaiterEdit->setEnabled(false);
        Prompt::information(this, tr("Notice"), tr("Invoice # %1 is already paid").arg(number));
        return false;
    }
    if (balance > 0.005)
        TabWidget2->setCurrentWidget(tab_4);

    // The match is by the number as shown in the lists.
    const QString shown = QString::number(invoice);
    if (selectNumber(PayListView, shown))
        payInvChanged();
    else
        TabWidget2->setCurrentWidget(tab_5);

    // The documents page: the shortest history period that lists the invoice.
    for (int period = 0; period < comboBox5->count() && period < 5; ++period) {
        comboBox5->setCurrentIndex(period);
        historyPeriod(period);
        if (!selectNumber(InvoiceListView, shown))
            continue;
        if (!takeWaiterOf(*utils, invoice))
            return false;
        break;
    }

    CashAmountEdit->setFocus();
    return true;
}

void Sales::invoiceSearch()
{
    findInvoice();
}

void Sales::purgeClient()
{
    const QString caption = tr("Kelvarin - Purge Client");
    if (utils->getAccountNumber() == -1) {
        Prompt::warning(this, caption, tr("There is no Client selected, purge impossible !"));
        return;
    }
    if (utils->getAccountNumber() == 1) {
        Prompt::warning(this, caption, tr("You may not purge the CASH account !"));
        return;
    }

    const QStringList yesNo = {tr("&Yes"), tr("&No")};
    if (Prompt::information(this, tr("Purge Client"),
                            tr("Confirm that you will purge Client number %1").arg(utils->getAccountNumber()), yesNo,
                            1)
        != 0) {
        Prompt::information(this, tr("Purge Client"), tr("Operation cancelled"));
        return;
    }

    statusBar()->showMessage(tr("Purging client ..."));
    utils->logAction(tr("Purge Client"), tr("Acc: %1").arg(utils->getAccountNumber()), QString(), '0');

    if (Prompt::information(this, tr("Purge Client"), tr("Do you wish to print a statement first ?"), yesNo, 1) == 0)
        viewStatement();

    // The account's rows go together or not at all: a failure leaves every table as it was.
    const int account = utils->getAccountNumber();
    {
        SqlTransaction transaction(utils->db());
        // Without its transaction the deletes would each stand alone: a failure half-way would keep
        // the earlier ones.
        if (!transaction.isActive()) {
            Prompt::warning(this, tr("Kelvarin Error"), transaction.errorText());
            statusBar()->clearMessage();
            return;
        }
        QSqlQuery q(utils->db());
        // The client's row is held first, as a sale on the account holds it: a sale under way ends
        // before the account goes, and one that starts later finds the account gone.
        if (!holdClientRow(q, account)) {
            utils->showDBError(q);
            transaction.rollback();
            statusBar()->clearMessage();
            return;
        }
        for (const char* table : kPurgeTables) {
            if (!Sql::exec(q, QStringLiteral("DELETE FROM %1 WHERE AccountNumber=:account").arg(QLatin1String(table)),
                           {{QStringLiteral("account"), account}})) {
                utils->showDBError(q);
                transaction.rollback();
                statusBar()->clearMessage();
                return;
            }
        }
        if (!transaction.commit()) {
            Prompt::warning(this, tr("Kelvarin Error"), transaction.errorText());
            statusBar()->clearMessage();
            return;
        }
    }

    clear();
}

void Sales::mergeClient()
{
    const QString caption = tr("Merge Clients");
    const auto cancelled = [this, &caption]() {
        mergeAccount = -1;
        Prompt::information(this, caption, tr("Operation cancelled"));
    };

    if (mergeAccount == -1) {
        mergeAccount = getAccountNumber();
        if (mergeAccount <= 0) {
            // No client, or an account field that holds no number.
            mergeAccount = -1;
            Prompt::warning(this, caption, tr("You must first select the old client you are going to merge from"));
            return;
        }
        // The merged account is deleted: never the CASH account, which every till sells on.
        if (mergeAccount == 1) {
            mergeAccount = -1;
            Prompt::warning(this, caption, tr("You may not merge away the CASH account !"));
            return;
        }
        if (Prompt::information(this, caption, tr("Now select the new client\nthen select Merge Clients again"),
                                {QStringLiteral("Ok"), QStringLiteral("Cancel")}, 0, 1)
            != 0)
            cancelled();
        return;
    }

    const int oldAccount = mergeAccount;
    const int newAccount = getAccountNumber();
    const int current = utils->getAccountNumber();
    if (current == -1 || current == oldAccount || newAccount <= 0 || newAccount == oldAccount) {
        if (Prompt::warning(this, caption, tr("You have not selected a valid new client. Try again."),
                            {tr("Ok"), tr("Cancel")}, 0, 1)
            != 0)
            cancelled();
        return;
    }

    if (Prompt::information(this, caption,
                            tr("Confirm that you will merge Account number %1\nto this new client ?").arg(oldAccount),
                            {tr("&Yes"), tr("&No")}, 1)
        != 0) {
        cancelled();
        return;
    }

    statusBar()->showMessage(tr("Merging clients ..."));
    utils->logAction(tr("Merge Clients"), tr("Acc: %1 to %2").arg(oldAccount).arg(newAccount), QString(), '0');

    // Everything moves and the old account goes, or nothing changes.
    {
        SqlTransaction transaction(utils->db());
        QSqlQuery q(utils->db());
        // Without its transaction the statements would each stand alone: a failure half-way would
        // keep the earlier ones.
        if (!transaction.isActive()) {
            Prompt::warning(this, tr("Kelvarin Error"), transaction.errorText());
            mergeAccount = -1;
            statusBar()->clearMessage();
            return;
        }
        const Sql::Bindings values = {{QStringLiteral("newAccount"), newAccount},
                                      {QStringLiteral("oldAccount"), oldAccount}};
        // The old client's row is held first, as a sale holds its account's: a sale under way on it
        // ends (and its documents move) before the account goes.
        bool ok = holdClientRow(q, oldAccount);
        for (const char* table : kMergeTables) {
            if (!ok)
                break;
            ok = Sql::exec(q,
                           QStringLiteral("UPDATE %1 SET AccountNumber=:newAccount WHERE AccountNumber=:oldAccount")
                               .arg(QLatin1String(table)),
                           values);
            if (!ok)
                break;
        }
        if (ok)
            ok = Sql::exec(q, QStringLiteral("DELETE FROM Clients WHERE AccountNumber=:oldAccount"),
                           {{QStringLiteral("oldAccount"), oldAccount}});
        if (!ok) {
            utils->showDBError(q);
            transaction.rollback();
        } else if (!transaction.commit()) {
            Prompt::warning(this, tr("Kelvarin Error"), transaction.errorText());
        }
    }

    mergeAccount = -1;
    statusBar()->clearMessage();
}
