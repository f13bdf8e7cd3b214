// The compositions: named sets of catalogue items sold together, with their touch-button picture.
#include "catalogue/BackOfficeStore.h"
#include "catalogue/BackOfficeStorePrivate.h"

#include "core/SqlDialect.h"
#include "core/SqlTransaction.h"
#include "core/Utility.h"

#include <QSqlQuery>

namespace BackOffice {

namespace {

// The Images key of a composition's picture.
QString pictureKey(int code)
{
    // Composition codes share the Images table with other keys, so the suffix keeps them apart:
    // code 12 gives "12.CMP". compositionPicture, updateComposition and deleteComposition all
    // build this key, so they reach the same row.
    return QString::number(code) + QStringLiteral(".CMP");
}

QString flag(bool on)
{
    // Discountable is stored as the text Y or N.
    return on ? QStringLiteral("Y") : QStringLiteral("N");
}

// Percentages keep three decimals, as the column does.
QString percent(double value)
{
    // For example 12.5 becomes "12.500", so a bound value compares equal to the stored one.
    return QString::number(value, 'f', 3);
}

// The values that pick out contents rows: the quantity and discount as numbers, so that "2", "2.0" and
// "2.00" are one value on every database.
Sql::Bindings contentsValues(int composition, double quantity, const QString& code, const QString& discountable,
                             double discount)
{
    // The discountable value is already text here: addCompositionItem converts its bool through
    // flag, while findCompositionItem and deleteCompositionItems pass the text a caller read back,
    // such as CompositionItem::discountable.
    return {{QStringLiteral("comp"), composition},
            {QStringLiteral("quantity"), Sql::quantity(quantity)},
            {QStringLiteral("code"), code},
            {QStringLiteral("flag"), discountable},
            {QStringLiteral("discount"), percent(discount)}};
}

// findCompositionItem and deleteCompositionItems both use this condition with contentsValues, so
// the row one finds is among those the other removes.
const QString kContentsMatch =
    QStringLiteral("CompId=:comp AND Quantity=:quantity AND Discountable=:flag AND Discount=:discount AND Code=:code");

} // namespace

bool compositionNames(QStringList* names)
{
    // Cleared before the query runs, so a failure leaves an empty list rather than an old one.
    names->clear();
    QSqlQuery q(utils->db());
    if (!Sql::exec(q, QStringLiteral("SELECT Description FROM Compositions ORDER BY Description")))
        return detail::failed(q);
    while (q.next())
        names->append(q.value(0).toString());
    return true;
}

bool findComposition(const QString& name, Composition* row, bool* found)
{
    *row = Composition();
    *found = false;
    QSqlQuery q(utils->db());
    // Several compositions may share a description; ordering by Code makes the first row the
    // lowest code, and the rest are ignored.
    if (!Sql::exec(q,
                   QStringLiteral("SELECT Code,Department,Remark FROM Compositions WHERE Description=:name "
                                  "ORDER BY Code"),
                   {{QStringLiteral("name"), name}}))
        return detail::failed(q);
    if (q.next()) {
        *found = true;
        *row = {q.value(0).toInt(), q.value(1).toString(), q.value(2).toString()};
    }
    return true;
}

bool compositionPicture(int code, QString* label, QByteArray* image, bool* found)
{
    *found = false;
    QSqlQuery q(utils->db());
    if (!Sql::exec(q, QStringLiteral("SELECT Label, Image FROM Images WHERE Code=:code"),
                   {{QStringLiteral("code"), pictureKey(code)}}))
        return detail::failed(q);
    // A row whose Label is null counts as no picture even when Image holds bytes; label and image
    // are then left as they were.
    if (q.next() && !q.value(0).isNull()) {
        *found = true;
        *label = q.value(0).toString();
        *image = q.value(1).toByteArray();
    }
    return true;
}

bool compositionItems(int code, QList<CompositionItem>* rows)
{
    rows->clear();
    QSqlQuery q(utils->db());
    // One catalogue look-up follows for each contents row, so a composition of n items costs n + 1
    // statements.
    if (!Sql::exec(q,
                   QStringLiteral("SELECT Quantity, Code, Discountable, Discount FROM CompositionContents "
                                  "WHERE CompId=:comp ORDER BY id"),
                   {{QStringLiteral("comp"), code}}))
        return detail::failed(q);
    QSqlQuery item(utils->db());
    while (q.next()) {
        CompositionItem row;
        row.quantityText = q.value(0).toString();
        // The text form keeps the value as the database returns it, for display; the double is for
        // arithmetic.
        row.quantity = q.value(0).toDouble();
        row.code = q.value(1).toString();
        row.discountable = Sql::code(q.value(2));
        row.discountText = q.value(3).toString();
        row.discount = q.value(3).toDouble();
        if (!Sql::exec(item,
                       QStringLiteral("SELECT Description,Price,Tier1Price,Tier2Price,Department FROM Inventory "
                                      "WHERE Code=:code"),
                       {{QStringLiteral("code"), row.code}}))
            return detail::failed(item);
        // An item no longer in Inventory leaves the description and department empty and the three
        // prices 0; the row is still returned.
        if (item.next()) {
            row.description = item.value(0).toString();
            for (int i = 0; i < 3; ++i)
                row.prices[i] = item.value(1 + i).toDouble();
            row.department = item.value(4).toString();
        }
        // finish releases the result so that the same query object can run for the next contents
        // row.
        item.finish();
        rows->append(row);
    }
    return true;
}

bool addComposition(const QString& name, const QString& department, const QString& remark)
{
    QSqlQuery q(utils->db());
    // The values are upper-cased before they are stored; Code is not bound here.
    if (!Sql::exec(q,
                   QStringLiteral("INSERT INTO Compositions (Description,Department,Remark) "
                                  "VALUES (:name,:department,:remark)"),
                   {{QStringLiteral("name"), name.toUpper()},
                    {QStringLiteral("department"), department.toUpper()},
                    {QStringLiteral("remark"), remark.toUpper()}}))
        return detail::failed(q);
    return true;
}

bool updateComposition(int code, const QString& name, const QString& department, const QString& remark,
                       const QString& label, const QByteArray& image)
{
    // Both writes share this transaction: a failure in either rolls back through detail::failed,
    // so the composition row and its picture never disagree.
    SqlTransaction transaction(utils->db());
    if (!transaction.isActive())
        return detail::notBegun(transaction);
    QSqlQuery q(utils->db());
    if (!Sql::exec(q,
                   QStringLiteral("UPDATE Compositions SET Description=:name, Department=:department, "
                                  "Remark=:remark WHERE Code=:code"),
                   {{QStringLiteral("name"), name.toUpper()},
                    {QStringLiteral("department"), department.toUpper()},
                    {QStringLiteral("remark"), remark.toUpper()},
                    {QStringLiteral("code"), code}}))
        return detail::failed(q, transaction);
    // The picture bytes are bound as Latin-1 text, one character per byte, and Code is the key
    // column passed to Sql::upsert.
    if (!Sql::upsert(q, QStringLiteral("Images"),
                     {{QStringLiteral("Code"), pictureKey(code)},
                      {QStringLiteral("Label"), label.toUpper()},
                      {QStringLiteral("Image"), QString::fromLatin1(image)}},
                     {QStringLiteral("Code")}))
        return detail::failed(q, transaction);
    return detail::commit(transaction);
}

bool deleteComposition(int code)
{
    // The contents, the composition row and its Images row go together: a failure in any of the
    // three deletes rolls back the earlier ones.
    SqlTransaction transaction(utils->db());
    if (!transaction.isActive())
        return detail::notBegun(transaction);
    QSqlQuery q(utils->db());
    // CompositionContents and Compositions share one binding, the numeric code; the Images row
    // needs the suffixed key instead.
    const Sql::Bindings key = {{QStringLiteral("code"), code}};
    if (!Sql::exec(q, QStringLiteral("DELETE FROM CompositionContents WHERE CompId=:code"), key))
        return detail::failed(q, transaction);
    if (!Sql::exec(q, QStringLiteral("DELETE FROM Compositions WHERE Code=:code"), key))
        return detail::failed(q, transaction);
    if (!Sql::exec(q, QStringLiteral("DELETE FROM Images WHERE Code=:code"),
                   {{QStringLiteral("code"), pictureKey(code)}}))
        return detail::failed(q, transaction);
    return detail::commit(transaction);
}

bool itemDescriptions(const QString& department, QStringList* descriptions)
{
    descriptions->clear();
    QSqlQuery q(utils->db());
    // The department name must match exactly, so callers pass it as stored (upper case when it was
    // added through addDepartment).
    if (!Sql::exec(q, QStringLiteral("SELECT Description FROM Inventory WHERE Department=:department "
                                     "ORDER BY Description"),
                   {{QStringLiteral("department"), department}}))
        return detail::failed(q);
    while (q.next())
        descriptions->append(q.value(0).toString());
    return true;
}

bool itemCodeOf(const QString& description, QString* code)
{
    code->clear();
    QSqlQuery q(utils->db());
    // Descriptions need not be unique; ordering by Code picks the lowest code, and an empty code
    // means no item has that description.
    if (!Sql::exec(q, QStringLiteral("SELECT Code FROM Inventory WHERE Description=:description ORDER BY Code"),
                   {{QStringLiteral("description"), description}}))
        return detail::failed(q);
    if (q.next())
        *code = q.value(0).toString();
    return true;
}

bool addCompositionItem(int composition, double quantity, const QString& code, bool discountable, double discount)
{
    QSqlQuery q(utils->db());
    if (!Sql::exec(q,
                   QStringLiteral("INSERT INTO CompositionContents (Quantity, Code, Discountable, Discount, CompId) "
                                  "VALUES (:quantity,:code,:flag,:discount,:comp)"),
                   contentsValues(composition, quantity, code, flag(discountable), discount)))
        return detail::failed(q);
    return true;
}

bool findCompositionItem(int composition, double quantity, const QString& discountable, double discount,
                         const QString& code, int* id)
{
    *id = 0;
    QSqlQuery q(utils->db());
    // The values must match exactly, including the discountable text; id stays 0 when no row
    // matches, and among duplicates the lowest id wins.
    if (!Sql::exec(q, QStringLiteral("SELECT id FROM CompositionContents WHERE ") + kContentsMatch
                          + QStringLiteral(" ORDER BY id"),
                   contentsValues(composition, quantity, code, discountable, discount)))
        return detail::failed(q);
    if (q.next())
        *id = q.value(0).toInt();
    return true;
}

bool updateCompositionItem(int id, double quantity, const QString& code, bool discountable, double discount)
{
    QSqlQuery q(utils->db());
    // Picks one row by id, unlike deleteCompositionItems, which matches by values; the same
    // quantity and percent formats keep later value matches working.
    if (!Sql::exec(q,
                   QStringLiteral("UPDATE CompositionContents SET Quantity=:quantity, Code=:code, "
                                  "Discount=:discount, Discountable=:flag WHERE id=:id"),
                   {{QStringLiteral("quantity"), Sql::quantity(quantity)},
                    {QStringLiteral("code"), code},
                    {QStringLiteral("discount"), percent(discount)},
                    {QStringLiteral("flag"), flag(discountable)},
                    {QStringLiteral("id"), id}}))
        return detail::failed(q);
    return true;
}

bool deleteCompositionItems(int composition, double quantity, const QString& code, const QString& discountable,
                            double discount)
{
    QSqlQuery q(utils->db());
    // Every duplicate with the same values goes, not just one: two identical rows of 2 of the same
    // code are both removed.
    if (!Sql::exec(q, QStringLiteral("DELETE FROM CompositionContents WHERE ") + kContentsMatch,
                   contentsValues(composition, quantity, code, discountable, discount)))
        return detail::failed(q);
    return true;
}

} // namespace BackOffice
