// The demo shop's rows. The department pictures are drawn here and stored the way the program stores
// pictures (Utility::encodeImage); the login codes are stored as their hashes (LoginCode::hash).
#include "SampleShop.h"

#include "core/LoginCode.h"
#include "core/SqlDialect.h"
#include "core/Utility.h"
#include "preferences/PrefsData.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QSqlError>
#include <QSqlQuery>

#include <functional>

namespace SampleShop {

namespace {

// The draw functions below place their shapes at fixed coordinates inside this 120 by 90 canvas,
// so changing the size alone would crop or off-centre every picture.
constexpr int kPictureWidth = 120;
constexpr int kPictureHeight = 90;

// Each call gets a fresh canvas and painter with antialiasing and a dark 3-pixel pen already set.
// Pen or brush changes made by one draw function therefore never carry over to another
// department's picture.
QImage picture(const std::function<void(QPainter&)>& draw)
{
    QImage image(kPictureWidth, kPictureHeight, QImage::Format_ARGB32);
    // A fresh QImage's pixels are uninitialised, so filling with transparent first keeps
    // everything outside the drawn shapes see-through.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(60, 40, 30), 3));
    draw(painter);
    return image;
}

// Draws a cup: the rounded body, a handle, a brown top, three steam strokes and a base line. Qt
// arc angles are in sixteenths of a degree, so the arc starts at -90 degrees and sweeps 180
// degrees to form the handle on the right side.
void drawCup(QPainter& p)
{
    p.setBrush(QColor(250, 245, 235));
    p.drawRoundedRect(QRectF(30, 28, 48, 46), 8, 8);
    p.setBrush(Qt::NoBrush);
    p.drawArc(QRectF(68, 38, 24, 24), -90 * 16, 180 * 16);
    p.setBrush(QColor(120, 70, 40));
    p.drawEllipse(QRectF(34, 26, 40, 8));
    p.setBrush(Qt::NoBrush);
    for (int x : {44, 54, 64})
        p.drawLine(x, 20, x + 2, 8);
    p.drawLine(20, 80, 98, 80);
}

// Draws a loaf: a closed curve for the crust, then three slanted score marks. The pen is switched
// to a lighter brown only for those marks.
void drawLoaf(QPainter& p)
{
    QPainterPath loaf;
    loaf.moveTo(14, 74);
    loaf.cubicTo(10, 30, 110, 30, 106, 74);
    loaf.closeSubpath();
    p.setBrush(QColor(214, 150, 70));
    p.drawPath(loaf);
    p.setPen(QPen(QColor(120, 70, 30), 3));
    for (int x : {38, 58, 78})
        p.drawLine(x - 6, 56, x + 6, 40);
}

// Draws a plate with a rim and an inner disc, with a fork of three lines on the left and a knife
// with a rounded blade on the right.
void drawPlate(QPainter& p)
{
    p.setBrush(QColor(255, 255, 255));
    p.drawEllipse(QRectF(24, 14, 64, 64));
    p.setBrush(QColor(235, 235, 235));
    p.drawEllipse(QRectF(36, 26, 40, 40));
    p.setBrush(Qt::NoBrush);
    p.drawLine(12, 14, 12, 80);
    p.drawLine(8, 14, 8, 34);
    p.drawLine(16, 14, 16, 34);
    p.drawLine(100, 14, 100, 80);
    p.setBrush(QColor(200, 200, 200));
    p.drawRoundedRect(QRectF(96, 14, 8, 30), 4, 4);
}

// Draws an apple from four cubic curves that start and end at (60, 30), then adds a stem from that
// point and a green leaf.
void drawApple(QPainter& p)
{
    p.setBrush(QColor(200, 40, 40));
    QPainterPath apple;
    apple.moveTo(60, 30);
    apple.cubicTo(30, 10, 14, 50, 36, 76);
    apple.cubicTo(46, 88, 56, 82, 60, 80);
    apple.cubicTo(64, 82, 74, 88, 84, 76);
    apple.cubicTo(106, 50, 90, 10, 60, 30);
    p.drawPath(apple);
    p.drawLine(60, 30, 64, 12);
    p.setBrush(QColor(70, 150, 60));
    p.drawEllipse(QRectF(64, 10, 20, 10));
}

// Pairs a department name with the function that draws its picture. Items name their department by
// this same text.
struct Department {
    const char* name;
    void (*draw)(QPainter&);
};

// The position in this list becomes the department's Rank, from 1 to 4.
const Department kDepartments[] = {
    {"DRINKS", drawCup},
    {"BAKERY", drawLoaf},
    {"KITCHEN", drawPlate},
    {"GROCER", drawApple},
};

// Item rows are written as text: price and cost with two decimals, and stock with three.
struct Item {
    const char* code;
    const char* description;
    const char* department;
    const char* unit;
    double price;
    double cost;
    // What the shop keeps on the shelf and counts: the opening stock, received on the first day, and
    // the quantity it orders. 0 for what the kitchen and the counter make: no stock is kept, none shown.
    double stock = 0;
};

// Prices include the 14% VAT of the set-up program's sample business (tax-inclusive). "2000001" is
// priced by the label it is sold with: its 13-digit label code carries the price, the item's own price
// is 0. "2000002" is sold by the kilogram: a typed quantity, or a 13-digit scale label that carries
// the weight in grams.
const Item kItems[] = {
    {"101", "ESPRESSO", "DRINKS", "cup", 1.80, 0.40},
    {"102", "CAPPUCCINO", "DRINKS", "cup", 2.60, 0.60},
    {"103", "CAFE LATTE", "DRINKS", "cup", 2.80, 0.65},
    {"104", "HOT CHOCOLATE", "DRINKS", "cup", 2.90, 0.70},
    {"105", "HERBAL TEA", "DRINKS", "cup", 2.20, 0.30},
    {"106", "ORANGE JUICE", "DRINKS", "glass", 3.10, 0.90},
    {"107", "SPARKLING WATER", "DRINKS", "bottle", 1.50, 0.35, 48},
    {"108", "COLA", "DRINKS", "can", 1.90, 0.55, 48},
    {"109", "HOUSE LEMONADE", "DRINKS", "glass", 2.40, 0.50},
    {"201", "CROISSANT", "BAKERY", "each", 1.70, 0.45},
    {"202", "CHOCOLATE MUFFIN", "BAKERY", "each", 2.30, 0.60},
    {"203", "BLUEBERRY MUFFIN", "BAKERY", "each", 2.30, 0.60},
    {"204", "CINNAMON ROLL", "BAKERY", "each", 2.50, 0.65},
    {"205", "SOURDOUGH LOAF", "BAKERY", "each", 4.20, 1.30, 12},
    {"206", "BAGEL", "BAKERY", "each", 1.60, 0.40},
    {"207", "CARROT CAKE SLICE", "BAKERY", "slice", 3.40, 0.90},
    {"301", "TOMATO SOUP", "KITCHEN", "bowl", 4.50, 1.10},
    {"302", "CLUB SANDWICH", "KITCHEN", "each", 7.90, 2.40},
    {"303", "CHICKEN WRAP", "KITCHEN", "each", 6.80, 2.10},
    {"304", "GARDEN SALAD", "KITCHEN", "bowl", 5.90, 1.60},
    {"305", "QUICHE OF THE DAY", "KITCHEN", "slice", 6.20, 1.80},
    {"306", "SCRAMBLED EGGS ON TOAST", "KITCHEN", "plate", 5.40, 1.40},
    {"307", "FRIES", "KITCHEN", "portion", 2.80, 0.60},
    {"401", "FREE-RANGE EGGS (6)", "GROCER", "box", 3.20, 1.90, 20},
    {"402", "FRESH MILK 1L", "GROCER", "bottle", 1.40, 0.80, 24},
    {"403", "HONEY JAR", "GROCER", "jar", 5.60, 3.10, 12},
    {"404", "STRAWBERRY JAM", "GROCER", "jar", 3.90, 2.00, 12},
    {"2000001", "DELI CHEESE", "GROCER", "each", 0.00, 0.00},
    {"2000002", "APPLES", "GROCER", "kg", 2.80, 1.20, 25},
};

// The composition: three items with 10% off each, sold as one by its description.
struct Content {
    const char* code;
    double quantity;
};
// Each code must match a row of kItems, because the contents refer to items only by code.
const Content kBreakfast[] = {{"102", 1}, {"201", 1}, {"306", 1}};

// What the cashier and the waiter may do: sell, take tender, look clients up and see past documents;
// none of the back office. Every right column of Personel is written, so none falls to its default.
const QStringList kSellerRights = {QStringLiteral("ModifyClient"), QStringLiteral("ViewStatement"),
                                   QStringLiteral("Discount"), QStringLiteral("ViewDocuments"),
                                   QStringLiteral("StickyCash")};

// Runs every statement of the load through one QSqlQuery bound to the given database. On failure
// it keeps the driver's error text followed by the failing SQL, so the message shows which
// statement broke. The error is only written on failure, so it always holds the latest one.
class Loader
{
public:
    explicit Loader(const QSqlDatabase& db)
        : m_query(db)
    {
    }

    // Returns whatever Sql::exec reports for the statement and its named bindings.
    bool run(const QString& sql, const Sql::Bindings& values = {})
    {
        if (Sql::exec(m_query, sql, values))
            return true;
        m_error = m_query.lastError().text() + QLatin1Char('\n') + sql;
        return false;
    }

    // Returns the generated value of keyColumn, or -1 on failure. Callers check for a negative
    // result rather than a boolean.
    qint64 insert(const QString& sql, const QString& keyColumn, const Sql::Bindings& values)
    {
        qint64 key = -1;
        if (!Sql::insertReturningKey(m_query, sql, keyColumn, values, &key)) {
            m_error = m_query.lastError().text() + QLatin1Char('\n') + sql;
            return -1;
        }
        return key;
    }

    QString error() const { return m_error; }

private:
    QSqlQuery m_query;
    QString m_error;
};

QString text(const char* s)
{
    return QString::fromUtf8(s);
}

// Adds one staff row with the login code stored as its hash. After the fixed Name, SP and Code
// columns, one column is added for each right that PrefsData lists. Rights in kSellerRights get
// "Y" and every other right gets "N". For example, "Discount" is written as "Y".
bool addPerson(Loader& load, const char* name, const char* salesPerson, const char* code)
{
    QStringList columns{QStringLiteral("Name"), QStringLiteral("SP"), QStringLiteral("Code")};
    QStringList placeholders{QStringLiteral(":Name"), QStringLiteral(":SP"), QStringLiteral(":Code")};
    Sql::Bindings values{{QStringLiteral("Name"), text(name)},
                         {QStringLiteral("SP"), text(salesPerson)},
                         {QStringLiteral("Code"), LoginCode::hash(text(code))}};
    // The column, its placeholder and its binding are appended in the same pass, so all three stay
    // in the same order.
    for (const QString& right : PrefsData::rightColumns()) {
        columns << right;
        placeholders << QLatin1Char(':') + right;
        values.append({right, kSellerRights.contains(right) ? QStringLiteral("Y") : QStringLiteral("N")});
    }
    return load.run(QStringLiteral("INSERT INTO Personel (%1) VALUES (%2)")
                        .arg(columns.join(QLatin1Char(',')), placeholders.join(QLatin1Char(','))),
                    values);
}

} // namespace

// Fills the database in this order: departments, items with their opening stock, the breakfast
// composition, tables and a client, then the cashier and the waiter. It stops at the first failing
// statement. When error is not null, it receives the Loader's message.
bool load(const QSqlDatabase& db, const Utility& pictures, QString* error)
{
    Loader load(db);
    const auto fail = [&] {
        if (error)
            *error = load.error();
        return false;
    };

    // The pre-increment gives the first department rank 1.
    int rank = 0;
    for (const Department& d : kDepartments) {
        // The picture is stored the same way the program stores the images it displays.
        const QByteArray image = pictures.encodeImage(picture(d.draw), 32);
        if (!load.run(QStringLiteral("INSERT INTO Departments (Department, Rank, Image, Printer) "
                                     "VALUES (:name, :rank, :image, 0)"),
                      {{QStringLiteral("name"), text(d.name)},
                       {QStringLiteral("rank"), ++rank},
                       {QStringLiteral("image"), image}}))
            return fail();
    }

    // The opening stock of the items the shop counts is one delivery on the first day, so that the
    // catalogue's stock recount agrees with the level.
    qint64 trace = -1;
    // Ranks restart for items, so they run from 1 to 29 in kItems order, whatever their
    // department.
    rank = 0;
    for (const Item& i : kItems) {
        // Quantity and ToQuantity both take the stock, and ReOrder takes a quarter of it. For
        // example, 48 gives "48.000" and "12.000", 25 gives a ReOrder of "6.250", and an unstocked
        // item gets "0.000" in all three. All three price tiers get the same price.
        const QString stock = QString::number(i.stock, 'f', 3);
        if (!load.run(QStringLiteral("INSERT INTO Inventory (Code, Description, Department, UnitOfMeasure, Price, "
                                     "Tier1Price, Tier2Price, Cost, Quantity, ReOrder, ToQuantity, Tax1, Tax2, Rank) "
                                     "VALUES (:code, :description, :department, :unit, :price, :price2, :price3, "
                                     ":cost, :quantity, :reOrder, :toQuantity, 'Y', 'N', :rank)"),
                      {{QStringLiteral("code"), text(i.code)},
                       {QStringLiteral("description"), text(i.description)},
                       {QStringLiteral("department"), text(i.department)},
                       {QStringLiteral("unit"), text(i.unit)},
                       {QStringLiteral("price"), QString::number(i.price, 'f', 2)},
                       {QStringLiteral("price2"), QString::number(i.price, 'f', 2)},
                       {QStringLiteral("price3"), QString::number(i.price, 'f', 2)},
                       {QStringLiteral("cost"), QString::number(i.cost, 'f', 2)},
                       {QStringLiteral("quantity"), stock},
                       {QStringLiteral("reOrder"), QString::number(i.stock / 4, 'f', 3)},
                       {QStringLiteral("toQuantity"), stock},
                       {QStringLiteral("rank"), ++rank}}))
            return fail();
        // Items that keep no stock get no trace line.
        if (i.stock <= 0)
            continue;
        // The trace header is created only when the first stocked item is reached, which is
        // SPARKLING WATER. Every later stocked item attaches to that same header, so all opening
        // stock appears as a single delivery.
        if (trace < 0)
            trace = load.insert(QStringLiteral("INSERT INTO StockTrace (MyDate, SP, Notes) "
                                               "VALUES ('2026-01-01', 'ADMIN', 'OPENING STOCK')"),
                                QStringLiteral("MyNumber"), {});
        // If the header insert failed, trace is still negative, so the load stops here before any
        // trace line can refer to a missing header.
        if (trace < 0)
            return fail();
        // The trace line stores the unit in upper case, for example "bottle" becomes "BOTTLE". It
        // is marked as a receipt, not an adjustment, with a mark-up of 1.
        if (!load.run(QStringLiteral("INSERT INTO StockTraceItem (TraceNumber, Quantity, UnitOfMeasure, Description, "
                                     "Supplier, Adjustment, Price, MarkUp, Cost, Code) VALUES (:trace, :quantity, "
                                     ":unit, :description, '', 'N', :price, 1, :cost, :code)"),
                      {{QStringLiteral("trace"), trace},
                       {QStringLiteral("quantity"), stock},
                       {QStringLiteral("unit"), text(i.unit).toUpper()},
                       {QStringLiteral("description"), text(i.description)},
                       {QStringLiteral("price"), QString::number(i.price, 'f', 2)},
                       {QStringLiteral("cost"), QString::number(i.cost, 'f', 2)},
                       {QStringLiteral("code"), text(i.code)}}))
            return fail();
    }

    // The composition's key is read back from its Code column so that its contents can refer to
    // it.
    const qint64 breakfast =
        load.insert(QStringLiteral("INSERT INTO Compositions (Department, Description, Remark) "
                                   "VALUES ('KITCHEN', 'BREAKFAST DEAL', :remark)"),
                    QStringLiteral("Code"), {{QStringLiteral("remark"), QStringLiteral("Breakfast deal")}});
    // Without a key, no content row could point at the composition.
    if (breakfast < 0)
        return fail();
    // Each content line is written with a discount of 10, and Discountable is set to 'N'.
    for (const Content& c : kBreakfast) {
        if (!load.run(QStringLiteral("INSERT INTO CompositionContents (Quantity, Code, Discountable, Discount, CompId) "
                                     "VALUES (:quantity, :code, 'N', 10, :composition)"),
                      {{QStringLiteral("quantity"), QString::number(c.quantity, 'f', 2)},
                       {QStringLiteral("code"), text(c.code)},
                       {QStringLiteral("composition"), breakfast}}))
            return fail();
    }

    // The set-up program's two sample tables, named the way the table picker knows tables.
    for (const char* n : {"1", "2"}) {
        // Renames "Table 1" to "TABLE 1", and likewise for table 2. If no row has the old name,
        // the UPDATE changes nothing but still succeeds.
        if (!load.run(QStringLiteral("UPDATE Clients SET Name=:table WHERE Name=:sample"),
                      {{QStringLiteral("table"), QStringLiteral("TABLE ") + text(n)},
                       {QStringLiteral("sample"), QStringLiteral("Table ") + text(n)}}))
            return fail();
    }
    // Adds one client with fixed text values.
    if (!load.run(QStringLiteral("INSERT INTO Clients (Name, PostalAddr, ShippingAddr, Phone, Created) "
                                 "VALUES ('RIVERSIDE BOOK CLUB', '12 MILL LANE, VEKVILLE', '12 MILL LANE, VEKVILLE', "
                                 "'000-0000/1', '2026-01-01')")))
        return fail();

    // Because of short-circuit evaluation, the waiter is added only if the cashier row went in.
    // Each person gets their own salesperson code.
    if (!addPerson(load, kCashierName, "C1", kCashierCode) || !addPerson(load, kWaiterName, "W1", kWaiterCode))
        return fail();
    return true;
}

} // namespace SampleShop
