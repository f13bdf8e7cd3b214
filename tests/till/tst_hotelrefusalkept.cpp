#include "FakeSemper.h"
#include "HotelFixture.h"
#include "HotelStation.h"
#include "ScriptedPrompts.h"
#include "TestDatabase.h"
#include "TestMain.h"
#include "TestSql.h"

#include "core/DbConnection.h"
#include "core/Settings.h"
#include "core/Utility.h"
#include "mainwindow/Sales.h"

#include <QDeadlineTimer>
#include <QLineEdit>
#include <QProcess>
#include <QSqlQuery>
#include <QStatusBar>
#include <QThread>
#include <QtTest>

#include <atomic>
#include <memory>
#include <thread>

namespace {

using namespace Hotel;
using TestSql::ddl;
using TestSql::exec;
using TestSql::rows;

// A lock on JournalBalance, where the kept balances are, taken on `locker`: the till's read or write of a
// kept balance waits for it.
bool holdBalances(Backend backend, const QSqlDatabase& locker)
{
    if (backend == Backend::MariaDb)
        return ddl(locker, QStringLiteral("LOCK TABLES JournalBalance WRITE"));
    return ddl(locker, QStringLiteral("BEGIN"))
           && ddl(locker, QStringLiteral("LOCK TABLE JournalBalance IN ACCESS EXCLUSIVE MODE"));
}

bool releaseBalances(Backend backend, const QSqlDatabase& locker)
{
    return ddl(locker, backend == Backend::MariaDb ? QStringLiteral("UNLOCK TABLES") : QStringLiteral("COMMIT"));
}

// How long a statement of the till's session waits for a lock before the server refuses it: not at all,
// or long enough for the session to be ended meanwhile. On MariaDB set on the till's session `db`; on
// PostgreSQL, where the program puts a brief statement's time-outs back to the session's start values,
// on the database from `admin`, for the sessions opened after.
bool setLockWait(Backend backend, const QSqlDatabase& db, const QSqlDatabase& admin, bool waits)
{
    if (backend == Backend::MariaDb)
        return ddl(db, QStringLiteral("SET SESSION lock_wait_timeout=%1").arg(waits ? 60 : 0))
               && ddl(db, QStringLiteral("SET SESSION innodb_lock_wait_timeout=%1").arg(waits ? 60 : 0));
    return ddl(admin, QStringLiteral("ALTER DATABASE \"%1\" SET lock_timeout='%2'")
                          .arg(db.databaseName(), waits ? QStringLiteral("60s") : QStringLiteral("1ms")));
}

// The number of `db`'s database session on the server.
qint64 sessionNumber(Backend backend, const QSqlDatabase& db)
{
    const QStringList id = rows(db, backend == Backend::MariaDb ? QStringLiteral("SELECT CONNECTION_ID()")
                                                                : QStringLiteral("SELECT pg_backend_pid()"));
    return id.value(0).toLongLong();
}

// Ends the database session `session` from a connection of its own, on a thread of its own, once that
// session waits for a lock (the window's thread is held in the statement meanwhile).
class EndWhileWaiting
{
public:
    EndWhileWaiting(Backend backend, const QSqlDatabase& like, qint64 session)
        : m_driver(like.driverName()), m_host(like.hostName()), m_database(like.databaseName()),
          m_user(like.userName()), m_password(like.password()), m_options(like.connectOptions()),
          m_port(like.port()), m_backend(backend), m_session(session)
    {
        m_thread = std::thread([this] { run(); });
    }
    ~EndWhileWaiting() { join(); }
    EndWhileWaiting(const EndWhileWaiting&) = delete;
    EndWhileWaiting& operator=(const EndWhileWaiting&) = delete;

    // Whether it ended the session while that waited.
    bool join()
    {
        if (m_thread.joinable())
            m_thread.join();
        return m_ended;
    }

private:
    void run()
    {
        const QString name = QStringLiteral("ender");
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(m_driver, name);
            db.setHostName(m_host);
            db.setPort(m_port);
            db.setDatabaseName(m_database);
            db.setUserName(m_user);
            db.setPassword(m_password);
            db.setConnectOptions(m_options);
            if (db.open())
                endOnceWaiting(db);
        }
        QSqlDatabase::removeDatabase(name);
    }

    void endOnceWaiting(const QSqlDatabase& db)
    {
        const bool maria = m_backend == Backend::MariaDb;
        const QString waiting =
            maria ? QStringLiteral("SELECT STATE FROM information_schema.PROCESSLIST WHERE ID=%1").arg(m_session)
                  : QStringLiteral("SELECT wait_event_type FROM pg_stat_activity WHERE pid=%1").arg(m_session);
        const QDeadlineTimer deadline(60000);
        while (!deadline.hasExpired()) {
            QSqlQuery q(db);
            const QString state = q.exec(waiting) && q.next() ? q.value(0).toString() : QString();
            q.finish();
            if (state.contains(QLatin1String("lock"), Qt::CaseInsensitive)) {
                m_ended = maria ? q.exec(QStringLiteral("KILL %1").arg(m_session))
                                : q.exec(QStringLiteral("SELECT pg_terminate_backend(%1)").arg(m_session));
                return;
            }
            QThread::msleep(10);
        }
    }

    const QString m_driver, m_host, m_database, m_user, m_password, m_options;
    const int m_port;
    const Backend m_backend;
    const qint64 m_session;
    std::atomic<bool> m_ended{false};
    std::thread m_thread;
};

// The box of the refused charge once the day-end meanwhile has used the receipt.
const QString kCountered = QStringLiteral(
    "The hotel refused the charge of receipt # 1, but a day-end or a payment at another station had used the "
    "receipt meanwhile, so it could no longer be taken back. Receipt # 2 of minus its amount was posted instead: "
    "nothing was charged, and 40.00 is owed again.");

} // namespace

// The hotel's answer to a room charge is carried out, whatever the database refuses on the way: a step
// refused while it is carried out keeps it for a later tick and says so, and a till stopped before then
// carries it out at its next start without asking what the hotel already answered.
class TestHotelRefusalKept : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void refusalKept_data();
    void refusalKept();

private:
    // A new window on the same database (as after a restart) at this station, its page on BLOGGS.
    HotelSales* restart();

    HotelSales* m_window = nullptr;
    std::function<QDateTime()> m_clock;
};

void TestHotelRefusalKept::init()
{
    m_clock = setUpStation();
    Settings::write(QStringLiteral("/Global/Semper/Enabled"), true);
}

void TestHotelRefusalKept::cleanup()
{
    delete m_window;
    m_window = nullptr;
    tearDownStation(m_clock);
}

HotelSales* TestHotelRefusalKept::restart()
{
    delete m_window;
    utils->host = kHere;
    exec(utils->db(), QStringLiteral("UPDATE Login SET Host=:host WHERE Name='Sam'"), {{QStringLiteral("host"), kHere}});
    m_window = new HotelSales(nullptr, "sales");
    m_window->semperTimeout = kLimit;
    m_window->rightsTicks = 100;
    utils->setDetails(kClient);
    m_window->refreshReceipt(kClient);
    return m_window;
}

// BLOGGS owes 103.50 and pays 40.00 of it to HOUSE BAR. The hotel refuses while the till's database
// session has ended, and a day-end at another station counts the receipt meanwhile, so that it can only
// be countered. When the connection is back, the counter's read of BLOGGS's kept balance (on PostgreSQL
// the write that keeps it) is refused, as another connection holds a lock on it, or the session ends
// again while it waits. The refusal stays known: the
// receipt stays undecided with the hotel's answer on its row, the till says so, and once the lock is
// gone a later tick, or a restart before it, counters the receipt without asking anything: BLOGGS owes
// 103.50.
void TestHotelRefusalKept::refusalKept_data()
{
    QTest::addColumn<Backend>("backend");
    QTest::addColumn<bool>("lostAtTheRead"); // the session ends while the read waits, instead of a refusal
    QTest::addColumn<bool>("restart");       // a new window before it has been carried out
    for (const Backend b : {Backend::MariaDb, Backend::PostgreSql}) {
        const QByteArray n = TestDatabase::backendName(b).toLatin1() + ": ";
        QTest::newRow((n + "read refused, a later tick").constData()) << b << false << false;
        QTest::newRow((n + "read refused, a restart").constData()) << b << false << true;
        QTest::newRow((n + "session lost at the read, a restart").constData()) << b << true << true;
    }
}

void TestHotelRefusalKept::refusalKept()
{
    QFETCH(Backend, backend);
    QFETCH(bool, lostAtTheRead);
    QFETCH(bool, restart);
    KELVARIN_OPEN_SCHEMA(t, backend, true);
    QString error;
    QVERIFY2(t.openAnother(QStringLiteral("admin"), &error), qPrintable(error));
    QVERIFY2(t.openAnother(QStringLiteral("locker"), &error), qPrintable(error));
    const QSqlDatabase admin = QSqlDatabase::database(QStringLiteral("admin"));
    const QSqlDatabase locker = QSqlDatabase::database(QStringLiteral("locker"));
    QVERIFY(openServices(t.db()));
    HotelSales* w = this->restart();
    SignedIn session(t.db());
    QVERIFY(session.ok);

    FakeSemper server;
    Settings::write(QStringLiteral("/Global/Semper/Port"), server.port());
    server.script = {kLookupReply, kAccountReply, QStringLiteral("FALSE")};
    DayEnd meanwhile;
    const auto sessionEnds = [&] {
        QVERIFY(TestSql::endSession(utils->db(), admin));
        // Another program's day-end: this one would count the receipt's lock as its own.
        std::unique_ptr<QProcess> station(startStation(t, QStringLiteral("dayend"), 0));
        QVERIFY(station->waitForFinished(120000));
        QVERIFY2(station->exitCode() == 0, station->readAllStandardError().constData());
        const QStringList said = QString::fromLatin1(station->readAllStandardOutput()).split(QLatin1Char('\n'));
        meanwhile.receipts = said.value(0).section(QLatin1Char(' '), 1).split(QLatin1Char(','), Qt::SkipEmptyParts);
        meanwhile.onAccount = said.value(1).section(QLatin1Char(' '), 1);
    };
    w->EFTAmountEdit->setText(QStringLiteral("40.00"));
    {
        ScriptedPrompts prompts;
        prompts.expectDialog(QStringLiteral("SemperGui"), choose(kHouseBar));
        prompts.expect(Prompt::Kind::Critical, QStringLiteral("Kelvarin"), kFailure).then(sessionEnds);
        prompts.expect(Prompt::Kind::Warning, QStringLiteral("Kelvarin - Receipt"), kRefused + kLostAfter);
        w->processReceipt();
        QCOMPARE(prompts.pending(), 0);
    }
    QCOMPARE(meanwhile.receipts, QStringList{"1"});
    QCOMPARE(meanwhile.onAccount, QStringLiteral("40.00"));
    QCOMPARE(w->hotelOutcomes.size(), 1);

    // The connection back, on a session that is refused a lock at once (or waits, to be ended meanwhile);
    // the page read before the lock is taken.
    QSqlDatabase till = utils->db();
    if (backend == Backend::PostgreSql)
        QVERIFY(setLockWait(backend, till, admin, lostAtTheRead));
    QVERIFY2(DbConnection::reopen(till, &error), qPrintable(error));
    if (backend == Backend::MariaDb)
        QVERIFY(setLockWait(backend, till, admin, lostAtTheRead));
    w->refreshReceipt(kClient);
    QCOMPARE(w->CurBalEdit->text(), QStringLiteral("63.50"));
    QVERIFY(holdBalances(backend, locker));
    const QString waits = QStringLiteral(
        "The hotel refused the charge of receipt # 1, but the database did not allow it to be taken back just "
        "now. That is known and kept: it is carried out as soon as the database allows it, at this till or, "
        "should it stop first, at its next start, and nobody is asked about it. There is nothing to void.\n");
    {
        std::unique_ptr<EndWhileWaiting> ender;
        if (lostAtTheRead)
            ender = std::make_unique<EndWhileWaiting>(backend, t.db(), sessionNumber(backend, utils->db()));
        ScriptedPrompts prompts;
        if (!lostAtTheRead)
            prompts.expect(Prompt::Kind::Warning, QStringLiteral("Kelvarin - Receipt")).textContains(waits);
        w->checkGuiPerms();
        QCOMPARE(prompts.pending(), 0);
        if (ender)
            QVERIFY(ender->join());
    }
    // Kept at the till and in the database: undecided, the hotel's answer on the row, nothing countered.
    QCOMPARE(w->hotelOutcomes.size(), 1);
    QCOMPARE(rows(admin, QStringLiteral("SELECT MyNumber, HotelAnswer FROM Receipt WHERE HotelUndecided<>''")),
             QStringList{"1|refused"});
    QCOMPARE(rows(admin, QStringLiteral("SELECT COUNT(*) FROM Receipt")), QStringList{"1"});
    if (!lostAtTheRead) {
        // A later tick that is refused again says it where staff look, without another box.
        ScriptedPrompts prompts;
        w->checkGuiPerms();
        QCOMPARE(prompts.pending(), 0);
        QCOMPARE(w->hotelOutcomes.size(), 1);
        QVERIFY2(w->statusBar()->currentMessage().startsWith(
                     QLatin1String("Receipt # 1: the hotel's refusal is known, and is carried out as soon as the "
                                   "database allows it (")),
                 qPrintable(w->statusBar()->currentMessage()));
        // A receipt processed meanwhile posts nothing: the page's figures wait for the refusal.
        w->CashAmountEdit->setText(QStringLiteral("10.00"));
        prompts.expect(Prompt::Kind::Warning, QStringLiteral("Kelvarin - Receipt"))
            .textContains(QStringLiteral("What receipt # 1 came to is not in the database yet: the database did not "
                                         "allow it. Nothing was posted; process again once it has been carried out."));
        w->processReceipt();
        QCOMPARE(prompts.pending(), 0);
        QCOMPARE(rows(admin, QStringLiteral("SELECT COUNT(*) FROM Receipt")), QStringList{"1"});
        w->CashAmountEdit->clear();
    }
    QVERIFY(releaseBalances(backend, locker));
    // (The PostgreSQL driver may have opened the connection again at the next use already.)
    if (lostAtTheRead && !DbConnection::answers(utils->db()))
        QVERIFY2(DbConnection::reopen(till, &error), qPrintable(error));
    {
        // Carried out once the lock is gone; after a restart, never asked.
        ScriptedPrompts prompts;
        prompts.expect(Prompt::Kind::Warning, QStringLiteral("Kelvarin - Receipt"), kCountered);
        if (restart)
            w = this->restart();
        w->checkGuiPerms();
        QCOMPARE(prompts.pending(), 0);
    }
    QCOMPARE(w->hotelOutcomes.size(), 0);
    QCOMPARE(rows(admin, QStringLiteral("SELECT MyNumber, CounterOf FROM Receipt ORDER BY MyNumber")),
             (QStringList{"1|0", "2|1"}));
    QCOMPARE(rows(admin, QStringLiteral("SELECT COUNT(*) FROM Receipt WHERE HotelUndecided<>''")), QStringList{"0"});
    QCOMPARE(w->CurBalEdit->text(), QStringLiteral("103.50"));
    {
        ScriptedPrompts prompts; // nothing more at the next start
        w = this->restart();
        w->checkGuiPerms();
        QCOMPARE(prompts.pending(), 0);
    }
    QCOMPARE(w->CurBalEdit->text(), QStringLiteral("103.50"));
    QCOMPARE(dayEnd().onAccount, QStringLiteral("-40.00"));
    QCOMPARE(server.received.size(), 3);
    QCOMPARE(session.exits, QList<int>());
}

KELVARIN_TEST_MAIN_WITH_STATIONS(TestHotelRefusalKept, stationMain)
#include "tst_hotelrefusalkept.moc"
