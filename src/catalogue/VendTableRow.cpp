/*
 * Keeps the catalogue list's rows and their touch icons cheap to hold and draw. VendTablePictures
 * caches decoded icons in a QCache keyed by item code. A cache miss reads the stored picture
 * through m_reader, decodes it and caches the result, even an empty one. put() replaces an entry
 * after the editor writes a picture, and forget() empties the cache. VendTableRow holds one
 * CatalogueStore::ListRow plus per-column override texts: cell() checks the overrides first and
 * otherwise formats the ListRow field. data(), setData() and operator< all work through cell() or
 * the row's text.
 */
#include "catalogue/VendTableRow.h"

#include "catalogue/BackOfficeGui.h"
#include "catalogue/VendTable.h"
#include "core/Utility.h"

#include <QHeaderView>
#include <QPixmap>
#include <QTreeWidget>

QIcon VendTablePictures::icon(const QString& code)
{
    // A hit costs no database read; QCache::object also marks the entry as most recently used.
    if (const QIcon* known = m_icons.object(code))
        return *known;
    QByteArray stored;
    QIcon shown;
    // A picture that cannot be read now is drawn empty; it is not asked for again until the next
    // load, so that a failing database does not hold up every repaint.
    if (m_reader.read(utils->db(), code, &stored) && !stored.isEmpty()) {
        // Counts every non-empty stored picture handed to the decoder, including one that decodes
        // to a null image.
        ++m_decoded;
        const QImage picture = BackOfficeGui::decodeTouchPicture(stored);
        if (!picture.isNull())
            shown = QIcon(QPixmap::fromImage(picture));
    }
    // QCache owns the new QIcon at a cost of 1 per entry. With a capacity of 300, the least
    // recently used icons beyond 300 are deleted.
    m_icons.insert(code, new QIcon(shown));
    return shown;
}

void VendTablePictures::put(const QString& code, const QImage& picture)
{
    // A null picture caches an empty icon, so the row draws nothing without reading the database
    // again.
    m_icons.insert(code, new QIcon(picture.isNull() ? QIcon() : QIcon(QPixmap::fromImage(picture))));
}

void VendTablePictures::forget()
{
    m_icons.clear();
}

VendTableRow::VendTableRow(VendTablePictures* pictures)
    : ZqListItem(nullptr)
    , m_pictures(pictures)
{
}

void VendTableRow::assign(const CatalogueStore::ListRow& row)
{
    m_row = row;
    // The override texts are dropped so that every cell shows the freshly loaded values again.
    m_texts.clear();
    emitDataChanged();
}

void VendTableRow::setPicture(const QImage& picture)
{
    // data() asks the cache for an icon only while this flag is set, so a removed picture stops
    // any lookup.
    m_row.hasImagesRow = !picture.isNull();
    // The key is cell(CodeColumn), which honours an override text on the code cell.
    if (m_pictures)
        m_pictures->put(cell(VendTable::CodeColumn), picture);
    emitDataChanged();
}

QString VendTableRow::cell(int column) const
{
    // An override text set through setData wins over the stored value for its column.
    for (const auto& text : m_texts) {
        if (text.first == column)
            return text.second;
    }
    switch (column) {
    case VendTable::CodeColumn:
        return m_row.code;
    case VendTable::DepartmentColumn:
        return m_row.department;
    case VendTable::DescriptionColumn:
        return m_row.description;
    case VendTable::UomColumn:
        return m_row.unit;
    case VendTable::CostColumn:
        // Numbers are formatted on each call from the held double, with 2 decimals for amounts and
        // 3 for the stock quantity.
        return utils->numStr(m_row.cost, 2);
    case VendTable::PriceColumn:
        return utils->numStr(m_row.price, 2);
    case VendTable::Tier1PriceColumn:
        return utils->numStr(m_row.tier1Price, 2);
    case VendTable::Tier2PriceColumn:
        return utils->numStr(m_row.tier2Price, 2);
    case VendTable::StockColumn:
        return utils->numStr(m_row.quantity, 3);
    case VendTable::LabelColumn:
        return m_row.label;
    case VendTable::RankColumn:
        return m_row.rank;
    case VendTable::Tax1Column:
        return m_row.tax1;
    case VendTable::Tax2Column:
        return m_row.tax2;
    case VendTable::ReturnableColumn:
        return m_row.returnable;
    case VendTable::DtrColumn:
        return m_row.dtr;
    default:
        return QString();
    }
}

QVariant VendTableRow::data(int column, int role) const
{
    if (role == Qt::DisplayRole || role == Qt::EditRole)
        return cell(column);
    // The icon is fetched lazily, only for the icon column and only when the row has a picture, so
    // loading the list decodes none.
    if (column == VendTable::IconColumn && role == Qt::DecorationRole)
        return m_row.hasImagesRow && m_pictures ? QVariant(m_pictures->icon(cell(VendTable::CodeColumn))) : QVariant();
    return ZqListItem::data(column, role);
}

void VendTableRow::setData(int column, int role, const QVariant& value)
{
    // Roles other than display and edit go to the base item unchanged.
    if (role != Qt::DisplayRole && role != Qt::EditRole) {
        ZqListItem::setData(column, role, value);
        return;
    }
    const QString text = value.toString();
    // An existing override for the column is replaced; otherwise a new one is appended, so each
    // column holds at most one.
    for (auto& t : m_texts) {
        if (t.first == column) {
            t.second = text;
            emitDataChanged();
            return;
        }
    }
    m_texts.append({column, text});
    emitDataChanged();
}

bool VendTableRow::operator<(const QTreeWidgetItem& other) const
{
    const QTreeWidget* list = treeWidget();
    // The compared column is the header's sort section; a row outside any tree compares column 0.
    const int column = list ? list->header()->sortIndicatorSection() : 0;
    if (column >= VendTable::CostColumn && column <= VendTable::StockColumn) {
        bool mine = false;
        bool theirs = false;
        const double a = utils->strNum(text(column), &mine);
        const double b = utils->strNum(other.text(column), &theirs);
        // Both texts must read as numbers. Otherwise the base text comparison decides, for example
        // an empty cell against "12.00".
        if (mine && theirs)
            return a < b;
    }
    return ZqListItem::operator<(other);
}
