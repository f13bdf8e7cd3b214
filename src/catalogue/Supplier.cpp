/*
 * Runs the supplier dialog on top of its form: it fills the list from the back-office store,
 * copies a clicked row into the fields, and adds, updates or deletes a supplier after a length
 * check and a confirmation. A local table pairs each field with its label and stored column width;
 * the constructor uses it to cap the line edits, and fitsColumns uses it before every add or
 * update. Each write logs the action, calls the store and then reloads the whole list so that it
 * shows the stored rows.
 */
#include "catalogue/Supplier.h"

#include "catalogue/BackOfficeGui.h"
#include "catalogue/BackOfficeStore.h"
#include "core/FieldCheck.h"
#include "core/Prompt.h"
#include "core/Utility.h"
#include "core/ZqListItem.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTextEdit>
#include <QTreeWidget>

namespace {

// Each field with its label and the width of the Supply column it feeds.
struct Field {
    QWidget* field;
    QLabel* label;
    // The largest number of characters the stored column takes: 255 for the company and the three
    // text boxes, 64 for the others.
    int width;
};

QList<Field> fields(const Supplier& d)
{
    // Order is company, contact, email, phone, fax, cell, notes, postal, physical, the same as the
    // list columns and the cells refreshSuppliers writes.
    return {{d.LineEdit1, d.TextLabel1_2, 255}, {d.LineEdit2, d.TextLabel2_2, 64}, {d.lineEdit5, d.textLabel1, 64},
            {d.LineEdit7, d.TextLabel10, 64},   {d.LineEdit3, d.TextLabel8, 64},   {d.lineEdit6, d.textLabel2, 64},
            {d.TextEdit1, d.TextLabel6, 255},   {d.TextEdit2, d.TextLabel7, 255},  {d.TextEdit3, d.TextLabel9, 255}};
}

QString textOf(const QWidget* field)
{
    // Any field that is not a line edit is read as a QTextEdit; in the table above only the three
    // text boxes are such fields.
    if (const auto* line = qobject_cast<const QLineEdit*>(field))
        return line->text();
    return static_cast<const QTextEdit*>(field)->toPlainText();
}

// Whether every field fits its column as it is stored (upper-cased); a box under `caption` names the
// first that does not.
bool fitsColumns(Supplier* d, const QString& caption)
{
    for (const Field& f : fields(*d)) {
        // Line breaks in labels such as "Postal\nAddress" become spaces so the name reads on one
        // line in the warning.
        const QString label = f.label->text().replace(QLatin1Char('\n'), QLatin1Char(' '));
        const QString refused = FieldCheck::tooLong(label, textOf(f.field), f.width, true);
        if (!refused.isEmpty()) {
            Prompt::warning(d, caption, refused);
            // The check stops at the first field refused, so at most one box appears, and the
            // focus moves to that field for the correction.
            f.field->setFocus();
            return false;
        }
    }
    return true;
}

} // namespace

Supplier::Supplier(QWidget* parent, const char* name)
    : SupplierGui(parent, name ? name : "Supplier")
    , newlinePattern(QStringLiteral("\\\\[nN]"))
{
    BackOfficeGui::styleButton(PushButton2, 0);
    BackOfficeGui::styleButton(PushButton3, 0);
    BackOfficeGui::styleButton(PushButton1, 1);
    BackOfficeGui::styleButton(PushButton4, 5);
    // Only the line edits get a hard maximum length; the text boxes have none, so fitsColumns is
    // what keeps them within their columns.
    for (const Field& f : fields(*this))
        if (auto* line = qobject_cast<QLineEdit*>(f.field))
            line->setMaxLength(f.width);
    refreshSuppliers();
}

void Supplier::refreshSuppliers()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QList<BackOffice::Supplier> rows;
    // A failure leaves the list as it was; the error box has taken the wait cursor away.
    if (!BackOffice::suppliers(&rows))
        return;
    // The list is cleared only after the fetch has succeeded.
    ListView4->clear();
    QTreeWidgetItem* last = nullptr;
    for (const BackOffice::Supplier& s : rows) {
        // Each row is inserted after the previous one, so the list keeps the order the store
        // returned; the first row goes at the top.
        auto* row = last ? new ZqListItem(ListView4, last) : new ZqListItem(ListView4);
        // Multi-line rows let the notes and addresses show their line breaks.
        row->setMultiLinesEnabled(true);
        const QString cells[] = {s.company, s.contact, s.email, s.tel, s.fax, s.cell, s.notes, s.postal, s.physical};
        for (int i = 0; i < 9; ++i)
            row->setText(i, cells[i]);
        last = row;
    }
    QApplication::restoreOverrideCursor();
}

void Supplier::supplierSelected(QTreeWidgetItem* item)
{
    // Returns on a null item or on a row that is not selected, leaving the fields as they were.
    if (!item || !item->isSelected())
        return;
    ListView4->setFocus();
    QLineEdit* lines[] = {LineEdit1, LineEdit2, lineEdit5, LineEdit7, LineEdit3, lineEdit6};
    // Columns 0 to 5 fill the six line edits, in the same order as the field table.
    for (int i = 0; i < 6; ++i)
        lines[i]->setText(item->text(i));
    QTextEdit* texts[] = {TextEdit1, TextEdit2, TextEdit3};
    for (int i = 0; i < 3; ++i)
        texts[i]->setPlainText(item->text(6 + i).replace(newlinePattern, QStringLiteral("\n")));
}

void Supplier::clearSupplier()
{
    for (QLineEdit* e : {LineEdit1, LineEdit2, LineEdit7, LineEdit3})
        e->clear();
    for (QTextEdit* e : {TextEdit1, TextEdit2, TextEdit3})
        e->clear();
}

namespace {

BackOffice::Supplier fieldsOf(const Supplier& d)
{
    BackOffice::Supplier s;
    // Notes come from TextEdit1, postal from TextEdit2 and physical from TextEdit3, matching the
    // list columns 6, 7 and 8 that supplierSelected reads.
    s.company = d.LineEdit1->text();
    s.contact = d.LineEdit2->text();
    s.email = d.lineEdit5->text();
    s.tel = d.LineEdit7->text();
    s.fax = d.LineEdit3->text();
    s.cell = d.lineEdit6->text();
    s.postal = d.TextEdit2->toPlainText();
    s.physical = d.TextEdit3->toPlainText();
    s.notes = d.TextEdit1->toPlainText();
    return s;
}

} // namespace

void Supplier::newSupplier()
{
    const QString name = LineEdit1->text();
    // Nothing is written when a field is too long; the warning has already been shown.
    if (!fitsColumns(this, tr("Add Supplier")))
        return;
    if (!Prompt::confirmed(
            this, tr("Add Supplier"),
            tr("Confirm that you will add %1\nto the list of suppliers with the details shown.").arg(name)))
        return;
    // The action is logged before the store is called, and the store's result is not checked, so a
    // logged add may have failed.
    utils->logAction(QStringLiteral("Suppliers"), QStringLiteral("Added %1").arg(name), QString(), '0');
    BackOffice::addSupplier(fieldsOf(*this));
    refreshSuppliers();
}

void Supplier::updateSupplier()
{
    QTreeWidgetItem* current = ListView4->currentItem();
    if (!current) {
        Prompt::warning(this, tr("Update Supplier"), tr("You have not selected a valid supplier. Try again."));
        return;
    }
    // The update is keyed on the company name in the current row, not on the edited name field, so
    // changing LineEdit1 and updating renames that supplier.
    const QString company = current->text(0);
    if (!fitsColumns(this, tr("Update Supplier")))
        return;
    if (!Prompt::confirmed(
            this, tr("Update Supplier"),
            tr("Confirm that you will update %1\n in the list of suppliers with the details shown.").arg(company)))
        return;
    utils->logAction(QStringLiteral("Suppliers"), QStringLiteral("Updated %1").arg(company), QString(), '0');
    // Every field is written from the form, including those the user did not touch.
    BackOffice::updateSupplier(company, fieldsOf(*this));
    refreshSuppliers();
}

void Supplier::deleteSupplier()
{
    QTreeWidgetItem* current = ListView4->currentItem();
    if (!current) {
        Prompt::warning(this, tr("Delete Supplier"), tr("You have not selected a valid supplier. Try again."));
        return;
    }
    const QString company = current->text(0);
    if (!Prompt::confirmed(this, tr("Delete Supplier"),
                                tr("Confirm that you will delete %1\nfrom the list of suppliers.").arg(company)))
        return;
    utils->logAction(QStringLiteral("Suppliers"), QStringLiteral("Deleted %1").arg(company), QString(), '0');
    BackOffice::deleteSupplier(company);
    refreshSuppliers();
}

void Supplier::saveSettings()
{
    // Closes the dialog with result 0; nothing is saved here.
    done(0);
}
