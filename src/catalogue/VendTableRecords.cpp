// The catalogue editor's writes: a new item, the update and deletion of the highlighted one, the
// item's picture, and moving an item in the ranking.
#include "catalogue/VendTable.h"

#include "catalogue/BackOfficeGui.h"
#include "catalogue/Stock.h"

#include "core/FieldCheck.h"
#include "core/FileDialogs.h"
#include "core/Platform.h"
#include "core/Prompt.h"
#include "core/Utility.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QTreeWidget>

namespace {

// Used both as the log category of every item change and as the table name that selectTable
// reloads after a conflict.
const QString kInventory = QStringLiteral("Inventory");

// The list's flag columns are compared with this Y/N form of a checkbox, so that only changed
// flags are logged.
QString yesNo(bool on)
{
    return on ? QStringLiteral("Y") : QStringLiteral("N");
}

} // namespace

// Fills `item` from the whole form. It returns false when a number field or the DTR field is
// refused, and then `item` may be partly filled and must not be written. Code, department,
// description, unit and supplier are upper-cased as they are stored.
bool VendTable::formItem(CatalogueStore::Item* item, const QString& caption)
{
    using namespace CatalogueStore;
    using Kind = TypedNumber::Kind;
    // The number fields with the label that names them, the decimals and the largest value their
    // column holds; an empty field is 0. Only the stock level goes below 0 (sold before received).
    if (!FieldCheck::readAll(
            this, caption,
            {{CostEdit, textLabel5->text(), Kind::Money, 2, kMaxMoney, &item->cost, false, true},
             {MarkupEdit, textLabel6->text(), Kind::Rate, 4, kMaxMarkup, &item->markup, false, true},
             {SellEdit, textLabel8->text(), Kind::Money, 2, kMaxMoney, &item->price, false, true},
             {Tier1MarkupEdit, textLabel1_6->text(), Kind::Rate, 4, kMaxMarkup, &item->tier1Markup, false, true},
             {Tier1SellEdit, textLabel2_3->text(), Kind::Money, 2, kMaxMoney, &item->tier1Price, false, true},
             {Tier2MarkupEdit, textLabel1_6_2->text(), Kind::Rate, 4, kMaxMarkup, &item->tier2Markup, false, true},
             {Tier2SellEdit, textLabel2_3_2->text(), Kind::Money, 2, kMaxMoney, &item->tier2Price, false, true},
             {StockLevelEdit, textLabel9->text(), Kind::Quantity, 3, kMaxQuantity, &item->quantity, true, true},
             {ReOrderEdit, textLabel10->text(), Kind::Quantity, 3, kMaxQuantity, &item->reOrder, false, true},
             {ToQuantityEdit, textLabel2_2->text(), Kind::Quantity, 3, kMaxQuantity, &item->toQuantity, false, true},
             {OnOrderEdit, textLabel1_2->text(), Kind::Quantity, 3, kMaxQuantity, &item->onOrder, false, true}}))
        return false;
    const QString dtr = DTREdit->text().trimmed();
    // ok starts true only for an empty field, which stores 0. Otherwise toInt decides: "12" gives
    // 12, while "12.5" or "x" is refused with a warning and the focus goes to the field.
    bool ok = dtr.isEmpty();
    item->dtr = ok ? 0 : dtr.toInt(&ok);
    if (!ok) {
        Prompt::warning(this, caption, tr("%1 must be a whole number, not \"%2\"").arg(textLabel1_5->text(), dtr));
        DTREdit->setFocus();
        return false;
    }

    item->code = CodeEdit->text().toUpper();
    item->department = DepartmentComboBox->currentText().toUpper();
    item->description = DescriptionEdit->text().toUpper();
    item->unit = UomEdit->text().toUpper();
    item->supplier = SupplierComboBox->currentText().toUpper();
    // The flags come straight from the checkboxes, whether or not the tax settings are in use.
    item->tax1 = Tax1CheckBox->isChecked();
    item->tax2 = Tax2CheckBox->isChecked();
    item->returnable = ReturnableCheckBox->isChecked();
    return true;
}

// Adds the form as a new item. It needs a description, fills an empty code with the next free
// number, refuses a code already held, writes the item with its picture and opening stock, then
// clears the entry fields and lists the new row.
void VendTable::newEntry()
{
    const QString caption = tr("New Entry");
    // Checked before formItem, so an item without a description never reaches the number checks.
    if (DescriptionEdit->text().isEmpty()) {
        Prompt::warning(this, caption, tr("You must specify the Description"));
        return;
    }
    CatalogueStore::Item item;
    if (!formItem(&item, caption))
        return;

    CatalogueStore::Failure failure;
    const QSqlDatabase db = utils->db();
    bool generated = false;
    // An empty code is replaced by the next free one and shown in the field. item.code is set
    // again because formItem read the code while it was still empty.
    if (CodeEdit->text().isEmpty()) {
        int next = 0;
        if (!CatalogueStore::nextFreeCode(db, &next, &failure)) {
            showFailure(failure);
            return;
        }
        CodeEdit->setText(QString::number(next));
        item.code = CodeEdit->text();
        generated = true;
    }

    // The code is stored upper-cased, so it is the upper-cased code that must be free.
    QString taken;
    bool found = false;
    if (!CatalogueStore::descriptionOf(db, item.code, &taken, &found, &failure)) {
        showFailure(failure);
        return;
    }
    // found means another item already holds the code; its description is shown in the warning.
    if (found) {
        Prompt::warning(this, caption, tr("The product %1 is already allocated Code %2").arg(taken, CodeEdit->text()));
        return;
    }

    utils->logAction(kInventory, tr("Added %1 Stock Level %2").arg(DescriptionEdit->text(), StockLevelEdit->text()),
                     QString(), '0');

    CatalogueStore::NewItemExtras extras;
    extras.label = TouchEdit->text().toUpper();
    extras.image = utils->encodeImage(itemImage, 32);
    // The stock level typed for a new item is also recorded as its opening stock, with a fixed
    // note, the user and today's date.
    extras.openingStock = item.quantity;
    extras.user = utils->user;
    extras.notes = tr("Initial stock quanity on hand");
    extras.date = Platform::today();
    if (!CatalogueStore::createItem(db, item, extras, nullptr, &failure)) {
        showFailure(failure);
        return;
    }

    // Only these eight fields are cleared. Department, supplier, markups, tier prices, reorder
    // fields and DTR keep their values for the next item.
    for (QLineEdit* field :
         {CodeEdit, DescriptionEdit, UomEdit, CostEdit, SellEdit, StockLevelEdit, OnOrderEdit, TouchEdit})
        field->clear();
    // Each tax box starts checked exactly when that tax has a configured name.
    Tax1CheckBox->setChecked(!utils->tax1Name.isEmpty());
    Tax2CheckBox->setChecked(!utils->tax2Name.isEmpty());
    // The cleared cost and price now read as 0, so the price colours are recomputed.
    setPalettes();
    listNewItem(item.code);
    (generated ? DescriptionEdit : CodeEdit)->setFocus();
}

// Writes the form over the highlighted item. Only columns changed since the form was filled are
// written, and a row deleted or changed elsewhere is reported. Each changed field is logged, then
// m_read and the row are refreshed from the database.
void VendTable::updateEntry()
{
    const QString caption = tr("Modify Entry");
    QTreeWidgetItem* row = currentRow();
    // Without m_read the form was not filled from a stored item, or the last refresh failed, so
    // there is nothing to compare the form with.
    if (!row || !m_read) {
        Prompt::warning(this, caption, tr("You must higlight an entry to modify"));
        return;
    }
    if (CodeEdit->text().isEmpty() || DescriptionEdit->text().isEmpty()) {
        Prompt::warning(this, caption, tr("You must specify the Code and Description"));
        return;
    }
    CatalogueStore::Item item;
    if (!formItem(&item, caption))
        return;
    // Taken from the row before it is rewritten, so messages and logs name the item as it was
    // listed.
    const QString description = row->text(DescriptionColumn);
    if (!Prompt::confirmed(this, caption,
                   tr("Confirm that you will update the highlighted entry\n%1, Code %2\nwith the values shown ?")
                       .arg(description, row->text(CodeColumn))))
        return;

    // Only what the user changed is written, and only over the values the form was filled from.
    const FormSource source = *m_read;
    CatalogueStore::Picture picture;
    picture.label = TouchEdit->text().toUpper();
    picture.image = utils->encodeImage(itemImage, 32);
    // The picture is written when one was chosen or removed since the form was filled, or when the
    // label differs after upper-casing, so "abc" against a stored "ABC" is no change.
    picture.changed = m_pictureChanged || picture.label != source.label.toUpper();
    CatalogueStore::Outcome outcome = CatalogueStore::Outcome::Done;
    CatalogueStore::Failure failure;
    // source.read is the stored state the write is checked against; changedColumns lists the
    // columns where the form now differs from what it showed.
    if (!CatalogueStore::updateItem(utils->db(), source.read, item, CatalogueStore::changedColumns(source.shown, item),
                                    picture, &outcome, &failure)) {
        showFailure(failure);
        return;
    }
    // On Missing or a conflict nothing was written, and the whole list is reloaded from the
    // database.
    if (outcome != CatalogueStore::Outcome::Done) {
        Prompt::warning(this, caption,
                        outcome == CatalogueStore::Outcome::Missing
                            ? tr("%1, Code %2 is no longer in the catalogue: another station deleted it or changed "
                                 "its code.\nNothing was written.")
                                  .arg(description, source.read.code)
                            : tr("%1, Code %2 was changed at another station since it was shown.\nNothing was "
                                 "written: the item is shown again as it is stored now.")
                                  .arg(description, source.read.code));
        selectTable(kInventory);
        return;
    }

    // One entry per changed field.
    const struct {
        int column;
        // An untranslated template, marked for translation and passed through tr when logged; %1
        // is the description, %2 the listed text and %3 the field text.
        const char* info;
        QString now;
    } changes[] = {
        {CodeColumn, QT_TR_NOOP("Update %1 : Code was %2 now %3"), CodeEdit->text()},
        {DepartmentColumn, QT_TR_NOOP("Update %1 : Department was %2 now %3"), DepartmentComboBox->currentText()},
        {UomColumn, QT_TR_NOOP("Update %1 : UOM was %2 now %3"), UomEdit->text()},
        {PriceColumn, QT_TR_NOOP("Update %1 : Price was %2 now %3"), SellEdit->text()},
        {Tier1PriceColumn, QT_TR_NOOP("Update %1 : Tier1 Price was %2 now %3"), Tier1SellEdit->text()},
        {Tier2PriceColumn, QT_TR_NOOP("Update %1 : Tier2 Price was %2 now %3"), Tier2SellEdit->text()},
    };
    for (const auto& c : changes) {
        // Texts are compared, not values: a price typed as 12.5 against the listed 12.50, or a
        // lower-case code against the stored upper-case one, is logged as a change.
        if (row->text(c.column) != c.now)
            utils->logAction(kInventory, tr(c.info).arg(description, row->text(c.column), c.now), QString(), '0');
    }
    const struct {
        int column;
        QCheckBox* box;
        const char* name;
        const char* on;
        const char* off;
    } flags[] = {
        {Tax1Column, Tax1CheckBox, "Tax1", QT_TR_NOOP("Enabled"), QT_TR_NOOP("Disabled")},
        {Tax2Column, Tax2CheckBox, "Tax2", QT_TR_NOOP("Enabled"), QT_TR_NOOP("Disabled")},
        {ReturnableColumn, ReturnableCheckBox, "Returnable", QT_TR_NOOP("Set"), QT_TR_NOOP("Reset")},
    };
    for (const auto& f : flags) {
        // The row's flag text is compared with the checkbox in Y/N form; the log names the flag
        // and its new state.
        if (row->text(f.column) != yesNo(f.box->isChecked()))
            utils->logAction(kInventory,
                             tr("Update ") + description + QStringLiteral(" : ") + QLatin1String(f.name)
                                 + QLatin1Char(' ') + tr(f.box->isChecked() ? f.on : f.off),
                             QString(), '0');
    }

    // The next update compares with what this one wrote.
    CatalogueStore::Item written = source.read;
    bool found = false;
    // On success the next update compares with the stored row just read. On a failed read or a
    // missing item m_read is cleared, so the next update is refused until the form is filled
    // again.
    if (CatalogueStore::readItem(utils->db(), item.code, &written, &found, &failure) && found)
        m_read = FormSource{written, item, picture.label};
    else
        m_read.reset();
    // The picture, if changed, has now been written, so a later update writes it only after a new
    // choice.
    m_pictureChanged = false;

    // The row shows what was stored (codes and texts upper-cased), so that it finds the item again.
    CatalogueStore::ListRow listed;
    found = false;
    if (!CatalogueStore::listItem(utils->db(), item.code, &listed, &found, &failure)) {
        showFailure(failure);
        return;
    }
    if (!found) {
        selectTable(kInventory); // gone again at once: the list shows what is left
        return;
    }
    auto* const shown = static_cast<VendTableRow*>(row);
    // writeRow loads the listed values into the row. setPicture then puts the form's picture into
    // the shared icon cache under the row's code, so no decode is needed for it.
    writeRow(shown, listed);
    shown->setPicture(itemImage);
}

// Deletes the highlighted item after confirmation. Deletion is refused while any composition holds
// the item. A Missing outcome reloads the list, and a successful delete is logged and removed from
// the list.
void VendTable::deleteEntry()
{
    const QString caption = tr("Delete Entry");
    QTreeWidgetItem* row = currentRow();
    if (!row) {
        Prompt::warning(this, caption, tr("You must higlight an entry to delete"));
        return;
    }
    const QString description = row->text(DescriptionColumn);
    const QString code = row->text(CodeColumn);
    if (!Prompt::confirmed(this, caption,
                   tr("Confirm that you will delete the highlighted entry\n%1, Code %2\nfrom the system?")
                       .arg(description, code)))
        return;
    // The till would sell a composition without the item: it leaves its compositions first.
    CatalogueStore::Failure failure;
    QStringList compositions;
    // This check gives its message before anything is deleted. deleteItem can still report
    // HeldByCompositions with the list refilled, and the same message serves both cases.
    if (!CatalogueStore::compositionsHolding(utils->db(), code, &compositions, &failure)) {
        showFailure(failure);
        return;
    }
    // compositions is captured by reference, so the second call shows the list that deleteItem
    // filled.
    auto refuseHeld = [&] {
        Prompt::warning(this, caption,
                        tr("%1, Code %2 is part of the compositions:\n%3\nRemove it from them before deleting it.")
                            .arg(description, code, compositions.join(QLatin1Char('\n'))));
    };
    if (!compositions.isEmpty()) {
        refuseHeld();
        return;
    }
    CatalogueStore::Outcome outcome = CatalogueStore::Outcome::Done;
    if (!CatalogueStore::deleteItem(utils->db(), code, &outcome, &compositions, &failure)) {
        showFailure(failure);
        return;
    }
    if (outcome == CatalogueStore::Outcome::HeldByCompositions) {
        refuseHeld();
        return;
    }
    if (outcome == CatalogueStore::Outcome::Missing) {
        Prompt::warning(this, caption,
                        tr("%1, Code %2 is no longer in the catalogue: another station deleted it or changed its "
                           "code.\nNothing was deleted.")
                            .arg(description, code));
        selectTable(kInventory);
        return;
    }
    // Logged once deleted: a delete that found nothing or was refused deleted nothing.
    utils->logAction(kInventory, tr("Deleted %1").arg(description), QString(), '0');
    // The row is handed over only after the delete succeeded.
    listDeletedItem(row);
}

// Accepting the file dialog loads a picture. Cancelling it is the way to offer removal of the
// current one.
void VendTable::imageSelection()
{
    if (Prompt::exec(imageDialog) == QDialog::Accepted) {
        const QString file = imageDialog->selectedFiles().value(0);
        // An empty selection, or a file that refuseDatabaseFile turns down, leaves the picture
        // unchanged.
        if (file.isEmpty() || FileDialogs::refuseDatabaseFile(this, QStringLiteral("Kelvarin"), file))
            return;
        QImageReader reader(file);
        // The format is decided from the file's bytes rather than its extension.
        reader.setDecideFormatFromContent(true);
        const QImage picture = reader.read();
        if (picture.isNull()) {
            Prompt::warning(this, QStringLiteral("Kelvarin"), tr("The picture %1 could not be read").arg(file));
            return;
        }
        // The picture is scaled to fit 56×56 with its aspect kept: a 200×100 image becomes 56×28.
        itemImage = picture.scaled(56, 56, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        // Makes the next update write the picture even when the label is unchanged.
        m_pictureChanged = true;
        showImage();
        return;
    }
    if (Prompt::question(this, QStringLiteral("Kelvarin"), tr("Do you wish to remove the Touch Icon ?"),
                         {tr("&Yes"), tr("&No")}, 1, -1)
        == 0) {
        itemImage = QImage();
        m_pictureChanged = true;
        showImage();
    }
}

void VendTable::rankUp()
{
    moveRank(-1);
}

void VendTable::rankDown()
{
    moveRank(1);
}

// Swaps the ranks of the highlighted row and its neighbour; only the sign of direction matters.
void VendTable::moveRank(int direction)
{
    const QString caption = tr("Modify Entry");
    QTreeWidgetItem* row = currentRow();
    if (!row) {
        Prompt::warning(this, caption, tr("You must higlight an entry to modify"));
        return;
    }
    // The neighbour is the row shown above or below, so the swap follows the list's current order.
    QTreeWidgetItem* neighbour = direction < 0 ? ListView->itemAbove(row) : ListView->itemBelow(row);
    if (!neighbour) {
        Prompt::warning(this, caption,
                        direction < 0 ? tr("Selected item is already at top of ranking")
                                      : tr("Selected item is already at bottom of ranking"));
        return;
    }
    utils->logAction(tr("Inventory Ranking"), tr("Update %1").arg(row->text(DescriptionColumn)), QString(), '0');
    CatalogueStore::Failure failure;
    CatalogueStore::SwappedRanks swapped;
    // The two items are named by the codes their rows show.
    if (!CatalogueStore::swapRanks(utils->db(), row->text(CodeColumn), neighbour->text(CodeColumn), &failure,
                                   &swapped)) {
        showFailure(failure);
        return;
    }
    // found is false when either code no longer exists, and then the whole list is reloaded
    // instead.
    if (swapped.found)
        listSwappedRanks(row, neighbour, swapped);
    else
        selectTable(kInventory); // one of the two is gone: the list shows what is left

}

void VendTable::stockLevelFix()
{
    // The item shown is counted as it is stored: a code or description edited and not yet saved names
    // another item, or none.
    const QString code = m_read ? m_read->read.code : CodeEdit->text();
    double level = 0;
    // A false result leaves both the field and the row unchanged.
    if (!stockRecount(this, m_read ? m_read->read.description : DescriptionEdit->text(), code, &level))
        return;
    // The recounted level is written as a quantity with 2 decimals, in both the field and the row.
    const QString text = TypedNumber::write(level, TypedNumber::Kind::Quantity, 2);
    StockLevelEdit->setText(text);
    QTreeWidgetItem* row = ListView->currentItem();
    // The row is updated only when the current row still shows the recounted code; otherwise only
    // the field changes.
    if (row && row->text(CodeColumn) == code)
        row->setText(StockColumn, text);
}
