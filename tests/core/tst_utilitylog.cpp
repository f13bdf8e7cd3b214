#include "TestDatabase.h"
#include "TestMain.h"
#include "TestSql.h"

#include "core/Platform.h"
#include "core/Settings.h"
#include "core/SqlDialect.h"
#include "core/Utility.h"
#include "till/PendingBill.h"

#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>

#include <sqlite3.h>

// The action log, the database-error box, account balances and the choice of the current account,
// on each of the three databases.
class TestUtilityLog : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void logActionWritesOneRow_data() { TestDatabase::addBackendRows(); }
    void logActionWritesOneRow();
    void logActionStoresTextAsItIs_data() { TestDatabase::addBackendRows(); }
    void logActionStoresTextAsItIs();
    void failedLogShowsTheErrorBox_data() { TestDatabase::addBackendRows(); }
    void failedLogShowsTheErrorBox();
    void showDBError_data() { TestDatabase::addBackendRows(); }
    void showDBError();
    void balances_data() { TestDatabase::addBackendRows(); }
    void balances();
    void balanceReadDoesNotGrowWithHistory_data() { TestDatabase::addBackendRows(); }
    void balanceReadDoesNotGrowWithHistory();
    void pendingBillReadDoesNotGrowWithHistory_data() { TestDatabase::addBackendRows(); }
    void pendingBillReadDoesNotGrowWithHistory();
    void balanceWithoutItsTriggersComesFromJournal_data() { TestDatabase::addBackendRows(); }
    void balanceWithoutItsTriggersComesFromJournal();
    void balanceOfAFailedQueryIsZero_data() { TestDatabase::addBackendRows(); }
    void balanceOfAFailedQueryIsZero();
    void accountFromTheUsersCashAccount_data() { TestDatabase::addBackendRows(); }
    void accountFromTheUsersCashAccount();
    void accountWithoutPersonelTable_data() { TestDatabase::addBackendRows(); }
    void accountWithoutPersonelTable();
    void cashAccountReadOncePerSession_data() { TestDatabase::addBackendRows(); }
    void cashAccountReadOncePerSession();

private:
    std::function<QDateTime()> m_clock;
};

namespace {

const QDateTime kNow(QDate(2026, 3, 14), QTime(9, 26, 53));

// Dates come back as a date-time from the servers and as text from SQLite.
QString stamp(const QVariant& value)
{
    if (value.metaType().id() == QMetaType::QDateTime)
        return value.toDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    return value.toString();
}

struct ActionRow {
    QString date, action, who, info, status;
};

QList<ActionRow> actionRows(const QSqlDatabase& db)
{
    QList<ActionRow> rows;
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("SELECT MyDate, Action, Who, Info, Status FROM Actions ORDER BY id")))
        return rows;
    while (q.next()) {
        rows.append({stamp(q.value(0)), q.value(1).toString(), q.value(2).toString(), q.value(3).toString(),
                     Sql::code(q.value(4))});
    }
    return rows;
}

bool addJournal(const QSqlDatabase& db, int account, const char* description, double amount, double rounding = 0,
                int number = 0)
{
    QSqlQuery q(db);
    return Sql::exec(q,
                     QStringLiteral("INSERT INTO Journal (AccountNumber, Description, Amount, Rounding, MyNumber) "
                                    "VALUES (:account, :description, :amount, :rounding, :number)"),
                     {{QStringLiteral("account"), account},
                      {QStringLiteral("description"), QString::fromLatin1(description)},
                      {QStringLiteral("amount"), amount},
                      {QStringLiteral("rounding"), rounding},
                      {QStringLiteral("number"), number}});
}

bool addPerson(const QSqlDatabase& db, const QString& name, const QString& code, int cashAccount)
{
    QSqlQuery q(db);
    return Sql::exec(q, QStringLiteral("INSERT INTO Personel (Name, Code, CashAcc) VALUES (:name, :code, :cash)"),
                     {{QStringLiteral("name"), name}, {QStringLiteral("code"), code}, {QStringLiteral("cash"), cashAccount}});
}

// The work the statements run on a connection do, as the database counts it: the rows MariaDB's
// handlers read, the rows PostgreSQL's scans return in the open transaction, the steps of SQLite's
// virtual machine. Comparable between two runs of the same statements on one connection.
class WorkCounter
{
public:
    explicit WorkCounter(const QSqlDatabase& db)
        : m_db(db)
    {
        if (DbConnection::family(db) == DbFamily::Sqlite)
            sqlite3_progress_handler(handle(), 1, &WorkCounter::step, &m_steps);
    }
    ~WorkCounter()
    {
        if (DbConnection::family(m_db) == DbFamily::Sqlite)
            sqlite3_progress_handler(handle(), 0, nullptr, nullptr);
    }
    WorkCounter(const WorkCounter&) = delete;
    WorkCounter& operator=(const WorkCounter&) = delete;

    // The work done so far.
    qint64 total()
    {
        QSqlQuery q(m_db);
        switch (DbConnection::family(m_db)) {
        case DbFamily::MySql:
            if (!q.exec(QStringLiteral("SHOW SESSION STATUS LIKE 'Handler_read%'")))
                return -1;
            {
                qint64 sum = 0;
                while (q.next())
                    sum += q.value(1).toLongLong();
                return sum;
            }
        case DbFamily::PostgreSql:
            // Rows returned by the scans of each table and index, this transaction's so far.
            if (!q.exec(QStringLiteral("SELECT COALESCE(SUM(pg_stat_get_xact_tuples_returned(c.oid)), 0) FROM pg_class c "
                                       "JOIN pg_namespace n ON n.oid = c.relnamespace WHERE n.nspname = current_schema()"))
                || !q.next())
                return -1;
            return q.value(0).toLongLong();
        default:
            return m_steps;
        }
    }

private:
    sqlite3* handle() const { return *static_cast<sqlite3* const*>(m_db.driver()->handle().constData()); }
    static int step(void* steps)
    {
        ++*static_cast<qint64*>(steps);
        return 0;
    }

    QSqlDatabase m_db;
    qint64 m_steps = 0;
};

} // namespace

// Money read from the three databases, compared to well below half a cent.
#define COMPARE_MONEY(actual, expected, what)                                                              \
    do {                                                                                                  \
        const double a_ = (actual);                                                                       \
        const double e_ = (expected);                                                                     \
        QVERIFY2(qAbs(a_ - e_) < 0.001, qPrintable(QStringLiteral("%1: %2, expected %3").arg(what).arg(a_).arg(e_))); \
    } while (false)

void TestUtilityLog::init()
{
    settings = Settings::open();
    m_clock = Platform::setClock([] { return kNow; });
}

void TestUtilityLog::cleanup()
{
    Platform::setClock(m_clock);
    while (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
    settings->clear();
    delete settings;
    settings = nullptr;
}

void TestUtilityLog::logActionWritesOneRow()
{
    QFETCH(Backend, backend);
    KELVARIN_OPEN_SCHEMA(t, backend, false);
    Utility u;
    u.host = QStringLiteral("till-2");

    // Logging switched off writes nothing.
    u.logAction(QStringLiteral("Sale line"), QStringLiteral("Coffee"), QStringLiteral("Anna"), '0');
    QCOMPARE(TestSql::count(t.db(), QStringLiteral("Actions")), 0);

    u.logActions = true;
    u.user = QStringLiteral("carla");
    u.waiter = QStringLiteral("Ben");
    u.logAction(QStringLiteral("Sale line"), QStringLiteral("Coffee x2"), QStringLiteral("Anna"), '0');
    u.logAction(QStringLiteral("Price change"), QStringLiteral("old 1.00 new 2.00"), QString(), '2');
    u.waiter.clear();
    u.logAction(QStringLiteral("Logout"), QString(), QString(), '1');
    // Before anyone logs in the user is "noone".
    Utility fresh;
    fresh.logActions = true;
    fresh.host = QStringLiteral("till-2");
    fresh.logAction(QStringLiteral("Start-up"), QStringLiteral("version 3"), QString(), '3');

    const QList<ActionRow> rows = actionRows(t.db());
    QCOMPARE(rows.size(), 4);
    const QString date = QStringLiteral("2026-03-14 09:26:53");
    const QList<ActionRow> expected = {
        {date, QStringLiteral("SALE LINE"), QStringLiteral("ANNA : TILL-2"), QStringLiteral("COFFEE X2"), QStringLiteral("0")},
        {date, QStringLiteral("PRICE CHANGE"), QStringLiteral("BEN : TILL-2"), QStringLiteral("OLD 1.00 NEW 2.00"), QStringLiteral("2")},
        {date, QStringLiteral("LOGOUT"), QStringLiteral("CARLA : TILL-2"), QString(), QStringLiteral("1")},
        {date, QStringLiteral("START-UP"), QStringLiteral("NOONE : TILL-2"), QStringLiteral("VERSION 3"), QStringLiteral("3")},
    };
    for (int i = 0; i < rows.size(); ++i) {
        QCOMPARE(rows.at(i).date, expected.at(i).date);
        QCOMPARE(rows.at(i).action, expected.at(i).action);
        QCOMPARE(rows.at(i).who, expected.at(i).who);
        QCOMPARE(rows.at(i).info, expected.at(i).info);
        QCOMPARE(rows.at(i).status, expected.at(i).status);
    }
}

// Values are bound: apostrophes, newlines and backslashes reach the table unchanged, only upper-cased.
void TestUtilityLog::logActionStoresTextAsItIs()
{
    QFETCH(Backend, backend);
    KELVARIN_OPEN_SCHEMA(t, backend, false);
    Utility u;
    u.logActions = true;
    u.host = QStringLiteral("till-2");
    u.logAction(QStringLiteral("Price change for O'Brien's"), QStringLiteral("old 1.00\nnew 2.00 c:\\till"),
                QStringLiteral("O'Neil"), '2');
    const QList<ActionRow> rows = actionRows(t.db());
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows.first().action, QStringLiteral("PRICE CHANGE FOR O'BRIEN'S"));
    QCOMPARE(rows.first().info, QStringLiteral("OLD 1.00\nNEW 2.00 C:\\TILL"));
    QCOMPARE(rows.first().who, QStringLiteral("O'NEIL : TILL-2"));
}

// The row is lost, the box says why, and the caller carries on.
void TestUtilityLog::failedLogShowsTheErrorBox()
{
    QFETCH(Backend, backend);
    KELVARIN_OPEN_SCHEMA(t, backend, false);
    QVERIFY(TestSql::ddl(t.db(), QStringLiteral("DROP TABLE Actions")));
    Utility u;
    u.logActions = true;
    u.host = QStringLiteral("till-2");
    ScriptedPrompts prompts;
    prompts.expect(Prompt::Kind::Warning)
        .textContains(QStringLiteral("\nINSERT INTO Actions (MyDate, Action, Who, Info, Status) VALUES ("));
    u.logAction(QStringLiteral("Sale line"), QStringLiteral("Coffee"), QString(), '0');
    QCOMPARE(prompts.pending(), 0);
    QCOMPARE(prompts.seen().size(), 1);
    QVERIFY(!prompts.seen().first().title.isEmpty()); // the driver's text
}

void TestUtilityLog::showDBError()
{
    QFETCH(Backend, backend);
    KELVARIN_OPEN_SCHEMA(t, backend, false);
    Utility u;

    // A query that worked: no box (the strict prompt handler fails on any), the wait cursor stays.
    QSqlQuery good(t.db());
    QVERIFY(good.exec(QStringLiteral("SELECT COUNT(*) FROM Actions")));
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QVERIFY(!u.showDBError(good));
    QVERIFY(QApplication::overrideCursor());

    // A failed one: one box with the driver's text as its title, the database's text and the
    // statement as its text; one level of wait cursor is taken down.
    const QString sql = QStringLiteral("SELECT Amount FROM NoSuchTable");
    QSqlQuery bad(t.db());
    QVERIFY(!bad.exec(sql));
    const QSqlError error = bad.lastError();
    QVERIFY(!error.driverText().isEmpty());
    QApplication::setOverrideCursor(Qt::WaitCursor);
    {
        ScriptedPrompts prompts;
        prompts.expect(Prompt::Kind::Warning, error.driverText(), error.databaseText() + QLatin1Char('\n') + sql);
        QVERIFY(u.showDBError(bad));
        QCOMPARE(prompts.pending(), 0);
        QCOMPARE(prompts.seen().size(), 1);
        QCOMPARE(prompts.seen().first().buttons, QStringList{QStringLiteral("OK")});
    }
    QVERIFY(QApplication::overrideCursor());
    QApplication::restoreOverrideCursor();
    QVERIFY(!QApplication::overrideCursor());
}

// One Journal per account, each showing one rule of what counts.
void TestUtilityLog::balances()
{
    QFETCH(Backend, backend);
    KELVARIN_OPEN_SCHEMA(t, backend, false);
    const QSqlDatabase db = t.db();
    // 10: only a quote and voided documents.
    QVERIFY(addJournal(db, 10, "Q", 50));
    QVERIFY(addJournal(db, 10, "VI", 100));
    QVERIFY(addJournal(db, 10, "VR", -30));
    // 11: an invoice paid in full.
    QVERIFY(addJournal(db, 11, "I", 100));
    QVERIFY(addJournal(db, 11, "R", -100));
    // 12: an invoice and interest on arrears.
    QVERIFY(addJournal(db, 12, "I", 100));
    QVERIFY(addJournal(db, 12, "IA", 5));
    // 13: an invoice with cash rounding taken off, and a refund.
    QVERIFY(addJournal(db, 13, "I", 100, 0.03));
    QVERIFY(addJournal(db, 13, "RF", -20));
    // 14: nothing.
    // 15 and 16: invoices by number; 16 has an invoice with the same number as one of 15's.
    QVERIFY(addJournal(db, 15, "I", 40, 0.02, 501));
    QVERIFY(addJournal(db, 15, "I", 60, 0, 502));
    QVERIFY(addJournal(db, 15, "Q", 30, 0, 503));
    QVERIFY(addJournal(db, 15, "R", -10, 0, 504));
    QVERIFY(addJournal(db, 15, "IA", 5, 0, 505));
    QVERIFY(addJournal(db, 16, "I", 70, 0, 501));

    Utility u;
    struct Case {
        int account;
        double withInterest;
        double withoutInterest;
    };
    const Case cases[] = {{10, 0, 0}, {11, 0, 0}, {12, 105, 100}, {13, 79.97, 79.97}, {14, 0, 0}, {15, 94.98, 89.98}};
    for (const Case& c : cases) {
        COMPARE_MONEY(u.getBalBF(c.account, true), c.withInterest, QStringLiteral("account %1 with interest").arg(c.account));
        COMPARE_MONEY(u.getBalBF(c.account, false), c.withoutInterest,
                      QStringLiteral("account %1 without interest").arg(c.account));
    }

    // Less the invoice's own amount after rounding; only an invoice of that account counts.
    COMPARE_MONEY(u.getBalBF(15, 501), 55.0, QStringLiteral("account 15 less invoice 501"));
    COMPARE_MONEY(u.getBalBF(16, 501), 0.0, QStringLiteral("account 16 less invoice 501"));
    COMPARE_MONEY(u.getBalBF(15, 503), 94.98, QStringLiteral("account 15 less quote 503"));
    COMPARE_MONEY(u.getBalBF(15, 999), 94.98, QStringLiteral("account 15 less a missing invoice"));
    COMPARE_MONEY(u.getBalBF(14, 501), 0.0, QStringLiteral("account 14 less another account's invoice"));
}

// A till reads the shared cash account's balance twice per sale: the read does the same work with a
// hundred times the history, whichever way the balance is asked for.
void TestUtilityLog::balanceReadDoesNotGrowWithHistory()
{
    QFETCH(Backend, backend);
    KELVARIN_OPEN_SCHEMA(t, backend, false);
    QSqlDatabase db = t.db();
    const auto addSales = [&db](int count) {
        QVERIFY(db.transaction());
        for (int i = 0; i < count; ++i)
            QVERIFY(addJournal(db, 1, i % 2 ? "R" : "I", i % 2 ? -10.5 : 10.5, 0, 1000 + i));
        QVERIFY(db.commit());
    };
    QVERIFY(addJournal(db, 2, "I", 7));
    QVERIFY(addJournal(db, 1, "IA", 2.5));
    addSales(20);

    Utility u;
    // The work of reading both balances; -1 when a read gives the wrong amount. PostgreSQL counts
    // the work of the open transaction.
    const auto work = [&]() -> qint64 {
        if (!db.transaction())
            return -1;
        WorkCounter counter(db);
        const qint64 before = counter.total();
        const bool right = qAbs(u.getBalBF(1, true) - 2.5) < 0.001 && qAbs(u.getBalBF(1, false)) < 0.001;
        const qint64 after = counter.total();
        db.rollback();
        return right && before >= 0 ? after - before : -1;
    };
    // The first reads find out what the database keeps and prepare the statements.
    QVERIFY(work() >= 0);
    const qint64 small = work();
    addSales(2000);
    const qint64 large = work();
    QVERIFY(small >= 0);
    // A read of every row of the account would add 2,000. PostgreSQL may find a few old versions of
    // the account's balance row that its clean-up has not yet removed; the others do the same work.
    QVERIFY2(large >= small && large - small < 100,
             qPrintable(QStringLiteral("work %1 with 20 past sales, %2 with 2020").arg(small).arg(large)));
}

// Before each sale the till looks for the waiter's pending bill on the account. With thousands of
// closed invoices on it, and the statistics a database keeps once it has been analysed, the read
// still visits the account's pending bills only.
void TestUtilityLog::pendingBillReadDoesNotGrowWithHistory()
{
    QFETCH(Backend, backend);
    KELVARIN_OPEN_SCHEMA(t, backend, false);
    QSqlDatabase db = t.db();
    int next = 1;
    const auto addInvoices = [&](int count, const char* status, const char* waiter) {
        QVERIFY(db.transaction());
        for (int i = 0; i < count; ++i, ++next)
            QVERIFY(TestSql::exec(db,
                                  QStringLiteral("INSERT INTO Invoice (MyNumber, AccountNumber, Status, Waiter) "
                                                 "VALUES (:n, 1, :status, :waiter)"),
                                  {{QStringLiteral("n"), next},
                                   {QStringLiteral("status"), QString::fromLatin1(status)},
                                   {QStringLiteral("waiter"), QString::fromLatin1(waiter)}}));
        QVERIFY(db.commit());
    };
    const auto analyse = [&] {
        QVERIFY(TestSql::ddl(db, backend == Backend::MariaDb ? QStringLiteral("ANALYZE TABLE Invoice")
                                                             : QStringLiteral("ANALYZE")));
    };
    // The database is analysed while every invoice is closed, as after a day-end; then BOB opens a bill.
    addInvoices(20, "C", "ANN");
    analyse();
    addInvoices(1, "P", "BOB");
    int bob = next - 1;
    const QString waiter = QStringLiteral("ANN");
    // The work of the reads of the pending bill; -1 when one finds the wrong bill.
    const auto work = [&]() -> qint64 {
        if (!db.transaction())
            return -1;
        WorkCounter counter(db);
        const qint64 before = counter.total();
        QSqlQuery q(db);
        int any = 0, own = -1;
        const bool right = pendingBill(q, 1, &any) && pendingBill(q, 1, &own, 0, &waiter) && any == bob && own == 0;
        const qint64 after = counter.total();
        db.rollback();
        return right && before >= 0 ? after - before : -1;
    };
    QVERIFY(work() >= 0);
    const qint64 small = work();
    QVERIFY(TestSql::exec(db, QStringLiteral("DELETE FROM Invoice WHERE Status = 'P'")));
    addInvoices(2000, "C", "ANN");
    analyse();
    addInvoices(1, "P", "BOB");
    bob = next - 1;
    const qint64 large = work();
    QVERIFY(small >= 0);
    QVERIFY2(large >= 0 && large - small < 100,
             qPrintable(QStringLiteral("work %1 with 20 closed invoices, %2 with 2020").arg(small).arg(large)));
}

// A database whose upgrade the server refused in part (MariaDB with its binary log on refuses a
// trigger to an account without the right) has balances that nothing keeps: they come from Journal.
void TestUtilityLog::balanceWithoutItsTriggersComesFromJournal()
{
    QFETCH(Backend, backend);
    KELVARIN_OPEN_SCHEMA(t, backend, false);
    const QSqlDatabase db = t.db();
    QVERIFY(addJournal(db, 12, "I", 100));
    QVERIFY(TestSql::ddl(db, QStringLiteral("DROP TRIGGER journalbalance_update")
                                 + (backend == Backend::PostgreSql ? QStringLiteral(" ON Journal") : QString())));
    QVERIFY(TestSql::exec(db, QStringLiteral("UPDATE Journal SET Amount = 80 WHERE AccountNumber = 12")));
    Utility u;
    COMPARE_MONEY(u.getBalBF(12, true), 80.0, QStringLiteral("account 12"));
}

// A failed read gives zero after its box: of the balances the database keeps, and of a database that
// keeps none (not upgraded yet), whose balances come from Journal.
void TestUtilityLog::balanceOfAFailedQueryIsZero()
{
    QFETCH(Backend, backend);
    KELVARIN_OPEN_SCHEMA(t, backend, false);
    QVERIFY(addJournal(t.db(), 12, "I", 100, 0, 501));
    {
        Utility u;
        QCOMPARE(u.getBalBF(12, true), 100.0);
        QVERIFY(TestSql::ddl(t.db(), QStringLiteral("DROP TABLE JournalBalance")));
        ScriptedPrompts prompts;
        prompts.expect(Prompt::Kind::Warning).textContains(QStringLiteral("FROM JournalBalance WHERE AccountNumber"));
        QCOMPARE(u.getBalBF(12, true), 0.0);
        QCOMPARE(prompts.pending(), 0);
    }
    QVERIFY(TestSql::ddl(t.db(), QStringLiteral("DROP TABLE Journal")));
    Utility u;
    ScriptedPrompts prompts;
    prompts.expect(Prompt::Kind::Warning).textContains(QStringLiteral("FROM Journal WHERE AccountNumber"));
    QCOMPARE(u.getBalBF(12, true), 0.0);
    // By invoice: both statements fail, each with its box.
    prompts.expect(Prompt::Kind::Warning).textContains(QStringLiteral("FROM Journal WHERE AccountNumber"));
    prompts.expect(Prompt::Kind::Warning).textContains(QStringLiteral("SELECT Amount,Rounding FROM Journal"));
    QCOMPARE(u.getBalBF(12, 501), 0.0);
    QCOMPARE(prompts.pending(), 0);
}

// The user's name is matched without regard to case on every database: a name stored in lower or mixed
// case finds its row as one stored in capitals does, and of two names differing only in case the one
// spelled as the user's is taken.
void TestUtilityLog::accountFromTheUsersCashAccount()
{
    QFETCH(Backend, backend);
    KELVARIN_OPEN_SCHEMA(t, backend, false);
    QVERIFY(addPerson(t.db(), QStringLiteral("ANNA"), QStringLiteral("1001"), 12));
    QVERIFY(addPerson(t.db(), QStringLiteral("bert"), QStringLiteral("1002"), 13));
    QVERIFY(addPerson(t.db(), QStringLiteral("O'NEIL"), QStringLiteral("1003"), 21));
    QVERIFY(addPerson(t.db(), QStringLiteral("DEE"), QStringLiteral("1004"), 8));
    QVERIFY(addPerson(t.db(), QStringLiteral("Dee"), QStringLiteral("1005"), 7));
    QVERIFY(addPerson(t.db(), QStringLiteral("Eve "), QStringLiteral("1007"), 15));

    Utility u;
    // Any other account is taken as it is, negative ones too.
    for (int account : {7, -3, 2}) {
        u.setDetails(account);
        QCOMPARE(u.accountNumber, account);
    }

    struct Case {
        const char* name;
        const char* user;
        int before;
        int given;
        int after;
    };
    const Case cases[] = {
        {"user's cash account", "anna", -1, 0, 12},
        {"1 looks up too", "anna", 7, 1, 12},
        {"apostrophe in the name", "o'neil", 7, 0, 21},
        {"no row keeps 0", "zed", 7, 0, 0},
        {"no row keeps 1", "zed", 7, 1, 1},
        {"cash account already chosen", "anna", 1, 0, 1},
        {"name stored in lower case", "bert", 7, 0, 13},
        {"name stored in mixed case", "Dee", 7, 0, 7},
        {"twin in capitals", "DEE", 7, 0, 8},
        {"trailing blank counts", "eve", 7, 0, 0},
    };
    for (const Case& c : cases) {
        u.user = QString::fromLatin1(c.user);
        u.accountNumber = c.before;
        u.setDetails(c.given);
        QVERIFY2(u.accountNumber == c.after,
                 qPrintable(QStringLiteral("%1: %2, expected %3").arg(QLatin1String(c.name)).arg(u.accountNumber).arg(c.after)));
    }

    const QList<QPair<QString, int>> cash = {{QStringLiteral("anna"), 12},
                                             {QStringLiteral("o'neil"), 21},
                                             {QStringLiteral("zed"), 1},
                                             {QStringLiteral("noone"), 1},
                                             {QStringLiteral("bert"), 13},
                                             {QStringLiteral("Dee"), 7},
                                             {QStringLiteral("DEE"), 8},
                                             {QStringLiteral("Eve "), 15}};
    for (const auto& [user, account] : cash) {
        u.user = user;
        QVERIFY2(u.getCashAccountNumber() == account, qPrintable(user));
    }
}

// Without the table every lookup fails: the box, and the cash account 1. Accounts that need no
// lookup show no box.
void TestUtilityLog::accountWithoutPersonelTable()
{
    QFETCH(Backend, backend);
    KELVARIN_OPEN_SCHEMA(t, backend, false);
    QVERIFY(TestSql::ddl(t.db(), QStringLiteral("DROP TABLE Personel")));
    Utility u;
    u.user = QStringLiteral("anna");
    u.setDetails(7);
    QCOMPARE(u.accountNumber, 7);

    ScriptedPrompts prompts;
    prompts.expect(Prompt::Kind::Warning).textContains(QStringLiteral("SELECT Name,CashAcc FROM Personel"));
    u.setDetails(0);
    QCOMPARE(u.accountNumber, 1);
    QCOMPARE(prompts.pending(), 0);

    u.setDetails(0); // already 1: no lookup, no box
    QCOMPARE(u.accountNumber, 1);

    prompts.expect(Prompt::Kind::Warning).textContains(QStringLiteral("SELECT Name,CashAcc FROM Personel"));
    QCOMPARE(u.getCashAccountNumber(), 1);
    QCOMPARE(prompts.pending(), 0);
}

// The user's cash account is read once: a change made meanwhile (here by another station) is seen once
// the business details are loaded again, as after the preferences are saved. Another user's account
// is that user's own.
void TestUtilityLog::cashAccountReadOncePerSession()
{
    QFETCH(Backend, backend);
    KELVARIN_OPEN_SCHEMA(t, backend, false);
    QVERIFY(addPerson(t.db(), QStringLiteral("ANNA"), QStringLiteral("1001"), 12));
    QVERIFY(addPerson(t.db(), QStringLiteral("CARL"), QStringLiteral("1002"), 14));
    QString error;
    QVERIFY2(t.openAnother(QStringLiteral("station2"), &error), qPrintable(error));
    Utility u;
    u.user = QStringLiteral("anna");
    QCOMPARE(u.getCashAccountNumber(), 12);
    QVERIFY(TestSql::exec(QSqlDatabase::database(QStringLiteral("station2")),
                          QStringLiteral("UPDATE Personel SET CashAcc=30 WHERE Name='ANNA'")));
    QCOMPARE(u.getCashAccountNumber(), 12);
    u.accountNumber = 7;
    u.setDetails(0);
    QCOMPARE(u.accountNumber, 12);
    u.user = QStringLiteral("carl");
    QCOMPARE(u.getCashAccountNumber(), 14);
    u.user = QStringLiteral("anna");
    QVERIFY(u.initClass(false));
    QCOMPARE(u.getCashAccountNumber(), 30);
}

KELVARIN_TEST_MAIN(TestUtilityLog)
#include "tst_utilitylog.moc"
