#include "FakeSemper.h"
#include "FileLocks.h"
#include "HotelFixture.h"
#include "HotelStation.h"
#include "Sandbox.h"
#include "ScriptedPrompts.h"
#include "StationProcess.h"
#include "TestDatabase.h"
#include "TestMain.h"
#include "TestSql.h"

#include "core/DbConnection.h"
#include "core/Platform.h"
#include "core/SessionLock.h"
#include "core/Settings.h"
#include "core/TillProcess.h"
#include "core/Utility.h"
#include "mainwindow/Sales.h"

#include <QDeadlineTimer>
#include <QDialog>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QSqlQuery>
#include <QStatusBar>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QThread>
#include <QTreeWidget>
#include <QtTest>

#include <cstdio>
#include <memory>
#include <unistd.h>

namespace {

using namespace Hotel;
using TestSql::exec;
using TestSql::rows;

// A station process the test talks to; this program's events do not run while it waits for its lines.
using Station = StationProcess::Talk;

// SMITH (account 5) owes invoice 12 (10.00).
const int kSmith = 5;
bool addSmith(const QSqlDatabase& db)
{
    const Sql::Bindings account = {{QStringLiteral("acc"), kSmith}};
    return exec(db, QStringLiteral("INSERT INTO Clients (Name, AccountNumber) VALUES ('SMITH', :acc)"), account) &&
           exec(db,
                QStringLiteral("INSERT INTO Journal (AccountNumber, Description, MyDate, Amount, Rounding, MyNumber, "
                               "CrossRef) VALUES (:acc, 'I', '2026-03-02', 10, 0, 12, 0)"),
                account) &&
           exec(db,
                QStringLiteral("INSERT INTO Invoice (MyNumber, MyDate, AccountNumber, Status, SequenceNo, Tax1, Tax2, "
                               "Waiter) VALUES (12, '2026-03-02 00:00:00', :acc, 'C', 1, 0.15, 0, 'Lee')"),
                account);
}

// BLOGGS merged into SMITH from the back office's window, on the connection utils uses.
void mergeBloggsIntoSmith()
{
    HotelSales office(nullptr, "office");
    const auto select = [&office](int account) {
        utils->setDetails(account);
        office.clientFound = true;
        office.AccEdit->setText(QString::number(account));
    };
    ScriptedPrompts prompts;
    select(kClient);
    prompts.expect(Prompt::Kind::Information, QStringLiteral("Merge Clients")).press(QStringLiteral("Ok"));
    office.mergeClient();
    select(kSmith);
    prompts
        .expect(Prompt::Kind::Information, QStringLiteral("Merge Clients"),
                QStringLiteral("Confirm that you will merge Account number 4\nto this new client ?"))
        .press(QStringLiteral("&Yes"));
    office.mergeClient();
    QCOMPARE(prompts.pending(), 0);
    QCOMPARE(rows(utils->db(), QStringLiteral("SELECT COUNT(*) FROM Clients WHERE AccountNumber=:acc"),
                  {{QStringLiteral("acc"), kClient}}),
             QStringList{"0"});
}

// BLOGGS's bills that a day-end has moved to the archive.
QStringList archivedBills(const QSqlDatabase& db)
{
    return rows(db, QStringLiteral("SELECT COUNT(*) FROM JournalArchive WHERE Description='I' AND AccountNumber=:acc"),
                {{QStringLiteral("acc"), kClient}});
}

} // namespace

// A hotel charge whose outcome the till could not carry out when it was known: the database session
// ended while the cashier was asked (or while the hotel's refusal or a charge never sent was shown), or
// the till was stopped while the question was up or the charge was on its way. What the cashier said is
// carried out once the connection is back; what nobody said is asked again when that station starts.
// Meanwhile the receipt is counted by a day-end as before, and countered when it turns out unpaid.
class TestHotelUndecided : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void sessionEnded_data();
    void sessionEnded();
    void tillStopped_data();
    void tillStopped();
    void secondProgram_data();
    void secondProgram();
    void startedTogether_data();
    void startedTogether();
    void askedElsewhereAfterLostSession_data();
    void askedElsewhereAfterLostSession();
    void mergedMeanwhile_data();
    void mergedMeanwhile();
    void machineWithoutAName_data() { TestDatabase::addBackendRows(); }
    void machineWithoutAName();
    void tillNamedWithTheReceipt_data();
    void tillNamedWithTheReceipt();
    void tillNobodyCanSee_data();
    void tillNobodyCanSee();
    void cashAccountCounter_data();
    void cashAccountCounter();
    void oneLookATick_data() { TestDatabase::addBackendRows(); }
    void oneLookATick();

private:
    // What each row reads back at its end: the receipts as "number|receipt it counters", none left
    // undecided, nothing asked at a restart on the till's machine, what BLOGGS owes and the next day-end's
    // On Acc.
    void readBack(const QStringList& receipts, const QString& owed, const QString& onAccount);
    // Waits until the server has let a killed station's session go (at once on SQLite).
    void sessionGone(const TestDatabase& t);
    // A till charges BLOGGS's 103.50 to HOUSE BAR at `server`, which does not answer, and is killed while its
    // cashier is asked; returns once the server has let its session go.
    void killedAtQuestion(const TestDatabase& t, FakeSemper& server);
    // A new window on the same database (as after a restart) at the station `station`, its page on
    // BLOGGS; its first tick asks what this station left undecided.
    HotelSales* restart(const QString& station);
    // The timer's ticks until the connection answers again.
    void reconnect();

    HotelSales* m_window = nullptr;
    std::function<QDateTime()> m_clock;
};

void TestHotelUndecided::init()
{
    m_clock = setUpStation();
    Settings::write(QStringLiteral("/Global/Semper/Enabled"), true);
}

void TestHotelUndecided::cleanup()
{
    delete m_window;
    m_window = nullptr;
    tearDownStation(m_clock);
}

HotelSales* TestHotelUndecided::restart(const QString& station)
{
    delete m_window;
    utils->host = station;
    // The user's session moves with her (SignedIn made it at the first station).
    exec(utils->db(), QStringLiteral("UPDATE Login SET Host=:host WHERE Name='Sam'"),
         {{QStringLiteral("host"), station}});
    m_window = new HotelSales(nullptr, "sales");
    m_window->semperTimeout = kLimit;
    utils->setDetails(kClient);
    m_window->refreshReceipt(kClient);
    return m_window;
}

void TestHotelUndecided::reconnect()
{
    m_window->rightsTicks = 100;
    for (int tick = 0; tick < 3 && !DbConnection::answers(utils->db()); ++tick)
        m_window->checkGuiPerms();
    QVERIFY(DbConnection::answers(utils->db()));
}

// BLOGGS pays 103.50 to HOUSE BAR. The hotel does not answer (or refuses, or the charge never goes out),
// and the till's database session ends while the question (or the failure box) is up. What the cashier
// says is carried out on the connection the timer opens again: answered before the reconnect, once it
// is back, without anybody voiding anything; a day-end at another station meanwhile counted the
// receipt, so it is countered. Read back: the debt and the page (after a restart too, which asks
// nothing more), and the next day-end's On Acc.
void TestHotelUndecided::sessionEnded_data()
{
    QTest::addColumn<Backend>("backend");
    QTest::addColumn<QString>("hotel");  // "silent", "refuses" or "unreached" (the charge never sent)
    QTest::addColumn<QString>("answer"); // the cashier's, "Yes" or "No"; none when the hotel said
    QTest::addColumn<bool>("beforeReconnect");
    QTest::addColumn<bool>("dayEndMeanwhile"); // at another station, before the reconnect
    QTest::addColumn<QString>("after");        // the box once it has been carried out; empty for none
    QTest::addColumn<QString>("owed");
    QTest::addColumn<QString>("onAccount"); // the next day-end's
    const QString takenBack = QStringLiteral("it has been taken back now, and 103.50 is owed again");
    const QString countered = QStringLiteral("Receipt # 2 of minus its amount was posted instead");
    for (const Backend b : {Backend::MariaDb, Backend::PostgreSql}) {
        const QByteArray n = TestDatabase::backendName(b).toLatin1() + ": ";
        QTest::newRow((n + "no answer, No before the reconnect").constData())
            << b << "silent"
            << "No" << true << false << takenBack << "103.50"
            << "0.00";
        QTest::newRow((n + "no answer, No after the reconnect").constData())
            << b << "silent"
            << "No" << false << false << QString() << "103.50"
            << "0.00";
        QTest::newRow((n + "no answer, Yes before the reconnect").constData())
            << b << "silent"
            << "Yes" << true << false << QString() << "0.00"
            << "103.50";
        QTest::newRow((n + "no answer, Yes after the reconnect").constData())
            << b << "silent"
            << "Yes" << false << false << QString() << "0.00"
            << "103.50";
        QTest::newRow((n + "no answer, No before the reconnect, a day-end meanwhile").constData())
            << b << "silent"
            << "No" << true << true << countered << "103.50"
            << "-103.50";
        QTest::newRow((n + "refused").constData())
            << b << "refuses" << QString() << true << false << takenBack << "103.50"
            << "0.00";
        QTest::newRow((n + "refused, a day-end meanwhile").constData())
            << b << "refuses" << QString() << true << true << countered << "103.50"
            << "-103.50";
        QTest::newRow((n + "never sent").constData())
            << b << "unreached" << QString() << true << false << takenBack << "103.50"
            << "0.00";
    }
}

void TestHotelUndecided::sessionEnded()
{
    QFETCH(Backend, backend);
    QFETCH(QString, hotel);
    QFETCH(QString, answer);
    QFETCH(bool, beforeReconnect);
    QFETCH(bool, dayEndMeanwhile);
    QFETCH(QString, after);
    QFETCH(QString, owed);
    QFETCH(QString, onAccount);
    KELVARIN_OPEN_SCHEMA(t, backend, true);
    QString error;
    QVERIFY2(t.openAnother(QStringLiteral("till2"), &error), qPrintable(error));
    const QSqlDatabase other = QSqlDatabase::database(QStringLiteral("till2"));
    QVERIFY(openServices(t.db()));
    HotelSales* w = restart(kHere);
    // The timer that opens the connection again checks the user's session: hers is this station's.
    SignedIn session(t.db());
    QVERIFY(session.ok);

    FakeSemper server;
    Settings::write(QStringLiteral("/Global/Semper/Port"), server.port());
    server.script = {kLookupReply, kAccountReply,
                     QString::fromLatin1(hotel == QLatin1String("refuses") ? "FALSE" : "TRUE")};
    if (hotel == QLatin1String("silent"))
        server.answer[2] = FakeSemper::Answer::Broken;
    if (hotel == QLatin1String("unreached"))
        server.onMessage = [&] {
            if (server.received.size() == 2)
                server.server.close();
        };

    DayEnd meanwhile;
    const auto sessionEnds = [&] {
        QVERIFY(TestSql::endSession(utils->db(), other));
        if (dayEndMeanwhile) {
            // Another station's day-end, another program (this one would still count the receipt's lock
            // as its own until it has opened the connection again). The window's events do not run
            // meanwhile: its timer would open the connection again.
            std::unique_ptr<QProcess> station(startStation(t, QStringLiteral("dayend"), 0));
            QVERIFY(station->waitForFinished(120000));
            QVERIFY2(station->exitCode() == 0, station->readAllStandardError().constData());
            const QString output = QString::fromLatin1(station->readAllStandardOutput());
            const QStringList said = output.split(QLatin1Char('\n'));
            meanwhile.receipts = said.value(0).section(QLatin1Char(' '), 1).split(QLatin1Char(','), Qt::SkipEmptyParts);
            meanwhile.onAccount = said.value(1).section(QLatin1Char(' '), 1);
        }
        if (!beforeReconnect)
            reconnect();
    };
    w->EFTAmountEdit->setText(QStringLiteral("103.50"));
    {
        ScriptedPrompts prompts;
        prompts.expectDialog(QStringLiteral("SemperGui"), choose(kHouseBar));
        if (answer.isEmpty()) {
            prompts.expect(Prompt::Kind::Critical, QStringLiteral("Kelvarin"), kFailure).then(sessionEnds);
            prompts.expect(Prompt::Kind::Warning, QStringLiteral("Kelvarin - Receipt"))
                .textContains(hotel == QLatin1String("refuses")
                                  ? QStringLiteral("The hotel refused the charge of receipt # 1, but the connection "
                                                   "to the database was lost before it could be taken back.")
                                  : QStringLiteral("Receipt # 1 was not charged to the hotel, but the connection to "
                                                   "the database was lost before it could be taken back."));
        } else {
            prompts.expect(Prompt::Kind::Question, QStringLiteral("Kelvarin"))
                .textContains(kQuestion)
                .then(sessionEnds)
                .press(QLatin1Char('&') + answer);
            if (answer == QLatin1String("No") && beforeReconnect)
                prompts.expect(Prompt::Kind::Warning, QStringLiteral("Kelvarin - Receipt"))
                    .textContains(QStringLiteral("Receipt # 1 was not charged to the hotel, but the connection to "
                                                 "the database was lost before it could be taken back."));
        }
        w->processReceipt();
        QCOMPARE(prompts.pending(), 0);
    }
    QCOMPARE(server.received.size(), hotel == QLatin1String("unreached") ? 2 : 3);
    if (dayEndMeanwhile) {
        QCOMPARE(meanwhile.receipts, QStringList{"1"});
        QCOMPARE(meanwhile.onAccount, QStringLiteral("103.50"));
    }
    // Nobody voids anything: the timer's tick carries it out once the connection is back.
    {
        ScriptedPrompts prompts;
        if (!after.isEmpty())
            prompts
                .expect(after.contains(QLatin1String("minus")) ? Prompt::Kind::Warning : Prompt::Kind::Information,
                        QStringLiteral("Kelvarin - Receipt"))
                .textContains(after);
        reconnect();
        m_window->checkGuiPerms();
        QCOMPARE(prompts.pending(), 0);
    }
    QCOMPARE(session.exits, QList<int>());
    QCOMPARE(w->hotelOutcomes.size(), 0);
    // Decided: no receipt is left marked undecided.
    QCOMPARE(rows(t.db(), QStringLiteral("SELECT COUNT(*) FROM Receipt WHERE HotelUndecided<>''")), QStringList{"0"});
    w->refreshReceipt(kClient);
    QCOMPARE(w->CurBalEdit->text(), owed);
    {
        ScriptedPrompts prompts; // nothing is asked again
        w = restart(kHere);
        w->checkGuiPerms();
        QCOMPARE(prompts.pending(), 0);
    }
    QCOMPARE(w->CurBalEdit->text(), owed);
    if (owed == QLatin1String("103.50") && !dayEndMeanwhile)
        QCOMPARE(w->PayListView->topLevelItemCount(), 2);
    QCOMPARE(dayEnd().onAccount, onAccount);
    QCOMPARE(server.received.size(), hotel == QLatin1String("unreached") ? 2 : 3);
}

// The till is killed while the cashier is asked whether HOUSE BAR was charged, or while the charge is
// on its way to the hotel. When that station starts again, the cashier is asked the same question:
// Yes, the receipt stands; No, it is taken back, or countered when a day-end counted it meanwhile.
// Another station that starts asks nothing, and a day-end meanwhile counts the receipt as it always did
// but leaves BLOGGS's bills where they are, as a No may still make them owed; the next day-end after a
// Yes archives them. Paid partly in cash, the question names the hotel's part and a No gives back the
// whole receipt.
void TestHotelUndecided::tillStopped_data()
{
    QTest::addColumn<Backend>("backend");
    QTest::addColumn<QString>("stop");   // where the till was killed: "question" or "sending"
    QTest::addColumn<bool>("elsewhere"); // another station started first
    QTest::addColumn<bool>("dayEnd");    // a day-end ran before the station started again
    QTest::addColumn<bool>("charged");   // the cashier's answer then
    QTest::addColumn<QString>("owed");
    QTest::addColumn<QString>("onAccount"); // the next day-end's
    QTest::addColumn<QString>("cash");      // taken in cash beside the hotel's part; empty for none
    // The killed till's lock file then names a program that runs, of the till's own name, and was written
    // on another boot of this machine: a till started at boot got the number the killed one had (SQLite).
    QTest::addColumn<bool>("anotherBoot");
    for (const Backend b : {Backend::Sqlite, Backend::MariaDb, Backend::PostgreSql}) {
        const QByteArray n = TestDatabase::backendName(b).toLatin1() + ": ";
        QTest::newRow((n + "killed at the question, No").constData())
            << b << "question" << false << false << false << "103.50"
            << "0.00" << QString() << false;
        QTest::newRow((n + "killed at the question, a day-end between, No").constData())
            << b << "question" << false << true << false << "103.50"
            << "-103.50" << QString() << false;
        QTest::newRow((n + "killed at the question, a day-end between, Yes").constData())
            << b << "question" << false << true << true << "0.00"
            << "0.00" << QString() << false;
        QTest::newRow((n + "killed while sending, Yes").constData())
            << b << "sending" << false << false << true << "0.00"
            << "103.50" << QString() << false;
        QTest::newRow((n + "killed while sending, another station and a day-end first, No").constData())
            << b << "sending" << true << true << false << "103.50"
            << "-103.50" << QString() << false;
        QTest::newRow((n + "partly cash, killed at the question, No").constData())
            << b << "question" << false << false << false << "103.50"
            << "0.00"
            << "20.00" << false;
        QTest::newRow((n + "partly cash, killed at the question, a day-end between, No").constData())
            << b << "question" << false << true << false << "103.50"
            << "-83.50"
            << "20.00" << false;
        QTest::newRow((n + "partly cash, killed at the question, a day-end between, Yes").constData())
            << b << "question" << false << true << true << "0.00"
            << "0.00"
            << "20.00" << false;
        if (b != Backend::Sqlite)
            continue;
        QTest::newRow((n + "killed at the question, its lock file then of another boot, No").constData())
            << b << "question" << false << false << false << "103.50"
            << "0.00" << QString() << true;
        QTest::newRow(
            (n + "killed at the question, its lock file then of another boot, a day-end between, No").constData())
            << b << "question" << false << true << false << "103.50"
            << "-103.50" << QString() << true;
        QTest::newRow(
            (n + "killed at the question, its lock file then of another boot, a day-end between, Yes").constData())
            << b << "question" << false << true << true << "0.00"
            << "0.00" << QString() << true;
    }
}

void TestHotelUndecided::tillStopped()
{
    QFETCH(Backend, backend);
    QFETCH(QString, stop);
    QFETCH(bool, elsewhere);
    QFETCH(bool, dayEnd);
    QFETCH(bool, charged);
    QFETCH(QString, owed);
    QFETCH(QString, onAccount);
    QFETCH(QString, cash);
    QFETCH(bool, anotherBoot);
    KELVARIN_OPEN_SCHEMA(t, backend, true);
    QVERIFY(openServices(t.db()));
    const QString hotelPart = cash.isEmpty() ? QStringLiteral("103.50") : QStringLiteral("83.50");

    FakeSemper server;
    server.script = {kLookupReply, kAccountReply, std::nullopt};
    if (stop == QLatin1String("question"))
        server.answer[2] = FakeSemper::Answer::Broken;
    std::unique_ptr<QProcess> station(startStation(t, stop, server.port(), cash));
    const auto killStation = qScopeGuard([&] {
        if (station->state() != QProcess::NotRunning) {
            station->kill();
            station->waitForFinished(60000);
        }
    });
    if (stop == QLatin1String("question"))
        QTRY_VERIFY_WITH_TIMEOUT(station->canReadLine() || station->state() == QProcess::NotRunning, 90000);
    else
        QTRY_VERIFY_WITH_TIMEOUT(server.received.size() == 3 || station->state() == QProcess::NotRunning, 90000);
    QVERIFY2(station->state() == QProcess::Running, station->readAllStandardError().constData());
    if (stop == QLatin1String("question"))
        QCOMPARE(QString::fromUtf8(station->readLine()).trimmed(), asked(hotelPart));
    station->kill();
    QVERIFY(station->waitForFinished(60000));
    QCOMPARE(server.received.size(), 3);
    // The server lets the killed station's session go in its own time: a day-end run before that still
    // finds the receipt under way, as it would at a shop, but this test is about what follows.
    if (backend != Backend::Sqlite) {
        SessionLock gone(t.db(), SessionLock::Kind::Receipt, 1);
        QTRY_VERIFY_WITH_TIMEOUT(gone.tryLock(), 60000);
        gone.unlock();
    }
    QCOMPARE(marks(t.db()), QStringList{"1|" + kHere});
    if (anotherBoot) {
        const QString lockFile = t.db().databaseName() + QStringLiteral(".lock-2-1");
        QVERIFY(QFileInfo::exists(lockFile));
        QVERIFY(FileLocks::nameThisProgram(lockFile, true));
    }

    // Another station asks nothing: the receipt stands as it was posted until that station decides.
    utils->host = kHere;
    SignedIn session(t.db());
    QVERIFY(session.ok);
    if (elsewhere) {
        ScriptedPrompts prompts;
        HotelSales* w = restart(kElsewhere);
        w->checkGuiPerms();
        QCOMPARE(prompts.pending(), 0);
        QCOMPARE(w->CurBalEdit->text(), QStringLiteral("0.00"));
        QCOMPARE(marks(t.db()), QStringList{"1|" + kHere});
    }
    if (dayEnd) {
        DayEnd between = Hotel::dayEnd();
        between.receipts.removeDuplicates(); // a line for each tender
        QCOMPARE(between.receipts, QStringList{"1"});
        QCOMPARE(between.onAccount, hotelPart);
        QCOMPARE(archivedBills(t.db()), QStringList{"0"});
    }

    HotelSales* w = restart(kHere);
    {
        ScriptedPrompts prompts;
        prompts.expect(Prompt::Kind::Question, QStringLiteral("Kelvarin"))
            .textContains(question(hotelPart))
            .press(charged ? QStringLiteral("&Yes") : QStringLiteral("&No"));
        if (!charged && dayEnd)
            prompts.expect(Prompt::Kind::Warning, QStringLiteral("Kelvarin - Receipt"))
                .textContains(QStringLiteral("Receipt # 1 was not charged to the hotel, but a day-end"))
                .textContains(QStringLiteral("Receipt # 2 of minus its amount was posted instead: nothing was "
                                             "charged, and 103.50 is owed again."));
        else if (!charged)
            prompts.expect(Prompt::Kind::Information, QStringLiteral("Kelvarin - Receipt"))
                .textContains(QStringLiteral("Receipt # 1 was not charged to the hotel: it has been taken back now, "
                                             "and 103.50 is owed again."));
        w->checkGuiPerms();
        QCOMPARE(prompts.pending(), 0);
    }
    QCOMPARE(session.exits, QList<int>());
    QCOMPARE(rows(t.db(), QStringLiteral("SELECT COUNT(*) FROM Receipt WHERE HotelUndecided<>''")), QStringList{"0"});
    w->refreshReceipt(kClient);
    QCOMPARE(w->CurBalEdit->text(), owed);
    {
        ScriptedPrompts prompts; // asked once
        w = restart(kHere);
        w->checkGuiPerms();
        QCOMPARE(prompts.pending(), 0);
    }
    QCOMPARE(w->CurBalEdit->text(), owed);
    if (owed == QLatin1String("103.50") && !dayEnd)
        QCOMPARE(w->PayListView->topLevelItemCount(), 2);
    QCOMPARE(Hotel::dayEnd().onAccount, onAccount);
    QCOMPARE(archivedBills(t.db()), QStringList{owed == QLatin1String("0.00") ? "2" : "0"});
    QCOMPARE(server.received.size(), 3);
}

void TestHotelUndecided::readBack(const QStringList& receipts, const QString& owed, const QString& onAccount)
{
    QCOMPARE(rows(utils->db(), QStringLiteral("SELECT MyNumber, CounterOf FROM Receipt ORDER BY MyNumber")), receipts);
    QCOMPARE(rows(utils->db(), QStringLiteral("SELECT COUNT(*) FROM Receipt WHERE HotelUndecided<>''")),
             QStringList{"0"});
    {
        ScriptedPrompts prompts; // nothing is asked again
        restart(kHere)->checkGuiPerms();
    }
    QCOMPARE(m_window->CurBalEdit->text(), owed);
    QCOMPARE(Hotel::dayEnd().onAccount, onAccount);
}

void TestHotelUndecided::killedAtQuestion(const TestDatabase& t, FakeSemper& server)
{
    server.script = {kLookupReply, kAccountReply, std::nullopt};
    server.answer[2] = FakeSemper::Answer::Broken;
    {
        // This program's events run meanwhile: the hotel's server is here.
        Station till(startStation(t, QStringLiteral("answer"), server.port()), Station::Events::Run);
        QVERIFY(till.started());
        QCOMPARE(till.until(QStringLiteral("done")), QStringList{asked(QStringLiteral("103.50"))});
        till.process()->kill();
        QVERIFY(till.process()->waitForFinished(60000));
    }
    sessionGone(t);
}

void TestHotelUndecided::sessionGone(const TestDatabase& t)
{
    if (t.backend() == Backend::Sqlite)
        return;
    SessionLock gone(t.db(), SessionLock::Kind::Receipt, 1);
    QTRY_VERIFY_WITH_TIMEOUT(gone.tryLock(), 60000);
    gone.unlock();
}

// Two programs on the till's machine (one host name, as every till of an SQLite shop): a second one
// starts while the first till's cashier is asked whether HOUSE BAR was charged. The second asks nothing
// while the first runs, neither at its start nor at its later ticks, and the first's answer is carried
// out once; with the rest of the debt paid at another station meanwhile, a No counters the receipt
// once. When the first till is killed at the question, the second asks at a later tick.
void TestHotelUndecided::secondProgram_data()
{
    QTest::addColumn<Backend>("backend");
    QTest::addColumn<QString>("answer");        // the first till's cashier's; "killed": it is killed instead
    QTest::addColumn<bool>("restPaid");         // at another station while the question is up; 50.00 charged
    QTest::addColumn<QStringList>("firstSays"); // the first till's boxes after its answer
    QTest::addColumn<QStringList>("receipts");
    QTest::addColumn<QString>("owed");
    QTest::addColumn<QString>("onAccount");
    for (const Backend b : {Backend::Sqlite, Backend::MariaDb, Backend::PostgreSql}) {
        const QByteArray n = TestDatabase::backendName(b).toLatin1() + ": ";
        QTest::newRow((n + "Yes at the first").constData())
            << b << "Yes" << false << QStringList() << QStringList{"1|0"} << "0.00"
            << "103.50";
        QTest::newRow((n + "No at the first").constData())
            << b << "No" << false << QStringList() << QStringList() << "103.50"
            << "0.00";
        QTest::newRow((n + "the rest paid elsewhere, No at the first").constData())
            << b << "No" << true << QStringList{box(countered(3, QStringLiteral("50.00")))}
            << QStringList{"1|0", "2|0", "3|1"} << "50.00"
            << "0.00";
        QTest::newRow((n + "the rest paid elsewhere, Yes at the first").constData())
            << b << "Yes" << true << QStringList() << QStringList{"1|0", "2|0"} << "0.00"
            << "50.00";
        QTest::newRow((n + "the first killed at the question, No at the second").constData())
            << b << "killed" << false << QStringList() << QStringList() << "103.50"
            << "0.00";
    }
}

void TestHotelUndecided::secondProgram()
{
    QFETCH(Backend, backend);
    QFETCH(QString, answer);
    QFETCH(bool, restPaid);
    QFETCH(QStringList, firstSays);
    QFETCH(QStringList, receipts);
    QFETCH(QString, owed);
    QFETCH(QString, onAccount);
    KELVARIN_OPEN_SCHEMA(t, backend, true);
    QVERIFY(openServices(t.db()));
    const QString charged = restPaid ? QStringLiteral("50.00") : QStringLiteral("103.50");
    const bool killed = answer == QLatin1String("killed");

    FakeSemper server;
    server.script = {kLookupReply, kAccountReply, std::nullopt};
    server.answer[2] = FakeSemper::Answer::Broken;
    Station first(startStation(t, killed ? QStringLiteral("question") : QStringLiteral("answer"), server.port(),
                               QString(), charged));
    QTRY_VERIFY_WITH_TIMEOUT(first.process()->canReadLine() || first.process()->state() == QProcess::NotRunning, 90000);
    QCOMPARE(first.until(QString()), QStringList{asked(charged)});

    utils->host = kHere;
    SignedIn session(t.db());
    QVERIFY(session.ok);
    if (restPaid) {
        ScriptedPrompts prompts;
        HotelSales* w = restart(kElsewhere);
        QCOMPARE(w->CurBalEdit->text(), QStringLiteral("53.50"));
        w->CashAmountEdit->setText(QStringLiteral("53.50"));
        w->processReceipt();
        QCOMPARE(rows(t.db(), QStringLiteral("SELECT MyNumber FROM Receipt ORDER BY MyNumber")),
                 (QStringList{"1", "2"}));
    }
    {
        ScriptedPrompts prompts; // the first till still runs: the second program asks nothing
        restart(kHere)->checkGuiPerms();
    }
    if (killed) {
        ScriptedPrompts prompts;
        prompts.expect(Prompt::Kind::Question, QStringLiteral("Kelvarin"))
            .textContains(kQuestion)
            .press(QStringLiteral("&No"));
        expectBox(prompts, kTakenBackLater);
        first.process()->kill();
        QVERIFY(first.process()->waitForFinished(60000));
        // Once the server has let the killed till's session go, a tick of the second program's timer asks.
        QTRY_COMPARE_WITH_TIMEOUT(prompts.pending(), 0, 90000);
    } else {
        first.tell(answer);
        QCOMPARE(first.until(QStringLiteral("done")), firstSays);
        ScriptedPrompts prompts; // decided there: the second program asks nothing at its next tick either
        m_window->checkGuiPerms();
    }
    QCOMPARE(session.exits, QList<int>());
    readBack(receipts, owed, onAccount);
    QCOMPARE(server.received.size(), 3);
}

// The till is killed while its cashier is asked whether HOUSE BAR was charged; then two programs start on
// that machine at once (a day-end elsewhere before, or not). The one that comes to the receipt first
// asks, the other asks nothing, then or later, and the answer is carried out once.
void TestHotelUndecided::startedTogether_data()
{
    QTest::addColumn<Backend>("backend");
    QTest::addColumn<bool>("dayEnd");      // at another station, before the two start
    QTest::addColumn<bool>("stationAsks"); // the program in another process comes first; else this window
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("says"); // the box at the program that asked; empty for none
    QTest::addColumn<QStringList>("receipts");
    QTest::addColumn<QString>("owed");
    QTest::addColumn<QString>("onAccount");
    const QString twice = countered(2, QStringLiteral("103.50"));
    for (const Backend b : {Backend::Sqlite, Backend::MariaDb, Backend::PostgreSql}) {
        const QByteArray n = TestDatabase::backendName(b).toLatin1() + ": ";
        QTest::newRow((n + "the station asks, No").constData())
            << b << false << true << "No" << kTakenBackLater << QStringList() << "103.50"
            << "0.00";
        QTest::newRow((n + "the window asks, No").constData())
            << b << false << false << "No" << kTakenBackLater << QStringList() << "103.50"
            << "0.00";
        QTest::newRow((n + "the station asks, Yes").constData())
            << b << false << true << "Yes" << QString() << QStringList{"1|0"} << "0.00"
            << "103.50";
        QTest::newRow((n + "a day-end first, the window asks, No").constData())
            << b << true << false << "No" << twice << QStringList{"1|0", "2|1"} << "103.50"
            << "-103.50";
        QTest::newRow((n + "a day-end first, the station asks, No").constData())
            << b << true << true << "No" << twice << QStringList{"1|0", "2|1"} << "103.50"
            << "-103.50";
        QTest::newRow((n + "a day-end first, the window asks, Yes").constData())
            << b << true << false << "Yes" << QString() << QStringList{"1|0"} << "0.00"
            << "0.00";
    }
}

void TestHotelUndecided::startedTogether()
{
    QFETCH(Backend, backend);
    QFETCH(bool, dayEnd);
    QFETCH(bool, stationAsks);
    QFETCH(QString, answer);
    QFETCH(QString, says);
    QFETCH(QStringList, receipts);
    QFETCH(QString, owed);
    QFETCH(QString, onAccount);
    KELVARIN_OPEN_SCHEMA(t, backend, true);
    QVERIFY(openServices(t.db()));

    FakeSemper server;
    server.script = {kLookupReply, kAccountReply, std::nullopt};
    server.answer[2] = FakeSemper::Answer::Broken;
    {
        Station killed(startStation(t, QStringLiteral("question"), server.port()));
        QTRY_VERIFY_WITH_TIMEOUT(killed.process()->canReadLine() || killed.process()->state() == QProcess::NotRunning,
                                 90000);
        QCOMPARE(killed.until(QString()), QStringList{asked(QStringLiteral("103.50"))});
    }
    sessionGone(t);
    utils->host = kHere;
    SignedIn session(t.db());
    QVERIFY(session.ok);
    if (dayEnd)
        QCOMPARE(Hotel::dayEnd().onAccount, QStringLiteral("103.50"));

    Station other(startStation(t, QStringLiteral("start"), 0));
    QCOMPARE(other.until(QStringLiteral("ready")), QStringList());
    if (stationAsks) {
        QCOMPARE(other.tick(), QStringList{asked(QStringLiteral("103.50"))});
        {
            ScriptedPrompts prompts; // asked there: nothing here
            restart(kHere)->checkGuiPerms();
        }
        other.tell(answer);
        QCOMPARE(other.until(QStringLiteral("ticked")), says.isEmpty() ? QStringList() : QStringList{box(says)});
        ScriptedPrompts prompts; // nor once it has been answered there
        m_window->checkGuiPerms();
    } else {
        ScriptedPrompts prompts;
        HotelSales* w = restart(kHere);
        prompts.expect(Prompt::Kind::Question, QStringLiteral("Kelvarin"))
            .textContains(kQuestion)
            .then([&] { QCOMPARE(other.tick(), QStringList()); }) // asked here: nothing there
            .press(QLatin1Char('&') + answer);
        if (!says.isEmpty())
            expectBox(prompts, says);
        w->checkGuiPerms();
        QCOMPARE(prompts.pending(), 0);
    }
    QCOMPARE(other.tick(), QStringList()); // and nothing there later
    QCOMPARE(session.exits, QList<int>());
    readBack(receipts, owed, onAccount);
    QCOMPARE(server.received.size(), 3);
}

// The till's database session ends while its cashier is asked whether HOUSE BAR was charged, so its lock
// on the receipt ends on the server too, and a program started meanwhile on another machine that goes by
// the same host name (a name that resolves is taken for the machine's) asks the same question: it cannot
// see the till's hold on its own machine. Both answer; the answer carried out first stands, and the other
// finds it decided, does nothing, and says what was decided there: taken back, standing as charged, or
// countered (a day-end counted the receipt meanwhile).
void TestHotelUndecided::askedElsewhereAfterLostSession_data()
{
    QTest::addColumn<Backend>("backend");
    QTest::addColumn<bool>("dayEndMeanwhile");
    QTest::addColumn<bool>("hereFirst"); // this till's answer is carried out first (at the reconnect)
    QTest::addColumn<QString>("hereAnswer");
    QTest::addColumn<QString>("thereAnswer");  // the station's
    QTest::addColumn<QStringList>("hereSays"); // this till's boxes once its answer is carried out
    QTest::addColumn<QStringList>("thereSays");
    QTest::addColumn<QStringList>("receipts");
    QTest::addColumn<QString>("owed");
    QTest::addColumn<QString>("onAccount");
    for (const Backend b : {Backend::MariaDb, Backend::PostgreSql}) {
        const QByteArray n = TestDatabase::backendName(b).toLatin1() + ": ";
        QTest::newRow((n + "No there first, then Yes here").constData())
            << b << false << false << "Yes"
            << "No" << QStringList{decidedElsewhere(kWasTakenBack)} << QStringList{box(kTakenBackLater)}
            << QStringList() << "103.50"
            << "0.00";
        QTest::newRow((n + "Yes there first, then No here").constData())
            << b << false << false << "No"
            << "Yes" << QStringList{decidedElsewhere(QStringLiteral("it stands as charged to the hotel"))}
            << QStringList() << QStringList{"1|0"} << "0.00"
            << "103.50";
        QTest::newRow((n + "No here first, then Yes there").constData())
            << b << false << true << "No"
            << "Yes" << QStringList{kTakenBackLater} << QStringList{box(decidedElsewhere(kWasTakenBack))}
            << QStringList() << "103.50"
            << "0.00";
        QTest::newRow((n + "a day-end meanwhile, No here first, then No there").constData())
            << b << true << true << "No"
            << "No" << QStringList{countered(2, QStringLiteral("103.50"))}
            << QStringList{box(
                   decidedElsewhere(QStringLiteral("receipt # 2 counters it, and what it paid is owed again")))}
            << QStringList{"1|0", "2|1"} << "103.50"
            << "-103.50";
    }
}

void TestHotelUndecided::askedElsewhereAfterLostSession()
{
    QFETCH(Backend, backend);
    QFETCH(bool, dayEndMeanwhile);
    QFETCH(bool, hereFirst);
    QFETCH(QString, hereAnswer);
    QFETCH(QString, thereAnswer);
    QFETCH(QStringList, hereSays);
    QFETCH(QStringList, thereSays);
    QFETCH(QStringList, receipts);
    QFETCH(QString, owed);
    QFETCH(QString, onAccount);
    KELVARIN_OPEN_SCHEMA(t, backend, true);
    QString error;
    QVERIFY2(t.openAnother(QStringLiteral("till2"), &error), qPrintable(error));
    const QSqlDatabase admin = QSqlDatabase::database(QStringLiteral("till2"));
    QVERIFY(openServices(t.db()));
    HotelSales* w = restart(kHere);
    SignedIn session(t.db());
    QVERIFY(session.ok);

    FakeSemper server;
    Settings::write(QStringLiteral("/Global/Semper/Port"), server.port());
    server.script = {kLookupReply, kAccountReply, QStringLiteral("TRUE")};
    server.answer[2] = FakeSemper::Answer::Broken;

    std::unique_ptr<Station> there;
    const auto sessionEnds = [&] {
        QVERIFY(TestSql::endSession(utils->db(), admin));
        if (dayEndMeanwhile) {
            Station dayEnd(startStation(t, QStringLiteral("dayend"), 0));
            QVERIFY(dayEnd.process()->waitForFinished(120000));
            QVERIFY2(dayEnd.process()->exitCode() == 0, dayEnd.process()->readAllStandardError().constData());
        }
        there = std::make_unique<Station>(startStation(t, QStringLiteral("twin"), 0));
        QCOMPARE(there->until(QStringLiteral("ready")), QStringList());
        QCOMPARE(there->tick(), QStringList{asked(QStringLiteral("103.50"))});
        if (!hereFirst) {
            there->tell(thereAnswer);
            QCOMPARE(there->until(QStringLiteral("ticked")), thereSays);
        }
    };
    w->EFTAmountEdit->setText(QStringLiteral("103.50"));
    {
        ScriptedPrompts prompts;
        prompts.expectDialog(QStringLiteral("SemperGui"), choose(kHouseBar));
        prompts.expect(Prompt::Kind::Question, QStringLiteral("Kelvarin"))
            .textContains(kQuestion)
            .then(sessionEnds)
            .press(QLatin1Char('&') + hereAnswer);
        if (hereAnswer == QLatin1String("No"))
            expectBox(prompts, kLostTakeBack);
        w->processReceipt();
        QCOMPARE(prompts.pending(), 0);
    }
    QVERIFY(there);
    {
        ScriptedPrompts prompts;
        for (const QString& text : std::as_const(hereSays))
            expectBox(prompts, text);
        reconnect();
        m_window->checkGuiPerms();
        QCOMPARE(prompts.pending(), 0);
    }
    QCOMPARE(w->hotelOutcomes.size(), 0);
    if (hereFirst) {
        there->tell(thereAnswer);
        QCOMPARE(there->until(QStringLiteral("ticked")), thereSays);
    }
    QCOMPARE(there->tick(), QStringList());
    QCOMPARE(session.exits, QList<int>());
    readBack(receipts, owed, onAccount);
    QCOMPARE(server.received.size(), 3);
}

// BLOGGS's room charge is undecided when a day-end counts it, and BLOGGS is then merged into SMITH, who
// owes 10.00, while the cashier is asked whether the hotel charged it: at the till whose session ended
// (the No kept until the connection is back, or answered once it is), or when the station that was
// stopped at the question starts again. The receipt, counted, is countered on the account it belongs to
// by then: SMITH owes 113.50.
void TestHotelUndecided::mergedMeanwhile_data()
{
    QTest::addColumn<Backend>("backend");
    QTest::addColumn<QString>("no"); // "kept", "live" or "start"
    for (const Backend b : {Backend::Sqlite, Backend::MariaDb, Backend::PostgreSql}) {
        const QByteArray n = TestDatabase::backendName(b).toLatin1() + ": ";
        if (b != Backend::Sqlite) { // a session that ends
            QTest::newRow((n + "No kept while the session was lost").constData()) << b << "kept";
            QTest::newRow((n + "No answered after the reconnect").constData()) << b << "live";
        }
        QTest::newRow((n + "No at the next start").constData()) << b << "start";
    }
}

void TestHotelUndecided::mergedMeanwhile()
{
    QFETCH(Backend, backend);
    QFETCH(QString, no);
    KELVARIN_OPEN_SCHEMA(t, backend, true);
    QString error;
    QVERIFY2(t.openAnother(QStringLiteral("till2"), &error), qPrintable(error));
    const QSqlDatabase other = QSqlDatabase::database(QStringLiteral("till2"));
    QVERIFY(openServices(t.db()));
    QVERIFY(addSmith(t.db()));
    FakeSemper server;
    Settings::write(QStringLiteral("/Global/Semper/Port"), server.port());
    server.script = {kLookupReply, kAccountReply, std::nullopt};
    server.answer[2] = FakeSemper::Answer::Broken;
    const QString countered = QStringLiteral("Receipt # 2 of minus its amount was posted instead: nothing was "
                                             "charged, and 103.50 is owed again.");

    if (no == QLatin1String("start")) {
        std::unique_ptr<QProcess> station(startStation(t, QStringLiteral("question"), server.port()));
        const auto killStation = qScopeGuard([&] {
            if (station->state() != QProcess::NotRunning) {
                station->kill();
                station->waitForFinished(60000);
            }
        });
        QTRY_VERIFY_WITH_TIMEOUT(station->canReadLine() || station->state() == QProcess::NotRunning, 90000);
        QCOMPARE(QString::fromUtf8(station->readLine()).trimmed(), asked(QStringLiteral("103.50")));
        station->kill();
        QVERIFY(station->waitForFinished(60000));
        if (backend != Backend::Sqlite) {
            SessionLock gone(t.db(), SessionLock::Kind::Receipt, 1);
            QTRY_VERIFY_WITH_TIMEOUT(gone.tryLock(), 60000);
            gone.unlock();
        }
        utils->host = kHere;
        SignedIn session(t.db());
        QVERIFY(session.ok);
        QCOMPARE(dayEnd().onAccount, QStringLiteral("103.50"));
        ScriptedPrompts prompts;
        // The back office merges while the station asks what it left undecided.
        prompts.expect(Prompt::Kind::Question, QStringLiteral("Kelvarin"))
            .textContains(kQuestion)
            .then(mergeBloggsIntoSmith)
            .press(QStringLiteral("&No"));
        prompts.expect(Prompt::Kind::Warning, QStringLiteral("Kelvarin - Receipt")).textContains(countered);
        restart(kHere)->checkGuiPerms();
        QCOMPARE(prompts.pending(), 0);
    } else {
        HotelSales* w = restart(kHere);
        SignedIn session(t.db());
        QVERIFY(session.ok);
        const auto meanwhile = [&] {
            QVERIFY(TestSql::endSession(utils->db(), other));
            // Another station's day-end, another program, as in sessionEnded.
            std::unique_ptr<QProcess> station(startStation(t, QStringLiteral("dayend"), 0));
            QVERIFY(station->waitForFinished(120000));
            QVERIFY2(station->exitCode() == 0, station->readAllStandardError().constData());
            QCOMPARE(QString::fromLatin1(station->readAllStandardOutput()).section(QLatin1Char('\n'), 1, 1),
                     QStringLiteral("onacc 103.50"));
            // The back office merges at a third station.
            utils->connectionName = QStringLiteral("till2");
            mergeBloggsIntoSmith();
            utils->connectionName.clear();
            if (no == QLatin1String("live"))
                reconnect();
        };
        w->EFTAmountEdit->setText(QStringLiteral("103.50"));
        {
            ScriptedPrompts prompts;
            prompts.expectDialog(QStringLiteral("SemperGui"), choose(kHouseBar));
            prompts.expect(Prompt::Kind::Question, QStringLiteral("Kelvarin"))
                .textContains(kQuestion)
                .then(meanwhile)
                .press(QStringLiteral("&No"));
            prompts.expect(Prompt::Kind::Warning, QStringLiteral("Kelvarin - Receipt"))
                .textContains(no == QLatin1String("live") ? countered
                                                          : QStringLiteral("the connection to the database was lost"));
            w->processReceipt();
            QCOMPARE(prompts.pending(), 0);
        }
        if (no == QLatin1String("kept")) {
            ScriptedPrompts prompts;
            prompts.expect(Prompt::Kind::Warning, QStringLiteral("Kelvarin - Receipt")).textContains(countered);
            reconnect();
            m_window->checkGuiPerms();
            QCOMPARE(prompts.pending(), 0);
        }
        QCOMPARE(session.exits, QList<int>());
    }
    // Both receipts are SMITH's, and he owes his 10.00 and the 103.50 nobody paid.
    QCOMPARE(rows(t.db(), QStringLiteral("SELECT MyNumber, AccountNumber, CounterOf FROM Receipt ORDER BY MyNumber")),
             (QStringList{"1|5|0", "2|5|1"}));
    utils->setDetails(kSmith);
    m_window->refreshReceipt(kSmith);
    QCOMPARE(m_window->CurBalEdit->text(), QStringLiteral("113.50"));
    QCOMPARE(dayEnd().onAccount, QStringLiteral("-103.50"));
}

// A till is killed at the question, and the receipt is then found to name another till program than
// the killed one (as after a reboot, a process number given again, or a receipt of an earlier version):
// a restart on that machine asks about it exactly when that program is not running on this boot; where
// the system hides whether it is, it does not ask. A till that runs is asked about once it has stopped.
void TestHotelUndecided::tillNamedWithTheReceipt_data()
{
    QTest::addColumn<Backend>("backend");
    QTest::addColumn<QString>("named"); // the program the receipt names
    QTest::addColumn<bool>("askedThen");
    for (const Backend b : {Backend::Sqlite, Backend::MariaDb, Backend::PostgreSql}) {
        const QByteArray n = TestDatabase::backendName(b).toLatin1() + ": ";
        QTest::newRow((n + "the killed till").constData()) << b << "killed" << true;
        QTest::newRow((n + "a till that runs").constData()) << b << "running" << false;
        QTest::newRow((n + "a till that runs, named by an earlier version, hidden from this account").constData())
            << b << "hidden" << false;
        QTest::newRow((n + "its number given again to a program that runs").constData()) << b << "reused" << true;
        QTest::newRow((n + "another boot, its number this program's").constData()) << b << "reboot" << true;
        QTest::newRow((n + "another machine that goes by the same name").constData()) << b << "machine" << true;
        QTest::newRow((n + "none (an earlier version)").constData()) << b << "none" << true;
    }
}

void TestHotelUndecided::tillNamedWithTheReceipt()
{
    QFETCH(Backend, backend);
    QFETCH(QString, named);
    QFETCH(bool, askedThen);
    KELVARIN_OPEN_SCHEMA(t, backend, true);
    QVERIFY(openServices(t.db()));
    FakeSemper server;
    killedAtQuestion(t, server);
    if (QTest::currentTestFailed())
        return;
    const QString killed = rows(t.db(), QStringLiteral("SELECT HotelTill FROM Receipt")).value(0);
    const QStringList parts = killed.split(QLatin1Char(' '));
    QCOMPARE(parts.size(), 7);
    QProcess sleeper;
    const auto stopSleeper = qScopeGuard([&] {
        sleeper.kill();
        sleeper.waitForFinished();
        TillProcess::setProcessTable(QString());
    });
    QTemporaryDir hiddenTable;
    QString start;
    if (named == QLatin1String("running") || named == QLatin1String("hidden") || named == QLatin1String("reused")) {
        sleeper.start(QStringLiteral("sleep"), {QStringLiteral("600")});
        QVERIFY(sleeper.waitForStarted());
        QFile stat(QStringLiteral("/proc/%1/stat").arg(sleeper.processId()));
        QVERIFY(stat.open(QIODevice::ReadOnly));
        const QByteArray line = stat.readAll();
        start = QString::fromLatin1(line.mid(line.lastIndexOf(')') + 1).simplified().split(' ').value(19));
        if (named == QLatin1String("reused"))
            start = QString::number(start.toULongLong() + 5);
        if (named == QLatin1String("hidden"))
            TillProcess::setProcessTable(hiddenTable.path());
    }
    const QString self = TillProcess::self();
    QString names = killed;
    if (!start.isEmpty()) {
        QStringList sleeping = parts;
        sleeping[2] = QString::number(sleeper.processId());
        sleeping[3] = start;
        // As an earlier version named it: without its namespaces and account, a program the system hides
        // from this one may be the till.
        if (named == QLatin1String("hidden"))
            sleeping = sleeping.mid(0, 4);
        names = sleeping.join(QLatin1Char(' '));
    } else if (named == QLatin1String("reboot"))
        names = QStringLiteral("%1 %2 %3")
                    .arg(parts.at(0), QStringLiteral("5f0c2a3e-8d41-4b7a-9e26-1c3d5a7b9f00"),
                         self.section(QLatin1Char(' '), 2));
    else if (named == QLatin1String("machine"))
        names = QStringLiteral("0123456789abcdef0123456789abcdef ") + killed.section(QLatin1Char(' '), 1);
    else if (named == QLatin1String("none"))
        names.clear();
    QVERIFY(exec(t.db(), QStringLiteral("UPDATE Receipt SET HotelTill=:till"), {{QStringLiteral("till"), names}}));

    utils->host = kHere;
    SignedIn session(t.db());
    QVERIFY(session.ok);
    HotelSales* w = restart(kHere);
    {
        ScriptedPrompts prompts;
        if (askedThen)
            prompts.expect(Prompt::Kind::Question, QStringLiteral("Kelvarin"))
                .textContains(kQuestion)
                .press(QStringLiteral("&Yes"));
        w->checkGuiPerms();
        w->checkGuiPerms();
        QCOMPARE(prompts.pending(), 0);
    }
    QCOMPARE(marks(t.db()), askedThen ? QStringList{"1|"} : QStringList{"1|" + kHere});
    if (named == QLatin1String("running") || named == QLatin1String("hidden")) {
        // Asked once the program it names has stopped.
        sleeper.kill();
        QVERIFY(sleeper.waitForFinished());
        ScriptedPrompts prompts;
        prompts.expect(Prompt::Kind::Question, QStringLiteral("Kelvarin"))
            .textContains(kQuestion)
            .press(QStringLiteral("&Yes"));
        w->checkGuiPerms();
        QCOMPARE(prompts.pending(), 0);
        QCOMPARE(marks(t.db()), QStringList{"1|"});
    }
    QCOMPARE(session.exits, QList<int>());
}

// A till is killed at the question, and this program cannot see whether it still runs (its process
// table shows nothing of the machine, as in a sandbox of its own). A restart on that machine asks nothing,
// and says so in its window's status bar, once however often it ticks: the receipt, the account, what went
// to the hotel, since when, the till's machine and account, and what decides it. A day-end tells the same
// before it counts the receipt as paid. The words go once the receipt is decided: here, once the till can
// be seen to have stopped, or at another program.
void TestHotelUndecided::tillNobodyCanSee_data()
{
    QTest::addColumn<Backend>("backend");
    QTest::addColumn<bool>("decidedElsewhere");
    for (const Backend b : {Backend::Sqlite, Backend::MariaDb, Backend::PostgreSql}) {
        const QByteArray n = TestDatabase::backendName(b).toLatin1() + ": ";
        QTest::newRow((n + "then seen stopped, asked here").constData()) << b << false;
        QTest::newRow((n + "then decided at another program").constData()) << b << true;
    }
}

void TestHotelUndecided::tillNobodyCanSee()
{
    QFETCH(Backend, backend);
    QFETCH(bool, decidedElsewhere);
    if (::geteuid() != 0)
        QSKIP("The words name the account of the test's own till: these expect the administrator's (root).");
    KELVARIN_OPEN_SCHEMA(t, backend, true);
    QVERIFY(openServices(t.db()));
    FakeSemper server;
    killedAtQuestion(t, server);
    if (QTest::currentTestFailed())
        return;
    const QStringList parts = rows(t.db(), QStringLiteral("SELECT HotelTill FROM Receipt")).value(0).split(' ');
    QCOMPARE(parts.size(), 7);
    QDateTime posted;
    {
        QSqlQuery q(t.db());
        QVERIFY(q.exec(QStringLiteral("SELECT MyDate FROM Receipt WHERE MyNumber=1")) && q.next());
        posted = q.value(0).toDateTime();
    }
    QVERIFY(posted.isValid());
    const QString words =
        QStringLiteral("Receipt # 1 of account 4 (BLOGGS) has waited since %1: nobody knows whether the hotel "
                       "charged 103.50 to account 7 (HOUSE BAR). The till that took it ran on till-a (machine %2) "
                       "as root (uid 0), process %3. This program runs in a sandbox with a process table of its "
                       "own, which does not show that till. If that till still runs, its cashier is asked there. Once it has stopped, "
                       "Kelvarin started on that machine outside any sandbox, as root, asks about the receipt; "
                       "until then nobody is asked, and it stands as paid.")
            .arg(posted.toString(QStringLiteral("yyyy-MM-dd hh:mm")), parts.at(0), parts.at(2));

    // A process table that shows nothing, not even this program: to it, a sandbox's table of its own.
    QTemporaryDir emptyTable;
    TillProcess::setProcessTable(emptyTable.path());
    const auto seeAgain = qScopeGuard([] { TillProcess::setProcessTable(QString()); });
    utils->host = kHere;
    SignedIn session(t.db());
    QVERIFY(session.ok);
    HotelSales* w = restart(kHere);
    w->rightsTicks = 100; // the rights are not this test's
    const auto notice = [w] {
        const auto* label = w->findChild<QLabel*>(QStringLiteral("hotelWaitingNotice"));
        return label && label->isVisibleTo(w) ? label->text() : QString();
    };
    {
        ScriptedPrompts prompts; // nobody is asked
        for (int tick = 0; tick < 3; ++tick) {
            w->checkGuiPerms();
            QCOMPARE(notice(), words);
        }
        // Another message on the status bar leaves the notice standing.
        w->statusBar()->showMessage(QStringLiteral("Waiter: Lee"));
        w->checkGuiPerms();
        QCOMPARE(notice(), words);
    }
    QCOMPARE(marks(t.db()), QStringList{"1|" + kHere});

    // The day-end counts it as paid, and says so first.
    DayEnd seen;
    {
        ScriptedPrompts prompts;
        prompts.expect(Prompt::Kind::Warning, QStringLiteral("Kelvarin - Cash Up"))
            .textContains(QStringLiteral("Whether the hotel took the charge of the receipts below is not known"))
            .textContains(words);
        expectDayEnd(prompts, &seen);
        utils->cashUp();
        QCOMPARE(prompts.pending(), 0);
    }
    QCOMPARE(seen.receipts, QStringList{"1"});
    QCOMPARE(seen.onAccount, QStringLiteral("103.50"));

    if (decidedElsewhere) {
        QVERIFY(exec(t.db(), QStringLiteral("UPDATE Receipt SET HotelUndecided='' WHERE MyNumber=1")));
        ScriptedPrompts prompts;
        w->checkGuiPerms();
        QCOMPARE(prompts.pending(), 0);
        QCOMPARE(w->statusBar()->currentMessage(),
                 QStringLiteral("Whether receipt # 1 was charged to the hotel has been decided."));
    } else {
        TillProcess::setProcessTable(QString());
        ScriptedPrompts prompts;
        prompts.expect(Prompt::Kind::Question, QStringLiteral("Kelvarin"))
            .textContains(kQuestion)
            .press(QStringLiteral("&Yes"));
        w->checkGuiPerms();
        QCOMPARE(prompts.pending(), 0);
        QCOMPARE(marks(t.db()), QStringList{"1|"});
    }
    QCOMPARE(notice(), QString());
    {
        // Nothing is said of it again, nor at the next day-end.
        ScriptedPrompts prompts;
        w->checkGuiPerms();
        QCOMPARE(notice(), QString());
        DayEnd next;
        expectDayEnd(prompts, &next);
        utils->cashUp();
        QCOMPARE(prompts.pending(), 0);
    }
    QCOMPARE(session.exits, QList<int>());
}

// A till whose machine's name does not resolve goes by "unknown", as every such machine does: the receipt
// it leaves undecided is marked with the machine's own identity beside that name, so that a till on another
// such machine does not take it for its own. One marked "unknown" alone (by an earlier version) is still
// asked about.
void TestHotelUndecided::machineWithoutAName()
{
    QFETCH(Backend, backend);
    KELVARIN_OPEN_SCHEMA(t, backend, true);
    QVERIFY(openServices(t.db()));
    const QString unknown = QStringLiteral("unknown");
    QString machine = QString::fromLatin1(QSysInfo::machineUniqueId());
    if (machine.isEmpty())
        machine = QSysInfo::machineHostName();
    QVERIFY(!machine.isEmpty());
    const QString mark = unknown + QLatin1Char(' ') + machine;
    HotelSales* w = restart(unknown);
    SignedIn session(t.db());
    QVERIFY(session.ok);
    FakeSemper server;
    Settings::write(QStringLiteral("/Global/Semper/Port"), server.port());
    server.script = {kLookupReply, kAccountReply, std::nullopt};
    server.answer[2] = FakeSemper::Answer::Broken;
    w->EFTAmountEdit->setText(QStringLiteral("103.50"));
    QStringList marked;
    {
        ScriptedPrompts prompts;
        prompts.expectDialog(QStringLiteral("SemperGui"), choose(kHouseBar));
        prompts.expect(Prompt::Kind::Question, QStringLiteral("Kelvarin"))
            .textContains(kQuestion)
            .then([&] { marked = marks(t.db()); })
            .press(QStringLiteral("&Yes"));
        w->processReceipt();
        QCOMPARE(prompts.pending(), 0);
    }
    QCOMPARE(marked, QStringList{"1|" + mark});
    QCOMPARE(marks(t.db()), QStringList{"1|"});

    // Left undecided by another machine without a name: not this one's. (Such a row holds no answer.)
    const auto markAs = [&](const QString& by) {
        QVERIFY(exec(t.db(), QStringLiteral("UPDATE Receipt SET HotelUndecided=:by, HotelAnswer='' WHERE MyNumber=1"),
                     {{QStringLiteral("by"), by}}));
    };
    markAs(unknown + QStringLiteral(" 0123456789abcdef0123456789abcdef"));
    {
        ScriptedPrompts prompts;
        restart(unknown)->checkGuiPerms();
    }
    // By an earlier version of the program, on this machine or another without a name.
    markAs(unknown);
    {
        ScriptedPrompts prompts;
        prompts.expect(Prompt::Kind::Question, QStringLiteral("Kelvarin"))
            .textContains(kQuestion)
            .press(QStringLiteral("&Yes"));
        restart(unknown)->checkGuiPerms();
        QCOMPARE(prompts.pending(), 0);
    }
    QCOMPARE(rows(t.db(), QStringLiteral("SELECT MyNumber, HotelUndecided FROM Receipt WHERE HotelUndecided<>''")),
             QStringList());
    QCOMPARE(session.exits, QList<int>());
    QCOMPARE(Hotel::dayEnd().onAccount, QStringLiteral("103.50"));
}

namespace {

// The shared cash account of the sample rows.
const int kCash = 1;

// On the cash account `payer` owes bills 20 (10.00) and 21 (20.00), and `other` bill 22 (15.00).
bool addWaiterBills(const QSqlDatabase& db, const QString& payer, const QString& other)
{
    return addBill(db, 20, kCash, 10, payer, payer) && addBill(db, 21, kCash, 20, payer, payer) &&
           addBill(db, 22, kCash, 15, other, other);
}

// The receipt page of `waiter` on the cash account at `w`: what she owes, and the bills it lists, as
// "owed: number,number" (in the order of their numbers).
QString waiterPage(Sales* w, const QString& waiter)
{
    utils->setWaiter(waiter);
    utils->setDetails(kCash);
    w->refreshReceipt(kCash);
    QStringList bills;
    for (int i = 0; i < w->PayListView->topLevelItemCount(); ++i)
        bills << w->PayListView->topLevelItem(i)->text(0);
    bills.sort();
    return w->CurBalEdit->text() + QStringLiteral(": ") + bills.join(QLatin1Char(','));
}

// A till stopped where it stands (its locks given up, as the server does for a killed program).
struct TillStops {
};

} // namespace

// On the shared cash account one waiter pays her 30.00 of bills to HOUSE BAR and the hotel does not
// answer; another waiter owes 15.00 there. A day-end counts the receipt before the No is carried out,
// on the other waiter's page: at the next start of the till that was stopped at the question, or once
// the connection is back after the page moved on while the session was lost. The counter, and the
// bills it opens again, belong to the waiter who paid: she owes 30.00 again and her page lists both
// bills; the other still owes 15.00. The next day-end moves neither waiter's rows to the archive, and
// the pages read the same after it.
void TestHotelUndecided::cashAccountCounter_data()
{
    QTest::addColumn<Backend>("backend");
    QTest::addColumn<QString>("how"); // "stopped" or "lost"
    QTest::addColumn<QString>("payer");
    QTest::addColumn<QString>("other");
    const QString lee = QStringLiteral("Lee");
    const QString pat = QStringLiteral("Pat");
    const QString zoe = QStringLiteral("Zoë");
    const QString lukasz = QStringLiteral("łukasz Ó");
    QTest::newRow("SQLite: stopped, restarted on Pat's page") << Backend::Sqlite << "stopped" << lee << pat;
    QTest::newRow("SQLite: stopped, restarted on łukasz's page") << Backend::Sqlite << "stopped" << zoe << lukasz;
    QTest::newRow("MariaDB: stopped, restarted on łukasz's page") << Backend::MariaDb << "stopped" << zoe << lukasz;
    QTest::newRow("MariaDB: the page moved to Pat while the session was lost")
        << Backend::MariaDb << "lost" << lee << pat;
    QTest::newRow("PostgreSQL: stopped, restarted on Pat's page") << Backend::PostgreSql << "stopped" << lee << pat;
    QTest::newRow("PostgreSQL: the page moved to łukasz while the session was lost")
        << Backend::PostgreSql << "lost" << zoe << lukasz;
}

void TestHotelUndecided::cashAccountCounter()
{
    QFETCH(Backend, backend);
    QFETCH(QString, how);
    QFETCH(QString, payer);
    QFETCH(QString, other);
    KELVARIN_OPEN_SCHEMA(t, backend, true);
    QVERIFY(openServices(t.db()));
    QVERIFY(addWaiterBills(t.db(), payer, other));
    const bool lost = how == QLatin1String("lost");
    QSqlDatabase admin;
    if (lost) {
        QString error;
        QVERIFY2(t.openAnother(QStringLiteral("till2"), &error), qPrintable(error));
        admin = QSqlDatabase::database(QStringLiteral("till2"));
    }
    utils->host = kHere;
    SignedIn session(t.db());
    QVERIFY(session.ok);
    HotelSales* w = restart(kHere);
    QCOMPARE(waiterPage(w, payer), QStringLiteral("30.00: 20,21"));

    FakeSemper server;
    Settings::write(QStringLiteral("/Global/Semper/Port"), server.port());
    server.script = {kLookupReply, kAccountReply, std::nullopt};
    server.answer[2] = FakeSemper::Answer::Broken;
    const QString counter = countered(2, QStringLiteral("30.00"));
    // Another station's day-end counts the receipt while the question is up.
    const auto dayEndElsewhere = [&] {
        std::unique_ptr<QProcess> station(startStation(t, QStringLiteral("dayend"), 0));
        QVERIFY(station->waitForFinished(120000));
        QVERIFY2(station->exitCode() == 0, station->readAllStandardError().constData());
        QCOMPARE(QString::fromLatin1(station->readAllStandardOutput()).section(QLatin1Char('\n'), 1, 1),
                 QStringLiteral("onacc 30.00"));
    };
    w->EFTAmountEdit->setText(QStringLiteral("30.00"));
    if (lost) {
        {
            ScriptedPrompts prompts;
            prompts.expectDialog(QStringLiteral("SemperGui"), choose(kHouseBar));
            prompts.expect(Prompt::Kind::Question, QStringLiteral("Kelvarin"))
                .textContains(question(QStringLiteral("30.00")))
                .then([&] {
                    QVERIFY(TestSql::endSession(utils->db(), admin));
                    dayEndElsewhere();
                })
                .press(QStringLiteral("&No"));
            prompts.expect(Prompt::Kind::Warning, QStringLiteral("Kelvarin - Receipt"))
                .textContains(QStringLiteral("the connection to the database was lost before it could be taken back"));
            w->processReceipt();
            QCOMPARE(prompts.pending(), 0);
        }
        // The next customer is the other waiter's, before the connection is back.
        utils->setWaiter(other);
        ScriptedPrompts prompts;
        prompts.expect(Prompt::Kind::Warning, QStringLiteral("Kelvarin - Receipt"), counter);
        reconnect();
        m_window->checkGuiPerms();
        QCOMPARE(prompts.pending(), 0);
    } else {
        {
            ScriptedPrompts prompts;
            prompts.expectDialog(QStringLiteral("SemperGui"), choose(kHouseBar));
            prompts.expect(Prompt::Kind::Question, QStringLiteral("Kelvarin"))
                .textContains(question(QStringLiteral("30.00")))
                .then([] { throw TillStops(); });
            bool stopped = false;
            try {
                w->processReceipt();
            } catch (const TillStops&) {
                stopped = true;
            }
            QVERIFY(stopped);
        }
        DayEnd between = Hotel::dayEnd();
        between.receipts.removeDuplicates();
        QCOMPARE(between.receipts, QStringList{"1"});
        QCOMPARE(between.onAccount, QStringLiteral("30.00"));
        // Started again with the other waiter at the till: its first tick asks.
        w = restart(kHere);
        QCOMPARE(waiterPage(w, other), QStringLiteral("15.00: 22"));
        ScriptedPrompts prompts;
        prompts.expect(Prompt::Kind::Question, QStringLiteral("Kelvarin"))
            .textContains(question(QStringLiteral("30.00")))
            .press(QStringLiteral("&No"));
        prompts.expect(Prompt::Kind::Warning, QStringLiteral("Kelvarin - Receipt"), counter);
        w->checkGuiPerms();
        QCOMPARE(prompts.pending(), 0);
    }
    QCOMPARE(session.exits, QList<int>());
    QCOMPARE(server.received.size(), 3);

    // The counter's rows name the waiter who paid, as the receipt it counters does; her bills are open
    // again, the other's untouched.
    const QStringList named = rows(t.db(), QStringLiteral("SELECT MyNumber, CounterOf, Waiter FROM Receipt ORDER BY "
                                                          "MyNumber"));
    QCOMPARE(named.size(), 2);
    QCOMPARE(named.at(1), QStringLiteral("2|1|") + named.at(0).section(QLatin1Char('|'), 2));
    QCOMPARE(
        rows(t.db(), QStringLiteral("SELECT MyNumber, Waiter FROM Journal WHERE Description='R' ORDER BY MyNumber")),
        (QStringList{"1|" + payer, "2|" + payer}));
    const QStringList open = {"20|" + payer + "|0", "21|" + payer + "|0", "22|" + other + "|0"};
    const QString bills = QStringLiteral("SELECT MyNumber, Waiter, CrossRef FROM Journal WHERE Description='I' AND "
                                         "AccountNumber=1 ORDER BY MyNumber");
    QCOMPARE(rows(t.db(), bills), open);
    QCOMPARE(waiterPage(m_window, payer), QStringLiteral("30.00: 20,21"));
    QCOMPARE(waiterPage(m_window, other), QStringLiteral("15.00: 22"));

    // The next day-end counts the counter, and moves nothing of either waiter: both still owe.
    QCOMPARE(Hotel::dayEnd().onAccount, QStringLiteral("-30.00"));
    QCOMPARE(rows(t.db(), QStringLiteral("SELECT COUNT(*) FROM JournalArchive WHERE AccountNumber=1 AND Waiter<>''")),
             QStringList{"0"});
    QCOMPARE(rows(t.db(), bills), open);
    QCOMPARE(waiterPage(m_window, payer), QStringLiteral("30.00: 20,21"));
    QCOMPARE(waiterPage(m_window, other), QStringLiteral("15.00: 22"));
}

// Fifty receipts of this machine left undecided by tills of a sandbox (another pid namespace) that still
// run: each tick of the window reads the process table once for them all, entry by entry, and asks nothing.
void TestHotelUndecided::oneLookATick()
{
    QFETCH(Backend, backend);
    KELVARIN_OPEN_SCHEMA(t, backend, true);
    QVERIFY(openServices(t.db()));
    const QString machine = QString::fromLatin1(QSysInfo::machineUniqueId());
    const QString boot = QString::fromLatin1(QSysInfo::bootUniqueId());
    if (machine.isEmpty() || boot.isEmpty())
        QSKIP("this system does not tell its machine or boot");
    // The machine's table: 40 processes, three of them the sandbox's tills.
    QTemporaryDir table;
    const QString sandbox = QStringLiteral("4026599999");
    QVERIFY(Sandbox::writeTable(table.path(), 40, 3, sandbox, 500));
    const auto whole = qScopeGuard([] { TillProcess::setProcessTable(QString()); });
    TillProcess::setProcessTable(table.path());
    const QString account = TillProcess::self().section(QLatin1Char(' '), 5);
    for (int receipt = 1; receipt <= 50; ++receipt) {
        const QString till =
            QStringLiteral("%1 %2 %3 500 %4 ").arg(machine, boot).arg(receipt % 3 + 1).arg(sandbox) + account;
        QVERIFY(exec(t.db(),
                     QStringLiteral("INSERT INTO Receipt (MyNumber, MyDate, AccountNumber, CashAmount, ChequeAmount, "
                                    "CardAmount, EFTAmount, CouponAmount, BadDebtAmount, HotelCharge, "
                                    "HotelUndecided, HotelTill) VALUES (:receipt, '2026-03-02', :acc, 0, 0, 0, "
                                    "10, 0, 0, 'HOUSE BAR', :mark, :till)"),
                     {{QStringLiteral("receipt"), receipt},
                      {QStringLiteral("acc"), kClient},
                      {QStringLiteral("mark"), kHere},
                      {QStringLiteral("till"), till}}));
    }
    utils->host = kHere;
    SignedIn session(t.db());
    QVERIFY(session.ok);
    HotelSales* w = restart(kHere);
    ScriptedPrompts prompts; // none expected
    for (int tick = 1; tick <= 3; ++tick) {
        const qint64 before = TillProcess::entriesRead();
        w->checkGuiPerms();
        QCOMPARE(TillProcess::entriesRead() - before, 40);
    }
    QCOMPARE(prompts.pending(), 0);
    QCOMPARE(rows(t.db(), QStringLiteral("SELECT COUNT(*) FROM Receipt WHERE HotelUndecided<>''")),
             QStringList{"50"});
    QCOMPARE(session.exits, QList<int>());
}

KELVARIN_TEST_MAIN_WITH_STATIONS(TestHotelUndecided, stationMain)

#include "tst_hotelundecided.moc"
