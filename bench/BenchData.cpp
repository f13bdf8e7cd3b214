/*
 * Fills a fresh database for the benchmarks. fill() builds the schema and its sample rows, adds
 * one cashier, then writes the catalogue and the past sales, and last refreshes the statistics.
 * fillItems must run before fillSales, because it fills Context::codes, which the sale lines index
 * into. Every table is written through BulkInsert, whose callback appends one row's values in
 * column order, and any false return stops the fill. Codes, prices and descriptions are computed
 * from the item index alone, so sale totals can be worked out again instead of being stored.
 */
#include "BenchData.h"
#include "BenchBulk.h"

#include "core/SqlDialect.h"
#include "core/SqlTransaction.h"

#include <QDate>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariantList>

#include <cstdio>

namespace Bench {

namespace {

const int kLinesPerSale = 5;
const char* const kWords[] = {"COLA", "BREAD", "CHEESE", "APPLES", "SOAP", "RICE", "TEA", "COFFEE", "MILK", "SALT"};

QString itemCode(int i)
{
    // A 2 followed by i padded with zeros to 12 digits, so item 42 gets 2000000000042.
    return QStringLiteral("2%1").arg(i, 12, 10, QLatin1Char('0'));
}

double itemPrice(int i)
{
    // Prices repeat every 97 items, from 1.99 to 97.99; for example, item 100 costs 1.99 + 3 =
    // 4.99.
    return 1.99 + i % 97;
}

bool fillItems(Context& c)
{
    const int n = c.options.items;
    c.codes.reserve(n);
    for (int i = 0; i < n; ++i)
        c.codes << itemCode(i);
    BulkInsert insert(c.database->db(), QStringLiteral("Inventory"),
                      {QStringLiteral("Code"), QStringLiteral("Description"), QStringLiteral("Department"),
                       QStringLiteral("UnitOfMeasure"), QStringLiteral("Price"), QStringLiteral("Cost"),
                       QStringLiteral("Quantity"), QStringLiteral("ReOrder"), QStringLiteral("ToQuantity"),
                       QStringLiteral("Tax1")});
    // The cost is half the price, and the quantity on hand is 1000000.
    return insert.run(n, [&c](int i, QVariantList& v) {
        v << c.codes.at(i) << itemDescription(i)
          << QStringLiteral("GROCERY") << QStringLiteral("EACH") << itemPrice(i) << itemPrice(i) / 2 << 1000000.0
          << 1.0 << 1.0 << QStringLiteral("Y");
    });
}

// Past sales on the CASH account, numbered 1..M, over the year before today: the invoices and receipts,
// and their lines and journal rows where the day-end left them (or in the live tables: `openHistory`).
bool fillSales(Context& c)
{
    const int m = c.options.sales;
    // With no sales nothing is written, and SysInfo's SequenceNo is left as it was.
    if (m == 0)
        return true;
    const QSqlDatabase db = c.database->db();
    const QDate today = QDate::currentDate();
    // Spreads the sales over the year ending yesterday; with m = 4, sale 0 falls 366 days back,
    // sale 2 falls 1 + 730/4 = 183 days back and sale 3 falls 92 days back; the qint64 keeps 365 *
    // m from overflowing int.
    const auto dateOf = [&](int i) { return today.addDays(-1 - qint64(365) * (m - i) / m); };
    const auto total = [&](int i) {
        double sum = 0;
        for (int l = 0; l < kLinesPerSale; ++l)
            sum += itemPrice((i * kLinesPerSale + l) % c.options.items);
        return sum;
    };

    BulkInsert invoices(db, QStringLiteral("Invoice"),
                        {QStringLiteral("MyNumber"), QStringLiteral("MyDate"), QStringLiteral("AccountNumber"),
                         QStringLiteral("Status"), QStringLiteral("SequenceNo"), QStringLiteral("Waiter")});
    if (!invoices.run(m, [&](int i, QVariantList& v) {
            // Invoice number and SequenceNo are both i + 1, on account 1 at noon of the sale's
            // day.
            v << i + 1 << Sql::dateText(dateOf(i)) + QStringLiteral(" 12:00:00") << 1 << QStringLiteral("C") << i + 1
              << QStringLiteral("SAM");
        }))
        return false;

    // Lines of closed invoices are moved to the archive by the day-end, with their numbers.
    const bool open = c.options.openHistory;
    QStringList lineColumns{QStringLiteral("MyDate"), QStringLiteral("InvoiceNumber"), QStringLiteral("Quantity"),
                            QStringLiteral("Category"), QStringLiteral("Department"), QStringLiteral("Code"),
                            QStringLiteral("Price"), QStringLiteral("Cost"), QStringLiteral("Description"),
                            QStringLiteral("Tax1"), QStringLiteral("CashUp"), QStringLiteral("Printed")};
    // Archived lines carry their own numbers, 1 to m*5; in the live table MyNumber is not written.
    if (!open)
        lineColumns << QStringLiteral("MyNumber");
    BulkInsert lines(db, open ? QStringLiteral("InvoiceItem") : QStringLiteral("InvoiceItemArchive"), lineColumns);
    if (!lines.run(m * kLinesPerSale, [&](int i, QVariantList& v) {
            // Row 12, for example, is the third line of sale 2, which is invoice 3.
            const int sale = i / kLinesPerSale;
            const int item = i % c.options.items;
            v << Sql::dateText(dateOf(sale)) << sale + 1 << 1.0 << QStringLiteral("Inventory")
              << QStringLiteral("GROCERY") << c.codes.at(item) << itemPrice(item) << itemPrice(item) / 2
              << itemDescription(item) << QStringLiteral("Y") << 1
              << 1;
            // Appended last, to match MyNumber's place at the end of the columns.
            if (!open)
                v << i + 1;
        }))
        return false;

    BulkInsert receipts(db, QStringLiteral("Receipt"),
                        {QStringLiteral("MyNumber"), QStringLiteral("MyDate"), QStringLiteral("AccountNumber"),
                         QStringLiteral("CashAmount"), QStringLiteral("ChequeAmount"), QStringLiteral("CardAmount"),
                         QStringLiteral("EFTAmount"), QStringLiteral("CouponAmount"), QStringLiteral("BadDebtAmount"),
                         QStringLiteral("Tendered"), QStringLiteral("Waiter")});
    if (!receipts.run(m, [&](int i, QVariantList& v) {
            // Each receipt is dated one minute after its invoice, with the full total both in cash
            // and tendered.
            v << i + 1 << Sql::dateText(dateOf(i)) + QStringLiteral(" 12:01:00") << 1 << total(i) << 0.0 << 0.0 << 0.0
              << 0.0 << 0.0 << total(i) << QStringLiteral("SAM");
        }))
        return false;

    // An invoice row (paid by the receipt of the same number) and a receipt row a sale, both cashed up:
    // the day-end moves a settled account's rows to the archive.
    BulkInsert journal(db, open ? QStringLiteral("Journal") : QStringLiteral("JournalArchive"),
                       {QStringLiteral("AccountNumber"), QStringLiteral("Description"), QStringLiteral("MyDate"),
                        QStringLiteral("Amount"), QStringLiteral("MyNumber"), QStringLiteral("Status"),
                        QStringLiteral("CrossRef")});
    if (!journal.run(m * 2, [&](int i, QVariantList& v) {
            const int sale = i / 2;
            // Even rows are the invoice entries, with a positive total and a CrossRef to the
            // receipt of the same number; odd rows are the receipts, with a negative total and
            // CrossRef 0, so each sale nets to zero.
            const bool invoice = i % 2 == 0;
            v << 1 << (invoice ? QStringLiteral("I") : QStringLiteral("R")) << Sql::dateText(dateOf(sale))
              << (invoice ? total(sale) : -total(sale)) << sale + 1 << QStringLiteral("P") << (invoice ? sale + 1 : 0);
        }))
        return false;

    // The numbers were given: PostgreSQL's sequences must number new rows after them.
    if (c.database->family() == DbFamily::PostgreSql) {
        QSqlQuery q(db);
        for (const char* sql : {"SELECT setval('invoice_seq', (SELECT MAX(MyNumber) FROM Invoice))",
                                "SELECT setval('receipt_seq', (SELECT MAX(MyNumber) FROM Receipt))"}) {
            // A failed setval ends the fill, after the driver's message is printed.
            if (!q.exec(QLatin1String(sql))) {
                std::fprintf(stderr, "%s\n", qPrintable(q.lastError().text()));
                return false;
            }
        }
    }
    QSqlQuery q(db);
    // SysInfo's counter goes on after the m sequence numbers that the invoices used.
    return q.exec(QStringLiteral("UPDATE SysInfo SET SequenceNo = %1").arg(m + 1));
}

} // namespace

bool bulkInsert(const QSqlDatabase& db, const QString& table, const QStringList& columns, int rows,
                const std::function<void(int, QVariantList&)>& row)
{
    // A BulkInsert built for this one call.
    return BulkInsert(db, table, columns).run(rows, row);
}

void analyze(const QSqlDatabase& db, const QString& mysqlTables)
{
    QSqlQuery q(db);
    // MySQL's ANALYZE needs the list of tables, while the others take the bare statement; a
    // failure here is ignored.
    q.exec(DbConnection::family(db) == DbFamily::MySql ? QStringLiteral("ANALYZE TABLE ") + mysqlTables
                                                       : QStringLiteral("ANALYZE"));
}

QString itemDescription(int i)
{
    // Word i % 10, then i itself; item 23, for example, becomes "APPLES 23".
    return QStringLiteral("%1 %2").arg(QLatin1String(kWords[i % 10])).arg(i);
}

bool fill(Context& c)
{
    QString error;
    // The sample rows are loaded only if the schema was made, and either failure leaves its
    // message in error.
    if (!c.database->createSchema(&error) || !c.database->loadSampleRows(&error)) {
        std::fprintf(stderr, "schema: %s\n", qPrintable(error));
        return false;
    }
    // The cashier, with the rights a new user has.
    QSqlQuery user(c.database->db());
    // Cash account 1 for the cashier Sam, whom the invoices and receipts name as waiter SAM.
    if (!user.exec(QStringLiteral("INSERT INTO Personel (Name, SP, Code, CashAcc) VALUES ('Sam', 'S1', 'bench', 1)"))) {
        std::fprintf(stderr, "Personel: %s\n", qPrintable(user.lastError().text()));
        return false;
    }
    c.note(QStringLiteral("filling %1 items").arg(c.options.items));
    if (!fillItems(c))
        return false;
    c.note(QStringLiteral("filling %1 past sales").arg(c.options.sales));
    if (!fillSales(c))
        return false;
    // Statistics are refreshed only after every table has been filled, so the planner sees the
    // final sizes.
    analyze(c.database->db(), QStringLiteral("Inventory, Invoice, InvoiceItem, InvoiceItemArchive, Journal, "
                                             "JournalArchive, Receipt"));
    return true;
}

} // namespace Bench
