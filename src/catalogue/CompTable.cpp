// The compositions editor: the form, the list of compositions and the composition commands.
#include "catalogue/CompTable.h"

#include "catalogue/BackOfficeGui.h"
#include "catalogue/BackOfficeStore.h"
#include "core/Prompt.h"
#include "core/TypedNumber.h"
#include "core/Utility.h"
#include "core/ZqListItem.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSplitter>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Builds one of the three total fields: a right-aligned label that fills `box` through its own
// vertical layout. setAutoFillBackground makes the label paint the palette's Window colour behind
// its text; without it the label would show the group box's background. The box owns both the
// label and the layout, and the caller keeps the returned pointer to write totals into.
QLabel* totalLabel(QGroupBox* box, const char* objectName)
{
    auto* label = new QLabel(box);
    label->setObjectName(QLatin1String(objectName));
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label->setAutoFillBackground(true);
    // The palette is copied, changed and set back, so only this label's colours change.
    QPalette palette = label->palette();
    palette.setColor(QPalette::Window, QColor(0, 24, 202));
    palette.setColor(QPalette::WindowText, Qt::white);
    label->setPalette(palette);
    auto* layout = new QVBoxLayout(box);
    layout->addWidget(label);
    return label;
}

} // namespace

// buildForm must come before languageChange and the connections, since both dereference widget
// pointers that stay null until it runs. init comes last because it fills the lists and calls
// slots that use every widget.
CompTable::CompTable(QWidget* parent, const char* name, bool modal, Qt::WindowFlags fl)
    : QDialog(parent, fl)
{
    setObjectName(QLatin1String(name ? name : "CompTable"));
    setModal(modal);
    buildForm();
    languageChange();
    setMinimumSize(787, 571);

    // currentTextChanged also fires on setCurrentRow, so selecting a row by code loads its form
    // too. reloadCompositions blocks this signal while it refills the list.
    connect(compListBox, &QListWidget::currentTextChanged, this, &CompTable::compSelected);
    connect(TouchEdit, &QLineEdit::textChanged, this, &CompTable::touchLabelChanged);
    connect(toolButton2, &QToolButton::clicked, this, &CompTable::imageSelection);
    connect(PushButton1, &QPushButton::clicked, this, &CompTable::deleteComposition);
    connect(PushButton2, &QPushButton::clicked, this, &CompTable::newComposition);
    connect(PushButton3, &QPushButton::clicked, this, &CompTable::updateComposition);
    // itemClicked passes the row and the column; the lambda drops the column and passes only the
    // row to itemSelected.
    connect(compListView, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* row) { itemSelected(row); });
    // textActivated fires only when the user picks an entry, so the setCurrentIndex inside
    // departmentSelected does not call it again.
    connect(DepartmentComboBox, &QComboBox::textActivated, this, &CompTable::departmentSelected);
    connect(PushButton4, &QPushButton::clicked, this, &CompTable::deleteItem);
    connect(PushButton5, &QPushButton::clicked, this, &CompTable::newItem);
    connect(PushButton6, &QPushButton::clicked, this, &CompTable::updateItem);
    // EXIT closes the dialog with result 1.
    connect(PushButton8, &QPushButton::clicked, this, [this] { done(1); });

    init();
}

// Creates every widget with its object name and lays it out. The two outer group boxes become the
// splitter's halves. Every widget has a parent in the dialog, so the dialog owns them all.
void CompTable::buildForm()
{
    // Returns the same widget as a QWidget*, so each call site casts it back to the type it has
    // just created.
    auto named = [](QWidget* w, const char* objectName) {
        w->setObjectName(QLatin1String(objectName));
        return w;
    };
    // Buttons are built with autoDefault off, so none of them becomes the default button that
    // Return presses while a field has focus.
    auto button = [this, &named](const char* objectName) {
        auto* b = static_cast<QPushButton*>(named(new QPushButton(this), objectName));
        b->setAutoDefault(false);
        return b;
    };

    splitter = static_cast<QSplitter*>(named(new QSplitter(Qt::Horizontal, this), "splitter"));

    // Left half: the composition.
    GroupBox6 = static_cast<QGroupBox*>(named(new QGroupBox(splitter), "GroupBox6"));
    compListBox = static_cast<QListWidget*>(named(new QListWidget(GroupBox6), "compListBox"));
    compEdit = static_cast<QLineEdit*>(named(new QLineEdit(GroupBox6), "compEdit"));
    groupBox3 = static_cast<QGroupBox*>(named(new QGroupBox(GroupBox6), "groupBox3"));
    comboBox3 = static_cast<QComboBox*>(named(new QComboBox(groupBox3), "comboBox3"));
    (new QVBoxLayout(groupBox3))->addWidget(comboBox3);
    groupBox7 = static_cast<QGroupBox*>(named(new QGroupBox(GroupBox6), "groupBox7"));
    TouchEdit = static_cast<QLineEdit*>(named(new QLineEdit(groupBox7), "TouchEdit"));
    toolButton2 = static_cast<QToolButton*>(named(new QToolButton(groupBox7), "toolButton2"));
    // Makes room for a 56-pixel icon with the caption under it.
    toolButton2->setMinimumSize(84, 84);
    toolButton2->setIconSize(QSize(56, 56));
    toolButton2->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    auto* touchLayout = new QVBoxLayout(groupBox7);
    touchLayout->addWidget(TouchEdit);
    touchLayout->addWidget(toolButton2, 0, Qt::AlignCenter);
    groupBox4 = static_cast<QGroupBox*>(named(new QGroupBox(GroupBox6), "groupBox4"));
    totalEdit = totalLabel(groupBox4, "totalEdit");
    groupBox5 = static_cast<QGroupBox*>(named(new QGroupBox(GroupBox6), "groupBox5"));
    total1Edit = totalLabel(groupBox5, "total1Edit");
    groupBox6 = static_cast<QGroupBox*>(named(new QGroupBox(GroupBox6), "groupBox6"));
    total2Edit = totalLabel(groupBox6, "total2Edit");
    groupBox8 = static_cast<QGroupBox*>(named(new QGroupBox(GroupBox6), "groupBox8"));
    remarkEdit = static_cast<QLineEdit*>(named(new QLineEdit(groupBox8), "remarkEdit"));
    (new QVBoxLayout(groupBox8))->addWidget(remarkEdit);
    PushButton1 = button("PushButton1");
    PushButton2 = button("PushButton2");
    PushButton3 = button("PushButton3");
    // The list spans all six rows of column 0. The fields take columns 1 to 3, the three totals
    // one column each in row 3, and the buttons row 5.
    auto* left = new QGridLayout(GroupBox6);
    left->addWidget(compListBox, 0, 0, 6, 1);
    left->addWidget(compEdit, 0, 1, 1, 3);
    left->addWidget(groupBox3, 1, 1, 1, 3);
    left->addWidget(groupBox7, 2, 1, 1, 3);
    left->addWidget(groupBox4, 3, 1);
    left->addWidget(groupBox5, 3, 2);
    left->addWidget(groupBox6, 3, 3);
    left->addWidget(groupBox8, 4, 1, 1, 3);
    auto* compButtons = new QHBoxLayout;
    compButtons->addWidget(PushButton1);
    compButtons->addWidget(PushButton2);
    compButtons->addWidget(PushButton3);
    left->addLayout(compButtons, 5, 1, 1, 3);

    // Right half: the contents.
    GroupBox7 = static_cast<QGroupBox*>(named(new QGroupBox(splitter), "GroupBox7"));
    compListView = static_cast<QTreeWidget*>(named(new QTreeWidget(GroupBox7), "compListView"));
    TextLabel9_3 = static_cast<QLabel*>(named(new QLabel(GroupBox7), "TextLabel9_3"));
    DepartmentComboBox = static_cast<QComboBox*>(named(new QComboBox(GroupBox7), "DepartmentComboBox"));
    // Shows up to 20 departments before the list scrolls.
    DepartmentComboBox->setMaxVisibleItems(20);
    TextLabel9_3_2_2 = static_cast<QLabel*>(named(new QLabel(GroupBox7), "TextLabel9_3_2_2"));
    descComboBox = static_cast<QComboBox*>(named(new QComboBox(GroupBox7), "descComboBox"));
    TextLabel9_3_2 = static_cast<QLabel*>(named(new QLabel(GroupBox7), "TextLabel9_3_2"));
    quantityEdit = static_cast<QLineEdit*>(named(new QLineEdit(GroupBox7), "quantityEdit"));
    textLabel1 = static_cast<QLabel*>(named(new QLabel(GroupBox7), "textLabel1"));
    discountEdit = static_cast<QLineEdit*>(named(new QLineEdit(GroupBox7), "discountEdit"));
    checkBox1 = static_cast<QCheckBox*>(named(new QCheckBox(GroupBox7), "checkBox1"));
    // New contents rows start out discountable.
    checkBox1->setChecked(true);
    PushButton4 = button("PushButton4");
    PushButton5 = button("PushButton5");
    PushButton6 = button("PushButton6");
    auto* right = new QGridLayout(GroupBox7);
    // The contents tree spans row 0. The label and field pairs below it share the remaining
    // columns, with quantity and discount side by side in row 3.
    right->addWidget(compListView, 0, 0, 1, 4);
    right->addWidget(TextLabel9_3, 1, 0);
    right->addWidget(DepartmentComboBox, 1, 1, 1, 3);
    right->addWidget(TextLabel9_3_2_2, 2, 0);
    right->addWidget(descComboBox, 2, 1, 1, 3);
    right->addWidget(TextLabel9_3_2, 3, 0);
    right->addWidget(quantityEdit, 3, 1);
    right->addWidget(textLabel1, 3, 2);
    right->addWidget(discountEdit, 3, 3);
    right->addWidget(checkBox1, 4, 1);
    auto* itemButtons = new QHBoxLayout;
    itemButtons->addWidget(PushButton4);
    itemButtons->addWidget(PushButton5);
    itemButtons->addWidget(PushButton6);
    right->addLayout(itemButtons, 5, 0, 1, 4);

    PushButton8 = button("PushButton8");
    // The splitter sits above, with EXIT alone and right-aligned below it.
    auto* main = new QVBoxLayout(this);
    main->addWidget(splitter);
    main->addWidget(PushButton8, 0, Qt::AlignRight);
}

// Sets every visible text through tr, apart from building the widgets. The header order fixes the
// column indexes the rest of the class uses: 0 quantity, 1 description, 2 discount, 3 the
// discountable flag, 4 code, 6 to 8 the line amounts at base, tier 1 and tier 2, and 9 department.
void CompTable::languageChange()
{
    setWindowTitle(tr("Kelvarin Composition Manager"));
    GroupBox6->setTitle(tr("Composition"));
    groupBox3->setTitle(tr("Department"));
    groupBox7->setTitle(tr("Touch Button"));
    groupBox4->setTitle(tr("Base Total"));
    groupBox5->setTitle(tr("Tier1 Total"));
    groupBox6->setTitle(tr("Tier2 Total"));
    groupBox8->setTitle(tr("Remark"));
    PushButton1->setText(tr("Delete"));
    PushButton2->setText(tr("New"));
    PushButton3->setText(tr("Update"));
    GroupBox7->setTitle(tr("Composition Items"));
    compListView->setHeaderLabels({tr("Quantity"), tr("Description"), tr("Discount"), tr("Disc."), tr("Code"),
                                   tr("Unit Price"), tr("Price"), tr("Tier1 Price"), tr("Tier2 Price"),
                                   tr("Department")});
    TextLabel9_3->setText(tr("Department"));
    TextLabel9_3_2_2->setText(tr("Description"));
    TextLabel9_3_2->setText(tr("Quantity"));
    textLabel1->setText(tr("Discount"));
    checkBox1->setText(tr("Discountable"));
    PushButton4->setText(tr("Delete"));
    PushButton5->setText(tr("New"));
    PushButton6->setText(tr("Update"));
    PushButton8->setText(tr("EXIT"));
}

// Styles the buttons, prepares the contents view, shows zero totals and the default quantity 1 and
// discount 0, fills both department boxes, then loads the compositions.
void CompTable::init()
{
    BackOfficeGui::styleButton(PushButton1, 0);
    BackOfficeGui::styleButton(PushButton4, 0);
    BackOfficeGui::styleButton(PushButton2, 1);
    BackOfficeGui::styleButton(PushButton5, 1);
    BackOfficeGui::styleButton(PushButton3, 5);
    BackOfficeGui::styleButton(PushButton6, 5);
    BackOfficeGui::styleButton(PushButton8, -1);
    // The item commands act on the one current row.
    compListView->setSelectionMode(QAbstractItemView::SingleSelection);
    // With sorting off, rows stay in the order compSelected creates them.
    compListView->setSortingEnabled(false);
    compListView->setAllColumnsShowFocus(true);
    compListView->setRootIsDecorated(false);
    totalEdit->setText(utils->numStr(0, 2));
    total1Edit->setText(utils->numStr(0, 2));
    total2Edit->setText(utils->numStr(0, 2));
    quantityEdit->setText(QStringLiteral("1"));
    discountEdit->setText(QStringLiteral("0"));

    QStringList departments;
    // When the read fails, both department boxes stay as they are.
    if (BackOffice::departmentNames(&departments)) {
        DepartmentComboBox->clear();
        DepartmentComboBox->addItems(departments);
        comboBox3->addItems(departments);
    }
    // Called directly because setCurrentIndex does not emit textActivated. Without this call the
    // description box would stay empty until the user picked a department.
    if (DepartmentComboBox->count() > 0) {
        DepartmentComboBox->setCurrentIndex(0);
        departmentSelected(DepartmentComboBox->currentText());
    }
    reloadCompositions();
}

// Refills the list from the database, makes the first row current and shows it. When the read
// fails, the list is left as it was.
void CompTable::reloadCompositions()
{
    QStringList names;
    if (!BackOffice::compositionNames(&names))
        return;
    {
        // While blocked, clear, addItems and setCurrentRow do not call compSelected for each
        // passing current row. compSelected then runs once, after the block, for the final row.
        const QSignalBlocker block(compListBox);
        compListBox->clear();
        compListBox->addItems(names);
        if (compListBox->count() > 0)
            compListBox->setCurrentRow(0);
    }
    // An empty list passes an empty name, which clears the name field.
    compSelected(compListBox->currentItem() ? compListBox->currentItem()->text() : QString());
}

// Looks the code up by the current row's text each time, so the code comes from the database
// rather than from the dialog. Returns true with 0 when no row is current, and false only when the
// lookup fails.
bool CompTable::currentCode(int* code)
{
    *code = 0;
    QListWidgetItem* current = compListBox->currentItem();
    if (!current)
        return true;
    BackOffice::Composition row;
    bool found = false;
    if (!BackOffice::findComposition(current->text(), &row, &found))
        return false;
    *code = row.code;
    return true;
}

// Fills the form for the composition named: name field, department, remark, touch caption and
// picture, then its contents and the three totals. Each database read that fails ends the load at
// that point, so the parts after it keep what was shown before.
void CompTable::compSelected(const QString& name)
{
    // The name is written before the lookup, so it shows even when the lookup fails.
    compEdit->setText(name);
    BackOffice::Composition row;
    bool found = false;
    if (!BackOffice::findComposition(name, &row, &found))
        return;
    // A department missing from the box leaves the box on its previous entry.
    const int comboIndex = comboBox3->findText(row.department);
    if (comboIndex >= 0)
        comboBox3->setCurrentIndex(comboIndex);
    remarkEdit->setText(row.remark);

    QString label;
    QByteArray stored;
    bool pictured = false;
    if (!BackOffice::compositionPicture(row.code, &label, &stored, &pictured))
        return;
    // A composition without its Images row (every new one) shows no caption and no picture, so that
    // the next Update does not store the previous composition's on it.
    TouchEdit->setText(pictured ? label : QString());
    compositionImage = pictured ? BackOfficeGui::decodeTouchPicture(stored) : QImage();
    BackOfficeGui::showPicture(toolButton2, compositionImage);
    // The button caption follows the field. Setting TouchEdit also calls touchLabelChanged, which
    // does the same.
    toolButton2->setText(TouchEdit->text());

    QList<BackOffice::CompositionItem> items;
    if (!BackOffice::compositionItems(row.code, &items))
        return;
    // The contents are cleared only once every read has succeeded.
    compListView->clear();
    double totals[3] = {0, 0, 0};
    // `last` tracks the row just created, so each new row is created after it.
    QTreeWidgetItem* last = nullptr;
    for (const BackOffice::CompositionItem& item : items) {
        auto* line = last ? new ZqListItem(compListView, last) : new ZqListItem(compListView);
        // Written as the program writes figures, so the fields they are loaded into read them back.
        line->setText(0, TypedNumber::write(item.quantity, TypedNumber::Kind::Quantity, kAmountDecimals));
        line->setText(1, item.description);
        line->setText(2, TypedNumber::write(item.discount, TypedNumber::Kind::Percent, kAmountDecimals));
        line->setTextAlignment(2, Qt::AlignRight | Qt::AlignVCenter);
        line->setText(3, item.discountable);
        line->setTextAlignment(3, Qt::AlignCenter);
        line->setText(4, item.code);
        // For each price (base, tier 1, tier 2) the line amount is price times quantity, less the
        // discount percent. For example, price 2.50, quantity 4 and discount 10 give 10.00 - 1.00
        // = 9.00, shown in column 6 + i.
        for (int i = 0; i < 3; ++i) {
            double amount = item.prices[i] * item.quantity;
            amount -= item.discount * amount / 100;
            line->setText(6 + i, utils->numStr(amount, 2));
            line->setTextAlignment(6 + i, Qt::AlignRight | Qt::AlignVCenter);
            // Totals add the unrounded amounts, so a total can differ by cents from the sum of the
            // shown lines. For example, three lines of 0.333 each show 0.33, yet their total shows
            // 1.00.
            totals[i] += amount;
        }
        line->setText(9, item.department);
        last = line;
    }
    totalEdit->setText(utils->numStr(totals[0], 2));
    total1Edit->setText(utils->numStr(totals[1], 2));
    total2Edit->setText(utils->numStr(totals[2], 2));
}

// Keeps the button caption in step with each keystroke.
void CompTable::touchLabelChanged(const QString& text)
{
    toolButton2->setText(text);
}

// A chosen file replaces the picture. A cancelled choice, which gives an empty path, instead
// offers to remove the icon, and only the first answer (Yes) clears it. Either way the picture is
// stored only by Update.
void CompTable::imageSelection()
{
    const QString file = BackOfficeGui::choosePicture(this);
    if (!file.isEmpty()) {
        compositionImage = BackOfficeGui::loadTouchPicture(file);
        BackOfficeGui::showPicture(toolButton2, compositionImage);
        return;
    }
    if (Prompt::question(this, tr("Kelvarin"), tr("Do you wish to remove the Touch Icon ?"),
                         {tr("&Yes"), tr("&No")}, 1, -1)
        == 0) {
        compositionImage = QImage();
        BackOfficeGui::showPicture(toolButton2, compositionImage);
    }
}

// Asks for a name; a cancelled prompt or an empty name stops with a message. The composition is
// added with the form's current department and remark only. Its caption and picture are written
// later, by Update.
void CompTable::newComposition()
{
    bool ok = false;
    const QString name = Prompt::getText(nullptr, tr("New Composition"), tr("Enter the new Composition name"),
                                         QLineEdit::Normal, QString(), &ok);
    if (!ok || name.isEmpty()) {
        Prompt::information(this, tr("New Composition"), tr("Operation cancelled"));
        return;
    }
    if (!BackOffice::addComposition(name, comboBox3->currentText(), remarkEdit->text()))
        return;
    // After the reload makes the first row current, selecting the last row, with signals not
    // blocked here, shows that row through compSelected.
    reloadCompositions();
    if (compListBox->count() > 0)
        compListBox->setCurrentRow(compListBox->count() - 1);
}

// Asks for confirmation, worded as a rename when the name field differs from the selected row.
// Then writes name, department, remark, caption and encoded picture over the selected composition.
void CompTable::updateComposition()
{
    QListWidgetItem* current = compListBox->currentItem();
    if (!current)
        return;
    const QString oldName = current->text();
    const QString newName = compEdit->text();
    const QString question = newName == oldName
                                 ? tr("Confirm that you wish to update Composition '%1'").arg(oldName)
                                 : tr("Confirm that you wish to rename the Composition '%1' to '%2'").arg(oldName,
                                                                                                          newName);
    if (!Prompt::confirmed(this, tr("Update Composition"), question))
        return;
    // The code is looked up by the selected row's old name, which must still be stored. That is
    // why the lookup runs before the update writes the new name.
    int code = 0;
    if (!currentCode(&code))
        return;
    if (!BackOffice::updateComposition(code, newName, comboBox3->currentText(), remarkEdit->text(),
                                       TouchEdit->text(), utils->encodeImage(compositionImage, 32)))
        return;
    reloadCompositions();
}

// After confirmation, deletes the selected composition by its looked-up code. The reload then
// selects the first remaining row.
void CompTable::deleteComposition()
{
    QListWidgetItem* current = compListBox->currentItem();
    if (!current)
        return;
    if (!Prompt::confirmed(
            this, tr("Delete Composition"),
            tr("Confirm that you wish to delete the Ciomposition  '%1' from the system").arg(current->text())))
        return;
    int code = 0;
    if (!currentCode(&code))
        return;
    if (!BackOffice::deleteComposition(code))
        return;
    reloadCompositions();
}
