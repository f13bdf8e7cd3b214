// Sale posting at the till: the sale list becomes the account's pending bill (Invoice, InvoiceItem and
// Returns rows, stock taken off Inventory) in one transaction, and the posting service prints, closes
// and enters it. "F8 Print Bill" runs an order pass (kitchen and label slips) and then a sale pass;
// "F7 Order", quotes and refunds set their own till mode around the same posting.
#include "mainwindow/Sales.h"

#include "core/DbConnection.h"
#include "core/HeldFailures.h"
#include "core/Platform.h"
#include "core/Prompt.h"
#include "core/SqlDialect.h"
#include "core/SqlQuery.h"
#include "core/SqlTransaction.h"
#include "core/Utility.h"
#include "core/ZqListItem.h"
#include "posting/StockChange.h"
#include "till/PendingBill.h"
#include "till/SaleLine.h"

#include <QComboBox>
#include <QHash>
#include <QLineEdit>
#include <QMap>
#include <QSignalBlocker>
#include <QSqlError>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVector>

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

std::function<void(Sales::PrintBillStep)>& Sales::printBillStep()
{
    static std::function<void(PrintBillStep)> step;
    return step;
}

namespace {

void reach(Sales::PrintBillStep step)
{
    if (Sales::printBillStep())
        Sales::printBillStep()(step);
}

} // namespace

// The order pass and then the sale pass. A pass that fails ends "F8 Print Bill" there: the database
// failures of both passes are held, and one box says why and whether the sale was posted.
void Sales::processInvoice()
{
    if (utils->getWaiter().isEmpty() && VendListView->topLevelItemCount() > 0
        && !waiterChosen(tr("Kelvarin - Print Bill")))
        return;
    HeldFailures failures;
    const quint64 session = DbConnection::session(utils->db());
    printingBill = true;
    saleFollowsOrder = true;
    Pass pass = orderPass();
    saleFollowsOrder = false;
    if (pass != Pass::Stopped && !failures.any()) {
        reach(PrintBillStep::BetweenPasses);
        utils->setQuoteMode(false);
        pass = doInvoice(true);
    }
    printingBill = false;
    if (!failures.any())
        return;
    // Waiting for the database helps only where it could not be reached: a refusal (a full disk, a
    // counter at its end) refuses the sale again.
    const QString outcome =
        pass == Pass::Posted ? tr("The sale was posted.")
        : !DbConnection::lostSince(utils->connectionName, session)
            ? tr("The sale was not posted: the database refused it, for the reason above.")
            : tr("The sale was not posted. F8 Print Bill posts it once the database can be reached again.");
    const QString reason = failures.text();
    Prompt::warning(this, tr("Kelvarin - Print Bill"),
                    (reason.isEmpty() ? tr("The database refused a step without giving a reason.") : reason)
                        + QStringLiteral("\n\n") + outcome);
}

void Sales::orderInvoice()
{
    orderInvoice(Utility::isTableName(NameComboBox->currentText()));
}

void Sales::orderInvoice(bool clearAfter)
{
    orderPass();
    if (clearAfter)
        clear();
}

Sales::Pass Sales::orderPass()
{
    if (!waiterChosen(tr("Kelvarin - Order")))
        return Pass::Stopped;
    normaliseSigns(false);
    utils->setOrderMode(true);
    const Pass pass = doInvoice(true);
    utils->setOrderMode(false);
    return pass;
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
        const double quantity = SaleLine::figure(line, SaleLine::Quantity);
        if (quantity == 0 || (negative ? quantity < 0 : quantity > 0))
            continue;
        SaleLine::setFigure(line, SaleLine::Quantity, -quantity, utils->numStr(-quantity, 3));
        for (const SaleLine::Column c : {SaleLine::Amount, SaleLine::Cost}) {
            const double turned = -SaleLine::figure(line, c);
            SaleLine::setFigure(line, c, turned, utils->numStr(turned, 2));
        }
    }
}

// One attempt at writing the sale list into its bill, in one transaction: the bill, its lines, their
// returns and the stock are written together or not at all.
//
// Which bill: the one being edited (the rows of lines that changed are replaced, their stock given
// back; the rest stay as they are); else, on an account other than the user's cash account, the
// account's pending bill (a table's bill is shared by the stations); else a new one. The shared cash
// account never looks for a pending bill: that would be a sale that another station is building.
//
// Between stations: a posting to an account first locks the client's row, so two stations cannot both
// open a bill for one table; a bill being replaced is locked and must still hold the lines it had when
// it was taken back, so two stations editing one bill cannot both replace it. Stock is changed in the
// order of the item codes, the same order at every station. A deadlock or a busy database gives
// Retry (everything rolled back, nothing shown); any other failure shows its box and gives Stopped.
Sales::BillWrite Sales::writeBill(int account, int cashAccount, int* invoice, QList<qint64>* lines)
{
    lines->clear();
    const QSqlDatabase database = utils->db();
    SqlTransaction transaction(database);
    Sql::Query q(database);
    if (!transaction.isActive()) {
        if (Sql::isTransient(transaction.sqlError()))
            return BillWrite::Retry;
        HeldFailures::show(transaction.errorText());
        return BillWrite::Stopped;
    }
    const auto fail = [&]() {
        const bool retry = Sql::isTransient(q.lastError());
        transaction.rollback();
        if (retry)
            return BillWrite::Retry;
        utils->showDBError(q);
        return BillWrite::Stopped;
    };
    const auto refuse = [&](const QString& caption, const QString& text) {
        transaction.rollback();
        Prompt::warning(this, caption, text);
        return BillWrite::Stopped;
    };
    const auto noNumber = [&]() {
        transaction.rollback();
        Prompt::warning(this, tr("Database error"),
                        tr("The number of the new row could not be read back.") + QLatin1Char('\n') + q.lastQuery());
        return BillWrite::Stopped;
    };
    // Locks the row of the pending bill `*bill` and checks that it is still pending: a bill that
    // another station has closed since it was found takes no more lines (`*bill` becomes 0). False
    // when the query failed.
    const auto holdPending = [&](int* bill) {
        if (!Sql::exec(q,
                       QStringLiteral("SELECT Status FROM Invoice WHERE MyNumber=:invoice") + Sql::forUpdate(database),
                       {{QStringLiteral("invoice"), *bill}}))
            return false;
        if (!q.next() || Sql::code(q.value(0)) != QLatin1String("P"))
            *bill = 0;
        q.finish();
        return true;
    };
    // A no-op update takes the client's row lock until the commit (the whole file on SQLite).
    if (account != cashAccount
        && !Sql::exec(q, QStringLiteral("UPDATE Clients SET AccountNumber=AccountNumber WHERE AccountNumber=:account"),
                      {{QStringLiteral("account"), account}}))
        return fail();
    // A client merged away or purged at another station since it was chosen: its sale would post to
    // an account that no look-up or statement finds again. Held above, the row cannot go meanwhile.
    if (!Sql::exec(q, QStringLiteral("SELECT AccountNumber FROM Clients WHERE AccountNumber=:account"),
                   {{QStringLiteral("account"), account}}))
        return fail();
    const bool clientThere = q.next();
    q.finish();
    if (!clientThere)
        return refuse(tr("Kelvarin - Sales"),
                      tr("Account %1 is no longer in the client list: it was merged or purged at another station "
                         "meanwhile. Nothing was posted; choose the client again.")
                          .arg(account));

    // Stock changes by item code: lines given back count up, lines sold count down.
    QMap<QString, double> stock;
    const int edited = reservedInvoiceNumber;
    const int count = VendListView->topLevelItemCount();
    // The sale lines that still hold their row of the edited bill unchanged: those rows stay as they
    // are, the rest of the bill's rows go and the other lines are written.
    QVector<qint64> keptRow(count, 0);
    int target = 0;
    if (edited != -1) {
        const QString changed = tr("Bill # %1 was changed at another station while it was being edited here. "
                                   "Nothing was posted; clear the sale and take the bill back again.")
                                    .arg(edited);
        const auto refuseEdit = [&]() { return refuse(tr("Edit"), changed); };
        const Sql::Bindings number = {{QStringLiteral("invoice"), edited}};
        if (!Sql::exec(q, QStringLiteral("UPDATE Invoice SET Status=Status WHERE MyNumber=:invoice"), number)
            || !Sql::exec(q, QStringLiteral("SELECT AccountNumber, Status FROM Invoice WHERE MyNumber=:invoice"),
                          number))
            return fail();
        if (!q.next() || Sql::code(q.value(1)) != QLatin1String("P"))
            return refuseEdit();
        const int billAccount = q.value(0).toInt();
        q.finish();
        if (count == 0)
            return refuse(tr("Process"), tr("There are no Items to process"));
        if (!Sql::exec(q,
                       QStringLiteral("SELECT MyNumber, Code, Quantity, Category FROM InvoiceItem "
                                      "WHERE InvoiceNumber=:invoice ORDER BY MyNumber"),
                       number))
            return fail();
        struct Row {
            QString code;
            double quantity;
            bool stocked;
        };
        QList<qint64> present;
        QHash<qint64, Row> rows;
        while (q.next()) {
            const qint64 row = q.value(0).toLongLong();
            present << row;
            const QString code = q.value(1).toString();
            rows.insert(row, {code, q.value(2).toDouble(),
                              Sql::code(q.value(3)) == QLatin1String("Inventory") && !code.isEmpty()});
        }
        q.finish();
        // A posted edit writes each changed line as a new row, so any change another station made since
        // the bill was taken back shows in its row numbers: that edit wins, this one is refused.
        if (present != editedBillLines)
            return refuseEdit();

        // Posted to another account (a table transfer): into that account's bill when it has one.
        target = edited;
        bool dropEdited = false;
        if (billAccount != account) {
            int other = 0;
            if (account != cashAccount
                && (!pendingBill(q, account, &other, edited) || (other != 0 && !holdPending(&other))))
                return fail();
            if (other != 0) {
                target = other;
                dropEdited = true;
            } else if (!Sql::exec(q, QStringLiteral("UPDATE Invoice SET AccountNumber=:account WHERE MyNumber=:invoice"),
                                  {{QStringLiteral("account"), account}, {QStringLiteral("invoice"), edited}})) {
                return fail();
            }
        }

        // A row is kept while the lines before it in the list were kept too, so that the bill's rows
        // stay in the order of the list: from the first line written anew on, every line is.
        if (!dropEdited) {
            qint64 last = 0;
            for (int i = 0; i < count; ++i) {
                const qint64 row = SaleLine::unchangedRow(VendListView->topLevelItem(i));
                if (row <= last || !rows.contains(row))
                    break;
                keptRow[i] = last = row;
            }
        }
        QList<qint64> removed = present;
        for (const qint64 row : std::as_const(keptRow))
            removed.removeOne(row);

        // Only the rows it held when it was taken back, so only one station can remove them.
        QStringList marks;
        Sql::Bindings lineNumbers;
        for (int i = 0; i < removed.size(); ++i) {
            marks << QStringLiteral(":l%1").arg(i);
            lineNumbers.append({QStringLiteral("l%1").arg(i), removed.at(i)});
            const Row& row = rows.value(removed.at(i));
            if (row.stocked)
                stock[row.code] += row.quantity;
        }
        const QString among = marks.join(QLatin1Char(','));
        if (!removed.isEmpty()) {
            if (!Sql::exec(q, QStringLiteral("DELETE FROM Returns WHERE InvoiceItemNumber IN (%1)").arg(among),
                           lineNumbers)
                || !Sql::exec(q, QStringLiteral("DELETE FROM InvoiceItem WHERE MyNumber IN (%1)").arg(among),
                              lineNumbers))
                return fail();
            if (q.numRowsAffected() != removed.size())
                return refuseEdit();
        }
        if (dropEdited && !Sql::exec(q, QStringLiteral("DELETE FROM Invoice WHERE MyNumber=:invoice"), number))
            return fail();
    } else if (account != cashAccount) {
        if (!pendingBill(q, account, &target))
            return fail();
        // A station replacing this bill's lines, or closing it, holds its row: the new lines wait for
        // it, and go into a new bill when it was closed meanwhile.
        if (target != 0 && !holdPending(&target))
            return fail();
    }

    if (target == 0) {
        if (count == 0)
            return refuse(tr("Process"), tr("There are no Items to process"));
        qint64 key = 0;
        const Sql::NewNumber numbered = Sql::insertNumbered(
            database, q, QStringLiteral("Invoice"),
            QStringLiteral("INSERT INTO Invoice (MyDate, AccountNumber, Status, Tax1, Tax2, Waiter) VALUES (:date, "
                           ":account, 'P', :tax1, :tax2, :waiter)"),
            QStringLiteral("MyNumber"),
            {{QStringLiteral("date"), Sql::timeText(Platform::now())},
             {QStringLiteral("account"), account},
             {QStringLiteral("tax1"), utils->getTax1()},
             {QStringLiteral("tax2"), utils->getTax2()},
             {QStringLiteral("waiter"), utils->getWaiter()}},
            &key);
        if (numbered == Sql::NewNumber::UsedUp)
            return refuse(tr("Kelvarin - Sales"), tr("Bill numbers are used up: the next number would not fit. Nothing "
                                                     "was written; the sale stays on screen."));
        if (numbered != Sql::NewNumber::Given)
            return q.lastError().type() == QSqlError::NoError ? noNumber() : fail();
        target = int(key);
    }

    QList<QPair<QTreeWidgetItem*, qint64>> written;
    for (int i = 0; i < count; ++i) {
        QTreeWidgetItem* line = VendListView->topLevelItem(i);
        if (keptRow.at(i) != 0) {
            lines->append(keptRow.at(i));
            continue;
        }
        const double quantity = SaleLine::figure(line, SaleLine::Quantity);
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
                 {QStringLiteral("invoice"), target},
                 {QStringLiteral("sp"), column(line, SaleLine::SalesPerson).toUpper()},
                 {QStringLiteral("quantity"), quantity},
                 {QStringLiteral("category"), column(line, SaleLine::Category)},
                 {QStringLiteral("department"), column(line, SaleLine::Department).toUpper()},
                 {QStringLiteral("code"), column(line, SaleLine::Code).toUpper()},
                 {QStringLiteral("unit"), column(line, SaleLine::Unit).toUpper()},
                 {QStringLiteral("price"), SaleLine::figure(line, SaleLine::Amount)},
                 {QStringLiteral("cost"), SaleLine::figure(line, SaleLine::Cost)},
                 {QStringLiteral("discount"), SaleLine::figure(line, SaleLine::Discount)},
                 {QStringLiteral("description"), column(line, SaleLine::Description).toUpper()},
                 {QStringLiteral("tax1"), column(line, SaleLine::Tax1)},
                 {QStringLiteral("tax2"), column(line, SaleLine::Tax2)},
                 {QStringLiteral("serial"), column(line, SaleLine::Serial).toUpper()},
                 {QStringLiteral("returnable"), column(line, SaleLine::Returnable)},
                 {QStringLiteral("dtr"), column(line, SaleLine::DaysToRenew).toInt()},
                 {QStringLiteral("printed"), column(line, SaleLine::Printed).toInt()}},
                &item))
            return q.lastError().type() == QSqlError::NoError ? noNumber() : fail();
        lines->append(item);
        written.append({line, item});

        // A returnable item refunded has come back with its deposit given back: nothing is
        // outstanding for it.
        if (column(line, SaleLine::Returnable) == QLatin1String("Y")
            && !Sql::exec(q,
                          QStringLiteral("INSERT INTO Returns (InvoiceNumber, InvoiceItemNumber, DateDone, "
                                         "Status) VALUES (:invoice, :item, :done, :status)"),
                          {{QStringLiteral("invoice"), target},
                           {QStringLiteral("item"), item},
                           {QStringLiteral("done"), added.left(10)},
                           {QStringLiteral("status"), quantity < 0 ? QStringLiteral("R") : QStringLiteral("O")}}))
            return fail();

        // A refund line's negative quantity puts stock back.
        const QString code = column(line, SaleLine::Code);
        if (column(line, SaleLine::Category) == QLatin1String("Inventory") && !code.isEmpty())
            stock[code] -= quantity;
    }

    // Items that keep no stock (ToQuantity 0) are left alone.
    if (!StockChange::apply(q, stock))
        return fail();

    if (!transaction.commit()) {
        if (Sql::isTransient(transaction.sqlError()))
            return BillWrite::Retry;
        HeldFailures::show(transaction.errorText());
        return BillWrite::Stopped;
    }
    // The list now holds these rows as written: posting it again leaves them alone. The marks are not
    // shown, so the list is not told of them (it would lay each line out again).
    const QSignalBlocker quiet(VendListView->model());
    for (const auto& [line, row] : std::as_const(written))
        SaleLine::markRow(line, row);
    *invoice = target;
    return BillWrite::Written;
}

Sales::Pass Sales::doInvoice(bool)
{
    if (utils->getAccountNumber() == -1) {
        const int answer =
            Prompt::warning(this, tr("Pomerac - Sales"),
                            tr("You have not selected a client for this Invoice.\nDo you want to process it as a "
                               "CASH sale ?\n\n"),
                            {tr("&Yes"), tr("&No")}, 0, 1);
        if (answer != 0)
            return Pass::Done;
        utils->setDetails(0);
        NameComboBox->clear();
        NameComboBox->addItem(QStringLiteral("CASH"));
        utils->logAction(tr("Process Invoice"), tr("Fallback to Cash acc"), QString(), '0');
    }

    const int cashAccount = utils->getCashAccountNumber();
    const int account = utils->getAccountNumber();
    // A read that failed under an action that holds its failures (its box comes at the action's end)
    // ends the pass here, before anything is written on what it could not read.
    if (HeldFailures::current() && HeldFailures::current()->any())
        return Pass::Stopped;

    // A collision with another station is tried again before anything is shown; a failure that stays
    // shows its box and leaves the sale list as it was.
    int invoice = 0;
    QList<qint64> lines;
    BillWrite written = BillWrite::Retry;
    for (int attempt = 0; written == BillWrite::Retry; ++attempt) {
        if (attempt > 0)
            Sql::backOff(attempt);
        written = writeBill(account, cashAccount, &invoice, &lines);
        if (written == BillWrite::Retry && attempt + 1 >= Sql::kWriteAttempts) {
            Prompt::warning(this, tr("Database error"),
                            tr("The database stayed busy; the sale was not posted. Please try again."));
            return Pass::Stopped;
        }
    }
    if (written != BillWrite::Written)
        return Pass::Stopped;
    endBillEdit();
    if (printingBill)
        reach(utils->mode == 3 ? PrintBillStep::OrderWritten : PrintBillStep::SaleWritten);

    const bool accepted = utils->processInvoice(invoice, false, nullptr, nullptr, nullptr, false) == 1;

    if (!accepted && account == cashAccount) {
        // A cash sale that did not go through comes back into this till's sale list; its bill stays
        // in the database until the sale is posted again. The list keeps the sale until the bill's
        // lines are back in it: when they cannot be read, the list still holds this very bill (the
        // lines just written), so that the next posting replaces it instead of opening a second one.
        // The order pass of "F8 Print Bill" keeps the list as written: the sale pass that follows
        // posts it, and a sale that then does not go through is read back after it.
        if ((saleFollowsOrder && utils->mode == 3) || !takeBackBill(invoice, true)) {
            reservedInvoiceNumber = invoice;
            editedBillLines = lines;
        }
        return Pass::Done;
    }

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
    }
    return accepted ? Pass::Posted : Pass::Done;
}
