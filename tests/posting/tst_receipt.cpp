#include "TestDatabase.h"
#include "Golden.h"
#include "Teardown.h"
#include "SerialLine.h"
#include "PrinterSink.h"
#include "TestMain.h"
#include "TestSql.h"

#include "core/Platform.h"
#include "core/Settings.h"
#include "core/SqlDialect.h"
#include "core/SqlTransaction.h"
#include "core/Utility.h"
#include "documents/DocPrint.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QSerialPort>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>

#include <iterator>
#include <memory>
#include <optional>

// Receipts on each of the three databases: the print documents of new receipts, refunds and reprints,
// the posting with the engine's answer (printed, accepted, declined, skipped), the recipient stored on
// the receipt, a posting that fails half-way, the pole display, the English templates, and one receipt
// printed through a real spooler.
class TestReceipt : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void goldenDocuments_data();
    void goldenDocuments();
    void buildFailures_data() { TestDatabase::addBackendRows(); }
    void buildFailures();
    void postingOutcomes_data();
    void postingOutcomes();
    void recipientIsStoredAsData_data();
    void recipientIsStoredAsData();
    void interruptedPostingLeavesNoReceipt_data();
    void interruptedPostingLeavesNoReceipt();
    void poleDisplay();
    void templatesShowEveryAttribute_data();
    void templatesShowEveryAttribute();
    void printedThroughTheSpooler();
    void hostileTextsPrint_data();
    void hostileTextsPrint();

private:
    std::function<QDateTime()> m_clock;
};

namespace {

using TestSql::cell;
using TestSql::count;
using TestSql::ddl;
using TestSql::exec;

const QString kDataDir = QStringLiteral(KELVARIN_TEST_DATA);
const QString kDate = QStringLiteral("2024-03-05");
const int kClient = 4;

// The columns of a Receipt row as the till stores it.
struct ReceiptRow {
    int account = kClient;
    double cash = 0, card = 0, cheque = 0, coupon = 0, eft = 0, badDebt = 0;
    double tip = 0;
    const char* payRef = "";
    const char* email = "";
    double tendered = 0, change = 0, balance = 0;
    const char* waiter = "Sam";
};

int addReceipt(const QSqlDatabase& db, const ReceiptRow& r)
{
    QSqlQuery q(db);
    qint64 number = 0;
    if (!Sql::insertReturningKey(
            q,
            QStringLiteral("INSERT INTO Receipt (MyDate, AccountNumber, Email, CashAmount, ChequeAmount, CardAmount, "
                           "EFTAmount, CouponAmount, BadDebtAmount, TipAmount, PayRef, Tendered, ChangeDue, Balance, "
                           "Waiter) VALUES (:date, :acc, :email, :cash, :cheque, :card, :eft, :coupon, :bad, :tip, "
                           ":ref, :tendered, :change, :balance, :waiter)"),
            QStringLiteral("MyNumber"),
            {{QStringLiteral("date"), kDate},
             {QStringLiteral("acc"), r.account},
             {QStringLiteral("email"), QString::fromUtf8(r.email)},
             {QStringLiteral("cash"), r.cash},
             {QStringLiteral("cheque"), r.cheque},
             {QStringLiteral("card"), r.card},
             {QStringLiteral("eft"), r.eft},
             {QStringLiteral("coupon"), r.coupon},
             {QStringLiteral("bad"), r.badDebt},
             {QStringLiteral("tip"), r.tip},
             {QStringLiteral("ref"), QString::fromUtf8(r.payRef)},
             {QStringLiteral("tendered"), r.tendered},
             {QStringLiteral("change"), r.change},
             {QStringLiteral("balance"), r.balance},
             {QStringLiteral("waiter"), QString::fromUtf8(r.waiter)}},
            &number)) {
        qWarning("receipt not added: %s", qPrintable(q.lastQuery()));
        return 0;
    }
    return int(number);
}

// The receipts' Journal rows: account|code|date|amount|tip|number|rounding|status|cross reference.
QStringList journal(const QSqlDatabase& db)
{
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("SELECT AccountNumber, Description, MyDate, Amount, TipAmount, MyNumber, Rounding, "
                               "Status, CrossRef FROM Journal WHERE Description='R' ORDER BY MyNumber")))
        return {QStringLiteral("failed")};
    QStringList rows;
    while (q.next()) {
        rows << QStringList{cell(q.value(0)),
                            cell(q.value(1)),
                            cell(q.value(2)),
                            Sql::money(q.value(3).toDouble()),
                            Sql::money(q.value(4).toDouble()),
                            cell(q.value(5)),
                            Sql::money(q.value(6).toDouble()),
                            cell(q.value(7)),
                            cell(q.value(8))}
                    .join(QLatin1Char('|'));
    }
    return rows;
}

// The receipt's stored Email; "<gone>" when the receipt is not there.
QString storedEmail(const QSqlDatabase& db, int receipt)
{
    QSqlQuery q(db);
    if (!Sql::exec(q, QStringLiteral("SELECT Email FROM Receipt WHERE MyNumber=:n"), {{QStringLiteral("n"), receipt}}))
        return QStringLiteral("<failed>");
    return q.next() ? q.value(0).toString() : QStringLiteral("<gone>");
}

// The business, a client with every detail and a VAT number, the cashier Sam whose cash account is
// account 3, and Journal rows: the client owes 250.00; the cash account has a sale; a quote counts
// for nothing. The business services are loaded from there as the global `utils`.
bool prepare(const QSqlDatabase& db)
{
    if (!exec(db,
              QStringLiteral("UPDATE SysInfo SET ALINE1=:a1, ALINE2=:a2, ALINE3=:a3, ALINE4='', ALINE5=:a5, "
                             "ALINE6='', ALINE7=:a7, RecFooter=:foot"),
              {{QStringLiteral("a1"), QStringLiteral("Harbour Caf\u00e9 & Grill")},
               {QStringLiteral("a2"), QStringLiteral("12 Quay Road")},
               {QStringLiteral("a3"), QStringLiteral("Port <Elin>")},
               {QStringLiteral("a5"), QStringLiteral("Tel 555 0101")},
               {QStringLiteral("a7"), QStringLiteral("VAT 998877")},
               {QStringLiteral("foot"), QStringLiteral("Thank you - \"come again\"")}}))
        return false;
    if (!exec(db,
              QStringLiteral("INSERT INTO Clients (Name, PostalAddr, ShippingAddr, Phone, Cell, Email, VatNo, "
                             "AccountNumber) VALUES (:name, :postal, :ship, :phone, :cell, :email, :vat, :acc)"),
              {{QStringLiteral("name"), QStringLiteral("O'Brien & Sons")},
               {QStringLiteral("postal"), QStringLiteral("PO Box 7\nPort Elin")},
               {QStringLiteral("ship"), QStringLiteral("3 Mill Lane")},
               {QStringLiteral("phone"), QStringLiteral("555 0199")},
               {QStringLiteral("cell"), QStringLiteral("082 555 0100")},
               {QStringLiteral("email"), QStringLiteral("o'brien@sons.test")},
               {QStringLiteral("vat"), QStringLiteral("4123456789")},
               {QStringLiteral("acc"), kClient}}))
        return false;
    if (!exec(db, QStringLiteral("INSERT INTO Personel (Name, Code, CashAcc) VALUES ('SAM', 'code-of-sam', 3)")))
        return false;
    const struct {
        int account;
        const char* code;
        double amount;
        int number;
    } entries[] = {{kClient, "I", 250, 10}, {1, "I", 99, 11}, {kClient, "Q", 1000, 12}};
    for (const auto& e : entries) {
        if (!exec(db,
                  QStringLiteral("INSERT INTO Journal (AccountNumber, Description, MyDate, Amount, MyNumber) "
                                 "VALUES (:acc, :code, :date, :amount, :n)"),
                  {{QStringLiteral("acc"), e.account},
                   {QStringLiteral("code"), QString::fromLatin1(e.code)},
                   {QStringLiteral("date"), QStringLiteral("2024-03-01")},
                   {QStringLiteral("amount"), e.amount},
                   {QStringLiteral("n"), e.number}}))
            return false;
    }
    utils = new Utility;
    if (!utils->initClass(false))
        return false;
    utils->setLocale(QStringLiteral("en_GB"));
    utils->user = QStringLiteral("Sam");
    return true;
}

#define PREPARE(var, backend)                                                                                          \
    KELVARIN_OPEN_SCHEMA(var, backend, true);                                                                          \
    QVERIFY(prepare(var.db()))

// The golden file `name` of this test's folder.
bool matchesGolden(const QString& name, const QString& actual)
{
    return Golden::matches(kDataDir + QStringLiteral("/receipt/") + name, actual);
}

// Leaves the engine holding an earlier document whose recipient is someone else.
void engineHoldsAnotherDocument()
{
    QString earlier = QStringLiteral("<ondrema><head type=\"invoice\" number=\"7\" email=\"stale@old.test\"/>"
                                     "<tail/></ondrema>");
    Settings::write(QStringLiteral("/Global/i18n"), QStringLiteral("none")); // no templates: nothing to render
    ScriptedPrompts prompts;
    prompts.expect(Prompt::Kind::Critical, QStringLiteral("Kelvarin Error"));
    utils->docPrint->parseXml(earlier);
    Settings::write(QStringLiteral("/Global/i18n"), QStringLiteral("English"));
    QCOMPARE(utils->docPrint->email, QStringLiteral("stale@old.test"));
}

QPushButton* button(QDialog* dialog, const QString& name)
{
    return dialog->findChild<QPushButton*>(name);
}

} // namespace

void TestReceipt::init()
{
    settings = Settings::open();
    settings->clear();
    // The templates in the source tree serve as the installed ones.
    Settings::write(QStringLiteral("/Global/InstallDir"), kDataDir + QStringLiteral("/../../.."));
    Settings::write(QStringLiteral("/Global/PrintLogo"), QStringLiteral("none.png"));
    m_clock = Platform::setClock([] { return QDateTime(QDate(2024, 3, 5), QTime(14, 30, 15)); });
}

void TestReceipt::cleanup()
{
    Platform::setClock(m_clock);
    delete utils;
    utils = nullptr;
    QLocale::setDefault(QLocale::c());
    Teardown::closeSettings();
    // Every way out gives the wait cursor back.
    QVERIFY(Teardown::noWaitCursorLeft());
}

// ---------------------------------------------------------------------------------------------------
// The document

namespace {

struct GoldenCase {
    const char* name; // the golden file, name + ".xml"
    ReceiptRow row;
    bool firstPrint;
    double tendered, change, tip;
    const char* mode; // "/ReceiptPrinter/Mode"
    bool preview;     // "/ReceiptPrinter/Preview" "ON"
    bool semper;      // "/Global/Semper/Enabled"
};

ReceiptRow row(std::function<void(ReceiptRow&)> fill)
{
    ReceiptRow r;
    fill(r);
    return r;
}

const GoldenCase kGolden[] = {
    // 100 in cash with a tip of 10: a receipt with the logo; the client still owes 250 - 100.
    {"cash-with-tip", row([](ReceiptRow& r) {
         r.cash = 100;
         r.tip = 10;
     }),
     true, 120, 20, 10, "logo", false, false},
    // 50 in cash paid back: a refund with one "Refund" item and no cash item; the client owes 250 + 50.
    {"refund", row([](ReceiptRow& r) { r.cash = -50; }), true, 0, 0, 0, "slip", false, false},
    // A reprint shows what was stored: amounts, balance and the receipt's own recipient; no auto.
    {"reprint", row([](ReceiptRow& r) {
         r.card = 80;
         r.tip = 5;
         r.tendered = 85;
         r.change = 0;
         r.balance = 1170;
         r.email = "accounts@obrien.test";
     }),
     false, 0, 0, 0, "logo", false, false},
    // The cash account owes nothing on a receipt, whatever its Journal holds.
    {"cash-account", row([](ReceiptRow& r) {
         r.account = 1;
         r.cash = 35;
     }),
     true, 50, 15, 0, "slip", false, false},
    // Every kind of tender, EFT on account through the hotel link, on Sam's own cash account (3).
    {"every-tender", row([](ReceiptRow& r) {
         r.account = 3;
         r.cash = 10;
         r.card = 20;
         r.cheque = 30;
         r.coupon = 5;
         r.eft = 15;
         r.badDebt = 7;
         r.payRef = "EFT#77 <ok>";
         r.waiter = "Ann & Bo";
     }),
     true, 90, 3, 0, "slip40", true, true},
    // A payment reference alone: one item whose payment is empty.
    {"reference-only", row([](ReceiptRow& r) { r.payRef = "Voucher 12"; }), true, 0, 0, 0, "", false, false},
    // No client row: the client's details are empty.
    {"no-client", row([](ReceiptRow& r) {
         r.account = 42;
         r.cash = 20;
     }),
     true, 20, 0, 0, "page", false, false},
};

} // namespace

void TestReceipt::goldenDocuments_data()
{
    QTest::addColumn<Backend>("backend");
    QTest::addColumn<int>("index");
    for (const Backend b : {Backend::Sqlite, Backend::MariaDb, Backend::PostgreSql}) {
        for (int i = 0; i < int(std::size(kGolden)); ++i)
            QTest::addRow("%s %s", qPrintable(TestDatabase::backendName(b)), kGolden[i].name) << b << i;
    }
}

void TestReceipt::goldenDocuments()
{
    QFETCH(Backend, backend);
    QFETCH(int, index);
    const GoldenCase& c = kGolden[index];
    PREPARE(t, backend);
    Settings::write(QStringLiteral("/ReceiptPrinter/Mode"), QString::fromLatin1(c.mode));
    if (c.preview)
        Settings::write(QStringLiteral("/ReceiptPrinter/Preview"), QStringLiteral("ON"));
    Settings::write(QStringLiteral("/Global/Semper/Enabled"), c.semper);
    const int receipt = addReceipt(t.db(), c.row);
    QCOMPARE(receipt, 1);

    const QString xml = utils->buildReceipt(receipt, c.firstPrint, c.tendered, c.change, c.tip);
    QVERIFY(matchesGolden(QString::fromLatin1(c.name) + QStringLiteral(".xml"), xml));
    // The engine takes it as it is written.
    QVERIFY(QDomDocument().setContent(xml));
    // Building writes nothing.
    QCOMPARE(journal(t.db()), QStringList());
    QCOMPARE(count(t.db(), QStringLiteral("Receipt")), 1);
}

// A receipt that is not there gives no document, and its posting is no success; a failing query shows
// the database-error box and gives no document either.
void TestReceipt::buildFailures()
{
    QFETCH(Backend, backend);
    PREPARE(t, backend);
    QTest::ignoreMessage(QtWarningMsg, "can't locate receipt # 99");
    QCOMPARE(utils->buildReceipt(99, true, 10, 0, 0), QString());

    Settings::write(QStringLiteral("/Global/PrintReceipt"), false);
    QTest::ignoreMessage(QtWarningMsg, "can't locate receipt # 99");
    QTest::ignoreMessage(QtWarningMsg, "can't locate receipt # 99");
    QVERIFY(!utils->processReceipt(99, true, 10, 0, 0, false));
    QCOMPARE(journal(t.db()), QStringList());

    QVERIFY(ddl(t.db(), QStringLiteral("DROP TABLE Receipt")));
    ScriptedPrompts prompts;
    prompts.expect(Prompt::Kind::Warning);
    QCOMPARE(utils->buildReceipt(1, false, 0, 0, 0), QString());
}

// ---------------------------------------------------------------------------------------------------
// The posting

void TestReceipt::postingOutcomes_data()
{
    QTest::addColumn<Backend>("backend");
    QTest::addColumn<bool>("printReceipt"); // "/Global/PrintReceipt"
    QTest::addColumn<bool>("firstPrint");
    QTest::addColumn<QString>("press"); // the preview's button; empty: no preview expected
    QTest::addColumn<double>("cash");
    QTest::addColumn<double>("card");
    QTest::addColumn<bool>("result");
    QTest::addColumn<QString>("amount"); // the Journal row's amount; empty: no row
    QTest::addColumn<QString>("email");  // the receipt's Email afterwards; "<gone>": no receipt

    const QString process = QStringLiteral("pushButton2");
    const QString close = QStringLiteral("pushButton4");
    const QString client = QStringLiteral("o'brien@sons.test");
    const QString asStored = QStringLiteral("till@stored.test");
    const QString gone = QStringLiteral("<gone>");
    for (const Backend b : {Backend::Sqlite, Backend::MariaDb, Backend::PostgreSql}) {
        const QByteArray n = TestDatabase::backendName(b).toLatin1() + ": ";
        QTest::newRow((n + "new receipt processed").constData())
            << b << true << true << process << 100.0 << 50.0 << true << "-150.00" << client;
        QTest::newRow((n + "new receipt closed: taken back").constData())
            << b << true << true << close << 100.0 << 50.0 << false << QString() << gone;
        QTest::newRow((n + "refund of 30 cash").constData())
            << b << true << true << process << -30.0 << 0.0 << true << "30.00" << client;
        // Nothing is printed and the engine never reads the receipt: the till's address stays.
        QTest::newRow((n + "printing off: posted without a print").constData())
            << b << false << true << QString() << 100.0 << 50.0 << true << "-150.00" << asStored;
        QTest::newRow((n + "printing off: a reprint is shown all the same").constData())
            << b << false << false << process << 100.0 << 50.0 << false << QString() << asStored;
        QTest::newRow((n + "reprint closed: the receipt stays").constData())
            << b << true << false << close << 100.0 << 50.0 << false << QString() << asStored;
    }
}

void TestReceipt::postingOutcomes()
{
    QFETCH(Backend, backend);
    QFETCH(bool, printReceipt);
    QFETCH(bool, firstPrint);
    QFETCH(QString, press);
    QFETCH(double, cash);
    QFETCH(double, card);
    QFETCH(bool, result);
    QFETCH(QString, amount);
    QFETCH(QString, email);
    PREPARE(t, backend);
    Settings::write(QStringLiteral("/Global/PrintReceipt"), printReceipt);
    Settings::write(QStringLiteral("/ReceiptPrinter/Preview"), QStringLiteral("ON"));
    // As the till stores a new receipt: in the transaction that the posting ends.
    std::optional<SqlTransaction> till;
    if (firstPrint)
        till.emplace(t.db());
    const int receipt = addReceipt(t.db(), row([&](ReceiptRow& r) {
                                       r.cash = cash;
                                       r.card = card;
                                       r.tip = 2.5;
                                       r.email = "till@stored.test";
                                   }));
    QVERIFY(receipt > 0);
    engineHoldsAnotherDocument();

    ScriptedPrompts prompts;
    bool shown = false;
    if (!press.isEmpty()) {
        prompts.expectDialog(QStringLiteral("DocPrintGui"), [&](QDialog* d) {
            shown = true;
            [&] {
                QCOMPARE(
                    utils->docPrint->docName,
                    QStringLiteral("Kelvarin_%1%2").arg(QLatin1String(cash < 0 ? "refund" : "receipt")).arg(receipt));
            }();
            button(d, press)->click();
            return d->result();
        });
    }
    const double tendered = firstPrint ? 200 : 0;
    const double change = firstPrint ? 50 : 0;
    QCOMPARE(utils->processReceipt(receipt, firstPrint, tendered, change, firstPrint ? 2.5 : 0, false), result);
    QCOMPARE(shown, !press.isEmpty());
    if (till && result)
        QVERIFY(till->commit());
    till.reset();

    const QStringList expected =
        amount.isEmpty()
            ? QStringList()
            : QStringList{QStringLiteral("%1|R|%2|%3|2.50|%4|0.00||0").arg(kClient).arg(kDate, amount).arg(receipt)};
    QCOMPARE(journal(t.db()), expected);
    QCOMPARE(storedEmail(t.db(), receipt), email);
}

// The recipient goes into the receipt as data: the client's address as it is (an apostrophe is no
// entity), or an address entered when the receipt was mailed, whatever it holds.
void TestReceipt::recipientIsStoredAsData_data()
{
    QTest::addColumn<Backend>("backend");
    QTest::addColumn<QString>("clientEmail");
    QTest::addColumn<QString>("entered"); // the address the mail route was given; empty: none
    QTest::addColumn<QString>("stored");
    const QString quoteBreaker = QStringLiteral("x'); DELETE FROM Journal; --@evil.test");
    for (const Backend b : {Backend::Sqlite, Backend::MariaDb, Backend::PostgreSql}) {
        const QByteArray n = TestDatabase::backendName(b).toLatin1() + ": ";
        QTest::newRow((n + "client's address with an apostrophe").constData())
            << b << "o'brien@sons.test" << QString() << "o'brien@sons.test";
        QTest::newRow((n + "address entered when mailing").constData())
            << b << "o'brien@sons.test" << quoteBreaker << quoteBreaker;
        QTest::newRow((n + "client without an address: not the earlier document's").constData())
            << b << QString() << QString() << QString();
    }
}

void TestReceipt::recipientIsStoredAsData()
{
    QFETCH(Backend, backend);
    QFETCH(QString, clientEmail);
    QFETCH(QString, entered);
    QFETCH(QString, stored);
    PREPARE(t, backend);
    QVERIFY(exec(t.db(), QStringLiteral("UPDATE Clients SET Email=:e WHERE AccountNumber=:acc"),
                 {{QStringLiteral("e"), clientEmail}, {QStringLiteral("acc"), kClient}}));
    Settings::write(QStringLiteral("/ReceiptPrinter/Preview"), QStringLiteral("ON"));
    const int receipt = addReceipt(t.db(), row([](ReceiptRow& r) {
                                       r.cash = 40;
                                       r.email = "till@stored.test";
                                   }));
    engineHoldsAnotherDocument();

    ScriptedPrompts prompts;
    prompts.expectDialog(QStringLiteral("DocPrintGui"), [&](QDialog* d) {
        if (!entered.isEmpty())
            utils->docPrint->email = entered; // as the mail route leaves it after sending
        button(d, QStringLiteral("pushButton2"))->click();
        return d->result();
    });
    QVERIFY(utils->processReceipt(receipt, true, 40, 0, 0, false));
    QCOMPARE(storedEmail(t.db(), receipt), stored);
    QCOMPARE(count(t.db(), QStringLiteral("Journal")), 4);
}

// A posting whose Journal insert fails leaves nothing: no Journal row, and the till's transaction takes
// the receipt back, so it does not count as paid. The error is shown; the result is no success.
void TestReceipt::interruptedPostingLeavesNoReceipt_data()
{
    QTest::addColumn<Backend>("backend");
    QTest::addColumn<bool>("printed"); // through the preview, else printing is off
    for (const Backend b : {Backend::Sqlite, Backend::MariaDb, Backend::PostgreSql}) {
        const QByteArray n = TestDatabase::backendName(b).toLatin1() + ": ";
        QTest::newRow((n + "printed").constData()) << b << true;
        QTest::newRow((n + "printing off").constData()) << b << false;
    }
}

void TestReceipt::interruptedPostingLeavesNoReceipt()
{
    QFETCH(Backend, backend);
    QFETCH(bool, printed);
    PREPARE(t, backend);
    Settings::write(QStringLiteral("/Global/PrintReceipt"), printed);
    Settings::write(QStringLiteral("/ReceiptPrinter/Preview"), QStringLiteral("ON"));
    // On the cash account, so that the document itself needs no balance from the Journal.
    const int other = addReceipt(t.db(), row([](ReceiptRow& r) { r.card = 5; }));
    QVERIFY(ddl(t.db(), QStringLiteral("DROP TABLE Journal")));
    std::optional<SqlTransaction> till(std::in_place, t.db());
    const int receipt = addReceipt(t.db(), row([](ReceiptRow& r) {
                                       r.account = 1;
                                       r.cash = 60;
                                   }));

    ScriptedPrompts prompts;
    if (printed) {
        prompts.expectDialog(QStringLiteral("DocPrintGui"), [](QDialog* d) {
            button(d, QStringLiteral("pushButton2"))->click();
            return d->result();
        });
    }
    prompts.expect(Prompt::Kind::Warning).textContains(QStringLiteral("Journal"));
    QVERIFY(!utils->processReceipt(receipt, true, 60, 0, 0, false));
    QVERIFY(!till->commit());
    till.reset();
    QCOMPARE(storedEmail(t.db(), receipt), QStringLiteral("<gone>"));
    QCOMPARE(storedEmail(t.db(), other), QString());
}

// ---------------------------------------------------------------------------------------------------
// The pole display

void TestReceipt::poleDisplay()
{
    if (!SerialLine::available())
        QSKIP("socat is needed for the pseudo-terminals");
    SerialLine customer(QStringLiteral("COM1"));
    QString error;
    QVERIFY2(customer.open(&error), qPrintable(error));
    Settings::write(QStringLiteral("/Global/DisplayPole"), QStringLiteral("COM1"));
    Settings::write(QStringLiteral("/Global/DisplaySpeed"), QStringLiteral("9600"));

    PREPARE(t, Backend::Sqlite);
    QVERIFY(utils->polePort);
    const int receipt = addReceipt(t.db(), row([](ReceiptRow& r) {
                                       r.cash = 1100;
                                       r.tip = 10;
                                       r.tendered = 9;
                                       r.change = 9;
                                   }));
    auto received = [&customer](int atLeast) { return customer.received(atLeast); };
    const QByteArray setUp("\x1b\x3d\x00\x1b\x3d\x02\x0c\x1f\x43\x00\x1f\x58\x04", 13);

    // A new receipt with printing off: the amount tendered, and the change handed back (the till's
    // change is net of the tip already: it is not taken off again).
    Settings::write(QStringLiteral("/Global/PrintReceipt"), false);
    QVERIFY(utils->processReceipt(receipt, true, 1200, 100, 10, false));
    QCOMPARE(received(53), setUp + QByteArray("   Tendered 1,200.00") + QByteArray("   Change due 100.00"));

    // A reprint leaves the display alone.
    Settings::write(QStringLiteral("/Global/PrintReceipt"), true);
    ScriptedPrompts prompts;
    prompts.expectDialog(QStringLiteral("DocPrintGui"), [](QDialog* d) {
        button(d, QStringLiteral("pushButton4"))->click();
        return d->result();
    });
    QVERIFY(!utils->processReceipt(receipt, false, 0, 0, 0, false));
    QCOMPARE(received(1), QByteArray());
}

// ---------------------------------------------------------------------------------------------------
// The English templates

void TestReceipt::templatesShowEveryAttribute_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("heading"); // a text only this type's templates have
    QTest::newRow("receipt page") << "receipt"
                                  << "page"
                                  << "Received from";
    QTest::newRow("receipt slip") << "receipt"
                                  << "slip"
                                  << "RECEIPT No.";
    QTest::newRow("receipt slip40") << "receipt"
                                    << "slip40"
                                    << "RECEIPT No.";
    QTest::newRow("refund page") << "refund"
                                 << "page"
                                 << "Refunded to";
    QTest::newRow("refund slip") << "refund"
                                 << "slip"
                                 << "REFUND No.";
    QTest::newRow("refund slip40") << "refund"
                                   << "slip40"
                                   << "REFUND No.";
}

// Every value a receipt or refund document carries reaches the page and both slips (the engine's own
// instructions aside: printer, auto, and the logo, which only a page shows).
void TestReceipt::templatesShowEveryAttribute()
{
    QFETCH(QString, type);
    QFETCH(QString, mode);
    QFETCH(QString, heading);
    utils = new Utility;
    Settings::write(QStringLiteral("/ReceiptPrinter/Mode"), mode);

    const QStringList head = {"number",   "date",   "datetime", "shortdate", "time",      "acc",    "client", "postal",
                              "shipping", "phone",  "cell",     "email",     "aline1",    "aline2", "aline3", "aline4",
                              "aline5",   "aline6", "aline7",   "printtime", "printdate", "logo"};
    const QStringList item = {"description", "payment"};
    const QStringList tail = {"tip",     "tender", "change",   "outstanding", "firstprint", "recfoot",
                              "cashier", "date",   "datetime", "shortdate",   "time"};
    // Each value is a short mark that fits the narrowest column: h01, i01, t01, ...
    QStringList marks;
    auto element = [&marks](const char* tag, const QString& prefix, const QStringList& names, const QString& extra) {
        QString e = QStringLiteral("<%1 %2").arg(QLatin1String(tag), extra);
        for (int i = 0; i < names.size(); ++i) {
            const QString mark = prefix + QStringLiteral("%1").arg(i + 1, 2, 10, QLatin1Char('0'));
            e += QStringLiteral(" %1=\"%2\"").arg(names.at(i), mark);
            marks << mark;
        }
        return e + QStringLiteral("/>");
    };
    QString xml = QStringLiteral("<ondrema>") +
                  element("head", QStringLiteral("h"), head,
                          QStringLiteral("type=\"%1\" printer=\"Receipt\" auto=\"no\"").arg(type)) +
                  element("item", QStringLiteral("i"), item, QString()) +
                  element("tail", QStringLiteral("t"), tail, QString()) + QStringLiteral("</ondrema>");
    if (mode != QLatin1String("page"))
        marks.removeAll(QStringLiteral("h22")); // the logo: a slip printer keeps its own

    utils->docPrint->parseXml(xml);
    const QString shown = mode == QLatin1String("page") ? utils->docPrint->previewText() : utils->docPrint->slipText;
    QVERIFY2(shown.contains(heading), qPrintable(shown));
    QStringList missing;
    for (const QString& mark : marks) {
        if (!shown.contains(mark))
            missing << mark;
    }
    QVERIFY2(missing.isEmpty(), qPrintable(missing.join(QLatin1Char(' ')) + QLatin1Char('\n') + shown));
    QVERIFY2(!shown.contains(QStringLiteral("<!--$")), qPrintable(shown));
}

// ---------------------------------------------------------------------------------------------------
// A real spooler

namespace {

using Sink = PrinterSink;

} // namespace

// A new receipt on a slip printer prints at once: the spooler's queue delivers the slip byte for byte,
// and the receipt is posted.
void TestReceipt::printedThroughTheSpooler()
{
    const QString queue = qEnvironmentVariable("TEST_CUPS_QUEUE");
    const quint16 port = quint16(qEnvironmentVariableIntValue("TEST_CUPS_SINK_PORT"));
    if (queue.isEmpty() || !port || qEnvironmentVariableIsEmpty("CUPS_SERVER")) {
        const char* why = "CUPS: TEST_CUPS_QUEUE, TEST_CUPS_SINK_PORT and CUPS_SERVER are not all set "
                          "(scripts/with-test-servers sets them)";
        if (!qEnvironmentVariableIsEmpty("KELVARIN_REQUIRE_BACKENDS"))
            QFAIL(why);
        QSKIP(why);
    }
    PREPARE(t, Backend::Sqlite);
    Settings::write(QStringLiteral("/ReceiptPrinter/Mode"), QStringLiteral("slip"));
    Settings::write(QStringLiteral("/ReceiptPrinter/PrinterName"), queue);
    QProcess::execute(QStringLiteral("cancel"), {QStringLiteral("-a"), queue});
    Sink sink;
    QVERIFY(sink.listen(port));

    const int receipt = addReceipt(t.db(), row([](ReceiptRow& r) {
                                       r.cash = 100;
                                       r.card = 50;
                                   }));
    QVERIFY(utils->processReceipt(receipt, true, 200, 50, 0, false));
    const QByteArray slip = utils->docPrint->slipBytes;
    QVERIFY(slip.contains("RECEIPT No. "));
    QVERIFY(slip.contains("100.00") && slip.contains("50.00"));
    QTRY_VERIFY_WITH_TIMEOUT(sink.settled() && sink.data.size() >= slip.size(), 30000);
    QTest::qWait(300);
    QCOMPARE(sink.data, slip);
    QCOMPARE(journal(t.db()), QStringList{QStringLiteral("4|R|%1|-150.00|0.00|%2|0.00||0").arg(kDate).arg(receipt)});
}

// A client's name and a payment reference holding characters that XML does not allow (a GS1
// scanner's group separator, other control characters, U+FFFF) print with a mark in their place,
// "?" on the slip, and the receipt is posted; a vertical tab is white space like any other.
void TestReceipt::hostileTextsPrint_data()
{
    QTest::addColumn<Backend>("backend");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("reference");
    QTest::addColumn<QByteArray>("printedName");
    QTest::addColumn<QByteArray>("printedReference");
    const QChar gs(0x1d);
    for (const Backend b : {Backend::Sqlite, Backend::MariaDb, Backend::PostgreSql}) {
        const QByteArray n = TestDatabase::backendName(b).toLatin1() + ": ";
        QTest::newRow((n + "group separator").constData())
            << b << QStringLiteral("Bloggs") + gs + QStringLiteral("01")
            << QStringLiteral("0104012345") + gs + QStringLiteral("10ABC") << QByteArray("Bloggs?01")
            << QByteArray("Ref: 0104012345?10ABC");
        QTest::newRow((n + "control characters").constData())
            << b << QStringLiteral("Bl") + QChar(0x01) + QChar(0x1f) + QStringLiteral("oggs")
            << QStringLiteral("Voucher") + QChar(0x08) + QStringLiteral("12") << QByteArray("Bl??oggs")
            << QByteArray("Ref: Voucher?12");
        QTest::newRow((n + "U+FFFF and a vertical tab").constData())
            << b << QStringLiteral("Bloggs") + QChar(0xffff)
            << QStringLiteral("Voucher") + QChar(0x0b) + QStringLiteral("12") << QByteArray("Bloggs?")
            << QByteArray("Ref: Voucher 12");
    }
}

void TestReceipt::hostileTextsPrint()
{
    QFETCH(Backend, backend);
    QFETCH(QString, name);
    QFETCH(QString, reference);
    QFETCH(QByteArray, printedName);
    QFETCH(QByteArray, printedReference);
    PREPARE(t, backend);
    QVERIFY(exec(t.db(), QStringLiteral("UPDATE Clients SET Name=:n WHERE AccountNumber=:acc"),
                 {{QStringLiteral("n"), name}, {QStringLiteral("acc"), kClient}}));
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    Settings::write(QStringLiteral("/ReceiptPrinter/Mode"), QStringLiteral("slip"));
    Settings::write(QStringLiteral("/ReceiptPrinter/OutputFolder"), folder.path());
    const QByteArray ref = reference.toUtf8();
    const int receipt = addReceipt(t.db(), row([&ref](ReceiptRow& r) {
                                       r.cash = 40;
                                       r.payRef = ref.constData();
                                   }));
    QVERIFY(receipt > 0);

    QVERIFY(utils->processReceipt(receipt, true, 40, 0, 0, false));
    const QByteArray slip = utils->docPrint->slipBytes;
    QVERIFY2(slip.contains("Received from: ") && slip.contains(printedName), slip.constData());
    QVERIFY2(slip.contains(printedReference), slip.constData());
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files).size(), 1);
    QCOMPARE(journal(t.db()), QStringList{QStringLiteral("4|R|%1|-40.00|0.00|%2|0.00||0").arg(kDate).arg(receipt)});
}

KELVARIN_TEST_MAIN(TestReceipt)
#include "tst_receipt.moc"
