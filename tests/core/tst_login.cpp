/*
 * Checks Utility::validateLoginId on SQLite, MariaDB and PostgreSQL. Each test opens a schema with
 * sample rows, adds Personel rows holding hashed codes, and builds a Station, which is a Utility
 * with a host name and action logging turned on. ScriptedPrompts answers the keypad and message
 * boxes in a fixed order. After the login call, the test checks the user name, the Actions log,
 * the Login session rows and the Settings values it wrote. init and cleanup fake the host name
 * lookup and reset the settings, so every case starts the same. The race test opens a second
 * connection so that two Utility objects act as separate stations.
 */
#include "TestDatabase.h"
#include "TestMain.h"
#include "TestSql.h"

#include "core/LoginCode.h"
#include "core/Platform.h"
#include "core/Settings.h"
#include "core/SqlDialect.h"
#include "core/Utility.h"

#include <QDialog>
#include <QLineEdit>
#include <QSqlQuery>

// The login check on every database: the outcomes for each kind of code, the session rows that keep a
// person on one station, the recovery of a crashed session, and two stations racing for one person.
class TestLogin : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A fresh Settings store and a host lookup that returns till1 for every test. The host appears
    // in log rows as " : TILL1".
    void init();
    // Clears the lookup and the stored settings so that initials and cash accounts written by one
    // case are not seen by the next.
    void cleanup();
    void outcomes_data();
    void outcomes();
    // The backend rows run each of these tests once per database.
    void personRunningElsewhereIsRefused_data() { TestDatabase::addBackendRows(); }
    void personRunningElsewhereIsRefused();
    void crashedSessionHereCanBeRecovered_data() { TestDatabase::addBackendRows(); }
    void crashedSessionHereCanBeRecovered();
    void twoStationsLoggingInOnePerson_data() { TestDatabase::addBackendRows(); }
    void twoStationsLoggingInOnePerson();
};

namespace {

using TestSql::rows;

// kHere is what the faked lookup returns. kThere is the other station's host.
const QString kHere = QStringLiteral("till1");
const QString kThere = QStringLiteral("till2");

// Code is stored as LoginCode::hash of the typed code, never the code itself, and goes in through
// bound values.
void addPerson(const QSqlDatabase& db, const QString& name, const QString& code, const QString& sp, int cashAcc)
{
    QSqlQuery q(db);
    QVERIFY2(Sql::exec(q, QStringLiteral("INSERT INTO Personel (Name, SP, Code, CashAcc) VALUES (:n, :sp, :c, :acc)"),
                       {{QStringLiteral("n"), name},
                        {QStringLiteral("sp"), sp},
                        {QStringLiteral("c"), LoginCode::hash(code)},
                        {QStringLiteral("acc"), cashAcc}}),
             "person added");
}

// Each row comes back with its columns joined by '|', as the expected lists show. Ordering by id
// keeps the log in the order it was written.
QStringList logRows(const QSqlDatabase& db)
{
    return rows(db, QStringLiteral("SELECT Action, Who, Info, Status FROM Actions ORDER BY id"));
}

// The fixture of every test: the sample rows, Sam (code 1234, cash account 2 = "Table 1") and Ann
// (code 5678, a cash account without a client row), a station named till1 with logging on.
struct Station {
    Utility u;
    // An empty connection name is the default connection. The second station passes its own so
    // that it can work apart from the first.
    explicit Station(const QString& host, const QString& connection = {})
    {
        u.connectionName = connection;
        u.host = host;
        u.logActions = true;
    }
};

} // namespace

void TestLogin::init()
{
    settings = Settings::open();
    Platform::setHostNameLookup([] { return kHere; });
}

void TestLogin::cleanup()
{
    Platform::setHostNameLookup({});
    settings->clear();
    delete settings;
    settings = nullptr;
}

void TestLogin::outcomes_data()
{
    QTest::addColumn<Backend>("backend");
    QTest::addColumn<QString>("code");
    QTest::addColumn<bool>("escape");
    QTest::addColumn<bool>("loggedIn");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QStringList>("log");
    QTest::addColumn<QStringList>("sessions");
    QTest::addColumn<QString>("initials");

    // The upper-cased host that login adds to every action.
    const QString here = QStringLiteral(" : TILL1");
    for (Backend b : {Backend::Sqlite, Backend::MariaDb, Backend::PostgreSql}) {
        const QByteArray n = TestDatabase::backendName(b).toLatin1() + ": ";
        // A blank code logs a FAILED row with status 2, writes no session and leaves the user as
        // "noone".
        QTest::newRow((n + "blank code").constData()) << b << QString() << false << false << "noone"
                                        << QStringList{QStringLiteral("LOGIN|FAILED") + here + "|CANCEL OR BLANK ID|2"}
                                        << QStringList() << "";
        // A code matching nobody fails without writing any log row.
        QTest::newRow((n + "nobody's code").constData()) << b << "9999" << false << false << "noone" << QStringList() << QStringList()
                                           << "";
        // The quoted text is hashed like any other code, so it matches no row and leaves no trace.
        QTest::newRow((n + "a code breaking out of its quotes").constData())
            << b << "1' OR '1'='1" << false << false << "noone" << QStringList() << QStringList() << "";
        // Success logs status 0 with empty info, writes one session row for this host, and stores
        // the SP value as the initials.
        QTest::newRow((n + "the person").constData())
            << b << "1234" << false << true << "Sam" << QStringList{QStringLiteral("LOGIN|SAM") + here + "||0"}
            << QStringList{QStringLiteral("Sam|till1")} << "SM";
        // Escape rejects the keypad, but the typed digits are kept and still checked.
        QTest::newRow((n + "Escape after typing proceeds").constData())
            << b << "1234" << true << true << "Sam" << QStringList{QStringLiteral("LOGIN|SAM") + here + "||0"}
            << QStringList{QStringLiteral("Sam|till1")} << "SM";
        // Cash account 99 has no client row, so Ann logs in without a CashAcc setting being
        // written.
        QTest::newRow((n + "cash account without a client").constData())
            << b << "5678" << false << true << "Ann" << QStringList{QStringLiteral("LOGIN|ANN") + here + "||0"}
            << QStringList{QStringLiteral("Ann|till1")} << "AN";
        // Admin writes a log row but no session row, and leaves the initials as they were.
        QTest::newRow((n + "Admin keeps no session").constData())
            << b << "kqz" << false << true << "Admin" << QStringList{QStringLiteral("LOGIN|ADMIN") + here + "||0"}
            << QStringList() << "before";
    }
}

void TestLogin::outcomes()
{
    QFETCH(Backend, backend);
    QFETCH(QString, code);
    QFETCH(bool, escape);
    QFETCH(bool, loggedIn);
    QFETCH(QString, user);
    QFETCH(QStringList, log);
    QFETCH(QStringList, sessions);
    QFETCH(QString, initials);

    KELVARIN_OPEN_SCHEMA(t, backend, true);
    addPerson(t.db(), QStringLiteral("Sam"), QStringLiteral("1234"), QStringLiteral("SM"), 2);
    addPerson(t.db(), QStringLiteral("Ann"), QStringLiteral("5678"), QStringLiteral("AN"), 99);
    // Presetting the initials shows whether a login overwrote them.
    Settings::write(QStringLiteral("/Volatile/Initials"), QStringLiteral("before"));

    Station s(kHere);
    {
        ScriptedPrompts prompts;
        prompts.expectDialog(QStringLiteral("NumEntry"), keypadAnswer(code, escape));
        QCOMPARE(s.u.validateLoginId(), loggedIn);
    }
    QCOMPARE(s.u.user, user);
    QCOMPARE(logRows(t.db()), log);
    QCOMPARE(rows(t.db(), QStringLiteral("SELECT Name, Host FROM Login")), sessions);
    if (loggedIn)
        QCOMPARE(Settings::text(QStringLiteral("/Volatile/Initials")), initials);
    // The typed code never reaches the log.
    for (const QString& row : log)
        QVERIFY(code.isEmpty() || !row.contains(code.toUpper()));
    if (user == QLatin1String("Sam")) {
        QCOMPARE(Settings::text(QStringLiteral("/Personal/CashAcc/Sam")), QStringLiteral("Table 1"));
        // The name as stored, not in capitals, finds the cash account the sales are booked on.
        QCOMPARE(s.u.getCashAccountNumber(), 2);
    }
    if (user == QLatin1String("Ann"))
        QVERIFY(!settings->contains(QStringLiteral("/Personal/CashAcc/Ann")));
}

void TestLogin::personRunningElsewhereIsRefused()
{
    QFETCH(Backend, backend);
    KELVARIN_OPEN_SCHEMA(t, backend, true);
    addPerson(t.db(), QStringLiteral("Sam"), QStringLiteral("1234"), QStringLiteral("SM"), 2);
    QSqlQuery q(t.db());
    // A live session for Sam on the other station.
    QVERIFY(q.exec(QStringLiteral("INSERT INTO Login (Name, Host) VALUES ('Sam', 'till2')")));

    Station s(kHere);
    {
        ScriptedPrompts prompts;
        prompts.expectDialog(QStringLiteral("NumEntry"), keypadAnswer(QStringLiteral("1234")));
        prompts.expect(Prompt::Kind::Warning, QStringLiteral("Kelvarin Error"), QStringLiteral("Sam currently running on to till2"));
        QVERIFY(!s.u.validateLoginId());
    }
    QCOMPARE(s.u.user, QStringLiteral("noone"));
    QCOMPARE(logRows(t.db()), QStringList{QStringLiteral("LOGIN|FAILED : TILL1|SAM CURRENTLY RUNNING ON TO TILL2|2")});
    // The refusal leaves the other station's session row as it was.
    QCOMPARE(rows(t.db(), QStringLiteral("SELECT Name, Host FROM Login")), QStringList{QStringLiteral("Sam|till2")});
}

void TestLogin::crashedSessionHereCanBeRecovered()
{
    QFETCH(Backend, backend);
    KELVARIN_OPEN_SCHEMA(t, backend, true);
    addPerson(t.db(), QStringLiteral("Sam"), QStringLiteral("1234"), QStringLiteral("SM"), 2);
    QSqlQuery q(t.db());
    // A session row on this station's own host, as a crashed session would leave it.
    QVERIFY(q.exec(QStringLiteral("INSERT INTO Login (Name, Host) VALUES ('Sam', 'till1')")));

    Station s(kHere);
    // "&No" leaves the session row alone and refuses.
    {
        ScriptedPrompts prompts;
        prompts.expectDialog(QStringLiteral("NumEntry"), keypadAnswer(QStringLiteral("1234")));
        prompts.expect(Prompt::Kind::Question, QStringLiteral("Kelvarin"))
            .textContains(QStringLiteral("Sam is currently shown as running on this terminal."))
            .press(QStringLiteral("&No"));
        QVERIFY(!s.u.validateLoginId());
    }
    QCOMPARE(logRows(t.db()), QStringList());
    QCOMPARE(rows(t.db(), QStringLiteral("SELECT Name, Host FROM Login")), QStringList{QStringLiteral("Sam|till1")});

    // "&Yes" clears it, reloads the business details and logs in with a fresh row.
    s.u.aline1.clear();
    {
        ScriptedPrompts prompts;
        prompts.expectDialog(QStringLiteral("NumEntry"), keypadAnswer(QStringLiteral("1234")));
        prompts.expect(Prompt::Kind::Question, QStringLiteral("Kelvarin")).press(QStringLiteral("&Yes"));
        prompts.expect(Prompt::Kind::Information, QStringLiteral("Kelvarin"), QStringLiteral("Old session for Sam cleared"));
        QVERIFY(s.u.validateLoginId());
    }
    QCOMPARE(s.u.user, QStringLiteral("Sam"));
    QCOMPARE(s.u.aline1, QStringLiteral("Tasty Kelvarin"));
    // The old row is deleted and one new row written, so exactly one remains.
    QCOMPARE(rows(t.db(), QStringLiteral("SELECT Name, Host FROM Login")), QStringList{QStringLiteral("Sam|till1")});
}

// Station B checks that Sam runs nowhere (clearing its own stale row); before it writes its session
// row, station A logs Sam in. B must not log Sam in a second time.
void TestLogin::twoStationsLoggingInOnePerson()
{
    QFETCH(Backend, backend);
    KELVARIN_OPEN_SCHEMA(t, backend, true);
    addPerson(t.db(), QStringLiteral("Sam"), QStringLiteral("1234"), QStringLiteral("SM"), 2);
    QString error;
    // A second connection to the same database, so that B's queries run apart from A's.
    QVERIFY2(t.openAnother(QStringLiteral("stationB"), &error), qPrintable(error));
    QSqlQuery q(t.db());
    // Sam's row on till2 is stale from B's point of view, since it is B's own host, so B is
    // offered the recovery.
    QVERIFY(q.exec(QStringLiteral("INSERT INTO Login (Name, Host) VALUES ('Sam', 'till2')")));

    Station a(kHere);
    Station b(kThere, QStringLiteral("stationB"));
    // The lookup stays on till2 while A logs in, yet A's row shows till1, so the Host column comes
    // from Utility::host.
    Platform::setHostNameLookup([] { return kThere; }); // B reloads its details during the recovery
    bool aLoggedIn = false;
    {
        ScriptedPrompts prompts;
        prompts.expectDialog(QStringLiteral("NumEntry"), keypadAnswer(QStringLiteral("1234")));
        prompts.expect(Prompt::Kind::Question, QStringLiteral("Kelvarin")).press(QStringLiteral("&Yes"));
        // A's whole login runs inside B's information box: after B has deleted the stale row and
        // before B writes its own.
        prompts.expect(Prompt::Kind::Information, QStringLiteral("Kelvarin"), QStringLiteral("Old session for Sam cleared"))
            .then([&] {
                // A's keypad comes up while B's box is still open.
                aLoggedIn = a.u.validateLoginId();
            });
        // This keypad answer goes to A. The warning after it is B's refusal, raised once B finds
        // A's new row.
        prompts.expectDialog(QStringLiteral("NumEntry"), keypadAnswer(QStringLiteral("1234")));
        prompts.expect(Prompt::Kind::Warning, QStringLiteral("Kelvarin Error"), QStringLiteral("Sam currently running on to till1"));
        QVERIFY(!b.u.validateLoginId());
    }
    QVERIFY(aLoggedIn);
    QCOMPARE(a.u.user, QStringLiteral("Sam"));
    QCOMPARE(b.u.user, QStringLiteral("noone"));
    // Only A's session survives, so Sam is logged in once.
    QCOMPARE(rows(t.db(), QStringLiteral("SELECT Name, Host FROM Login")), QStringList{QStringLiteral("Sam|till1")});
}

KELVARIN_TEST_MAIN(TestLogin)
#include "tst_login.moc"
