#include "FakeSemper.h"
#include "HotelFixture.h"
#include "ScriptedPrompts.h"
#include "TestDatabase.h"
#include "TestMain.h"
#include "TestSql.h"

#include "core/Settings.h"
#include "core/Utility.h"
#include "mainwindow/Sales.h"

#include <QLineEdit>
#include <QTcpServer>
#include <QTreeWidget>
#include <QtTest>

namespace {

using namespace Hotel;
using TestSql::exec;
using TestSql::rows;

class SemperSales : public Sales
{
public:
    using Sales::Sales;
    int clears = 0;
    void clear() override { ++clears; }
};

// The till's limit in these tests: long enough for the lookups on a busy machine; a late answer comes
// well after it.
const int kLimit = 2000;

const QString kRoom = QStringLiteral("12,ANNA,Anna Berg");
const QString kHouseBar = QStringLiteral("7,HOUSE BAR");

// The receipts as "number|account|EFT", the figures as plain numbers.
QStringList receiptRows(const QSqlDatabase& db)
{
    QStringList out =
        rows(db, QStringLiteral("SELECT MyNumber, AccountNumber, EFTAmount FROM Receipt ORDER BY MyNumber"));
    for (QString& row : out) {
        QStringList figures = row.split(QLatin1Char('|'));
        for (QString& figure : figures)
            figure = QString::number(figure.toDouble());
        row = figures.join(QLatin1Char('|'));
    }
    return out;
}

} // namespace

// A charge the hotel did not answer (its answer came after the till's limit, or the connection broke
// once the charge was sent) has an unknown outcome: the cashier, having checked with the hotel, says
// whether the room was charged. Charged, the receipt stands; not charged, it is taken back, or countered
// when it can no longer be taken back. A charge never sent is not charged, and no box says "refused"
// for a charge the hotel did not refuse.
class TestSemperUnknown : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void noAnswer_data();
    void noAnswer();
    void notChargedAfterAnotherPayment_data();
    void notChargedAfterAnotherPayment();
    void neverSent_data() { TestDatabase::addBackendRows(); }
    void neverSent();

private:
    bool build(const QSqlDatabase& db);
    // A new window on the same database (as after a restart), its page on BLOGGS.
    SemperSales* restart();

    SemperSales* m_window = nullptr;
    std::function<QDateTime()> m_clock;
};

bool TestSemperUnknown::build(const QSqlDatabase& db)
{
    if (!openServices(db))
        return false;
    restart();
    return utils->getAccountNumber() == kClient;
}

SemperSales* TestSemperUnknown::restart()
{
    delete m_window;
    m_window = new SemperSales(nullptr, "sales");
    m_window->semperTimeout = kLimit;
    utils->setDetails(kClient);
    m_window->refreshReceipt(kClient);
    return m_window;
}

void TestSemperUnknown::init()
{
    m_clock = setUpStation();
    Settings::write(QStringLiteral("/Global/Semper/Enabled"), true);
}

void TestSemperUnknown::cleanup()
{
    delete m_window;
    m_window = nullptr;
    tearDownStation(m_clock);
}

// BLOGGS pays the whole 103.50 On Acc to a room (or a house account) and the charge is not answered.
// A day-end runs while the cashier checks with the hotel: the receipt, still under way, is not counted.
// Charged: the receipt stands, BLOGGS owes nothing (after a restart too) and the next day-end counts it
// once. Not charged: the receipt is taken back, the tender stays, the page asks 103.50 again (after a
// restart too), and paid again it is counted once.
void TestSemperUnknown::noAnswer_data()
{
    QTest::addColumn<Backend>("backend");
    QTest::addColumn<FakeSemper::Answer>("hotel");
    QTest::addColumn<QString>("choice");
    QTest::addColumn<QString>("whom"); // as the question names it
    QTest::addColumn<bool>("charged"); // the cashier's answer
    for (const Backend b : {Backend::Sqlite, Backend::MariaDb, Backend::PostgreSql}) {
        const QByteArray n = TestDatabase::backendName(b).toLatin1() + ": ";
        QTest::newRow((n + "late answer, charged").constData())
            << b << FakeSemper::Answer::Late << kRoom << "room 12 (ANNA)" << true;
        QTest::newRow((n + "late answer, not charged").constData())
            << b << FakeSemper::Answer::Late << kRoom << "room 12 (ANNA)" << false;
        QTest::newRow((n + "connection broken, charged").constData())
            << b << FakeSemper::Answer::Broken << kHouseBar << "account 7 (HOUSE BAR)" << true;
        QTest::newRow((n + "connection broken, not charged").constData())
            << b << FakeSemper::Answer::Broken << kHouseBar << "account 7 (HOUSE BAR)" << false;
    }
}

void TestSemperUnknown::noAnswer()
{
    QFETCH(Backend, backend);
    QFETCH(FakeSemper::Answer, hotel);
    QFETCH(QString, choice);
    QFETCH(QString, whom);
    QFETCH(bool, charged);
    KELVARIN_OPEN_SCHEMA(t, backend, true);
    QVERIFY(build(t.db()));
    FakeSemper server;
    Settings::write(QStringLiteral("/Global/Semper/Port"), server.port());
    server.script = {kLookupReply, kAccountReply, QStringLiteral("TRUE")};
    server.answer[2] = hotel;
    server.lateBy = 2 * kLimit;

    SemperSales* w = m_window;
    w->refreshReceipt(kClient);
    w->EFTAmountEdit->setText(QStringLiteral("103.50"));
    DayEnd during;
    {
        ScriptedPrompts prompts;
        prompts.expectDialog(QStringLiteral("SemperGui"), choose(choice));
        prompts.expect(Prompt::Kind::Question, QStringLiteral("Kelvarin"))
            .textContains(QStringLiteral("The hotel did not answer the charge of receipt # 1, so whether %1 was "
                                         "charged 103.50 is unknown.")
                              .arg(whom))
            .then([] { utils->cashUp(); })
            .press(charged ? QStringLiteral("&Yes") : QStringLiteral("&No"));
        expectDayEnd(prompts, &during);
        w->processReceipt();
        QCOMPARE(prompts.pending(), 0);
    }
    // The hotel got the charge; the day-end meanwhile left the receipt alone.
    QCOMPARE(server.received.size(), 3);
    QVERIFY(server.received.at(2).contains(QLatin1String(",1,90,13.5,")));
    QCOMPARE(during.receipts, QStringList());
    QCOMPARE(during.onAccount, QStringLiteral("0.00"));
    QVERIFY(w->isEnabled());

    const QString paidMarks = QStringLiteral("SELECT COUNT(*) FROM Journal WHERE Description='I' AND CrossRef<>0");
    if (charged) {
        QCOMPARE(receiptRows(t.db()), QStringList{"1|4|103.5"});
        QCOMPARE(rows(t.db(), paidMarks), QStringList{"2"});
        QCOMPARE(w->clears, 1);
        w = restart();
        QCOMPARE(w->CurBalEdit->text(), QStringLiteral("0.00"));
        QCOMPARE(w->PayListView->topLevelItemCount(), 0);
    } else {
        QCOMPARE(receiptRows(t.db()), QStringList());
        QCOMPARE(rows(t.db(), QStringLiteral("SELECT COUNT(*) FROM Journal WHERE Description='R'")), QStringList{"0"});
        QCOMPARE(rows(t.db(), paidMarks), QStringList{"0"});
        QCOMPARE(w->clears, 0);
        QCOMPARE(w->EFTAmountEdit->text(), QStringLiteral("103.50"));
        QCOMPARE(w->reservedReceiptNumber, 1);
        w = restart();
        QCOMPARE(w->CurBalEdit->text(), QStringLiteral("103.50"));
        QCOMPARE(w->PayListView->topLevelItemCount(), 2);

        // Paid again, and answered this time.
        server.received.clear();
        server.answer.clear();
        server.script = {kLookupReply, kAccountReply, QStringLiteral("TRUE")};
        w->EFTAmountEdit->setText(QStringLiteral("103.50"));
        processCharge(w, choice);
        QCOMPARE(server.received.size(), 3);
        QCOMPARE(receiptRows(t.db()).size(), 1);
        QCOMPARE(w->clears, 1);
    }

    const DayEnd next = dayEnd();
    QCOMPARE(next.receipts, rows(t.db(), QStringLiteral("SELECT MyNumber FROM Receipt")));
    QCOMPARE(next.onAccount, QStringLiteral("103.50"));
}

// Another till takes the rest of BLOGGS's debt in cash while the cashier checks with the hotel about
// 50.00 of it, and the room was not charged: the receipt, which the cash payment followed, can no longer
// be taken back and is countered, so BLOGGS owes the 50.00 again (after a restart too), and the box
// does not say the hotel refused. The next day-end counts the receipt and its counter together as
// nothing On Acc.
void TestSemperUnknown::notChargedAfterAnotherPayment_data()
{
    QTest::addColumn<Backend>("backend");
    QTest::addColumn<FakeSemper::Answer>("hotel");
    for (const Backend b : {Backend::Sqlite, Backend::MariaDb, Backend::PostgreSql}) {
        const QByteArray n = TestDatabase::backendName(b).toLatin1() + ": ";
        QTest::newRow((n + "late answer").constData()) << b << FakeSemper::Answer::Late;
        QTest::newRow((n + "connection broken").constData()) << b << FakeSemper::Answer::Broken;
    }
}

void TestSemperUnknown::notChargedAfterAnotherPayment()
{
    QFETCH(Backend, backend);
    QFETCH(FakeSemper::Answer, hotel);
    KELVARIN_OPEN_SCHEMA(t, backend, true);
    QString error;
    QVERIFY2(t.openAnother(QStringLiteral("till2"), &error), qPrintable(error));
    QVERIFY(build(t.db()));
    FakeSemper server;
    Settings::write(QStringLiteral("/Global/Semper/Port"), server.port());
    server.script = {kLookupReply, kAccountReply, QStringLiteral("TRUE")};
    server.answer[2] = hotel;
    server.lateBy = 2 * kLimit;
    SemperSales other(nullptr, "sales2");
    utils->setDetails(kClient);
    const auto payTheRestElsewhere = [&] {
        utils->connectionName = QStringLiteral("till2");
        other.refreshReceipt(kClient);
        QCOMPARE(other.CurBalEdit->text(), QStringLiteral("53.50"));
        other.CashAmountEdit->setText(QStringLiteral("53.50"));
        other.processReceipt();
        utils->connectionName.clear();
    };

    SemperSales* w = m_window;
    w->refreshReceipt(kClient);
    w->EFTAmountEdit->setText(QStringLiteral("50.00"));
    {
        ScriptedPrompts prompts;
        prompts.expectDialog(QStringLiteral("SemperGui"), choose(kHouseBar));
        prompts.expect(Prompt::Kind::Question, QStringLiteral("Kelvarin"))
            .textContains(QStringLiteral("whether account 7 (HOUSE BAR) was charged 50.00 is unknown"))
            .then(payTheRestElsewhere)
            .press(QStringLiteral("&No"));
        prompts.expect(Prompt::Kind::Warning, QStringLiteral("Kelvarin - Receipt"))
            .textContains(QStringLiteral("Receipt # 1 was not charged to the hotel, but a day-end or a payment at "
                                         "another station had used the receipt meanwhile"))
            .textContains(QStringLiteral("Receipt # 3 of minus its amount"))
            .textContains(QStringLiteral("50.00 is owed again"));
        w->processReceipt();
        QCOMPARE(prompts.pending(), 0);
        for (const Prompt::Request& shown : prompts.seen())
            QVERIFY2(!shown.text.contains(QLatin1String("refused")), qPrintable(shown.text));
    }
    QCOMPARE(server.received.size(), 3);
    QCOMPARE(receiptRows(t.db()), (QStringList{"1|4|50", "2|4|0", "3|4|-50"}));
    QCOMPARE(rows(t.db(), QStringLiteral("SELECT MyNumber FROM Journal WHERE Description='R' ORDER BY MyNumber")),
             (QStringList{"1", "2", "3"}));
    w->refreshReceipt(kClient);
    QCOMPARE(w->CurBalEdit->text(), QStringLiteral("50.00"));
    w = restart();
    QCOMPARE(w->CurBalEdit->text(), QStringLiteral("50.00"));

    const DayEnd next = dayEnd();
    QCOMPARE(next.receipts, (QStringList{"1", "2", "3"}));
    QCOMPARE(utils->strNum(next.onAccount), 0.0);
    QCOMPARE(server.received.size(), 3);
}

// The hotel answered the lookups but refuses the charge's connection: the charge never went out, so the
// room is not charged and nobody is asked. The failure box once, the receipt taken back, the tender left.
void TestSemperUnknown::neverSent()
{
    QFETCH(Backend, backend);
    KELVARIN_OPEN_SCHEMA(t, backend, true);
    QVERIFY(build(t.db()));
    FakeSemper server;
    Settings::write(QStringLiteral("/Global/Semper/Port"), server.port());
    server.script = {kLookupReply, kAccountReply};
    server.onMessage = [&] {
        if (server.received.size() == 2)
            server.server.close();
    };
    SemperSales* w = m_window;
    w->refreshReceipt(kClient);
    w->EFTAmountEdit->setText(QStringLiteral("103.50"));
    {
        ScriptedPrompts prompts;
        prompts.expectDialog(QStringLiteral("SemperGui"), choose(kRoom));
        prompts.expect(Prompt::Kind::Critical, QStringLiteral("Kelvarin"), kFailure);
        w->processReceipt();
        QCOMPARE(prompts.pending(), 0);
    }
    QCOMPARE(server.received.size(), 2);
    QCOMPARE(receiptRows(t.db()), QStringList());
    QCOMPARE(rows(t.db(), QStringLiteral("SELECT COUNT(*) FROM Journal WHERE Description='R' OR CrossRef<>0")),
             QStringList{"0"});
    QCOMPARE(w->EFTAmountEdit->text(), QStringLiteral("103.50"));
    QCOMPARE(w->clears, 0);
    w = restart();
    QCOMPARE(w->CurBalEdit->text(), QStringLiteral("103.50"));
}

KELVARIN_TEST_MAIN(TestSemperUnknown)
#include "tst_semperunknown.moc"
