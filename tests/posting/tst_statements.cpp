/*
 * Tests how the shared Utility object, held in the global `utils`, computes and posts interest on
 * arrears, builds statement documents and runs statements. Each database test opens a schema per
 * backend through PREPARE and fixes the clock. It lets prepare seed SysInfo, client 57 and
 * `utils`, inserts Journal rows with addEntry, and calls processInterest, buildStatement,
 * processStatement or mailStatements. It then reads back the Interest, Journal, Clients and
 * Actions tables or the DocPrint root element through the helpers below. ScriptedPrompts lists the
 * questions, warnings and DocPrintGui dialogs a call is expected to raise, with the button to
 * press or a callback to run.
 */
#include "TestDatabase.h"
#include "Golden.h"
#include "Teardown.h"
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
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QPrinter>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QUuid>

#include <iterator>
#include <vector>

// Interest on arrears and client statements on each of the three databases: the month's interest
// charge and its buckets, its replacement on a second run and its all-or-nothing posting; the
// statement document with its ageing and lines (golden documents), the hand-over check, the statement
// run over the clients who owe something, mailed through a real mail server; and the English templates.
class TestStatements : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls init before and cleanup after every test function, so each test starts from
    // cleared settings and the fixed date and ends with the earlier clock restored.
    void init();
    void cleanup();

    void interestCharge_data();
    void interestCharge();
    // These tests take their single backend column from TestDatabase::addBackendRows; each test
    // body fetches it as "backend".
    void interestIsAllOrNothing_data() { TestDatabase::addBackendRows(); }
    void interestIsAllOrNothing();

    void goldenStatements_data();
    void goldenStatements();
    void viewingChargesInterestFirst_data() { TestDatabase::addBackendRows(); }
    void viewingChargesInterestFirst();
    void noClientChosen_data() { TestDatabase::addBackendRows(); }
    void noClientChosen();
    void handOverCheck_data();
    void handOverCheck();
    void databaseErrorBuildsNoStatement_data() { TestDatabase::addBackendRows(); }
    void databaseErrorBuildsNoStatement();

    void statementRun_data() { TestDatabase::addBackendRows(); }
    void statementRun();
    void statementRunStopsAtAnUnreadBalance_data() { TestDatabase::addBackendRows(); }
    void statementRunStopsAtAnUnreadBalance();
    void statementRunMailsThroughServer_data() { TestDatabase::addBackendRows(); }
    void statementRunMailsThroughServer();

    void templatesShowEveryAttribute_data();
    void templatesShowEveryAttribute();

private:
    // The clock that Platform::setClock returned when init replaced it. cleanup hands it back, so
    // fixDate's replacement within a test needs no undoing of its own.
    std::function<QDateTime()> m_clock;
};

namespace {

using TestSql::cell;
using TestSql::ddl;
using TestSql::exec;

// Root of the test data, fixed at build time by KELVARIN_TEST_DATA; the golden documents sit in
// its statement folder.
const QString kDataDir = QStringLiteral(KELVARIN_TEST_DATA);
// prepare gives 57 a Clients row with every detail and makes it the current account. 58 only ever
// gets Journal rows, so its entries show that another account leaves 57's figures alone.
const int kClient = 57;
const int kOther = 58;

// One Journal row as addEntry writes it: account, the Description code (such as "I", "R", "RF" or
// "IA"), an ISO date, the amount, MyNumber and the Rounding part of the amount. Status is never
// set, so a seeded charge reads back with an empty status, unlike the "C" of a charge that
// processInterest posts.
struct Entry {
    int account;
    const char* code;
    const char* date;
    double amount;
    int number;
    // The "rounding is not owed" case shows rounding is left out of what draws interest: 1000.05
    // with 0.05 rounding is charged as 1000 at 2 %, giving 20.00.
    double rounding;
};

// Replaces the clock with one that always returns `now`. The earlier clock is not kept here,
// because cleanup restores the one saved in init.
void fixDate(const QDateTime& now)
{
    Platform::setClock([now] { return now; });
}

// Amount and rounding both pass through Sql::money before binding. The result is exec's, so a
// failed insert fails the caller's QVERIFY.
bool addEntry(const QSqlDatabase& db, const Entry& e)
{
    return exec(db,
                QStringLiteral("INSERT INTO Journal (AccountNumber, Description, MyDate, Amount, MyNumber, Rounding) "
                               "VALUES (:acc, :code, :date, :amount, :n, :rounding)"),
                {{QStringLiteral("acc"), e.account},
                 {QStringLiteral("code"), QString::fromLatin1(e.code)},
                 {QStringLiteral("date"), QString::fromLatin1(e.date)},
                 {QStringLiteral("amount"), Sql::money(e.amount)},
                 {QStringLiteral("n"), e.number},
                 {QStringLiteral("rounding"), Sql::money(e.rounding)}});
}

// Every client gets the same postal address, shipping address and phones. Only 57 gets a VAT
// number, and it holds < and >, which an XML document must escape, as must the business name and
// the third address line that prepare sets.
bool addClient(const QSqlDatabase& db, int account, const QString& name, const QString& email = {})
{
    return exec(db,
                QStringLiteral("INSERT INTO Clients (AccountNumber, Name, PostalAddr, ShippingAddr, Phone, Cell, "
                               "Email, VatNo) VALUES (:acc, :name, :postal, :ship, :phone, :cell, :email, :vat)"),
                {{QStringLiteral("acc"), account},
                 {QStringLiteral("name"), name},
                 {QStringLiteral("postal"), QStringLiteral("PO Box 7\nPort Elin")},
                 {QStringLiteral("ship"), QStringLiteral("3 Mill Lane")},
                 {QStringLiteral("phone"), QStringLiteral("555 0199")},
                 {QStringLiteral("cell"), QStringLiteral("082 555 0100")},
                 {QStringLiteral("email"), email},
                 {QStringLiteral("vat"), account == kClient ? QStringLiteral("4123<9>") : QString()}});
}

// The business with its statement footers, arrears rate and hand-over limit, and the client 57
// (with every detail and a VAT number); the business services are loaded from there as `utils`,
// with 57 as the current account.
bool prepare(const QSqlDatabase& db, double rate = 0, int maxDays = 90)
{
    // Sets every business line at once, leaving ALINE4 and ALINE6 blank, along with the statement
    // footers, the hand-over footer, ArrearsInterest (2 gives 2 % a month in the interest cases)
    // and MaxStatementDays (the hand-over limit in days). Each step returns false on failure, so
    // PREPARE fails at the first one.
    if (!exec(db,
              QStringLiteral("UPDATE SysInfo SET ALINE1=:a1, ALINE2=:a2, ALINE3=:a3, ALINE4='', ALINE5=:a5, "
                             "ALINE6='', ALINE7=:a7, StatementFooter1=:f1, StatementFooter2=:f2, "
                             "StatementFooter3=:f3, HandOverFooter=:hand, ArrearsInterest=:rate, "
                             "MaxStatementDays=:days"),
              {{QStringLiteral("a1"), QStringLiteral("Harbour Caf\u00e9 & Grill")},
               {QStringLiteral("a2"), QStringLiteral("12 Quay Road")},
               {QStringLiteral("a3"), QStringLiteral("Port <Elin>")},
               {QStringLiteral("a5"), QStringLiteral("Tel 555 0101")},
               {QStringLiteral("a7"), QStringLiteral("VAT 998877")},
               {QStringLiteral("f1"), QStringLiteral("Payment is due within 30 days")},
               {QStringLiteral("f2"), QStringLiteral("Interest of 2% a month on arrears")},
               {QStringLiteral("f3"), QStringLiteral("Bank: \"Quay\" 0042")},
               {QStringLiteral("hand"), QStringLiteral("This account has been handed over")},
               {QStringLiteral("rate"), rate},
               {QStringLiteral("days"), maxDays}}))
        return false;
    if (!addClient(db, kClient, QStringLiteral("O'Brien & Sons"), QStringLiteral("accounts@obrien.test")))
        return false;
    // `utils` is assigned before initClass runs, so cleanup deletes it even when initClass or a
    // later step fails.
    utils = new Utility;
    if (!utils->initClass(false))
        return false;
    utils->setLocale(QStringLiteral("en_GB"));
    utils->user = QStringLiteral("Sam");
    // Makes 57 the current account. goldenStatements switches to its case's account afterwards,
    // and noClientChosen overwrites accountNumber with -1.
    utils->setDetails(kClient);
    return true;
}

// Opens the schema for `backend` into `var`, then runs prepare with the optional rate and
// hand-over limit. ##__VA_ARGS__ drops the comma when neither is given, so PREPARE(t, backend)
// uses prepare's defaults of rate 0 and 90 days.
#define PREPARE(var, backend, ...)                                                                                     \
    KELVARIN_OPEN_SCHEMA(var, backend, true);                                                                          \
    QVERIFY(prepare(var.db(), ##__VA_ARGS__))

// The account's Interest rows: date|D30|D60|D90|D120.
QStringList interestRows(const QSqlDatabase& db, int account)
{
    QSqlQuery q(db);
    // A failed query yields the single row "failed" rather than an empty list, so a comparison
    // against an expected empty list still fails.
    if (!Sql::exec(q,
                   QStringLiteral("SELECT MyDate, D30, D60, D90, D120 FROM Interest WHERE AccountNumber=:acc "
                                  "ORDER BY MyDate"),
                   {{QStringLiteral("acc"), account}}))
        return {QStringLiteral("failed")};
    QStringList rows;
    while (q.next()) {
        // Amounts go through Sql::money, so a row reads like "2024-05-31|20.00|0.00|0.00|0.00"
        // whatever numeric type the backend returns.
        rows << cell(q.value(0)) + QLatin1Char('|') + Sql::money(q.value(1).toDouble()) + QLatin1Char('|') +
                    Sql::money(q.value(2).toDouble()) + QLatin1Char('|') + Sql::money(q.value(3).toDouble()) +
                    QLatin1Char('|') + Sql::money(q.value(4).toDouble());
    }
    return rows;
}

// The account's interest charges: date|amount|number|status.
QStringList charges(const QSqlDatabase& db, int account)
{
    // Only Description 'IA' rows count as interest charges. MyNumber and Status are read back too,
    // so a charge posted by processInterest ("…|0|C") differs from one seeded by addEntry
    // ("…|0|").
    QSqlQuery q(db);
    if (!Sql::exec(q,
                   QStringLiteral("SELECT MyDate, Amount, MyNumber, Status FROM Journal WHERE AccountNumber=:acc "
                                  "AND Description='IA' ORDER BY MyDate"),
                   {{QStringLiteral("acc"), account}}))
        return {QStringLiteral("failed")};
    QStringList rows;
    while (q.next())
        rows << QStringList{cell(q.value(0)), Sql::money(q.value(1).toDouble()), cell(q.value(2)), cell(q.value(3))}
                    .join(QLatin1Char('|'));
    return rows;
}

// "<failed>" covers both a failed query and a missing client row; otherwise the tests expect an
// empty BadDebt or "Y".
QString badDebt(const QSqlDatabase& db, int account)
{
    QSqlQuery q(db);
    if (!Sql::exec(q, QStringLiteral("SELECT BadDebt FROM Clients WHERE AccountNumber=:acc"),
                   {{QStringLiteral("acc"), account}}) ||
        !q.next())
        return QStringLiteral("<failed>");
    return Sql::code(q.value(0));
}

// The golden file `name` of this test's folder.
bool matchesGolden(const QString& name, const QString& actual)
{
    // Builds the path under the test data's statement folder and leaves the comparison itself to
    // Golden::matches.
    return Golden::matches(kDataDir + QStringLiteral("/statement/") + name, actual);
}

QPushButton* button(QDialog* dialog, const QString& name)
{
    // Finds the button by object name among the dialog's children; findChild returns null when
    // there is none.
    return dialog->findChild<QPushButton*>(name);
}

QDomElement part(const char* tag)
{
    // The first child with that tag under the DocPrint root element. It is a null element when
    // there is none, and attribute() on it then returns an empty string.
    return utils->docPrint->rootElement.firstChildElement(QLatin1String(tag));
}

// The document's items as description=amount.
QStringList items()
{
    QStringList out;
    // Walks only the sibling item elements in document order, so the list follows the statement's
    // lines top to bottom, e.g. "IA  0=20.00".
    for (QDomElement e = part("item"); !e.isNull(); e = e.nextSiblingElement(QStringLiteral("item")))
        out << e.attribute(QStringLiteral("description")) + QLatin1Char('=') + e.attribute(QStringLiteral("amount"));
    return out;
}

} // namespace

void TestStatements::init()
{
    // `settings` is a shared global. Clearing it keeps any setting from an earlier test, such as
    // the mail mode or the SMTP server, out of this one.
    settings = Settings::open();
    settings->clear();
    Settings::write(QStringLiteral("/Global/InstallDir"), qEnvironmentVariable("KELVARIN_STAGE_DIR"));
    Settings::write(QStringLiteral("/Global/PrintLogo"), QStringLiteral("none.png"));
    // 2024-05-15 10:20:30 is the "today" that the interest, hand-over and run tests work from;
    // goldenStatements moves it to 2024-03-02 with fixDate.
    m_clock = Platform::setClock([] { return QDateTime(QDate(2024, 5, 15), QTime(10, 20, 30)); });
}

void TestStatements::cleanup()
{
    // The clock is restored first, then `utils` is deleted and nulled, so the next test's prepare
    // or the template test allocates a fresh one.
    Platform::setClock(m_clock);
    delete utils;
    utils = nullptr;
    // Puts the default locale back to C in case the test changed it, for example through setLocale
    // in prepare.
    QLocale::setDefault(QLocale::c());
    Teardown::closeSettings();
    // Every way out gives the wait cursor back.
    QVERIFY(Teardown::noWaitCursorLeft());
}

// ---------------------------------------------------------------------------------------------------
// Interest on arrears

namespace {

// One interest case: the client's Journal rows, and the Interest figures expected after
// processInterest, or null when the seeded earlier figures must stay.
struct InterestCase {
    const char* name;
    std::vector<Entry> entries; // of the client 57 unless said otherwise
    const char* figures;        // the month's Interest row D30|D60|D90|D120; null: the earlier run's stays
};

// Today is 2024-05-15 and the rate 2 %: the month ends on 2024-05-31 and the cut-offs are 2024-04-30,
// 2024-03-31, 2024-02-29 and 2024-01-31. Every case starts with an earlier run's figures of this month
// (12.50 on 60 days) and last month's charge (33.00).
const InterestCase kInterest[] = {
    {"one month, other accounts and codes left out",
     {{kClient, "I", "2024-04-15", 1000, 1, 0},
      {kOther, "I", "2024-01-02", 5000, 2, 0},
      {kClient, "RF", "2024-01-10", 500, 3, 0},
      {kClient, "Q", "2024-01-10", 700, 4, 0}},
     "20.00|0.00|0.00|0.00"},
    {"two months", {{kClient, "I", "2024-03-15", 1000, 1, 0}}, "0.00|40.00|0.00|0.00"},
    {"two months, part paid",
     {{kClient, "I", "2024-03-15", 1000, 1, 0}, {kClient, "R", "2024-05-02", -400, 2, 0}},
     "0.00|24.00|0.00|0.00"},
    {"three months", {{kClient, "I", "2024-02-15", 1000, 1, 0}}, "0.00|0.00|60.00|0.00"},
    {"older than four months", {{kClient, "I", "2023-11-20", 1000, 1, 0}}, "0.00|0.00|0.00|80.00"},
    {"every bucket, each on the younger ones' interest",
     {{kClient, "I", "2024-04-15", 100, 1, 0},
      {kClient, "I", "2024-03-15", 100, 2, 0},
      {kClient, "I", "2024-02-15", 100, 3, 0},
      {kClient, "I", "2023-12-15", 100, 4, 0}},
     "2.00|4.08|6.36|9.00"},
    {"payments against the oldest first",
     {{kClient, "I", "2023-12-15", 1000, 1, 0},
      {kClient, "I", "2024-04-15", 500, 2, 0},
      {kClient, "R", "2024-01-20", -1200, 3, 0}},
     "6.00|0.00|0.00|0.00"},
    // A refund is a credit like a receipt; a voided receipt and a quote are not counted.
    {"a refund part pays the oldest invoice",
     {{kClient, "I", "2024-03-15", 1000, 1, 0},
      {kClient, "RF", "2024-03-20", -400, 2, 0},
      {kClient, "VR", "2024-03-21", -1000, 3, 0},
      {kClient, "Q", "2024-03-22", -1000, 4, 0}},
     "0.00|24.00|0.00|0.00"},
    {"a refunded invoice draws none, the next not yet due",
     {{kClient, "I", "2024-03-15", 100, 1, 0},
      {kClient, "RF", "2024-03-16", -100, 2, 0},
      {kClient, "I", "2024-05-10", 50, 3, 0}},
     nullptr},
    {"rounding is not owed", {{kClient, "I", "2024-04-15", 1000.05, 1, 0.05}}, "20.00|0.00|0.00|0.00"},
    {"an amount above 10,000 keeps its cents",
     {{kClient, "I", "2024-04-10", 612345.67, 1, 0}},
     "12246.91|0.00|0.00|0.00"},
    {"due on the cut-off day: not yet overdue", {{kClient, "I", "2024-04-30", 1000, 1, 0}}, nullptr},
    {"paid up: the month's earlier charge stays",
     {{kClient, "I", "2024-03-15", 1000, 1, 0}, {kClient, "R", "2024-05-10", -1500, 2, 0}},
     nullptr},
};

} // namespace

// One row for every backend and case, named after both and carrying the case's index into
// kInterest.
void TestStatements::interestCharge_data()
{
    QTest::addColumn<Backend>("backend");
    QTest::addColumn<int>("index");
    for (const Backend b : {Backend::Sqlite, Backend::MariaDb, Backend::PostgreSql}) {
        for (int i = 0; i < int(std::size(kInterest)); ++i)
            QTest::addRow("%s: %s", qPrintable(TestDatabase::backendName(b)), kInterest[i].name) << b << i;
    }
}

// Seeds an earlier run of this month (an Interest row with 12.50 on D60 and a 12.50 'IA' charge
// dated 2024-05-31) and last month's 33.00 charge, then runs processInterest twice. The cases bear
// out the rule that each bucket draws rate × months × (its unpaid amount + the younger buckets'
// interest). For 100 in every bucket that gives 2.00, then 0.04 × 102 = 4.08, then 0.06 × 106.08 =
// 6.36, then 0.08 × 112.44 = 9.00.
void TestStatements::interestCharge()
{
    QFETCH(Backend, backend);
    QFETCH(int, index);
    const InterestCase& c = kInterest[index];
    // Rate 2, so 2 % a month; the hand-over limit keeps its default of 90 days.
    PREPARE(t, backend, 2);
    QVERIFY(exec(t.db(),
                 QStringLiteral("INSERT INTO Interest (AccountNumber, MyDate, D60) VALUES (:acc, '2024-05-31', 12.5)"),
                 {{QStringLiteral("acc"), kClient}}));
    // The earlier run's charge. addEntry leaves its Status empty, so a replaced charge is told
    // apart by its "C".
    QVERIFY(addEntry(t.db(), {kClient, "IA", "2024-05-31", 12.5, 0, 0}));
    // Last month's charge, dated at April's end; every case expects it untouched.
    QVERIFY(addEntry(t.db(), {kClient, "IA", "2024-04-30", 33, 0, 0}));
    for (const Entry& e : c.entries)
        QVERIFY(addEntry(t.db(), e));

    // When no new figures are expected, the seeded "0.00|12.50|0.00|0.00" must stay. The expected
    // charge is the sum of the four buckets, e.g. 2.00 + 4.08 + 6.36 + 9.00 = 21.44, and it
    // carries "C" only when replaced; a kept charge stays at 12.50 with an empty status.
    const QString figures = QString::fromLatin1(c.figures ? c.figures : "0.00|12.50|0.00|0.00");
    double sum = 0;
    for (const QString& f : figures.split(QLatin1Char('|')))
        sum += f.toDouble();
    const QStringList expectedInterest{QStringLiteral("2024-05-31|") + figures};
    const QStringList expectedCharges{
        QStringLiteral("2024-04-30|33.00|0|"),
        QStringLiteral("2024-05-31|%1|0|%2").arg(Sql::money(sum), QLatin1String(c.figures ? "C" : ""))};

    // A second run in the month gives the same figures; nothing is doubled.
    for (int run = 1; run <= 2; ++run) {
        // Both runs must end with exactly one Interest row and one charge for 2024-05-31, so the
        // second run replaces rather than adds.
        QVERIFY(utils->processInterest());
        QCOMPARE(interestRows(t.db(), kClient), expectedInterest);
        QCOMPARE(charges(t.db(), kClient), expectedCharges);
    }
    // Account 58's 5000 invoice in the first case draws nothing, and that account never gets an
    // Interest row or a charge.
    QCOMPARE(interestRows(t.db(), kOther), QStringList());
    QCOMPARE(charges(t.db(), kOther), QStringList());
}

// A charge that cannot be posted leaves the month as the earlier run left it: figures and charge.
void TestStatements::interestIsAllOrNothing()
{
    QFETCH(Backend, backend);
    PREPARE(t, backend, 2);
    // The first run charges 1000 × 2 % = 20.00 on D30 and posts it with status "C".
    QVERIFY(addEntry(t.db(), {kClient, "I", "2024-04-15", 1000, 1, 0}));
    QVERIFY(utils->processInterest());
    // A second, older invoice that would change this month's figures if the next run could post.
    QVERIFY(addEntry(t.db(), {kClient, "I", "2024-03-15", 1000, 2, 0}));

    // The database refuses every new interest charge.
    switch (backend) {
    // Each backend needs its own trigger syntax. All of them raise the text "charges refused" on
    // any 'IA' insert, and PostgreSQL needs a plpgsql function before its trigger can call it.
    case Backend::Sqlite:
        QVERIFY(
            ddl(t.db(), QStringLiteral("CREATE TRIGGER no_charge BEFORE INSERT ON Journal "
                                       "WHEN NEW.Description='IA' BEGIN SELECT RAISE(ABORT, 'charges refused'); END")));
        break;
    case Backend::MariaDb:
        QVERIFY(ddl(t.db(), QStringLiteral("CREATE TRIGGER no_charge BEFORE INSERT ON Journal FOR EACH ROW BEGIN "
                                           "IF NEW.Description='IA' THEN SIGNAL SQLSTATE '45000' "
                                           "SET MESSAGE_TEXT='charges refused'; END IF; END")));
        break;
    case Backend::PostgreSql:
        QVERIFY(ddl(t.db(), QStringLiteral("CREATE FUNCTION no_charge() RETURNS trigger AS $$ BEGIN "
                                           "IF NEW.Description='IA' THEN RAISE EXCEPTION 'charges refused'; END IF; "
                                           "RETURN NEW; END $$ LANGUAGE plpgsql")));
        QVERIFY(ddl(t.db(), QStringLiteral("CREATE TRIGGER no_charge BEFORE INSERT ON Journal FOR EACH ROW "
                                           "EXECUTE FUNCTION no_charge()")));
        break;
    }
    // The warning must carry the database's own message, so the failure text reaches the prompt.
    ScriptedPrompts prompts;
    prompts.expect(Prompt::Kind::Warning).textContains(QStringLiteral("charges refused"));
    // processInterest reports the refused charge by returning false.
    QVERIFY(!utils->processInterest());
    // Both the Interest row and the charge are still the first run's 20.00, so the refused insert
    // also left the month's earlier figures in place.
    QCOMPARE(interestRows(t.db(), kClient), QStringList{QStringLiteral("2024-05-31|20.00|0.00|0.00|0.00")});
    QCOMPARE(charges(t.db(), kClient), QStringList{QStringLiteral("2024-05-31|20.00|0|C")});
}

// ---------------------------------------------------------------------------------------------------
// The statement

namespace {

// One statement case: the current account, the mode handed to buildStatement, whether it is marked
// handed over, the "/MailPrinter/Mode" setting, the Journal rows and the expected tail figures.
struct GoldenStatement {
    const char* name; // the golden file, name + ".xml"
    int account;
    // Going by handOverCheck's row names, 0 views, 1 prints and 2 e-mails.
    int mode;
    bool handedOver;
    const char* mailMode; // "/MailPrinter/Mode"
    std::vector<Entry> entries;
    const char* tail; // total|current|day120|day90|day60|day30
};

// Made on 2024-03-02: the ageing cut-offs are 2023-11-02, 2023-12-02, 2024-01-02 and 2024-02-02, and
// the lines are those of February and March.
const GoldenStatement kGolden[] = {
    {"ageing-and-lines",
     kClient,
     0,
     false,
     "",
     {{kClient, "I", "2023-10-15", 100, 1, 0},
      {kClient, "I", "2023-11-15", 200, 2, 0},
      {kClient, "I", "2023-12-15", 400, 3, 0},
      {kClient, "I", "2024-01-15", 800, 4, 0},
      {kClient, "I", "2024-01-31", 50, 5, 0},
      {kClient, "I", "2024-02-01", 1600, 6, 0.05},
      {kClient, "IA", "2024-02-29", 12.34, 0, 0},
      {kClient, "R", "2024-02-25", -150, 8, 0},
      {kClient, "RF", "2024-03-01", -20, 9, 0},
      {kClient, "Q", "2024-03-01", 999, 10, 0},
      {kClient, "VI", "2024-02-20", 75, 11, 0},
      {kClient, "VR", "2024-02-21", -30, 12, 0},
      {kClient, "I", "2024-03-02", 10, 13, 0},
      {kOther, "I", "2024-02-10", 500, 14, 0}},
     "3,002.29|2.34|0.00|150.00|400.00|2,449.95"},
    {"old-debt-part-paid-handed-over",
     kClient,
     1,
     true,
     "logo",
     {{kClient, "I", "2023-10-02", 300, 1, 0}, {kClient, "R", "2023-10-20", -100, 2, 0}},
     "200.00|0.00|200.00|0.00|0.00|0.00"},
    {"no-client-row", 42, 2, false, "slip", {{42, "I", "2024-03-01", 45.5, 1, 0}}, "45.50|45.50|0.00|0.00|0.00|0.00"},
};

} // namespace

// The same per-backend rows as interestCharge_data, indexing kGolden instead.
void TestStatements::goldenStatements_data()
{
    QTest::addColumn<Backend>("backend");
    QTest::addColumn<int>("index");
    for (const Backend b : {Backend::Sqlite, Backend::MariaDb, Backend::PostgreSql}) {
        for (int i = 0; i < int(std::size(kGolden)); ++i)
            QTest::addRow("%s %s", qPrintable(TestDatabase::backendName(b)), kGolden[i].name) << b << i;
    }
}

// In the first case the figures work out as follows. day120 and day90 hold 100 and 200 until the
// 150 receipt clears the oldest 100 and 50 of the next, leaving 150 in day90. day60 holds 400.
// day30 holds 800 + 50 + 1600 less its 0.05 rounding, 2,449.95. Current is the 12.34 charge plus
// 10 less the 20 refund, 2.34. The quote, the two voided rows and account 58's invoice count
// nowhere, and the total is 3,002.29.
void TestStatements::goldenStatements()
{
    QFETCH(Backend, backend);
    QFETCH(int, index);
    const GoldenStatement& c = kGolden[index];
    // Fixed before PREPARE, so every step of this test sees 2024-03-02; the rate stays 0, so
    // building charges no interest.
    fixDate(QDateTime(QDate(2024, 3, 2), QTime(14, 5, 9)));
    PREPARE(t, backend);
    Settings::write(QStringLiteral("/MailPrinter/Mode"), QString::fromLatin1(c.mailMode));
    for (const Entry& e : c.entries)
        QVERIFY(addEntry(t.db(), e));
    // Switches the current account, in the last case to 42, which has Journal rows but no Clients
    // row.
    utils->setDetails(c.account);

    // buildStatement returns the document as XML text. It must match the golden file and also
    // parse, so its tail figures are checked apart from the golden comparison.
    const QString xml = utils->buildStatement(c.mode, c.handedOver);
    QVERIFY(matchesGolden(QString::fromLatin1(c.name) + QStringLiteral(".xml"), xml));
    QDomDocument doc;
    QVERIFY(doc.setContent(xml));
    const QDomElement tail = doc.documentElement().firstChildElement(QStringLiteral("tail"));
    QStringList figures;
    for (const char* name : {"total", "current", "day120", "day90", "day60", "day30"})
        figures << tail.attribute(QLatin1String(name));
    // Only the first case seeded an 'IA' row, and it must come back unchanged with an empty
    // status.
    QCOMPARE(figures.join(QLatin1Char('|')), QString::fromLatin1(c.tail));
    // Building writes nothing.
    QCOMPARE(charges(t.db(), c.account),
             index == 0 ? QStringList{QStringLiteral("2024-02-29|12.34|0|")} : QStringList());
}

// With a rate set, merely viewing the statement charges the month's interest first, so the statement
// shows it; viewing never asks about the hand-over limit and never marks a bad debt.
void TestStatements::viewingChargesInterestFirst()
{
    QFETCH(Backend, backend);
    // Rate 2 with a 30-day hand-over limit. The invoice of 2024-04-10 is 35 days old today, past
    // the limit, yet viewing must not ask.
    PREPARE(t, backend, 2, 30);
    // Overdue at the month end and a month old today.
    QVERIFY(addEntry(t.db(), {kClient, "I", "2024-04-10", 1000, 1, 0}));

    ScriptedPrompts prompts;
    QStringList shown;
    QString total;
    // The callback reads the document while the preview is open, then clicks pushButton4 and
    // returns the dialog's result.
    prompts.expectDialog(QStringLiteral("DocPrintGui"), [&](QDialog* d) {
        shown = items();
        total = part("tail").attribute(QStringLiteral("total"));
        button(d, QStringLiteral("pushButton4"))->click();
        return d->result();
    });
    // Mode 0 is viewing.
    utils->processStatement(0);
    // The 1000 × 2 % = 20.00 charge, posted before the document is built, appears as the line "IA
    // 0", and the total of 1,020.00 includes it.
    QCOMPARE(shown, (QStringList{QStringLiteral("Balance B/F=1,000.00"), QStringLiteral("I  1=1,000.00"),
                                 QStringLiteral("IA  0=20.00")}));
    QCOMPARE(total, QStringLiteral("1,020.00"));
    // The charge is posted dated at the month's end with status "C", the same as one from
    // processInterest.
    QCOMPARE(charges(t.db(), kClient), QStringList{QStringLiteral("2024-05-31|20.00|0|C")});
    QCOMPARE(badDebt(t.db(), kClient), QString());
}

// No client chosen: only the warning; no interest is charged.
void TestStatements::noClientChosen()
{
    QFETCH(Backend, backend);
    PREPARE(t, backend, 2);
    QVERIFY(addEntry(t.db(), {kClient, "I", "2024-01-15", 1000, 1, 0}));
    // -1 stands for no client; the old invoice and rate 2 would otherwise lead to an interest
    // charge.
    utils->accountNumber = -1;
    ScriptedPrompts prompts;
    prompts.expect(Prompt::Kind::Warning, QStringLiteral("Kelvarin Error"),
                   QStringLiteral("You have not selected a valid client."));
    // Mode 1, printing, still stops at the warning.
    utils->processStatement(1);
    QCOMPARE(interestRows(t.db(), kClient), QStringList());
    QCOMPARE(charges(t.db(), kClient), QStringList());
}

// Rows cross the mode, the invoice's age and whether it was paid. Today is 2024-05-15, so
// 2024-02-05 is 100 days back and 2024-02-20 is 85, against the 90-day limit. "&Yes" skips the
// statement and "&No" prints it with the hand-over footer; either answer marks BadDebt "Y".
void TestStatements::handOverCheck_data()
{
    QTest::addColumn<Backend>("backend");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("invoiceDate"); // an invoice of 200; the limit is 90 days (2024-02-15)
    QTest::addColumn<bool>("paid");
    QTest::addColumn<QString>("answer");  // the hand-over question's; empty: no question
    QTest::addColumn<QString>("outcome"); // "printed", "preview" or "skipped"
    QTest::addColumn<QString>("handed");  // the tail's hand-over footer
    QTest::addColumn<QString>("mark");    // Clients.BadDebt afterwards
    // The hand-over footer text that prepare wrote into SysInfo.
    const QString footer = QStringLiteral("This account has been handed over");
    for (const Backend b : {Backend::Sqlite, Backend::MariaDb, Backend::PostgreSql}) {
        const QByteArray n = TestDatabase::backendName(b).toLatin1() + ": ";
        QTest::newRow((n + "100 days, print: skipped").constData()) << b << 1 << "2024-02-05" << false << "&Yes"
                                                                    << "skipped" << QString() << "Y";
        QTest::newRow((n + "100 days, print anyway: hand-over footer").constData())
            << b << 1 << "2024-02-05" << false << "&No"
            << "printed" << footer << "Y";
        QTest::newRow((n + "100 days, e-mail: skipped").constData()) << b << 2 << "2024-02-05" << false << "&Yes"
                                                                     << "skipped" << QString() << "Y";
        // Within the limit, or paid off, the question is not asked and nothing is marked.
        QTest::newRow((n + "85 days: within the limit").constData())
            << b << 1 << "2024-02-20" << false << QString() << "printed" << QString() << QString();
        QTest::newRow((n + "100 days but paid").constData())
            << b << 1 << "2024-02-05" << true << QString() << "printed" << QString() << QString();
        // Viewing opens the preview dialog and neither asks nor marks, even past the limit.
        QTest::newRow((n + "100 days, viewed: never asks").constData())
            << b << 0 << "2024-02-05" << false << QString() << "preview" << QString() << QString();
    }
}

void TestStatements::handOverCheck()
{
    QFETCH(Backend, backend);
    QFETCH(int, mode);
    QFETCH(QString, invoiceDate);
    QFETCH(bool, paid);
    QFETCH(QString, answer);
    QFETCH(QString, outcome);
    QFETCH(QString, handed);
    QFETCH(QString, mark);
    // Rate 0, so no interest is charged and the 200 invoice alone decides the check.
    PREPARE(t, backend, 0, 90);
    const QByteArray date = invoiceDate.toLatin1();
    QVERIFY(addEntry(t.db(), {kClient, "I", date.constData(), 200, 1, 0}));
    if (paid)
        QVERIFY(addEntry(t.db(), {kClient, "R", "2024-05-01", -200, 2, 0}));
    // The statement printer writes to a PDF in a temporary folder, so "printed" can be checked by
    // the file having content.
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("statement.pdf"));
    utils->docPrint->mailPrinter->setOutputFileName(pdf);
    // Clearing the root element means that a null tail afterwards shows no statement was built in
    // this call.
    utils->docPrint->rootElement = QDomElement();

    ScriptedPrompts prompts;
    // The question and its exact text are expected only in rows that give an answer; the other
    // rows script no question.
    if (!answer.isEmpty())
        prompts
            .expect(Prompt::Kind::Question, QStringLiteral("Mail Statements"),
                    QStringLiteral("Account #57 is past the 90 day limit\nThis account should have been handed over\n"
                                   "Would you like to skip the printing of its statment ?"))
            .press(answer);
    // Only the viewing row opens the preview dialog, which the callback closes through
    // pushButton4.
    if (outcome == QLatin1String("preview")) {
        prompts.expectDialog(QStringLiteral("DocPrintGui"), [](QDialog* d) {
            button(d, QStringLiteral("pushButton4"))->click();
            return d->result();
        });
    }
    utils->processStatement(mode);

    // A non-empty PDF appears only when the statement is printed, and only a skip leaves no
    // document at all.
    QCOMPARE(QFileInfo(pdf).size() > 0, outcome == QLatin1String("printed"));
    QCOMPARE(part("tail").isNull(), outcome == QLatin1String("skipped"));
    // A null tail after a skip yields an empty attribute, which matches the empty `handed` of
    // those rows.
    QCOMPARE(part("tail").attribute(QStringLiteral("handed")), handed);
    QCOMPARE(badDebt(t.db(), kClient), mark);
}

// A query that fails shows the database-error box and no statement.
void TestStatements::databaseErrorBuildsNoStatement()
{
    QFETCH(Backend, backend);
    PREPARE(t, backend);
    // Without the Clients table, the statement's query fails.
    QVERIFY(ddl(t.db(), QStringLiteral("DROP TABLE Clients")));
    ScriptedPrompts prompts;
    // The warning text must name the table, so the database error reaches the user; no preview
    // dialog is scripted.
    prompts.expect(Prompt::Kind::Warning).textContains(QStringLiteral("Clients"));
    utils->processStatement(0);
}

// ---------------------------------------------------------------------------------------------------
// The statement run

namespace {

// Clients in name order Able (owes 250), Baker (1.01), Cole (exactly 1.00), Dunn (nothing), besides
// the sample clients, who owe nothing.
bool addRunClients(const QSqlDatabase& db, const QString& mailDomain)
{
    // Listed neither in name order nor with account numbers in name order, so the run's order can
    // only come from the names. Each mail address is the lowercase name at `mailDomain`.
    const struct {
        int account;
        const char* name;
        double owes;
    } clients[] = {{71, "Dunn", 0}, {72, "Baker", 1.01}, {73, "Able", 250}, {74, "Cole", 1}};
    for (const auto& c : clients) {
        const QString name = QString::fromLatin1(c.name);
        if (!addClient(db, c.account, name, name.toLower() + QLatin1Char('@') + mailDomain))
            return false;
        // Each debt is one invoice dated 2024-05-02 whose MyNumber is the account number; Dunn
        // gets none here.
        if (c.owes != 0 && !addEntry(db, {c.account, "I", "2024-05-02", c.owes, c.account, 0}))
            return false;
    }
    // Dunn has paid what was owed.
    return addEntry(db, {71, "I", "2024-05-01", 80, 1, 0}) && addEntry(db, {71, "R", "2024-05-03", -80, 2, 0});
}

// Scripts the two questions every run opens with: the confirmation, answered "&Yes", then the mode
// choice, answered with `mode`, such as "Pre&view" or "&Email".
void expectRunStart(ScriptedPrompts& prompts, const QString& mode)
{
    prompts
        .expect(Prompt::Kind::Question, QStringLiteral("Mail Statements"),
                QStringLiteral("Confirm that you wish to print statements for mailing\nThis may take a few minutes"))
        .press(QStringLiteral("&Yes"));
    prompts
        .expect(Prompt::Kind::Question, QStringLiteral("Kelvarin - Mail Statements"),
                QStringLiteral("Please select the mode for statements"))
        .press(mode);
}

} // namespace

// A run that is not confirmed does nothing; a previewed run shows the statement of every client who
// owes more than 1.00, in name order, and is logged.
void TestStatements::statementRun()
{
    QFETCH(Backend, backend);
    // Turned on so that the run writes to the Actions table checked at the end.
    Settings::write(QStringLiteral("/Global/LogActions"), true);
    PREPARE(t, backend, 0, 90);
    // The host goes into the logged Who, upper-cased together with the user: "SAM : TILL1".
    utils->host = QStringLiteral("till1");
    QVERIFY(addRunClients(t.db(), QStringLiteral("run.test")));
    // The client 57 owes 30 dated today.
    QVERIFY(addEntry(t.db(), {kClient, "I", "2024-05-15", 30, 9, 0}));

    {
        // This first run is refused at the confirmation. It only reports the cancellation and, as
        // the log check shows, writes no Actions row.
        ScriptedPrompts prompts;
        prompts.expect(Prompt::Kind::Question, QStringLiteral("Mail Statements")).press(QStringLiteral("&No"));
        prompts.expect(Prompt::Kind::Information, QStringLiteral("Mail Statements"),
                       QStringLiteral("Operation cancelled"));
        utils->mailStatements();
    }

    QStringList shown;
    {
        ScriptedPrompts prompts;
        expectRunStart(prompts, QStringLiteral("Pre&view"));
        // Three previews: Able (250), Baker (1.01) and client 57 (30). Cole at exactly 1.00 and
        // Dunn at nothing get none. Each callback records the head's acc and auto attributes.
        for (int i = 0; i < 3; ++i) {
            prompts.expectDialog(QStringLiteral("DocPrintGui"), [&shown](QDialog* d) {
                shown << part("head").attribute(QStringLiteral("acc")) + QLatin1Char(' ') +
                             part("head").attribute(QStringLiteral("auto"));
                button(d, QStringLiteral("pushButton4"))->click();
                return d->result();
            });
        }
        prompts.expect(Prompt::Kind::Information, QStringLiteral("Mail Statements"),
                       QStringLiteral("Operation completed"));
        utils->mailStatements();
    }
    // The order is by name: Able, Baker, then O'Brien & Sons.
    QCOMPARE(shown, (QStringList{QStringLiteral("73 no"), QStringLiteral("72 no"), QStringLiteral("57 no")}));

    QSqlQuery q(t.db());
    QVERIFY(q.exec(QStringLiteral("SELECT Action, Info, Who, Status FROM Actions")));
    QStringList log;
    while (q.next())
        log << QStringList{q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), Sql::code(q.value(3))}
                   .join(QLatin1Char('|'));
    // A single row, for the previewed run only.
    QCOMPARE(log, QStringList{QStringLiteral("MAIL STATEMENTS|PREVIEW|SAM : TILL1|0")});
}

// A run whose balances cannot be read (the journal is gone) says so once and ends there: no statement is
// made from a balance it could not read, and the run does not report "Operation completed".
void TestStatements::statementRunStopsAtAnUnreadBalance()
{
    QFETCH(Backend, backend);
    PREPARE(t, backend, 0, 90);
    QVERIFY(addRunClients(t.db(), QStringLiteral("run.test")));
    // Dropping the journal makes every balance unreadable; JournalBalance is dropped too where the
    // schema has one that can be read.
    QVERIFY(ddl(t.db(), QStringLiteral("DROP TABLE Journal")));
    if (TestSql::readable(t.db(), QStringLiteral("JournalBalance")))
        QVERIFY(ddl(t.db(), QStringLiteral("DROP TABLE JournalBalance")));

    ScriptedPrompts prompts;
    expectRunStart(prompts, QStringLiteral("Pre&view"));
    prompts.expect(Prompt::Kind::Warning).textContains(QStringLiteral("Journal"));
    utils->mailStatements();
    // Every scripted prompt was used and no others were raised: the two opening questions and one
    // warning, with no "Operation completed".
    QCOMPARE(prompts.pending(), 0);
    QCOMPARE(prompts.seen().size(), 3);
}

// The e-mail run through a real mail server: one message to each client who owes more than 1.00 and
// none to the rest.
void TestStatements::statementRunMailsThroughServer()
{
    QFETCH(Backend, backend);
    // Host, port and maildir come from the environment. When any is missing the test is skipped,
    // or failed when KELVARIN_REQUIRE_BACKENDS is set.
    const QString host = qEnvironmentVariable("TEST_SMTP_HOST");
    const QString port = qEnvironmentVariable("TEST_SMTP_PORT");
    const QString maildir = qEnvironmentVariable("TEST_SMTP_MAILDIR");
    if (host.isEmpty() || port.isEmpty() || maildir.isEmpty()) {
        const char* why = "SMTP: TEST_SMTP_HOST, TEST_SMTP_PORT and TEST_SMTP_MAILDIR are not all set "
                          "(scripts/with-test-servers sets them)";
        if (!qEnvironmentVariableIsEmpty("KELVARIN_REQUIRE_BACKENDS"))
            QFAIL(why);
        QSKIP(why);
    }
    Settings::write(QStringLiteral("/Global/SmtpServer"), host);
    Settings::write(QStringLiteral("/Global/SmtpPort"), port.toInt());
    Settings::write(QStringLiteral("/Global/FromEmail"), QStringLiteral("accounts@harbour.test"));
    PREPARE(t, backend, 0, 90);
    // A mark only this run's messages carry, in the subject ("statement - " and the first address line).
    const QString token = QUuid::createUuid().toString(QUuid::WithoutBraces);
    // Overrides the first address line after prepare has loaded it, so the subject of this run's
    // messages carries the token.
    utils->aline1 = QStringLiteral("Harbour ") + token;
    // A domain taken from the token, so only this run's recipients match, even when the mailbox
    // holds older messages.
    const QString domain = token.left(8) + QStringLiteral(".test");
    QVERIFY(addRunClients(t.db(), domain));

    ScriptedPrompts prompts;
    expectRunStart(prompts, QStringLiteral("&Email"));
    prompts.expect(Prompt::Kind::Information, QStringLiteral("Mail Statements"), QStringLiteral("Operation completed"));
    utils->mailStatements();

    // Each message carrying the mark, by its recipient.
    const auto received = [&] {
        QStringList to;
        // Delivered messages are read from the maildir's "new" folder, one file each.
        const QDir inbox(maildir + QStringLiteral("/new"));
        for (const QFileInfo& f : inbox.entryInfoList(QDir::Files)) {
            QFile file(f.filePath());
            if (!file.open(QIODevice::ReadOnly))
                continue;
            const QByteArray message = file.readAll();
            // Messages without this run's subject are ignored, whatever their recipients.
            if (!message.contains(QByteArray("Subject: statement - Harbour ") + token.toLatin1()))
                continue;
            // A message counts once for each listed name whose address at this run's domain it
            // contains.
            for (const char* name : {"able", "baker", "cole", "dunn", "obrien"}) {
                if (message.contains(QByteArray(name) + '@' + domain.toLatin1()))
                    to << QLatin1String(name);
            }
        }
        // Sorted, so the order in which the files are listed does not matter.
        to.sort();
        return to;
    };
    const QStringList expected{QStringLiteral("able"), QStringLiteral("baker")};
    // Waits up to 10 seconds for delivery, then 300 ms more, and compares again, so a message to
    // Cole, Dunn or anyone else arriving just after Able's and Baker's still fails the test.
    QTRY_COMPARE_WITH_TIMEOUT(received(), expected, 10000);
    QTest::qWait(300);
    QCOMPARE(received(), expected);
}

// ---------------------------------------------------------------------------------------------------
// The English templates

void TestStatements::templatesShowEveryAttribute_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("heading"); // a text only the statement templates have
    // A page is checked through previewText, and both slip widths through slipText.
    QTest::newRow("page") << "page"
                          << "Statement to";
    QTest::newRow("slip") << "slip"
                          << "STATEMENT No.";
    QTest::newRow("slip40") << "slip40"
                            << "STATEMENT No.";
}

// Every value a statement carries reaches the page and both slips (the engine's own instructions
// aside: printer, auto, and the logo, which only a page shows).
void TestStatements::templatesShowEveryAttribute()
{
    QFETCH(QString, mode);
    QFETCH(QString, heading);
    // No database is opened; this test needs only a Utility with its DocPrint, which cleanup
    // deletes.
    utils = new Utility;
    Settings::write(QStringLiteral("/MailPrinter/Mode"), mode);

    // The 19 head attributes; "logo" is the 19th, so its mark is "h19".
    const QStringList head = {"number", "date",   "acc",       "client",    "postal", "shipping", "phone",
                              "cell",   "email",  "aline1",    "aline2",    "aline3", "aline4",   "aline5",
                              "aline6", "aline7", "printtime", "printdate", "logo"};
    const QStringList item = {"description", "date", "amount"};
    const QStringList tail = {"total", "current",    "day120",     "day90",      "day60",
                              "day30", "statefoot1", "statefoot2", "statefoot3", "handed"};
    QStringList marks;
    // Builds one element in which every named attribute gets a distinct mark, such as "h01", "i03"
    // or "t10", collected in `marks`. `extra` adds attributes that get no mark.
    auto element = [&marks](const char* tag, const QString& prefix, const QStringList& names, const QString& extra) {
        QString e = QStringLiteral("<%1 %2").arg(QLatin1String(tag), extra);
        for (int i = 0; i < names.size(); ++i) {
            // Two digits keep marks from containing one another: "h1" would be found inside "h10"
            // to "h19", while "h01" is not.
            const QString mark = prefix + QStringLiteral("%1").arg(i + 1, 2, 10, QLatin1Char('0'));
            e += QStringLiteral(" %1=\"%2\"").arg(names.at(i), mark);
            marks << mark;
        }
        return e + QStringLiteral("/>");
    };
    QString xml =
        QStringLiteral("<ondrema>") +
        element("head", QStringLiteral("h"), head, QStringLiteral("type=\"statement\" printer=\"Mail\" auto=\"no\"")) +
        element("item", QStringLiteral("i"), item, QString()) + element("tail", QStringLiteral("t"), tail, QString()) +
        QStringLiteral("</ondrema>");
    // Slips are not expected to show the logo value.
    if (mode != QLatin1String("page"))
        marks.removeAll(QStringLiteral("h19")); // the logo: a slip printer keeps its own

    // After parsing, a page is read through previewText() and a slip through slipText.
    utils->docPrint->parseXml(xml);
    const QString shown = mode == QLatin1String("page") ? utils->docPrint->previewText() : utils->docPrint->slipText;
    QVERIFY2(shown.contains(heading), qPrintable(shown));
    QStringList missing;
    for (const QString& mark : marks) {
        if (!shown.contains(mark))
            missing << mark;
    }
    QVERIFY2(missing.isEmpty(), qPrintable(missing.join(QLatin1Char(' ')) + QLatin1Char('\n') + shown));
    // No "<!--$" sequence from a template may remain in the output.
    QVERIFY2(!shown.contains(QStringLiteral("<!--$")), qPrintable(shown));
}

// KELVARIN_TEST_MAIN supplies main for this class; the moc include provides the meta-object code
// for the Q_OBJECT class defined in this .cpp.
KELVARIN_TEST_MAIN(TestStatements)
#include "tst_statements.moc"
