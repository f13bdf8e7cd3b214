#pragma once

#include "reports/TextBlock.h"

#include <QAbstractTableModel>
#include <QPalette>
#include <QStringList>
#include <QVector>

class QLocale;

// The rows of a report as the report window lists them: the cells of each row (line breaks as line
// breaks), its visual code, the column titles and alignments. The view asks only for the rows it
// draws; nothing is made per row beyond its texts.
//
// Sorting puts numbers before texts in both directions and compares numbers by value, read in the
// held number locale (group separators and a decimal comma included) or in the fixed form of the
// document stream; the key of each row is worked out once per sort, not at each comparison.
class ReportModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    // The row's visual code (int).
    static constexpr int VisualRole = Qt::UserRole + 0x7a2;

    // The cells of a report: their texts once, end to end in any order, and for each row (`columns`
    // to a row) which texts its cells are; each row's visual code. A few blocks for all the rows, not
    // a list per row, and a sort moves only the indexes.
    struct Rows {
        int columns = 0;
        TextBlock values;
        QVector<int> cells; // an index in `values`, or -1 for an empty cell
        QVector<int> visuals;

        int count() const { return int(visuals.size()); }
        // Adds a row of empty cells and gives its index.
        int add()
        {
            cells.resize(cells.size() + columns, -1);
            visuals << 0;
            return count() - 1;
        }
        void set(int row, int column, QStringView value) { cells[qsizetype(row) * columns + column] = values.add(value); }
    };

    explicit ReportModel(QObject* parent = nullptr);

    // Puts titles, alignments and rows (of as many columns as titles) in place of what the model held.
    void reset(const QStringList& titles, const QVector<Qt::Alignment>& alignments, Rows rows);
    // Drops every row and column, giving their memory back.
    void release();
    // The palette whose Light and Mid colours shade plain and grey rows (the list's own).
    void setPalette(const QPalette& palette) { m_palette = palette; }

    // Cell `column` of row `row`; empty outside the rows.
    QString cell(int row, int column) const;
    int visual(int row) const { return m_rows.visuals.value(row); }
    QString title(int column) const { return m_titles.value(column); }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

    // A cell as a number: in `held` (the till's number locale), else in the fixed form with a point.
    // False for a text, an empty cell, "nan" or "inf".
    static bool readNumber(QStringView text, const QLocale& held, double* value);

private:
    QStringList m_titles;
    QVector<Qt::Alignment> m_alignments;
    Rows m_rows;
    QPalette m_palette;
};
