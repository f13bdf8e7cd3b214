#pragma once

#include <QByteArray>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

class QTreeWidget;
class VendTable;

// Rows and readings shared by the catalogue tests.
namespace CatalogueFixture {

struct Item {
    QString code;
    QString department;
    QString description;
    double cost = 0;
    double price = 0;
    int rank = 0;
};

// Inserts an Inventory row (markup 1, unit EACH, no taxes); false when the insert failed.
bool addItem(const QSqlDatabase& db, const Item& item);
// Inserts an Images row.
bool addPicture(const QSqlDatabase& db, const QString& code, const QString& label, const QByteArray& image);
bool addDepartment(const QSqlDatabase& db, const QString& name);

// A small picture as the picture columns hold it.
QByteArray pictureText();

// The codes of the list's visible rows, top to bottom.
QStringList visibleCodes(const QTreeWidget* list);
// Makes the visible row with `code` the current one, as a click does; false when there is none.
bool selectCode(VendTable* editor, const QString& code);

// The code and rank of every item, ordered by code, as "code:rank".
QStringList ranks(const QSqlDatabase& db);
// Action, Info of the action log in order, as "ACTION|INFO".
QStringList actions(const QSqlDatabase& db);

} // namespace CatalogueFixture
