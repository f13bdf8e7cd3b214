// The till's cases: a scanned code to its sale line, and a 20-line cash sale posted with its receipt,
// each through the real window (offscreen) against the bare statements of the same work.
#include "Bench.h"
#include "BenchData.h"
#include "PrinterSink.h"

#include "core/JournalBalance.h"
#include "core/Prompt.h"
#include "core/Settings.h"
#include "core/SqlDialect.h"
#include "core/SqlTransaction.h"
#include "core/Utility.h"
#include "documents/DocPrint.h"
#include "mainwindow/Sales.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QMap>
#include <QPrinter>
#include <QPushButton>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <memory>

namespace Bench {

namespace {

const int kWarmUp = 10;
const int kLinesPerSale = 20;

// The till between customers asks for the next waiter on its keypad; the benchmark has none.
class BenchSales : public Sales
{
public:
    using Sales::Sales;

protected:
    void guiWaiter() override {}
};

// What came up that the case did not expect, for its remark.
struct PromptLog {
    QStringList unexpected;
};

// The business services and the till window on the filled database, as a cashier on the CASH account
// has them; prompts answered by the benchmark (the preview, if it comes up, prints).
class Till
{
public:
    explicit Till(Context& context)
    {
        Prompt::setHandler([this](const Prompt::Request& r) {
            Prompt::Answer answer;
            if (r.kind == Prompt::Kind::Dialog && r.dialog
                && r.dialog->objectName() == QLatin1String("DocPrintGui")) {
                if (auto* process = r.dialog->findChild<QPushButton*>(QStringLiteral("pushButton2")))
                    process->click();
                answer.button = r.dialog->result();
                return answer;
            }
            log.unexpected << Prompt::kindName(r.kind) + QLatin1Char('|') + r.title + QLatin1Char('|') + r.text;
            answer.button = r.escapeButton >= 0 ? r.escapeButton : int(r.buttons.size()) - 1;
            return answer;
        });
        utils = new Utility;
        ready = utils->initClass(false);
        utils->user = QStringLiteral("Sam");
        // The station holds Sam's session, which the window checks on its timer.
        QSqlQuery q(utils->db());
        ready = ready && Sql::exec(q, QStringLiteral("DELETE FROM Login WHERE Name = 'Sam'"))
                && Sql::exec(q, QStringLiteral("INSERT INTO Login (Name, Host) VALUES ('Sam', :host)"),
                             {{QStringLiteral("host"), utils->host}});
        utils->setWaiter(QStringLiteral("Mia"));
        window = std::make_unique<BenchSales>(nullptr, "sales");
        window->qtyCheck = false;
        window->resize(1024, 768);
        window->show();
        QApplication::processEvents();
        startSale();
        Q_UNUSED(context);
    }

    ~Till()
    {
        window.reset();
        delete utils;
        utils = nullptr;
        Prompt::setHandler({});
    }

    // The CASH account in the till with an empty entry line.
    void startSale()
    {
        utils->setDetails(1);
        window->VendListView->clear();
        window->QuantityEdit->setText(QStringLiteral("1"));
        window->LessEdit->setText(QStringLiteral("0"));
    }

    // A code as the scanner gives it: typed into the item field and Return.
    void scan(const QString& code)
    {
        window->ItemComboBox->setEditText(code);
        window->itemReturnPressed();
    }

    int lines() const { return window->VendListView->topLevelItemCount(); }

    bool ready = false;
    PromptLog log;
    std::unique_ptr<BenchSales> window;
};

QString remarkOf(const PromptLog& log, const QString& more = QString())
{
    QStringList parts;
    if (!more.isEmpty())
        parts << more;
    if (!log.unexpected.isEmpty())
        parts << QStringLiteral("%1 unexpected prompts, first: %2").arg(log.unexpected.size()).arg(log.unexpected.first());
    return parts.join(QStringLiteral("; "));
}

// The item row by its code, as bare as the database serves it: one SELECT prepared once and run again
// with each code.
class ItemSelect
{
public:
    explicit ItemSelect(const QSqlDatabase& db)
        : m_query(db)
    {
        m_query.prepare(QStringLiteral("SELECT Price,Code,UnitOfMeasure,Tax1,Tax2,Quantity,Department,Cost,"
                                       "ToQuantity,ReOrder,Returnable,DTR,Description FROM Inventory WHERE Code=:code"));
    }

    bool run(const QString& code)
    {
        m_query.bindValue(QStringLiteral(":code"), code);
        const bool found = m_query.exec() && m_query.next() && m_query.value(1).toString() == code;
        m_query.finish();
        return found;
    }

private:
    QSqlQuery m_query;
};

} // namespace

QList<Measured> scanToSaleLine(Context& c)
{
    Measured scan{QStringLiteral("scan to sale line"), {}, QStringLiteral("indexed SELECT of the item row"), {}, {}};
    Measured paint{QStringLiteral("repaint after the scan"), {}, {}, {}, {}};
    Till till(c);
    if (!till.ready) {
        scan.remark = QStringLiteral("the business services could not start");
        return {scan};
    }
    ItemSelect select(c.database->db());
    int failures = 0;
    for (int i = 0; i < kWarmUp + c.options.scans; ++i) {
        if (till.lines() >= kLinesPerSale)
            till.startSale();
        const QString code = c.someCode();
        const int before = till.lines();
        QElapsedTimer timer;
        timer.start();
        till.scan(code);
        const double scanned = elapsedMs(timer);
        timer.restart();
        till.window->repaint();
        const double painted = elapsedMs(timer);
        if (till.lines() != before + 1)
            ++failures;

        timer.restart();
        if (!select.run(code))
            ++failures;
        const double selected = elapsedMs(timer);
        if (i >= kWarmUp) {
            scan.samples << scanned;
            scan.floor << selected;
            paint.samples << painted;
        }
    }
    scan.remark = remarkOf(till.log, failures ? QStringLiteral("%1 scans added no line").arg(failures) : QString());
    return {scan, paint};
}

namespace {

// The rows a 20-line cash sale leaves, and nothing more, written by one transaction with statements
// prepared once and rows sent together where the database takes several in one statement: the
// invoice's sequence number, the invoice already completed, its lines in one statement, the stock once
// per item code, the receipt, and the invoice's and the receipt's journal rows in one statement (the
// invoice's marked paid by the receipt).
class SaleRows
{
public:
    explicit SaleRows(const QSqlDatabase& db)
        : m_db(db), m_sequenceUp(db), m_sequence(db), m_invoice(db), m_lines(db), m_stock(db), m_receipt(db),
          m_journal(db)
    {
        const bool returning = DbConnection::family(db) == DbFamily::PostgreSql;
        const QString key = returning ? QStringLiteral(" RETURNING MyNumber") : QString();
        QStringList lineRows;
        for (int l = 0; l < kLinesPerSale; ++l)
            lineRows << QStringLiteral("(:date, :invoice, '', 1, 'Inventory', 'GROCERY', :code%1, 'EACH', 10, 5, 0, "
                                       "'ITEM', 'Y', 'N', '', 'N', 0, 0)")
                            .arg(l);
        m_ready =
            m_sequenceUp.prepare(QStringLiteral("UPDATE SysInfo SET SequenceNo = SequenceNo + 1"))
            && m_sequence.prepare(QStringLiteral("SELECT SequenceNo FROM SysInfo"))
            && m_invoice.prepare(QStringLiteral("INSERT INTO Invoice (MyDate, AccountNumber, Status, Tax1, Tax2, Waiter, "
                                                "SequenceNo) VALUES (:date, 1, 'C', 0.14, 0, 'Mia', :sequence)")
                                 + key)
            && m_lines.prepare(QStringLiteral("INSERT INTO InvoiceItem (MyDate, InvoiceNumber, SP, Quantity, Category, "
                                              "Department, Code, UnitOfMeasure, Price, Cost, Discount, Description, "
                                              "Tax1, Tax2, SerialNo, Returnable, DTR, Printed) VALUES ")
                               + lineRows.join(QLatin1Char(',')))
            && m_stock.prepare(QStringLiteral("UPDATE Inventory SET Quantity=Quantity-:quantity "
                                              "WHERE Code=:code AND ToQuantity <> 0"))
            && m_receipt.prepare(QStringLiteral("INSERT INTO Receipt (MyDate, AccountNumber, CashAmount, Tendered, "
                                                "Waiter) VALUES (:date, 1, :total, :tendered, 'Mia')")
                                 + key)
            && m_journal.prepare(QStringLiteral("INSERT INTO Journal (AccountNumber, Description, MyDate, Amount, "
                                                "MyNumber, CrossRef) VALUES (1, 'I', :date, :total, :invoice, :receipt), "
                                                "(1, 'R', :rdate, :rtotal, :rnumber, 0)"));
        m_returning = returning;
    }

    bool write(const QStringList& codes)
    {
        if (!m_ready || codes.size() != kLinesPerSale)
            return false;
        SqlTransaction transaction(m_db);
        const QString now = Sql::timeText(QDateTime::currentDateTime());
        const QString today = now.left(10);
        const double total = 10.0 * codes.size();
        if (!m_sequenceUp.exec() || !m_sequence.exec() || !m_sequence.next())
            return false;
        const int sequence = m_sequence.value(0).toInt();
        m_sequence.finish();
        m_invoice.bindValue(QStringLiteral(":date"), now);
        m_invoice.bindValue(QStringLiteral(":sequence"), sequence);
        qint64 invoice = 0;
        if (!m_invoice.exec() || !keyOf(m_invoice, &invoice))
            return false;
        m_lines.bindValue(QStringLiteral(":date"), today);
        m_lines.bindValue(QStringLiteral(":invoice"), invoice);
        QMap<QString, int> perCode;
        for (int l = 0; l < codes.size(); ++l) {
            m_lines.bindValue(QStringLiteral(":code%1").arg(l), codes.at(l));
            ++perCode[codes.at(l)];
        }
        if (!m_lines.exec())
            return false;
        for (auto it = perCode.cbegin(); it != perCode.cend(); ++it) {
            m_stock.bindValue(QStringLiteral(":quantity"), it.value());
            m_stock.bindValue(QStringLiteral(":code"), it.key());
            if (!m_stock.exec())
                return false;
        }
        m_receipt.bindValue(QStringLiteral(":date"), now);
        m_receipt.bindValue(QStringLiteral(":total"), total);
        m_receipt.bindValue(QStringLiteral(":tendered"), total);
        qint64 receipt = 0;
        if (!m_receipt.exec() || !keyOf(m_receipt, &receipt))
            return false;
        m_journal.bindValue(QStringLiteral(":date"), today);
        m_journal.bindValue(QStringLiteral(":total"), total);
        m_journal.bindValue(QStringLiteral(":invoice"), invoice);
        m_journal.bindValue(QStringLiteral(":receipt"), receipt);
        m_journal.bindValue(QStringLiteral(":rdate"), today);
        m_journal.bindValue(QStringLiteral(":rtotal"), -total);
        m_journal.bindValue(QStringLiteral(":rnumber"), receipt);
        return m_journal.exec() && transaction.commit();
    }

private:
    bool keyOf(QSqlQuery& q, qint64* key) const
    {
        bool ok = false;
        if (m_returning) {
            ok = q.next();
            *key = ok ? q.value(0).toLongLong(&ok) : 0;
            q.finish();
        } else {
            *key = q.lastInsertId().toLongLong(&ok);
        }
        return ok;
    }

    QSqlDatabase m_db;
    QSqlQuery m_sequenceUp, m_sequence, m_invoice, m_lines, m_stock, m_receipt, m_journal;
    bool m_ready = false;
    bool m_returning = false;
};

int count(const QSqlDatabase& db, const QString& sql)
{
    QSqlQuery q(db);
    return q.exec(sql) && q.next() ? q.value(0).toInt() : -1;
}

// One posting case: "F8 Print Bill" then "F8 Process" with the cash tendered, with the invoice (and the
// receipt, when `queue` is given) going to `queue` as a slip or, without one, to a file.
Measured postWith(Context& c, const QString& name, const QString& queue)
{
    Measured m{name, {}, QStringLiteral("one transaction writing the same rows"), {}, {}};

    Settings::write(QStringLiteral("/InvoicePrinter/Mode"), QStringLiteral("slip"));
    Settings::write(QStringLiteral("/InvoicePrinter/Preview"), QString());
    Settings::write(QStringLiteral("/InvoicePrinter/PrinterName"), queue);
    Settings::write(QStringLiteral("/ReceiptPrinter/Mode"), QStringLiteral("slip"));
    Settings::write(QStringLiteral("/ReceiptPrinter/Preview"), QString());
    Settings::write(QStringLiteral("/ReceiptPrinter/PrinterName"), queue);
    Settings::write(QStringLiteral("/Global/PrintReceipt"), true);
    Till till(c);
    if (!till.ready) {
        m.remark = QStringLiteral("the business services could not start");
        return m;
    }
    if (queue.isEmpty()) {
        for (QPrinter* p : {utils->docPrint->invoicePrinter, utils->docPrint->receiptPrinter})
            p->setOutputFileName(c.folder->filePath(QStringLiteral("printed.prn")));
    }
    // The queue's socket device: takes what the scheduler sends, so the queue does not back up.
    PrinterSink sink;
    const bool noSink =
        !queue.isEmpty() && c.options.cupsSinkPort > 0 && !sink.listen(quint16(c.options.cupsSinkPort));
    const QSqlDatabase db = c.database->db();
    SaleRows floorRows(db);
    int failures = 0;
    for (int i = 0; i < 2 + c.options.postings; ++i) {
        till.startSale();
        QStringList codes;
        for (int l = 0; l < kLinesPerSale; ++l) {
            codes << c.someCode();
            till.scan(codes.last());
        }
        const int receipts = count(db, QStringLiteral("SELECT COUNT(*) FROM Receipt"));
        QElapsedTimer timer;
        timer.start();
        till.window->processInvoice();
        const bool onReceiptPage = till.window->TabWidget2->currentIndex() == 1;
        till.window->CashAmountEdit->setText(till.window->CurBalEdit->text());
        till.window->PushButton11->click();
        const double posted = elapsedMs(timer);
        if (!onReceiptPage || count(db, QStringLiteral("SELECT COUNT(*) FROM Receipt")) != receipts + 1)
            ++failures;
        QApplication::processEvents();

        timer.restart();
        if (!floorRows.write(codes))
            ++failures;
        const double floor = elapsedMs(timer);
        if (i >= 2) {
            m.samples << posted;
            m.floor << floor;
        }
    }
    QStringList problems;
    if (noSink)
        problems << QStringLiteral("the queue's device port could not be taken");
    if (failures)
        problems << QStringLiteral("%1 sales not posted in full").arg(failures);
    m.remark = remarkOf(till.log, problems.join(QStringLiteral("; ")));

    return m;
}

} // namespace

namespace {

// Whether the database reads `sql` through an index rather than the whole table: the plan's own words,
// by family. PostgreSQL explains no statement with parameters, so the bench's own fixed values are
// written in: `values` are whole numbers and plain names.
QString planOf(const QSqlDatabase& db, const QString& sql, const Sql::Bindings& values, bool* indexed,
               const QString& mysqlIndex)
{
    const DbFamily family = DbConnection::family(db);
    const QString explain = family == DbFamily::Sqlite ? QStringLiteral("EXPLAIN QUERY PLAN ") : QStringLiteral("EXPLAIN ");
    QString text = sql;
    for (const auto& [name, value] : values)
        text.replace(QLatin1Char(':') + name, value.typeId() == QMetaType::QString
                                                  ? QLatin1Char('\'') + value.toString() + QLatin1Char('\'')
                                                  : value.toString());
    QSqlQuery q(db);
    QStringList plan;
    *indexed = q.exec(explain + text);
    while (q.next()) {
        QStringList cells;
        for (int i = 0; i < q.record().count(); ++i)
            cells << q.value(i).toString();
        plan << cells.join(QLatin1Char(' '));
    }
    const QString planText = plan.join(QStringLiteral("; "));
    const QString lower = planText.toLower();
    if (family == DbFamily::PostgreSql)
        *indexed = *indexed && !lower.contains(QLatin1String("seq scan"));
    else if (family == DbFamily::Sqlite)
        *indexed = *indexed && lower.contains(QLatin1String("index")) && !lower.contains(QLatin1String("scan journal"));
    else
        *indexed = *indexed && lower.contains(mysqlIndex.toLower());
    return planText.isEmpty() ? q.lastError().text() : planText;
}

} // namespace

namespace {

// The page and "F8 Process" of a waiter with one sale open and `settled` rows of settled history still
// live (sales and the receipts that paid them, as a day-end leaves them while her balance is not nil):
// the milliseconds of each run, each run's receipt taken back again so that every run finds the same.
struct HistoryRuns {
    QList<double> page, process;
    int failures = 0;
    bool filled = true;
};

HistoryRuns runWithHistory(Context& c, Till& till, int settled)
{
    HistoryRuns r;
    const QSqlDatabase db = c.database->db();
    const QString waiter = QStringLiteral("Ana");
    QSqlQuery q(db);
    r.filled = bulkInsert(db, QStringLiteral("Journal"),
                          {QStringLiteral("AccountNumber"), QStringLiteral("Description"), QStringLiteral("Amount"),
                           QStringLiteral("MyNumber"), QStringLiteral("CrossRef"), QStringLiteral("Waiter")},
                          settled, [&](int i, QVariantList& v) {
                              const int pair = i / 2;
                              if (i % 2 == 0)
                                  v << 1 << QStringLiteral("I") << 9.5 << 700000000 + pair << 710000000 + pair;
                              else
                                  v << 1 << QStringLiteral("R") << -9.5 << 710000000 + pair << 0;
                              v << waiter;
                          })
               && Sql::exec(q, QStringLiteral("INSERT INTO Journal (AccountNumber, Description, Amount, MyNumber, "
                                              "Waiter) VALUES (1, 'I', 12.5, 720000000, :waiter)"),
                            {{QStringLiteral("waiter"), waiter}});
    analyze(db, QStringLiteral("Journal"));
    const QString owed = utils->numStr(12.5, 2);
    for (int i = 0; r.filled && i < kWarmUp + c.options.reports * 10; ++i) {
        utils->setWaiter(waiter);
        utils->setDetails(1);
        QElapsedTimer timer;
        timer.start();
        till.window->refreshReceipt(1);
        const double shown = elapsedMs(timer);
        if (till.window->CurBalEdit->text() != owed || till.window->PayListView->topLevelItemCount() != 1)
            ++r.failures;
        till.window->CashAmountEdit->setText(owed);
        till.window->amountTenderedChanged();
        timer.restart();
        till.window->processReceipt();
        const double processed = elapsedMs(timer);
        // The receipt taken back, the sale open again.
        const QStringList receipts = [&] {
            QStringList numbers;
            if (Sql::exec(q, QStringLiteral("SELECT MyNumber FROM Journal WHERE AccountNumber=1 AND Waiter=:waiter "
                                            "AND Description='R' AND MyNumber < 700000000"),
                          {{QStringLiteral("waiter"), waiter}}))
                while (q.next())
                    numbers << q.value(0).toString();
            q.finish();
            return numbers;
        }();
        if (receipts.size() != 1)
            ++r.failures;
        for (const QString& number : receipts) {
            const Sql::Bindings n{{QStringLiteral("n"), number.toLongLong()}};
            Sql::exec(q, QStringLiteral("DELETE FROM Journal WHERE MyNumber=:n AND Description='R'"), n);
            Sql::exec(q, QStringLiteral("DELETE FROM Receipt WHERE MyNumber=:n"), n);
        }
        Sql::exec(q, QStringLiteral("UPDATE Journal SET CrossRef=0 WHERE MyNumber=720000000"));
        if (i >= kWarmUp) {
            r.page << shown;
            r.process << processed;
        }
    }
    Sql::exec(q, QStringLiteral("DELETE FROM Journal WHERE MyNumber >= 700000000 AND MyNumber < 730000000"));
    return r;
}

// The page and "F8 Process" with 5,000 settled rows against the same with 100, in one run.
QList<Measured> waiterHistory(Context& c, Till& till)
{
    Settings::write(QStringLiteral("/Global/PrintReceipt"), false);
    const HistoryRuns few = runWithHistory(c, till, 100);
    const HistoryRuns many = runWithHistory(c, till, 5000);
    QStringList problems;
    if (!few.filled || !many.filled)
        problems << QStringLiteral("the waiter's history could not be written");
    if (few.failures + many.failures)
        problems << QStringLiteral("%1 runs showed another figure or posted no receipt").arg(few.failures + many.failures);
    const QString remark = remarkOf(till.log, problems.join(QStringLiteral("; ")));
    return {
        Measured{QStringLiteral("a waiter's page, 5,000 settled rows live"), many.page,
                 QStringLiteral("the same page with 100"), few.page, remark},
        Measured{QStringLiteral("F8 Process of her bill, 5,000 settled rows live"), many.process,
                 QStringLiteral("the same with 100"), few.process, remark},
    };
}

} // namespace

QList<Measured> waiterReceiptPage(Context& c)
{
    Measured m{QStringLiteral("a waiter's receipt page on the cash account"), {},
               QStringLiteral("the page's three statements, prepared"), {}, {}};
    Till till(c);
    if (!till.ready) {
        m.remark = QStringLiteral("the business services could not start");
        return {m};
    }
    const QSqlDatabase db = c.database->db();
    // The waiter's day so far: six sales, the first paid and the second in part by one receipt not yet
    // set against them; other waiters' settled rows beside them on the same account.
    QSqlQuery q(db);
    bool filled = true;
    for (int i = 0; i < 6; ++i)
        filled = filled && Sql::exec(q, QStringLiteral("INSERT INTO Journal (AccountNumber, Description, Amount, "
                                                       "MyNumber, Waiter) VALUES (1, 'I', 12.5, :n, 'Mia')"),
                                     {{QStringLiteral("n"), 900000000 + i}});
    filled = filled && Sql::exec(q, QStringLiteral("INSERT INTO Journal (AccountNumber, Description, Amount, MyNumber, "
                                                   "Waiter) VALUES (1, 'R', -20, 900000100, 'Mia')"));
    filled = filled && bulkInsert(db, QStringLiteral("Journal"),
                                  {QStringLiteral("AccountNumber"), QStringLiteral("Description"),
                                   QStringLiteral("Amount"), QStringLiteral("MyNumber"), QStringLiteral("CrossRef"),
                                   QStringLiteral("Waiter")},
                                  20000, [](int i, QVariantList& v) {
                                      v << 1 << (i % 2 ? QStringLiteral("R") : QStringLiteral("I"))
                                        << (i % 2 ? -9.5 : 9.5) << 800000000 + i << (i % 2 ? 0 : 800000001 + i)
                                        << QStringLiteral("Waiter %1").arg(i % 7);
                                  });
    analyze(db, QStringLiteral("Journal"));
    const Sql::Bindings key = {{QStringLiteral("account"), 1}, {QStringLiteral("waiter"), QStringLiteral("Mia")}};
    QSqlQuery sum(db), open(db), after(db);
    const QString sumSql = QStringLiteral("SELECT Counted FROM WaiterBalance WHERE AccountNumber=:account AND "
                                          "Waiter=:waiter");
    const QString openSql = QStringLiteral("SELECT MyNumber, Description, Amount-Rounding FROM Journal "
                                           "WHERE AccountNumber=:account AND Waiter=:waiter AND CrossRef=0 AND "
                                           "Description IN ('I','RF')");
    // The settled bills after the oldest open one (none here).
    const QString afterSql = QStringLiteral("SELECT MyNumber, Description, Amount-Rounding FROM Journal "
                                            "WHERE AccountNumber=:account AND Waiter=:waiter AND "
                                            "Description IN ('I','RF') AND MyNumber>:oldest AND CrossRef<>0");
    filled = filled && sum.prepare(sumSql) && open.prepare(openSql) && after.prepare(afterSql);
    int failures = 0;
    utils->setWaiter(QStringLiteral("Mia"));
    utils->setDetails(1);
    for (int i = 0; filled && i < kWarmUp + c.options.reports * 20; ++i) {
        QElapsedTimer timer;
        timer.start();
        till.window->refreshReceipt(1);
        const double shown = elapsedMs(timer);
        if (till.window->CurBalEdit->text() != utils->numStr(55, 2) || till.window->PayListView->topLevelItemCount() != 5)
            ++failures;
        timer.restart();
        for (QSqlQuery* statement : {&sum, &open, &after}) {
            for (const auto& [name, value] : key)
                statement->bindValue(QLatin1Char(':') + name, value);
            if (statement == &after)
                statement->bindValue(QStringLiteral(":oldest"), 900000000);
            if (!statement->exec())
                ++failures;
            while (statement->next()) {
            }
            statement->finish();
        }
        const double floor = elapsedMs(timer);
        if (i >= kWarmUp) {
            m.samples << shown;
            m.floor << floor;
        }
    }
    QStringList problems;
    if (!filled)
        problems << QStringLiteral("the waiter's rows could not be written");
    if (failures)
        problems << QStringLiteral("%1 pages showed another figure").arg(failures);
    Sql::Bindings afterKey = key;
    afterKey.append({QStringLiteral("oldest"), 900000000});
    // The kept balance is one row of a table of one row per waiter and account, which a planner may
    // read whole; the bills are read by index.
    for (const auto& [sql, index] : {qMakePair(openSql, QStringLiteral("journal_waiter_open")),
                                     qMakePair(afterSql, QStringLiteral("journal_account_waiter"))}) {
        bool indexed = false;
        const QString plan = planOf(db, sql, afterKey, &indexed, index);
        if (!indexed)
            problems << QStringLiteral("not read by index: ") + plan;
    }
    m.remark = remarkOf(till.log, problems.join(QStringLiteral("; ")));
    // The rows go again, so that the cases after this one find the account as it was.
    Sql::exec(q, QStringLiteral("DELETE FROM Journal WHERE MyNumber >= 800000000"));
    QList<Measured> out{m};
    out << waiterHistory(c, till);
    return out;
}

QList<Measured> postCashSale(Context& c)
{
    QList<Measured> out{postWith(c, QStringLiteral("post a 20-line cash sale, printing to a file"), QString())};
    if (c.options.cupsQueue.isEmpty())
        out << Measured{QStringLiteral("post a 20-line cash sale, slips to a spooler queue"), {}, {}, {},
                        QStringLiteral("no queue given (--cups-queue or TEST_CUPS_QUEUE)")};
    else
        out << postWith(c, QStringLiteral("post a 20-line cash sale, slips to a spooler queue"), c.options.cupsQueue);
    return out;
}

} // namespace Bench
