// The documents page: the till account's past invoices, receipts, quotes and refunds over a chosen
// period, their reprints, a quote pulled back into the sale, the serial-number search, the voids of a
// receipt or an unpaid invoice, and returnable items booked back as returned.
#include "mainwindow/Sales.h"

#include "core/Platform.h"
#include "core/Prompt.h"
#include "core/SqlDialect.h"
#include "core/SqlQuery.h"
#include "core/TypedNumber.h"
#include "core/Utility.h"
#include "core/ZqListItem.h"
#include "posting/WaitCursor.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSqlQuery>
#include <QStatusBar>
#include <QTabWidget>
#include <QTextEdit>
#include <QTreeWidget>

namespace {

// The Journal rows of one period: a condition on MyDate (empty for all time) and its bindings.
struct Period {
    QString condition;
    Sql::Bindings values;
};

// Index of `comboBox5`: 0 today, 1 this week (from the Sunday before today, or a week back on a
// Sunday), 2 this month, 3 this year, 4 all time. `suffix` keeps the placeholder names apart when
// the same period appears twice in one statement.
Period periodOf(int index, const QDate& today, const QString& suffix)
{
    const QString from = QStringLiteral("from") + suffix;
    const QString next = QStringLiteral("next") + suffix;
    QDate first;
    QDate after;
    switch (index) {
    case 0:
        first = today;
        after = today.addDays(1);
        break;
    case 1:
        // Open-ended: anything dated after today is listed too.
        first = today.addDays(-today.dayOfWeek());
        return {QStringLiteral("MyDate >= :") + from, {{from, Sql::dateText(first)}}};
    case 2:
        first = QDate(today.year(), today.month(), 1);
        after = first.addMonths(1);
        break;
    case 3:
        first = QDate(today.year(), 1, 1);
        after = first.addYears(1);
        break;
    default:
        return {};
    }
    return {Sql::dateRange(QStringLiteral("MyDate"), from, next),
            {{from, Sql::dateText(first)}, {next, Sql::dateText(after)}}};
}

// A row appended at the end of `list` with the number, date and amount of a document.
ZqListItem* appendRow(QTreeWidget* list, const QSqlQuery& q, double amount)
{
    QTreeWidgetItem* last = list->topLevelItem(list->topLevelItemCount() - 1);
    auto* row = last ? new ZqListItem(list, last) : new ZqListItem(list);
    row->setMultiLinesEnabled(false);
    row->setText(0, q.value(0).toString());
    row->setText(1, q.value(1).toString());
    row->setText(2, utils->numStr(amount, 2));
    return row;
}

// A voided document: shown in the list's second colour and not selectable.
void markVoided(ZqListItem* row)
{
    row->setAltVisual(1);
    row->setFlags(row->flags() & ~Qt::ItemIsSelectable);
}

// The document number in the first column of the list's current row; false without a current row.
bool currentNumber(const QTreeWidget* list, int* number)
{
    const QTreeWidgetItem* row = list->currentItem();
    if (!row)
        return false;
    *number = row->text(0).toInt();
    return true;
}

} // namespace

void Sales::clearInvoiceGui()
{
    for (QTreeWidget* list : {InvoiceListView, ReceiptListView, QuoteListView, RefundListView})
        list->clear();
}

void Sales::historyPeriod(int)
{
    clearInvoiceGui();
    WaitCursor cursor;

    const int account = getAccountNumber();
    const int index = comboBox5->currentIndex();
    const QDate today = Platform::today();
    const Period journalPeriod = periodOf(index, today, QString());

    // The account's rows of the period and, whatever their date, its unpaid invoices; then the archived
    // rows of the period (the archive holds nothing of today).
    const QString columns = QStringLiteral("SELECT MyNumber,MyDate,Amount,Description,CrossRef FROM ");
    QString sql = columns + QStringLiteral("Journal WHERE AccountNumber=:account");
    Sql::Bindings values = {{QStringLiteral("account"), account}};
    if (!journalPeriod.condition.isEmpty()) {
        sql += QStringLiteral(" AND ") + journalPeriod.condition +
               QStringLiteral(" OR (AccountNumber=:unpaidAccount AND Description='I' AND CrossRef=0)");
        values += journalPeriod.values;
        values.append({QStringLiteral("unpaidAccount"), account});
    }
    if (index != 0) {
        const Period archivePeriod = periodOf(index, today, QStringLiteral("Archive"));
        sql += QStringLiteral(" UNION ALL ") + columns +
               QStringLiteral("JournalArchive WHERE AccountNumber=:archiveAccount");
        values.append({QStringLiteral("archiveAccount"), account});
        if (!archivePeriod.condition.isEmpty()) {
            sql += QStringLiteral(" AND ") + archivePeriod.condition;
            values += archivePeriod.values;
        }
    }
    sql += QStringLiteral(" ORDER BY MyDate, MyNumber");

    Sql::Query q(utils->db());
    if (!Sql::exec(q, sql, values)) {
        cursor.dbError(*utils, q);
        return;
    }
    while (q.next()) {
        const QString code = Sql::code(q.value(3));
        const double amount = q.value(2).toDouble();
        if (code == QLatin1String("VI")) {
            markVoided(appendRow(InvoiceListView, q, amount));
        } else if (code == QLatin1String("I")) {
            ZqListItem* row = appendRow(InvoiceListView, q, amount);
            const int paidBy = q.value(4).toInt();
            if (paidBy != 0)
                row->setText(3, QString::number(paidBy));
        } else if (code == QLatin1String("VR")) {
            // The Journal holds a receipt as a credit: shown as the amount received.
            markVoided(appendRow(ReceiptListView, q, -amount));
        } else if (code == QLatin1String("R")) {
            appendRow(ReceiptListView, q, -amount);
        } else if (code == QLatin1String("Q")) {
            appendRow(QuoteListView, q, amount);
        } else if (code == QLatin1String("RF")) {
            appendRow(RefundListView, q, amount);
        }
    }

    WaiterEdit->setFocus();
    checkPending();
}

// ---------------------------------------------------------------------------------------------------
// Reprints

void Sales::showPastInvoice()
{
    int number = 0;
    if (!currentNumber(InvoiceListView, &number))
        return;
    utils->setRefundMode(false);
    utils->processInvoice(number, true, nullptr, nullptr, nullptr, false);
    utils->logAction(tr("View old Invoice"), QStringLiteral("%1").arg(number), QString(), '0');
}

void Sales::showPastRefund()
{
    int number = 0;
    if (!currentNumber(RefundListView, &number))
        return;
    utils->setRefundMode(true);
    utils->processInvoice(number, true, nullptr, nullptr, nullptr, false);
    utils->setRefundMode(false);
    utils->logAction(tr("View old Refund"), QStringLiteral("%1").arg(number), QString(), '0');
}

void Sales::showPastQuote()
{
    int number = 0;
    if (!currentNumber(QuoteListView, &number))
        return;
    utils->setQuoteMode(true);
    utils->processInvoice(number, true, nullptr, nullptr, nullptr, false);
    // Back to sales, so that nothing the till builds next comes out as a quote.
    utils->setQuoteMode(false);
    utils->logAction(tr("View old Quote"), QStringLiteral("%1").arg(number), QString(), '0');
}

void Sales::showPastReceipt()
{
    int number = 0;
    if (!currentNumber(ReceiptListView, &number))
        return;
    utils->processReceipt(number, false, 0, 0, 0, false);
    utils->logAction(tr("View old Receipt"), QStringLiteral("%1").arg(number), QString(), '0');
}

// ---------------------------------------------------------------------------------------------------
// A quote back into the sale

void Sales::pullQuote()
{
    int quote = 0;
    if (!currentNumber(QuoteListView, &quote))
        return;

    for (const QString& table : {QStringLiteral("InvoiceItemArchive"), QStringLiteral("InvoiceItem")}) {
        QSqlQuery q(utils->db());
        if (!Sql::exec(q,
                       QStringLiteral("SELECT Quantity,Category,Code,Discount,SerialNo,Description FROM ") + table +
                           QStringLiteral(" WHERE InvoiceNumber=:quote ORDER BY MyNumber"),
                       {{QStringLiteral("quote"), quote}})) {
            utils->showDBError(q);
            return;
        }
        while (q.next()) {
            const QString category = q.value(1).toString();
            int type = TypeComboBox->findText(category, Qt::MatchExactly | Qt::MatchCaseSensitive);
            if (type < 0)
                type = TypeComboBox->count(); // no such entry: the combo box keeps its current one
            else
                TypeComboBox->setCurrentIndex(type);
            categoryChanged(type);

            if (category == QLatin1String("Remarks")) {
                NotesEdit->setPlainText(q.value(5).toString());
                addEditorContents();
                continue;
            }

            const QString code = q.value(2).toString();
            const QString quantity = TypedNumber::write(q.value(0).toDouble(), TypedNumber::Kind::Quantity);
            itemReady = false;
            itemPrinted = 0;
            itemCode = code;
            ItemComboBox->clear();
            ItemComboBox->setEditText(code);
            QuantityEdit->setText(quantity);
            QtyLabel->setText(quantity);
            codeLabel->setText(code);
            LessEdit->setText(TypedNumber::write(q.value(3).toDouble(), TypedNumber::Kind::Percent));
            const int before = VendListView->topLevelItemCount();
            itemSelected(code);
            itemReturnPressed();
            // With the quantity check on, the lookup waits for the cashier to confirm the line; every
            // line of the quote is wanted, so it is added here.
            if (VendListView->topLevelItemCount() == before && itemReady && !itemCode.isEmpty()) {
                vendAddItem();
                checkVendState();
            }
        }
    }
    TabWidget2->setCurrentWidget(tab);
}

// ---------------------------------------------------------------------------------------------------
// Serial-number search

void Sales::serialSearch()
{
    statusBar()->showMessage(tr("Searching for serial number ..."));
    bool ok = false;
    const QString serial =
        Prompt::getText(this, tr("Kelvarin"), tr("Enter serial number."), QLineEdit::Normal, QString(), &ok);
    if (!ok || serial.isEmpty()) {
        statusBar()->clearMessage();
        return;
    }

    for (const QString& table : {QStringLiteral("InvoiceItem"), QStringLiteral("InvoiceItemArchive")}) {
        QSqlQuery q(utils->db());
        if (!Sql::exec(q,
                       QStringLiteral("SELECT InvoiceNumber FROM ") + table + QStringLiteral(" WHERE SerialNo=:serial"),
                       {{QStringLiteral("serial"), serial}})) {
            statusBar()->clearMessage();
            utils->showDBError(q);
            return;
        }
        if (q.next() && !q.value(0).isNull()) {
            const int invoice = q.value(0).toInt();
            q.finish();
            utils->setQuoteMode(false);
            utils->processInvoice(invoice, true, nullptr, nullptr, nullptr, false);
            statusBar()->clearMessage();
            return;
        }
    }
    Prompt::warning(this, tr("Error"), tr("Could not find any matching serial number %1").arg(serial));
    statusBar()->clearMessage();
}

// ---------------------------------------------------------------------------------------------------
// Voids

void Sales::voidReceipt()
{
    int receipt = 0;
    if (!currentNumber(ReceiptListView, &receipt))
        return;
    utils->voidReceipt(receipt);
    historyPeriod(0);
}

void Sales::voidInvoice()
{
    const QTreeWidgetItem* row = InvoiceListView->currentItem();
    if (!row)
        return;
    if (!row->text(3).isEmpty()) {
        Prompt::warning(this, tr("Error"), tr("You may not Void an Invoice that has been paid.\nUse return instead"));
        return;
    }
    utils->voidInvoice(row->text(0).toInt());
    historyPeriod(0);
}

// ---------------------------------------------------------------------------------------------------
// Returns

void Sales::editReturns()
{
    // Booking a return gives the client back goods: the right that guards refunds.
    if (!holdsRight("Refunds", tr("Returns")))
        return;
    statusBar()->showMessage(tr("Returns for invoice number ..."));
    bool ok = false;
    const QString typed = Prompt::getText(this, QStringLiteral("Kelvarin Returns"),
                                          QStringLiteral("Enter Invoice number."), QLineEdit::Normal, QString(), &ok);
    if (!ok || typed.isEmpty()) {
        statusBar()->clearMessage();
        return;
    }
    const auto nothingToReturn = [this, &typed] {
        Prompt::warning(this, tr("Error"), tr("There are no returnable items for Invoice %1").arg(typed));
    };

    // Invoice numbers are whole numbers; any other text names no invoice.
    bool isNumber = false;
    const int invoice = typed.trimmed().toInt(&isNumber);
    if (!isNumber) {
        nothingToReturn();
        return;
    }
    const Sql::Bindings number = {{QStringLiteral("invoice"), invoice}};

    QSqlQuery q(utils->db());
    if (!Sql::exec(
            q, QStringLiteral("SELECT id, InvoiceItemNumber FROM Returns WHERE InvoiceNumber=:invoice AND Status='O'"),
            number)) {
        utils->showDBError(q);
        return;
    }
    if (!q.next()) {
        nothingToReturn();
        return;
    }
    q.finish();

    // The archived lines are listed once per description.
    if (!Sql::exec(q,
                   QStringLiteral("SELECT Quantity,Description FROM InvoiceItem "
                                  "WHERE InvoiceNumber=:invoice AND Returnable='Y' "
                                  "UNION ALL "
                                  "SELECT MAX(Quantity),Description FROM InvoiceItemArchive "
                                  "WHERE InvoiceNumber=:archived AND Returnable='Y' "
                                  "GROUP BY Description"),
                   {{QStringLiteral("invoice"), invoice}, {QStringLiteral("archived"), invoice}})) {
        utils->showDBError(q);
        return;
    }
    // Quantities as the column holds them, with two decimals, whichever driver reads them.
    QString text = tr("Confirm the return of ..\n");
    while (q.next())
        text += utils->numStr(q.value(0).toDouble(), 2) + QLatin1Char(' ') + q.value(1).toString() + QLatin1Char('\n');
    q.finish();

    if (Prompt::question(this, tr("Kelvarin"), text, {tr("&Ok"), tr("&Cancel")}, 1, -1) != 0)
        return;

    if (!Sql::exec(q, QStringLiteral("UPDATE Returns SET Status='R' WHERE InvoiceNumber=:invoice"), number)) {
        statusBar()->clearMessage();
        utils->showDBError(q);
        return;
    }
    statusBar()->clearMessage();
}
