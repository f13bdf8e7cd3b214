// The entry line of the sales page: looking an item up, filling the fields from it, the price
// tiers, and adding the line to the sale list with the new total.

#include "mainwindow/Sales.h"

#include "core/Money.h"
#include "core/Platform.h"
#include "core/Prompt.h"
#include "core/SaleTotal.h"
#include "core/SqlDialect.h"
#include "core/SqlQuery.h"
#include "core/TypedNumber.h"
#include "core/Utility.h"
#include "core/ZqListItem.h"
#include "till/ItemLookup.h"
#include "till/PriceTier.h"
#include "till/SaleLine.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalBlocker>
#include <QSqlQuery>
#include <QStatusBar>
#include <QTextEdit>
#include <QTreeWidget>

#include <algorithm>

namespace {

// The only table an item line is looked up in.
const QString kItemTable = QStringLiteral("Inventory");

// The columns of the detail query after the price column, in the order read below.
enum DetailColumn { Price, Code, Unit, Tax1, Tax2, Quantity, Department, Cost, ToQuantity, ReOrder, Returnable, DTR };

// One row of the detail query; an item that is not there reads as an empty row.
struct ItemRow {
    QVariant values[DTR + 1];
    QString text(DetailColumn c) const { return values[c].toString(); }
    double number(DetailColumn c) const { return values[c].toDouble(); }
    // "Y" or "N"; PostgreSQL pads CHAR(1).
    bool flag(DetailColumn c) const { return Sql::code(values[c]) == QLatin1String("Y"); }
};

// Runs a statement; false when it failed and the error has been shown.
bool run(QSqlQuery& query, const QString& sql, const Sql::Bindings& values = {})
{
    if (Sql::exec(query, sql, values))
        return true;
    return !utils->showDBError(query);
}

void setBackground(QLabel* label, const QColor& colour)
{
    QPalette palette = label->palette();
    palette.setColor(QPalette::Window, colour);
    label->setPalette(palette);
    label->setAutoFillBackground(true);
}

// Shows a looked-up item in the entry line: its code, unit, taxes and stock on hand (red, with a
// beep and a status-bar note, at or under the re-order level; hidden for items without stock
// keeping), and keeps its department, cost, returnable flag and days to renew. The price only when
// `withPrice`. `name` is the item as the low-stock note names it.
void showItem(Sales& s, const ItemRow& row, const QString& name, bool withPrice)
{
    if (withPrice)
        s.PriceEdit->setText(TypedNumber::write(row.number(Price), TypedNumber::Kind::Money));
    s.itemCode = row.text(Code);
    s.codeLabel->setText(s.itemCode);
    s.itemUnit = row.text(Unit);
    s.tax1_tb->setChecked(row.flag(Tax1));
    s.tax2_tb->setChecked(row.flag(Tax2));
    const QString stock = utils->numStr(std::max(row.number(Quantity), 0.0), 2);
    s.stockLevelLabel->setText(stock);
    if (row.number(ToQuantity) <= 0) {
        s.stockLevelLabel->hide();
        s.StockLabel->hide();
    } else {
        s.stockLevelLabel->show();
        s.StockLabel->show();
        if (row.number(Quantity) <= row.number(ReOrder)) {
            setBackground(s.stockLevelLabel, QColor(255, 0, 0));
            s.statusBar()->showMessage(Sales::tr("Low Stock - %1 : %2").arg(name, stock));
            QApplication::beep();
        } else {
            setBackground(s.stockLevelLabel, QColor(0, 0, 255));
        }
    }
    s.itemDepartment = row.text(Department);
    s.itemCost = row.number(Cost);
    s.itemReturnable = row.flag(Returnable);
    s.itemDTR = row.text(DTR);
}

} // namespace

QString Sales::tierPriceColumn() const
{
    switch (PriceTier::current(PriceComboBox)) {
    case 1:
        return QStringLiteral("Tier1Price");
    case 2:
        return QStringLiteral("Tier2Price");
    default:
        return QStringLiteral("Price");
    }
}

// Reads the item `code` with the price of the till's tier (`priceColumn`, from tierPriceColumn()'s
// fixed list). An item that is not there leaves `row` empty and `found` false. False after a database
// error (shown).
static bool readItem(const QString& priceColumn, const QString& code, ItemRow* row, QString* description, bool* found)
{
    Sql::Query q(utils->db());
    if (!run(q,
             QStringLiteral("SELECT ") + priceColumn +
                 QStringLiteral(",Code,UnitOfMeasure,Tax1,Tax2,Quantity,Department,Cost,ToQuantity,ReOrder,"
                                "Returnable,DTR,Description FROM ") +
                 kItemTable + QStringLiteral(" WHERE Code=:code"),
             {{QStringLiteral("code"), code}}))
        return false;
    *found = q.isActive() && q.next();
    if (*found) {
        for (int i = 0; i <= DTR; ++i)
            row->values[i] = q.value(i);
        *description = q.value(DTR + 1).toString();
    }
    return true;
}

void Sales::itemReturnPressed()
{
    const QString type = TypeComboBox->currentText();
    if (type == tr("Pvt. Notes") || type == tr("Remarks"))
        return;
    const bool priceOfLastCode = priceFromCode;
    const bool quantityOfLastCode = qtyFromCode;
    priceFromCode = false;
    qtyFromCode = false;

    const QString asTyped = ItemComboBox->currentText();
    const QString typed = asTyped.toUpper();
    const int current = ItemComboBox->currentIndex();
    const QString entry = current >= 0 ? ItemComboBox->itemText(current).toUpper() : QString();
    if (typed.isEmpty())
        return;

    if (compositionPick && addComposition(typed))
        return;

    // A second Return on the item that is already in the fields confirms it.
    if (typed == entry && itemReady && codeList.value(current) == itemCode) {
        // The fields still hold that item with what came with its code.
        priceFromCode = priceOfLastCode;
        qtyFromCode = quantityOfLastCode;
        confirmItem();
        return;
    }

    bool addAtOnce = typed != entry;
    if (typed != entry) {
        // A weight that came with the last label was that item's, even when it was never added: the
        // next item starts at one piece (a price label gives the price of one).
        if (quantityOfLastCode)
            QuantityEdit->setText(QStringLiteral("1"));
        QList<QPair<QString, QString>> hits; // description, code
        auto collect = [&hits](QSqlQuery& q) {
            while (q.next())
                hits.append({q.value(0).toString().toUpper(), q.value(1).toString()});
        };

        Sql::Query q(utils->db());
        if (!run(q, ItemLookup::exactMatchSql(DbConnection::family(utils->db())),
                 {{QStringLiteral("code"), typed},
                  {QStringLiteral("description"), typed},
                  {QStringLiteral("notCode"), typed}}))
            return;
        collect(q);
        if (!hits.isEmpty()) {
            // An exact code is added at once, an exact description waits for a second Return.
            addAtOnce = typed == hits.first().second;
        } else {
            // A 13-character code may carry a price (items without one) or a quantity: the item code
            // is its first 7 characters, the value the 5 after them.
            if (typed.size() == 13 && typed.contains(QRegularExpression(QStringLiteral("\\d+")))) {
                const double value = utils->strNum(typed.mid(7, 5));
                Sql::Query embedded(utils->db());
                if (!run(embedded, ItemLookup::codeMatchSql(DbConnection::family(utils->db())),
                         {{QStringLiteral("code"), typed.left(7)}}))
                    return;
                double price = 0;
                while (embedded.next()) {
                    if (hits.isEmpty())
                        price = embedded.value(2).toDouble();
                    hits.append({embedded.value(0).toString().toUpper(), embedded.value(1).toString()});
                }
                if (price == 0) {
                    PriceEdit->setText(TypedNumber::write(value / 100, TypedNumber::Kind::Money));
                    priceFromCode = true;
                } else {
                    QuantityEdit->setText(TypedNumber::write(value / 1000, TypedNumber::Kind::Quantity));
                    qtyFromCode = true;
                }
                if (!hits.isEmpty())
                    addAtOnce = true;
            } else {
                addAtOnce = false;
            }
            if (hits.isEmpty()) {
                const QString starts =
                    QStringLiteral("SELECT UPPER(Description),Code FROM ") + kItemTable + QStringLiteral(" WHERE ") +
                    Sql::caseBlind(DbConnection::family(utils->db()), kItemTable, QStringLiteral("Description")) +
                    QStringLiteral(" LIKE :pattern") + Sql::likeEscape() + QStringLiteral(" ORDER BY Description");
                if (!run(q, starts, {{QStringLiteral("pattern"), Sql::likeLiteral(typed) + QLatin1Char('%')}}))
                    return;
                collect(q);
                if (hits.isEmpty()) {
                    if (!run(q, starts,
                             {{QStringLiteral("pattern"), QLatin1Char('%') + Sql::likeLiteral(typed) + QLatin1Char('%')}}))
                        return;
                    collect(q);
                }
            }
        }

        // The hits become the item list; the item text is not being edited meanwhile.
        const QSignalBlocker blockEdit(itemEdit);
        const QSignalBlocker blockCombo(ItemComboBox);
        ItemComboBox->clear();
        codeList.clear();
        for (const auto& [description, code] : hits) {
            ItemComboBox->addItem(description);
            codeList.append(code);
        }
        if (hits.isEmpty())
            ItemComboBox->setEditText(asTyped);
        else
            ItemComboBox->setCurrentIndex(0);
    }

    ItemRow row;
    QString description;
    bool found = false;
    if (!readItem(tierPriceColumn(), codeList.value(ItemComboBox->currentIndex()), &row, &description, &found))
        return;
    if (!found && (addComposition(typed) || compositionPick))
        return;

    showItem(*this, row, description, !priceFromCode);
    vendItemChanged(QStringLiteral("0"));

    itemReady = !itemCode.isEmpty();
    if (!itemReady) {
        QApplication::beep();
        // A mistyped description only beeps; a number that is not a code also says so, however many
        // digits its label has.
        static const QRegularExpression number(QStringLiteral("^\\s*0*[1-9][0-9]*\\s*$"));
        if (number.match(typed).hasMatch())
            Prompt::warning(this, tr("Error"), tr("Inventory item not found"));
        itemPrinted = 0;
        itemCode.clear();
        itemDepartment.clear();
        itemCost = 0;
        tax1_tb->setChecked(tax1_tb->isEnabled());
        tax2_tb->setChecked(tax2_tb->isEnabled());
    }

    // Only an item that was found is added at once: a label that names no item has been reported.
    if (addAtOnce && itemReady)
        confirmItem();
}

void Sales::confirmItem()
{
    if (!qtyCheck) {
        vendAddItem();
        checkVendState();
    } else {
        QuantityEdit->setFocus();
        QuantityEdit->selectAll();
    }
}

void Sales::itemSelected(const QString& text)
{
    const QString type = TypeComboBox->currentText();
    if (compositionPick || type == tr("Pvt. Notes") || type == tr("Remarks"))
        return;

    ItemRow row;
    QString description;
    bool found = false;
    if (!readItem(tierPriceColumn(), codeList.value(ItemComboBox->currentIndex()), &row, &description, &found))
        return;

    showItem(*this, row, text, true);
    vendItemChanged(QStringLiteral("0"));
    itemReady = true;
}

void Sales::itemCleanup(const QString& text)
{
    if (!ItemComboBox->hasFocus() && !itemEdit->hasFocus())
        return;
    if (!qtyFromCode && text.isEmpty()) {
        QuantityEdit->setText(QStringLiteral("1"));
        QtyLabel->setText(QStringLiteral("1"));
    }
    if (!priceFromCode)
        PriceEdit->clear();
    TotalEdit->clear();
    codeLabel->clear();
    stockLevelLabel->clear();
    tax1_tb->setChecked(tax1_tb->isEnabled());
    tax2_tb->setChecked(tax2_tb->isEnabled());
    itemReady = false;
}

void Sales::vendItemChanged(const QString& text)
{
    if (text.isEmpty())
        return;
    double discount = 0, quantity = 0, price = 0;
    // While a figure does not read, nothing is worked out from it as though it were 0.
    const bool read = fieldNumber(LessEdit, &discount, false) && fieldNumber(QuantityEdit, &quantity, false) &&
                      fieldNumber(PriceEdit, &price, false);
    QtyLabel->setText(QuantityEdit->text());
    if (!TotalEdit->hasFocus()) {
        TotalEdit->setText(read ? TypedNumber::write(quantity * (price - discount * price / 100), TypedNumber::Kind::Money)
                                : QString());
    } else if (double total = 0; read && quantity != 0 && fieldNumber(TotalEdit, &total, false)) {
        // The cashier types the line amount: the unit price is worked out from it.
        const double each = total / quantity;
        PriceEdit->setText(TypedNumber::write(discount * each / 100 + each, TypedNumber::Kind::Money));
    }
}

void Sales::categoryChanged(int index)
{
    QWidget* const itemWidgets[] = {ItemLabel, ItemComboBox, QuantityLabel, QuantityEdit, LessLabel,
                                    LessEdit,  TextLabel16,  TextLabel12,   TotalEdit,    PriceLabel,
                                    PriceEdit, CodeLabel,    codeLabel,     tax1_tb,      tax2_tb};
    if (index == 0) {
        StockLabel->hide();
        stockLevelLabel->hide();
        NotesEdit->hide();
        for (QWidget* w : itemWidgets)
            w->show();
        ItemComboBox->clear();
        LessEdit->setText(QStringLiteral("0"));
        // The tax names as the business details were last loaded (a login, the preferences saved).
        if (utils->tax1Name.isEmpty())
            tax1_tb->hide();
        if (utils->tax2Name.isEmpty())
            tax2_tb->hide();
        LessEdit->setText(merchDiscount);
        return;
    }

    NotesEdit->setPalette(QApplication::palette());
    if (index == 2) {
        QPalette palette = QApplication::palette();
        palette.setColor(QPalette::Text, Qt::white);
        palette.setColor(QPalette::Base, Qt::blue);
        NotesEdit->setPalette(palette);
        statusBar()->showMessage(tr("Notes DO NOT appear on the Invoice"));
        QApplication::beep();
    }
    NotesEdit->show();
    for (QWidget* w : itemWidgets)
        w->hide();
    StockLabel->hide();
    stockLevelLabel->hide();
    LessEdit->setText(otherDiscount);
}

void Sales::checkVendState()
{
    const bool started = VendListView->topLevelItemCount() > 0;
    pushButton30->setEnabled(started);
    NameComboBox->setEnabled(!started);
}

// ---------------------------------------------------------------------------------------------------
// Price tiers

void Sales::checkPriceTiers()
{
    comboBox20->clear();
    PriceComboBox->clear();
    QString base, tier1, tier2;
    Sql::Query q(utils->db());
    if (Sql::exec(q, QStringLiteral("SELECT BaseName,Tier1Name,Tier2Name FROM SysInfo")) && q.next()) {
        base = q.value(0).toString();
        tier1 = q.value(1).toString();
        tier2 = q.value(2).toString();
    }
    for (QComboBox* combo : {comboBox20, PriceComboBox}) {
        combo->addItem(base.isEmpty() ? tr("Base") : base, 0);
        if (!tier1.isEmpty())
            combo->addItem(tier1, 1);
        if (!tier2.isEmpty())
            combo->addItem(tier2, 2);
    }
}

void Sales::vendPriceTierChanged(int index)
{
    PriceComboBox->setPalette(PriceTier::palette(PriceTier::at(PriceComboBox, index)));
    if (!itemReady)
        return;
    // The item in the entry line is looked up again at the new tier's price.
    itemReady = false;
    itemPrinted = 0;
    ItemComboBox->setFocus();
    itemReturnPressed();
}

// ---------------------------------------------------------------------------------------------------
// Adding the line

void Sales::vendAddItem()
{
    // Each figure is read as typed, or refused with the reason; the line shows it as it was read.
    double quantity = 0, price = 0;
    int quantityDecimals = 0;
    if (!fieldNumber(QuantityEdit, &quantity, true, &quantityDecimals, true) || !quantityWithinTop() ||
        !fieldNumber(PriceEdit, &price))
        return;
    const QString quantityText = TypedNumber::write(quantity, TypedNumber::Kind::Quantity, quantityDecimals);
    if (quantity < 0) {
        Prompt::warning(this, tr("Sales"), tr("You can not sell negative quantities !"));
        return;
    }
    // Return in the quantity field of an item without a price asks for the price first.
    if (QuantityEdit->hasFocus() && price == 0) {
        PriceEdit->setFocus();
        PriceEdit->selectAll();
        return;
    }
    if (TypeComboBox->count() == 0) {
        Prompt::warning(this, tr("Sales"), tr("You have no sales privlages at all\nand my not sell anything"));
        return;
    }
    const QString type = TypeComboBox->currentText();
    if (type == tr("Pvt. Notes") || type == tr("Remarks")) {
        addEditorContents();
        return;
    }
    const QString description = ItemComboBox->currentText();
    if (description.isEmpty()) {
        Prompt::warning(this, tr("Sales"), tr("No valid items to vend."));
        return;
    }
    if (!itemReady) {
        if (addComposition(description) || compositionPick)
            return;
        if (!itemReady) {
            if (!allowUnValidated) {
                Prompt::warning(this, tr("Kelvarin - Sales"), tr("You have not validated this item"));
                return;
            }
            if (Prompt::warning(this, tr("Kelvarin - Sales"),
                                tr("You have not validated this item\nDo you want to process it anyway ?\n\n"),
                                {tr("Yes"), tr("No")}, 0, 1) != 0)
                return;
            itemCost = 0;
            itemCode.clear();
            itemDepartment.clear();
        }
    }

    double discount = 0, typedTotal = 0;
    int discountDecimals = 0;
    if (!fieldNumber(LessEdit, &discount, true, &discountDecimals))
        return;
    // A line amount that the cashier typed is the line's amount as typed: the price worked out from it
    // is rounded to cents and would not give it back exactly. Only a cashier who may set the price
    // may type it.
    const bool typedAmount = TotalEdit->isEnabled() && TotalEdit->isModified();
    if (typedAmount && !fieldNumber(TotalEdit, &typedTotal))
        return;
    const double amount = typedAmount ? typedTotal : quantity * (price - price * discount / 100);
    // A discount of more than the price would pay money out on a sale while the goods go out.
    if (amount < 0) {
        Prompt::warning(this, tr("Sales"), tr("A discount can not take a line below zero !"));
        return;
    }
    // A line its columns cannot hold is refused, not stored as another figure.
    for (const QString& past : {TypedNumber::overTop(amount, TypedNumber::Kind::Money, tr("The line's amount")),
                                TypedNumber::overTop(quantity * itemCost, TypedNumber::Kind::Money, tr("The line's cost"))}) {
        if (!past.isEmpty()) {
            Prompt::warning(this, tr("Sales"), past);
            return;
        }
    }

    QTreeWidgetItem* after = VendListView->currentItem();
    auto* line = after ? new ZqListItem(VendListView, after) : new ZqListItem(VendListView);
    line->setMultiLinesEnabled(true);
    SaleLine::setFigure(line, SaleLine::Quantity, quantity, quantityText);
    line->setText(SaleLine::Description, description);

    const QString amountText = QString::number(amount, 'f', 2);

    const QString pole1 = quantity == 1 ? description : quantityText + QLatin1Char(' ') + description;
    utils->poleDisplay(pole1, amountText);
    utils->logAction(QStringLiteral("Add Item"), QStringLiteral("%1 @ %2").arg(pole1, amountText), QString(), '0');
    if (!itemReady)
        utils->logAction(
            QStringLiteral("Unvalidated Item"),
            QStringLiteral("%1 %2 %3 @ %4").arg(quantityText, itemUnit, description, utils->numStr(amount, 2)),
            QString(), '2');

    itemReady = false;
    itemPrinted = 0;
    // The line holds its amount and cost in cents, as it shows them and the bill books them.
    SaleLine::setFigure(line, SaleLine::Discount, discount,
                        TypedNumber::write(discount, TypedNumber::Kind::Percent, discountDecimals));
    SaleLine::setFigure(line, SaleLine::Amount, Money::round(amount, 2), utils->numStr(amount, 2));
    line->setText(SaleLine::Category, kItemTable);
    line->setText(SaleLine::Code, itemCode);
    line->setText(SaleLine::Unit, itemUnit);
    line->setText(SaleLine::TimeAdded, Sql::timeText(Platform::now()));
    line->setText(SaleLine::Tax1, tax1_tb->isChecked() ? QStringLiteral("Y") : QStringLiteral("N"));
    line->setText(SaleLine::Tax2, tax2_tb->isChecked() ? QStringLiteral("Y") : QStringLiteral("N"));
    line->setText(SaleLine::Serial, QString());
    line->setText(SaleLine::SalesPerson, SalesGuiPersonEdit->text());
    line->setText(SaleLine::Department, itemDepartment);
    SaleLine::setFigure(line, SaleLine::Cost, Money::round(quantity * itemCost, 2),
                        utils->numStr(quantity * itemCost, 2));
    line->setText(SaleLine::Returnable, itemReturnable ? QStringLiteral("Y") : QStringLiteral("N"));
    line->setText(SaleLine::DaysToRenew, itemDTR);
    line->setText(SaleLine::Printed, QString::number(itemPrinted));

    updateSaleTotal();
    // After the total: refreshing the pending bill rewrites the label with the waiter's line.
    invoicedItemLabel->setText(QStringLiteral("<html>") +
                               (quantity != 1 ? quantityText + QStringLiteral("&nbsp;") : QString()) + description +
                               QStringLiteral("&nbsp;&nbsp;") + amountText + QStringLiteral("</html>"));

    VendListView->setCurrentItem(line);
    VendListView->scrollToItem(line);
    ItemComboBox->clear();
    codeList.clear();
    QuantityEdit->setText(QStringLiteral("1"));
    QtyLabel->setText(QStringLiteral("1"));
    // What the cashier types in the fresh entry line is the next item's; nothing there came with a code.
    qtyFromCode = false;
    priceFromCode = false;
    PriceEdit->clear();
    TotalEdit->clear();
    codeLabel->clear();
    stockLevelLabel->clear();
    LessEdit->setText(merchDiscount);
    ItemComboBox->setFocus();
}

void Sales::updateSaleTotal()
{
    // The pending bill and the lines are one sale: each tax is taken once on their summed amounts, as
    // the printed bill and its Journal row take it.
    SaleTotal sale(utils->getTax1(), utils->getTax2(), utils->taxInclusive == 1);
    checkPending(&sale);
    for (int i = 0; i < VendListView->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* line = VendListView->topLevelItem(i);
        sale.add(SaleLine::figure(line, SaleLine::Amount), line->text(SaleLine::Tax1) == QLatin1String("Y"),
                 line->text(SaleLine::Tax2) == QLatin1String("Y"));
    }
    TotalLCD->setText(utils->numStr(sale.total(), 2));
}
