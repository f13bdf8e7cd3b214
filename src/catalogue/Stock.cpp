// The receive-stock dialog, and the stock-level recount's question.
#include "catalogue/Stock.h"

#include "catalogue/BackOfficeGui.h"
#include "catalogue/BackOfficeStore.h"
#include "core/FieldCheck.h"
#include "core/Prompt.h"
#include "core/Utility.h"
#include "core/ZqListItem.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTextEdit>
#include <QTreeWidget>

// The single program-wide flag starts false.
bool Stock::lad = false;

namespace {

// Indexes of listView1's columns, from Qty at 0 to Code at 8. addItem() writes rows and ok() and
// removeItem() read them by these.
enum Column { Qty, Unit, Item, SupplierColumn, Adjustment, Price, Markup, Cost, Code };

// What the columns a received line feeds hold: Inventory's and StockTraceItem's, the narrower of the
// two where they differ (a markup of DECIMAL(10,6) in the trace, a cost of DECIMAL(10,3)).
constexpr int kQuantityDecimals = 3;
constexpr int kPriceDecimals = 2;
constexpr int kMarkupDecimals = 4;
constexpr int kCostDecimals = 2;
// The upper bounds addItem() passes to FieldCheck for the markup and the cost.
constexpr double kMaxMarkup = 9999.9999;
constexpr double kMaxCost = 9999999.99;
// The notes limit that ok() checks before posting.
constexpr int kNotesWidth = 255;

// A figure of a listed line: the list holds only what the program wrote there, so it reads back.
double listed(const QString& text, TypedNumber::Kind kind, int decimals)
{
    // Only the value field of the read is returned. The text was made by TypedNumber::write with
    // the same kind and decimals in addItem().
    return TypedNumber::read(text, kind, QString(), true, decimals).value;
}

} // namespace

// m_view is also set by the right to adjust. For example, adjustPrices true with viewPrices false
// shows the prices and makes them editable.
Stock::Stock(bool adjustPrices, bool viewPrices, QWidget* parent, const char* name)
    : StockGui(parent, name ? name : "Stock")
    , m_adjust(adjustPrices)
    , m_view(viewPrices || adjustPrices)
{
    BackOfficeGui::styleButton(pushButton1, 7);
    BackOfficeGui::styleButton(pushButton2, 0);

    // Prices are seen only with a right to see them, and changed only with the right to change them.
    for (QWidget* w : {static_cast<QWidget*>(costEdit), static_cast<QWidget*>(textLabel1_3),
                       static_cast<QWidget*>(priceEdit), static_cast<QWidget*>(textLabel3_2)})
        w->setVisible(m_view);
    markUpEdit->setVisible(m_adjust);
    textLabel2_2->setVisible(m_adjust);
    checkBox2->setVisible(m_adjust);
    // checkBox2 starts checked only for users who may adjust, and ok() also ignores it without
    // that right.
    checkBox2->setEnabled(m_adjust);
    checkBox2->setChecked(m_adjust);
    for (QLineEdit* e : {costEdit, markUpEdit, priceEdit})
        e->setReadOnly(!m_adjust);
    // Price, markup and cost columns follow the view right. Markup is then hidden again without
    // the adjust right, so a view-only user sees price and cost but never markup.
    for (int column : {int(Price), int(Markup), int(Cost)})
        listView1->setColumnHidden(column, !m_view);
    listView1->setColumnHidden(Markup, !m_adjust);

    QStringList suppliers;
    if (BackOffice::supplierNames(&suppliers))
        SupplierComboBox->addItems(suppliers);
    // Nothing can be added until loadDetails() finds an item.
    validated = false;
    QuantityEdit->setText(QStringLiteral("1"));
    ItemComboBox->clear();

    // Return in the item combo's editor runs itemReturnPressed() with the typed text.
    connect(ItemComboBox->lineEdit(), &QLineEdit::returnPressed, this, &Stock::itemReturnPressed);
}

void Stock::itemReturnPressed()
{
    const QString text = ItemComboBox->currentText();
    // An empty item box sends the user straight on to the quantity.
    if (text.isEmpty()) {
        QuantityEdit->setFocus();
        QuantityEdit->selectAll();
        return;
    }
    itemSelected(text);
}

void Stock::itemSelected(const QString&)
{
    // When the typed text, upper-cased, differs from the current entry (or there is no entry), the
    // text is a new search. Otherwise the current entry is confirmed.
    const QString typed = ItemComboBox->currentText().toUpper();
    const int index = ItemComboBox->currentIndex();
    const QString entry = index >= 0 ? ItemComboBox->itemText(index).toUpper() : QString();
    if (typed != entry || index < 0) {
        QList<BackOffice::ItemMatch> matches;
        bool exact = false;
        if (!BackOffice::findStockItems(typed, &matches, &exact))
            return;
        // An exact match only sets `lad`. The next confirmation of the entry then moves focus to
        // the quantity.
        if (exact)
            lad = true;
        // The combo and itemCodes are rebuilt together, so entry i still maps to itemCodes[i].
        ItemComboBox->clear();
        ItemComboBox->clearEditText();
        itemCodes.clear();
        for (const BackOffice::ItemMatch& m : matches) {
            ItemComboBox->addItem(m.description);
            itemCodes << m.code;
        }
        // With no matches the current index stays -1. QStringList::value(-1) then gives an empty
        // code, and the lookup clears the fields.
        if (!matches.isEmpty())
            ItemComboBox->setCurrentIndex(0);
        loadDetails();
        return;
    }
    // `lad` is read and cleared before loading, so one exact match moves focus at most once.
    const bool moveOn = lad;
    lad = false;
    loadDetails();
    if (moveOn) {
        QuantityEdit->setFocus();
        QuantityEdit->selectAll();
    }
}

void Stock::loadDetails()
{
    const QString code = itemCodes.value(ItemComboBox->currentIndex());
    BackOffice::StockDetails details;
    bool found = false;
    // If the database read fails, the fields and `validated` keep their previous values.
    if (!BackOffice::stockDetails(code, &details, &found))
        return;
    unitsLabel->setText(details.unit);
    // Shown in the held locale, as every field of the dialog is read back.
    const auto shown = [found](const QString& stored, TypedNumber::Kind kind, int decimals) {
        // An unknown code empties the figure fields rather than showing zeros.
        return found ? TypedNumber::write(stored.toDouble(), kind, decimals) : QString();
    };
    QuantityEdit->setText(shown(details.onOrder, TypedNumber::Kind::Quantity, kQuantityDecimals));
    priceEdit->setText(shown(details.price, TypedNumber::Kind::Money, kPriceDecimals));
    markUpEdit->setText(shown(details.markup, TypedNumber::Kind::Rate, kMarkupDecimals));
    costEdit->setText(shown(details.cost, TypedNumber::Kind::Money, kCostDecimals));
    codeLabel->setText(code);
    selectSupplier(details.supplier);
    // addItem() refuses any line whose item this lookup did not find.
    validated = found;
}

void Stock::selectSupplier(const QString& supplier)
{
    // An exact, case-sensitive match is needed. An unknown supplier leaves the combo's current
    // choice unchanged.
    const int index = SupplierComboBox->findText(supplier, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (index >= 0)
        SupplierComboBox->setCurrentIndex(index);
}

void Stock::addItem()
{
    if (ItemComboBox->currentText().isEmpty()) {
        Prompt::warning(this, tr("Receive Stock"), tr("No valid items to receieve."));
        return;
    }
    if (!validated) {
        Prompt::warning(this, tr("Kelvarin - Receive Stock"),
                        tr("You have not validated this item\nYou can not receive unknown stock\n\n"));
        return;
    }
    // Each read by the one rule of typed numbers and within what its column holds (a bar code
    // scanned into the quantity, say). A quantity below 0 is for an adjustment only (below).
    using Kind = TypedNumber::Kind;
    double quantity = 0;
    double price = 0;
    double markup = 0;
    double cost = 0;
    if (!FieldCheck::readAll(
            this, tr("Kelvarin - Receive Stock"),
            {{QuantityEdit, tr("The quantity"), Kind::Quantity, kQuantityDecimals, FieldCheck::kMaxQuantity, &quantity,
              true},
             {priceEdit, tr("The price"), Kind::Money, kPriceDecimals, FieldCheck::kMaxMoney, &price},
             {markUpEdit, tr("The markup"), Kind::Rate, kMarkupDecimals, kMaxMarkup, &markup},
             {costEdit, tr("The cost"), Kind::Money, kCostDecimals, kMaxCost, &cost}}))
        return;
    // For example, a quantity of 0 or -2 is accepted only with adjustCheckBox checked.
    if (quantity <= 0 && !adjustCheckBox->isChecked()) {
        Prompt::warning(this, tr("Kelvarin - Receive Stock"),
                        tr("Check your quantity, zero or negative values are not accpted.\n"));
        return;
    }
    // The next line needs a fresh item lookup before it can be added.
    validated = false;

    QTreeWidgetItem* current = listView1->currentItem();
    // The new row goes after the current row, so lines can be inserted in the middle of the list.
    auto* row = current ? new ZqListItem(listView1, current) : new ZqListItem(listView1);
    // The list keeps the figures as read, written as the program writes them, so that the delivery
    // books exactly what was checked here.
    row->setText(Qty, TypedNumber::write(quantity, Kind::Quantity, kQuantityDecimals));
    row->setText(Unit, unitsLabel->text());
    row->setText(Item, ItemComboBox->currentText().toUpper());
    row->setText(SupplierColumn, SupplierComboBox->currentText());
    row->setText(Adjustment, adjustCheckBox->isChecked() ? QStringLiteral("Y") : QStringLiteral("N"));
    row->setText(Price, TypedNumber::write(price, Kind::Money, kPriceDecimals));
    row->setText(Markup, TypedNumber::write(markup, Kind::Rate, kMarkupDecimals));
    row->setText(Cost, TypedNumber::write(cost, Kind::Money, kCostDecimals));
    row->setText(Code, codeLabel->text());
    listView1->setCurrentItem(row);
    row->setSelected(true);
    listView1->scrollToItem(row);

    // Resets the editors for the next line, with the quantity back to 1 and adjustment off.
    ItemComboBox->clear();
    ItemComboBox->clearEditText();
    QuantityEdit->setText(QStringLiteral("1"));
    adjustCheckBox->setChecked(false);
    priceEdit->clear();
    markUpEdit->clear();
    costEdit->clear();
    codeLabel->clear();
    ItemComboBox->setFocus();
}

// Takes the current line back into the editors so it can be corrected and added again, then
// deletes it from the list.
void Stock::removeItem()
{
    QTreeWidgetItem* row = listView1->currentItem();
    if (!row) {
        Prompt::warning(this, tr("Receive Stock"), tr("The recieved stock list is empty"));
        return;
    }
    QuantityEdit->setText(row->text(Qty));
    unitsLabel->setText(row->text(Unit));
    ItemComboBox->clear();
    ItemComboBox->addItem(row->text(Item));
    // A single code matches the single combo entry at index 0.
    itemCodes = QStringList{row->text(Code)};
    ItemComboBox->setCurrentIndex(0);
    // Because the entry now equals the typed text, this reloads the item from the database and
    // sets `validated`. The lines below then put the row's own figures back over the reloaded
    // ones.
    itemSelected(QString());
    adjustCheckBox->setChecked(row->text(Adjustment) == QLatin1String("Y"));
    priceEdit->setText(row->text(Price));
    markUpEdit->setText(row->text(Markup));
    costEdit->setText(row->text(Cost));
    codeLabel->setText(row->text(Code));
    selectSupplier(row->text(SupplierColumn));

    // The index is taken before the delete. The row above becomes current, or the new first row
    // when row 0 was removed.
    const int index = listView1->indexOfTopLevelItem(row);
    delete row;
    QTreeWidgetItem* next = listView1->topLevelItem(index > 0 ? index - 1 : 0);
    if (next) {
        listView1->setCurrentItem(next);
        next->setSelected(true);
        listView1->scrollToItem(next);
    } else {
        itemSelected(QString());
    }
}

void Stock::cancel()
{
    // A prompt appears only when lines exist. Answer 0 (Yes) abandons them; any other answer keeps
    // the dialog open.
    if (listView1->topLevelItemCount() > 0
        && Prompt::warning(this, tr("Kelvarin - Receive Stock"),
                           tr("You have not processed this stock\nDo you want to abandon recieving stock ?"),
                           {tr("Yes"), tr("No")}, 0, 1)
               != 0)
        return;
    done(1);
}

void Stock::ok()
{
    if (listView1->topLevelItemCount() == 0) {
        Prompt::warning(this, tr("Receive Stock"), tr("The recieved stock list is empty"));
        return;
    }
    const QString notes = textEdit1->toPlainText();
    // tooLong() returns an empty string when the notes fit within kNotesWidth.
    const QString tooLong = FieldCheck::tooLong(tr("The notes"), notes, kNotesWidth, true);
    if (!tooLong.isEmpty()) {
        Prompt::warning(this, tr("Kelvarin - Receive Stock"), tooLong);
        return;
    }
    QList<BackOffice::StockLine> lines;
    // Every line is read back from the list's text in list order, not from the editors.
    for (int i = 0; i < listView1->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* row = listView1->topLevelItem(i);
        BackOffice::StockLine line;
        line.quantity = listed(row->text(Qty), TypedNumber::Kind::Quantity, kQuantityDecimals);
        line.unit = row->text(Unit);
        line.description = row->text(Item);
        line.supplier = row->text(SupplierColumn);
        line.adjustment = row->text(Adjustment) == QLatin1String("Y");
        line.price = listed(row->text(Price), TypedNumber::Kind::Money, kPriceDecimals);
        line.markup = listed(row->text(Markup), TypedNumber::Kind::Rate, kMarkupDecimals);
        line.cost = listed(row->text(Cost), TypedNumber::Kind::Money, kCostDecimals);
        line.code = row->text(Code);
        lines << line;
    }
    // One press posts once: the button stays off while the delivery is written.
    pushButton1->setEnabled(false);
    int trace = 0;
    // Price recalculation is requested only when the user holds the adjust right and checkBox2 is
    // checked.
    const bool posted = BackOffice::receiveStock(utils->user, notes, lines,
                                                 m_adjust && checkBox2->isChecked(), &trace);
    pushButton1->setEnabled(true);
    // On failure the dialog stays open with its lines, so Process can be pressed again.
    if (posted)
        done(0);
}

bool stockRecount(QWidget* parent, const QString& description, const QString& code, double* level)
{
    // Any answer other than 0 (Yes) counts as declining, and nothing is read or written.
    if (Prompt::question(parent, QObject::tr("Kelvarin"),
                         QObject::tr("Confirm that you wish to update the stock levels based on stock receieved "
                                     "and dispensed ?"),
                         {QObject::tr("&Yes"), QObject::tr("&No")}, 1, -1)
        != 0)
        return false;
    bool found = false;
    if (!BackOffice::recountStockLevel(description, code, level, &found))
        return false;
    // An item missing from the catalogue is reported to the user and returns false, as the header
    // comment describes.
    if (!found)
        Prompt::warning(parent, QObject::tr("Kelvarin"),
                        QObject::tr("%1, Code %2 is not in the catalogue.\nNo stock level was written.")
                            .arg(description.toUpper(), code));
    return found;
}
