// Pending bills at the till: the current account's bill shown with its total, waiter and indicator,
// previewed, or taken back into the sale list (its rows removed, its number kept for the next posting);
// and the reset of the document sequence number.
#include "mainwindow/Sales.h"

#include "core/PersonName.h"
#include "core/Prompt.h"
#include "core/SaleTotal.h"
#include "core/SqlDialect.h"
#include "core/SqlQuery.h"
#include "core/SqlTransaction.h"
#include "core/Utility.h"
#include "core/ZqListItem.h"
#include "till/PendingBill.h"
#include "till/SaleLine.h"

#include <QComboBox>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QSqlQuery>
#include <QStatusBar>
#include <QTreeWidget>

namespace {

// The pending indicator: a 32 x 32 picture of a note with a clock hand, drawn once.
QPixmap pendingPicture()
{
    static const QPixmap picture = [] {
        QPixmap p(32, 32);
        p.fill(Qt::transparent);
        QPainter painter(&p);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(QColor(120, 0, 0), 2));
        painter.setBrush(QColor(255, 220, 40));
        painter.drawEllipse(2, 2, 28, 28);
        painter.drawLine(16, 16, 16, 7);
        painter.drawLine(16, 16, 23, 19);
        return p;
    }();
    return picture;
}

} // namespace

void Sales::checkPending(SaleTotal* sale)
{
    const bool menuShown = !menuBar()->isHidden();
    const int account = utils->getAccountNumber();
    if (menuShown && account == -1) {
        utils->setWaiter(QString());
        TotalLCD->setText(utils->numStr(0, 2));
        setPending(false);
        invoicedItemLabel->clear();
        return;
    }

    Sql::Query q(utils->db());
    int invoice = 0;
    // On the shared cash account only the current waiter's bill is shown: one that a till left pending
    // when it stopped half-way through a sale (it is finished with Edit). It is no part of the sale
    // being rung up, which becomes a bill of its own, so its lines are not added to the total. A bill
    // taken back for editing is in the sale list, not pending.
    const bool cash = account == utils->getCashAccountNumber();
    const QString waiterNow = utils->getWaiter();
    if (!cash)
        pendingBill(q, account, &invoice);
    else if (!waiterNow.isEmpty())
        pendingBill(q, account, &invoice, 0, &waiterNow);
    if (invoice == reservedInvoiceNumber)
        invoice = 0;
    const auto servedBy = [this] {
        return QStringLiteral("<center>") + NameComboBox->currentText() + QStringLiteral(" - ")
               + tr("Served by %1").arg(utils->getWaiter()) + QStringLiteral("</center>");
    };
    if (invoice == 0) {
        setPending(false);
        invoicedItemLabel->setText(menuShown ? servedBy()
                                             : QStringLiteral("<center>") + tr("Please select waiter")
                                                   + QStringLiteral("</center>"));
    } else {
        setPending(true);
        QString waiter;
        if (Sql::exec(q, QStringLiteral("SELECT Waiter FROM Invoice WHERE MyNumber=:invoice"),
                      {{QStringLiteral("invoice"), invoice}})
            && q.next())
            waiter = q.value(0).toString();
        q.finish();
        // The stored login code is a hash and is never shown: the waiter field names the waiter.
        PersonName::Staff staff;
        const bool read = PersonName::readStaff(q, {QStringLiteral("SP")}, &staff);
        q.finish();
        const QVariantList person = read ? staff.of(waiter) : QVariantList();
        const bool known = !person.isEmpty();
        const QString salesPerson = known ? person.at(0).toString() : QString();
        utils->setWaiter(waiter);
        WaiterEdit->setText(known ? waiter : QString());
        SalesGuiPersonEdit->setText(salesPerson);
        tab->setEnabled(true);
        invoicedItemLabel->setText(servedBy());
        if (cash)
            statusBar()->showMessage(tr("Bill # %1 of %2 was left pending; press Edit to finish it.")
                                         .arg(invoice)
                                         .arg(waiter));
    }

    // Without a pending bill there are no lines to add up. The bill's total is taken as its printing
    // charges it: each tax once on the bill's summed lines, not line by line.
    SaleTotal bill(utils->getTax1(), utils->getTax2(), utils->taxInclusive == 1);
    if (invoice != 0 && !cash
        && Sql::exec(q, QStringLiteral("SELECT Price,Tax1,Tax2 FROM InvoiceItem WHERE InvoiceNumber=:invoice"),
                     {{QStringLiteral("invoice"), invoice}})) {
        while (q.next()) {
            const double price = q.value(0).toDouble();
            const bool tax1 = Sql::code(q.value(1)) == QLatin1String("Y");
            const bool tax2 = Sql::code(q.value(2)) == QLatin1String("Y");
            bill.add(price, tax1, tax2);
            if (sale)
                sale->add(price, tax1, tax2);
        }
    }
    q.finish();
    TotalLCD->setText(utils->numStr(bill.total(), 2));
}

void Sales::setPending(bool on)
{
    if (on) {
        PendingLabel->setPixmap(pendingPicture());
        EditPushButton->show();
        checkVendState();
    } else {
        PendingLabel->setPixmap(QPixmap());
        EditPushButton->hide();
        statusBar()->clearMessage();
    }
}

void Sales::previewInvoice()
{
    Sql::Query q(utils->db());
    int invoice = 0;
    const int account = utils->getAccountNumber();
    if (account != utils->getCashAccountNumber() && !pendingBill(q, account, &invoice) && utils->showDBError(q))
        return;
    if (invoice == 0) {
        Prompt::warning(this, tr("Preview"), tr("There is no order to preview"));
        return;
    }
    utils->setQuoteMode(false);
    utils->previewInvoice(invoice);
    utils->logAction(tr("Preview Bill"), tr("Inv # %1").arg(invoice), QString(), '0');
}

void Sales::F3()
{
    previewInvoice();
}

void Sales::editInvoice()
{
    invoicedItemLabel->setText(QStringLiteral("Kelvarin Ver 1.5"));
    utils->poleDisplay(QString(), QString());

    Sql::Query q(utils->db());
    int invoice = 0;
    const int account = utils->getAccountNumber();
    bool found = false;
    // An edit whose lines were all given up is over.
    if (reservedInvoiceNumber != -1 && VendListView->topLevelItemCount() == 0)
        endBillEdit();
    if (reservedInvoiceNumber != -1) {
        // The sale list holds the bill already: nothing more to take back.
        return;
    }
    if (account == utils->getCashAccountNumber()) {
        // The shared cash account: only a bill this waiter left pending (a till that stopped half-way),
        // never a sale another station is building.
        const QString waiter = utils->getWaiter();
        found = pendingBill(q, account, &invoice, 0, &waiter);
    } else {
        found = pendingBill(q, account, &invoice);
    }
    if (!found && utils->showDBError(q))
        return;
    if (invoice == 0) {
        Prompt::warning(this, tr("Edit"), tr("There are no Items pending"));
        return;
    }
    takeBackBill(invoice);
}

bool Sales::takeBackBill(int invoice, bool replaceList)
{
    Sql::Query q(utils->db());
    if (!Sql::exec(q,
                   QStringLiteral("SELECT Quantity,Description,Discount,Price,Category,Code,UnitOfMeasure,MyDate,"
                                  "Tax1,Tax2,SerialNo,SP,Department,Cost,Returnable,DTR,Printed,MyNumber "
                                  "FROM InvoiceItem WHERE InvoiceNumber=:invoice ORDER BY MyNumber DESC"),
                   {{QStringLiteral("invoice"), invoice}})) {
        utils->showDBError(q);
        return false;
    }
    QList<QStringList> lines;
    QList<QHash<int, double>> figures;
    QList<qint64> numbers;
    while (q.next()) {
        QStringList texts;
        QHash<int, double> held;
        for (int c = 0; c < SaleLine::ColumnCount; ++c) {
            switch (c) {
            case SaleLine::Quantity:
            case SaleLine::Discount:
            case SaleLine::Amount:
            case SaleLine::Cost:
                held.insert(c, q.value(c).toDouble());
                texts << utils->numStr(held.value(c), c == SaleLine::Quantity ? 3 : 2);
                break;
            case SaleLine::Tax1:
            case SaleLine::Tax2:
            case SaleLine::Returnable:
                texts << Sql::code(q.value(c));
                break;
            default:
                texts << q.value(c).toString();
            }
        }
        lines << texts;
        figures << held;
        numbers.prepend(q.value(SaleLine::ColumnCount).toLongLong());
    }
    q.finish();

    if (replaceList)
        VendListView->clear();
    // The bill stays in the database as it is (its stock still taken off) until the sale list is
    // posted in its place; every other way out of the edit leaves it so.
    reservedInvoiceNumber = invoice;
    editedBillLines = numbers;

    // Filled before they go into the list, and put in together at its top, in the order they were rung
    // up (the query gives the newest first): the list lays them out once, not once for each text.
    QList<QTreeWidgetItem*> items;
    for (int i = lines.size() - 1; i >= 0; --i) {
        const QStringList& texts = lines.at(i);
        auto* line = new ZqListItem(nullptr);
        line->setMultiLinesEnabled(true);
        for (int c = 0; c < texts.size(); ++c)
            line->setText(c, texts.at(c));
        for (auto f = figures.at(i).cbegin(); f != figures.at(i).cend(); ++f)
            SaleLine::setFigure(line, SaleLine::Column(f.key()), f.value(), texts.at(f.key()));
        SaleLine::markRow(line, numbers.at(items.size()));
        items << line;
    }
    VendListView->insertTopLevelItems(0, items);
    ZqListItem::installDelegate(VendListView);

    // The bill is in the sale list now, no longer pending beside it.
    checkPending();
    updateSaleTotal();
    if (QTreeWidgetItem* last = VendListView->topLevelItem(VendListView->topLevelItemCount() - 1)) {
        VendListView->setCurrentItem(last);
        VendListView->scrollToItem(last);
    }
    ItemComboBox->clear();
    QuantityEdit->setText(QStringLiteral("1"));
    QtyLabel->setText(QStringLiteral("1"));
    checkVendState();
    return true;
}

void Sales::endBillEdit()
{
    reservedInvoiceNumber = -1;
    editedBillLines.clear();
}

void Sales::resetSequence()
{
    // Numbers given again repeat documents already printed: a right, a question and a log row.
    const QString caption = tr("Reset Sequence");
    if (!holdsVoidRight(caption))
        return;
    if (Prompt::warning(this, caption,
                        tr("The document numbers will start again from 1, and numbers already printed will be "
                           "given again.\nAre you sure ?"),
                        {tr("&Yes"), tr("&No")}, 1, 1)
        != 0)
        return;
    Sql::Query q(utils->db());
    if (!Sql::exec(q, QStringLiteral("UPDATE SysInfo SET SequenceNo=1"))) {
        utils->showDBError(q);
        return;
    }
    utils->logAction(caption, tr("Document numbers from 1"), QString(), '0');
}
