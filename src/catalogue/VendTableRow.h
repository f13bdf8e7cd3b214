#pragma once

#include "catalogue/CatalogueStore.h"
#include "core/ZqListItem.h"

#include <QCache>
#include <QIcon>
#include <QImage>
#include <QList>
#include <QPair>
#include <QString>

// The touch pictures of the catalogue editor's list. A row asks for its picture only when the list
// draws it, so a load decodes none and a page of the list decodes the pictures it shows; the last
// few hundred stay decoded for scrolling back.
class VendTablePictures
{
public:
    // The picture of `code` as the list shows it; an empty icon when it has none or its row could
    // not be read.
    QIcon icon(const QString& code);
    // The picture `code` holds now (after the editor wrote it); nothing is read or decoded for it.
    void put(const QString& code, const QImage& picture);
    // Forgets every decoded picture: the next load shows what the database holds.
    void forget();
    // How many pictures have been read and decoded so far.
    int decoded() const { return m_decoded; }

private:
    CatalogueStore::PictureReader m_reader;
    QCache<QString, QIcon> m_icons{300};
    int m_decoded = 0;
};

// One row of the catalogue editor's list. It keeps the item's values rather than seventeen texts,
// and writes the numbers in the held locale when a cell is shown or read, so that a list of a
// hundred thousand items stays small. A text set on a cell (the refresh after an update) stands for
// that cell until the row is loaded again.
class VendTableRow : public ZqListItem
{
public:
    explicit VendTableRow(VendTablePictures* pictures);

    // Loads the row from the list query; texts set on cells before are dropped.
    void assign(const CatalogueStore::ListRow& row);
    // The row shows `picture` (none when it is null) under its code as shown.
    void setPicture(const QImage& picture);

    QVariant data(int column, int role) const override;
    void setData(int column, int role, const QVariant& value) override;
    // Amounts and quantities sort by value: their cells carry the locale's group separators
    // ("1,000.00"), which the plain number reader of the list rows takes for text.
    bool operator<(const QTreeWidgetItem& other) const override;

private:
    QString cell(int column) const;

    VendTablePictures* m_pictures;
    CatalogueStore::ListRow m_row;
    QList<QPair<int, QString>> m_texts;
};
