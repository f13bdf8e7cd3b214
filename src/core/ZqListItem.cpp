/*
 * Gives every list row a colour code, a multi-line switch and a sort order, and paints its cells
 * through a delegate. data() answers the background, foreground and MultiLinesRole roles from the
 * row's own fields. The delegate reads MultiLinesRole back in initStyleOption to flatten line
 * breaks, and frames each cell after the stock painting. operator< takes the column and direction
 * from the list's header and hands them to compare(), which uses readNumber to split cells into
 * numbers and texts.
 */
#include "core/ZqListItem.h"

#include <QHeaderView>
#include <QPainter>
#include <QTreeWidget>

#include <cmath>

namespace {

// The cell as a number, when it is one. "nan" and "inf" read as numbers to QString::toDouble but
// are names here ("Nan" is a name), and a NaN would make the order inconsistent.
bool readNumber(const QString& text, double* value)
{
    // An empty cell fails to parse; "12.5" gives 12.5; "inf" parses but is not finite, so it sorts
    // as a text.
    bool ok = false;
    *value = text.toDouble(&ok);
    return ok && std::isfinite(*value);
}

} // namespace

// The base is built without a list so the row can go to index 0 rather than the end; with a null
// list the row stays unattached and no delegate is set.
ZqListItem::ZqListItem(QTreeWidget* list)
    : QTreeWidgetItem()
{
    if (list) {
        list->insertTopLevelItem(0, this);
        installDelegate(list);
    }
}

ZqListItem::ZqListItem(QTreeWidget* list, QTreeWidgetItem* after)
    : QTreeWidgetItem(list, after)
    , m_multiLines(true)
{
    installDelegate(list);
}

void ZqListItem::installDelegate(QTreeWidget* list)
{
    if (!list)
        return;
    // Only the stock delegate is replaced: a list with a delegate of its own keeps it.
    const QAbstractItemDelegate* current = list->itemDelegate();
    // An exact class check: any subclass, including a ZqListItemDelegate put there by an earlier
    // row, counts as the list's own, so the delegate is installed once per list.
    if (current && current->metaObject() != &QStyledItemDelegate::staticMetaObject)
        return;
    // The list is the new delegate's parent, so it lives as long as the list.
    list->setItemDelegate(new ZqListItemDelegate(list));
}

void ZqListItem::setAltVisual(int code)
{
    // Skipping an unchanged code saves a repaint of the row.
    if (code == m_visual)
        return;
    m_visual = code;
    emitDataChanged();
}

void ZqListItem::setMultiLinesEnabled(bool enabled)
{
    if (enabled == m_multiLines)
        return;
    m_multiLines = enabled;
    emitDataChanged();
}

QVariant ZqListItem::colour(int visual, int role, const QPalette& palette)
{
    // Only the low four bits count: codes 2, 18 and 34 all give red.
    const int colourClass = visual & 15;
    switch (role) {
    case Qt::BackgroundRole:
        if (colourClass == 2)
            return QBrush(Qt::red);
        if (colourClass >= 3)
            return QBrush(Qt::darkGreen);
        return colourClass == 0 ? palette.light() : palette.mid();
    case Qt::ForegroundRole:
        if (colourClass == 2)
            return QBrush(Qt::yellow);
        if (colourClass >= 3)
            return QBrush(Qt::white);
        break;
    default:
        break;
    }
    return {};
}

QVariant ZqListItem::data(int column, int role) const
{
    switch (role) {
    case Qt::BackgroundRole: {
        const QTreeWidget* list = treeWidget();
        // Only rows of class 0 and 1 read the palette; without a list a default palette stands in.
        return colour(m_visual, role, list ? list->palette() : QPalette());
    }
    case Qt::ForegroundRole: {
        const QVariant brush = colour(m_visual, role, QPalette());
        // An empty brush leaves the foreground set on the item itself.
        return brush.isValid() ? brush : QTreeWidgetItem::data(column, role);
    }
    case MultiLinesRole:
        return m_multiLines;
    default:
        break;
    }
    return QTreeWidgetItem::data(column, role);
}

int ZqListItem::compare(const QTreeWidgetItem* other, int column, bool ascending) const
{
    const QString mine = text(column);
    const QString theirs = other->text(column);
    double myValue = 0;
    double theirValue = 0;
    const bool myNumber = readNumber(mine, &myValue);
    const bool theirNumber = readNumber(theirs, &theirValue);

    if (myNumber && !theirNumber)
        return ascending ? -1 : 1;
    if (!myNumber && theirNumber)
        return ascending ? 1 : -1;

    const QTreeWidget* list = treeWidget();
    // The number/text split above still holds on any column.
    if (list && column != list->header()->sortIndicatorSection())
        return 0;

    if (!myNumber) {
        const int order = QString::localeAwareCompare(mine, theirs);
        return order < 0 ? -1 : (order > 0 ? 1 : 0);
    }
    // "2" against "10" gives -8, so 2 comes first, where text order would put "10" first.
    const double difference = myValue - theirValue;
    return difference < 0 ? -1 : (difference > 0 ? 1 : 0);
}

bool ZqListItem::operator<(const QTreeWidgetItem& other) const
{
    const QTreeWidget* list = treeWidget();
    // A row in no list sorts on column 0 ascending.
    if (!list)
        return compare(&other, 0, true) < 0;
    const QHeaderView* header = list->header();
    return compare(&other, header->sortIndicatorSection(), header->sortIndicatorOrder() == Qt::AscendingOrder) < 0;
}

ZqListItemDelegate::ZqListItemDelegate(QObject* parent)
    : QStyledItemDelegate(parent)
{
}

void ZqListItemDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    // Items of other classes give no value and keep their line breaks.
    const QVariant multiLines = index.data(ZqListItem::MultiLinesRole);
    if (multiLines.isValid() && !multiLines.toBool()) {
        option->text.replace(QLatin1Char('\n'), QLatin1Char(' '));
        option->text.replace(QChar::LineSeparator, QLatin1Char(' '));
    }
}

void ZqListItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                               const QModelIndex& index) const
{
    QStyledItemDelegate::paint(painter, option, index);
    painter->save();
    painter->setPen(QColor(Qt::gray));
    painter->setBrush(Qt::NoBrush);
    // The one-pixel shrink keeps the right and bottom edges of the frame inside the cell.
    painter->drawRect(option.rect.adjusted(0, 0, -1, -1));
    painter->restore();
}
