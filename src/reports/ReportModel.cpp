#include "reports/ReportModel.h"

#include "core/Utility.h"
#include "core/ZqListItem.h"

#include <QCollator>
#include <QLocale>

#include <algorithm>
#include <cmath>

ReportModel::ReportModel(QObject* parent)
    : QAbstractTableModel(parent)
{
}

void ReportModel::reset(const QStringList& titles, const QVector<Qt::Alignment>& alignments, QVector<Row> rows)
{
    beginResetModel();
    m_titles = titles;
    m_alignments = alignments;
    m_rows = std::move(rows);
    endResetModel();
}

void ReportModel::release()
{
    beginResetModel();
    m_titles = QStringList();
    m_alignments = QVector<Qt::Alignment>();
    m_rows = QVector<Row>();
    endResetModel();
}

int ReportModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int ReportModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_titles.size());
}

QVariant ReportModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const Row& row = m_rows.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return row.cells.value(index.column());
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(m_alignments.value(index.column(), Qt::AlignLeft | Qt::AlignVCenter));
    case Qt::BackgroundRole:
    case Qt::ForegroundRole:
        return ZqListItem::colour(row.visual, role, m_palette);
    case ZqListItem::MultiLinesRole:
        return true;
    case VisualRole:
        return row.visual;
    default:
        return {};
    }
}

QVariant ReportModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return m_titles.value(section);
    return QAbstractTableModel::headerData(section, orientation, role);
}

bool ReportModel::readNumber(const QString& text, const QLocale& held, double* value)
{
    bool ok = false;
    *value = held.toDouble(text, &ok);
    if (!ok)
        *value = QLocale::c().toDouble(text, &ok);
    return ok && std::isfinite(*value);
}

void ReportModel::sort(int column, Qt::SortOrder order)
{
    if (column < 0 || column >= m_titles.size())
        return;
    // One key per row: the number, or the collation key of the text.
    struct Key {
        bool number;
        double value;
        QCollatorSortKey text;
        int row;
    };
    const QLocale held = utils ? utils->locale : QLocale();
    const QCollator collator;
    std::vector<Key> keys;
    keys.reserve(size_t(m_rows.size()));
    for (int r = 0; r < m_rows.size(); ++r) {
        const QString cell = m_rows.at(r).cells.value(column);
        double value = 0;
        const bool number = readNumber(cell, held, &value);
        keys.push_back(Key{number, value, collator.sortKey(number ? QString() : cell), r});
    }
    const bool ascending = order == Qt::AscendingOrder;
    std::stable_sort(keys.begin(), keys.end(), [ascending](const Key& a, const Key& b) {
        if (a.number != b.number)
            return a.number; // numbers first, in either direction
        const int c = a.number ? (a.value < b.value ? -1 : (a.value > b.value ? 1 : 0)) : a.text.compare(b.text);
        return ascending ? c < 0 : c > 0;
    });

    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const QModelIndexList before = persistentIndexList();
    QVector<int> newRow(m_rows.size());
    QVector<Row> sorted;
    sorted.reserve(m_rows.size());
    for (int i = 0; i < int(keys.size()); ++i) {
        newRow[keys[size_t(i)].row] = i;
        sorted << std::move(m_rows[keys[size_t(i)].row]);
    }
    m_rows = std::move(sorted);
    QModelIndexList after;
    after.reserve(before.size());
    for (const QModelIndex& index : before)
        after << this->index(newRow.value(index.row()), index.column());
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}
