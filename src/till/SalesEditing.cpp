// Editing the sale list while a sale is entered: a line taken back into the entry fields or deleted,
// remark and note lines moved back into the notes editor, the clicked line shown, and the sale cleared.

#include "mainwindow/Sales.h"

#include "core/Prompt.h"
#include "core/Settings.h"
#include "core/TypedNumber.h"
#include "core/Utility.h"
#include "till/SaleLine.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTextCursor>
#include <QTextEdit>
#include <QTreeWidget>

namespace {

const QString kVersionText = QStringLiteral("Kelvarin Ver 1.5");

QString detailText(const QTreeWidgetItem* line)
{
    return QStringLiteral("<html>") + line->text(SaleLine::Description) + QStringLiteral("&nbsp;&nbsp;") +
           line->text(SaleLine::Amount) + QStringLiteral("</html>");
}

// Adds `text` to the editor as a paragraph of its own, as plain text: a remark that looks like markup
// comes back exactly as it was written.
void appendParagraph(QTextEdit* editor, const QString& text)
{
    QTextCursor cursor(editor->document());
    cursor.movePosition(QTextCursor::End);
    if (!editor->document()->isEmpty())
        cursor.insertBlock();
    cursor.insertText(text);
}

} // namespace

void Sales::vendRemoveItem()
{
    QTreeWidgetItem* line = VendListView->currentItem();
    if (!line) {
        Prompt::warning(this, tr("Sales"), tr("The invoice is empty"));
        return;
    }
    const QString category = line->text(SaleLine::Category);
    if (category == QLatin1String("Notes") || category == QLatin1String("Remarks")) {
        removeIntoEditor();
        return;
    }

    const QString caption = tr(category.toUtf8().constData());
    int type = 0;
    while (type < TypeComboBox->count() && TypeComboBox->itemText(type) != caption)
        ++type;

    utils->logAction(
        tr("Remove Item"),
        tr("%1 %2@ %3")
            .arg(line->text(SaleLine::Quantity), line->text(SaleLine::Description), line->text(SaleLine::Cost)),
        QString(), '0');

    // A category without an entry leaves the entry selected as it is.
    if (type < TypeComboBox->count())
        TypeComboBox->setCurrentIndex(type);
    itemReady = false;
    itemPrinted = 0;
    categoryChanged(type);

    itemCode = line->text(SaleLine::Code);
    // The line's figures go back into the fields as the fields read them.
    const auto figure = [line](SaleLine::Column column) { return SaleLine::figure(line, column); };
    PriceEdit->setText(TypedNumber::write(figure(SaleLine::Amount), TypedNumber::Kind::Money));
    LessEdit->setText(TypedNumber::writeShort(figure(SaleLine::Discount), TypedNumber::Kind::Percent));

    ItemComboBox->clear();
    codeList.clear();
    ItemComboBox->setEditText(line->text(SaleLine::Description));
    codeList.prepend(itemCode);
    itemReturnPressed();

    // The line's own values win over what the lookup found.
    const QString quantityText = TypedNumber::writeShort(figure(SaleLine::Quantity), TypedNumber::Kind::Quantity);
    QuantityEdit->setText(quantityText);
    QtyLabel->setText(quantityText);
    codeLabel->setText(itemCode);
    itemUnit = line->text(SaleLine::Unit);
    tax1_tb->setChecked(line->text(SaleLine::Tax1) == QLatin1String("Y"));
    tax2_tb->setChecked(line->text(SaleLine::Tax2) == QLatin1String("Y"));
    SalesGuiPersonEdit->setText(line->text(SaleLine::SalesPerson));
    itemDepartment = line->text(SaleLine::Department);
    // The line holds the cost of its whole quantity; the entry line keeps the cost of one, which
    // adding the line multiplies by the quantity again.
    const double lineCost = figure(SaleLine::Cost);
    const double quantity = figure(SaleLine::Quantity);
    itemCost = quantity != 0 ? lineCost / quantity : lineCost;
    itemReturnable = line->text(SaleLine::Returnable) == QLatin1String("Y");
    itemDTR = line->text(SaleLine::DaysToRenew);
    itemPrinted = line->text(SaleLine::Printed).toInt();

    QTreeWidgetItem* above = VendListView->itemAbove(line);
    delete line;
    // The same total as adding a line gives (the pending bill and exclusive taxes included); before the
    // detail label, which refreshing the pending bill rewrites.
    updateSaleTotal();
    invoicedItemLabel->setText(kVersionText);
    QTreeWidgetItem* next = above ? above : VendListView->topLevelItem(0);
    if (next) {
        VendListView->setCurrentItem(next);
        VendListView->scrollToItem(next);
        invoicedItemLabel->setText(detailText(next));
        utils->poleDisplay(next->text(SaleLine::Description), next->text(SaleLine::Amount));
    }
    utils->poleDisplay(QString(), TotalLCD->text());
}

void Sales::F6DeleteItem()
{
    vendRemoveItem();
    checkVendState();

    ItemComboBox->clearEditText();
    ItemComboBox->clear();
    codeList.clear();
    QuantityEdit->setText(QStringLiteral("1"));
    QtyLabel->setText(QStringLiteral("1"));
    PriceEdit->clear();
    TotalEdit->clear();
    codeLabel->clear();
    stockLevelLabel->clear();
    LessEdit->setText(merchDiscount);
    ItemComboBox->setFocus();
    itemReady = false;
    itemPrinted = 0;
}

void Sales::vendListViewItemSelected(QTreeWidgetItem* item)
{
    if (!item)
        return;
    invoicedItemLabel->setText(detailText(item));
    utils->poleDisplay(item->text(SaleLine::Description), item->text(SaleLine::Amount));
}

void Sales::removeIntoEditor()
{
    QTreeWidgetItem* current = VendListView->currentItem();
    if (!current) {
        Prompt::warning(this, tr("Sales"), tr("The invoice is empty"));
        return;
    }

    const QString category = current->text(SaleLine::Category);
    const bool remarks = category == QLatin1String("Remarks");
    const QString kind = remarks ? QStringLiteral("Remarks") : QStringLiteral("Notes");
    const int type = remarks ? 1 : 2;
    TypeComboBox->setCurrentIndex(type);
    categoryChanged(type);
    NotesEdit->clear();

    // The run starts at the topmost of the lines of the same kind directly above the current one.
    QTreeWidgetItem* line = current;
    while (QTreeWidgetItem* above = VendListView->itemAbove(line)) {
        if (above->text(SaleLine::Category) != category)
            break;
        line = above;
        VendListView->scrollToItem(line);
    }

    for (;;) {
        appendParagraph(NotesEdit, line->text(SaleLine::Description));
        QTreeWidgetItem* below = VendListView->itemBelow(line);
        delete line;
        if (!below) {
            if (QTreeWidgetItem* first = VendListView->topLevelItem(0)) {
                VendListView->setCurrentItem(first);
                VendListView->scrollToItem(first);
            }
            break;
        }
        if (below->text(SaleLine::Category) != kind) {
            VendListView->setCurrentItem(below);
            VendListView->scrollToItem(below);
            break;
        }
        VendListView->scrollToItem(below);
        line = below;
    }

    itemReturnable = false;
    itemDTR = QStringLiteral("0");
}

void Sales::clearInvoice()
{
    invoicedItemLabel->setText(kVersionText);
    utils->poleDisplay(QString(), QString());
    VendListView->clear();
    endBillEdit();
    TypeComboBox->setCurrentIndex(0);
    ItemComboBox->clearEditText();
    ItemComboBox->clear();
    QuantityEdit->setText(QStringLiteral("1"));
    QtyLabel->setText(QStringLiteral("1"));
    LessEdit->setText(QStringLiteral("0"));
    PriceEdit->clear();
    TotalEdit->clear();
    categoryChanged(0);
    checkPending();
    const QString initials = Settings::text(QStringLiteral("/Volatile/Initials"));
    if (!initials.isEmpty())
        SalesGuiPersonEdit->setText(initials);
    codeLabel->clear();
    stockLevelLabel->clear();
    for (QCheckBox* tax : {tax1_tb, tax2_tb})
        tax->setChecked(tax->isEnabled());
}
