/*
 * Checks that InvoiceLines::selectSql, given a caller's column list and a flag, reads one
 * invoice's lines from InvoiceItem and, if the flag is set, from InvoiceItemArchive too, on
 * SQLite, MariaDB and PostgreSQL. Each data row inserts the same six-line fixture through addLine,
 * reads it back through lineRows and compares the result with pipe-joined expected strings.
 * lineRows sends numbers through Sql::quantity, Sql::money and Sql::code, so one expected string
 * serves all three backends.
 */
#include "TestDatabase.h"
#include "TestMain.h"

#include "core/SqlDialect.h"
#include "posting/InvoiceLines.h"

#include <QSqlError>
#include <QSqlQuery>

// One invoice's lines as the documents read them, from the current table and the archive, on each of
// the three databases.
class TestInvoiceLines : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void readsTheInvoiceLines_data();
    void readsTheInvoiceLines();
};

namespace {

// Holds the columns the fixture varies, in the order of addFixture's brace initializers; addLine
// fixes the date, Tax1, Tax2, Returnable and DTR.
struct Line {
    int number;
    int invoice;
    QString category, department, code, unit;
    double quantity, price, discount;
    QString description, serial;
    int printed;
};

// Returns false on a failed insert, so the && chain in addFixture stops at the first failure and
// the QVERIFY in readsTheInvoiceLines fails.
bool addLine(const QSqlDatabase& db, const QString& table, const Line& l)
{
    QSqlQuery q(db);
    return Sql::exec(
        q,
        QStringLiteral("INSERT INTO ") + table +
            QStringLiteral(" (MyNumber, MyDate, InvoiceNumber, Quantity, Category, Department, Code, "
                           "UnitOfMeasure, Price, Discount, Tax1, Tax2, SerialNo, Description, Returnable, "
                           "DTR, Printed) VALUES (:n, :date, :inv, :qty, :cat, :dept, :code, :uom, :price, "
                           ":disc, 'Y', 'N', :serial, :descr, 'Y', 30, :printed)"),
        {{QStringLiteral("n"), l.number},
         {QStringLiteral("date"), QStringLiteral("2026-03-14")},
         {QStringLiteral("inv"), l.invoice},
         {QStringLiteral("qty"), l.quantity},
         {QStringLiteral("cat"), l.category},
         {QStringLiteral("dept"), l.department},
         {QStringLiteral("code"), l.code},
         {QStringLiteral("uom"), l.unit},
         {QStringLiteral("price"), l.price},
         {QStringLiteral("disc"), l.discount},
         {QStringLiteral("serial"), l.serial},
         {QStringLiteral("descr"), l.description},
         {QStringLiteral("printed"), l.printed}});
}

// Invoice 7 has current lines 12 and 10 (inserted out of order) and archived lines 5 and 11; invoice 8
// has one line of each kind, which never shows up among invoice 7's lines.
bool addFixture(const QSqlDatabase& db)
{
    const QString current = QStringLiteral("InvoiceItem");
    const QString archive = QStringLiteral("InvoiceItemArchive");
    // Fields in order: number, invoice, category, department, code, unit, quantity, price,
    // discount, description, serial, printed. The remark's empty department, code and unit read
    // back as empty fields between pipes.
    return addLine(db, current, {12, 7, "Remarks", "", "", "", 1, 0, 0, "no onions", "", 0}) &&
           addLine(db, current, {10, 7, "Food", "Grill", "B100", "each", 2, 31.5, 10, "Burger", "SN-9", 1}) &&
           addLine(db, current, {13, 8, "Food", "Grill", "B100", "each", 1, 15.75, 0, "Other burger", "", 0}) &&
           addLine(db, archive, {11, 7, "Drinks", "Bar", "C7", "glass", 1.5, 4, 0, "Cola", "", 1}) &&
           addLine(db, archive, {5, 7, "Drinks", "Bar", "C8", "cup", 1, 2.5, 0, "Tea", "", 0}) &&
           addLine(db, archive, {6, 8, "Drinks", "Bar", "C8", "cup", 1, 2.5, 0, "Other tea", "", 0});
}

// The lines of `invoice` as the documents' select gives them.
QStringList lineRows(const QSqlDatabase& db, int invoice, bool alsoArchive)
{
    QStringList rows;
    QSqlQuery q(db);
    // On failure a single row carrying the driver's error text is returned, so the QCOMPARE shows
    // that message in its output.
    if (!Sql::exec(q,
                   InvoiceLines::selectSql(QStringLiteral("MyNumber, InvoiceNumber, Quantity, Category, Department, "
                                                          "Code, UnitOfMeasure, Price, Discount, Tax1, Tax2, SerialNo, "
                                                          "Description, Returnable, DTR, Printed, MyDate"),
                                           alsoArchive),
                   {{QStringLiteral("invoice"), invoice}}))
        return {QStringLiteral("select failed: ") + q.lastError().text()};
    while (q.next()) {
        QStringList f;
        // Columns are read by position, so indexes here must follow the select list above;
        // quantity 1.5 gives "1.500".
        f << q.value(0).toString() << q.value(1).toString() << Sql::quantity(q.value(2).toDouble());
        for (int i = 3; i <= 6; ++i)
            f << q.value(i).toString();
        // Price 31.5 gives "31.50" and discount 10 gives "10.00".
        f << Sql::money(q.value(7).toDouble()) << Sql::money(q.value(8).toDouble());
        // Tax1, Tax2 and Returnable go through Sql::code; DTR and Printed are plain text such as
        // "30" and "1".
        f << Sql::code(q.value(9)) << Sql::code(q.value(10)) << q.value(11).toString() << q.value(12).toString()
          << Sql::code(q.value(13)) << q.value(14).toString() << q.value(15).toString();
        // The date goes through toDate and ISO format, so every backend must give "2026-03-14".
        f << q.value(16).toDate().toString(Qt::ISODate);
        rows << f.join(QLatin1Char('|'));
    }
    return rows;
}

} // namespace

void TestInvoiceLines::readsTheInvoiceLines_data()
{
    QTest::addColumn<Backend>("backend");
    QTest::addColumn<int>("invoice");
    QTest::addColumn<bool>("alsoArchive");
    QTest::addColumn<QStringList>("expected");
    // Expected fields follow lineRows' order: number, invoice, quantity, category, department,
    // code, unit, price, discount, Tax1, Tax2, serial, description, Returnable, DTR, Printed,
    // date.
    const QString burger =
        QStringLiteral("10|7|2.000|Food|Grill|B100|each|31.50|10.00|Y|N|SN-9|Burger|Y|30|1|2026-03-14");
    const QString remark = QStringLiteral("12|7|1.000|Remarks||||0.00|0.00|Y|N||no onions|Y|30|0|2026-03-14");
    const QString tea = QStringLiteral("5|7|1.000|Drinks|Bar|C8|cup|2.50|0.00|Y|N||Tea|Y|30|0|2026-03-14");
    const QString cola = QStringLiteral("11|7|1.500|Drinks|Bar|C7|glass|4.00|0.00|Y|N||Cola|Y|30|1|2026-03-14");
    for (const Backend b : {Backend::Sqlite, Backend::MariaDb, Backend::PostgreSql}) {
        const QString name = TestDatabase::backendName(b);
        QTest::addRow("%s current lines", qPrintable(name)) << b << 7 << false << QStringList{burger, remark};
        // The archived lines among the current ones, all in MyNumber order.
        QTest::addRow("%s with the archive", qPrintable(name))
            << b << 7 << true << QStringList{tea, burger, cola, remark};
        // Invoice 99 has no lines in either table, so the read gives an empty list even with the
        // archive.
        QTest::addRow("%s no lines", qPrintable(name)) << b << 99 << true << QStringList{};
    }
}

void TestInvoiceLines::readsTheInvoiceLines()
{
    QFETCH(Backend, backend);
    QFETCH(int, invoice);
    QFETCH(bool, alsoArchive);
    QFETCH(QStringList, expected);
    KELVARIN_OPEN_SCHEMA(t, backend, false);
    // The fixture goes in before the read; a failed insert ends this data row here.
    QVERIFY(addFixture(t.db()));
    QCOMPARE(lineRows(t.db(), invoice, alsoArchive), expected);
}

KELVARIN_TEST_MAIN(TestInvoiceLines)
#include "tst_invoicelines.moc"
