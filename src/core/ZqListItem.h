#pragma once

#include <QStyledItemDelegate>
#include <QTreeWidgetItem>

class QTreeWidget;

// The row of every list in the program: the till's sale lines, receipts and sales history, the
// supplier, stock, composition, department and table lists, and report rows.
//
// Each row carries a visual code whose low four bits choose its colours:
//   0 the list palette's Light colour, 1 its Mid colour (text unchanged),
//   2 red with yellow text, 3 to 15 dark green with white text.
// The colours come from data() (background and foreground roles), so they show in any list and
// follow the list's palette. Every cell gets a thin gray frame, drawn by ZqListItemDelegate, which
// the row installs on its list when the list still has the stock delegate.
//
// Sorting puts numbers before texts in both directions and compares numbers by value.
class ZqListItem : public QTreeWidgetItem
{
public:
    // Answers data() with whether the row's cells may hold several lines (bool), for the delegate.
    static constexpr int MultiLinesRole = Qt::UserRole + 0x7a1;

    // A row placed first in the list.
    explicit ZqListItem(QTreeWidget* list);
    // A row placed right after `after`, with several lines per cell allowed.
    ZqListItem(QTreeWidget* list, QTreeWidgetItem* after);

    // Stores the code and repaints the row when the code differs from the held one.
    void setAltVisual(int code);
    int altVisual() const { return m_visual; }

    // Line breaks in cell texts show as line breaks only when enabled; otherwise a cell is one line.
    void setMultiLinesEnabled(bool enabled);
    bool multiLinesEnabled() const { return m_multiLines; }

    QVariant data(int column, int role) const override;

    // The background or foreground brush of a row of `visual` code in a list of `palette` (an empty
    // value for the foreground of plain and grey rows, and for any other role).
    static QVariant colour(int visual, int role, const QPalette& palette);

    // Sort order of two rows on `column`: negative, 0 or positive. Numbers (cells that read as a
    // finite number) come before texts whatever the direction; the list reverses the answers for a
    // descending order, so the number-text answers are turned for it here. Two numbers compare by
    // value, two texts as texts. On a column other than the list's sort column rows of the same
    // kind are equal.
    int compare(const QTreeWidgetItem* other, int column, bool ascending) const;

    // The list's sort: compare() on its sort column in the direction of its sort indicator.
    bool operator<(const QTreeWidgetItem& other) const override;

    // Puts a ZqListItemDelegate on the list unless the list already has a delegate of its own.
    static void installDelegate(QTreeWidget* list);

private:
    int m_visual = 0;
    bool m_multiLines = false;
};

// Paints list cells with the standard look and then a gray frame round each cell; keeps the cells
// of rows without multi-line text on one line.
class ZqListItemDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    explicit ZqListItemDelegate(QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;
};
