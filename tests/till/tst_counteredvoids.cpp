#include "FakeSemper.h"
#include "HotelFixture.h"
#include "ScriptedPrompts.h"
#include "TestDatabase.h"
#include "TestMain.h"
#include "TestSql.h"

#include "core/DbConnection.h"
#include "core/Platform.h"
#include "core/SessionLock.h"
#include "core/Settings.h"
#include "core/Utility.h"
#include "core/ZqListItem.h"
#include "documents/DocPrint.h"
#include "mainwindow/Sales.h"
#include "till/SemperGui.h"

#include <QComboBox>
#include <QDomDocument>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTreeWidget>
#include <QtTest>

#include <memory>
#include <optional>

namespace {

using Hotel::choose;
using Hotel::DayEnd;
using Hotel::expectDayEnd;
using Hotel::kAccountReply;
using Hotel::kClient;
using Hotel::kFailure;
using Hotel::SignedIn;
using TestSql::exec;
using TestSql::rows;

// The hotel's guests: one in house.
const QString kLookupReply = QStringLiteral("<GST>12,ANNA,x,Anna Berg,y,In House<EOF>");

// A till without the waiter keypad that follows its reset.
class Till : public Sales
{
public:
    using Sales::Sales;

protected:
    void guiWaiter() override {}
};

// The receipt list of the history page as "number|amount", with "|void" after a voided row.
QStringList historyReceipts(Sales& w)
{
    utils->setDetails(kClient);
    w.comboBox5->setCurrentIndex(4);
    w.historyPeriod(4);
    QStringList out;
    for (int i = 0; i < w.ReceiptListView->topLevelItemCount(); ++i) {
        const auto* row = static_cast<const ZqListItem*>(w.ReceiptListView->topLevelItem(i));
        out << row->text(0) + QLatin1Char('|') + row->text(2)
                   + (row->altVisual() == 1 ? QStringLiteral("|void") : QString());
    }
    return out;
}

} // namespace

// A receipt whose hotel charge was refused after it could no longer be taken back stands with the
// receipt of minus it that counters it: the two stand or go together.
class TestCounteredVoids : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void voidsOfThePair_data();
    void voidsOfThePair();

private:
    std::unique_ptr<Till> m_till;
    std::function<QDateTime()> m_clock;
};

void TestCounteredVoids::init()
{
    m_clock = Hotel::setUpStation();
    Settings::write(QStringLiteral("/Global/Semper/Enabled"), true);
}

void TestCounteredVoids::cleanup()
{
    m_till.reset();
    Hotel::tearDownStation(m_clock);
}

// Till 1 charges 50.00 of BLOGGS's 103.50 to a room. While the hotel is asked, either till 2 takes the
// other 53.50 in cash, or till 1's session ends and a day-end at the other station holds the receipt.
// The hotel refuses: the receipt stands and is countered. Then each half's Void Receipt, from the
// history page at till 2 and after a restart at till 1 (the holding day-end's session gone and its hold
// given back meanwhile), is refused with a box that names the other; the debt, the page and the
// history read the same, and the next day-end counts only what was really paid.
void TestCounteredVoids::voidsOfThePair_data()
{
    QTest::addColumn<Backend>("backend");
    QTest::addColumn<QString>("meanwhile");
    QTest::addColumn<bool>("counterFirst"); // which half till 2 tries to void first
    QTest::addColumn<QStringList>("receipts"); // the history's receipts: number|amount
    QTest::addColumn<QString>("owed");
    for (const Backend b : {Backend::Sqlite, Backend::MariaDb, Backend::PostgreSql}) {
        const QByteArray n = TestDatabase::backendName(b).toLatin1() + ": ";
        for (const bool counterFirst : {false, true})
            QTest::newRow(
                (n + "another till paid, " + (counterFirst ? "counter" : "charge") + " voided first").constData())
                << b << "payment" << counterFirst << QStringList{"1|50.00", "2|53.50", "3|-50.00"} << "50.00";
        if (b == Backend::Sqlite)
            continue; // a session that ends is a server's
        for (const bool counterFirst : {false, true})
            QTest::newRow((n + "a holding day-end lost its session, " + (counterFirst ? "counter" : "charge") +
                           " voided first")
                              .constData())
                << b << "holding" << counterFirst << QStringList{"1|50.00", "2|-50.00"} << "103.50";
    }
}

void TestCounteredVoids::voidsOfThePair()
{
    QFETCH(Backend, backend);
    QFETCH(QString, meanwhile);
    QFETCH(bool, counterFirst);
    QFETCH(QStringList, receipts);
    QFETCH(QString, owed);
    KELVARIN_OPEN_SCHEMA(t, backend, true);
    QString error;
    QVERIFY2(t.openAnother(QStringLiteral("till2"), &error), qPrintable(error));
    const QSqlDatabase other = QSqlDatabase::database(QStringLiteral("till2"));
    QVERIFY(Hotel::openServices(t.db()));
    m_till = std::make_unique<Till>(nullptr, "sales");
    m_till->semperTimeout = 2000;
    Till till2(nullptr, "sales2");
    utils->setDetails(kClient);
    SignedIn session(t.db());
    QVERIFY(session.ok);

    FakeSemper hotel;
    Settings::write(QStringLiteral("/Global/Semper/Port"), hotel.port());
    hotel.script = {kLookupReply, kAccountReply, QStringLiteral("FALSE")};
    // The other station's day-end that holds the receipt when the hotel answers.
    std::optional<SessionLock> holdingRun;
    hotel.onMessage = [&] {
        if (hotel.received.size() != 3)
            return;
        if (meanwhile == QLatin1String("payment")) {
            utils->connectionName = QStringLiteral("till2");
            till2.refreshReceipt(kClient);
            QCOMPARE(till2.CurBalEdit->text(), QStringLiteral("53.50"));
            till2.CashAmountEdit->setText(QStringLiteral("53.50"));
            till2.processReceipt();
            utils->connectionName.clear();
            return;
        }
        QVERIFY(TestSql::endSession(utils->db(), other));
        m_till->rightsTicks = 100;
        for (int tick = 0; tick < 3 && !DbConnection::answers(utils->db()); ++tick)
            m_till->checkGuiPerms();
        QVERIFY(DbConnection::answers(utils->db()));
        holdingRun.emplace(other, SessionLock::Kind::DayEnd);
        QVERIFY(holdingRun->tryLock());
        QVERIFY(exec(other, QStringLiteral("UPDATE Journal SET Status='H' WHERE Description='R'")));
    };
    m_till->refreshReceipt(kClient);
    m_till->EFTAmountEdit->setText(QStringLiteral("50.00"));
    {
        ScriptedPrompts prompts;
        prompts.expectDialog(QStringLiteral("SemperGui"), choose(QStringLiteral("7,HOUSE BAR")));
        prompts.expect(Prompt::Kind::Critical, QStringLiteral("Kelvarin"), kFailure);
        prompts.expect(Prompt::Kind::Warning, QStringLiteral("Kelvarin - Receipt"))
            .textContains(QStringLiteral("is owed again"));
        m_till->processReceipt();
        QCOMPARE(prompts.pending(), 0);
    }
    hotel.onMessage = {};
    const int charge = 1;
    const int counter = receipts.size();
    QCOMPARE(rows(t.db(), QStringLiteral("SELECT MyNumber, CounterOf FROM Receipt ORDER BY MyNumber")).last(),
             QStringLiteral("%1|%2").arg(counter).arg(charge));
    // The day-end that held the receipt ends without marking it: its hold is given back by what reads it next.
    holdingRun.reset();

    const QString pairText = QStringLiteral("receipt # %1").arg(charge);
    const QString counterText = QStringLiteral("receipt # %1").arg(counter);
    // Void Receipt from the history page of `w`, on the connection `connection`: refused, naming both.
    const auto refusedVoid = [&](Till& w, const QString& connection, int receipt) {
        utils->connectionName = connection;
        QCOMPARE(historyReceipts(w), receipts);
        const QList<QTreeWidgetItem*> found =
            w.ReceiptListView->findItems(QString::number(receipt), Qt::MatchExactly, 0);
        QCOMPARE(found.size(), 1);
        w.ReceiptListView->setCurrentItem(found.first());
        auto* button = w.findChild<QPushButton*>(QStringLiteral("pushButton28"));
        QVERIFY(button);
        button->setEnabled(true); // as for a user with the right
        {
            ScriptedPrompts prompts;
            prompts.expect(Prompt::Kind::Warning, QStringLiteral("Void Receipt"))
                .textContains(QStringLiteral("eceipt # %1").arg(receipt))
                .textContains(receipt == charge ? counterText : pairText)
                .textContains(QStringLiteral("stand together"));
            button->click();
            QCOMPARE(prompts.pending(), 0);
        }
        QCOMPARE(historyReceipts(w), receipts);
        utils->connectionName.clear();
    };
    // The debt and the page at till `w`: what is owed, and the bills it asks for.
    const auto pageReads = [&](Till& w, const QString& connection) {
        utils->connectionName = connection;
        utils->setDetails(kClient);
        w.refreshReceipt(kClient);
        QCOMPARE(w.CurBalEdit->text(), owed);
        if (owed == QLatin1String("103.50"))
            QCOMPARE(w.PayListView->topLevelItemCount(), 2);
        else
            QVERIFY(w.PayListView->topLevelItemCount() > 0);
        utils->connectionName.clear();
    };

    refusedVoid(till2, QStringLiteral("till2"), counterFirst ? counter : charge);
    pageReads(till2, QStringLiteral("till2"));
    // A restart: a new window at till 1 on the same database.
    m_till = std::make_unique<Till>(nullptr, "sales");
    refusedVoid(*m_till, QString(), counterFirst ? charge : counter);
    pageReads(*m_till, QString());
    QCOMPARE(rows(t.db(), QStringLiteral("SELECT COUNT(*) FROM Voids")), QStringList{"0"});
    QCOMPARE(rows(t.db(), QStringLiteral("SELECT COUNT(*) FROM Journal WHERE Description='VR'")), QStringList{"0"});

    // The next day-end counts what was really paid: the refused charge and its counter come to nothing.
    DayEnd next;
    {
        ScriptedPrompts prompts;
        expectDayEnd(prompts, &next);
        utils->cashUp();
        QCOMPARE(prompts.pending(), 0);
    }
    QStringList counted;
    for (const QString& r : receipts)
        counted << r.section(QLatin1Char('|'), 0, 0);
    QCOMPARE(next.receipts, counted);
    // The room charge and its counter: nothing On Acc. (a void of either half alone made it 50.00 or -50.00).
    QCOMPARE(next.onAccount, QStringLiteral("0.00"));
    pageReads(*m_till, QString());
    QCOMPARE(session.exits, QList<int>());
}

KELVARIN_TEST_MAIN(TestCounteredVoids)
#include "tst_counteredvoids.moc"
