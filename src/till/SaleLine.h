#pragma once

#include <QStringList>
#include <QTreeWidgetItem>

// The text columns of a sale line, a row of the till's sale list `VendListView`. Only the first four
// are visible; the rest carry what the invoice line needs when the sale is posted.
namespace SaleLine {
enum Column {
    Quantity = 0,
    Description = 1,
    Discount = 2,    // percent
    Amount = 3,      // line amount after discount
    Category = 4,    // "Inventory", "Remarks" or "Notes" ("Notes" lines stay off the invoice)
    Code = 5,
    Unit = 6,
    TimeAdded = 7,   // "yyyy-MM-dd hh:mm:ss"
    Tax1 = 8,        // "Y" or "N"
    Tax2 = 9,        // "Y" or "N"
    Serial = 10,
    SalesPerson = 11,
    Department = 12,
    Cost = 13,
    Returnable = 14, // "Y" or "N"
    DaysToRenew = 15,
    Printed = 16,
    ColumnCount = 17
};

// The figure columns (Quantity, Discount, Amount, Cost) keep their number beside the text they show,
// and the till works from the number alone: a figure is never read back from its text (the text is
// written for people, and in the Arabic, Hebrew and Persian locales Qt cannot read its own negative
// figures back).
constexpr int FigureRole = Qt::UserRole + 3;

// Sets the figure column `c` of `line` to `value`, shown as `text`.
inline void setFigure(QTreeWidgetItem* line, Column c, double value, const QString& text)
{
    line->setText(c, text);
    line->setData(c, FigureRole, value);
}

// The number the figure column `c` of `line` holds (0 on a line that holds none there).
inline double figure(const QTreeWidgetItem* line, Column c)
{
    return line->data(c, FigureRole).toDouble();
}

// A line that holds a bill's InvoiceItem row carries the row's number and its texts as the row holds
// them, so that posting the list again can leave the row alone while the line is unchanged.
constexpr int RowRole = Qt::UserRole + 1;
constexpr int RowTextsRole = Qt::UserRole + 2;

inline QStringList texts(const QTreeWidgetItem* line)
{
    QStringList out;
    for (int c = 0; c < ColumnCount; ++c)
        out << line->text(c);
    return out;
}

// Marks `line` as holding row `row`, written from its texts as they are now.
inline void markRow(QTreeWidgetItem* line, qint64 row)
{
    line->setData(Quantity, RowRole, row);
    line->setData(Quantity, RowTextsRole, texts(line));
}

// The InvoiceItem row that `line` holds unchanged, or 0 when it holds none or was changed since.
inline qint64 unchangedRow(const QTreeWidgetItem* line)
{
    const QVariant row = line->data(Quantity, RowRole);
    if (!row.isValid() || line->data(Quantity, RowTextsRole).toStringList() != texts(line))
        return 0;
    return row.toLongLong();
}
} // namespace SaleLine
