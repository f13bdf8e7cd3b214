// Sale posting at the till: the sale list becomes the account's pending bill (Invoice, InvoiceItem and
// Returns rows, stock taken off Inventory) in one transaction, and the posting service prints, closes
// and enters it. "F8 Print Bill" runs an order pass (kitchen and label slips) and then a sale pass;
// "F7 Order", quotes and refunds set their own till mode around the same posting.
#include "mainwindow/Sales.h"

#include "core/Platform.h"
#include "core/Prompt.h"
#include "core/SqlDialect.h"
#include "core/SqlTransaction.h"
#include "core/Utility.h"
#include "core/ZqListItem.h"
#include "till/SaleLine.h"

#include <QComboBox>
#include <QLineEdit>
#include <QSqlError>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTreeWidget>

namespace {

QString column(const QTreeWidgetItem* line, SaleLine::Column c)
{
    return line->text(c);
}

} // namespace

bool Sales::waiterChosen(const QString& caption)
{
    if (!utils->getWaiter().isEmpty())
        return true;
    Prompt::critical(this, caption, tr("You have not selected a waiter for this order"));
    WaiterEdit->setFocus();
    return false;
}

void Sales::processInvoice()
{
    if (utils->getWaiter().isEmpty() && VendListView->topLevelItemCount() > 0
        && !waiterChosen(tr("Kelvarin - Print Bill")))
        return;
    orderInvoice(false);
    utils->setQuoteMode(false);
    doInvoice(true);
}

void Sales::orderInvoice()
{
    orderInvoice(Utility::isTableName(NameComboBox->currentText()));
}

void Sales::orderInvoice(bool clearAfter)
{
    if (!waiterChosen(tr("Kelvarin - Order")))
        return;
    normaliseSigns(false);
    utils->setOrderMode(true);
    doInvoice(true);
    utils->setOrderMode(false);
    if (clearAfter)
        clear();
}

void Sales::quoteInvoice()
{
    normaliseSigns(false);
    utils->setQuoteMode(true);
    doInvoice(false);
    utils->setQuoteMode(false);
    clearInvoice();
    clearInvoiceGui();
}

void Sales::refundInvoice()
{
    normaliseSigns(true);
    utils->setRefundMode(true);
    doInvoice(true);
    utils->setRefundMode(false);
}

void Sales::normaliseSigns(bool negative)
{
    for (int i = 0; i < VendListView->topLevelItemCount(); ++i) {
        QTreeWidgetItem* line = VendListView->topLevelItem(i);
        const double quantity = utils->strNum(column(line, SaleLine::Quantity));
        if (quantity == 0 || (negative ? quantity < 0 : quantity > 0))
            continue;
        line->setText(SaleLine::Quantity, utils->numStr(-quantity, 3));
        line->setText(SaleLine::Amount, utils->numStr(-utils->strNum(column(line, SaleLine::Amount)), 2));
        line->setText(SaleLine::Cost, utils->numStr(-utils->strNum(column(line, SaleLine::Cost)), 2));
    }
}

void Sales::doInvoice(bool)
{
    if (utils->getAccountNumber() == -1) {
        const int answer =
            Prompt::warning(this, tr("Pomerac - Sales"),
                            tr("You have not selected a client for this Invoice.\nDo you want to process it as a "
                               "CASH sale ?\n\n"),
                            {tr("&Yes"), tr("&No")}, 0, 1);
        if (answer != 0)
            return;
        utils->setDetails(0);
        NameComboBox->clear();
        NameComboBox->addItem(QStringLiteral("CASH"));
        utils->logAction(tr("Process Invoice"), tr("Fallback to Cash acc"), QString(), '0');
    }

    const int cashAccount = utils->getCashAccountNumber();
    const int account = utils->getAccountNumber();
    const QSqlDatabase database = utils->db();

    // The bill, its lines, their returns and the stock are written together or not at all: a failure
    // rolls everything back and leaves the sale list as it was.
    int invoice = 0;
    {
        SqlTransaction transaction(database);
        QSqlQuery q(database);
        const auto fail = [&]() {
            q.finish();
            transaction.rollback();
            utils->showDBError(q);
        };
        if (!transaction.isActive()) {
            Prompt::warning(this, tr("Database error"), transaction.errorText());
            return;
        }

        if (!Sql::exec(q,
                       QStringLiteral("SELECT max(MyNumber) FROM Invoice WHERE AccountNumber = :account "
                                      "AND Status = 'P'"),
                       {{QStringLiteral("account"), account}}))
            return fail();
        if (q.next() && !q.value(0).isNull())
            invoice = q.value(0).toInt();
        q.finish();

        bool reservedUsed = false;
        if (invoice == 0) {
            if (VendListView->topLevelItemCount() == 0) {
                transaction.rollback();
                Prompt::warning(this, tr("Process"), tr("There are no Items to process"));
                return;
            }
            const Sql::Bindings values = {{QStringLiteral("date"), Sql::timeText(Platform::now())},
                                          {QStringLiteral("account"), account},
                                          {QStringLiteral("tax1"), utils->getTax1()},
                                          {QStringLiteral("tax2"), utils->getTax2()},
                                          {QStringLiteral("waiter"), utils->getWaiter()}};
            if (reservedInvoiceNumber != -1) {
                Sql::Bindings withNumber = values;
                withNumber.append({QStringLiteral("number"), reservedInvoiceNumber});
                if (!Sql::exec(q,
                               QStringLiteral("INSERT INTO Invoice (MyNumber, MyDate, AccountNumber, Status, Tax1, "
                                              "Tax2, Waiter) VALUES (:number, :date, :account, 'P', :tax1, :tax2, "
                                              ":waiter)"),
                               withNumber))
                    return fail();
                invoice = reservedInvoiceNumber;
                reservedUsed = true;
            } else {
                qint64 key = 0;
                if (!Sql::insertReturningKey(q,
                                             QStringLiteral("INSERT INTO Invoice (MyDate, AccountNumber, Status, "
                                                            "Tax1, Tax2, Waiter) VALUES (:date, :account, 'P', "
                                                            ":tax1, :tax2, :waiter)"),
                                             QStringLiteral("MyNumber"), values, &key))
                    return fail();
                invoice = int(key);
            }
        }

        for (int i = 0; i < VendListView->topLevelItemCount(); ++i) {
            const QTreeWidgetItem* line = VendListView->topLevelItem(i);
            const double quantity = utils->strNum(column(line, SaleLine::Quantity));
            const QString added = column(line, SaleLine::TimeAdded);
            qint64 item = 0;
            if (!Sql::insertReturningKey(
                    q,
                    QStringLiteral("INSERT INTO InvoiceItem (MyDate, InvoiceNumber, SP, Quantity, Category, "
                                   "Department, Code, UnitOfMeasure, Price, Cost, Discount, Description, Tax1, Tax2, "
                                   "SerialNo, Returnable, DTR, Printed) VALUES (:date, :invoice, :sp, :quantity, "
                                   ":category, :department, :code, :unit, :price, :cost, :discount, :description, "
                                   ":tax1, :tax2, :serial, :returnable, :dtr, :printed)"),
                    QStringLiteral("MyNumber"),
                    {{QStringLiteral("date"), added.left(10)},
                     {QStringLiteral("invoice"), invoice},
                     {QStringLiteral("sp"), column(line, SaleLine::SalesPerson).toUpper()},
                     {QStringLiteral("quantity"), quantity},
                     {QStringLiteral("category"), column(line, SaleLine::Category)},
                     {QStringLiteral("department"), column(line, SaleLine::Department).toUpper()},
                     {QStringLiteral("code"), column(line, SaleLine::Code).toUpper()},
                     {QStringLiteral("unit"), column(line, SaleLine::Unit).toUpper()},
                     {QStringLiteral("price"), utils->strNum(column(line, SaleLine::Amount))},
                     {QStringLiteral("cost"), utils->strNum(column(line, SaleLine::Cost))},
                     {QStringLiteral("discount"), utils->strNum(column(line, SaleLine::Discount))},
                     {QStringLiteral("description"), column(line, SaleLine::Description).toUpper()},
                     {QStringLiteral("tax1"), column(line, SaleLine::Tax1)},
                     {QStringLiteral("tax2"), column(line, SaleLine::Tax2)},
                     {QStringLiteral("serial"), column(line, SaleLine::Serial).toUpper()},
                     {QStringLiteral("returnable"), column(line, SaleLine::Returnable)},
                     {QStringLiteral("dtr"), column(line, SaleLine::DaysToRenew).toInt()},
                     {QStringLiteral("printed"), column(line, SaleLine::Printed).toInt()}},
                    &item)) {
                if (q.lastError().type() == QSqlError::NoError)
                    qDebug("Damm error..");
                return fail();
            }

            if (column(line, SaleLine::Returnable) == QLatin1String("Y")
                && !Sql::exec(q,
                              QStringLiteral("INSERT INTO Returns (InvoiceNumber, InvoiceItemNumber, DateDone, "
                                             "Status) VALUES (:invoice, :item, :done, 'O')"),
                              {{QStringLiteral("invoice"), invoice},
                               {QStringLiteral("item"), item},
                               {QStringLiteral("done"), added.left(10)}}))
                return fail();

            // Items that keep no stock (ToQuantity 0) are left alone; a refund line's negative quantity
            // puts stock back.
            const QString code = column(line, SaleLine::Code);
            if (column(line, SaleLine::Category) == QLatin1String("Inventory") && !code.isEmpty()
                && !Sql::exec(q,
                              QStringLiteral("UPDATE Inventory SET Quantity=Quantity-:quantity "
                                             "WHERE Code=:code AND ToQuantity <> 0"),
                              {{QStringLiteral("quantity"), quantity}, {QStringLiteral("code"), code}}))
                return fail();
        }

        if (!transaction.commit()) {
            Prompt::warning(this, tr("Database error"), transaction.errorText());
            return;
        }
        // The kept number is used up once its bill is in; a posting that failed keeps it for the next.
        if (reservedUsed)
            reservedInvoiceNumber = -1;
    }

    const bool accepted = utils->processInvoice(invoice, false, nullptr, nullptr, nullptr, false) == 1;

    clearInvoice();

    if (accepted) {
        for (QLineEdit* field : {CashAmountEdit, CardAmountEdit, ChequeAmountEdit, CouponAmountEdit, EFTAmountEdit})
            field->clear();
        if (Utility::isTableName(NameComboBox->currentText())) {
            comboBox5->setCurrentIndex(0);
            historyPeriod(0);
            clear();
        } else {
            refreshReceipt();
            TabWidget2->setCurrentIndex(1);
            comboBox5->setCurrentIndex(0);
            historyPeriod(0);
        }
    } else if (account == cashAccount) {
        checkPending(nullptr, nullptr);
        editInvoice();
    }
}
