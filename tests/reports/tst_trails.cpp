// The journal and audit trails, the renewal notices, the received-stock trace and the supplier order
// forms on each of the three databases: their documents (golden files, rendered by every template),
// what they mark and raise, the station lock they no longer need, and the five menu commands of the
// real main window.
#include "Golden.h"
#include "Teardown.h"
#include "TestDatabase.h"
#include "TestMain.h"
#include "TestSql.h"

#include "core/Platform.h"
#include "core/Settings.h"
#include "core/SqlDialect.h"
#include "core/Utility.h"
#include "documents/DocPrint.h"
#include "mainwindow/Sales.h"
#include "posting/InvoiceLines.h"
#include "reports/TrailDocuments.h"

#include <QAction>
#include <QDialog>
#include <QDomDocument>
#include <QPushButton>
#include <QSqlQuery>
#include <QStatusBar>

using TestSql::exec;
using TestSql::rows;

namespace {

const QString kDataDir = QStringLiteral(KELVARIN_TEST_DATA);

bool addClient(const QSqlDatabase& db, int account, const QString& name, const QString& vatNo = {})
{
    return exec(db,
                QStringLiteral("INSERT INTO Clients (AccountNumber, Name, PostalAddr, Email, VatNo) "
                               "VALUES (:acc, :name, 'P.O. Box 5\\nHarbour', 'client@example.test', :vat)"),
                {{QStringLiteral("acc"), account}, {QStringLiteral("name"), name}, {QStringLiteral("vat"), vatNo}});
}

// The table name is spliced in with `%1` because a table name cannot be a bound value. That lets
// the same helper fill both Journal and JournalArchive. `crossRef` ties an invoice to the receipt
// that paid it, as invoice 101 and receipt 301 below.
bool addJournal(const QSqlDatabase& db, const char* table, int account, const char* code, const char* date, int number,
                double amount, double rounding = 0, int crossRef = 0)
{
    return exec(db,
                QStringLiteral("INSERT INTO %1 (AccountNumber, Description, MyDate, Amount, Rounding, MyNumber, "
                               "CrossRef) VALUES (:acc, :code, :date, :amount, :rounding, :n, :cross)")
                    .arg(QLatin1String(table)),
                {{QStringLiteral("acc"), account},
                 {QStringLiteral("code"), QString::fromLatin1(code)},
                 {QStringLiteral("date"), QString::fromLatin1(date)},
                 {QStringLiteral("amount"), Sql::money(amount)},
                 {QStringLiteral("rounding"), Sql::money(rounding)},
                 {QStringLiteral("n"), number},
                 {QStringLiteral("cross"), crossRef}});
}

// Every line gets the code 'C1'. Only date, invoice number, quantity, price and description vary,
// and quantity and price go through the same Sql formatting as the journal amounts.
bool addLine(const QSqlDatabase& db, const char* table, int invoice, const char* date, const char* description,
             double quantity, double price)
{
    return exec(db,
                QStringLiteral("INSERT INTO %1 (MyDate, InvoiceNumber, Quantity, Code, Price, Description) "
                               "VALUES (:date, :n, :q, 'C1', :price, :d)")
                    .arg(QLatin1String(table)),
                {{QStringLiteral("date"), QString::fromLatin1(date)},
                 {QStringLiteral("n"), invoice},
                 {QStringLiteral("q"), Sql::quantity(quantity)},
                 {QStringLiteral("price"), Sql::money(price)},
                 {QStringLiteral("d"), QString::fromLatin1(description)}});
}

// Account 57 "O'Brien & <Sons>" with a VAT number that needs escaping:
// - 2024-05-02: invoice 101 (100.03 with 0.03 rounding, paid by receipt 301) and, archived, receipt
//   301 (-50.00) and invoice 99 (archived, two lines);
// - 2024-05-03: only a voided invoice and a quote, which the journal trail leaves out;
// - 2024-05-04: invoice 102, unpaid, and, archived, invoice 98 of the same day.
// Invoice lines: prices 0.01, -5.00 and 0.02 show how small and negative amounts print.
bool fixtureAccount(const QSqlDatabase& db)
{
    // The `&&` chain stops at the first insert that fails, so prepare() returns false and PREPARE
    // fails the test before any Utility is made. Account 60 gets a receipt but no invoice, which
    // noClientNoDocument relies on for its "No transactions found" case.
    return exec(db, QStringLiteral("UPDATE SysInfo SET ALINE1='Harbour Caf\u00e9', ALINE2='12 Quay Road'")) &&
           addClient(db, 57, QStringLiteral("O'Brien & <Sons>"), QStringLiteral("4&\"5<6")) &&
           addClient(db, 60, QStringLiteral("No Invoices")) &&
           addJournal(db, "Journal", 57, "I", "2024-05-02", 101, 100.03, 0.03, 301) &&
           addJournal(db, "JournalArchive", 57, "R", "2024-05-02", 301, -50.00) &&
           addJournal(db, "JournalArchive", 57, "I", "2024-05-02", 99, 20.00, 0, 301) &&
           addJournal(db, "Journal", 57, "VI", "2024-05-03", 103, 40.00) &&
           addJournal(db, "Journal", 57, "Q", "2024-05-03", 104, 75.00) &&
           addJournal(db, "Journal", 57, "I", "2024-05-04", 102, 12.50) &&
           addJournal(db, "JournalArchive", 57, "I", "2024-05-04", 98, 0.02) &&
           addJournal(db, "Journal", 60, "R", "2024-05-04", 302, -5.00) &&
           addLine(db, "InvoiceItem", 101, "2024-05-02", "Bread & <Butter>", 3, 100.03) &&
           addLine(db, "InvoiceItem", 101, "2024-05-02", "Sample", 1, 0.01) &&
           addLine(db, "InvoiceItemArchive", 99, "2024-05-02", "Tea", 2, 20.00) &&
           addLine(db, "InvoiceItemArchive", 99, "2024-05-02", "Return", 1, -5.00) &&
           addLine(db, "InvoiceItem", 103, "2024-05-03", "Voided Item", 1, 40.00) &&
           addLine(db, "InvoiceItem", 102, "2024-05-04", "Cheese", 2.5, 12.50) &&
           addLine(db, "InvoiceItemArchive", 98, "2024-05-04", "Mint", 1, 0.02);
}

// The renewal rows take ids 1 to 5 in insert order in renewalsMarkWhatWentOut's expectations.
// InvoiceItemNumber is always 1 and the Sent column is left to the table.
bool addRenewal(const QSqlDatabase& db, int account, const char* code, const QDate& due)
{
    return exec(db,
                QStringLiteral("INSERT INTO DTRHistory (AccountNumber, InvoiceItemNumber, Code, DateDue) "
                               "VALUES (:acc, 1, :code, :due)"),
                {{QStringLiteral("acc"), account},
                 {QStringLiteral("code"), QString::fromLatin1(code)},
                 {QStringLiteral("due"), Sql::dateText(due)}});
}

// Every item is kept in 'box'. The expectations in orderFormsRaiseOnOrder order only F1 and F2,
// and each for its full ToQuantity (10 and 1234.567), not for the shortfall below the re-order
// level.
bool addItem(const QSqlDatabase& db, const char* code, const char* description, const char* supplier, double quantity,
             double onOrder, double reOrder, double toQuantity)
{
    return exec(db,
                QStringLiteral("INSERT INTO Inventory (Code, Description, UnitOfMeasure, Quantity, OnOrder, ReOrder, "
                               "ToQuantity, Supplier) VALUES (:code, :d, 'box', :q, :on, :re, :to, :s)"),
                {{QStringLiteral("code"), QString::fromLatin1(code)},
                 {QStringLiteral("d"), QString::fromLatin1(description)},
                 {QStringLiteral("q"), Sql::quantity(quantity)},
                 {QStringLiteral("on"), Sql::quantity(onOrder)},
                 {QStringLiteral("re"), Sql::quantity(reOrder)},
                 {QStringLiteral("to"), Sql::quantity(toQuantity)},
                 {QStringLiteral("s"), QString::fromLatin1(supplier)}});
}

// Suppliers "Acme & Sons" (one item to order, others not) and "Idle Supplies" (nothing to order).
bool fixtureStock(const QSqlDatabase& db)
{
    // Two suppliers. Idle Supplies has an empty e-mail and only item I1, which sits above its
    // re-order level.
    return exec(db, QStringLiteral("INSERT INTO Supply (Company, Contact, Tel, Email) VALUES "
                                   "('Acme & Sons', 'Ann', '555-1', 'orders@acme.test'), "
                                   "('Idle Supplies', 'Ian', '555-2', '')")) &&
           addItem(db, "F1", "Flour", "Acme & Sons", 2, 0, 5, 10) &&
           addItem(db, "F2", "Fine Salt", "Acme & Sons", 1, 0, 5, 1234.567) &&
           addItem(db, "F3", "Never Kept", "Acme & Sons", 0, 0, 5, 0) &&
           addItem(db, "F4", "Plenty", "Acme & Sons", 6, 0, 5, 10) &&
           addItem(db, "F5", "On The Way", "Acme & Sons", 2, 4, 5, 10) &&
           addItem(db, "I1", "Idle Item", "Idle Supplies", 9, 0, 5, 10);
}

bool addTrace(const QSqlDatabase& db, int number, const char* date, const char* notes)
{
    // The sales person is always 'SAM', so only the number, date and notes tell traces apart.
    return exec(
        db, QStringLiteral("INSERT INTO StockTrace (MyNumber, MyDate, SP, Notes) VALUES (:n, :date, 'SAM', :notes)"),
        {{QStringLiteral("n"), number},
         {QStringLiteral("date"), QString::fromLatin1(date)},
         {QStringLiteral("notes"), QString::fromLatin1(notes)}});
}

// Every line is 2.5 kg. An `adjustment` of "Y" comes out in the stock document as "** Level
// Adjustment **" before the description, as goldenDocuments checks for Flour.
bool addTraceLine(const QSqlDatabase& db, int trace, const char* description, const char* supplier,
                  const char* adjustment = "N")
{
    return exec(db,
                QStringLiteral("INSERT INTO StockTraceItem (TraceNumber, Quantity, UnitOfMeasure, Description, "
                               "Supplier, Adjustment) VALUES (:t, '2.5', 'kg', :d, :s, :a)"),
                {{QStringLiteral("t"), trace},
                 {QStringLiteral("d"), QString::fromLatin1(description)},
                 {QStringLiteral("s"), QString::fromLatin1(supplier)},
                 {QStringLiteral("a"), QString::fromLatin1(adjustment)}});
}

// Two traces in May 2024 (entered out of date order) and one in June.
bool fixtureTraces(const QSqlDatabase& db)
{
    // Trace 1's suppliers run empty, Acme, Acme, Bakers & Co, Acme. The document puts a heading
    // before each run of one supplier, not once per supplier, so Acme is headed twice.
    return addTrace(db, 2, "2024-05-20", "Second <delivery>") && addTrace(db, 1, "2024-05-03", "First") &&
           addTrace(db, 3, "2024-06-01", "June") && addTraceLine(db, 1, "Loose", "") &&
           addTraceLine(db, 1, "Flour", "Acme", "Y") && addTraceLine(db, 1, "Sugar", "Acme") &&
           addTraceLine(db, 1, "Yeast", "Bakers & Co") && addTraceLine(db, 1, "Salt", "Acme") &&
           addTraceLine(db, 2, "Rice", "Acme");
}

// Each item's attribute `name`, in order.
QStringList itemValues(const QString& doc, const char* name)
{
    // If the text does not parse, `dom` stays empty and the list comes back empty. An item without
    // the attribute adds an empty string, so positions still match the items.
    QDomDocument dom;
    dom.setContent(doc);
    QStringList out;
    const QDomNodeList items = dom.elementsByTagName(QStringLiteral("item"));
    for (int i = 0; i < items.count(); ++i)
        out << items.item(i).toElement().attribute(QLatin1String(name));
    return out;
}

// A preview answered by one of its buttons: "pushButton2" processes (the engine's 1), "pushButton4"
// closes (0). The document shown is kept in `shown` when given.
std::function<int(QDialog*)> previewAnswer(const char* button, QStringList* shown = nullptr)
{
    // The document text is read before the click, because the click ends the dialog. `shown`, when
    // given, must outlive the dialog. The lambda returns the dialog's result after the click,
    // which the scripted prompts hand back as the dialog's answer.
    return [button, shown](QDialog* d) {
        if (shown)
            *shown << utils->docPrint->document.toString();
        d->findChild<QPushButton*>(QLatin1String(button))->click();
        return d->result();
    };
}

// Object names of the preview's process and close buttons, passed to previewAnswer.
const char* const kProcess = "pushButton2";
const char* const kClose = "pushButton4";

} // namespace

class TestTrails : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each test gets fresh settings, a fixed clock and a counting sleeper; cleanup puts the saved
    // clock and sleeper back.
    void init();
    void cleanup();

    // Each `_data` function adds one row per database backend, so every test runs once on each of
    // them.
    void goldenDocuments_data() { TestDatabase::addBackendRows(); }
    void goldenDocuments();
    void templatesRender_data();
    void templatesRender();
    void noClientNoDocument_data() { TestDatabase::addBackendRows(); }
    void noClientNoDocument();
    void auditTrailTakesNoLock_data() { TestDatabase::addBackendRows(); }
    void auditTrailTakesNoLock();
    void renewalsMarkWhatWentOut_data() { TestDatabase::addBackendRows(); }
    void renewalsMarkWhatWentOut();
    void stockTraceByMonth_data() { TestDatabase::addBackendRows(); }
    void stockTraceByMonth();
    void orderFormsRaiseOnOrder_data() { TestDatabase::addBackendRows(); }
    void orderFormsRaiseOnOrder();
    void failedRaiseIsShown_data() { TestDatabase::addBackendRows(); }
    void failedRaiseIsShown();
    void menuCommands_data() { TestDatabase::addBackendRows(); }
    void menuCommands();

private:
    // Fills the three fixtures, then makes the global `utils`. cleanup deletes `utils`, and it
    // does so whether prepare got that far or not.
    bool prepare(const QSqlDatabase& db);
    // The clock that was in place before init, handed back to Platform in cleanup.
    std::function<QDateTime()> m_clock;
    std::function<void(int)> m_sleeper;
    // Counts calls to the replacement sleeper. auditTrailTakesNoLock requires it to stay 0, so any
    // wait through Platform's sleeper during the audit trail fails that test.
    int m_sleeps = 0;
};

void TestTrails::init()
{
    // Settings are cleared first so no key written by an earlier test, such as /MailPrinter/Mode,
    // reaches the next one.
    settings = Settings::open();
    settings->clear();
    Settings::write(QStringLiteral("/Global/InstallDir"), qEnvironmentVariable("KELVARIN_STAGE_DIR"));
    Settings::write(QStringLiteral("/Global/PrintLogo"), QStringLiteral("none.png"));
    // With action logging on, the trails write rows to the Actions table. stockTraceByMonth and
    // orderFormsRaiseOnOrder count those rows.
    Settings::write(QStringLiteral("/Global/LogActions"), true);
    // Every "today" in the tests is 2024-05-15, so renewals due on 2024-06-04 (20 days on) are
    // offered and those due on 2024-06-05 are not.
    m_clock = Platform::setClock([] { return QDateTime(QDate(2024, 5, 15), QTime(18, 30, 0)); });
    m_sleeps = 0;
    // Sleeps cost no time; each one only bumps m_sleeps.
    m_sleeper = Platform::setSleeper([this](int) { ++m_sleeps; });
}

void TestTrails::cleanup()
{
    Platform::setClock(m_clock);
    Platform::setSleeper(m_sleeper);
    delete utils;
    utils = nullptr;
    // The default locale goes back to C, because setLocale("en_GB") in prepare can otherwise shape
    // number formats in the next test.
    QLocale::setDefault(QLocale::c());
    Teardown::closeSettings();
    QVERIFY(Teardown::noWaitCursorLeft());
}

bool TestTrails::prepare(const QSqlDatabase& db)
{
    // The fixtures go in before the Utility exists, so initClass already sees the SysInfo address
    // lines and the accounts.
    if (!fixtureAccount(db) || !fixtureStock(db) || !fixtureTraces(db))
        return false;
    utils = new Utility;
    if (!utils->initClass(false))
        return false;
    // The en_GB locale gives the order form its "1,234.57" with a thousands comma.
    utils->setLocale(QStringLiteral("en_GB"));
    utils->user = QStringLiteral("Sam");
    return true;
}

// The schema is opened as `var` for the row's backend, then the fixtures and `utils` are set up.
// QVERIFY returns from the test on failure, so the test body never runs without `utils`.
#define PREPARE(var, backend)                                                                                          \
    KELVARIN_OPEN_SCHEMA(var, backend, true);                                                                          \
    QVERIFY(prepare(var.db()))

// The five documents of the fixture, the same on every database.
void TestTrails::goldenDocuments()
{
    QFETCH(Backend, backend);
    PREPARE(t, backend);
    // The journal trail of account 57, checked against journal.xml.
    const QString journal = TrailDocuments::journal(*utils, 57);
    QVERIFY(Golden::matches(kDataDir + QStringLiteral("/journal.xml"), journal));
    // Dates alternate; the date with only a void and a quote takes no part; 100.03 less 0.03 rounding.
    QCOMPARE(itemValues(journal, "bgcolor"), QStringList({"#e0e8f8", "#e0e8f8", "#e0e8f8", "#98bff0", "#98bff0"}));
    // 100.03 less its 0.03 rounding reads 100.00. The archived invoices 99 (20.00) and 98 (0.02)
    // sit with the live rows of their dates.
    QCOMPARE(itemValues(journal, "amount"), QStringList({"20.00", "100.00", "-50.00", "0.02", "12.50"}));

    bool anyInvoice = false;
    // audit() sets `anyInvoice` to report whether the account has any invoice. processAuditTrail
    // shows "No transactions found" for account 60, which has none.
    const QString audit = TrailDocuments::audit(*utils, 57, &anyInvoice);
    QVERIFY(anyInvoice);
    QVERIFY(Golden::matches(kDataDir + QStringLiteral("/audit.xml"), audit));
    // Both archived invoices are there (one of each date), and no line of the voided invoice.
    QCOMPARE(itemValues(audit, "description"),
             QStringList({"Tea", "Return", "Bread & <Butter>", "Sample", "Mint", "Cheese"}));
    // Tea, 2 at 20.00, reads 20.00 and Cheese, 2.5 at 12.50, reads 12.50. The figure is not
    // quantity times price.
    QCOMPARE(itemValues(audit, "amount"), QStringList({"20.00", "0.00", "100.03", "0.00", "0.02", "12.50"}));

    // The renewal is built by hand rather than read from DTRHistory, so the notice renders with no
    // renewal row in the database.
    const TrailDocuments::Renewal renewal{7, 57, QStringLiteral("F1"), QDate(2024, 5, 20)};
    QVERIFY(Golden::matches(kDataDir + QStringLiteral("/renewal.xml"),
                            TrailDocuments::renewalNotice(*utils, renewal, 57, QDate(2024, 5, 15))));

    QList<TrailDocuments::StockTrace> traces;
    // The date 2024-05-31 selects May: traces 1 and 2, not June's trace 3.
    QVERIFY(TrailDocuments::stockTraces(*utils, QDate(2024, 5, 31), &traces));
    QCOMPARE(traces.size(), 2);
    // Trace 1 (2024-05-03) comes first although trace 2 was inserted before it, so the list is in
    // date order, not insert order.
    QCOMPARE(traces.at(0).number, 1);
    const QString stock = TrailDocuments::stockTrace(*utils, traces.at(0));
    QVERIFY(Golden::matches(kDataDir + QStringLiteral("/stock.xml"), stock));
    // A heading before the first Acme, before Bakers and before the last Acme; a line without a
    // supplier before any heading keeps the starting colour.
    QCOMPARE(itemValues(stock, "description"), QStringList({"Loose", "Acme", "** Level Adjustment ** Flour", "Sugar",
                                                            "Bakers & Co", "Yeast", "Acme", "Salt"}));
    QCOMPARE(itemValues(stock, "bgcolor"),
             QStringList({"#e0e8f8", "#98bff0", "#98bff0", "#98bff0", "#e0e8f8", "#e0e8f8", "#98bff0", "#98bff0"}));

    QList<TrailDocuments::Supplier> suppliers;
    QVERIFY(TrailDocuments::suppliers(*utils, &suppliers));
    QCOMPARE(suppliers.size(), 2);
    QString order;
    QList<TrailDocuments::OrderLine> lines;
    // suppliers.at(0) is Acme & Sons, the supplier with items to order.
    QVERIFY(TrailDocuments::orderForm(*utils, suppliers.at(0), QDate(2024, 5, 15), 57, &order, &lines));
    QVERIFY(Golden::matches(kDataDir + QStringLiteral("/order.xml"), order));
    // The logo only when the mail printer prints one.
    Settings::write(QStringLiteral("/MailPrinter/Mode"), QStringLiteral("logo"));
    QVERIFY(TrailDocuments::journal(*utils, 57).contains(QStringLiteral("    logo=\"&lt;img src=PrintLogo&gt;\"\n")));
    QVERIFY(!TrailDocuments::stockTrace(*utils, traces.at(0)).contains(QStringLiteral("logo=")));
    // Acme's two order lines are F1 and F2.
    QCOMPARE(lines.size(), 2);
    QString none;
    lines.clear();
    // For a supplier with nothing to order, orderForm still succeeds but leaves both the text and
    // the lines empty. The caller then has no form to show.
    QVERIFY(TrailDocuments::orderForm(*utils, suppliers.at(1), QDate(2024, 5, 15), 57, &none, &lines));
    QVERIFY(lines.isEmpty());
    QVERIFY(none.isEmpty());
}

void TestTrails::templatesRender_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("document");
    QTest::addColumn<QString>("shows");
    const struct {
        const char* name;
        const char* shows;
    } documents[] = {
        {"journal", "100.00"}, {"audit", "Bread"}, {"renewal", "Flour"}, {"stock", "Yeast"}, {"order", "Fine Salt"}};
    // Three modes times five documents make 15 rows, named like "journal page". Each row carries a
    // text from its document that must appear in the preview.
    for (const char* mode : {"page", "slip", "slip40"})
        for (const auto& d : documents)
            QTest::addRow("%s %s", d.name, mode)
                << QString::fromLatin1(mode) << QString::fromLatin1(d.name) << QString::fromLatin1(d.shows);
}

// Every golden document goes through the engine's page, 80-column and 40-column templates.
void TestTrails::templatesRender()
{
    QFETCH(QString, mode);
    QFETCH(QString, document);
    QFETCH(QString, shows);
    // The mode is written before the Utility and its DocPrint are made. This test opens no
    // database and uses no backend rows; cleanup deletes this `utils`.
    Settings::write(QStringLiteral("/MailPrinter/Mode"), mode);
    utils = new Utility;
    utils->newDocPrint();
    QFile file(kDataDir + QLatin1Char('/') + document + QStringLiteral(".xml"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QString doc = QString::fromUtf8(file.readAll());
    utils->docPrint->parseXml(doc);
    const QString preview = utils->docPrint->previewText();
    QVERIFY2(preview.contains(shows), qPrintable(preview));
    // Besides the document's own text, no `<!--$` from the template may remain in the rendered
    // preview.
    QVERIFY(!preview.contains(QStringLiteral("<!--$")));
}

void TestTrails::noClientNoDocument()
{
    QFETCH(Backend, backend);
    PREPARE(t, backend);
    // −1 makes both trails refuse with the same warning, so two identical warnings are scripted
    // for the two calls.
    utils->accountNumber = -1;
    {
        ScriptedPrompts prompts;
        for (int i = 0; i < 2; ++i)
            prompts.expect(Prompt::Kind::Warning, QStringLiteral("Kelvarin Error"),
                           QStringLiteral("You have not selected a valid client."));
        utils->processJournalTrail();
        utils->processAuditTrail();
    }
    // An account without invoices: the information, no document.
    utils->setDetails(60);
    {
        ScriptedPrompts prompts;
        prompts.expect(Prompt::Kind::Information, QStringLiteral("Audit Trail"),
                       QStringLiteral("No transactions found for this account"));
        utils->processAuditTrail();
    }
    // A failing query: its error box, no document, and the wait cursor gone (checked in cleanup()).
    utils->setDetails(57);
    // With JournalArchive gone, both trails fail on a query that names it. Each shows its own
    // warning holding the statement's text.
    QVERIFY(TestSql::ddl(t.db(), QStringLiteral("DROP TABLE JournalArchive")));
    {
        ScriptedPrompts prompts;
        for (int i = 0; i < 2; ++i)
            prompts.expect(Prompt::Kind::Warning).textContains(QStringLiteral("FROM JournalArchive"));
        utils->processJournalTrail();
        utils->processAuditTrail();
    }
}

// The audit trail reads its lines in one query: a scratch table `temp` left behind by an earlier
// version does not keep it waiting, and while its preview is open another station reads an invoice's
// lines as its documents do.
void TestTrails::auditTrailTakesNoLock()
{
    QFETCH(Backend, backend);
    PREPARE(t, backend);
    QString error;
    // A second connection stands for another station working on the same database.
    QVERIFY2(t.openAnother(QStringLiteral("station2"), &error), qPrintable(error));
    const QSqlDatabase station2 = QSqlDatabase::database(QStringLiteral("station2"));
    utils->setDetails(57);

    QVERIFY(TestSql::ddl(station2, QStringLiteral("CREATE TABLE temp (x INT)")));
    {
        ScriptedPrompts prompts;
        prompts.expectDialog(QStringLiteral("DocPrintGui"), previewAnswer(kClose));
        // The audit trail's preview opens while station2 has made the table `temp`. Closing it and
        // finding m_sleeps still 0 shows the trail never waited.
        utils->processAuditTrail();
    }
    QCOMPARE(m_sleeps, 0);

    QStringList lines;
    {
        ScriptedPrompts prompts;
        prompts.expectDialog(QStringLiteral("DocPrintGui"), [&](QDialog* d) {
            // Invoice 101's lines are read from station2 while the preview is still open. Two
            // rows, Bread and Sample, come back.
            lines = rows(station2, InvoiceLines::selectSql(QStringLiteral("MyNumber"), false),
                         {{QStringLiteral("invoice"), 101}});
            return previewAnswer(kClose)(d);
        });
        utils->processAuditTrail();
    }
    QCOMPARE(lines.size(), 2);
    QCOMPARE(m_sleeps, 0);
}

// Renewals due today and in 20 days are offered, those due in 21 days or yesterday are not. In print
// mode only a notice that went out is marked, by its own row; a preview marks nothing.
void TestTrails::renewalsMarkWhatWentOut()
{
    QFETCH(Backend, backend);
    PREPARE(t, backend);
    const QSqlDatabase db = t.db();
    const QDate today(2024, 5, 15);
    // Two identical renewals due today, one in 20 days to another account, and two that are not due.
    QVERIFY(addRenewal(db, 57, "F1", today) && addRenewal(db, 57, "F1", today) &&
            addRenewal(db, 60, "F2", today.addDays(20)) && addRenewal(db, 57, "F1", today.addDays(21)) &&
            addRenewal(db, 57, "F1", today.addDays(-1)));
    // A run asks two things in turn, a yes/no and then the mode. `mode` is the label of the button
    // pressed on the second.
    const auto expectRun = [](ScriptedPrompts& prompts, const QString& mode) {
        prompts.expect(Prompt::Kind::Information, QStringLiteral("Mail Renewals")).press(QStringLiteral("&Yes"));
        prompts
            .expect(Prompt::Kind::Information, QStringLiteral("Kelvarin - Mail Renewals"),
                    QStringLiteral("Please select the mode for renewals"))
            .press(mode);
    };
    const QString sent = QStringLiteral("SELECT id, Sent FROM DTRHistory ORDER BY id");

    QStringList shown;
    {
        ScriptedPrompts prompts;
        // In preview mode all three due notices are shown and processed, yet every row stays "N".
        expectRun(prompts, QStringLiteral("Pre&view"));
        for (int i = 0; i < 3; ++i)
            prompts.expectDialog(QStringLiteral("DocPrintGui"), previewAnswer(kProcess, &shown));
        prompts.expect(Prompt::Kind::Information, QStringLiteral("Mail Renewals"),
                       QStringLiteral("Operation completed"));
        utils->mailRenewals();
    }
    QCOMPARE(rows(db, sent), QStringList({"1|N", "2|N", "3|N", "4|N", "5|N"}));
    QCOMPARE(shown.size(), 3);
    // 2024-05-15 plus 20 days is Tuesday 4 June 2024. The third notice is account 60's.
    QVERIFY(shown.at(2).contains(QStringLiteral("expiry=\"Tue Jun 4 2024\"")));
    QVERIFY(shown.at(2).contains(QStringLiteral("acc=\"60\"")));
    // After the run the current account is that of the last notice, 60.
    QCOMPARE(utils->getAccountNumber(), 60);

    {
        ScriptedPrompts prompts;
        expectRun(prompts, QStringLiteral("&Print"));
        // Of the three notices only the second, id 2, is processed. Only that row turns "Y",
        // though id 1 is identical to it.
        prompts.expectDialog(QStringLiteral("DocPrintGui"), previewAnswer(kClose));
        prompts.expectDialog(QStringLiteral("DocPrintGui"), previewAnswer(kProcess));
        prompts.expectDialog(QStringLiteral("DocPrintGui"), previewAnswer(kClose));
        prompts.expect(Prompt::Kind::Information, QStringLiteral("Mail Renewals"),
                       QStringLiteral("Operation completed"));
        utils->mailRenewals();
    }
    QCOMPARE(rows(db, sent), QStringList({"1|N", "2|Y", "3|N", "4|N", "5|N"}));
    // The marked notice is not offered again.
    {
        ScriptedPrompts prompts;
        expectRun(prompts, QStringLiteral("&Print"));
        // Id 2 is no longer offered, so this run shows two notices, ids 1 and 3. Processing both
        // marks them.
        prompts.expectDialog(QStringLiteral("DocPrintGui"), previewAnswer(kProcess));
        prompts.expectDialog(QStringLiteral("DocPrintGui"), previewAnswer(kProcess));
        prompts.expect(Prompt::Kind::Information, QStringLiteral("Mail Renewals"),
                       QStringLiteral("Operation completed"));
        utils->mailRenewals();
    }
    QCOMPARE(rows(db, sent), QStringList({"1|Y", "2|Y", "3|Y", "4|N", "5|N"}));

    // Refusing either question ends the run.
    {
        ScriptedPrompts prompts;
        // The prompts are used in order across the two calls. The first call ends on "&No" with
        // "Operation cancelled" under "Mail Renewals". The second passes the yes/no and ends on
        // "&Cancel" under "Kelvarin - Renewals".
        prompts.expect(Prompt::Kind::Information, QStringLiteral("Mail Renewals")).press(QStringLiteral("&No"));
        prompts.expect(Prompt::Kind::Information, QStringLiteral("Mail Renewals"),
                       QStringLiteral("Operation cancelled"));
        expectRun(prompts, QStringLiteral("&Cancel"));
        prompts.expect(Prompt::Kind::Information, QStringLiteral("Kelvarin - Renewals"),
                       QStringLiteral("Operation cancelled"));
        utils->mailRenewals();
        utils->mailRenewals();
    }
}

// The month of the date dialog selects the traces by a date range; a month without traces says so.
void TestTrails::stockTraceByMonth()
{
    QFETCH(Backend, backend);
    PREPARE(t, backend);
    QStringList shown;
    {
        ScriptedPrompts prompts;
        // The date dialog is left as it opens. Its result gives May 2024 here, so the two May
        // traces are previewed and June's is not.
        prompts.expectDialog(QStringLiteral("DateGui"), [](QDialog* d) { return int(d->result()); });
        for (int i = 0; i < 2; ++i)
            prompts.expectDialog(QStringLiteral("DocPrintGui"), previewAnswer(kClose, &shown));
        utils->stockTraceAudit();
    }
    QCOMPARE(shown.size(), 2);
    QVERIFY(shown.at(0).contains(QStringLiteral("notes=\"First\"")));
    // The notes come in date order, "First" before "Second <delivery>". Only `<` is escaped in the
    // attribute.
    QVERIFY(shown.at(1).contains(QStringLiteral("notes=\"Second &lt;delivery>\"")));
    {
        ScriptedPrompts prompts;
        prompts.expectDialog(QStringLiteral("DateGui"), [](QDialog* d) {
            d->findChild<QAbstractButton*>(QStringLiteral("Button7"))->click(); // July
            return int(d->result());
        });
        prompts.expect(Prompt::Kind::Information, QStringLiteral("Kelvarin - Stock Trace Report"),
                       QStringLiteral("No Stock Received for the specified period."));
        utils->stockTraceAudit();
    }
    // One "STOCK TRACE|REPORT" row per run, the July run that found nothing included.
    QCOMPARE(rows(t.db(), QStringLiteral("SELECT Action, Info FROM Actions")),
             QStringList({"STOCK TRACE|REPORT", "STOCK TRACE|REPORT"}));
}

// The form of the one supplier with items to order; what went out goes on order, in full, and is not
// ordered again; a closed form and a refused run change nothing.
void TestTrails::orderFormsRaiseOnOrder()
{
    QFETCH(Backend, backend);
    PREPARE(t, backend);
    const QSqlDatabase db = t.db();
    const QString onOrder = QStringLiteral("SELECT Code, OnOrder FROM Inventory ORDER BY Code");
    // A snapshot of OnOrder, so the closed and refused runs can be shown to change nothing.
    const QStringList before = rows(db, onOrder);
    const auto confirm = [](ScriptedPrompts& prompts) {
        prompts
            .expect(Prompt::Kind::Information, QStringLiteral("Order Management"),
                    QStringLiteral("Confirm that you wish to print order forms\nThis may take a few minutes"))
            .press(QStringLiteral("&Yes"));
    };
    {
        ScriptedPrompts prompts;
        prompts.expect(Prompt::Kind::Information, QStringLiteral("Order Management")).press(QStringLiteral("&No"));
        prompts.expect(Prompt::Kind::Information, QStringLiteral("Order Management"),
                       QStringLiteral("Operation cancelled"));
        utils->manageStockOrders();
    }
    // A refused run logs nothing. The action row is written only once the run is confirmed.
    QCOMPARE(TestSql::count(db, QStringLiteral("Actions")), 0);
    {
        ScriptedPrompts prompts;
        confirm(prompts);
        prompts.expectDialog(QStringLiteral("DocPrintGui"), previewAnswer(kClose));
        utils->manageStockOrders();
    }
    QCOMPARE(rows(db, onOrder), before);

    QStringList shown;
    {
        ScriptedPrompts prompts;
        confirm(prompts);
        prompts.expectDialog(QStringLiteral("DocPrintGui"), previewAnswer(kProcess, &shown));
        utils->manageStockOrders();
    }
    // The form prints two decimals in the en_GB form, while OnOrder keeps 1234.567 in full. F3,
    // F4, F5 and I1 are left as they were.
    QCOMPARE(itemValues(shown.value(0), "quantity"), QStringList({"10.00", "1,234.57"}));
    QCOMPARE(rows(db, onOrder), QStringList({"F1|10", "F2|1234.567", "F3|0", "F4|0", "F5|4", "I1|0"}));
    // Nothing is at its re-order level any more: no form at all.
    {
        ScriptedPrompts prompts;
        confirm(prompts);
        // No preview is scripted: with F1 and F2 now on order, no supplier has a form. The run is
        // still logged, which makes three rows after the closed, processed and empty runs.
        utils->manageStockOrders();
    }
    QCOMPARE(rows(db, QStringLiteral("SELECT Action, Info FROM Actions")),
             QStringList({"ORDER|MANAGEMENT", "ORDER|MANAGEMENT", "ORDER|MANAGEMENT"}));
}

// A form that went out but whose quantities cannot be recorded says so.
void TestTrails::failedRaiseIsShown()
{
    QFETCH(Backend, backend);
    PREPARE(t, backend);
    ScriptedPrompts prompts;
    prompts.expect(Prompt::Kind::Information, QStringLiteral("Order Management")).press(QStringLiteral("&Yes"));
    prompts.expectDialog(QStringLiteral("DocPrintGui"), [&](QDialog* d) {
        // The table is dropped inside the preview, after the form was built from it and before it
        // is processed. So the UPDATE that raises OnOrder is the statement that fails. The result
        // of the drop is not checked.
        TestSql::ddl(t.db(), QStringLiteral("DROP TABLE Inventory"));
        return previewAnswer(kProcess)(d);
    });
    prompts.expect(Prompt::Kind::Warning).textContains(QStringLiteral("UPDATE Inventory SET OnOrder"));
    utils->manageStockOrders();
}

// The five commands from the real main window's menus.
void TestTrails::menuCommands()
{
    QFETCH(Backend, backend);
    PREPARE(t, backend);
    // Due on 2024-05-20, within the 20 days of the fixed today, so the renewal command has one
    // notice to show.
    QVERIFY(addRenewal(t.db(), 57, "F1", QDate(2024, 5, 20)));
    Sales window(nullptr, "sales");
    utils->setDetails(57);
    // Each action is enabled before it is triggered, and QVERIFY2 stops the test if the main
    // window has no action of that name.
    const auto trigger = [&](const char* name) {
        auto* action = window.findChild<QAction*>(QLatin1String(name));
        QVERIFY2(action, name);
        action->setEnabled(true);
        action->trigger();
    };
    QStringList status;
    QStringList shown;
    // The status bar is read while each preview is open. That shows the "Building ..." message is
    // up during the build and cleared afterwards.
    const auto preview = [&](QDialog* d) {
        status << window.statusBar()->currentMessage();
        return previewAnswer(kClose, &shown)(d);
    };
    {
        ScriptedPrompts prompts;
        prompts.expectDialog(QStringLiteral("DocPrintGui"), preview);
        prompts.expectDialog(QStringLiteral("DocPrintGui"), preview);
        trigger("viewJournalAction");
        trigger("viewAuditAction");
    }
    QCOMPARE(status, QStringList({"Building Journal Trail ...", "Building Audit Trail ..."}));
    QCOMPARE(window.statusBar()->currentMessage(), QString());
    QVERIFY(shown.at(0).contains(QStringLiteral("type=\"Journal\"")));
    QVERIFY(shown.at(1).contains(QStringLiteral("type=\"audit\"")));
    {
        // The prompts scripted in this block are used up in order across the three commands that
        // follow.
        ScriptedPrompts prompts;
        prompts.expect(Prompt::Kind::Information, QStringLiteral("Mail Renewals")).press(QStringLiteral("&Yes"));
        prompts.expect(Prompt::Kind::Information, QStringLiteral("Kelvarin - Mail Renewals"))
            .press(QStringLiteral("&Print"));
        prompts.expectDialog(QStringLiteral("DocPrintGui"), previewAnswer(kProcess, &shown));
        prompts.expect(Prompt::Kind::Information, QStringLiteral("Mail Renewals"),
                       QStringLiteral("Operation completed"));
        trigger("fileMailGroupRenewalsAction");

        prompts.expectDialog(QStringLiteral("DateGui"), [](QDialog* d) { return int(d->result()); });
        prompts.expectDialog(QStringLiteral("DocPrintGui"), previewAnswer(kClose, &shown));
        prompts.expectDialog(QStringLiteral("DocPrintGui"), previewAnswer(kClose, &shown));
        trigger("ViewReportsGroupRecieved_Stock_AuditAction");

        prompts.expect(Prompt::Kind::Information, QStringLiteral("Order Management")).press(QStringLiteral("&Yes"));
        prompts.expectDialog(QStringLiteral("DocPrintGui"), previewAnswer(kProcess, &shown));
        trigger("editManageGroupOrdersAction");
    }
    // Six documents: journal, audit, one renewal, the two May stock traces and Acme's order form.
    QCOMPARE(shown.size(), 6);
    QVERIFY(shown.at(2).contains(QStringLiteral("type=\"renewal\"")));
    QVERIFY(shown.at(3).contains(QStringLiteral("type=\"stock\"")));
    QVERIFY(shown.at(5).contains(QStringLiteral("type=\"order\"")));
    QCOMPARE(rows(t.db(), QStringLiteral("SELECT Sent FROM DTRHistory")), QStringList({"Y"}));
    // The processed order form raises F1's OnOrder to its full 10.
    QCOMPARE(rows(t.db(), QStringLiteral("SELECT OnOrder FROM Inventory WHERE Code='F1'")), QStringList({"10"}));
}

KELVARIN_TEST_MAIN(TestTrails)
#include "tst_trails.moc"
