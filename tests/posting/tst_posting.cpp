#include "TestDatabase.h"
#include "Teardown.h"
#include "PrinterSink.h"
#include "TestMain.h"
#include "TestSql.h"

#include "core/Platform.h"
#include "core/Settings.h"
#include "core/SqlDialect.h"
#include "core/Utility.h"
#include "documents/DocPrint.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <memory>

// Posting of invoices on each of the three databases: what an accepted, declined or skipped print
// leaves behind for sales, quotes, refunds, orders and reprints; the ledger amount at the invoice's own
// tax rates; the take-out change dialog; passes that only want amounts or a preview; the order that is
// billed later with its kitchen and label slips; postings that fail half-way; and a sale and its cash
// payment printed end to end through a real spooler.
class TestPosting : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void outcomes_data();
    void outcomes();
    void journalAtInvoiceRates_data();
    void journalAtInvoiceRates();
    void takeOutChange_data();
    void takeOutChange();
    void amountPassAndPreviewWriteNothing_data() { TestDatabase::addBackendRows(); }
    void amountPassAndPreviewWriteNothing();
    void orderBilledLater_data() { TestDatabase::addBackendRows(); }
    void orderBilledLater();
    void interruptedPosting_data();
    void interruptedPosting();
    void saleAndPaymentEndToEnd_data() { TestDatabase::addBackendRows(); }
    void saleAndPaymentEndToEnd();

private:
    std::function<QDateTime()> m_clock;
    std::unique_ptr<QTemporaryDir> m_dir;
};

namespace {

using TestSql::cell;
using TestSql::ddl;
using TestSql::exec;
using TestSql::rows;

const QString kDataDir = QStringLiteral(KELVARIN_TEST_DATA);
const int kClient = 4;       // John Smith; the sample rows hold 1 CASH, 2 Table 1, 3 Table 2
const int kTableClient = 2;  // "Table 1"
const int kSequence = 100;   // the last sequence number given

// One sale line as the till stores it.
struct SaleLine {
    const char* code;
    const char* department;
    const char* category;
    double price;
    const char* tax1;
    const char* tax2;
    int dtr;
};

// A steak for the grill (kitchen), a cola for the bar (labels), a pizza for both, and a monthly
// service that renews in 30 days and prints nowhere: 200.00 in all.
const QList<SaleLine> kSale = {
    {"STEAK", "Grill", "Food", 90, "Y", "N", 0},
    {"COLA", "Bar", "Drinks", 30, "Y", "N", 0},
    {"PIZZA", "Pizza", "Food", 30, "Y", "N", 0},
    {"SVC-1", "Office", "Service", 50, "Y", "N", 30},
};

QString value(const QSqlDatabase& db, const QString& sql, const Sql::Bindings& values = {})
{
    const QStringList r = rows(db, sql, values);
    return r.isEmpty() ? QStringLiteral("<none>") : r.first();
}

// Journal rows: code|amount|rounding|account|date|number.
QStringList journal(const QSqlDatabase& db)
{
    QStringList out;
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("SELECT Description, Amount, Rounding, AccountNumber, MyDate, MyNumber FROM Journal "
                               "ORDER BY MyNumber, Description")))
        return {QStringLiteral("failed")};
    while (q.next()) {
        out << QStringList{cell(q.value(0)), Sql::money(q.value(1).toDouble()), Sql::money(q.value(2).toDouble()),
                           cell(q.value(3)), cell(q.value(4)), cell(q.value(5))}
                   .join(QLatin1Char('|'));
    }
    return out;
}

QString status(const QSqlDatabase& db, int invoice)
{
    return value(db, QStringLiteral("SELECT Status FROM Invoice WHERE MyNumber=:n"), {{QStringLiteral("n"), invoice}});
}

int sysSequence(const QSqlDatabase& db)
{
    return value(db, QStringLiteral("SELECT SequenceNo FROM SysInfo")).toInt();
}

// The codes of the lines marked printed (sent to the label or kitchen printer).
QStringList printedCodes(const QSqlDatabase& db, int invoice)
{
    return rows(db, QStringLiteral("SELECT Code FROM InvoiceItem WHERE InvoiceNumber=:n AND Printed<>0 ORDER BY Code"),
                {{QStringLiteral("n"), invoice}});
}

// The business with a sequence number, a client whose address has an apostrophe, and the departments
// with their printer masks (1 labels, 2 kitchen). The services are loaded from there as `utils`.
bool prepare(const QSqlDatabase& db)
{
    if (!exec(db, QStringLiteral("UPDATE SysInfo SET SequenceNo=:s, Tax1=0.14, Tax2=0, TaxMode='I', Rounding=0"),
              {{QStringLiteral("s"), kSequence}}))
        return false;
    if (!exec(db,
              QStringLiteral("INSERT INTO Clients (AccountNumber, Name, Email) VALUES (:a, 'John Smith', "
                             "'J.O''Neill@Smith.test')"),
              {{QStringLiteral("a"), kClient}}))
        return false;
    const struct {
        const char* name;
        int mask;
    } departments[] = {{"Grill", 2}, {"Bar", 1}, {"Pizza", 3}, {"Office", 0}};
    for (const auto& d : departments) {
        if (!exec(db, QStringLiteral("INSERT INTO Departments (Department, Rank, Image, Printer) VALUES (:d, 0, '', :m)"),
                  {{QStringLiteral("d"), QString::fromLatin1(d.name)}, {QStringLiteral("m"), d.mask}}))
            return false;
    }
    utils = new Utility;
    if (!utils->initClass(false))
        return false;
    utils->locale = QLocale(QLocale::English, QLocale::UnitedStates);
    utils->user = QStringLiteral("Sam");
    utils->mode = 0;
    return true;
}

#define PREPARE(var, backend)                                                                                          \
    KELVARIN_OPEN_SCHEMA(var, backend, true);                                                                          \
    QVERIFY(prepare(var.db()))

// The pending sale as the till stores it: the Invoice row with the rates of the moment, then its lines.
int addSale(const QSqlDatabase& db, int account, double rate1, double rate2, const QList<SaleLine>& lines)
{
    QSqlQuery q(db);
    qint64 invoice = 0;
    if (!Sql::insertReturningKey(q,
                                 QStringLiteral("INSERT INTO Invoice (MyDate, AccountNumber, Status, Tax1, Tax2, Waiter) "
                                                "VALUES (:date, :acc, 'P', :r1, :r2, 'Mia')"),
                                 QStringLiteral("MyNumber"),
                                 {{QStringLiteral("date"), QStringLiteral("2024-01-15 12:05:00")},
                                  {QStringLiteral("acc"), account},
                                  {QStringLiteral("r1"), rate1},
                                  {QStringLiteral("r2"), rate2}},
                                 &invoice)) {
        qWarning("invoice not added: %s", qPrintable(q.lastError().text()));
        return 0;
    }
    for (const SaleLine& l : lines) {
        if (!exec(db,
                  QStringLiteral("INSERT INTO InvoiceItem (MyDate, InvoiceNumber, Quantity, Category, Department, Code, "
                                 "UnitOfMeasure, Price, Discount, Description, Tax1, Tax2, DTR, Printed) VALUES "
                                 "(:date, :inv, 1, :cat, :dept, :code, 'each', :price, 0, :descr, :t1, :t2, :dtr, 0)"),
                  {{QStringLiteral("date"), QStringLiteral("2024-01-15")},
                   {QStringLiteral("inv"), invoice},
                   {QStringLiteral("cat"), QString::fromLatin1(l.category)},
                   {QStringLiteral("dept"), QString::fromLatin1(l.department)},
                   {QStringLiteral("code"), QString::fromLatin1(l.code)},
                   {QStringLiteral("price"), l.price},
                   {QStringLiteral("descr"), QString::fromLatin1(l.code).toLower()},
                   {QStringLiteral("t1"), QString::fromLatin1(l.tax1)},
                   {QStringLiteral("t2"), QString::fromLatin1(l.tax2)},
                   {QStringLiteral("dtr"), l.dtr}}))
            return 0;
    }
    return int(invoice);
}

// The folder whose share/Kelvarin/English holds the templates: the build's stage, else the source tree.
QString installFolder()
{
    const QString stage = qEnvironmentVariable("KELVARIN_STAGE_DIR");
    if (!stage.isEmpty() && QFile::exists(stage + QStringLiteral("/share/Kelvarin/English/InvoiceHead.html")))
        return stage;
    return QDir(kDataDir + QStringLiteral("/../../..")).absolutePath();
}

QPushButton* button(QDialog* dialog, const QString& name)
{
    return dialog->findChild<QPushButton*>(name);
}

// Answers the preview with one of its buttons: pushButton2 processes (1), pushButton4 closes (0).
std::function<int(QDialog*)> press(const QString& name)
{
    return [name](QDialog* d) {
        button(d, name)->click();
        return d->result();
    };
}

QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QString tailAttribute(const char* name)
{
    return utils->docPrint->rootElement.firstChildElement(QStringLiteral("tail")).attribute(QLatin1String(name));
}

} // namespace

void TestPosting::init()
{
    settings = Settings::open();
    settings->clear();
    Settings::write(QStringLiteral("/Global/InstallDir"), installFolder());
    Settings::write(QStringLiteral("/Global/PrintLogo"), QStringLiteral("none.png"));
    Settings::write(QStringLiteral("/Global/LogActions"), true);
    // The preview comes up for every invoice, so each test answers it; the slips print at once, to files.
    Settings::write(QStringLiteral("/InvoicePrinter/Preview"), QStringLiteral("ON"));
    Settings::write(QStringLiteral("/LabelPrinter/Mode"), QStringLiteral("slip"));
    Settings::write(QStringLiteral("/KitchenPrinter/Mode"), QStringLiteral("slip"));
    m_clock = Platform::setClock([] { return QDateTime(QDate(2024, 1, 15), QTime(12, 30, 0)); });
    m_dir = std::make_unique<QTemporaryDir>();
}

void TestPosting::cleanup()
{
    Platform::setClock(m_clock);
    delete utils;
    utils = nullptr;
    m_dir.reset();
    QLocale::setDefault(QLocale::c());
    Teardown::closeSettings();
    // Every way out gives the wait cursor back.
    QVERIFY(Teardown::noWaitCursorLeft());
}

namespace {

// Points the label and kitchen printers at files in `dir`.
void slipsToFiles(const QTemporaryDir& dir)
{
    utils->docPrint->labelPrinter->setOutputFileName(dir.filePath(QStringLiteral("label.prn")));
    utils->docPrint->kitchenPrinter->setOutputFileName(dir.filePath(QStringLiteral("kitchen.prn")));
}

} // namespace

// ---------------------------------------------------------------------------------------------------
// What a posting leaves behind

void TestPosting::outcomes_data()
{
    QTest::addColumn<Backend>("backend");
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("reprint"); // of an invoice closed before
    QTest::addColumn<QString>("press"); // the preview's button; empty: no preview expected
    QTest::addColumn<int>("result");
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("journal"); // code|amount of the one new Journal row; empty: none
    QTest::addColumn<bool>("renewal");
    QTest::addColumn<bool>("slips");      // the label and kitchen lines went out (and are marked)
    QTest::addColumn<bool>("refundLog");  // the action-log row of a refund

    const QString process = QStringLiteral("pushButton2");
    const QString close = QStringLiteral("pushButton4");
    for (const Backend b : {Backend::Sqlite, Backend::MariaDb, Backend::PostgreSql}) {
        const QByteArray n = TestDatabase::backendName(b).toLatin1() + ": ";
        QTest::newRow((n + "sale processed").constData())
            << b << 0 << false << process << 1 << "C" << "I|200.00" << true << false << false;
        QTest::newRow((n + "sale declined: pending, slips").constData())
            << b << 0 << false << close << 0 << "P" << QString() << false << true << false;
        QTest::newRow((n + "order: not printed as an invoice, slips").constData())
            << b << 3 << false << QString() << 0 << "P" << QString() << false << true << false;
        QTest::newRow((n + "quote processed").constData())
            << b << 1 << false << process << 1 << "C" << "Q|200.00" << false << false << false;
        QTest::newRow((n + "quote declined: no slips").constData())
            << b << 1 << false << close << 0 << "P" << QString() << false << false << false;
        QTest::newRow((n + "refund processed").constData())
            << b << 2 << false << process << 1 << "C" << "RF|-200.00" << false << false << true;
        QTest::newRow((n + "reprint accepted: no second Journal row").constData())
            << b << 0 << true << process << 1 << "C" << QString() << false << false << false;
        QTest::newRow((n + "reprint declined: no slips").constData())
            << b << 0 << true << close << 0 << "C" << QString() << false << false << false;
    }
}

void TestPosting::outcomes()
{
    QFETCH(Backend, backend);
    QFETCH(int, mode);
    QFETCH(bool, reprint);
    QFETCH(QString, press);
    QFETCH(int, result);
    QFETCH(QString, status);
    QFETCH(QString, journal);
    QFETCH(bool, renewal);
    QFETCH(bool, slips);
    QFETCH(bool, refundLog);
    PREPARE(t, backend);
    slipsToFiles(*m_dir);
    QList<SaleLine> lines = kSale;
    if (mode == 2) { // the till stores the lines taken back below zero
        for (SaleLine& l : lines)
            l.price = -l.price;
    }
    const int invoice = addSale(t.db(), kClient, 0.14, 0, lines);
    QVERIFY(invoice > 0);
    if (reprint) {
        // Closed by an earlier posting, with the number and recipient it had then.
        QVERIFY(exec(t.db(), QStringLiteral("UPDATE Invoice SET Status='C', SequenceNo=77, Email='old@smith.test' "
                                            "WHERE MyNumber=:n"),
                     {{QStringLiteral("n"), invoice}}));
    }
    utils->mode = mode;
    utils->accountNumber = 9;

    ScriptedPrompts prompts;
    if (!press.isEmpty())
        prompts.expectDialog(QStringLiteral("DocPrintGui"), ::press(press));
    QCOMPARE(utils->processInvoice(invoice, reprint, nullptr, nullptr, nullptr, false), result);
    QCOMPARE(prompts.pending(), 0);
    QCOMPARE(utils->accountNumber, 9);

    QCOMPARE(::status(t.db(), invoice), status);
    QCOMPARE(sysSequence(t.db()), reprint ? kSequence : kSequence + 1);
    const QStringList expectedJournal =
        journal.isEmpty() ? QStringList()
                          : QStringList{journal + QStringLiteral("|0.00|%1|2024-01-15|%2").arg(kClient).arg(invoice)};
    QCOMPARE(::journal(t.db()), expectedJournal);
    // The recipient the engine held: the client's own address, apostrophe and all; a reprint's is the
    // one kept on the invoice.
    if (result == 1) {
        QCOMPARE(value(t.db(), QStringLiteral("SELECT Email FROM Invoice WHERE MyNumber=:n"),
                       {{QStringLiteral("n"), invoice}}),
                 reprint ? QStringLiteral("old@smith.test") : QStringLiteral("j.o'neill@smith.test"));
    }

    const QStringList expectedRenewals =
        renewal ? QStringList{QStringLiteral("2024-02-14|SVC-1|%1").arg(kClient)} : QStringList();
    QCOMPARE(rows(t.db(), QStringLiteral("SELECT DateDue, Code, AccountNumber FROM DTRHistory")), expectedRenewals);
    if (renewal) {
        QCOMPARE(value(t.db(), QStringLiteral("SELECT COUNT(*) FROM DTRHistory d, InvoiceItem i WHERE "
                                              "d.InvoiceItemNumber=i.MyNumber AND i.Code='SVC-1'")),
                 QStringLiteral("1"));
    }

    QCOMPARE(printedCodes(t.db(), invoice),
             slips ? (QStringList{"COLA", "PIZZA", "STEAK"}) : QStringList());
    QCOMPARE(QFile::exists(m_dir->filePath(QStringLiteral("kitchen.prn"))), slips);
    if (slips) {
        QVERIFY(readFile(m_dir->filePath(QStringLiteral("kitchen.prn"))).contains("STEAK"));
        QVERIFY(readFile(m_dir->filePath(QStringLiteral("label.prn"))).contains("COLA"));
    }

    const QStringList expectedLog =
        refundLog ? QStringList{QStringLiteral("REFUND|ACCOUNT NO %1, DOC NO. %2|2").arg(kClient).arg(invoice)}
                  : QStringList();
    QCOMPARE(rows(t.db(), QStringLiteral("SELECT Action, Info, Status FROM Actions WHERE Action='REFUND'")),
             expectedLog);
}

// ---------------------------------------------------------------------------------------------------
// The ledger amount

void TestPosting::journalAtInvoiceRates_data()
{
    QTest::addColumn<Backend>("backend");
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("exclusive");
    QTest::addColumn<QString>("lines"); // price:tax1:tax2, separated by ";"
    QTest::addColumn<double>("rate1");  // the invoice's rates; the business's are 0.30 and 0.10 by now
    QTest::addColumn<double>("rate2");
    QTest::addColumn<QString>("amount");
    for (const Backend b : {Backend::Sqlite, Backend::MariaDb, Backend::PostgreSql}) {
        const QByteArray n = TestDatabase::backendName(b).toLatin1() + ": ";
        QTest::newRow((n + "exclusive, one line taxed").constData())
            << b << 0 << true << "100:Y:N;50:N:N" << 0.15 << 0.0 << "165.00";
        QTest::newRow((n + "exclusive, both taxes").constData())
            << b << 0 << true << "100:Y:Y;20:N:Y" << 0.15 << 0.05 << "141.00";
        QTest::newRow((n + "half a cent of tax rounds up").constData())
            << b << 0 << true << "0.5:Y:N" << 0.25 << 0.0 << "0.63";
        QTest::newRow((n + "refund: half a cent rounds away from zero").constData())
            << b << 2 << true << "-0.5:Y:N" << 0.25 << 0.0 << "-0.63";
        QTest::newRow((n + "inclusive: the prices").constData())
            << b << 0 << false << "114:Y:N;6.5:N:N" << 0.14 << 0.0 << "120.50";
        // Each tax is rounded to cents once, on what the lines it applies to add up to; the printed
        // total is that sum too, not the unrounded taxes rounded together.
        QTest::newRow((n + "two taxes of 10 % on 1.25").constData())
            << b << 0 << true << "1.25:Y:Y" << 0.10 << 0.10 << "1.51";
        QTest::newRow((n + "14 % and 1 % on 10.32").constData())
            << b << 0 << true << "10.32:Y:Y" << 0.14 << 0.01 << "11.86";
        // Beyond 21,474,836.47 the amount is kept, not wrapped into a credit.
        QTest::newRow((n + "a large amount").constData())
            << b << 0 << true << "25000000:Y:N" << 0.14 << 0.0 << "28500000.00";
    }
}

// The Journal carries what the printed document says, at the rates the invoice was sold at, even after
// the business changed its rates.
void TestPosting::journalAtInvoiceRates()
{
    QFETCH(Backend, backend);
    QFETCH(int, mode);
    QFETCH(bool, exclusive);
    QFETCH(QString, lines);
    QFETCH(double, rate1);
    QFETCH(double, rate2);
    QFETCH(QString, amount);
    PREPARE(t, backend);
    QList<SaleLine> sale;
    QList<QByteArray> keep; // the texts the lines point at
    for (const QString& l : lines.split(QLatin1Char(';'))) {
        const QStringList f = l.split(QLatin1Char(':'));
        keep << f.at(1).toLatin1() << f.at(2).toLatin1();
        sale.append({"ITEM", "Office", "Goods", f.at(0).toDouble(), nullptr, nullptr, 0});
    }
    for (int i = 0; i < sale.size(); ++i) {
        sale[i].tax1 = keep.at(2 * i).constData();
        sale[i].tax2 = keep.at(2 * i + 1).constData();
    }
    const int invoice = addSale(t.db(), kClient, rate1, rate2, sale);
    QVERIFY(invoice > 0);
    // The rates change before the sale is posted.
    QVERIFY(exec(t.db(), QStringLiteral("UPDATE SysInfo SET Tax1=0.30, Tax2=0.10, TaxMode=:m"),
                 {{QStringLiteral("m"), exclusive ? QStringLiteral("E") : QStringLiteral("I")}}));
    QVERIFY(utils->initClass(false));
    QCOMPARE(utils->tax1, 0.30);
    QCOMPARE(utils->taxInclusive, exclusive ? 0 : 1);
    utils->mode = mode;

    ScriptedPrompts prompts;
    QString printedTotal;
    prompts.expectDialog(QStringLiteral("DocPrintGui"), [&](QDialog* d) {
        printedTotal = tailAttribute("total");
        return ::press(QStringLiteral("pushButton2"))(d);
    });
    QCOMPARE(utils->processInvoice(invoice, false, nullptr, nullptr, nullptr, false), 1);
    const QString code = mode == 2 ? QStringLiteral("RF") : QStringLiteral("I");
    QCOMPARE(journal(t.db()), QStringList{QStringLiteral("%1|%2|0.00|%3|2024-01-15|%4")
                                              .arg(code, amount)
                                              .arg(kClient)
                                              .arg(invoice)});
    QCOMPARE(printedTotal.remove(QLatin1Char(',')), amount); // without the digit grouping
}

// ---------------------------------------------------------------------------------------------------
// The take-out change

void TestPosting::takeOutChange_data()
{
    QTest::addColumn<int>("account");
    QTest::addColumn<bool>("reprint");
    QTest::addColumn<QString>("change");  // the dialog's answer: an amount, "cancel", or empty: no dialog
    QTest::addColumn<int>("result");
    QTest::addColumn<QString>("tendered"); // the document's change line; empty: none
    QTest::newRow("a table: no dialog") << kTableClient << false << QString() << 1 << QString();
    QTest::newRow("John hands over 250") << kClient << false << "250" << 1 << "Change for 250.00";
    QTest::newRow("John's dialog cancelled: nothing built") << kClient << false << "cancel" << 0 << QString();
    QTest::newRow("a reprint: no dialog") << kClient << true << QString() << 1 << QString();
}

void TestPosting::takeOutChange()
{
    QFETCH(int, account);
    QFETCH(bool, reprint);
    QFETCH(QString, change);
    QFETCH(int, result);
    QFETCH(QString, tendered);
    PREPARE(t, Backend::Sqlite);
    Settings::write(QStringLiteral("/Global/TakeOutChange"), true);
    const int invoice = addSale(t.db(), account, 0.14, 0, kSale);
    if (reprint)
        QVERIFY(exec(t.db(), QStringLiteral("UPDATE Invoice SET Status='C' WHERE MyNumber=:n"),
                     {{QStringLiteral("n"), invoice}}));

    ScriptedPrompts prompts;
    if (!change.isEmpty()) {
        prompts.expectDialog(QStringLiteral("Change"), [change](QDialog* d) {
            if (change == QLatin1String("cancel")) {
                button(d, QStringLiteral("pushButton8"))->click();
            } else {
                d->findChild<QLineEdit*>(QStringLiteral("CashAmountEdit"))->setText(change);
                button(d, QStringLiteral("pushButton7"))->click();
            }
            return d->result();
        });
    }
    QString shownTendered = QStringLiteral("<not shown>");
    if (result == 1) {
        prompts.expectDialog(QStringLiteral("DocPrintGui"), [&](QDialog* d) {
            shownTendered = tailAttribute("takeOutTendered");
            return ::press(QStringLiteral("pushButton2"))(d);
        });
    }
    QCOMPARE(utils->processInvoice(invoice, reprint, nullptr, nullptr, nullptr, false), result);
    QCOMPARE(prompts.pending(), 0);
    if (result == 1) {
        QCOMPARE(shownTendered, tendered);
    } else {
        // Cancelled before the build: no number taken, nothing posted, no slips.
        QCOMPARE(sysSequence(t.db()), kSequence);
        QCOMPARE(status(t.db(), invoice), QStringLiteral("P"));
        QCOMPARE(journal(t.db()), QStringList());
        QCOMPARE(printedCodes(t.db(), invoice), QStringList());
    }
}

// ---------------------------------------------------------------------------------------------------
// Passes that post nothing

// The payment step's amount pass and the preview of a bill show or fill amounts only: no number, no
// status, no Journal row, no slip, even with the take-out dialog and the slip printers on. A missing
// invoice is no success either.
void TestPosting::amountPassAndPreviewWriteNothing()
{
    QFETCH(Backend, backend);
    PREPARE(t, backend);
    slipsToFiles(*m_dir);
    Settings::write(QStringLiteral("/Global/TakeOutChange"), true);
    Settings::write(QStringLiteral("/InvoicePrinter/Preview"), QString()); // a first print would print at once
    QVERIFY(exec(t.db(), QStringLiteral("UPDATE SysInfo SET TaxMode='E'")));
    QVERIFY(utils->initClass(false));
    const int invoice = addSale(t.db(), kClient, 0.15, 0, {{"A", "Grill", "Food", 100, "Y", "N", 0},
                                                            {"B", "Bar", "Drinks", 50, "N", "N", 0}});

    double total = -1, tax1 = -1, tax2 = -1;
    QCOMPARE(utils->processInvoice(invoice, false, &total, &tax1, &tax2, true), 0);
    QCOMPARE(total, 165.0);
    QCOMPARE(tax1, 15.0);
    QCOMPARE(tax2, 0.0);

    {
        ScriptedPrompts prompts;
        bool printing = true;
        prompts.expectDialog(QStringLiteral("DocPrintGui"), [&](QDialog* d) {
            printing = button(d, QStringLiteral("pushButton1"))->isEnabled() ||
                       button(d, QStringLiteral("pushButton2"))->isEnabled();
            return ::press(QStringLiteral("pushButton4"))(d);
        });
        utils->previewInvoice(invoice);
        QCOMPARE(prompts.pending(), 0);
        QVERIFY(!printing);
        QCOMPARE(tailAttribute("total"), QStringLiteral("165.00"));
        QCOMPARE(utils->docPrint->rootElement.firstChildElement(QStringLiteral("head")).attribute(
                     QStringLiteral("sequence")),
                 QString::number(kSequence + 1));
    }

    QCOMPARE(sysSequence(t.db()), kSequence);
    QCOMPARE(status(t.db(), invoice), QStringLiteral("P"));
    QCOMPARE(journal(t.db()), QStringList());
    QCOMPARE(printedCodes(t.db(), invoice), QStringList());
    QVERIFY(!QFile::exists(m_dir->filePath(QStringLiteral("kitchen.prn"))));

    QTest::ignoreMessage(QtWarningMsg, "I Can't locate Invoice # 9999");
    QCOMPARE(utils->processInvoice(9999, false, nullptr, nullptr, nullptr, false), 0);
    QCOMPARE(journal(t.db()), QStringList());
}

// ---------------------------------------------------------------------------------------------------
// An order billed later

// The till saves an order (the slips go out; a kitchen printer that fails keeps its lines for later),
// then prints the bill: a declined bill sends only what has not gone out, and the accepted bill posts
// once and sends no slips.
void TestPosting::orderBilledLater()
{
    QFETCH(Backend, backend);
    PREPARE(t, backend);
    const QString label = m_dir->filePath(QStringLiteral("label.prn"));
    const QString kitchen = m_dir->filePath(QStringLiteral("kitchen.prn"));
    utils->docPrint->labelPrinter->setOutputFileName(label);
    utils->docPrint->kitchenPrinter->setOutputFileName(m_dir->filePath(QStringLiteral("missing/kitchen.prn")));
    const int invoice = addSale(t.db(), kTableClient, 0.14, 0, kSale);

    utils->mode = 3;
    {
        ScriptedPrompts prompts;
        prompts.expect(Prompt::Kind::Critical, QStringLiteral("Kelvarin Error"))
            .textContains(QStringLiteral("Error creating slip printer file"));
        prompts.expectDialog(QStringLiteral("DocPrintGui"), ::press(QStringLiteral("pushButton4")));
        QCOMPARE(utils->processInvoice(invoice, false, nullptr, nullptr, nullptr, false), 0);
        QCOMPARE(prompts.pending(), 0);
    }
    QCOMPARE(printedCodes(t.db(), invoice), (QStringList{"COLA", "PIZZA"}));
    QVERIFY(readFile(label).contains("PIZZA"));
    const int sequence = sysSequence(t.db());
    QCOMPARE(sequence, kSequence + 1);

    // The bill is declined: the kitchen now gets the steak, and only the steak.
    QFile::remove(label);
    utils->docPrint->kitchenPrinter->setOutputFileName(kitchen);
    utils->mode = 0;
    {
        ScriptedPrompts prompts;
        prompts.expectDialog(QStringLiteral("DocPrintGui"), ::press(QStringLiteral("pushButton4")));
        QCOMPARE(utils->processInvoice(invoice, false, nullptr, nullptr, nullptr, false), 0);
    }
    QCOMPARE(printedCodes(t.db(), invoice), (QStringList{"COLA", "PIZZA", "STEAK"}));
    QVERIFY(!QFile::exists(label));
    const QByteArray slip = readFile(kitchen);
    QVERIFY(slip.contains("STEAK"));
    QVERIFY(!slip.contains("PIZZA"));
    QCOMPARE(journal(t.db()), QStringList());

    // The bill is accepted: posted once, under the number the order took.
    QFile::remove(kitchen);
    {
        ScriptedPrompts prompts;
        prompts.expectDialog(QStringLiteral("DocPrintGui"), ::press(QStringLiteral("pushButton2")));
        QCOMPARE(utils->processInvoice(invoice, false, nullptr, nullptr, nullptr, false), 1);
    }
    QCOMPARE(status(t.db(), invoice), QStringLiteral("C"));
    QCOMPARE(journal(t.db()),
             QStringList{QStringLiteral("I|200.00|0.00|%1|2024-01-15|%2").arg(kTableClient).arg(invoice)});
    QCOMPARE(sysSequence(t.db()), sequence);
    QCOMPARE(value(t.db(), QStringLiteral("SELECT SequenceNo FROM Invoice WHERE MyNumber=:n"),
                   {{QStringLiteral("n"), invoice}}),
             QString::number(sequence));
    QVERIFY(!QFile::exists(kitchen) && !QFile::exists(label));
}

// ---------------------------------------------------------------------------------------------------
// A posting that fails half-way

void TestPosting::interruptedPosting_data()
{
    QTest::addColumn<Backend>("backend");
    QTest::addColumn<QString>("table"); // dropped before the posting
    for (const Backend b : {Backend::Sqlite, Backend::MariaDb, Backend::PostgreSql}) {
        const QByteArray n = TestDatabase::backendName(b).toLatin1() + ": ";
        QTest::newRow((n + "no Journal").constData()) << b << "Journal";
        // The Journal row is in by the time the renewal rows fail.
        QTest::newRow((n + "no renewal table").constData()) << b << "DTRHistory";
    }
}

// The print was accepted but the posting fails: the error is shown, and the invoice stays pending
// with no Journal row, so it can be posted again; it is never closed without its Journal row.
void TestPosting::interruptedPosting()
{
    QFETCH(Backend, backend);
    QFETCH(QString, table);
    PREPARE(t, backend);
    slipsToFiles(*m_dir);
    const int invoice = addSale(t.db(), kClient, 0.14, 0, kSale);
    QVERIFY(ddl(t.db(), QStringLiteral("DROP TABLE ") + table));

    ScriptedPrompts prompts;
    // Without the Journal the balance on the document cannot be read either: no document is made with
    // a balance it could not read, and nothing is printed or posted.
    if (table == QLatin1String("Journal")) {
        prompts.expect(Prompt::Kind::Warning).textContains(QStringLiteral("FROM Journal"));
    } else {
        prompts.expectDialog(QStringLiteral("DocPrintGui"), ::press(QStringLiteral("pushButton2")));
        prompts.expect(Prompt::Kind::Warning).textContains(QStringLiteral("INSERT INTO ") + table);
    }
    QCOMPARE(utils->processInvoice(invoice, false, nullptr, nullptr, nullptr, false), 0);
    QCOMPARE(prompts.pending(), 0);

    QCOMPARE(status(t.db(), invoice), QStringLiteral("P"));
    if (table != QLatin1String("Journal"))
        QCOMPARE(journal(t.db()), QStringList());
    // Slips belong to pending sales the till saves as orders, not to a failed posting.
    QCOMPARE(printedCodes(t.db(), invoice), QStringList());
}

// ---------------------------------------------------------------------------------------------------
// End to end through a real spooler


// A pending sale as the till stores it is printed as an invoice on the slip printer at once and posted;
// its cash payment is stored and printed as a receipt and posted; then the drawer on the receipt
// printer opens. Every byte reaches the printer behind the spooler's raw queue.
void TestPosting::saleAndPaymentEndToEnd()
{
    QFETCH(Backend, backend);
    const QString queue = qEnvironmentVariable("TEST_CUPS_QUEUE");
    const quint16 port = quint16(qEnvironmentVariableIntValue("TEST_CUPS_SINK_PORT"));
    const bool spooler = !queue.isEmpty() && port && !qEnvironmentVariableIsEmpty("CUPS_SERVER");
    if (!spooler && !qEnvironmentVariableIsEmpty("KELVARIN_REQUIRE_BACKENDS"))
        QFAIL("CUPS: TEST_CUPS_QUEUE, TEST_CUPS_SINK_PORT and CUPS_SERVER are not all set "
              "(scripts/with-test-servers sets them)");
    PREPARE(t, backend);
    Settings::write(QStringLiteral("/InvoicePrinter/Mode"), QStringLiteral("slip"));
    Settings::write(QStringLiteral("/InvoicePrinter/PrinterName"), queue);
    Settings::write(QStringLiteral("/ReceiptPrinter/Mode"), QStringLiteral("slip"));
    Settings::write(QStringLiteral("/ReceiptPrinter/PrinterName"), queue);
    Settings::write(QStringLiteral("/Global/CashDraw"), QStringLiteral("SLIP80"));
    // Without a spooler both documents are accepted in their preview instead of printed at once.
    const QString preview = spooler ? QString() : QStringLiteral("ON");
    Settings::write(QStringLiteral("/InvoicePrinter/Preview"), preview);
    Settings::write(QStringLiteral("/ReceiptPrinter/Preview"), preview);
    slipsToFiles(*m_dir);
    PrinterSink sink;
    if (spooler) {
        QProcess::execute(QStringLiteral("cancel"), {QStringLiteral("-a"), queue});
        QVERIFY(sink.listen(port));
    }

    // The sale.
    const int invoice = addSale(t.db(), kClient, 0.14, 0, kSale);
    QVERIFY(invoice > 0);
    utils->mode = 0;
    {
        ScriptedPrompts prompts;
        if (!spooler)
            prompts.expectDialog(QStringLiteral("DocPrintGui"), ::press(QStringLiteral("pushButton2")));
        QCOMPARE(utils->processInvoice(invoice, false, nullptr, nullptr, nullptr, false), 1);
    }
    const QByteArray invoiceSlip = utils->docPrint->slipBytes;
    QVERIFY(invoiceSlip.contains("STEAK"));
    QVERIFY(invoiceSlip.contains("200.00"));
    QCOMPARE(status(t.db(), invoice), QStringLiteral("C"));
    QCOMPARE(value(t.db(), QStringLiteral("SELECT SequenceNo FROM Invoice WHERE MyNumber=:n"),
                   {{QStringLiteral("n"), invoice}}),
             QString::number(kSequence + 1));
    QCOMPARE(sysSequence(t.db()), kSequence + 1);
    QCOMPARE(journal(t.db()), QStringList{QStringLiteral("I|200.00|0.00|%1|2024-01-15|%2").arg(kClient).arg(invoice)});
    QCOMPARE(printedCodes(t.db(), invoice), QStringList());
    if (spooler) {
        QVERIFY(sink.received(0, invoiceSlip.size()));
        QCOMPARE(sink.data, invoiceSlip);
    }

    // The cash payment, stored as the till stores it.
    QSqlQuery q(t.db());
    qint64 receipt = 0;
    QVERIFY2(Sql::insertReturningKey(q,
                                     QStringLiteral("INSERT INTO Receipt (MyDate, AccountNumber, CashAmount, Tendered, "
                                                    "ChangeDue, Waiter) VALUES (:date, :acc, 200, 250, 50, 'Mia')"),
                                     QStringLiteral("MyNumber"),
                                     {{QStringLiteral("date"), QStringLiteral("2024-01-15")},
                                      {QStringLiteral("acc"), kClient}},
                                     &receipt),
             qPrintable(q.lastError().text()));
    const int before = sink.data.size();
    {
        ScriptedPrompts prompts;
        if (!spooler)
            prompts.expectDialog(QStringLiteral("DocPrintGui"), ::press(QStringLiteral("pushButton2")));
        QVERIFY(utils->processReceipt(int(receipt), true, 250, 50, 0, false));
    }
    const QByteArray receiptSlip = utils->docPrint->slipBytes;
    QVERIFY(receiptSlip.contains("RECEIPT No. "));
    QCOMPARE(journal(t.db()),
             (QStringList{QStringLiteral("I|200.00|0.00|%1|2024-01-15|%2").arg(kClient).arg(invoice),
                          QStringLiteral("R|-200.00|0.00|%1|2024-01-15|%2").arg(kClient).arg(receipt)}));
    if (!spooler)
        QSKIP("CUPS: TEST_CUPS_QUEUE, TEST_CUPS_SINK_PORT and CUPS_SERVER are not all set; the printer part is "
              "skipped");
    QVERIFY(sink.received(before, receiptSlip.size()));
    QCOMPARE(sink.data.mid(before), receiptSlip);

    // The drawer on the receipt printer.
    const int beforeKick = sink.data.size();
    utils->openDrawer();
    const QByteArray kick("\x1b\x70\x30\x37\x79", 5);
    QVERIFY(sink.received(beforeKick, kick.size()));
    QCOMPARE(sink.data.mid(beforeKick), kick);
}

KELVARIN_TEST_MAIN(TestPosting)
#include "tst_posting.moc"
