// The day-end cash-up: a day of cash sales processed with N archived sale lines behind it, against
// the bare SQL that reads the day's rows and moves them as the cash-up does, in one transaction.
#include "Bench.h"
#include "BenchData.h"
#include "BenchBulk.h"

#include "closing/CashUpPosting.h"
#include "core/DbConnection.h"
#include "core/Prompt.h"
#include "core/SessionLock.h"
#include "core/SqlDialect.h"
#include "core/Utility.h"

#include <QDate>
#include <QDialog>

namespace Bench {

namespace {

// Each filled sale has five lines: line n goes to invoice n / 5 past the first number, and a
// sale's total is 5 × 2.50 = 12.50.
const int kLinesPerSale = 5;
// The line columns the floor copies from InvoiceItem into InvoiceItemArchive; both tables must
// have each of them.
const QLatin1String kLineColumns("MyNumber,MyDate,InvoiceNumber,SP,Quantity,Category,Department,Code,UnitOfMeasure,"
                                 "Cost,Price,Discount,Description,Tax1,Tax2,SerialNo,DTR,Returnable,Printed,CashUp");

// First column of the first row as a number, or -1 when the statement fails or gives no row; a
// NULL, such as MAX over an empty table, reads as 0.
qint64 scalar(const QSqlDatabase& db, const QString& sql)
{
    QSqlQuery q(db);
    return q.exec(sql) && q.next() ? q.value(0).toLongLong() : -1;
}

// Counted lines of invoices long gone, up to `size` in all.
bool fillArchive(Context& c, int size)
{
    const QSqlDatabase db = c.database->db();
    const qint64 have = scalar(db, QStringLiteral("SELECT COUNT(*) FROM InvoiceItemArchive"));
    if (have < 0)
        return false;
    // Tops the archive up to size instead of adding size: going from 100000 to 1000000 adds
    // 900000, and a table already larger adds none.
    const int more = int(std::max<qint64>(0, size - have));
    c.note(QStringLiteral("archive: %1 lines more").arg(more));
    // Dates cycle through 1000 days starting three years back, so every archived line lies before
    // today.
    const QDate first = QDate::currentDate().addYears(-3);
    BulkInsert lines(db, QStringLiteral("InvoiceItemArchive"),
                     {QStringLiteral("MyNumber"), QStringLiteral("MyDate"), QStringLiteral("InvoiceNumber"),
                      QStringLiteral("Quantity"), QStringLiteral("Category"), QStringLiteral("Code"),
                      QStringLiteral("Price"), QStringLiteral("Cost"), QStringLiteral("Description"),
                      QStringLiteral("CashUp")});
    return lines.run(more, [&](int i, QVariantList& v) {
        // n continues after the rows already there, keeping MyNumber unique across top-ups and
        // giving every five lines one invoice number; with no codes the code is an empty string.
        const qint64 n = have + i;
        v << n + 1 << Sql::dateText(first.addDays(n % 1000)) << 1000000 + n / kLinesPerSale << 1.0
          << QStringLiteral("Inventory") << c.codes.value(int(n % std::max<qint64>(1, c.codes.size())))
          << 2.50 << 1.25 << QStringLiteral("ITEM %1").arg(n % 500) << 1;
    });
}

// A day of `sales` cash sales, numbered from `first`, not cashed up: the invoices, their lines, the
// receipts and the journal rows.
bool fillDay(Context& c, int first, int sales)
{
    const QSqlDatabase db = c.database->db();
    const QString today = Sql::dateText(QDate::currentDate());
    BulkInsert invoices(db, QStringLiteral("Invoice"),
                        {QStringLiteral("MyNumber"), QStringLiteral("MyDate"), QStringLiteral("AccountNumber"),
                         QStringLiteral("Status"), QStringLiteral("Tax1")});
    BulkInsert lines(db, QStringLiteral("InvoiceItem"),
                     {QStringLiteral("MyDate"), QStringLiteral("InvoiceNumber"), QStringLiteral("Quantity"),
                      QStringLiteral("Category"), QStringLiteral("Code"), QStringLiteral("Price"),
                      QStringLiteral("Cost"), QStringLiteral("Description"), QStringLiteral("Tax1")});
    BulkInsert receipts(db, QStringLiteral("Receipt"),
                        {QStringLiteral("MyNumber"), QStringLiteral("MyDate"), QStringLiteral("AccountNumber"),
                         QStringLiteral("CashAmount"), QStringLiteral("ChequeAmount"), QStringLiteral("CardAmount"),
                         QStringLiteral("EFTAmount"), QStringLiteral("CouponAmount"),
                         QStringLiteral("BadDebtAmount")});
    BulkInsert journal(db, QStringLiteral("Journal"),
                       {QStringLiteral("AccountNumber"), QStringLiteral("Description"), QStringLiteral("MyDate"),
                        QStringLiteral("Amount"), QStringLiteral("MyNumber")});
    const double total = kLinesPerSale * 2.50;
    return invoices.run(sales,
                        [&](int i, QVariantList& v) {
                            // Every invoice goes to account 1, whose journal rows the floor moves
                            // to JournalArchive.
                            v << first + i << today + QStringLiteral(" 12:00:00") << 1 << QStringLiteral("C") << 0.14;
                        }) &&
           lines.run(sales * kLinesPerSale,
                     [&](int i, QVariantList& v) {
                         v << today << first + i / kLinesPerSale << 1.0 << QStringLiteral("Inventory")
                           << c.codes.value(i % std::max(1, int(c.codes.size()))) << 2.50 << 1.25
                           << QStringLiteral("ITEM %1").arg(i % 500) << QStringLiteral("Y");
                     }) &&
           receipts.run(sales,
                        [&](int i, QVariantList& v) {
                            v << first + i << today + QStringLiteral(" 12:01:00") << 1 << total << 0.0 << 0.0
                              << 0.0 << 0.0 << 0.0;
                        }) &&
           journal.run(sales * 2, [&](int i, QVariantList& v) {
               // Two journal rows per sale: even i is the invoice (+12.50), odd i the receipt
               // (-12.50), both numbered first + i / 2, so i = 6 and 7 belong to sale first + 3.
               const bool invoice = i % 2 == 0;
               v << 1 << (invoice ? QStringLiteral("I") : QStringLiteral("R")) << today
                 << (invoice ? total : -total) << first + i / 2;
           });
}

// The bare SQL of the same work, each statement once, whole tables at a time, in one transaction:
// what the five documents read (the day's journal rows, the clients' names and balances, the lines
// with the invoices' tax rates, the receipts' tenders, the lines to count), the journal marked, the
// completed lines and the settled cash account's journal moved, the lines counted.
bool floorRun(const QSqlDatabase& db)
{
    // Every statement runs in this one transaction; the && chain stops at the first failure and
    // returns false before the commit.
    SqlTransaction transaction(db);
    QSqlQuery q(db);
    q.setForwardOnly(true);
    // Steps through every row without reading values, so the database does the full read; false
    // only when the statement fails.
    const auto readAll = [&q](const QString& sql) {
        if (!q.exec(sql))
            return false;
        while (q.next()) {
        }
        return true;
    };
    // A subquery of the completed invoices, whose lines the floor copies to the archive and then
    // deletes.
    const QString completed = QStringLiteral("SELECT MyNumber FROM Invoice WHERE Status<>'P'");
    // A subquery of the open journal rows; %1 picks the column, AccountNumber for the clients or
    // MyNumber for the invoices.
    const QString day = QStringLiteral("SELECT %1 FROM Journal WHERE Status<>'P'");
    // Order matters: the reads come first because the marking then closes every row they filter on
    // Status<>'P', and each copy into an archive table precedes the delete of the same rows. The
    // archived lines with CashUp=0 are read and then marked counted.
    return readAll(QStringLiteral("SELECT AccountNumber, Description, MyDate, Amount, MyNumber, Rounding FROM Journal "
                                  "WHERE Status<>'P'")) &&
           readAll(QStringLiteral("SELECT AccountNumber, Name FROM Clients WHERE AccountNumber IN (%1)")
                       .arg(day.arg(QStringLiteral("AccountNumber")))) &&
           readAll(QStringLiteral("SELECT AccountNumber, SUM(Amount-Rounding) FROM Journal GROUP BY AccountNumber")) &&
           readAll(QStringLiteral("SELECT InvoiceNumber, Cost, Price, Tax1, Tax2 FROM InvoiceItem")) &&
           readAll(QStringLiteral("SELECT MyNumber, Tax1, Tax2 FROM Invoice WHERE MyNumber IN (%1)")
                       .arg(day.arg(QStringLiteral("MyNumber")))) &&
           readAll(QStringLiteral("SELECT r.MyNumber, r.CashAmount, r.CardAmount, r.ChequeAmount, r.CouponAmount, "
                                  "r.EFTAmount, r.BadDebtAmount FROM Receipt r JOIN Journal j "
                                  "ON j.MyNumber=r.MyNumber AND j.Description='R' WHERE j.Status<>'P'")) &&
           q.exec(QStringLiteral("UPDATE Journal SET Status='P' WHERE Status<>'P'")) &&
           q.exec(QStringLiteral("INSERT INTO InvoiceItemArchive (%1) SELECT %1 FROM InvoiceItem WHERE InvoiceNumber "
                                 "IN (%2)")
                      .arg(kLineColumns, completed)) &&
           q.exec(QStringLiteral("DELETE FROM InvoiceItem WHERE InvoiceNumber IN (%1)").arg(completed)) &&
           q.exec(QStringLiteral("INSERT INTO JournalArchive (AccountNumber,Description,MyDate,Amount,MyNumber,"
                                 "Rounding,TipAmount,Status,CrossRef) SELECT AccountNumber,Description,MyDate,Amount,"
                                 "MyNumber,Rounding,TipAmount,Status,CrossRef FROM Journal WHERE AccountNumber=1")) &&
           q.exec(QStringLiteral("DELETE FROM Journal WHERE AccountNumber=1")) &&
           readAll(QStringLiteral("SELECT id, InvoiceNumber, Description, Quantity, Price FROM InvoiceItemArchive "
                                  "WHERE CashUp=0")) &&
           q.exec(QStringLiteral("UPDATE InvoiceItemArchive SET CashUp=1 WHERE CashUp=0")) && transaction.commit();
}

// `rows` journal rows not cashed up, after any left by an earlier run; with `scattered`, every other
// row is cashed up already (an account the day-end could not archive), so that the rows to mark are
// no run of keys.
bool fillJournal(const QSqlDatabase& db, int rows, bool scattered)
{
    // Journal is emptied first, so each run starts from only the rows written here.
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("DELETE FROM Journal")))
        return false;
    const QString today = Sql::dateText(QDate::currentDate());
    BulkInsert journal(db, QStringLiteral("Journal"),
                       {QStringLiteral("AccountNumber"), QStringLiteral("Description"), QStringLiteral("MyDate"),
                        QStringLiteral("Amount"), QStringLiteral("MyNumber"), QStringLiteral("Status")});
    // With scattered, twice the rows are written and the odd ones already marked 'P', which still
    // leaves rows open: a markRows of 50000 writes 100000.
    const int all = scattered ? rows * 2 : rows;
    return journal.run(all, [&](int i, QVariantList& v) {
        // Accounts cycle through 1 to 50; even i is an invoice of 12.5, odd i a receipt of -12.5,
        // a pair sharing one number. An open row's Status is the empty string, which Status<>'P'
        // keeps.
        v << 1 + i % 50 << (i % 2 ? QStringLiteral("R") : QStringLiteral("I")) << today
          << (i % 2 ? -12.5 : 12.5) << 5000000 + i / 2
          << (scattered && i % 2 ? QStringLiteral("P") : QStringLiteral(""));
    });
}

// The rows as the day-end reads them.
QList<CashUpDocuments::JournalRow> openRows(const QSqlDatabase& db)
{
    QList<CashUpDocuments::JournalRow> rows;
    QSqlQuery q(db);
    q.setForwardOnly(true);
    // A failing query gives an empty list; the values go into each JournalRow in the order of the
    // braces, Id last.
    if (q.exec(QStringLiteral("SELECT AccountNumber,Description,MyDate,Amount,MyNumber,Rounding,Id FROM Journal "
                              "WHERE Status<>'P'")))
        while (q.next())
            rows.append({q.value(0), Sql::code(q.value(1)), q.value(2), q.value(3).toDouble(),
                         q.value(4).toLongLong(), q.value(5).toDouble(), q.value(6).toLongLong()});
    return rows;
}

} // namespace

// Times CashUpPosting::markJournal against one UPDATE over the same freshly filled journal, first
// with every row open, then with every other row already counted. Each run refills and analyzes
// Journal before each of its two timings, so both start from the same table; a run cut short after
// the marking leaves one more sample than floor.
QList<Measured> cashUpMarking(Context& c)
{
    // Any prompt is answered at once with a default Answer, so nothing waits for a user.
    Prompt::setHandler([](const Prompt::Request&) { return Prompt::Answer(); });
    // utils is a global the business code reads; this case creates it and deletes it before
    // returning.
    utils = new Utility;
    const bool ready = utils->initClass(false);
    const QSqlDatabase db = c.database->db();
    QList<Measured> out;
    for (const bool scattered : {false, true}) {
        Measured m{QStringLiteral("day-end marking of %1 journal rows%2")
                       .arg(c.options.markRows)
                       .arg(scattered ? QStringLiteral(", every other counted") : QString()),
                   {}, QStringLiteral("one statement marking every row not cashed up"), {}, {}};
        // No run happens when the services did not start; the remark says so below.
        for (int run = 0; ready && run < c.options.cashUps; ++run) {
            if (!fillJournal(db, c.options.markRows, scattered)) {
                m.remark = QStringLiteral("could not fill the journal");
                break;
            }
            analyze(db, QStringLiteral("Journal"));
            // The rows are read before the lock and the timer, so the timing covers only the
            // marking.
            const QList<CashUpDocuments::JournalRow> rows = openRows(db);
            // The marking proves the run's day-end lock, as the day-end's does.
            SessionLock dayEnd(utils->db(), SessionLock::Kind::DayEnd);
            // A lock that cannot be taken ends this layout's runs, keeping the samples so far.
            if (!dayEnd.tryLock()) {
                m.remark = QStringLiteral("the day-end lock could not be taken");
                break;
            }
            QElapsedTimer timer;
            timer.start();
            CashUpPosting::Stop stop;
            // A failed marking is noted, yet its time is still kept as a sample.
            if (CashUpPosting::markJournal(*utils, rows, dayEnd, &stop) != CashUpPosting::Marking::Marked)
                m.remark = QStringLiteral("the marking failed: ") + DbConnection::errorText(stop.error);
            m.samples << elapsedMs(timer);
            // The same rows again, marked by the one statement of the earlier version.
            QSqlQuery q(db);
            // Refilled because the marking closed these rows; a failed refill ends the runs
            // without a remark.
            if (!fillJournal(db, c.options.markRows, scattered))
                break;
            analyze(db, QStringLiteral("Journal"));
            timer.restart();
            {
                // The floor's transaction is scoped so its commit falls inside the timing.
                SqlTransaction transaction(db);
                if (!q.exec(QStringLiteral("UPDATE Journal SET Status='P' WHERE Status<>'P'")) || !transaction.commit())
                    m.remark = QStringLiteral("the floor's statement failed");
            }
            m.floor << elapsedMs(timer);
        }
        if (!ready)
            m.remark = QStringLiteral("the services could not start");
        out << m;
    }
    QSqlQuery(db).exec(QStringLiteral("DELETE FROM Journal"));
    delete utils;
    utils = nullptr;
    Prompt::setHandler({});
    return out;
}

// Times Utility::cashUp on a freshly filled day, with the archive grown to each size of
// options.archiveSizes in turn, against floorRun on another fresh day. The prompts are answered as
// a user pressing through the cash-up would, and anything else is collected.
QList<Measured> cashUpDay(Context& c)
{
    QStringList unexpected;
    Prompt::setHandler([&unexpected](const Prompt::Request& r) {
        Prompt::Answer answer;
        if (r.kind == Prompt::Kind::Dialog) {
            answer.button = QDialog::Rejected; // each preview closed
            return answer;
        }
        // The cash-up's three-button question, matched by its title and button count.
        if (r.title == QLatin1String("Kelvarin - Cash Up") && r.buttons.size() == 3) {
            answer.button = 0; // "&Print/Process"
            return answer;
        }
        // Any other prompt is recorded and answered with its escape button, or the last button
        // when it has none.
        unexpected << r.title + QLatin1Char('|') + r.text.left(200);
        answer.button = r.escapeButton >= 0 ? r.escapeButton : int(r.buttons.size()) - 1;
        return answer;
    });
    utils = new Utility;
    const bool ready = utils->initClass(false);
    const QSqlDatabase db = c.database->db();
    // Numbers continue past the highest invoice and receipt, so filled days reuse none; with both
    // tables empty the MAXes read as 0 and numbering starts at 1.
    int next = int(std::max(scalar(db, QStringLiteral("SELECT MAX(MyNumber) FROM Invoice")),
                            scalar(db, QStringLiteral("SELECT MAX(MyNumber) FROM Receipt")))) + 1;
    // Fills one day of daySales sales and moves next past them, whether or not the fill worked.
    const auto day = [&] {
        const bool ok = fillDay(c, next, c.options.daySales);
        next += c.options.daySales;
        return ok;
    };

    QList<Measured> out;
    // A first run takes in whatever the fill left open, so that every timed run closes one day.
    if (!ready || !day()) {
        out << Measured{QStringLiteral("cash-up"), {}, {}, {}, QStringLiteral("could not fill the day")};
    } else {
        utils->cashUp();
        // The sizes are taken in the listed order and each only tops up the archive, so a size
        // smaller than an earlier one is timed with the larger archive.
        for (int size : std::as_const(c.options.archiveSizes)) {
            Measured m{QStringLiteral("cash-up of %1 sales, %2 archived lines").arg(c.options.daySales).arg(size),
                       {}, QStringLiteral("bare SQL reading and moving the same rows"), {}, {}};
            if (!fillArchive(c, size)) {
                m.remark = QStringLiteral("could not fill the archive");
                out << m;
                continue;
            }
            analyze(db, QStringLiteral("InvoiceItemArchive, InvoiceItem, Journal, JournalArchive"));
            // Each run fills a day for the timed cash-up and another for the floor, so both close
            // one day of daySales sales; a failed fill ends this size's runs.
            for (int run = 0; run < c.options.cashUps; ++run) {
                if (!day())
                    break;
                QElapsedTimer timer;
                timer.start();
                utils->cashUp();
                m.samples << elapsedMs(timer);
                if (!day())
                    break;
                timer.restart();
                if (!floorRun(db))
                    m.remark = QStringLiteral("the floor's statements failed");
                m.floor << elapsedMs(timer);
            }
            // unexpected is never cleared, so each size's remark counts every unexpected prompt
            // since the case began.
            if (!unexpected.isEmpty())
                m.remark = QStringLiteral("%1 unexpected prompts, first: %2").arg(unexpected.size()).arg(unexpected.first());
            out << m;
        }
    }
    delete utils;
    utils = nullptr;
    Prompt::setHandler({});
    return out;
}

} // namespace Bench
