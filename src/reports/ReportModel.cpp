/*
 * Serves a report's rows to a table view from the flat blocks of `Rows`: each cell is an index
 * into one shared text block, and `data()` answers text, alignment, colour and visual code from
 * them. `reset` and `release` swap the whole content inside a model reset. `sort` works out one
 * key per row first, either a number or a collation key, and stable-sorts those keys. It then
 * rebuilds the cell and visual blocks in the new order and moves persistent indexes, all inside
 * one layout change. Numbers are read by a plain ASCII path first and by `QLocale` only when that
 * fails.
 */
#include "reports/ReportModel.h"

#include "core/Utility.h"
#include "core/ZqListItem.h"

#include <QCollator>
#include <QLocale>

#include <algorithm>
#include <charconv>
#include <cmath>

ReportModel::ReportModel(QObject* parent)
    : QAbstractTableModel(parent)
{
}

void ReportModel::reset(const QStringList& titles, const QVector<Qt::Alignment>& alignments, Rows rows)
{
    // Views drop their indexes before the data they point into is replaced.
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
    // Assigning fresh empty containers lets the old buffers go, which `clear()` on a vector may
    // not do.
    m_rows = Rows();
    endResetModel();
}

QString ReportModel::cell(int row, int column) const
{
    // The column bound is the row width in `m_rows`, not the number of titles.
    if (row < 0 || row >= m_rows.count() || column < 0 || column >= m_rows.columns)
        return {};
    // Cells are stored row by row. For example, row 2, column 1 with 3 columns is entry 7. An
    // entry of -1 gives a null string.
    const int value = m_rows.cells.at(qsizetype(row) * m_rows.columns + column);
    return value < 0 ? QString() : m_rows.values.at(value).toString();
}

int ReportModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_rows.count();
}

int ReportModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_titles.size());
}

QVariant ReportModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.count())
        return {};
    // The visual code is read once and serves the colour roles and `VisualRole`.
    const int visual = m_rows.visuals.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return cell(index.row(), index.column());
    case Qt::TextAlignmentRole:
        // Columns past the end of `m_alignments` fall back to left and vertically centred.
        return QVariant::fromValue(m_alignments.value(index.column(), Qt::AlignLeft | Qt::AlignVCenter));
    case Qt::BackgroundRole:
    case Qt::ForegroundRole:
        return ZqListItem::colour(visual, role, m_palette);
    case ZqListItem::MultiLinesRole:
        return true;
    case VisualRole:
        return visual;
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

namespace {

// Reads cells of ASCII digits with at most one decimal point of the held locale (and a leading minus
// sign where it writes one so): such a cell reads the same in the held locale and in the fixed form,
// so its value needs no locale lookup. Anything else is left to be read the full way.
class PlainNumbers
{
public:
    // `m_point` is set only for a single ASCII decimal point that differs from the group
    // separator. Otherwise it stays null, `read()` always fails and every cell goes to the full
    // locale reading.
    explicit PlainNumbers(const QLocale& held)
    {
        const QString point = held.decimalPoint();
        if (point.size() == 1 && point.at(0).unicode() < 0x80 && point != held.groupSeparator())
            m_point = point.at(0);
        m_minus = held.negativeSign() == QLatin1String("-");
    }

    // Example in a locale with ',' as point and "-" as minus: "-12,5" is copied to the buffer as
    // "-12.5" and read as -12.5. "1.234,5" fails at '.', so it is left to the locale reading.
    // Texts longer than the 32-character buffer also fail here.
    bool read(QStringView text, double* value) const
    {
        const qsizetype size = text.size();
        char buffer[32];
        if (m_point.isNull() || size == 0 || size > qsizetype(sizeof(buffer)))
            return false;
        qsizetype k = 0;
        // After a sign `k` starts at 1, so buffer and text positions stay equal and `size` bounds
        // both.
        if (m_minus && text.at(0) == QLatin1Char('-'))
            buffer[k++] = '-';
        bool point = false, before = false, after = false;
        for (; k < size; ++k) {
            const QChar ch = text.at(k);
            if (ch >= QLatin1Char('0') && ch <= QLatin1Char('9')) {
                (point ? after : before) = true;
                buffer[k] = char(ch.unicode());
            } else if (ch == m_point && !point) {
                point = true;
                buffer[k] = '.';
            } else {
                return false;
            }
        }
        // A digit is needed before the point, and after it when there is one. So "-", ".5" and
        // "5," are rejected here.
        if (!before || (point && !after))
            return false;
        // `from_chars` ignores the locale and must consume the whole buffer; overflow sets an
        // error.
        const auto [end, error] = std::from_chars(buffer, buffer + size, *value);
        return error == std::errc() && end == buffer + size && std::isfinite(*value);
    }

private:
    QChar m_point;
    bool m_minus = false;
};

// Readings are tried in this order: the plain path, the held locale, the held locale with a
// multi-character minus taken off, then the C locale. For example, "1,234.5" in a locale with '.'
// as point fails the plain path (',' is not allowed) and is read by the locale as 1234.5.
bool readNumberIn(QStringView text, const QLocale& held, const PlainNumbers& plain, double* value)
{
    if (plain.read(text, value))
        return true;
    bool ok = false;
    *value = held.toDouble(text, &ok);
    // Where the locale writes a direction mark with its minus (Arabic, Hebrew, Persian, ...), Qt does
    // not read its own negative figure back: the sign is taken off and the rest read.
    const QString minus = held.negativeSign();
    if (!ok && minus.size() > 1 && text.startsWith(minus))
        *value = -held.toDouble(text.mid(minus.size()), &ok);
    if (!ok)
        *value = QLocale::c().toDouble(text, &ok);
    return ok && std::isfinite(*value);
}

} // namespace

bool ReportModel::readNumber(QStringView text, const QLocale& held, double* value)
{
    // A one-off reader per call; `sort` builds one and reuses it for every row.
    return readNumberIn(text, held, PlainNumbers(held), value);
}

void ReportModel::sort(int column, Qt::SortOrder order)
{
    // An out-of-range column, such as -1 when the sort indicator is cleared, leaves the rows as
    // they are.
    if (column < 0 || column >= m_titles.size())
        return;
    // One key per row: the number, or the collation key of the text (made for texts only).
    struct Key {
        bool number;
        double value;
        int text; // index in `texts`
        int row;
    };
    // The held number locale comes from `utils` when it exists, else the default locale.
    const QLocale held = utils ? utils->locale : QLocale();
    const PlainNumbers plain(held);
    const QCollator collator;
    std::vector<Key> keys;
    std::vector<QCollatorSortKey> texts;
    const int count = m_rows.count();
    keys.reserve(size_t(count));
    for (int r = 0; r < count; ++r) {
        const int index = m_rows.cells.at(qsizetype(r) * m_rows.columns + column);
        // An empty cell reads as no number, so it takes a collation key and sorts among the texts.
        const QStringView text = index < 0 ? QStringView() : m_rows.values.at(index);
        double value = 0;
        const bool number = readNumberIn(text, held, plain, &value);
        if (!number)
            texts.push_back(collator.sortKey(text.toString()));
        // Only texts get a slot in `texts`, so a number's `text` stays -1 and is never read.
        keys.push_back(Key{number, value, number ? -1 : int(texts.size()) - 1, r});
    }
    const bool ascending = order == Qt::AscendingOrder;
    // A stable sort keeps equal keys in their earlier order. No NaN can reach the comparison,
    // because `readNumberIn` refuses non-finite values.
    std::stable_sort(keys.begin(), keys.end(), [ascending, &texts](const Key& a, const Key& b) {
        if (a.number != b.number)
            return a.number; // numbers first, in either direction
        const int c = a.number ? (a.value < b.value ? -1 : (a.value > b.value ? 1 : 0))
                               : texts[size_t(a.text)].compare(texts[size_t(b.text)]);
        // Descending order only flips `c`; the number-before-text split stays.
        return ascending ? c < 0 : c > 0;
    });

    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // The persistent indexes are taken after `layoutAboutToBeChanged`, so they can be remapped
    // against the old rows.
    const QModelIndexList before = persistentIndexList();
    QVector<int> newRow(count);
    QVector<int> cells(m_rows.cells.size());
    QVector<int> visuals(count);
    const qsizetype columns = m_rows.columns;
    for (int i = 0; i < count; ++i) {
        const int from = keys[size_t(i)].row;
        // `newRow` maps an old row to its new place. For example, with sorted rows [2, 0, 1],
        // `newRow` becomes [1, 2, 0].
        newRow[from] = i;
        visuals[i] = m_rows.visuals.at(from);
        // Only the cell indexes move; the texts in `values` stay where they are.
        std::copy_n(m_rows.cells.constData() + from * columns, columns, cells.data() + i * columns);
    }
    m_rows.cells = std::move(cells);
    m_rows.visuals = std::move(visuals);
    QModelIndexList after;
    after.reserve(before.size());
    for (const QModelIndex& index : before)
        after << this->index(newRow.value(index.row()), index.column());
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}
