// The compositions editor: the items of the shown composition.
#include "catalogue/CompTable.h"

#include "catalogue/BackOfficeGui.h"
#include "catalogue/BackOfficeStore.h"
#include "core/FieldCheck.h"
#include "core/Prompt.h"
#include "core/Utility.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QTreeWidget>

// Sets the department box to `department` and refills the description box with that department's
// items. itemSelected relies on this to load a row's department. A failed read leaves the
// descriptions as they were.
void CompTable::departmentSelected(const QString& department)
{
    const int index = DepartmentComboBox->findText(department);
    if (index >= 0)
        DepartmentComboBox->setCurrentIndex(index);
    QStringList descriptions;
    if (!BackOffice::itemDescriptions(department, &descriptions))
        return;
    descComboBox->clear();
    descComboBox->addItems(descriptions);
}

// Loads the clicked contents row into the item fields; a click that left the row unselected is
// ignored. The department is loaded first because the row's description can be found in the
// description box only once that box holds the department's items. The box is checked only when
// column 3 is exactly "Y".
void CompTable::itemSelected(QTreeWidgetItem* row)
{
    if (!row || !row->isSelected())
        return;
    compListView->setFocus();
    departmentSelected(row->text(9));
    const int index = descComboBox->findText(row->text(1));
    if (index >= 0)
        descComboBox->setCurrentIndex(index);
    quantityEdit->setText(row->text(0));
    discountEdit->setText(row->text(2));
    checkBox1->setChecked(row->text(3) == QLatin1String("Y"));
}

// False, after the box named by `title`, when either field fails its check.
bool CompTable::readAmounts(const QString& title, double* quantity, double* discount)
{
    // Each read by the one rule of typed numbers and within what its column holds: quantities
    // DECIMAL(10,3), discounts DECIMAL(5,3) in percent.
    return FieldCheck::readAll(this, title,
                               {{quantityEdit, tr("The quantity"), TypedNumber::Kind::Quantity, kAmountDecimals,
                                 FieldCheck::kMaxQuantity, quantity},
                                {discountEdit, tr("The discount"), TypedNumber::Kind::Percent, kAmountDecimals,
                                 FieldCheck::kMaxPercent, discount}});
}

namespace {

// The quantity (column 0) or the discount (column 2) of a contents row: the list holds only what the
// program wrote there, so it reads back.
double listed(const QTreeWidgetItem* row, int column)
{
    // Column 0 is read as a quantity and any other column as a percent.
    const auto kind = column == 0 ? TypedNumber::Kind::Quantity : TypedNumber::Kind::Percent;
    return TypedNumber::read(row->text(column).trimmed(), kind, QString(), true, CompTable::kAmountDecimals).value;
}

} // namespace

// Checks the amounts before asking for confirmation, so bad input stops without a prompt. The
// item's code is looked up from the chosen description. The composition is then shown again to
// redraw its contents and totals.
void CompTable::newItem()
{
    const QString title = tr("New Composition Item");
    double quantity = 0;
    double discount = 0;
    if (!readAmounts(title, &quantity, &discount))
        return;
    if (!Prompt::confirmed(
            this, title, tr("Confirm that you wish to add the Composition Item '%1'").arg(descComboBox->currentText())))
        return;
    int composition = 0;
    QString code;
    if (!currentCode(&composition) || !BackOffice::itemCodeOf(descComboBox->currentText(), &code))
        return;
    if (!BackOffice::addCompositionItem(composition, quantity, code, checkBox1->isChecked(), discount))
        return;
    compSelected(compListBox->currentItem() ? compListBox->currentItem()->text() : QString());
}

// The list holds no row id, so the stored row is found by the composition, the row's listed
// quantity, flag, discount and code. Those listed values read back to the stored ones because the
// list holds only what the program wrote. The row is then rewritten with the form's item, amounts
// and flag.
void CompTable::updateItem()
{
    const QString title = tr("Update Composition Item");
    QTreeWidgetItem* row = compListView->currentItem();
    if (!row) {
        Prompt::warning(this, title, tr("You must highlight a Composition Item to Update"));
        return;
    }
    double quantity = 0;
    double discount = 0;
    if (!readAmounts(title, &quantity, &discount))
        return;
    if (!Prompt::confirmed(this, title,
                                tr("Confirm that you wish to update the Composition Item '%1'").arg(row->text(1))))
        return;
    int composition = 0;
    QString code;
    if (!currentCode(&composition) || !BackOffice::itemCodeOf(descComboBox->currentText(), &code))
        return;
    int id = 0;
    if (!BackOffice::findCompositionItem(composition, listed(row, 0), row->text(3), listed(row, 2),
                                         row->text(4), &id))
        return;
    if (!BackOffice::updateCompositionItem(id, quantity, code, checkBox1->isChecked(), discount))
        return;
    compSelected(compListBox->currentItem() ? compListBox->currentItem()->text() : QString());
}

// Removes the stored rows matching the selected row's composition, quantity, code, flag and
// discount, then redraws the composition.
void CompTable::deleteItem()
{
    const QString title = tr("Delete Composition Item");
    QTreeWidgetItem* row = compListView->currentItem();
    if (!row) {
        Prompt::warning(this, title, tr("You must higlight a Composition  Item entry to delete"));
        return;
    }
    if (!Prompt::confirmed(
            this, title,
            tr("Confirm that you wish to delete the Composition Item '%1' from the Composition").arg(row->text(1))))
        return;
    int composition = 0;
    if (!currentCode(&composition))
        return;
    if (!BackOffice::deleteCompositionItems(composition, listed(row, 0), row->text(4), row->text(3),
                                            listed(row, 2)))
        return;
    compSelected(compListBox->currentItem() ? compListBox->currentItem()->text() : QString());
}
