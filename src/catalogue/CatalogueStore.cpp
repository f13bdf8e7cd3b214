#include "catalogue/CatalogueStore.h"

#include "core/SqlDialect.h"
#include "core/SqlTransaction.h"

#include <QSqlError>

#include <utility>

namespace CatalogueStore {

namespace {

QString markupText(double value)
{
    return QString::number(value, 'f', 4);
}

QString flag(bool on)
{
    return on ? QStringLiteral("Y") : QStringLiteral("N");
}

// Runs one statement; on failure keeps the query for the error box.
bool run(QSqlQuery& query, const QString& sql, const Sql::Bindings& values, Failure* failure)
{
    if (Sql::exec(query, sql, values))
        return true;
    if (failure)
        failure->query = std::move(query);
    return false;
}

// The bindings of the columns that an insert and an update write alike.
Sql::Bindings itemValues(const Item& item)
{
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
        failure->query = QSqlQuery();
        failure->transactionError = transaction.errorText();
    }
    return false;
}

} // namespace

bool listItems(const QSqlDatabase& db, const QString& department, const std::function<void(const ListRow&)>& each,
               Failure* failure)
{
    QString sql = QStringLiteral(
        "SELECT I.Code,I.Department,I.Description,I.UnitOfMeasure,I.Cost,I.Price,I.Tier1Price,I.Tier2Price,"
        "I.Quantity,P.Code,P.Label,P.Image,I.Rank,I.Tax1,I.Tax2,I.Returnable,I.DTR "
        "FROM Inventory I LEFT JOIN Images P ON P.Code=I.Code");
    Sql::Bindings values;
    if (!department.isNull()) {
        sql += QStringLiteral(" WHERE I.Department=:department");
        values << qMakePair(QStringLiteral("department"), QVariant(department));
    }
    sql += QStringLiteral(" ORDER BY I.Rank,I.Code");
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!run(q, sql, values, failure))
        return false;
    ListRow row;
    while (q.next()) {
        row.code = q.value(0).toString();
        row.department = q.value(1).toString();
        row.description = q.value(2).toString();
        row.unit = q.value(3).toString();
        row.cost = q.value(4).toDouble();
        row.price = q.value(5).toDouble();
        row.tier1Price = q.value(6).toDouble();
        row.tier2Price = q.value(7).toDouble();
        row.quantity = q.value(8).toDouble();
        const bool hasPicture = !q.value(9).isNull();
        row.label = hasPicture ? q.value(10).toString() : QString();
        row.image = hasPicture ? q.value(11).toByteArray() : QByteArray();
        row.rank = q.value(12).toString();
        row.tax1 = Sql::code(q.value(13));
        row.tax2 = Sql::code(q.value(14));
        row.returnable = Sql::code(q.value(15));
        row.dtr = q.value(16).toString();
        each(row);
    }
    if (q.lastError().type() != QSqlError::NoError) {
        if (failure)
            failure->query = std::move(q);
        return false;
    }
    return true;
}

bool readItem(const QSqlDatabase& db, const QString& code, Item* item, bool* found, Failure* failure)
{
    QSqlQuery q(db);
    if (!run(q,
             QStringLiteral("SELECT Code,Department,Description,UnitOfMeasure,Price,MarkUp,Tier1Price,Tier1MarkUp,"
                            "Tier2Price,Tier2MarkUp,Cost,Quantity,ReOrder,ToQuantity,OnOrder,Supplier,Tax1,Tax2,"
                            "Returnable,DTR FROM Inventory WHERE Code=:code"),
             {{QStringLiteral("code"), code}}, failure))
        return false;
    *found = q.next();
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
    return true;
}

bool readPicture(const QSqlDatabase& db, const QString& code, QString* label, QByteArray* image, bool* found,
                 Failure* failure)
{
    QSqlQuery q(db);
    if (!run(q, QStringLiteral("SELECT Label,Image FROM Images WHERE Code=:code"), {{QStringLiteral("code"), code}},
             failure))
        return false;
    *found = q.next();
    *label = *found ? q.value(0).toString() : QString();
    *image = *found ? q.value(1).toByteArray() : QByteArray();
    return true;
}

static bool firstColumn(const QSqlDatabase& db, const QString& sql, QStringList* out, Failure* failure)
{
    QSqlQuery q(db);
    if (!run(q, sql, {}, failure))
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

int nextCodeOf(const QStringList& codes)
{
    int next = 0;
    for (const QString& code : codes) {
        // A code that is no number counts as 0.
        const int value = code.toInt();
        if (value >= 0 && value <= 99999)
            next = qMax(next, value + 1);
    }
    return next;
}

bool nextFreeCode(const QSqlDatabase& db, int* code, Failure* failure)
{
    QStringList codes;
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

bool createItem(const QSqlDatabase& db, const Item& item, const NewItemExtras& extras, int* traceNumber,
                Failure* failure)
{
    if (traceNumber)
        *traceNumber = 0;
    SqlTransaction transaction(db);
    if (!begun(transaction, failure))
        return false;
    QSqlQuery q(db);

    if (!run(q, QStringLiteral("SELECT MAX(Rank)+1 FROM Inventory"), {}, failure))
        return false;
    const int rank = q.next() ? q.value(0).toInt() : 1;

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
        if (!run(q,
                 QStringLiteral("INSERT INTO StockTraceItem (TraceNumber,Quantity,UnitOfMeasure,Description,Supplier,"
                                "Adjustment) VALUES (:trace,:quantity,:unit,:description,:supplier,'Y')"),
                 {{QStringLiteral("trace"), trace},
                  {QStringLiteral("quantity"), Sql::quantity(opening)},
                  {QStringLiteral("unit"), item.unit},
                  {QStringLiteral("description"), item.description},
                  {QStringLiteral("supplier"), item.supplier}},
                 failure))
            return false;
        if (traceNumber)
            *traceNumber = int(trace);
    }
    return committed(transaction, failure);
}

bool updateItem(const QSqlDatabase& db, const QString& oldCode, const Item& item, const QString& label,
                const QByteArray& image, Failure* failure)
{
    SqlTransaction transaction(db);
    if (!begun(transaction, failure))
        return false;
    QSqlQuery q(db);
    Sql::Bindings values = itemValues(item);
    values << qMakePair(QStringLiteral("oldCode"), QVariant(oldCode));
    if (!run(q,
             QStringLiteral("UPDATE Inventory SET Code=:code,Department=:department,Description=:description,"
                            "UnitOfMeasure=:unit,Price=:price,MarkUp=:markup,Tier1Price=:tier1Price,"
                            "Tier1MarkUp=:tier1Markup,Tier2Price=:tier2Price,Tier2MarkUp=:tier2Markup,Cost=:cost,"
                            "ReOrder=:reOrder,ToQuantity=:toQuantity,OnOrder=:onOrder,Supplier=:supplier,"
                            "Tax1=:tax1,Tax2=:tax2,Returnable=:returnable,DTR=:dtr WHERE Code=:oldCode"),
             values, failure))
        return false;
    if (!writePicture(q, item.code, label, image, failure))
        return false;
    return committed(transaction, failure);
}

bool deleteItem(const QSqlDatabase& db, const QString& code, Failure* failure)
{
    SqlTransaction transaction(db);
    if (!begun(transaction, failure))
        return false;
    QSqlQuery q(db);
    const Sql::Bindings values = {{QStringLiteral("code"), code}};
    if (!run(q, QStringLiteral("DELETE FROM Inventory WHERE Code=:code"), values, failure)
        || !run(q, QStringLiteral("DELETE FROM Images WHERE Code=:code"), values, failure))
        return false;
    return committed(transaction, failure);
}

bool swapRanks(const QSqlDatabase& db, const QString& code, const QString& otherCode, Failure* failure)
{
    SqlTransaction transaction(db);
    if (!begun(transaction, failure))
        return false;
    QSqlQuery q(db);
    if (!run(q, QStringLiteral("SELECT Code,Rank FROM Inventory WHERE Code=:a OR Code=:b"),
             {{QStringLiteral("a"), code}, {QStringLiteral("b"), otherCode}}, failure))
        return false;
    QVariant rank, otherRank;
    while (q.next()) {
        if (q.value(0).toString() == code)
            rank = q.value(1);
        else if (q.value(0).toString() == otherCode)
            otherRank = q.value(1);
    }
    // An item that another station deleted meanwhile: nothing to exchange.
    if (!rank.isValid() || !otherRank.isValid())
        return committed(transaction, failure);
    const QString sql = QStringLiteral("UPDATE Inventory SET Rank=:rank WHERE Code=:code");
    if (!run(q, sql, {{QStringLiteral("rank"), otherRank.toInt()}, {QStringLiteral("code"), code}}, failure)
        || !run(q, sql, {{QStringLiteral("rank"), rank.toInt()}, {QStringLiteral("code"), otherCode}}, failure))
        return false;
    return committed(transaction, failure);
}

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
