/*
 * Helpers the catalogue tests share. They insert Inventory, Images and Departments rows through
 * TestSql::exec with bound parameters, build a small encoded picture, and read back the editor's
 * visible list, the stored ranks and the action log. Each insert helper returns the exec result,
 * so a test can wrap the call in QVERIFY. The picture helper dereferences the global utils, so
 * tests create utils (as build() does) before asking for a picture.
 */
#include "CatalogueFixture.h"

#include "TestSql.h"

#include "catalogue/VendTable.h"
#include "core/Utility.h"

#include <QBuffer>
#include <QImage>
#include <QTreeWidget>

namespace CatalogueFixture {

bool addItem(const QSqlDatabase& db, const Item& item)
{
    // All three price tiers take the one price, every markup is 1 and the quantity 0. The cost is
    // stored as given, so it need not agree with price times markup, and both taxes are off.
    return TestSql::exec(db,
                         QStringLiteral("INSERT INTO Inventory (Code, Department, Description, UnitOfMeasure, Cost, "
                                        "Price, Tier1Price, Tier2Price, MarkUp, Tier1MarkUp, Tier2MarkUp, Quantity, "
                                        "Rank, Tax1, Tax2) VALUES (:code, :department, :description, 'EACH', :cost, "
                                        ":price, :price, :price, 1, 1, 1, 0, :rank, 'N', 'N')"),
                         {{QStringLiteral("code"), item.code},
                          {QStringLiteral("department"), item.department},
                          {QStringLiteral("description"), item.description},
                          {QStringLiteral("cost"), item.cost},
                          {QStringLiteral("price"), item.price},
                          {QStringLiteral("rank"), item.rank}});
}

bool addPicture(const QSqlDatabase& db, const QString& code, const QString& label, const QByteArray& image)
{
    // The bytes go in as Latin-1 text, one character per byte. An empty array still writes the
    // row, giving a label with no picture.
    return TestSql::exec(db, QStringLiteral("INSERT INTO Images (Code, Label, Image) VALUES (:code, :label, :image)"),
                         {{QStringLiteral("code"), code},
                          {QStringLiteral("label"), label},
                          {QStringLiteral("image"), QString::fromLatin1(image)}});
}

bool addDepartment(const QSqlDatabase& db, const QString& name)
{
    return TestSql::exec(db, QStringLiteral("INSERT INTO Departments (Department, Image) VALUES (:name, '')"),
                         {{QStringLiteral("name"), name}});
}

QByteArray pictureText()
{
    QImage image(20, 10, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    // Goes through utils->encodeImage, so the result has the same form the picture columns hold
    // for real items.
    return utils->encodeImage(image, 32);
}

QStringList visibleCodes(const QTreeWidget* list)
{
    QStringList codes;
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* row = list->topLevelItem(i);
        // Hidden rows are skipped because a shorter reload leaves the extra rows in the tree,
        // hidden rather than removed.
        if (!row->isHidden())
            codes << row->text(VendTable::CodeColumn);
    }
    return codes;
}

bool selectCode(VendTable* editor, const QString& code)
{
    for (int i = 0; i < editor->ListView->topLevelItemCount(); ++i) {
        QTreeWidgetItem* row = editor->ListView->topLevelItem(i);
        // Only a visible row matches, so a code left behind in a hidden row from an earlier load
        // gives false.
        if (!row->isHidden() && row->text(VendTable::CodeColumn) == code) {
            editor->ListView->setCurrentItem(row);
            return true;
        }
    }
    return false;
}

QStringList ranks(const QSqlDatabase& db)
{
    QStringList list = TestSql::rows(db, QStringLiteral("SELECT Code, Rank FROM Inventory ORDER BY Code"));
    // TestSql::rows joins the columns with '|'. Swapping that for ':' gives entries such as
    // "R1:10".
    for (QString& row : list)
        row.replace(QLatin1Char('|'), QLatin1Char(':'));
    return list;
}

QStringList actions(const QSqlDatabase& db)
{
    return TestSql::rows(db, QStringLiteral("SELECT Action, Info FROM Actions ORDER BY id"));
}

} // namespace CatalogueFixture
