// The catalogue editor's list: loading it, filling the form from a row, clearing the form, the
// search, the department filter and the code field's Return key.
#include "catalogue/VendTable.h"

#include "catalogue/BackOfficeGui.h"
#include "catalogue/VendTableRow.h"
#include "core/Prompt.h"
#include "core/TypedNumber.h"
#include "core/Utility.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QToolButton>
#include <QTreeWidget>

namespace {

// The only table the editor shows; the name is checked against it before anything is read.
const QString kInventory = QStringLiteral("Inventory");

// The figures of an item as its fields show them, each with the decimals its column keeps.
QString money(double value)
{
    return TypedNumber::write(value, TypedNumber::Kind::Money, 2);
}

QString rate(double value)
{
    return TypedNumber::write(value, TypedNumber::Kind::Rate, 4);
}

QString quantity(double value)
{
    return TypedNumber::write(value, TypedNumber::Kind::Quantity, 3);
}

// Makes the entry equal to `text` current; false when there is none.
bool chooseEntry(QComboBox* box, const QString& text)
{
    const int index = box->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (index < 0)
        return false;
    box->setCurrentIndex(index);
    return true;
}

// Shows the value an item holds, also one that is no longer a choice (a department deleted, a
// supplier renamed since), so that the item keeps it unless the user picks another. Such an entry
// lasts only while its item is shown.
void showStored(QComboBox* box, const QString& text)
{
    constexpr int kStoredOnly = Qt::UserRole + 1;
    for (int i = box->count() - 1; i >= 0; --i) {
        if (box->itemData(i, kStoredOnly).toBool())
            box->removeItem(i);
    }
    if (chooseEntry(box, text))
        return;
    box->addItem(text);
    box->setItemData(box->count() - 1, true, kStoredOnly);
    box->setCurrentIndex(box->count() - 1);
}

} // namespace

void VendTable::clear()
{
    m_read.reset();
    m_pictureChanged = false;
    itemImage = QImage();
    showImage();

    CodeEdit->clear();
    DepartmentComboBox->clear();
    DescriptionEdit->clear();
    UomEdit->clear();
    CostEdit->clear();

    // The default markups; the prices stay empty until a cost is typed.
    QLineEdit* const markups[] = {MarkupEdit, Tier1MarkupEdit, Tier2MarkupEdit};
    for (int tier = 0; tier < 3; ++tier) {
        const QSignalBlocker quiet(markups[tier]);
        markups[tier]->setText(TypedNumber::write(utils->markup[tier], TypedNumber::Kind::Rate, 2));
    }
    for (QLineEdit* field : {SellEdit, Tier1SellEdit, Tier2SellEdit, StockLevelEdit, ReOrderEdit, ToQuantityEdit,
                             OnOrderEdit, TouchEdit})
        field->clear();

    const QString names[] = {utils->tax1Name, utils->tax2Name};
    QCheckBox* const boxes[] = {Tax1CheckBox, Tax2CheckBox};
    for (int i = 0; i < 2; ++i) {
        boxes[i]->setText(names[i]);
        boxes[i]->setEnabled(!names[i].isEmpty());
        boxes[i]->setChecked(!names[i].isEmpty());
    }

    CatalogueStore::Failure failure;
    QStringList names2;
    if (!CatalogueStore::suppliers(utils->db(), &names2, &failure)) {
        showFailure(failure);
        return;
    }
    SupplierComboBox->clear();
    SupplierComboBox->addItems(names2);
    if (names2.isEmpty())
        SupplierComboBox->addItem(QStringLiteral(" "));

    if (!CatalogueStore::departments(utils->db(), false, &names2, &failure)) {
        showFailure(failure);
        return;
    }
    const QString filter = comboBox3->currentText();
    DepartmentComboBox->clear();
    DepartmentComboBox->addItems(names2);
    if (!chooseEntry(DepartmentComboBox, filter))
        DepartmentComboBox->setCurrentIndex(0);
    if (names2.isEmpty())
        DepartmentComboBox->addItem(QStringLiteral(" "));

    SellEdit->setPalette(okPalette);

    if (!CatalogueStore::departments(utils->db(), true, &names2, &failure)) {
        showFailure(failure);
        return;
    }
    comboBox3->clear();
    comboBox3->addItems(names2);
    if (!chooseEntry(comboBox3, filter))
        comboBox3->setCurrentIndex(0);
    comboBox3->addItem(tr("No Filter"));
    if (names2.isEmpty() || filter == tr("No Filter"))
        comboBox3->setCurrentIndex(comboBox3->count() - 1);
}

QString VendTable::listedDepartment() const
{
    const QString filter = comboBox3->currentText();
    return filter == tr("No Filter") ? QString() : filter;
}

VendTableRow* VendTable::writeRow(VendTableRow* into, const CatalogueStore::ListRow& row)
{
    if (!into)
        into = new VendTableRow(&m_pictures);
    CatalogueStore::ListRow kept = row;
    for (QString* text : {&kept.department, &kept.unit, &kept.tax1, &kept.tax2, &kept.returnable, &kept.dtr}) {
        auto it = m_sharedTexts.constFind(*text);
        if (it == m_sharedTexts.constEnd())
            it = m_sharedTexts.insert(*text, *text);
        *text = *it;
    }
    into->assign(kept);
    ++m_rowsRead;
    return into;
}

bool VendTable::selectTable(const QString& table)
{
    if (table != kInventory)
        return false;

    QTreeWidgetItem* const oldCurrent = currentRow();
    const QString remembered = oldCurrent ? oldCurrent->text(DescriptionColumn) : QString();

    // The rows are taken out of the list while they are written, so that no cell change reaches the
    // view, and put back at once; rows beyond the result are hidden, never deleted.
    const QSignalBlocker quiet(ListView);
    QList<QTreeWidgetItem*> rows = ListView->invisibleRootItem()->takeChildren();
    int used = 0;
    QTreeWidgetItem* matched = nullptr;
    m_sharedTexts.clear();
    // Pictures are read again as the list draws them: another station may have changed them.
    m_pictures.forget();

    auto write = [&](const CatalogueStore::ListRow& r) {
        VendTableRow* row = writeRow(used < rows.size() ? static_cast<VendTableRow*>(rows[used]) : nullptr, r);
        if (used == rows.size())
            rows << row;
        ++used;
        if (!remembered.isNull() && r.description == remembered)
            matched = row;
    };

    CatalogueStore::Failure failure;
    const bool ok = CatalogueStore::listItems(utils->db(), listedDepartment(), write, &failure);
    ListView->invisibleRootItem()->addChildren(rows);
    if (!ok) {
        // The rows keep what they held before; those written so far show the new load.
        showFailure(failure);
        return false;
    }
    tableName = table;

    for (int i = 0; i < rows.size(); ++i) {
        const bool hide = i >= used;
        if (rows[i]->isHidden() != hide)
            rows[i]->setHidden(hide);
    }
    if (sortColumn != RankColumn || sortOrder != Qt::AscendingOrder)
        ListView->sortItems(sortColumn, sortOrder);

    showCurrent(matched ? matched : oldCurrent);
    return true;
}

void VendTable::showCurrent(QTreeWidgetItem* current)
{
    if (current) {
        // The form is loaded once, below, not again by the selection's signal.
        const QSignalBlocker quiet(ListView);
        ListView->setCurrentItem(current);
        ListView->scrollToItem(current);
    }
    QTreeWidgetItem* load = current;
    if (!load) {
        const QList<QTreeWidgetItem*> selected = ListView->selectedItems();
        load = selected.value(0);
    }
    itemSelected(load);
}

void VendTable::listNewItem(const QString& code)
{
    QTreeWidgetItem* const current = currentRow();
    CatalogueStore::ListRow stored;
    bool found = false;
    CatalogueStore::Failure failure;
    if (!CatalogueStore::listItem(utils->db(), code, &stored, &found, &failure)) {
        showFailure(failure);
        return;
    }
    const QString department = listedDepartment();
    QTreeWidgetItem* added = nullptr;
    if (found && (department.isNull() || stored.department == department)) {
        const QSignalBlocker quiet(ListView);
        added = writeRow(nullptr, stored);
        if (sortColumn == RankColumn && sortOrder == Qt::AscendingOrder) {
            // A new item ranks above every other: it goes after the last row shown.
            int at = ListView->topLevelItemCount();
            while (at > 0 && ListView->topLevelItem(at - 1)->isHidden())
                --at;
            ListView->insertTopLevelItem(at, added);
        } else {
            ListView->addTopLevelItem(added);
            ListView->sortItems(sortColumn, sortOrder);
        }
    }
    // As after a reload: the current row stays, unless the new item bears its description.
    showCurrent(added && current && stored.description == current->text(DescriptionColumn) ? added : current);
}

void VendTable::listDeletedItem(QTreeWidgetItem* row)
{
    const int at = ListView->indexOfTopLevelItem(row);
    if (at < 0)
        return;
    {
        const QSignalBlocker quiet(ListView);
        delete ListView->takeTopLevelItem(at);
    }
    // The row that took its place is current, as after a reload; the last row gone, the form keeps
    // the deleted item.
    QTreeWidgetItem* next = nullptr;
    for (int i = at; i < ListView->topLevelItemCount() && !next; ++i) {
        if (!ListView->topLevelItem(i)->isHidden())
            next = ListView->topLevelItem(i);
    }
    if (next)
        showCurrent(next);
}

void VendTable::listSwappedRanks(QTreeWidgetItem* row, QTreeWidgetItem* neighbour,
                                 const CatalogueStore::SwappedRanks& ranks)
{
    {
        const QSignalBlocker quiet(ListView);
        row->setText(RankColumn, QString::number(ranks.rank));
        neighbour->setText(RankColumn, QString::number(ranks.otherRank));
        // The two are next to each other; they change places where their ranks now say so. Equal
        // ranks stay in the order they have (by code, as the database gives them).
        const bool byRank = sortColumn == RankColumn;
        const int rowAt = ListView->indexOfTopLevelItem(row);
        const int neighbourAt = ListView->indexOfTopLevelItem(neighbour);
        QTreeWidgetItem* upper = rowAt < neighbourAt ? row : neighbour;
        QTreeWidgetItem* lower = upper == row ? neighbour : row;
        const int upperRank = upper == row ? ranks.rank : ranks.otherRank;
        const int lowerRank = upper == row ? ranks.otherRank : ranks.rank;
        const bool outOfOrder = sortOrder == Qt::AscendingOrder ? upperRank > lowerRank : upperRank < lowerRank;
        if (byRank && outOfOrder) {
            const int lowerAt = ListView->indexOfTopLevelItem(lower);
            ListView->takeTopLevelItem(ListView->indexOfTopLevelItem(upper));
            ListView->insertTopLevelItem(lowerAt, upper);
        }
    }
    showCurrent(row);
}

void VendTable::itemSelected(QTreeWidgetItem* item)
{
    if (!item || !item->isSelected())
        return;
    ListView->setFocus();

    CatalogueStore::Failure failure;
    QStringList companies;
    if (!CatalogueStore::suppliers(utils->db(), &companies, &failure)) {
        showFailure(failure);
        return;
    }
    SupplierComboBox->clear();
    SupplierComboBox->addItem(QStringLiteral(" "));
    SupplierComboBox->addItems(companies);

    const QString code = item->text(CodeColumn);
    CatalogueStore::Item stored;
    bool found = false;
    if (!CatalogueStore::readItem(utils->db(), code, &stored, &found, &failure)) {
        showFailure(failure);
        return;
    }
    if (found) {
        // No price recomputation while the cost and markups are filled in.
        const QSignalBlocker b1(CostEdit), b2(MarkupEdit), b3(Tier1MarkupEdit), b4(Tier2MarkupEdit);
        CodeEdit->setText(stored.code);
        DescriptionEdit->setText(stored.description);
        UomEdit->setText(stored.unit);
        MarkupEdit->setText(rate(stored.markup));
        Tier1MarkupEdit->setText(rate(stored.tier1Markup));
        Tier2MarkupEdit->setText(rate(stored.tier2Markup));
        CostEdit->setText(money(stored.cost));
        StockLevelEdit->setText(quantity(stored.quantity));
        ReOrderEdit->setText(quantity(stored.reOrder));
        ToQuantityEdit->setText(quantity(stored.toQuantity));
        OnOrderEdit->setText(quantity(stored.onOrder));
        Tax1CheckBox->setChecked(Tax1CheckBox->isEnabled() && stored.tax1);
        Tax2CheckBox->setChecked(Tax2CheckBox->isEnabled() && stored.tax2);
        ReturnableCheckBox->setChecked(stored.returnable);
        DTREdit->setText(QString::number(stored.dtr));
        SellEdit->setText(money(stored.price));
        Tier1SellEdit->setText(money(stored.tier1Price));
        Tier2SellEdit->setText(money(stored.tier2Price));
        showStored(DepartmentComboBox, stored.department);
        if (stored.supplier.trimmed().isEmpty())
            SupplierComboBox->setCurrentIndex(0);
        else
            showStored(SupplierComboBox, stored.supplier);
    }

    QString label;
    QByteArray image;
    bool hasPicture = false;
    if (!CatalogueStore::readPicture(utils->db(), code, &label, &image, &hasPicture, &failure)) {
        showFailure(failure);
        return;
    }
    if (hasPicture) {
        TouchEdit->setText(label);
        itemImage = BackOfficeGui::decodeTouchPicture(image);
    } else {
        itemImage = QImage();
        TouchEdit->clear();
    }
    showImage();

    forceSell();

    // What an update compares with: the row as read, and the form as it showed it.
    m_read.reset();
    m_pictureChanged = false;
    CatalogueStore::Item shown;
    if (found && formItem(&shown, QString())) {
        m_read = FormSource{stored, shown, hasPicture ? label : QString()};
    }
}

void VendTable::searchEntry()
{
    enum Mode { ByCode, ByDepartment, ByDescription };
    QWidget* focus = focusWidget();
    const Mode mode = focus == CodeEdit ? ByCode : focus == DepartmentComboBox ? ByDepartment : ByDescription;
    const int column = mode == ByCode ? CodeColumn : mode == ByDepartment ? DepartmentColumn : DescriptionColumn;
    const QString wanted = mode == ByCode         ? CodeEdit->text()
                           : mode == ByDepartment ? DepartmentComboBox->currentText()
                                                  : DescriptionEdit->text();

    // Rows hidden by a shorter load hold items that are not in the list now; the search skips them.
    auto find = [this, column](const std::function<bool(const QString&)>& matches) -> QTreeWidgetItem* {
        for (int i = 0; i < ListView->topLevelItemCount(); ++i) {
            QTreeWidgetItem* row = ListView->topLevelItem(i);
            if (!row->isHidden() && matches(row->text(column)))
                return row;
        }
        return nullptr;
    };
    auto choose = [this](QTreeWidgetItem* row) {
        ListView->setCurrentItem(row);
        ListView->scrollToItem(row);
    };

    if (QTreeWidgetItem* row = find([&wanted](const QString& text) { return text == wanted; })) {
        choose(row);
        return;
    }
    switch (mode) {
    case ByCode:
        Prompt::warning(this, tr("Search By Code"), tr("<b></b>No entry with code <b>%1</b> located").arg(wanted));
        return;
    case ByDepartment:
        Prompt::warning(this, tr("Search By Department"),
                        tr("<b></b>No entry with Department <b>%1</b> located").arg(wanted));
        return;
    case ByDescription:
        break;
    }
    if (QTreeWidgetItem* row =
            find([&wanted](const QString& text) { return text.contains(wanted, Qt::CaseInsensitive); })) {
        choose(row);
        Prompt::information(this, tr("Search By Description"),
                            tr("<b></b>The exact match of <b>%1</b> was not found.<p>The closest match <b>%2</b> "
                               "has been choosen")
                                .arg(wanted, row->text(DescriptionColumn)));
        return;
    }
    Prompt::warning(this, tr("Search By Description"), tr("<b></b>No entry matching <b>%1</b> found").arg(wanted));
}

void VendTable::filterChange(const QString& text)
{
    itemImage = QImage();
    showImage();
    if (text != tr("No Filter"))
        chooseEntry(DepartmentComboBox, text);
    selectTable(tableName);
}

void VendTable::barcodeScanned()
{
    DescriptionEdit->setFocus();
}
