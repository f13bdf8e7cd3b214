#pragma once

#include "catalogue/CatalogueStore.h"
#include "core/ZqListItem.h"

#include <QList>
#include <QPair>
#include <QString>

// One row of the catalogue editor's list. It keeps the item's values rather than seventeen texts,
// and writes the numbers in the held locale when a cell is shown or read, so that a list of a
// hundred thousand items stays small. A text set on a cell (the refresh after an update) stands for
// that cell until the row is loaded again.
class VendTableRow : public ZqListItem
{
public:
    VendTableRow();

    // Loads the row from the list query; texts set on cells before are dropped.
    void assign(const CatalogueStore::ListRow& row);

    QVariant data(int column, int role) const override;
    void setData(int column, int role, const QVariant& value) override;
    // Amounts and quantities sort by value: their cells carry the locale's group separators
    // ("1,000.00"), which the plain number reader of the list rows takes for text.
    bool operator<(const QTreeWidgetItem& other) const override;

private:
    QString cell(int column) const;

    CatalogueStore::ListRow m_row;
    QList<QPair<int, QString>> m_texts;
};
