// The departments editor.
#include "catalogue/DepTable.h"

#include "catalogue/BackOfficeGui.h"
#include "catalogue/BackOfficeStore.h"
#include "core/Prompt.h"
#include "core/Utility.h"
#include "core/ZqListItem.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QSpacerItem>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>


namespace {

// A blue disc with a white arrow pointing up or down, 16 x 16.
QPixmap arrowPixmap(bool up)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(30, 80, 200));
    p.drawEllipse(0, 0, 16, 16);
    p.setBrush(Qt::white);
    const QPolygon arrow = up ? QPolygon({{8, 3}, {13, 10}, {3, 10}}) : QPolygon({{8, 13}, {13, 6}, {3, 6}});
    p.drawPolygon(arrow);
    return pixmap;
}

} // namespace

// Builds every child widget, lays them out on a five-row grid, connects the buttons and the list,
// and only then calls init(), which styles the buttons and fills the list.
DepTable::DepTable(QWidget* parent, const char* name, bool modal, Qt::WindowFlags fl)
    : QDialog(parent, fl)
{
    // A null name falls back to "DepTable", so the dialog always has an object name.
    setObjectName(QLatin1String(name ? name : "DepTable"));
    setModal(modal);

    textLabel4 = new QLabel(this);
    textLabel4->setObjectName(QStringLiteral("textLabel4"));
    textLabel4->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    DepartmentEdit = new QLineEdit(this);
    DepartmentEdit->setObjectName(QStringLiteral("DepartmentEdit"));
    // The editor refuses typing past 25 characters. Text set from code, such as a selected row's
    // name, is not cut to this length.
    DepartmentEdit->setMaxLength(25);
    checkBox1 = new QCheckBox(this);
    checkBox1->setObjectName(QStringLiteral("checkBox1"));
    checkBox2 = new QCheckBox(this);
    checkBox2->setObjectName(QStringLiteral("checkBox2"));
    toolButton2 = new QToolButton(this);
    toolButton2->setObjectName(QStringLiteral("toolButton2"));
    toolButton2->setMinimumSize(84, 84);
    toolButton2->setIconSize(QSize(56, 56));
    toolButton2->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);

    // With autoDefault off, none of these push buttons becomes the dialog's default button when it
    // takes focus. Pressing Return in the department editor then does not fire Delete or New.
    auto makeButton = [this](const char* objectName) {
        auto* b = new QPushButton(this);
        b->setObjectName(QLatin1String(objectName));
        b->setAutoDefault(false);
        return b;
    };
    DeleteButton = makeButton("DeleteButton");
    NewButton = makeButton("NewButton");
    UpdateButton = makeButton("UpdateButton");
    pushButton6 = makeButton("pushButton6");
    pushButton7 = makeButton("pushButton7");
    ClearButton = makeButton("ClearButton");
    CloseButton = makeButton("CloseButton");
    // The up and down arrow pixmaps are kept as members and drawn once, here.
    upPixmap = arrowPixmap(true);
    downPixmap = arrowPixmap(false);
    pushButton6->setIcon(QIcon(upPixmap));
    pushButton7->setIcon(QIcon(downPixmap));

    ListView = new QTreeWidget(this);
    ListView->setObjectName(QStringLiteral("ListView"));
    ListView->setRootIsDecorated(false);
    ListView->setAllColumnsShowFocus(true);
    ListView->setIconSize(QSize(42, 42));
    ListView->header()->setSortIndicatorShown(true);
    // Headers that can't be clicked keep the list in the rank order set by init() and refresh().
    // The user cannot re-sort it by name.
    ListView->header()->setSectionsClickable(false);

    layout = new QGridLayout(this);
    layout->setObjectName(QStringLiteral("DepTableLayout"));
    layout->addWidget(textLabel4, 0, 0);
    layout->addWidget(DepartmentEdit, 0, 1);
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(DeleteButton);
    buttons->addWidget(NewButton);
    buttons->addWidget(UpdateButton);
    auto* ranks = new QHBoxLayout;
    ranks->addWidget(pushButton6);
    ranks->addWidget(pushButton7);
    buttons->addLayout(ranks);
    // The button column sits in grid column 2 and spans rows 0 to 2, beside the label, the two
    // check boxes and the picture button.
    layout->addLayout(buttons, 0, 2, 3, 1);
    layout->addWidget(checkBox1, 1, 0, 1, 1);
    layout->addWidget(checkBox2, 2, 0, 1, 1);
    layout->addWidget(toolButton2, 1, 1, 2, 1, Qt::AlignCenter);
    layout->addWidget(ListView, 3, 0, 1, 3);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(ClearButton);
    bottom->addItem(new QSpacerItem(20, 10, QSizePolicy::Expanding, QSizePolicy::Minimum));
    bottom->addWidget(CloseButton);
    layout->addLayout(bottom, 4, 0, 1, 3);

    languageChange();
    setMinimumSize(386, 367);

    connect(toolButton2, &QToolButton::clicked, this, &DepTable::imageSelection);
    connect(DeleteButton, &QPushButton::clicked, this, &DepTable::deleteEntry);
    connect(NewButton, &QPushButton::clicked, this, &DepTable::newEntry);
    connect(UpdateButton, &QPushButton::clicked, this, &DepTable::updateEntry);
    connect(pushButton6, &QPushButton::clicked, this, &DepTable::rankUp);
    connect(pushButton7, &QPushButton::clicked, this, &DepTable::rankDown);
    // itemSelectionChanged carries no item, so the lambda passes the current item. itemSelected()
    // then ignores it unless it is also selected, which filters out deselections.
    connect(ListView, &QTreeWidget::itemSelectionChanged, this, [this] { itemSelected(ListView->currentItem()); });
    connect(ClearButton, &QPushButton::clicked, this, &DepTable::clear);
    connect(CloseButton, &QPushButton::clicked, this, &DepTable::close);

    // init() must run after the widgets exist, because it styles them and calls refresh(), which
    // fills ListView.
    init();
}

void DepTable::languageChange()
{
    setWindowTitle(tr("Kelvarin - Department Management"));
    textLabel4->setText(tr("Department"));
    checkBox1->setText(tr("Printer 1"));
    checkBox2->setText(tr("Printer 2"));
    DeleteButton->setText(tr("Delete"));
    NewButton->setText(tr("New"));
    UpdateButton->setText(tr("Update"));
    ClearButton->setText(tr("CLEAR"));
    CloseButton->setText(tr("Close"));
    ListView->setHeaderLabels({tr("Department"), tr("Icon"), tr("Rank"), tr("Printer 1"), tr("Printer 2")});
}

void DepTable::init()
{
    BackOfficeGui::styleButton(ClearButton, 0);
    BackOfficeGui::styleButton(DeleteButton, 0);
    BackOfficeGui::styleButton(NewButton, 1);
    BackOfficeGui::styleButton(UpdateButton, 5);
    BackOfficeGui::styleButton(CloseButton, -1);
    // Rank is column 2. The same column is sorted again after each refresh().
    ListView->sortByColumn(2, Qt::AscendingOrder);
    refresh();
}

// Takes the current row's name before clear() destroys the item. Only the name is kept, not the
// pointer.
void DepTable::refresh()
{
    QTreeWidgetItem* current = ListView->currentItem();
    const QString remembered = current ? current->text(0) : QString();

    // The blocker lasts to the end of the method. Clearing, refilling and restoring the current
    // row therefore never run itemSelected(), so the edit fields keep what the user had there.
    const QSignalBlocker block(ListView);
    ListView->clear();
    QList<BackOffice::Department> rows;
    // If the database read fails, the list is left empty and no row is made current.
    if (!BackOffice::departments(&rows))
        return;
    QTreeWidgetItem* last = nullptr;
    for (const BackOffice::Department& d : rows) {
        // Each new row goes after the previous one, so the rows keep the order the store returned
        // until sortItems() below.
        auto* row = last ? new ZqListItem(ListView, last) : new ZqListItem(ListView);
        row->setText(0, d.name);
        // A department whose stored picture decodes to a null image gets no icon. The image is
        // scaled to the list's 42 x 42 icon size, keeping its aspect ratio.
        const QImage picture = BackOfficeGui::decodeTouchPicture(d.image);
        if (!picture.isNull())
            row->setIcon(1, QIcon(QPixmap::fromImage(
                                picture.scaled(42, 42, Qt::KeepAspectRatio, Qt::SmoothTransformation))));
        row->setText(2, QString::number(d.rank));
        // Column 3 holds the printer bit mask as a number, for example 3 for both printers.
        // itemSelected() reads it back.
        row->setText(3, QString::number(d.printer));
        last = row;
    }
    ListView->sortItems(2, Qt::AscendingOrder);
    // The previous row is found again by exact name. After a delete or rename, nothing matches and
    // no row is current.
    if (!remembered.isEmpty()) {
        const auto found = ListView->findItems(remembered, Qt::MatchExactly, 0);
        if (!found.isEmpty()) {
            ListView->setCurrentItem(found.first());
            ListView->scrollToItem(found.first());
        }
    }
}

void DepTable::selectByName(const QString& name)
{
    // The match is exact and case sensitive on column 0. newEntry() and updateEntry() pass the
    // upper-cased name they wrote.
    const auto found = ListView->findItems(name, Qt::MatchExactly, 0);
    if (found.isEmpty())
        return;
    // The signals are not blocked here, so this selection runs itemSelected() and loads the row
    // into the editors.
    ListView->setCurrentItem(found.first());
    found.first()->setSelected(true);
    ListView->scrollToItem(found.first());
}

void DepTable::itemSelected(QTreeWidgetItem* item)
{
    // itemSelectionChanged also fires when the selection is cleared. A null or unselected item
    // changes nothing.
    if (!item || !item->isSelected())
        return;
    ListView->setFocus();
    const QString name = item->text(0);
    QByteArray stored;
    bool found = false;
    // The picture is replaced only when the lookup succeeds and finds the department. Otherwise
    // departmentImage and the button keep the previous picture, and a later Update stores that
    // one.
    if (BackOffice::departmentImage(name, &stored, &found) && found) {
        departmentImage = BackOfficeGui::decodeTouchPicture(stored);
        BackOfficeGui::showPicture(toolButton2, departmentImage);
    }
    toolButton2->setText(name);
    DepartmentEdit->setText(name);
    // Bit 1 is the first printer and bit 2 the second. For example, 2 checks only checkBox2, and 3
    // checks both.
    const int printer = item->text(3).toInt();
    checkBox1->setChecked(printer & 1);
    checkBox2->setChecked(printer & 2);
}

// Empties only the name and the picture. The check boxes and the list's current row stay as they
// are.
void DepTable::clear()
{
    DepartmentEdit->clear();
    departmentImage = QImage();
    BackOfficeGui::showPicture(toolButton2, departmentImage);
}

void DepTable::close()
{
    // Ends the dialog with result 0 through done(), not QWidget::close().
    done(0);
}

void DepTable::imageSelection()
{
    const QString file = BackOfficeGui::choosePicture(this);
    // An empty file name means the user cancelled the chooser. The previous picture stays.
    if (file.isEmpty())
        return;
    departmentImage = BackOfficeGui::loadTouchPicture(file);
    BackOfficeGui::showPicture(toolButton2, departmentImage);
}

int DepTable::printerMask() const
{
    // Builds the mask that itemSelected() decodes. Both boxes checked give 1 + 2 = 3; neither
    // gives 0.
    return (checkBox1->isChecked() ? 1 : 0) + (checkBox2->isChecked() ? 2 : 0);
}

void DepTable::newEntry()
{
    const QString name = DepartmentEdit->text();
    // Only blank names are refused. The text is passed on as typed, including any surrounding
    // spaces.
    if (name.trimmed().isEmpty()) {
        Prompt::warning(this, tr("New Entry"), tr("You must specify the Department"));
        return;
    }
    QString existing;
    // A failed lookup returns with nothing written. A non-empty `existing` is the name already
    // stored, and it is quoted back in the warning.
    if (!BackOffice::findDepartment(name, &existing))
        return;
    if (!existing.isEmpty()) {
        Prompt::warning(this, tr("New Entry"), tr("The department %1 already exists").arg(existing));
        return;
    }
    int rank = 0;
    if (!BackOffice::nextDepartmentRank(&rank))
        return;
    // The action-log row is written before the insert, so it exists even when addDepartment() then
    // fails.
    utils->logAction(QStringLiteral("Departments"), QStringLiteral("Added %1").arg(name), QString(), '0');
    // The new department takes the rank from nextDepartmentRank() and the current picture, encoded
    // with the size argument 32.
    if (!BackOffice::addDepartment(name, printerMask(), utils->encodeImage(departmentImage, 32), rank))
        return;
    // Only the name is cleared. The picture and the printer boxes stay for the next entry.
    DepartmentEdit->clear();
    refresh();
    selectByName(name.toUpper());
}

void DepTable::updateEntry()
{
    QTreeWidgetItem* item = ListView->currentItem();
    if (!item) {
        Prompt::warning(this, tr("Modify Entry"), tr("You must higlight an entry to modify"));
        return;
    }
    // The items of the department would follow it to an empty name.
    if (DepartmentEdit->text().trimmed().isEmpty()) {
        Prompt::warning(this, tr("Modify Entry"), tr("You must specify the Department"));
        return;
    }
    const QString oldName = item->text(0);
    if (!Prompt::confirmed(this, tr("Modify Entry"),
                 tr("Confirm that you will update the highlighted entry\n%1\nwith the values shown ?").arg(oldName)))
        return;
    // As in newEntry(), the log row comes before the write. It names the old name, not the new
    // one.
    utils->logAction(QStringLiteral("Departments"), QStringLiteral("Update %1").arg(oldName), QString(), '0');
    const QString newName = DepartmentEdit->text();
    if (!BackOffice::updateDepartment(oldName, newName, utils->encodeImage(departmentImage, 32), printerMask()))
        return;
    // refresh() looks for the old name, which a rename no longer matches. selectByName() then
    // makes the renamed row current and loads it.
    refresh();
    selectByName(newName.toUpper());
}

void DepTable::deleteEntry()
{
    QTreeWidgetItem* item = ListView->currentItem();
    if (!item) {
        Prompt::warning(this, tr("Delete Entry"), tr("You must higlight an entry to delete"));
        return;
    }
    const QString name = item->text(0);
    if (!Prompt::confirmed(this, tr("Delete Entry"),
                 tr("Confirm that you will delete the highlighted entry\n%1\nfrom the system?").arg(name)))
        return;
    utils->logAction(QStringLiteral("Departments"), QStringLiteral("Deleted %1").arg(name), QString(), '0');
    // On failure the list is not refreshed and the row stays shown.
    if (!BackOffice::deleteDepartment(name))
        return;
    refresh();
}

void DepTable::rankUp()
{
    moveRank(true);
}

void DepTable::rankDown()
{
    moveRank(false);
}

void DepTable::moveRank(bool up)
{
    // Moves the current department one rank up or down. Top and bottom are checked against the
    // list, which refresh() keeps sorted by rank.
    QTreeWidgetItem* item = ListView->currentItem();
    if (!item) {
        Prompt::warning(this, tr("Modify Entry"), tr("You must higlight an entry to modify"));
        return;
    }
    const int rank = item->text(2).toInt();
    // Rank 0 counts as the top.
    if (up && rank == 0) {
        Prompt::warning(this, tr("Modify Entry"), tr("Selected item is already at top of ranking"));
        return;
    }
    // The bottom is the last row of the sorted list. For example, with ranks 0, 1 and 2, moving
    // rank 2 down is refused. The list can't be empty here, because a current item exists.
    QTreeWidgetItem* last = ListView->topLevelItem(ListView->topLevelItemCount() - 1);
    if (!up && last && rank == last->text(2).toInt()) {
        Prompt::warning(this, tr("Modify Entry"), tr("Selected item is already at bottom of ranking"));
        return;
    }
    const QString name = item->text(0);
    utils->logAction(QStringLiteral("Department Ranking"), QStringLiteral("Update %1").arg(name), QString(), '0');
    // Moving up from rank 1 passes (name, 1, 0), and moving down passes (name, 1, 2). refresh()
    // then keeps the same department current, since its name is unchanged.
    if (!BackOffice::moveDepartment(name, rank, up ? rank - 1 : rank + 1))
        return;
    refresh();
}
