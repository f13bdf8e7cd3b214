/*
 * Reads and writes catalogue items in the Inventory table, with their pictures in Images, over a
 * Qt SQL connection the caller passes in. Each public function reports a database error by
 * returning false and, when given a Failure, fills it with the failed query or the transaction's
 * error text through the run, noError, begun and committed helpers. createItem, updateItem,
 * deleteItem and swapRanks run their statements inside one SqlTransaction and commit only after
 * the last one succeeds. updateItem and deleteItem first lock the item row through readItemRow and
 * report a missing, changed or composition-held item through Outcome, returning true, rather than
 * as an error. The updateColumns table drives both changedColumns and updateItem, so the column
 * names one produces are the ones the other accepts.
 */
#include "catalogue/CatalogueStore.h"

#include "core/DbConnection.h"
#include "core/SqlDialect.h"
#include "core/SqlTransaction.h"

#include <QSet>
#include <QSqlError>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include <utility>

namespace CatalogueStore {

namespace {

QString markupText(double value)
{
    // Markups are bound as text with four decimals, e.g. 0.25 becomes "0.2500", the same precision
    // sameValue compares them at.
    return QString::number(value, 'f', 4);
}

QString flag(bool on)
{
    // Tax and returnable flags are stored as "Y" or "N"; readItemRow treats only "Y" as true.
    return on ? QStringLiteral("Y") : QStringLiteral("N");
}

// Runs one statement; on failure keeps the query for the error box.
bool run(QSqlQuery& query, const QString& sql, const Sql::Bindings& values, Failure* failure)
{
    // After a failure the query is moved into the Failure, so the caller's query is left
    // moved-from and every caller returns at once without touching it again.
    if (Sql::exec(query, sql, values))
        return true;
    if (failure)
        failure->query = std::move(query);
    return false;
}

// The bindings of the columns that an insert and an update write alike.
Sql::Bindings itemValues(const Item& item)
{
    // Quantity and Rank are not here: createItem appends them itself, and updateItem never writes
    // them.
    return {{QStringLiteral("code"), item.code},
            {QStringLiteral("department"), item.department},
            {QStringLiteral("description"), item.description},
            {QStringLiteral("unit"), item.unit},
            {QStringLiteral("price"), Sql::money(item.price)},
            {QStringLiteral("markup"), markupText(item.markup)},
            {QStringLiteral("tier1Price"), Sql::money(item.tier1Price)},
            {QStringLiteral("tier1Markup"), markupText(item.tier1Markup)},
            {QStringLiteral("tier2Price"), Sql::money(item.tier2Price)},
            {QStringLiteral("tier2Markup"), markupText(item.tier2Markup)},
            {QStringLiteral("cost"), Sql::money(item.cost)},
            {QStringLiteral("reOrder"), Sql::quantity(item.reOrder)},
            {QStringLiteral("toQuantity"), Sql::quantity(item.toQuantity)},
            {QStringLiteral("onOrder"), Sql::quantity(item.onOrder)},
            {QStringLiteral("supplier"), item.supplier},
            {QStringLiteral("tax1"), flag(item.tax1)},
            {QStringLiteral("tax2"), flag(item.tax2)},
            {QStringLiteral("returnable"), flag(item.returnable)},
            {QStringLiteral("dtr"), item.dtr}};
}

// Upserts keyed on Code, so an item keeps at most one picture row; createItem calls this even when
// the image is empty, which still creates the Images row that marks hasImagesRow.
bool writePicture(QSqlQuery& query, const QString& code, const QString& label, const QByteArray& image,
                  Failure* failure)
{
    // The picture text holds only 7-bit characters (Utility::encodeImage).
    if (Sql::upsert(query, QStringLiteral("Images"),
                    {{QStringLiteral("Code"), code},
                     {QStringLiteral("Label"), label},
                     {QStringLiteral("Image"), QString::fromLatin1(image)}},
                    {QStringLiteral("Code")}))
        return true;
    if (failure)
        failure->query = std::move(query);
    return false;
}

bool begun(const SqlTransaction& transaction, Failure* failure)
{
    // The transaction is expected to be begun by its constructor; when it is not, only its error
    // text is recorded, because no query has run yet.
    if (transaction.isActive())
        return true;
    if (failure)
        failure->transactionError = transaction.errorText();
    return false;
}

bool committed(SqlTransaction& transaction, Failure* failure)
{
    if (transaction.commit())
        return true;
    if (failure) {
        // The query is reset so that the error box shows the commit's error and not the last
        // statement, which succeeded.
        failure->query = QSqlQuery();
        failure->transactionError = transaction.errorText();
    }
    return false;
}

} // namespace

namespace {

// The list's columns; P.Code tells whether the item has an Images row. The picture column is not
// touched: even a test of it makes MariaDB read every picture.
const QString kListSelect = QStringLiteral(
    "SELECT I.Code,I.Department,I.Description,I.UnitOfMeasure,I.Cost,I.Price,I.Tier1Price,I.Tier2Price,"
    "I.Quantity,P.Code,P.Label,I.Rank,I.Tax1,I.Tax2,I.Returnable,I.DTR "
    "FROM Inventory I LEFT JOIN Images P ON P.Code=I.Code");

// Every field is overwritten, and the label is cleared when there is no Images row, so listItems
// can reuse one ListRow across rows without values leaking from one row to the next.
void readListRow(const QSqlQuery& q, ListRow* row)
{
    row->code = q.value(0).toString();
    row->department = q.value(1).toString();
    row->description = q.value(2).toString();
    row->unit = q.value(3).toString();
    row->cost = q.value(4).toDouble();
    row->price = q.value(5).toDouble();
    row->tier1Price = q.value(6).toDouble();
    row->tier2Price = q.value(7).toDouble();
    row->quantity = q.value(8).toDouble();
    // P.Code is NULL exactly when the left join found no picture row.
    row->hasImagesRow = !q.value(9).isNull();
    row->label = row->hasImagesRow ? q.value(10).toString() : QString();
    row->rank = q.value(11).toString();
    row->tax1 = Sql::code(q.value(12));
    row->tax2 = Sql::code(q.value(13));
    row->returnable = Sql::code(q.value(14));
    row->dtr = q.value(15).toString();
}

// The query's error, when it has one, for the error box.
bool noError(QSqlQuery& q, Failure* failure)
{
    // A forward-only loop ends on next() returning false both at the end of the rows and on a
    // fetch error, so the error has to be checked once the loop is done.
    if (q.lastError().type() == QSqlError::NoError)
        return true;
    if (failure)
        failure->query = std::move(q);
    return false;
}

} // namespace

// Streams the rows to `each` one at a time; the ListRow it gets is reused, so a callback that
// needs the row after it returns has to copy it.
bool listItems(const QSqlDatabase& db, const QString& department, const std::function<void(const ListRow&)>& each,
               Failure* failure)
{
    QString sql = kListSelect;
    Sql::Bindings values;
    // A null department lists every item, while an empty but non-null one lists only the items
    // whose department is empty.
    if (!department.isNull()) {
        sql += QStringLiteral(" WHERE I.Department=:department");
        values << qMakePair(QStringLiteral("department"), QVariant(department));
    }
    // The order by Code after Rank keeps the order stable when ranks tie.
    sql += QStringLiteral(" ORDER BY I.Rank,I.Code");
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!run(q, sql, values, failure))
        return false;
    ListRow row;
    while (q.next()) {
        readListRow(q, &row);
        each(row);
    }
    return noError(q, failure);
}

// `found` is false and `row` is left untouched when no item has the code; that still counts as
// success.
bool listItem(const QSqlDatabase& db, const QString& code, ListRow* row, bool* found, Failure* failure)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!run(q, kListSelect + QStringLiteral(" WHERE I.Code=:code"), {{QStringLiteral("code"), code}}, failure))
        return false;
    *found = q.next();
    if (*found)
        readListRow(q, row);
    return noError(q, failure);
}

// Keeps one prepared query and reuses it for each picture read on the same connection; it is
// prepared again when the connection name changes or after a failed prepare or exec, which clear
// m_prepared.
bool PictureReader::read(const QSqlDatabase& db, const QString& code, QByteArray* image)
{
    // The image is cleared first, so an item without a picture and a failed read both leave it
    // empty.
    image->clear();
    if (!m_prepared || m_connection != db.connectionName()) {
        m_query = QSqlQuery(db);
        m_query.setForwardOnly(true);
        m_connection = db.connectionName();
        m_prepared = m_query.prepare(QStringLiteral("SELECT Image FROM Images WHERE Code=:code"));
        if (!m_prepared)
            return false;
    }
    m_query.bindValue(QStringLiteral(":code"), code);
    if (!m_query.exec()) {
        m_prepared = false;
        return false;
    }
    if (m_query.next())
        *image = m_query.value(0).toByteArray();
    // finish() frees the result so that the same prepared query can be bound and run again on the
    // next call.
    m_query.finish();
    return true;
}

// Reads the item into `item`; with `lock`, the row stays locked against other stations' writes
// until the transaction ends (SQLite's write transaction holds the whole file already).
static bool readItemRow(QSqlQuery& q, const QString& code, bool lock, Item* item, bool* found, Failure* failure)
{
    if (!run(q,
             QStringLiteral("SELECT Code,Department,Description,UnitOfMeasure,Price,MarkUp,Tier1Price,Tier1MarkUp,"
                            "Tier2Price,Tier2MarkUp,Cost,Quantity,ReOrder,ToQuantity,OnOrder,Supplier,Tax1,Tax2,"
                            "Returnable,DTR FROM Inventory WHERE Code=:code")
                 + (lock ? Sql::forUpdate(q.driver()) : QString()),
             {{QStringLiteral("code"), code}}, failure))
        return false;
    *found = q.next();
    // A missing row is not an error: the caller decides what it means from `found`.
    if (!*found)
        return true;
    item->code = q.value(0).toString();
    item->department = q.value(1).toString();
    item->description = q.value(2).toString();
    item->unit = q.value(3).toString();
    item->price = q.value(4).toDouble();
    item->markup = q.value(5).toDouble();
    item->tier1Price = q.value(6).toDouble();
    item->tier1Markup = q.value(7).toDouble();
    item->tier2Price = q.value(8).toDouble();
    item->tier2Markup = q.value(9).toDouble();
    item->cost = q.value(10).toDouble();
    item->quantity = q.value(11).toDouble();
    item->reOrder = q.value(12).toDouble();
    item->toQuantity = q.value(13).toDouble();
    item->onOrder = q.value(14).toDouble();
    item->supplier = q.value(15).toString();
    item->tax1 = Sql::code(q.value(16)) == QLatin1String("Y");
    item->tax2 = Sql::code(q.value(17)) == QLatin1String("Y");
    item->returnable = Sql::code(q.value(18)) == QLatin1String("Y");
    item->dtr = q.value(19).toInt();
    // The result is freed so the caller can run its next statement on the same query inside the
    // transaction.
    q.finish();
    return true;
}

bool readItem(const QSqlDatabase& db, const QString& code, Item* item, bool* found, Failure* failure)
{
    QSqlQuery q(db);
    // No lock is taken here, since there is no transaction to hold one.
    return readItemRow(q, code, false, item, found, failure);
}

bool readPicture(const QSqlDatabase& db, const QString& code, QString* label, QByteArray* image, bool* found,
                 Failure* failure)
{
    QSqlQuery q(db);
    // `found` is false when the item has no Images row; the label and image are then set empty.
    if (!run(q, QStringLiteral("SELECT Label,Image FROM Images WHERE Code=:code"), {{QStringLiteral("code"), code}},
             failure))
        return false;
    *found = q.next();
    *label = *found ? q.value(0).toString() : QString();
    *image = *found ? q.value(1).toByteArray() : QByteArray();
    return true;
}

// `out` is cleared only after the query has run, so a failed read leaves the caller's list as it
// was.
static bool firstColumn(const QSqlDatabase& db, const QString& sql, QStringList* out, Failure* failure,
                        const Sql::Bindings& values = {})
{
    QSqlQuery q(db);
    if (!run(q, sql, values, failure))
        return false;
    out->clear();
    while (q.next())
        *out << q.value(0).toString();
    return true;
}

bool suppliers(const QSqlDatabase& db, QStringList* companies, Failure* failure)
{
    return firstColumn(db, QStringLiteral("SELECT Company FROM Supply"), companies, failure);
}

bool departments(const QSqlDatabase& db, bool sorted, QStringList* names, Failure* failure)
{
    return firstColumn(db,
                       sorted ? QStringLiteral("SELECT Department FROM Departments ORDER BY Department")
                              : QStringLiteral("SELECT Department FROM Departments"),
                       names, failure);
}

// Returns one more than the largest code between 0 and 99999 that reads as a number, then steps
// past any value held exactly as text. For example, {"99999", "100000"}: 99999 gives 100000,
// "100000" lies above the range and is ignored, but it is held, so the result is 100001. For {"5",
// "abc", "-3"} the result is 6, since "abc" counts as 0 and negatives are skipped.
int nextCodeOf(const QStringList& codes)
{
    constexpr qint64 kLargest = 99999;
    int next = 0;
    for (const QString& code : codes) {
        // A code that is no number counts as 0; a number too long for any integer (a bar code) lies
        // above the range like any other large number.
        bool isNumber = false;
        qint64 value = code.toLongLong(&isNumber);
        if (!isNumber) {
            const bool allDigits = !code.isEmpty()
                                   && std::all_of(code.cbegin(), code.cend(), [](QChar c) { return c.isDigit(); });
            // An all-digit string that overflows qint64 is pushed just above the range so that it
            // cannot raise `next`.
            value = allDigits ? kLargest + 1 : 0;
        }
        if (value >= 0 && value <= kLargest)
            next = qMax(next, int(value) + 1);
    }
    // "007" or " 7" read as 7 but do not hold the code "8"; a code that is held exactly is skipped.
    const QSet<QString> held(codes.cbegin(), codes.cend());
    while (held.contains(QString::number(next)))
        ++next;
    return next;
}

bool nextFreeCode(const QSqlDatabase& db, int* code, Failure* failure)
{
    QStringList codes;
    // The whole Code column is read and scanned in memory, because the codes are text and not all
    // of them are numbers.
    if (!firstColumn(db, QStringLiteral("SELECT Code FROM Inventory"), &codes, failure))
        return false;
    *code = nextCodeOf(codes);
    return true;
}

bool descriptionOf(const QSqlDatabase& db, const QString& code, QString* description, bool* found,
                   Failure* failure)
{
    QSqlQuery q(db);
    if (!run(q, QStringLiteral("SELECT Description FROM Inventory WHERE Code=:code"), {{QStringLiteral("code"), code}},
             failure))
        return false;
    *found = q.next();
    *description = *found ? q.value(0).toString() : QString();
    return true;
}

// Inserts the item, its picture row and, for a positive opening stock, a stock trace with one
// adjustment line, all in one transaction. `traceNumber` stays 0 when no trace was written or the
// call failed. Any failure returns before commit.
bool createItem(const QSqlDatabase& db, const Item& item, const NewItemExtras& extras, int* traceNumber,
                Failure* failure)
{
    if (traceNumber)
        *traceNumber = 0;
    SqlTransaction transaction(db);
    if (!begun(transaction, failure))
        return false;
    QSqlQuery q(db);

    // The next rank places the new item after every existing one in the list order.
    if (!run(q, QStringLiteral("SELECT MAX(Rank)+1 FROM Inventory"), {}, failure))
        return false;
    const int rank = q.next() ? q.value(0).toInt() : 1;

    // A negative opening stock is stored as zero and writes no trace.
    const double opening = qMax(0.0, extras.openingStock);
    Sql::Bindings values = itemValues(item);
    values << qMakePair(QStringLiteral("quantity"), QVariant(Sql::quantity(opening)))
           << qMakePair(QStringLiteral("rank"), QVariant(rank));
    if (!run(q,
             QStringLiteral("INSERT INTO Inventory (Code,Department,Description,UnitOfMeasure,Price,MarkUp,Tier1Price,"
                            "Tier1MarkUp,Tier2Price,Tier2MarkUp,Cost,Quantity,ReOrder,ToQuantity,OnOrder,Supplier,"
                            "Tax1,Tax2,Returnable,Rank,DTR) VALUES (:code,:department,:description,:unit,:price,"
                            ":markup,:tier1Price,:tier1Markup,:tier2Price,:tier2Markup,:cost,:quantity,:reOrder,"
                            ":toQuantity,:onOrder,:supplier,:tax1,:tax2,:returnable,:rank,:dtr)"),
             values, failure))
        return false;
    if (!writePicture(q, item.code, extras.label, extras.image, failure))
        return false;

    if (opening > 0) {
        qint64 trace = 0;
        if (!insertStockTrace(q, extras.date, extras.user, extras.notes, &trace)) {
            if (failure) {
                // An insert that gave no number has no error of its own to show.
                if (q.lastError().type() == QSqlError::NoError)
                    failure->transactionError = QStringLiteral("The new stock trace number could not be read");
                failure->query = std::move(q);
            }
            return false;
        }
        // The line is marked 'Y' as an adjustment and copies the unit, description and supplier as
        // they are at creation.
        if (!run(q,
                 QStringLiteral("INSERT INTO StockTraceItem (TraceNumber,Quantity,UnitOfMeasure,Description,Supplier,"
                                "Adjustment,Code) VALUES (:trace,:quantity,:unit,:description,:supplier,'Y',:code)"),
                 {{QStringLiteral("trace"), trace},
                  {QStringLiteral("quantity"), Sql::quantity(opening)},
                  {QStringLiteral("unit"), item.unit},
                  {QStringLiteral("description"), item.description},
                  {QStringLiteral("supplier"), item.supplier},
                  {QStringLiteral("code"), item.code}},
                 failure))
            return false;
        if (traceNumber)
            *traceNumber = int(trace);
    }
    return committed(transaction, failure);
}

namespace {

// An Inventory column the update writes: its name, the placeholder its value binds to, and how its
// values compare.
struct Column {
    // The Inventory column written in the SET clause.
    const char* name;
    // The key in itemValues whose value is bound for this column.
    const char* placeholder;
    // Otherwise the number of decimals two values must agree to; values closer than half a unit in
    // the last place count as equal.
    int decimals; // -1: text, compared exactly
    // Reads the column's value from an item for comparison; the value that gets written comes from
    // itemValues instead.
    std::function<QVariant(const Item&)> value;
};

const std::vector<Column>& updateColumns()
{
    // Built once on first use; the names here are the ones changedColumns returns and updateItem
    // accepts.
    static const std::vector<Column> kColumns = {
        {"Code", "code", -1, [](const Item& i) { return QVariant(i.code); }},
        {"Department", "department", -1, [](const Item& i) { return QVariant(i.department); }},
        {"Description", "description", -1, [](const Item& i) { return QVariant(i.description); }},
        {"UnitOfMeasure", "unit", -1, [](const Item& i) { return QVariant(i.unit); }},
        {"Price", "price", 2, [](const Item& i) { return QVariant(i.price); }},
        {"MarkUp", "markup", 4, [](const Item& i) { return QVariant(i.markup); }},
        {"Tier1Price", "tier1Price", 2, [](const Item& i) { return QVariant(i.tier1Price); }},
        {"Tier1MarkUp", "tier1Markup", 4, [](const Item& i) { return QVariant(i.tier1Markup); }},
        {"Tier2Price", "tier2Price", 2, [](const Item& i) { return QVariant(i.tier2Price); }},
        {"Tier2MarkUp", "tier2Markup", 4, [](const Item& i) { return QVariant(i.tier2Markup); }},
        {"Cost", "cost", 2, [](const Item& i) { return QVariant(i.cost); }},
        {"ReOrder", "reOrder", 3, [](const Item& i) { return QVariant(i.reOrder); }},
        {"ToQuantity", "toQuantity", 3, [](const Item& i) { return QVariant(i.toQuantity); }},
        {"OnOrder", "onOrder", 3, [](const Item& i) { return QVariant(i.onOrder); }},
        {"Supplier", "supplier", -1, [](const Item& i) { return QVariant(i.supplier); }},
        {"Tax1", "tax1", -1, [](const Item& i) { return QVariant(flag(i.tax1)); }},
        {"Tax2", "tax2", -1, [](const Item& i) { return QVariant(flag(i.tax2)); }},
        {"Returnable", "returnable", -1, [](const Item& i) { return QVariant(flag(i.returnable)); }},
        {"DTR", "dtr", -1, [](const Item& i) { return QVariant(QString::number(i.dtr)); }},
    };
    return kColumns;
}

bool sameValue(const Column& column, const Item& a, const Item& b)
{
    const QVariant x = column.value(a);
    const QVariant y = column.value(b);
    if (column.decimals < 0)
        return x.toString() == y.toString();
    // With 2 decimals the tolerance is 0.005: 1.004 against 1.000 differ by 0.004 and count as the
    // same, while 1.006 does not.
    return std::fabs(x.toDouble() - y.toDouble()) < 0.5 * std::pow(10.0, -column.decimals);
}

} // namespace

// Returns, in the table's order, the names of the columns whose values differ between the two
// items, compared as sameValue does.
QStringList changedColumns(const Item& a, const Item& b)
{
    QStringList names;
    for (const Column& column : updateColumns()) {
        if (!sameValue(column, a, b))
            names << QLatin1String(column.name);
    }
    return names;
}

// `read` is the item as the form loaded it, `item` the edited values, `columns` the names to
// write. For each named column the locked stored row must still match `read`, otherwise the
// outcome is Changed and nothing is written or committed. The row is looked up under its old code,
// so the code itself can be one of the columns.
bool updateItem(const QSqlDatabase& db, const Item& read, const Item& item, const QStringList& columns,
                const Picture& picture, Outcome* outcome, Failure* failure)
{
    *outcome = Outcome::Done;
    SqlTransaction transaction(db);
    if (!begun(transaction, failure))
        return false;
    QSqlQuery q(db);
    Item stored;
    bool found = false;
    // The lock keeps other stations from writing the row between this check and the update.
    if (!readItemRow(q, read.code, true, &stored, &found, failure))
        return false;
    if (!found) {
        *outcome = Outcome::Missing;
        return true;
    }

    QStringList assignments;
    Sql::Bindings values = itemValues(item);
    Sql::Bindings bound;
    for (const Column& column : updateColumns()) {
        if (!columns.contains(QLatin1String(column.name)))
            continue;
        // A value another station wrote since the form was filled is not written over.
        if (!sameValue(column, stored, read)) {
            *outcome = Outcome::Changed;
            return true;
        }
        assignments << QStringLiteral("%1=:%2").arg(QLatin1String(column.name), QLatin1String(column.placeholder));
        // Only the bindings of the chosen columns go to the statement, taking the values formatted
        // by itemValues.
        for (const auto& value : values) {
            if (value.first == QLatin1String(column.placeholder))
                bound << value;
        }
    }
    // With no column to write, the UPDATE is skipped, but a code change check and a picture change
    // still follow.
    if (!assignments.isEmpty()) {
        bound << qMakePair(QStringLiteral("oldCode"), QVariant(read.code));
        if (!run(q, QStringLiteral("UPDATE Inventory SET ") + assignments.join(QLatin1Char(','))
                        + QStringLiteral(" WHERE Code=:oldCode"),
                 bound, failure))
            return false;
    }

    const bool codeChanged = columns.contains(QStringLiteral("Code")) && item.code != read.code;
    if (codeChanged) {
        // The compositions sell the item by its code, and the touch grid finds its picture by it.
        const Sql::Bindings codes = {{QStringLiteral("code"), item.code}, {QStringLiteral("oldCode"), read.code}};
        if (!run(q, QStringLiteral("UPDATE CompositionContents SET Code=:code WHERE Code=:oldCode"), codes, failure)
            || !run(q, QStringLiteral("DELETE FROM Images WHERE Code=:code"), {codes.first()}, failure)
            || !run(q, QStringLiteral("UPDATE Images SET Code=:code WHERE Code=:oldCode"), codes, failure))
            return false;
    }
    // The picture is written under the new code, after the rename above has moved the old one
    // there.
    if (picture.changed && !writePicture(q, item.code, picture.label, picture.image, failure))
        return false;
    return committed(transaction, failure);
}

// Lists each composition description once, sorted, for the compositions whose contents name the
// code.
bool compositionsHolding(const QSqlDatabase& db, const QString& code, QStringList* names, Failure* failure)
{
    return firstColumn(db,
                       QStringLiteral("SELECT DISTINCT C.Description FROM Compositions C WHERE EXISTS "
                                      "(SELECT 1 FROM CompositionContents CC WHERE CC.CompId=C.Code AND CC.Code=:code) "
                                      "ORDER BY C.Description"),
                       names, failure, {{QStringLiteral("code"), code}});
}

bool deleteItem(const QSqlDatabase& db, const QString& code, Outcome* outcome, QStringList* compositions,
                Failure* failure)
{
    *outcome = Outcome::Done;
    compositions->clear();
    SqlTransaction transaction(db);
    if (!begun(transaction, failure))
        return false;
    QSqlQuery q(db);
    Item stored;
    bool found = false;
    // Locking the row first keeps other stations from changing it while the composition check
    // runs.
    if (!readItemRow(q, code, true, &stored, &found, failure))
        return false;
    if (!found) {
        *outcome = Outcome::Missing;
        return true;
    }
    // The check runs on the same connection, so it sees the state inside this transaction.
    if (!compositionsHolding(db, code, compositions, failure))
        return false;
    // An item that any composition still holds is not deleted; the names go back to the caller,
    // and nothing is committed.
    if (!compositions->isEmpty()) {
        *outcome = Outcome::HeldByCompositions;
        return true;
    }
    const Sql::Bindings values = {{QStringLiteral("code"), code}};
    // The picture row goes with the item so that a later item given the same code does not inherit
    // it.
    if (!run(q, QStringLiteral("DELETE FROM Inventory WHERE Code=:code"), values, failure)
        || !run(q, QStringLiteral("DELETE FROM Images WHERE Code=:code"), values, failure))
        return false;
    return committed(transaction, failure);
}

// Exchanges the ranks of two items, which moves them past each other in the rank order the list
// uses.
bool swapRanks(const QSqlDatabase& db, const QString& code, const QString& otherCode, Failure* failure,
               SwappedRanks* swapped)
{
    SwappedRanks result;
    SqlTransaction transaction(db);
    if (!begun(transaction, failure))
        return false;
    QSqlQuery q(db);
    if (!run(q, QStringLiteral("SELECT Code,Rank FROM Inventory WHERE Code=:a OR Code=:b"),
             {{QStringLiteral("a"), code}, {QStringLiteral("b"), otherCode}}, failure))
        return false;
    // The values stay invalid when the code is not found, which is how a missing item is detected
    // below.
    QVariant rank, otherRank;
    while (q.next()) {
        if (q.value(0).toString() == code)
            rank = q.value(1);
        else if (q.value(0).toString() == otherCode)
            otherRank = q.value(1);
    }
    // An item that another station deleted meanwhile: nothing to exchange.
    if (!rank.isValid() || !otherRank.isValid()) {
        // No swap: the caller gets a default-constructed SwappedRanks.
        if (swapped)
            *swapped = result;
        return committed(transaction, failure);
    }
    const QString sql = QStringLiteral("UPDATE Inventory SET Rank=:rank WHERE Code=:code");
    if (!run(q, sql, {{QStringLiteral("rank"), otherRank.toInt()}, {QStringLiteral("code"), code}}, failure)
        || !run(q, sql, {{QStringLiteral("rank"), rank.toInt()}, {QStringLiteral("code"), otherCode}}, failure)
        || !committed(transaction, failure))
        return false;
    if (swapped)
        *swapped = {true, otherRank.toInt(), rank.toInt()};
    return true;
}

// Inserts a stock trace header and returns its generated MyNumber through `trace`; the user name
// is upper-cased and cut to 10 characters and the notes are upper-cased, matching the other stored
// texts.
bool insertStockTrace(QSqlQuery& q, const QDate& date, const QString& user, const QString& notes, qint64* trace)
{
    constexpr int kUserLength = 10;
    return Sql::insertReturningKey(q, QStringLiteral("INSERT INTO StockTrace (MyDate,SP,Notes) VALUES (:date,:sp,:notes)"),
                                   QStringLiteral("MyNumber"),
                                   {{QStringLiteral("date"), Sql::dateText(date)},
                                    {QStringLiteral("sp"), user.toUpper().left(kUserLength)},
                                    {QStringLiteral("notes"), notes.toUpper()}},
                                   trace);
}

} // namespace CatalogueStore
