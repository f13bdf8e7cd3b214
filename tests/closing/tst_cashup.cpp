// The day-end cash-up and its re-print on each of the three databases: the documents of a fixture
// day (golden files), what a processed run marks and moves, a preview that changes nothing, a failure
// in the middle of the archive, another station selling while the run is open, and the re-print.
#include "ClosingFixture.h"
#include "Golden.h"
#include "OtherStation.h"
#include "PrinterSink.h"
#include "Teardown.h"
#include "TestDatabase.h"
#include "TestMain.h"
#include "TestSql.h"

#include "closing/CashUpDocuments.h"
#include "core/Platform.h"
#include "core/Settings.h"
#include "core/SqlDialect.h"
#include "core/Utility.h"
#include "documents/DocPrint.h"
#include "mainwindow/Sales.h"

#include <QAction>
#include <QDialog>
#include <QDomDocument>
#include <QProcess>
#include <QPushButton>
#include <QSqlQuery>
#include <QStatusBar>

using TestSql::ddl;
using TestSql::exec;
using TestSql::rows;
using ClosingFixture::body;

namespace {

const QString kDataDir = QStringLiteral(KELVARIN_TEST_DATA);

struct Line {
    const char* description;
    double quantity;
    double price;
    double cost;
    bool tax1;
};

bool addInvoice(const QSqlDatabase& db, int number, int account, const char* status, const QList<Line>& lines,
                const char* date = "2024-05-15")
{
    if (!exec(db,
              QStringLiteral("INSERT INTO Invoice (MyNumber, MyDate, AccountNumber, Status, Tax1, Tax2) "
                             "VALUES (:n, :date, :acc, :status, '0.14', '0')"),
              {{QStringLiteral("n"), number},
               {QStringLiteral("date"), QString::fromLatin1(date) + QStringLiteral(" 10:00:00")},
               {QStringLiteral("acc"), account},
               {QStringLiteral("status"), QString::fromLatin1(status)}}))
        return false;
    for (const Line& l : lines) {
        if (!exec(db,
                  QStringLiteral("INSERT INTO InvoiceItem (MyDate, InvoiceNumber, Quantity, Code, Cost, Price, "
                                 "Description, Tax1, Tax2) VALUES (:date, :n, :q, 'C1', :cost, :price, :d, :t1, 'N')"),
                  {{QStringLiteral("date"), QString::fromLatin1(date)},
                   {QStringLiteral("n"), number},
                   {QStringLiteral("q"), Sql::quantity(l.quantity)},
                   {QStringLiteral("cost"), Sql::money(l.cost)},
                   {QStringLiteral("price"), Sql::money(l.price)},
                   {QStringLiteral("d"), QString::fromLatin1(l.description)},
                   {QStringLiteral("t1"), l.tax1 ? QStringLiteral("Y") : QStringLiteral("N")}}))
            return false;
    }
    return true;
}

bool addJournal(const QSqlDatabase& db, int account, const char* code, double amount, int number,
                const char* status = "", const char* date = "2024-05-15")
{
    return exec(db,
                QStringLiteral("INSERT INTO Journal (AccountNumber, Description, MyDate, Amount, MyNumber, Status) "
                               "VALUES (:acc, :code, :date, :amount, :n, :status)"),
                {{QStringLiteral("acc"), account},
                 {QStringLiteral("code"), QString::fromLatin1(code)},
                 {QStringLiteral("date"), QString::fromLatin1(date)},
                 {QStringLiteral("amount"), Sql::money(amount)},
                 {QStringLiteral("n"), number},
                 {QStringLiteral("status"), QString::fromLatin1(status)}});
}

bool addReceipt(const QSqlDatabase& db, int number, int account, double cash, double card, double coupon,
                double eft = 0)
{
    return exec(db,
                QStringLiteral("INSERT INTO Receipt (MyNumber, MyDate, AccountNumber, CashAmount, ChequeAmount, "
                               "CardAmount, EFTAmount, CouponAmount, BadDebtAmount) "
                               "VALUES (:n, '2024-05-15 11:00:00', :acc, :cash, 0, :card, :eft, :coupon, 0)"),
                {{QStringLiteral("n"), number},
                 {QStringLiteral("acc"), account},
                 {QStringLiteral("cash"), Sql::money(cash)},
                 {QStringLiteral("card"), Sql::money(card)},
                 {QStringLiteral("eft"), Sql::money(eft)},
                 {QStringLiteral("coupon"), Sql::money(coupon)}});
}

bool addClient(const QSqlDatabase& db, int account, const QString& name)
{
    return exec(db, QStringLiteral("INSERT INTO Clients (AccountNumber, Name) VALUES (:acc, :name)"),
                {{QStringLiteral("acc"), account}, {QStringLiteral("name"), name}});
}

// The fixture day, 2024-05-15, tax-inclusive at 14 %:
// - 57 "O'Brien & <Sons>": invoice 101 (3 x Bread, 114.00 with tax 1), paid in cash by receipt 301;
//   invoice 105 voided. Settled: moves.
// - 1 (the cash account): invoice 102 (2.5 kg Cheese, 50.00 untaxed) paid by receipt 302 with card
//   30.00, coupon 10.00 and cash 10.00. Settled: moves.
// - 2 (Table 1): the pending bill 103 (Coffee 20.00); its line stays, not counted until the bill is
//   posted.
// - 58 "Quote Only": only a quote (104, 2 x Quote Item). Its balance is nil: moves.
// - 60 "Interest Owed": invoice 106 (Tea 100.00) paid by receipt 304 with no tender amounts, and
//   unpaid interest of 5.00: stays.
// - 59 "Tiny": 10.00 invoiced, 9.996 paid (kept as 10.00 where money has two decimals): nil to the cent,
//   moves.
bool fixtureDay(const QSqlDatabase& db)
{
    return exec(db, QStringLiteral("UPDATE SysInfo SET ALINE1='Harbour Caf\u00e9', ALINE2='12 Quay Road', "
                                   "Tax1Name='VAT', Tax2Name='Levy', TaxMode='I'")) &&
           addClient(db, 57, QStringLiteral("O'Brien & <Sons>")) && addClient(db, 58, QStringLiteral("Quote Only")) &&
           addClient(db, 59, QStringLiteral("Tiny")) && addClient(db, 60, QStringLiteral("Interest Owed")) &&
           addInvoice(db, 101, 57, "C", {{"Bread", 3, 114.00, 60.00, true}}) && addJournal(db, 57, "I", 114.00, 101) &&
           addReceipt(db, 301, 57, 114.00, 0, 0) && addJournal(db, 57, "R", -114.00, 301) &&
           addInvoice(db, 105, 57, "C", {{"Void Item", 1, 40.00, 10.00, false}}) &&
           addJournal(db, 57, "VI", 40.00, 105) &&
           addInvoice(db, 102, 1, "C", {{"Cheese", 2.5, 50.00, 20.00, false}}) && addJournal(db, 1, "I", 50.00, 102) &&
           addReceipt(db, 302, 1, 10.00, 30.00, 10.00) && addJournal(db, 1, "R", -50.00, 302) &&
           addInvoice(db, 103, 2, "P", {{"Coffee", 1, 20.00, 5.00, true}}) &&
           addInvoice(db, 104, 58, "C", {{"Quote Item", 2, 75.00, 30.00, false}}) && addJournal(db, 58, "Q", 75.00, 104) &&
           addInvoice(db, 106, 60, "C", {{"Tea", 1, 100.00, 30.00, true}}) && addJournal(db, 60, "I", 100.00, 106) &&
           addReceipt(db, 304, 60, 0, 0, 0) && addJournal(db, 60, "R", -100.00, 304) &&
           addJournal(db, 60, "IA", 5.00, 0, "C") && addJournal(db, 59, "I", 10.00, 107) &&
           addJournal(db, 59, "R", -9.996, 305);
}

QStringList everything(const QSqlDatabase& db)
{
    QStringList all;
    all << rows(db, QStringLiteral("SELECT AccountNumber, Description, MyNumber, Amount, Status FROM Journal "
                                   "ORDER BY AccountNumber, MyNumber, Description"));
    all << rows(db, QStringLiteral("SELECT AccountNumber, Description, MyNumber, Amount, Status FROM JournalArchive "
                                   "ORDER BY AccountNumber, MyNumber, Description"));
    all << rows(db, QStringLiteral("SELECT InvoiceNumber, Description, Quantity, CashUp FROM InvoiceItem "
                                   "ORDER BY MyNumber"));
    all << rows(db, QStringLiteral("SELECT InvoiceNumber, Description, Quantity, CashUp, Printed, Returnable "
                                   "FROM InvoiceItemArchive ORDER BY id"));
    return all;
}

QStringList buildAll(CashUpDocuments& documents)
{
    QString doc;
    QStringList out;
    if (!documents.cashup1(doc))
        return {};
    out << doc;
    if (!documents.cashup2(doc))
        return {};
    out << doc;
    if (!documents.cashup3(doc))
        return {};
    out << doc;
    documents.cashup4(doc);
    out << doc;
    if (!documents.cashup5(doc))
        return {};
    out << doc;
    return out;
}

// Answers the five previews of a run, each by closing it; `during` runs while the n-th is up.
void expectPreviews(ScriptedPrompts& prompts, int count, int atDocument = -1, std::function<void()> during = {})
{
    for (int i = 1; i <= count; ++i) {
        auto& e = prompts.expectDialog(QStringLiteral("DocPrintGui"), [](QDialog*) { return int(QDialog::Rejected); });
        if (i == atDocument && during)
            e.then(during);
    }
}

// The pending-orders question answered "&Yes" and the mode `mode`.
void expectProcess(ScriptedPrompts& prompts, const QString& mode = QStringLiteral("&Print/Process"))
{
    prompts.expect(Prompt::Kind::Question, QStringLiteral("Kelvarin")).press(QStringLiteral("&Yes"));
    prompts.expect(Prompt::Kind::Information, QStringLiteral("Kelvarin - Cash Up")).press(mode);
}

} // namespace

class TestCashUp : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void goldenDocuments_data() { TestDatabase::addBackendRows(); }
    void goldenDocuments();
    void processMarksAndMoves_data() { TestDatabase::addBackendRows(); }
    void processMarksAndMoves();
    void previewChangesNothing_data() { TestDatabase::addBackendRows(); }
    void previewChangesNothing();
    void questionsEndTheRun_data() { TestDatabase::addBackendRows(); }
    void questionsEndTheRun();
    void archiveFailureDeletesNothing_data() { TestDatabase::addBackendRows(); }
    void archiveFailureDeletesNothing();
    void saleDuringTheRunIsNeverLost_data();
    void saleDuringTheRunIsNeverLost();
    void repostedInvoiceStaysForTheNextRun_data() { TestDatabase::addBackendRows(); }
    void repostedInvoiceStaysForTheNextRun();
    void cashAccountMovesEachWaiterAtNil_data();
    void cashAccountMovesEachWaiterAtNil();
    void rowWithoutAmountIsMarked_data() { TestDatabase::addBackendRows(); }
    void rowWithoutAmountIsMarked();
    void countedReceiptIsNotVoided_data() { TestDatabase::addBackendRows(); }
    void countedReceiptIsNotVoided();
    void pendingBillCountedOnce_data();
    void pendingBillCountedOnce();
    void paymentDuringTheRunKeepsTheAccountWhole_data() { TestDatabase::addBackendRows(); }
    void paymentDuringTheRunKeepsTheAccountWhole();
    void saleDuringTheAccountsArchiveIsRetried_data();
    void saleDuringTheAccountsArchiveIsRetried();
    void reprintRepeatsTheDay_data() { TestDatabase::addBackendRows(); }
    void reprintRepeatsTheDay();
    void manyLinesMoveInBatches_data() { TestDatabase::addBackendRows(); }
    void manyLinesMoveInBatches();
    void keptBalancesFollowEveryWriter_data() { TestDatabase::addBackendRows(); }
    void keptBalancesFollowEveryWriter();
    void menuRunsAndPrints_data() { TestDatabase::addBackendRows(); }
    void menuRunsAndPrints();
    void accountsShowNoMinusZero_data() { TestDatabase::addBackendRows(); }
    void accountsShowNoMinusZero();

private:
    bool prepare(const QSqlDatabase& db);
    QStringList processRun(bool pending, int shown = -1, std::function<void()> during = {});
    std::function<QDateTime()> m_clock;
};

void TestCashUp::init()
{
    m_clock = ClosingFixture::begin(QDateTime(QDate(2024, 5, 15), QTime(18, 30, 0)));
}

void TestCashUp::cleanup()
{
    ClosingFixture::end(m_clock);
    QVERIFY(Teardown::noWaitCursorLeft());
}

bool TestCashUp::prepare(const QSqlDatabase& db)
{
    return fixtureDay(db) && ClosingFixture::loadServices();
}

// A processed run (the pending-orders question answered "&Yes" when `pending`), with `during` run
// while the `shown`-th document is on screen; the five documents as the engine got them.
QStringList TestCashUp::processRun(bool pending, int shown, std::function<void()> during)
{
    QStringList printed;
    ScriptedPrompts prompts;
    if (pending)
        prompts.expect(Prompt::Kind::Question, QStringLiteral("Kelvarin")).press(QStringLiteral("&Yes"));
    prompts.expect(Prompt::Kind::Information, QStringLiteral("Kelvarin - Cash Up")).press(QStringLiteral("&Print/Process"));
    for (int i = 1; i <= 5; ++i) {
        auto& e = prompts.expectDialog(QStringLiteral("DocPrintGui"), [&printed](QDialog*) {
            printed << utils->docPrint->document.toString();
            return int(QDialog::Rejected);
        });
        if (i == shown && during)
            e.then(during);
    }
    utils->cashUp();
    return printed;
}

#define PREPARE(var, backend)                                                                                          \
    KELVARIN_OPEN_SCHEMA(var, backend, true);                                                                          \
    QVERIFY(prepare(var.db()))

void TestCashUp::goldenDocuments()
{
    QFETCH(Backend, backend);
    PREPARE(t, backend);
    CashUpDocuments documents(*utils);
    const QStringList docs = buildAll(documents);
    QCOMPARE(docs.size(), 5);
    for (int i = 0; i < 5; ++i)
        QVERIFY2(Golden::matches(kDataDir + QStringLiteral("/cashup%1.xml").arg(i + 1), docs.at(i)),
                 qPrintable(QStringLiteral("cashup%1").arg(i + 1)));
    // Every document goes through the engine and its templates without complaint.
    for (QString doc : docs) {
        utils->docPrint->parseXml(doc);
        QVERIFY(!utils->docPrint->previewText().isEmpty());
    }
}

void TestCashUp::processMarksAndMoves()
{
    QFETCH(Backend, backend);
    PREPARE(t, backend);
    {
        ScriptedPrompts prompts;
        expectProcess(prompts);
        expectPreviews(prompts, 5);
        utils->cashUp();
    }
    const QSqlDatabase db = t.db();
    // Settled accounts moved with all their rows (the void and the quote too); the others stayed,
    // marked.
    QCOMPARE(rows(db, QStringLiteral("SELECT AccountNumber, Description, MyNumber, Status FROM Journal "
                                     "ORDER BY AccountNumber, MyNumber")),
             QStringList({"60|IA|0|P", "60|I|106|P", "60|R|304|P"}));
    QCOMPARE(rows(db, QStringLiteral("SELECT AccountNumber, Description, MyNumber, Status FROM JournalArchive "
                                     "ORDER BY AccountNumber, MyNumber, Description")),
             QStringList({"1|I|102|P", "1|R|302|P", "57|I|101|P", "57|VI|105|P", "57|R|301|P", "58|Q|104|P",
                          "59|I|107|P", "59|R|305|P"}));
    // The lines of completed invoices moved once each, counted; the pending bill's line stayed.
    // The lines of completed invoices moved once each; the quote's and the void's were taken in too,
    // though they sold nothing. The pending bill's line stayed, to be counted when the bill is posted.
    QCOMPARE(rows(db, QStringLiteral("SELECT InvoiceNumber, Description, CashUp FROM InvoiceItem")),
             QStringList({"103|Coffee|0"}));
    QCOMPARE(rows(db, QStringLiteral("SELECT InvoiceNumber, Description, CashUp FROM InvoiceItemArchive "
                                     "ORDER BY InvoiceNumber")),
             QStringList({"101|Bread|1", "102|Cheese|1", "104|Quote Item|1", "105|Void Item|1", "106|Tea|1"}));
    {
        QSqlQuery q(db);
        QVERIFY(q.exec(QStringLiteral("SELECT Quantity FROM InvoiceItemArchive WHERE InvoiceNumber=102")) && q.next());
        QCOMPARE(q.value(0).toDouble(), 2.5);
    }
    QCOMPARE(rows(db, QStringLiteral("SELECT Action, Info FROM Actions")), QStringList({"CASH UP|PRINT"}));

    // A second run finds nothing new.
    {
        ScriptedPrompts prompts;
        expectProcess(prompts);
        expectPreviews(prompts, 5);
        utils->cashUp();
    }
    CashUpDocuments again(*utils);
    const QStringList docs = buildAll(again);
    QCOMPARE(body(docs.at(0)), QStringList({"tail balance=0.00 invoiced=0.00 received=0.00"}));
    QCOMPARE(body(docs.at(1)).size(), 1);
    QCOMPARE(body(docs.at(4)), QStringList({"tail "}));
}

void TestCashUp::previewChangesNothing()
{
    QFETCH(Backend, backend);
    PREPARE(t, backend);
    const QStringList before = everything(t.db());
    {
        ScriptedPrompts prompts;
        expectProcess(prompts, QStringLiteral("Pre&view"));
        expectPreviews(prompts, 5);
        utils->cashUp();
    }
    QCOMPARE(everything(t.db()), before);
    QCOMPARE(rows(t.db(), QStringLiteral("SELECT Action, Info FROM Actions")), QStringList({"CASH UP|PREIVIEW"}));
}

void TestCashUp::questionsEndTheRun()
{
    QFETCH(Backend, backend);
    PREPARE(t, backend);
    const QStringList before = everything(t.db());
    {
        ScriptedPrompts prompts;
        prompts.expect(Prompt::Kind::Question, QStringLiteral("Kelvarin")).press(QStringLiteral("&No"));
        utils->cashUp();
    }
    {
        ScriptedPrompts prompts;
        expectProcess(prompts, QStringLiteral("&Cancel"));
        prompts.expect(Prompt::Kind::Information, QStringLiteral("Kelvarin - Cash Up"),
                       QStringLiteral("Operation cancelled"));
        utils->cashUp();
    }
    QCOMPARE(everything(t.db()), before);
    QCOMPARE(TestSql::count(t.db(), QStringLiteral("Actions")), 0);
}

void TestCashUp::archiveFailureDeletesNothing()
{
    QFETCH(Backend, backend);
    PREPARE(t, backend);
    {
        // The archive goes away while the third document is on screen, before the lines move. The day
        // is counted by then: its tender summary is shown, and one box says that only the archive is
        // left, with the database's reason and without the statement.
        ScriptedPrompts prompts;
        expectProcess(prompts);
        expectPreviews(prompts, 3, 3, [&] { QVERIFY(ddl(t.db(), QStringLiteral("DROP TABLE InvoiceItemArchive"))); });
        expectPreviews(prompts, 1);
        prompts.expect(Prompt::Kind::Warning, QStringLiteral("Kelvarin - Cash Up"))
            .textContains(QStringLiteral("The database refused a step of the cash-up's archive. The day was counted; "
                                         "only the archive is left, and the next cash-up finishes it without "
                                         "counting anything again.\n\n"));
        utils->cashUp();
        QCOMPARE(prompts.pending(), 0);
        QVERIFY(!prompts.seen().last().text.contains(QLatin1String("INSERT INTO")));
        QVERIFY(prompts.seen().last().text.contains(QLatin1String("nvoiceitemarchive"), Qt::CaseInsensitive));
    }
    QCOMPARE(TestSql::count(t.db(), QStringLiteral("InvoiceItem")), 6);
    QCOMPARE(rows(t.db(), QStringLiteral("SELECT COUNT(*) FROM InvoiceItem WHERE CashUp=0")), QStringList({"6"}));
}

// Another station sells while one of the run's documents is on screen: the sale (invoice, lines,
// receipt) is in none of this run's documents and stays unmarked; the next cash-up reports it whole,
// in every document. In each run the accounts' invoiced and received totals are those of the
// invoice and receipt documents.
void TestCashUp::saleDuringTheRunIsNeverLost_data()
{
    QTest::addColumn<Backend>("backend");
    QTest::addColumn<int>("shown"); // the document on screen when the sale is posted
    for (Backend b : {Backend::Sqlite, Backend::MariaDb, Backend::PostgreSql})
        for (int shown : {1, 2, 4})
            QTest::newRow(qPrintable(QStringLiteral("%1: cashup%2").arg(TestDatabase::backendName(b)).arg(shown)))
                << b << shown;
}

void TestCashUp::saleDuringTheRunIsNeverLost()
{
    QFETCH(Backend, backend);
    QFETCH(int, shown);
    PREPARE(t, backend);
    QVERIFY(t.openAnother(QStringLiteral("station2")));
    const QSqlDatabase other = QSqlDatabase::database(QStringLiteral("station2"));
    const auto sell = [&] {
        QVERIFY(addInvoice(other, 110, 1, "C", {{"Scone", 4, 12.00, 4.00, false}}));
        QVERIFY(addJournal(other, 1, "I", 12.00, 110));
        QVERIFY(addReceipt(other, 310, 1, 12.00, 0, 0));
        QVERIFY(addJournal(other, 1, "R", -12.00, 310));
    };
    const QStringList first = processRun(true, shown, sell);
    QCOMPARE(first.size(), 5);
    QCOMPARE(rows(t.db(), QStringLiteral("SELECT Description, MyNumber, Status FROM Journal WHERE MyNumber IN "
                                         "(110, 310) ORDER BY MyNumber")),
             QStringList({"I|110|", "R|310|"}));
    const QStringList second = processRun(true);
    QCOMPARE(second.size(), 5);

    for (const QStringList& docs : {first, second}) {
        const QString tail1 = body(docs.at(0)).last();
        const QString tail2 = body(docs.at(1)).last();
        const QString tail3 = body(docs.at(2)).last();
        const auto figure = [](const QString& tail, const QString& name) {
            return tail.section(name + QLatin1Char('='), 1, 1).section(QLatin1Char(' '), 0, 0);
        };
        QCOMPARE(figure(tail1, QStringLiteral("invoiced")), figure(tail2, QStringLiteral("invoiced")));
        QCOMPARE(figure(tail1, QStringLiteral("received")), figure(tail3, QStringLiteral("received")));
    }
    const QString invoice = QStringLiteral("item acc=1 amount=12.00 client=CASH cost=4.00 number=110 tax1=0.00 "
                                           "tax2=0.00");
    const QString receipt = QStringLiteral("item acc=1 amount=12.00 client=CASH number=310 type=Cash");
    const QString scones = QStringLiteral("item description=Scone quantity=4");
    QVERIFY(!body(first.at(1)).contains(invoice));
    QVERIFY(!body(first.at(2)).contains(receipt));
    QVERIFY(!body(first.at(4)).contains(scones));
    QVERIFY(body(second.at(1)).contains(invoice));
    QVERIFY(body(second.at(2)).contains(receipt));
    QVERIFY(body(second.at(4)).contains(scones));
    QCOMPARE(body(second.at(0)).first(),
             QStringLiteral("item acc=1 balance=0.00 client=CASH invoiced=12.00 received=12.00"));
}

// An invoice taken back and posted again at another amount while the first document is on screen:
// the run counted it at the amount it read, and the row posted since is left for the next run, which
// counts it at its new amount.
void TestCashUp::repostedInvoiceStaysForTheNextRun()
{
    QFETCH(Backend, backend);
    PREPARE(t, backend);
    QVERIFY(t.openAnother(QStringLiteral("station2")));
    const QSqlDatabase other = QSqlDatabase::database(QStringLiteral("station2"));
    const auto repost = [&] {
        QVERIFY(exec(other, QStringLiteral("DELETE FROM Journal WHERE Description='I' AND MyNumber=102")));
        QVERIFY(addJournal(other, 1, "I", 53.00, 102));
    };
    const QStringList first = processRun(true, 1, repost);
    QCOMPARE(first.size(), 5);
    QVERIFY(first.at(1).contains(QStringLiteral("number=\"102\"")));
    QCOMPARE(rows(t.db(), QStringLiteral("SELECT Description, Status FROM Journal WHERE MyNumber=102")),
             QStringList({"I|"}));

    const QStringList second = processRun(true);
    QCOMPARE(second.size(), 5);
    const QStringList invoices = body(second.at(1));
    QCOMPARE(invoices.filter(QStringLiteral("number=102")).size(), 1);
    QVERIFY2(invoices.filter(QStringLiteral("number=102")).first().contains(QStringLiteral("amount=53.00")),
             qPrintable(invoices.join(QLatin1Char('\n'))));
}

// On the shared cash account each waiter's rows move to the archive once that waiter's balance there is
// nil: never a row a waiter still owes or is owed, even when the waiters' balances sum to nil. Rows
// as the till writes them: "waiter code amount number", on the cash account.
void TestCashUp::cashAccountMovesEachWaiterAtNil_data()
{
    QTest::addColumn<Backend>("backend");
    QTest::addColumn<QStringList>("written");
    QTest::addColumn<QStringList>("live");
    QTest::addColumn<QStringList>("archived");
    for (Backend b : {Backend::Sqlite, Backend::MariaDb, Backend::PostgreSql}) {
        const QString name = TestDatabase::backendName(b);
        QTest::newRow(qPrintable(name + QStringLiteral(": a sale beside another's refund not handed back")))
            << b << QStringList{"Ann I 5.00 201", "Jos\u00e9 RF -5.00 202"}
            << QStringList{"Ann|I|201|P", "Jos\u00e9|RF|202|P"} << QStringList{};
        QTest::newRow(qPrintable(name + QStringLiteral(": one settled beside one owing")))
            << b << QStringList{"Ann I 5.00 201", "Ann R -5.00 401", "Jos\u00e9 I 3.00 202"}
            << QStringList{"Jos\u00e9|I|202|P"} << QStringList{"Ann|I|201|P", "Ann|R|401|P"};
        QTest::newRow(qPrintable(name + QStringLiteral(": names that differ in case only")))
            << b << QStringList{"ann I 5.00 201", "ann R -5.00 401", "Ann I 3.00 202"}
            << QStringList{"Ann|I|202|P"} << QStringList{"ann|I|201|P", "ann|R|401|P"};
    }
}

void TestCashUp::cashAccountMovesEachWaiterAtNil()
{
    QFETCH(Backend, backend);
    QFETCH(QStringList, written);
    QFETCH(QStringList, live);
    QFETCH(QStringList, archived);
    PREPARE(t, backend);
    const QSqlDatabase db = t.db();
    for (const QString& row : std::as_const(written)) {
        const QStringList cells = row.split(QLatin1Char(' '));
        QVERIFY(exec(db,
                     QStringLiteral("INSERT INTO Journal (AccountNumber, Description, MyDate, Amount, MyNumber, Waiter) "
                                    "VALUES (1, :code, '2024-05-15', :amount, :n, :waiter)"),
                     {{QStringLiteral("code"), cells.at(1)},
                      {QStringLiteral("amount"), cells.at(2)},
                      {QStringLiteral("n"), cells.at(3).toInt()},
                      {QStringLiteral("waiter"), cells.at(0)}}));
    }
    QCOMPARE(processRun(true).size(), 5);
    const QString mine = QStringLiteral("SELECT Waiter, Description, MyNumber, Status FROM %1 WHERE AccountNumber=1 "
                                        "AND Waiter<>'' ORDER BY MyNumber");
    QCOMPARE(rows(db, mine.arg(QStringLiteral("Journal"))), live);
    QCOMPARE(rows(db, mine.arg(QStringLiteral("JournalArchive"))), archived);
    // The rows of the fixture's day on the account, which carry no waiter, settled among themselves.
    QCOMPARE(rows(db, QStringLiteral("SELECT COUNT(*) FROM JournalArchive WHERE AccountNumber=1 AND Waiter=''")),
             QStringList{"2"});
}

// A journal row without an amount is marked like the others: its settled account moves whole, and the
// next run does not read it again.
void TestCashUp::rowWithoutAmountIsMarked()
{
    QFETCH(Backend, backend);
    PREPARE(t, backend);
    const QSqlDatabase db = t.db();
    QVERIFY(addClient(db, 61, QStringLiteral("Nil Row")));
    QVERIFY(addJournal(db, 61, "I", 10.00, 108));
    QVERIFY(addJournal(db, 61, "R", -10.00, 306));
    QVERIFY(exec(db, QStringLiteral("INSERT INTO Journal (AccountNumber, Description, MyDate, MyNumber) "
                                    "VALUES (61, 'IA', '2024-05-15', 0)")));
    QCOMPARE(processRun(true).size(), 5);
    QCOMPARE(rows(db, QStringLiteral("SELECT COUNT(*) FROM Journal WHERE AccountNumber=61")), QStringList{"0"});
    QCOMPARE(rows(db, QStringLiteral("SELECT Description, Status FROM JournalArchive WHERE AccountNumber=61 "
                                     "ORDER BY Id")),
             QStringList({"I|P", "R|P", "IA|P"}));
    QCOMPARE(rows(db, QStringLiteral("SELECT COUNT(*) FROM Journal WHERE Status<>'P'")), QStringList{"0"});
}

// A receipt a day-end has counted is not voided: its money is in that day's cash, and a void would make
// the sale owed, collected and counted a second time. The refusal comes before the reason is asked,
// and nothing changes.
void TestCashUp::countedReceiptIsNotVoided()
{
    QFETCH(Backend, backend);
    PREPARE(t, backend);
    const QSqlDatabase db = t.db();
    QCOMPARE(processRun(true).size(), 5);
    // Account 60 still owes its interest, so its rows stay live, counted.
    QCOMPARE(rows(db, QStringLiteral("SELECT Description, Status FROM Journal WHERE MyNumber=304")),
             QStringList{"R|P"});
    {
        ScriptedPrompts prompts;
        prompts.expect(Prompt::Kind::Warning, QStringLiteral("Void Receipt"))
            .textContains(QStringLiteral("Receipt 304 was counted by a cash-up"));
        utils->voidReceipt(304);
        QCOMPARE(prompts.pending(), 0);
    }
    QCOMPARE(rows(db, QStringLiteral("SELECT Description, Status FROM Journal WHERE MyNumber=304")),
             QStringList{"R|P"});
    QCOMPARE(rows(db, QStringLiteral("SELECT COUNT(*) FROM Voids")), QStringList{"0"});
    // The next day-end counts no receipt again.
    const QStringList next = processRun(true);
    QCOMPARE(next.size(), 5);
    QVERIFY2(body(next.at(2)).filter(QStringLiteral("item ")).isEmpty(), qPrintable(next.at(2)));
}

// A bill left pending over a day-end is counted in the quantities sold once, by the cash-up after
// it is posted: whether the till writes its lines again (without their marks) or closes it as it is.
void TestCashUp::pendingBillCountedOnce_data()
{
    QTest::addColumn<Backend>("backend");
    QTest::addColumn<bool>("rewritten");
    for (Backend b : {Backend::Sqlite, Backend::MariaDb, Backend::PostgreSql}) {
        const QString name = TestDatabase::backendName(b);
        QTest::newRow(qPrintable(name + QStringLiteral(": lines written again"))) << b << true;
        QTest::newRow(qPrintable(name + QStringLiteral(": closed as it is"))) << b << false;
    }
}

void TestCashUp::pendingBillCountedOnce()
{
    QFETCH(Backend, backend);
    QFETCH(bool, rewritten);
    PREPARE(t, backend);
    const QSqlDatabase db = t.db();
    const QStringList first = processRun(true);
    QCOMPARE(first.size(), 5);

    // The next day the till adds a cake to table 1's bill and posts it.
    if (rewritten) {
        QVERIFY(exec(db, QStringLiteral("DELETE FROM InvoiceItem WHERE InvoiceNumber=103")));
        QVERIFY(exec(db, QStringLiteral("INSERT INTO InvoiceItem (MyDate, InvoiceNumber, Quantity, Code, Cost, Price, "
                                        "Description, Tax1, Tax2) VALUES ('2024-05-15', 103, 1, 'C1', 5, 20, "
                                        "'Coffee', 'Y', 'N')")));
    }
    QVERIFY(exec(db, QStringLiteral("INSERT INTO InvoiceItem (MyDate, InvoiceNumber, Quantity, Code, Cost, Price, "
                                    "Description, Tax1, Tax2) VALUES ('2024-05-16', 103, 1, 'C1', 3, 10, 'Cake', "
                                    "'Y', 'N')")));
    QVERIFY(exec(db, QStringLiteral("UPDATE Invoice SET Status='C' WHERE MyNumber=103")));
    QVERIFY(addJournal(db, 2, "I", 30.00, 103, "", "2024-05-16"));
    const QStringList second = processRun(false);
    QCOMPARE(second.size(), 5);

    // Over both day-ends the coffee was sold once, and it was sold when its bill was posted.
    const QString coffee = QStringLiteral("item description=Coffee quantity=1");
    QCOMPARE(body(first.at(4)).count(coffee) + body(second.at(4)).count(coffee), 1);
    QCOMPARE(body(second.at(4)), QStringList({"item description=Cake quantity=1",
                                              "item description=Coffee quantity=1", "tail "}));
    QCOMPARE(rows(db, QStringLiteral("SELECT Description, CashUp FROM InvoiceItemArchive WHERE InvoiceNumber=103 "
                                     "ORDER BY Description")),
             QStringList({"Cake|1", "Coffee|1"}));
    // A third day-end finds nothing more to count.
    QCOMPARE(body(processRun(false).at(4)), QStringList({"tail "}));
}

// A payment another station takes while the tender summary is on screen settles an account whose
// rows were marked before it: the account stays in the live Journal whole, its balance right, until
// the next cash-up has counted the payment too.
void TestCashUp::paymentDuringTheRunKeepsTheAccountWhole()
{
    QFETCH(Backend, backend);
    PREPARE(t, backend);
    QVERIFY(t.openAnother(QStringLiteral("station2")));
    const QSqlDatabase other = QSqlDatabase::database(QStringLiteral("station2"));
    const double owing = 5.00; // the interest it was charged
    const auto pay = [&] {
        QVERIFY(TestSql::exec(other,
                              QStringLiteral("INSERT INTO Journal (AccountNumber, Description, MyDate, Amount, "
                                             "MyNumber) VALUES (60, 'R', '2024-05-15', :amount, 306)"),
                              {{QStringLiteral("amount"), Sql::money(-owing)}}));
    };
    {
        ScriptedPrompts prompts;
        expectProcess(prompts);
        expectPreviews(prompts, 5, 4, pay);
        utils->cashUp();
    }
    QCOMPARE(TestSql::rows(t.db(), QStringLiteral("SELECT SUM(Amount) FROM Journal WHERE AccountNumber=60")),
             QStringList{QStringLiteral("0")});
    QCOMPARE(TestSql::rows(t.db(), QStringLiteral("SELECT COUNT(*) FROM JournalArchive WHERE AccountNumber=60")),
             QStringList{QStringLiteral("0")});
}

// Another station posts a sale to a settled account whose arrears were paid while the day-end moves
// that account to the archive: both change the account's kept balance, and PostgreSQL gives the move
// up when the sale commits first. The move waits for the sale, is run again, and then finds the sale
// and leaves the account whole for the next cash-up, with no box. (MySQL's move locks the account's
// rows before it reads them, and SQLite lets one station write at a time: neither can collide so.)
void TestCashUp::saleDuringTheAccountsArchiveIsRetried_data()
{
    QTest::addColumn<Backend>("backend");
    QTest::newRow("PostgreSQL") << Backend::PostgreSql;
}

void TestCashUp::saleDuringTheAccountsArchiveIsRetried()
{
    QFETCH(Backend, backend);
    PREPARE(t, backend);
    const QSqlDatabase db = t.db();
    QVERIFY(addClient(db, 61, QStringLiteral("Arrears Paid")));
    QVERIFY(addJournal(db, 61, "I", 100.00, 120));
    QVERIFY(addJournal(db, 61, "IA", 5.00, 0, "C"));
    QVERIFY(addJournal(db, 61, "R", -105.00, 320));
    // The day-end's connection, which the other station sees waiting for its lock.
    const QStringList id = rows(utils->db(), QStringLiteral("SELECT pg_backend_pid()"));
    QCOMPARE(id.size(), 1);
    const QString waiting = QStringLiteral("SELECT cardinality(pg_blocking_pids(%1))").arg(id.first());

    // The other station posts the sale in a transaction while the tender summary is on screen, and
    // commits once the day-end waits for it.
    OtherStation other(t, waiting);
    const auto startSale = [&other] {
        QVERIFY(other.start([](const QSqlDatabase& station) { return addJournal(station, 61, "I", 12.00, 121); }));
    };
    const QStringList docs = processRun(true, 4, startSale);
    other.join();
    QCOMPARE(docs.size(), 5);
    QVERIFY(other.committed());
    QVERIFY2(other.waited(), "the day-end never waited for the sale");
    QCOMPARE(rows(db, QStringLiteral("SELECT Description, MyNumber, Status FROM Journal WHERE AccountNumber=61 "
                                     "ORDER BY MyNumber, Description")),
             QStringList({"IA|0|P", "I|120|P", "I|121|", "R|320|P"}));
    QCOMPARE(rows(db, QStringLiteral("SELECT COUNT(*) FROM JournalArchive WHERE AccountNumber=61")), QStringList({"0"}));
    // The other settled accounts moved as ever.
    QCOMPARE(rows(db, QStringLiteral("SELECT COUNT(*) FROM Journal WHERE AccountNumber IN (1, 57, 58, 59)")),
             QStringList({"0"}));
}

// The re-print of the day after its cash-up repeats the day-end documents; before it, it changes
// nothing.
void TestCashUp::reprintRepeatsTheDay()
{
    QFETCH(Backend, backend);
    PREPARE(t, backend);
    const QStringList before = everything(t.db());
    {
        ScriptedPrompts prompts;
        prompts.expectDialog(QStringLiteral("DateGui"), [](QDialog* d) { return int(d->result()); });
        expectPreviews(prompts, 5);
        utils->cashDate();
    }
    QCOMPARE(everything(t.db()), before);

    // The documents the day-end run printed.
    QStringList printed;
    {
        ScriptedPrompts prompts;
        expectProcess(prompts);
        for (int i = 0; i < 5; ++i)
            prompts.expectDialog(QStringLiteral("DocPrintGui"), [&](QDialog*) {
                printed << utils->docPrint->document.toString();
                return int(QDialog::Rejected);
            });
        utils->cashUp();
    }
    QCOMPARE(printed.size(), 5);
    CashUpDocuments reprint(*utils, QDate(2024, 5, 15));
    const QStringList again = buildAll(reprint);
    QCOMPARE(again.size(), 5);
    for (int i = 0; i < 5; ++i)
        QCOMPARE(body(again.at(i)), body(printed.at(i)));
    QVERIFY(again.at(0).contains(QStringLiteral("summary=\"Wed May 15 2024\"")));
    QVERIFY(again.at(0).contains(QStringLiteral("auto=\"no\"")));
}

// 2,500 completed lines move in batches and none twice.
void TestCashUp::manyLinesMoveInBatches()
{
    QFETCH(Backend, backend);
    KELVARIN_OPEN_SCHEMA(t, backend, true);
    utils = new Utility;
    QVERIFY(utils->initClass(false));
    const QSqlDatabase db = t.db();
    QVERIFY(exec(db, QStringLiteral("INSERT INTO Invoice (MyNumber, AccountNumber, Status) VALUES (1, 1, 'C')")));
    QVERIFY(addJournal(db, 1, "I", 2500.00, 1));
    QVERIFY(db.driver()->beginTransaction());
    for (int i = 0; i < 2500; ++i)
        QVERIFY(exec(db,
                     QStringLiteral("INSERT INTO InvoiceItem (MyDate, InvoiceNumber, Quantity, Price, Description) "
                                    "VALUES ('2024-05-15', 1, 1, 1, :d)"),
                     {{QStringLiteral("d"), QStringLiteral("L%1").arg(i)}}));
    QVERIFY(db.driver()->commitTransaction());
    {
        ScriptedPrompts prompts;
        prompts.expect(Prompt::Kind::Information, QStringLiteral("Kelvarin - Cash Up"))
            .press(QStringLiteral("&Print/Process"));
        expectPreviews(prompts, 5);
        utils->cashUp();
    }
    QCOMPARE(TestSql::count(db, QStringLiteral("InvoiceItem")), 0);
    QCOMPARE(rows(db, QStringLiteral("SELECT COUNT(*), COUNT(DISTINCT MyNumber), SUM(CashUp) FROM InvoiceItemArchive")),
             QStringList({"2500|2500|2500"}));
}

// The balance the database keeps for each account is the sum of its Journal rows as the till has
// always counted them, whichever station or writer changed the rows: sales and a partial payment from
// two stations, a void, a retraction, interest charged again, an account merged into another, and the
// day-end's archive. Both stations read the same balances.
void TestCashUp::keptBalancesFollowEveryWriter()
{
    QFETCH(Backend, backend);
    PREPARE(t, backend);
    QVERIFY(t.openAnother(QStringLiteral("station2")));
    const QSqlDatabase one = t.db();
    const QSqlDatabase two = QSqlDatabase::database(QStringLiteral("station2"));
    const auto plainSum = [&two](int account, bool withInterest) {
        const QString leftOut = QStringLiteral("TRIM(Description) NOT LIKE 'VR' AND TRIM(Description) NOT LIKE 'VI' "
                                               "AND TRIM(Description) NOT LIKE 'Q'")
                                + (withInterest ? QString() : QStringLiteral(" AND TRIM(Description) NOT LIKE 'IA'"));
        const QStringList sum = rows(two,
                                     QStringLiteral("SELECT SUM(Amount-Rounding) FROM Journal WHERE AccountNumber=%1 "
                                                    "AND (Description IN ('I','R') OR (%2))")
                                         .arg(account)
                                         .arg(leftOut));
        return sum.value(0).toDouble();
    };
    const auto kept = [&two](int account, bool withInterest) {
        const QStringList balance =
            rows(two, QStringLiteral("SELECT %1 FROM JournalBalance WHERE AccountNumber=%2")
                          .arg(withInterest ? QStringLiteral("Counted") : QStringLiteral("Counted-Interest"))
                          .arg(account));
        return balance.value(0).toDouble();
    };
    const auto sameBalances = [&](const QString& step) {
        for (int account : {1, 2, 57, 58, 59, 60, 61}) {
            for (bool withInterest : {true, false}) {
                const double expected = plainSum(account, withInterest);
                const QString what = QStringLiteral("%1: account %2 %3 interest")
                                         .arg(step)
                                         .arg(account)
                                         .arg(withInterest ? QStringLiteral("with") : QStringLiteral("without"));
                QVERIFY2(qAbs(kept(account, withInterest) - expected) < 0.001,
                         qPrintable(what + QStringLiteral(": kept %1, summed %2").arg(kept(account, withInterest)).arg(expected)));
                QVERIFY2(qAbs(utils->getBalBF(account, withInterest) - expected) < 0.001, qPrintable(what));
            }
        }
    };
    sameBalances(QStringLiteral("the fixture day"));

    // Cash sales on the shared cash account from both stations, one with cash rounding, and a part of
    // the interest paid.
    QVERIFY(exec(one, QStringLiteral("INSERT INTO Journal (AccountNumber, Description, MyDate, Amount, Rounding, "
                                     "MyNumber) VALUES (1, 'I', '2024-05-15', '23.47', '0.02', 110)")));
    QVERIFY(exec(one, QStringLiteral("INSERT INTO Journal (AccountNumber, Description, MyDate, Amount, MyNumber) "
                                     "VALUES (1, 'R', '2024-05-15', '-23.45', 310)")));
    QVERIFY(exec(two, QStringLiteral("INSERT INTO Journal (AccountNumber, Description, MyDate, Amount, MyNumber) "
                                     "VALUES (1, 'I', '2024-05-15', '12.10', 111)")));
    QVERIFY(exec(two, QStringLiteral("INSERT INTO Journal (AccountNumber, Description, MyDate, Amount, MyNumber) "
                                     "VALUES (60, 'R', '2024-05-15', '-2.50', 311)")));
    sameBalances(QStringLiteral("sales and a partial payment"));

    // The void of an invoice and of its receipt, as the void marks them.
    QVERIFY(exec(one, QStringLiteral("UPDATE Journal SET Description='VI' WHERE MyNumber=107 AND Description='I'")));
    QVERIFY(exec(two, QStringLiteral("UPDATE Journal SET Description='VR' WHERE MyNumber=305 AND Description='R'")));
    sameBalances(QStringLiteral("a void"));

    // A retracted sale, and interest charged again at another amount.
    QVERIFY(exec(two, QStringLiteral("DELETE FROM Journal WHERE Description='I' AND MyNumber=111")));
    QVERIFY(exec(one, QStringLiteral("DELETE FROM Journal WHERE AccountNumber=60 AND Description='IA'")));
    QVERIFY(exec(one, QStringLiteral("INSERT INTO Journal (AccountNumber, Description, MyDate, Amount, MyNumber) "
                                     "VALUES (60, 'IA', '2024-05-15', '7.25', 0)")));
    sameBalances(QStringLiteral("a retraction and interest"));

    // An account merged into another, and a status marked that changes no amount.
    QVERIFY(exec(two, QStringLiteral("UPDATE Journal SET AccountNumber=61 WHERE AccountNumber=58")));
    QVERIFY(exec(two, QStringLiteral("UPDATE Journal SET Status='P' WHERE AccountNumber=1")));
    sameBalances(QStringLiteral("a merge"));

    {
        ScriptedPrompts prompts;
        expectProcess(prompts);
        expectPreviews(prompts, 5);
        utils->cashUp();
    }
    QVERIFY(TestSql::count(one, QStringLiteral("JournalArchive")) > 0);
    sameBalances(QStringLiteral("the day-end"));
}

// "&Cash Up" in the main window's menu processes the fixture day, with each document printed on the
// slip printer behind a real spooler queue; "Cash &Date" then shows the same figures again.
void TestCashUp::menuRunsAndPrints()
{
    QFETCH(Backend, backend);
    const QString queue = qEnvironmentVariable("TEST_CUPS_QUEUE");
    const quint16 port = quint16(qEnvironmentVariableIntValue("TEST_CUPS_SINK_PORT"));
    if (queue.isEmpty() || !port || qEnvironmentVariableIsEmpty("CUPS_SERVER")) {
        if (!qEnvironmentVariableIsEmpty("KELVARIN_REQUIRE_BACKENDS"))
            QFAIL("CUPS: TEST_CUPS_QUEUE, TEST_CUPS_SINK_PORT and CUPS_SERVER are not all set");
        QSKIP("no spooler queue");
    }
    Settings::write(QStringLiteral("/MailPrinter/Mode"), QStringLiteral("slip"));
    Settings::write(QStringLiteral("/MailPrinter/PrinterName"), queue);
    PREPARE(t, backend);
    PrinterSink sink;
    QProcess::execute(QStringLiteral("cancel"), {QStringLiteral("-a"), queue});
    QVERIFY(sink.listen(port));

    Sales window(nullptr, "sales");
    auto* cashUp = window.findChild<QAction*>(QStringLiteral("fileCashUpAction"));
    QVERIFY(cashUp);
    cashUp->setEnabled(true); // the CashUp right
    QStringList status;
    const auto print = [&](QDialog* d) {
        status << window.statusBar()->currentMessage();
        d->findChild<QPushButton*>(QStringLiteral("pushButton1"))->click();
        return d->result();
    };
    {
        ScriptedPrompts prompts;
        expectProcess(prompts);
        for (int i = 0; i < 5; ++i)
            prompts.expectDialog(QStringLiteral("DocPrintGui"), print);
        cashUp->trigger();
    }
    QCOMPARE(status, QStringList(5, QStringLiteral("Performing Cash Up ...")));
    QCOMPARE(window.statusBar()->currentMessage(), QString());
    QVERIFY(QTest::qWaitFor([&] { return sink.data.contains("CASH UP - QUANTITIES SOLD"); }, 30000));
    for (const char* title :
         {"CASH UP - ACCOUNTS", "CASH UP - INVOICES", "CASH UP - RECEIPTS", "CASH UP - TENDER SUMMARY"})
        QVERIFY2(sink.data.contains(title), title);
    QVERIFY(sink.data.contains("O'Brien & <Sons>"));
    QCOMPARE(rows(t.db(), QStringLiteral("SELECT InvoiceNumber FROM InvoiceItem")), QStringList({"103"}));

    // The re-print of the day, from the menu.
    QStringList shown;
    {
        ScriptedPrompts prompts;
        prompts.expectDialog(QStringLiteral("DateGui"), [](QDialog* d) { return int(d->result()); });
        for (int i = 0; i < 5; ++i)
            prompts.expectDialog(QStringLiteral("DocPrintGui"), [&](QDialog*) {
                shown << utils->docPrint->document.toString();
                return int(QDialog::Rejected);
            });
        auto* cashDate = window.findChild<QAction*>(QStringLiteral("fileAdminGroupCash_DateAction"));
        cashDate->setEnabled(true);
        cashDate->trigger();
    }
    QCOMPARE(shown.size(), 5);
    QVERIFY(shown.at(1).contains(QStringLiteral("invoiced=\"274.00\"")));
    QVERIFY(shown.at(3).contains(QStringLiteral("total=\"144.00\"")));
}

// The cash account invoiced 4.10 and received 0.10 and 4.00, and three clients owe 4.02, are owed 4.10
// and owe 0.08: sums in floating point end a trace below zero, which the accounts page shows as 0.00
// like any other nil balance.
void TestCashUp::accountsShowNoMinusZero()
{
    QFETCH(Backend, backend);
    KELVARIN_OPEN_SCHEMA(t, backend, true);
    const QSqlDatabase db = t.db();
    QVERIFY(addJournal(db, 1, "I", 4.10, 201) && addJournal(db, 1, "R", -0.10, 202) && addJournal(db, 1, "R", -4.00, 203));
    QVERIFY(addClient(db, 57, QStringLiteral("Owes")) && addJournal(db, 57, "I", 4.02, 204));
    QVERIFY(addClient(db, 58, QStringLiteral("In Credit")) && addJournal(db, 58, "R", -4.10, 205));
    QVERIFY(addClient(db, 59, QStringLiteral("Owes Little")) && addJournal(db, 59, "I", 0.08, 206));
    QVERIFY(ClosingFixture::loadServices());

    QStringList printed;
    {
        ScriptedPrompts prompts;
        prompts.expect(Prompt::Kind::Information, QStringLiteral("Kelvarin - Cash Up")).press(QStringLiteral("Pre&view"));
        for (int i = 1; i <= 5; ++i)
            prompts.expectDialog(QStringLiteral("DocPrintGui"), [&printed](QDialog*) {
                printed << utils->docPrint->document.toString();
                return int(QDialog::Rejected);
            });
        utils->cashUp();
    }
    QVERIFY(!printed.isEmpty());
    QDomDocument accounts;
    QVERIFY(accounts.setContent(printed.first()));
    QStringList lines;
    for (QDomElement e = accounts.documentElement().firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
        if (e.tagName() == QLatin1String("head"))
            continue;
        lines << e.attribute(QStringLiteral("acc")) + QLatin1Char('|') + e.attribute(QStringLiteral("invoiced")) +
                     QLatin1Char('|') + e.attribute(QStringLiteral("received")) + QLatin1Char('|') +
                     e.attribute(QStringLiteral("balance"));
    }
    QCOMPARE(lines, QStringList({"1|4.10|4.10|0.00", "57|4.02|0.00|4.02", "58|0.00|4.10|-4.10", "59|0.08|0.00|0.08",
                                 "|8.20|8.20|0.00"}));
}

KELVARIN_TEST_MAIN(TestCashUp)
#include "tst_cashup.moc"
