// Month end and the period analysis on each of the three databases: the documents of a fixture
// month (golden files), the examples that show how each figure is counted, and the two commands run
// from the main window's menu.
#include "ClosingFixture.h"
#include "Golden.h"
#include "Teardown.h"
#include "TestDatabase.h"
#include "TestMain.h"
#include "TestSql.h"

#include "closing/CashUpDocuments.h"
#include "closing/PeriodDocuments.h"
#include "core/Platform.h"
#include "core/Settings.h"
#include "core/Utility.h"
#include "documents/DocPrint.h"
#include "mainwindow/Sales.h"

#include <QAction>
#include <QDateEdit>
#include <QDialog>
#include <QDomDocument>
#include <QFile>
#include <QStatusBar>

using namespace ClosingFixture;
using TestSql::exec;
using TestSql::rows;

namespace {

const QString kDataDir = QStringLiteral(KELVARIN_TEST_DATA);

// February 2024 (a leap year), at 14 % and 1 %, in three departments, one named with an apostrophe:
// - 02-01 (the first day): invoice 201 (Bakery 114.00 with tax 1; its journal row live, its line
//   archived) and its receipt 401 in cash (journal archived).
// - 02-03: invoice 202 (Chef's 50.00 with both taxes, and a service line of 7.50 that no department
//   counts); refund 203 (Drinks -20.00 with tax 1); a voided invoice and a quote that count nowhere.
// - 02-10: receipt 402 only (card 40.00, coupon 10.00, cash 7.50).
// - 02-15: interest of 5.00 charged to account 57.
// - 02-20: receipt 404 writing 5.00 off as bad debt; receipt 405, voided.
// - 02-29 (the last day): invoice 206 (30.00 untaxed, no department; journal archived, line live).
// - Outside: invoice 200 on 01-31, invoice 207 and receipt 403 on 03-01.
bool fixtureMonth(const QSqlDatabase& db)
{
    const auto day = [](const char* d) { return QString::fromLatin1(d); };
    bool ok = exec(db, QStringLiteral("UPDATE SysInfo SET ALINE1='Harbour Caf\u00e9', ALINE2='12 Quay Road', "
                                      "Tax1='0.14', Tax2='0.01', Tax1Name='VAT', Tax2Name='Levy', TaxMode='I'"));
    for (const char* department : {"Bakery", "Chef's", "Drinks"})
        ok = ok && exec(db, QStringLiteral("INSERT INTO Departments (Department, Image) VALUES (:d, '')"),
                        {{QStringLiteral("d"), QString::fromUtf8(department)}});
    return ok && addClient(db, 57, QStringLiteral("O'Brien & <Sons>")) &&
           // 02-01
           addInvoice(db, 201, 57, day("2024-02-01")) &&
           addLine(db, {"InvoiceItemArchive", 201, "2024-02-01", "Bakery", "Inventory", 114.00, 60.00, "Y", "N"}) &&
           addJournal(db, "Journal", 57, "I", 114.00, 201, "2024-02-01", 401) &&
           addReceipt(db, 401, 57, day("2024-02-01 09:00:00"), {114.00}) &&
           addJournal(db, "JournalArchive", 57, "R", -114.00, 401, "2024-02-01") &&
           // 02-03
           addInvoice(db, 202, 1, day("2024-02-03")) &&
           addLine(db, {"InvoiceItem", 202, "2024-02-03", "Chef's", "Inventory", 50.00, 20.00, "Y", "Y"}) &&
           addLine(db, {"InvoiceItem", 202, "2024-02-03", "Chef's", "Service", 7.50, 0.00, "N", "N"}) &&
           addJournal(db, "Journal", 1, "I", 57.50, 202, "2024-02-03") &&
           addInvoice(db, 203, 1, day("2024-02-03")) &&
           addLine(db, {"InvoiceItem", 203, "2024-02-03", "Drinks", "Inventory", -20.00, -8.00, "Y", "N"}) &&
           addJournal(db, "Journal", 1, "RF", -20.00, 203, "2024-02-03") &&
           addJournal(db, "Journal", 57, "VI", 40.00, 204, "2024-02-03") &&
           addJournal(db, "Journal", 57, "Q", 75.00, 205, "2024-02-03") &&
           // 02-10
           addReceipt(db, 402, 1, day("2024-02-10 12:00:00"), {7.50, 0, 40.00, 0, 10.00}) &&
           addJournal(db, "Journal", 1, "R", -57.50, 402, "2024-02-10") &&
           // 02-15
           exec(db, QStringLiteral("INSERT INTO Interest (AccountNumber, MyDate, D30, D60, D90, D120) "
                                   "VALUES (57, '2024-02-15', 3, 2, 0, 0)")) &&
           addJournal(db, "Journal", 57, "IA", 5.00, 0, "2024-02-15") &&
           // 02-20
           addReceipt(db, 404, 57, day("2024-02-20 16:00:00"), {0, 0, 0, 0, 0, 5.00}) &&
           addJournal(db, "Journal", 57, "R", -5.00, 404, "2024-02-20") &&
           addReceipt(db, 405, 57, day("2024-02-20 16:30:00"), {50.00}) &&
           addJournal(db, "Journal", 57, "VR", -50.00, 405, "2024-02-20") &&
           // 02-29
           addInvoice(db, 206, 1, day("2024-02-29")) &&
           addLine(db, {"InvoiceItem", 206, "2024-02-29", "", "Inventory", 30.00, 12.00, "N", "N"}) &&
           addJournal(db, "JournalArchive", 1, "I", 30.00, 206, "2024-02-29") &&
           // outside the month
           addInvoice(db, 200, 1, day("2024-01-31")) &&
           addLine(db, {"InvoiceItem", 200, "2024-01-31", "Bakery", "Inventory", 10.00, 5.00, "Y", "N"}) &&
           addJournal(db, "Journal", 1, "I", 10.00, 200, "2024-01-31") && addInvoice(db, 207, 1, day("2024-03-01")) &&
           addLine(db, {"InvoiceItem", 207, "2024-03-01", "Bakery", "Inventory", 99.00, 40.00, "Y", "N"}) &&
           addJournal(db, "Journal", 1, "I", 99.00, 207, "2024-03-01") &&
           addReceipt(db, 403, 1, day("2024-03-01 00:00:00"), {99.00}) &&
           addJournal(db, "Journal", 1, "R", -99.00, 403, "2024-03-01");
}

QStringList buildAll(PeriodDocuments& documents)
{
    QString doc;
    QStringList out;
    if (!documents.monthend1(doc))
        return {};
    out << doc;
    if (!documents.monthend2(doc))
        return {};
    out << doc;
    if (!documents.monthend3(doc))
        return {};
    out << doc;
    return out;
}

QStringList analyse(const QDate& from, const QDate& to)
{
    PeriodDocuments documents(*utils, from, to);
    return buildAll(documents);
}

// Sets `date` in the date dialog's date edit and closes the dialog.
std::function<int(QDialog*)> pick(const QDate& date)
{
    return [date](QDialog* d) {
        auto* edit = d->findChild<QDateEdit*>(QStringLiteral("dateEdit1"));
        if (!edit)
            return int(QDialog::Rejected);
        edit->setDate(date);
        return int(QDialog::Accepted);
    };
}

} // namespace

class TestMonthEnd : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void goldenDocuments_data() { TestDatabase::addBackendRows(); }
    void goldenDocuments();
    void emptyPeriod_data() { TestDatabase::addBackendRows(); }
    void emptyPeriod();
    void exclusiveTaxes_data() { TestDatabase::addBackendRows(); }
    void exclusiveTaxes();
    void taxAtTheInvoicesRates_data() { TestDatabase::addBackendRows(); }
    void taxAtTheInvoicesRates();
    void taxOfPostedSalesOnly_data() { TestDatabase::addBackendRows(); }
    void taxOfPostedSalesOnly();
    void templatesShowEveryValue_data();
    void templatesShowEveryValue();
    void failureEndsTheRun_data() { TestDatabase::addBackendRows(); }
    void failureEndsTheRun();
    void menuMonthEnd_data() { TestDatabase::addBackendRows(); }
    void menuMonthEnd();
    void menuAnalysis_data() { TestDatabase::addBackendRows(); }
    void menuAnalysis();
    void taxAsTheInvoicesCharged_data();
    void taxAsTheInvoicesCharged();

private:
    bool prepare(const QSqlDatabase& db);
    std::function<QDateTime()> m_clock;
};

void TestMonthEnd::init()
{
    m_clock = ClosingFixture::begin(QDateTime(QDate(2024, 3, 2), QTime(9, 15, 0)));
}

void TestMonthEnd::cleanup()
{
    ClosingFixture::end(m_clock);
    QVERIFY(Teardown::noWaitCursorLeft());
}

bool TestMonthEnd::prepare(const QSqlDatabase& db)
{
    return fixtureMonth(db) && ClosingFixture::loadServices();
}

#define PREPARE(var, backend)                                                                                          \
    KELVARIN_OPEN_SCHEMA(var, backend, true);                                                                          \
    QVERIFY(prepare(var.db()))

void TestMonthEnd::goldenDocuments()
{
    QFETCH(Backend, backend);
    PREPARE(t, backend);
    const QStringList docs = analyse(QDate(2024, 2, 1), QDate(2024, 2, 29));
    QCOMPARE(docs.size(), 3);
    for (int i = 0; i < 3; ++i)
        QVERIFY2(Golden::matches(kDataDir + QStringLiteral("/monthend%1.xml").arg(i + 1), docs.at(i)),
                 qPrintable(QStringLiteral("monthend%1").arg(i + 1)));
    for (QString doc : docs) {
        utils->docPrint->parseXml(doc);
        QVERIFY(!utils->docPrint->previewText().isEmpty());
    }

    // The first and the last day of the month are in it, whatever the time of day a row holds.
    const QStringList days = body(docs.at(0));
    QCOMPARE(days.first(), QStringLiteral("item count=1 date=2024-02-01 day=01 invave=114.00 invtotal=114.00 "
                                          "recave=114.00 rectotal=114.00"));
    QVERIFY(days.contains(QStringLiteral("item count=1 date=2024-02-29 day=29 invave=30.00 invtotal=30.00 "
                                         "recave=0.00 rectotal=0.00")));
    // A refund (stored negative, like a receipt) counts as received by the day and as a sale of its
    // department.
    QVERIFY(days.contains(QStringLiteral("item count=1 date=2024-02-03 day=03 invave=57.50 invtotal=57.50 "
                                         "recave=20.00 rectotal=20.00")));
    const QStringList departments = body(docs.at(1));
    QVERIFY(departments.contains(QStringLiteral("item cost=-8.00 description=Drinks margin=40.00 percent=-9.93 "
                                                "value=-20.00")));
    // A department named with an apostrophe gets its lines.
    QVERIFY(departments.contains(QStringLiteral("item cost=20.00 description=Chef's margin=40.00 percent=24.81 "
                                                "value=50.00")));
}

// A month without any row: one day item at the start, a tail counting 1, every percent 0.00 and no
// tender.
void TestMonthEnd::emptyPeriod()
{
    QFETCH(Backend, backend);
    PREPARE(t, backend);
    const QStringList docs = analyse(QDate(2023, 6, 1), QDate(2023, 6, 30));
    QCOMPARE(docs.size(), 3);
    QCOMPARE(body(docs.at(0)),
             QStringList({"item count=0 date=2023-06-01 day=01 invave=0.00 invtotal=0.00 recave=0.00 rectotal=0.00",
                          "tail count=1 invave=0.00 invtotal=0.00 recave=0.00 rectotal=0.00"}));
    QCOMPARE(body(docs.at(1)),
             QStringList({"item description=Interest On Arrears percent=0.00 value=0.00",
                          "item cost=0.00 description=Bakery margin=0.00 percent=0.00 value=0.00",
                          "item cost=0.00 description=Chef's margin=0.00 percent=0.00 value=0.00",
                          "item cost=0.00 description=Drinks margin=0.00 percent=0.00 value=0.00",
                          "item cost=0.00 description= margin=0.00 percent=0.00 value=0.00",
                          "tail cost=0.00 description=Totals margin=0.00 percent= value=0.00"}));
    QCOMPARE(body(docs.at(2)),
             QStringList({"tail badtotal=0.00 disctotal=0.00 income=0.00 inttotal=0.00 rectotal=0.00 tax1name=VAT "
                          "tax1total=0.00 tax2name=Levy tax2total=0.00 total=0.00"}));

    // A period with interest and sales but no receipts: its total is minus the interest, and the income
    // that less the taxes.
    const QStringList mid = analyse(QDate(2024, 2, 11), QDate(2024, 2, 16));
    QCOMPARE(body(mid.at(2)),
             QStringList({"tail badtotal=0.00 disctotal=0.00 income=-5.00 inttotal=5.00 rectotal=0.00 tax1name=VAT "
                          "tax1total=0.00 tax2name=Levy tax2total=0.00 total=-5.00"}));
    const QStringList withSales = analyse(QDate(2024, 2, 3), QDate(2024, 2, 3));
    QCOMPARE(body(withSales.at(2)).last(),
             QStringLiteral("tail badtotal=0.00 disctotal=0.00 income=-4.06 inttotal=0.00 rectotal=0.00 "
                            "tax1name=VAT tax1total=3.63 tax2name=Levy tax2total=0.43 total=0.00"));
}

// With exclusive taxes a department adds each flagged line's tax, at the business's rates, rounded
// to the cent; the tax totals are the rates on the prices.
void TestMonthEnd::exclusiveTaxes()
{
    QFETCH(Backend, backend);
    PREPARE(t, backend);
    QVERIFY(exec(t.db(), QStringLiteral("UPDATE SysInfo SET TaxMode='E', Tax1='0.145', Tax2='0.011'")));
    QVERIFY(utils->initClass(false));
    const QStringList docs = analyse(QDate(2024, 2, 1), QDate(2024, 2, 29));
    QCOMPARE(docs.size(), 3);
    const QStringList departments = body(docs.at(1));
    // 114.00 + 16.53 (16.53); 50.00 + 7.25 (7.25) + 0.55 (0.55); -20.00 - 2.90 (-2.90).
    QVERIFY(departments.contains(QStringLiteral("item cost=60.00 description=Bakery margin=45.97 percent=64.78 "
                                                "value=130.53")));
    QVERIFY(departments.contains(QStringLiteral("item cost=20.00 description=Chef's margin=34.60 percent=28.68 "
                                                "value=57.80")));
    QVERIFY(departments.contains(QStringLiteral("item cost=-8.00 description=Drinks margin=34.93 percent=-11.36 "
                                                "value=-22.90")));
    // The invoices' own rates, 14 % and 1 %, on the prices, added to the sales.
    QCOMPARE(headAttribute(docs.at(2), QStringLiteral("tax1total")), QStringLiteral("20.16"));
    QCOMPARE(headAttribute(docs.at(2), QStringLiteral("tax2total")), QStringLiteral("0.50"));
    QCOMPARE(headAttribute(docs.at(2), QStringLiteral("total")), QStringLiteral("202.16"));
}

// The tax of a line is read at its invoice's rates: inclusive with both taxes, a line of a missing
// invoice at no tax, and the taxable and exempt sums by the line's flags.
void TestMonthEnd::taxAtTheInvoicesRates()
{
    QFETCH(Backend, backend);
    PREPARE(t, backend);
    const QDate day(2024, 2, 3);
    QStringList docs = analyse(day, day);
    QCOMPARE(docs.size(), 3);
    // 50.00 with both taxes at 0.14 and 0.01: 50 x 0.14 / 1.15 and 50 x 0.01 / 1.15; -20.00 with tax 1
    // at 0.14: -20 x 0.14 / 1.14.
    const auto figures = [](const QString& doc) {
        QStringList out;
        for (const char* name : {"invtax1total", "invtax2total", "invexmtotal", "tax1total", "tax2total", "total"})
            out << headAttribute(doc, QLatin1String(name));
        return out;
    };
    QCOMPARE(figures(docs.at(2)), QStringList({"30.00", "50.00", "7.50", "3.63", "0.43", "37.50"}));

    // Invoice 202 is gone: its lines count with no tax but in the taxable sums their flags name.
    QVERIFY(exec(t.db(), QStringLiteral("DELETE FROM Invoice WHERE MyNumber=202")));
    docs = analyse(day, day);
    QCOMPARE(figures(docs.at(2)), QStringList({"30.00", "50.00", "7.50", "-2.46", "0.00", "37.50"}));
}

// The taxes count the lines of the invoices and refunds posted in the period, as the sales by
// department do: the lines of a quote, a voided invoice and an open bill are no sales, and a table
// opened before midnight on the last day of a month is taxed in the month it was posted.
void TestMonthEnd::taxOfPostedSalesOnly()
{
    QFETCH(Backend, backend);
    PREPARE(t, backend);
    const QSqlDatabase db = t.db();
    const auto day = [](const char* d) { return QString::fromLatin1(d); };
    // The voided invoice 204 and the quote 205 of the fixture get their lines; bill 208 is still open.
    QVERIFY(addInvoice(db, 204, 57, day("2024-02-03")));
    QVERIFY(addLine(db, {"InvoiceItem", 204, "2024-02-03", "Drinks", "Inventory", 40.00, 16.00, "Y", "N"}));
    QVERIFY(addInvoice(db, 205, 57, day("2024-02-03")));
    QVERIFY(addLine(db, {"InvoiceItem", 205, "2024-02-03", "Bakery", "Inventory", 75.00, 30.00, "Y", "Y"}));
    QVERIFY(addInvoice(db, 208, 2, day("2024-02-05"), QString(), "P"));
    QVERIFY(addLine(db, {"InvoiceItem", 208, "2024-02-05", "Bakery", "Inventory", 25.00, 10.00, "Y", "N"}));
    // Table 199 opened on 01-31 and posted on 02-01, its line archived; table 209 opened on 02-29 and
    // posted on 03-01.
    QVERIFY(addInvoice(db, 199, 3, day("2024-01-31")));
    QVERIFY(addLine(db, {"InvoiceItemArchive", 199, "2024-01-31", "Bakery", "Inventory", 16.00, 6.00, "Y",
                         "N"}));
    QVERIFY(addJournal(db, "JournalArchive", 3, "I", 16.00, 199, "2024-02-01"));
    QVERIFY(addInvoice(db, 209, 3, day("2024-02-29")));
    QVERIFY(addLine(db, {"InvoiceItem", 209, "2024-02-29", "Drinks", "Inventory", 12.00, 5.00, "Y", "N"}));
    QVERIFY(addJournal(db, "Journal", 3, "I", 12.00, 209, "2024-03-01"));

    const auto figures = [](const QString& doc) {
        QStringList out;
        for (const char* name : {"invtax1total", "invtax2total", "invexmtotal", "tax1total", "tax2total", "total"})
            out << headAttribute(doc, QLatin1String(name));
        return out;
    };
    // February: 114.00, 16.00 and -20.00 with tax 1, 50.00 with both, 7.50 (a service) and 30.00
    // with neither: tax 1 is what each invoice charged, 14 / 1.14 of 114.00, of 16.00 and of -20.00
    // (14.00, 1.96, -2.46) and 14 / 1.15 of 50.00 (6.09).
    QStringList docs = analyse(QDate(2024, 2, 1), QDate(2024, 2, 29));
    QCOMPARE(docs.size(), 3);
    QCOMPARE(figures(docs.at(2)), QStringList({"160.00", "50.00", "37.50", "19.59", "0.43", "197.50"}));
    // The same sales as by department: Bakery 114.00 and 16.00, Drinks the refund alone.
    const QStringList departments = body(docs.at(1));
    QVERIFY(departments.contains(QStringLiteral("item cost=66.00 description=Bakery margin=50.77 percent=59.77 "
                                                "value=130.00")));
    QVERIFY(departments.contains(QStringLiteral("item cost=-8.00 description=Drinks margin=40.00 percent=-9.20 "
                                                "value=-20.00")));

    // March 1st: invoice 207 and table 209.
    docs = analyse(QDate(2024, 3, 1), QDate(2024, 3, 1));
    QCOMPARE(docs.size(), 3);
    QCOMPARE(figures(docs.at(2)), QStringList({"111.00", "0.00", "0.00", "13.63", "0.00", "111.00"}));
    QCOMPARE(body(docs.at(1)).last(),
             QStringLiteral("tail cost=45.00 description=Totals margin=40.54 percent= value=111.00"));
}

void TestMonthEnd::templatesShowEveryValue_data()
{
    QTest::addColumn<QString>("document");
    QTest::addColumn<QString>("mode");
    for (const char* document : {"monthend1", "monthend2", "monthend3", "waiter1", "waiter2", "waiter3", "waiter4"})
        for (const char* mode : {"page", "slip", "slip40"})
            QTest::newRow(qPrintable(QStringLiteral("%1 %2").arg(QLatin1String(document), QLatin1String(mode))))
                << QString::fromLatin1(document) << QString::fromLatin1(mode);
}

// The English templates of the analysis and the waiter cash-up, on a page and on both slips, show
// every value of their golden document that a reader needs: each value is replaced by a short mark
// that must appear.
void TestMonthEnd::templatesShowEveryValue()
{
    QFETCH(QString, document);
    QFETCH(QString, mode);
    Settings::write(QStringLiteral("/MailPrinter/Mode"), mode);
    KELVARIN_OPEN_SCHEMA(t, Backend::Sqlite, true);
    QVERIFY(ClosingFixture::loadServices());

    QFile file(kDataDir + QLatin1Char('/') + document + QStringLiteral(".xml"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QDomDocument dom;
    QVERIFY(dom.setContent(&file));
    QStringList marks;
    for (QDomElement e = dom.documentElement().firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
        const QDomNamedNodeMap map = e.attributes();
        for (int i = 0; i < map.count(); ++i) {
            const QString name = map.item(i).nodeName();
            // What the engine acts on, the day the document was made (the print date stands for it),
            // the day beside its day number, and the empty percent of a total.
            if (QStringList({"type", "printer", "auto", "Auto", "date"}).contains(name) ||
                (e.tagName() == QLatin1String("tail") && name == QLatin1String("percent")))
                continue;
            const QString mark = QStringLiteral("m%1").arg(marks.size(), 2, 10, QLatin1Char('0'));
            e.setAttribute(name, mark);
            marks << mark;
        }
    }
    QString xml = dom.toString();
    utils->docPrint->parseXml(xml);
    const QString shown = mode == QLatin1String("page") ? utils->docPrint->previewText() : utils->docPrint->slipText;
    QStringList missing;
    for (const QString& mark : std::as_const(marks))
        if (!shown.contains(mark))
            missing << mark;
    QVERIFY2(missing.isEmpty(), qPrintable(missing.join(QLatin1Char(' ')) + QLatin1Char('\n') + shown));
    QVERIFY2(!shown.contains(QStringLiteral("<!--$")), qPrintable(shown));
}

// A statement that fails shows its box and ends the run after the documents already shown; a
// department whose lines cannot be read is left out and the run goes on.
void TestMonthEnd::failureEndsTheRun()
{
    QFETCH(Backend, backend);
    PREPARE(t, backend);
    QVERIFY(TestSql::ddl(t.db(), QStringLiteral("DROP TABLE Interest")));
    {
        ScriptedPrompts prompts;
        prompts.expectDialog(QStringLiteral("DocPrintGui"), [](QDialog*) { return int(QDialog::Rejected); });
        prompts.expect(Prompt::Kind::Warning).textContains(QStringLiteral("nterest"));
        utils->analysis(QStringLiteral("2024-02-01"), QStringLiteral("2024-02-29"));
    }
    QVERIFY(Teardown::noWaitCursorLeft());

    // Without the archive of the lines no department can be read: each shows its box and gets no item;
    // the third document still comes.
    QVERIFY(TestSql::ddl(t.db(), QStringLiteral("CREATE TABLE Interest (AccountNumber INTEGER, MyDate DATE, "
                                                "D30 DECIMAL(10,2), D60 DECIMAL(10,2), D90 DECIMAL(10,2), "
                                                "D120 DECIMAL(10,2))")));
    QVERIFY(TestSql::ddl(t.db(), QStringLiteral("DROP TABLE InvoiceItemArchive")));
    QStringList shown;
    {
        ScriptedPrompts prompts;
        prompts.expectDialog(QStringLiteral("DocPrintGui"), [](QDialog*) { return int(QDialog::Rejected); });
        for (int i = 0; i < 4; ++i)
            prompts.expect(Prompt::Kind::Warning).textContains(QStringLiteral("nvoiceItemArchive"));
        prompts.expectDialog(QStringLiteral("DocPrintGui"), [&](QDialog*) {
            shown << utils->docPrint->document.toString();
            return int(QDialog::Rejected);
        });
        prompts.expect(Prompt::Kind::Warning).textContains(QStringLiteral("nvoiceItemArchive"));
        utils->analysis(QStringLiteral("2024-02-01"), QStringLiteral("2024-02-29"));
    }
    QCOMPARE(body(shown.value(0)),
             QStringList({"item description=Interest On Arrears percent=0.00 value=0.00",
                          "tail cost=0.00 description=Totals margin=0.00 percent= value=0.00"}));
}

// "&Month End" with a day of February 2024 chosen analyses the whole month, the 29th included, and
// logs the month by its first day.
void TestMonthEnd::menuMonthEnd()
{
    QFETCH(Backend, backend);
    PREPARE(t, backend);
    Sales window(nullptr, "sales");
    auto* action = window.findChild<QAction*>(QStringLiteral("fileMonthEndAction"));
    QVERIFY(action);
    action->setEnabled(true); // the MonthEnd right
    QStringList shown, status;
    {
        ScriptedPrompts prompts;
        prompts.expectDialog(QStringLiteral("DateGui"), pick(QDate(2024, 2, 17)));
        for (int i = 0; i < 3; ++i)
            prompts.expectDialog(QStringLiteral("DocPrintGui"), [&](QDialog*) {
                shown << utils->docPrint->document.toString();
                status << window.statusBar()->currentMessage();
                return int(QDialog::Rejected);
            });
        action->trigger();
    }
    QCOMPARE(status, QStringList(3, QStringLiteral("Performing Month End ...")));
    QCOMPARE(window.statusBar()->currentMessage(), QString());
    QCOMPARE(rows(t.db(), QStringLiteral("SELECT Action, Info FROM Actions")),
             QStringList({"MONTH END|FOR THE MONTH 2024-02-01"}));
    QCOMPARE(shown.size(), 3);
    const QStringList expected = analyse(QDate(2024, 2, 1), QDate(2024, 2, 29));
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(body(shown.at(i)), body(expected.at(i)));
        QCOMPARE(headAttribute(shown.at(i), QStringLiteral("summary")),
                 QStringLiteral("2024-02-01 00:00:00 - 2024-02-29 23:59:59"));
    }
}

// "Performance Anal&ysis" asks a start and an end day and analyses the days between, both included.
void TestMonthEnd::menuAnalysis()
{
    QFETCH(Backend, backend);
    PREPARE(t, backend);
    Sales window(nullptr, "sales");
    auto* action = window.findChild<QAction*>(QStringLiteral("ViewReportsGroupPerformance_AnalysisAction"));
    QVERIFY(action);
    action->setEnabled(true);
    QStringList shown, captions;
    {
        ScriptedPrompts prompts;
        for (const QDate& date : {QDate(2024, 2, 3), QDate(2024, 2, 10)})
            prompts.expectDialog(QStringLiteral("DateGui"), [&, date](QDialog* d) {
                captions << d->windowTitle();
                return pick(date)(d);
            });
        for (int i = 0; i < 3; ++i)
            prompts.expectDialog(QStringLiteral("DocPrintGui"), [&](QDialog*) {
                shown << utils->docPrint->document.toString();
                return int(QDialog::Rejected);
            });
        action->trigger();
    }
    QCOMPARE(captions, QStringList({"Start Date for Analysis", "End Date for Analysis"}));
    QCOMPARE(rows(t.db(), QStringLiteral("SELECT Action, Info FROM Actions")),
             QStringList({"ANALYSIS|FOR 2024-02-03 THROUGH 2024-02-10"}));
    QCOMPARE(shown.size(), 3);
    QCOMPARE(body(shown.at(0)),
             QStringList({"item count=1 date=2024-02-03 day=03 invave=57.50 invtotal=57.50 recave=20.00 "
                          "rectotal=20.00",
                          "item count=0 date=2024-02-10 day=10 invave=0.00 invtotal=0.00 recave=0.00 rectotal=57.50",
                          "tail count=1 invave=57.50 invtotal=57.50 recave=77.50 rectotal=77.50"}));
    QCOMPARE(headAttribute(shown.at(2), QStringLiteral("Auto")), QStringLiteral("no"));
}

void TestMonthEnd::taxAsTheInvoicesCharged_data()
{
    QTest::addColumn<Backend>("backend");
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QStringList>("figures"); // invtax1total, invexmtotal, tax1total, total
    for (const Backend b : {Backend::Sqlite, Backend::MariaDb, Backend::PostgreSql}) {
        const QString n = TestDatabase::backendName(b) + QStringLiteral(": ");
        // 11.25 carries 1.125 (1.13 charged) four times, and 22.50 on two lines 2.25: 6.77, where the
        // lines' taxes summed give 6.75 and each line rounded 6.78.
        QTest::newRow(qPrintable(n + QStringLiteral("exclusive")))
            << b << "E" << QStringList({"67.50", "0.00", "6.77", "74.27"});
        // 11.25 holds 1.0227 (1.02 charged) four times, and 22.50 2.0455 (2.05): 6.13, where the lines'
        // taxes summed give 6.14 and each line rounded 6.12.
        QTest::newRow(qPrintable(n + QStringLiteral("inclusive")))
            << b << "I" << QStringList({"67.50", "0.00", "6.13", "67.50"});
    }
}

// The tax of a period is the tax its invoices charged, each invoice's rounded to the cent as it was
// charged: the same figure as the day's "cashup2" gives for its invoices, the half cents included,
// and the same again once a day end has moved the rows to the archive.
void TestMonthEnd::taxAsTheInvoicesCharged()
{
    QFETCH(Backend, backend);
    QFETCH(QString, mode);
    QFETCH(QStringList, figures);
    PREPARE(t, backend);
    const QSqlDatabase db = t.db();
    QVERIFY(exec(db, QStringLiteral("UPDATE SysInfo SET TaxMode=:m, Tax1='0.10', Tax2='0.00'"),
                 {{QStringLiteral("m"), mode}}));
    QVERIFY(utils->initClass(false));
    const bool exclusive = mode == QLatin1String("E");
    const double one = exclusive ? 12.38 : 11.25;
    const double two = exclusive ? 24.75 : 22.50;
    // Four invoices of one line of 11.25 and one of two, on 12 February, paid by one receipt.
    QVERIFY(addClient(db, 60, QStringLiteral("Åsa Öberg")));
    for (int number = 301; number <= 305; ++number) {
        QVERIFY(addInvoice(db, number, 60, QStringLiteral("2024-02-12")));
        for (int line = 0; line < (number == 305 ? 2 : 1); ++line)
            QVERIFY(addLine(db, {"InvoiceItem", number, "2024-02-12", "Bakery", "Inventory", 11.25, 5.00, "Y", "N"}));
        QVERIFY(addJournal(db, "Journal", 60, "I", number == 305 ? two : one, number, "2024-02-12"));
    }
    QVERIFY(exec(db, QStringLiteral("UPDATE Invoice SET Tax1='0.10', Tax2='0.00' WHERE MyNumber >= 301")));
    QVERIFY(addReceipt(db, 410, 60, QStringLiteral("2024-02-12 18:00:00"), {4 * one + two}));
    QVERIFY(addJournal(db, "Journal", 60, "R", -(4 * one + two), 410, "2024-02-12"));

    const QDate day(2024, 2, 12);
    const auto read = [](const QString& doc) {
        QStringList out;
        for (const char* name : {"invtax1total", "invexmtotal", "tax1total", "total"})
            out << headAttribute(doc, QLatin1String(name));
        return out;
    };
    const QStringList before = analyse(day, day);
    QCOMPARE(before.size(), 3);
    QCOMPARE(read(before.at(2)), figures);
    // The day's own document of its invoices says the same.
    {
        CashUpDocuments reprint(*utils, day);
        QString cashup1, cashup2;
        QVERIFY(reprint.cashup1(cashup1) && reprint.cashup2(cashup2));
        const QString tail = body(cashup2).last();
        QVERIFY2(tail.contains(QStringLiteral(" tax1=") + figures.at(2) + QLatin1Char(' ')), qPrintable(tail));
    }
    const QStringList monthBefore = analyse(QDate(2024, 2, 1), QDate(2024, 2, 29));

    // A day end moves the lines and the settled account's journal to the archive; the figures stay.
    {
        ScriptedPrompts prompts;
        prompts.expect(Prompt::Kind::Information, QStringLiteral("Kelvarin - Cash Up"))
            .press(QStringLiteral("&Print/Process"));
        for (int i = 0; i < 5; ++i)
            prompts.expectDialog(QStringLiteral("DocPrintGui"), [](QDialog*) { return int(QDialog::Rejected); });
        utils->cashUp();
    }
    QCOMPARE(rows(db, QStringLiteral("SELECT COUNT(*) FROM InvoiceItem WHERE InvoiceNumber >= 301")),
             QStringList({"0"}));
    QCOMPARE(rows(db, QStringLiteral("SELECT COUNT(*) FROM JournalArchive WHERE AccountNumber=60")),
             QStringList({"6"}));
    const QStringList after = analyse(day, day);
    QCOMPARE(after.size(), 3);
    QCOMPARE(read(after.at(2)), figures);
    QCOMPARE(body(after.at(2)), body(before.at(2)));
    const QStringList monthAfter = analyse(QDate(2024, 2, 1), QDate(2024, 2, 29));
    QCOMPARE(monthAfter.size(), 3);
    for (int i = 0; i < 3; ++i)
        QCOMPARE(body(monthAfter.at(i)), body(monthBefore.at(i)));
}

KELVARIN_TEST_MAIN(TestMonthEnd)
#include "tst_monthend.moc"
