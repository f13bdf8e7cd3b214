#include "BackupRestore.h"
#include "FakeSemper.h"
#include "HotelFixture.h"
#include "Installer.h"
#include "RestoreRequest.h"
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
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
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

// Till `till` takes 50.00 of BLOGGS's debt in EFT, charged to room 7; `meanwhile` runs while the
// hotel is asked about the charge, which it then refuses: the receipt stands and is countered.
void chargeRefused(Till& till, const std::function<void()>& meanwhile)
{
    FakeSemper hotel;
    Settings::write(QStringLiteral("/Global/Semper/Port"), hotel.port());
    hotel.script = {kLookupReply, kAccountReply, QStringLiteral("FALSE")};
    hotel.onMessage = [&] {
        if (hotel.received.size() == 3)
            meanwhile();
    };
    utils->setDetails(kClient);
    till.refreshReceipt(kClient);
    till.EFTAmountEdit->setText(QStringLiteral("50.00"));
    ScriptedPrompts prompts;
    prompts.expectDialog(QStringLiteral("SemperGui"), choose(QStringLiteral("7,HOUSE BAR")));
    prompts.expect(Prompt::Kind::Critical, QStringLiteral("Kelvarin"), kFailure);
    prompts.expect(Prompt::Kind::Warning, QStringLiteral("Kelvarin - Receipt")).textContains(QStringLiteral("is owed again"));
    till.processReceipt();
    QCOMPARE(prompts.pending(), 0);
}

// Void Receipt of `receipt` from the history page of `w` on the connection `connection`: refused with a
// box that names it and the other half of its pair, and the history (`receipts`) as it was.
void refusedVoid(Till& w, const QString& connection, int receipt, int other, const QStringList& receipts)
{
    utils->connectionName = connection;
    QCOMPARE(historyReceipts(w), receipts);
    const QList<QTreeWidgetItem*> found = w.ReceiptListView->findItems(QString::number(receipt), Qt::MatchExactly, 0);
    QCOMPARE(found.size(), 1);
    w.ReceiptListView->setCurrentItem(found.first());
    auto* button = w.findChild<QPushButton*>(QStringLiteral("pushButton28"));
    QVERIFY(button);
    button->setEnabled(true); // as for a user with the right
    {
        ScriptedPrompts prompts;
        prompts.expect(Prompt::Kind::Warning, QStringLiteral("Void Receipt"))
            .textContains(QStringLiteral("eceipt # %1").arg(receipt))
            .textContains(QStringLiteral("receipt # %1").arg(other))
            .textContains(QStringLiteral("stand together"));
        button->click();
        QCOMPARE(prompts.pending(), 0);
    }
    QCOMPARE(historyReceipts(w), receipts);
    utils->connectionName.clear();
}

// The debt and the page at till `w` on `connection`: what is owed, and the bills it asks for.
void pageReads(Till& w, const QString& connection, const QString& owed)
{
    utils->connectionName = connection;
    utils->setDetails(kClient);
    w.refreshReceipt(kClient);
    QCOMPARE(w.CurBalEdit->text(), owed);
    if (owed == QLatin1String("103.50"))
        QCOMPARE(w.PayListView->topLevelItemCount(), 2);
    else
        QVERIFY(w.PayListView->topLevelItemCount() > 0);
    utils->connectionName.clear();
}

// A backup's Receipt lines as an earlier version wrote them, without the link of a counter.
bool stripCounterLinks(const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    file.close();
    const auto quoted = [](QString v) {
        v.replace(QLatin1Char('\\'), QLatin1String("\\\\")).replace(QLatin1Char('\''), QLatin1String("''"));
        return QLatin1Char('\'') + v.replace(QLatin1Char('\n'), QLatin1String("\\n")) + QLatin1Char('\'');
    };
    QStringList out;
    int stripped = 0;
    for (const QString& line : lines) {
        Backup::Row row;
        if (!Backup::parseLine(line, &row) || QLatin1String(row.table->name) != QLatin1String("Receipt")) {
            out << line;
            continue;
        }
        const int link = int(row.columns.indexOf(QStringLiteral("CounterOf")));
        if (link < 0)
            return false;
        row.columns.removeAt(link);
        row.values.removeAt(link);
        QStringList values;
        for (const QString& v : std::as_const(row.values))
            values << quoted(v);
        out << QStringLiteral("REPLACE INTO Receipt (%1) VALUES (%2)")
                   .arg(row.columns.join(QLatin1Char(',')), values.join(QLatin1Char(',')));
        ++stripped;
    }
    return stripped > 0 && file.open(QIODevice::WriteOnly | QIODevice::Truncate)
           && file.write(out.join(QLatin1Char('\n')).toUtf8()) > 0;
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
    void restoredPairStaysLinked_data();
    void restoredPairStaysLinked();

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

    // The other station's day-end that holds the receipt when the hotel answers.
    std::optional<SessionLock> holdingRun;
    chargeRefused(*m_till, [&] {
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
    });
    const int charge = 1;
    const int counter = receipts.size();
    QCOMPARE(rows(t.db(), QStringLiteral("SELECT MyNumber, CounterOf FROM Receipt ORDER BY MyNumber")).last(),
             QStringLiteral("%1|%2").arg(counter).arg(charge));
    // The day-end that held the receipt ends without marking it: its hold is given back by what reads it next.
    holdingRun.reset();

    const int first = counterFirst ? counter : charge;
    const int second = counterFirst ? charge : counter;
    refusedVoid(till2, QStringLiteral("till2"), first, second, receipts);
    pageReads(till2, QStringLiteral("till2"), owed);
    // A restart: a new window at till 1 on the same database.
    m_till = std::make_unique<Till>(nullptr, "sales");
    refusedVoid(*m_till, QString(), second, first, receipts);
    pageReads(*m_till, QString(), owed);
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
    pageReads(*m_till, QString(), owed);
    QCOMPARE(session.exits, QList<int>());
}

// A countered pair in a backup taken at the till, as this version writes it (each counter linked) and
// as an earlier one did (no link kept), restored by the set-up into a new database: a till on that
// database refuses the void of either half with a box that names the other, and BLOGGS still owes what
// was really paid.
void TestCounteredVoids::restoredPairStaysLinked_data()
{
    QTest::addColumn<Backend>("backend");
    QTest::addColumn<bool>("linkKept");
    QTest::addColumn<bool>("counterFirst");
    for (const Backend b : {Backend::Sqlite, Backend::MariaDb, Backend::PostgreSql}) {
        const QString n = TestDatabase::backendName(b);
        for (const bool linkKept : {true, false})
            for (const bool counterFirst : {false, true})
                QTest::addRow("%s: %s, %s voided first", qPrintable(n),
                              linkKept ? "a backup with the link" : "a backup without the link",
                              counterFirst ? "counter" : "charge")
                    << b << linkKept << counterFirst;
    }
}

void TestCounteredVoids::restoredPairStaysLinked()
{
    QFETCH(Backend, backend);
    QFETCH(bool, linkKept);
    QFETCH(bool, counterFirst);
    KELVARIN_OPEN_SCHEMA(t, backend, true);
    QString error;
    QVERIFY2(t.openAnother(QStringLiteral("till2"), &error), qPrintable(error));
    QVERIFY(Hotel::openServices(t.db()));
    Settings::write(QStringLiteral("/Global/BackupCmd"), QString());
    // Declared before the windows: the restored database outlives them.
    TestDatabase restored(backend, QStringLiteral("restored"));
    QVERIFY2(restored.isOpen(), qPrintable(restored.error()));
    m_till = std::make_unique<Till>(nullptr, "sales");
    m_till->semperTimeout = 2000;
    SignedIn session(t.db());
    QVERIFY(session.ok);

    // Another till takes the rest of the debt while the hotel is asked: the refused charge is countered.
    {
        Till till2(nullptr, "sales2");
        chargeRefused(*m_till, [&] {
            utils->connectionName = QStringLiteral("till2");
            till2.refreshReceipt(kClient);
            till2.CashAmountEdit->setText(QStringLiteral("53.50"));
            till2.processReceipt();
            utils->connectionName.clear();
        });
    }
    if (QTest::currentTestFailed())
        return;
    const QStringList receipts = {"1|50.00", "2|53.50", "3|-50.00"};
    QCOMPARE(rows(t.db(), QStringLiteral("SELECT MyNumber, CounterOf FROM Receipt ORDER BY MyNumber")),
             QStringList({"1|0", "2|0", "3|1"}));

    // The backup from the till's menu, and the set-up's restore of it into a new database.
    QTemporaryDir dir;
    const QString fileName = dir.filePath(QStringLiteral("shop.qbk"));
    {
        ScriptedPrompts prompts;
        prompts.expect(Prompt::Kind::SaveFile, QStringLiteral("Choose a destination backup")).answer(fileName);
        m_till->backup();
        QCOMPARE(prompts.pending(), 0);
    }
    if (!linkKept)
        QVERIFY(stripCounterLinks(fileName));
    QVERIFY2(restored.createSchema(&error), qPrintable(error));
    const InstallRequest request = restoreRequest(restored, fileName);
    {
        ScriptedPrompts prompts; // no box: the backup is whole and every line restores
        Installer installer(request, nullptr, QStringLiteral("restored"));
        QVERIFY(installer.run());
        QCOMPARE(installer.failures(), 0);
    }
    const QSqlDatabase copy = QSqlDatabase::database(QStringLiteral("restored"));

    // The till on the restored database: Sam signs in there, and each half's void is refused.
    QVERIFY(exec(copy, QStringLiteral("INSERT INTO Login (Name, Host) VALUES ('Sam', :host)"),
                 {{QStringLiteral("host"), utils->host}}));
    const QString connection = QStringLiteral("restored");
    utils->connectionName = connection;
    m_till = std::make_unique<Till>(nullptr, "sales");
    const int first = counterFirst ? 3 : 1;
    const int second = counterFirst ? 1 : 3;
    refusedVoid(*m_till, connection, first, second, receipts);
    refusedVoid(*m_till, connection, second, first, receipts);
    pageReads(*m_till, connection, QStringLiteral("50.00"));
    QCOMPARE(rows(copy, QStringLiteral("SELECT COUNT(*) FROM Voids")), QStringList{"0"});
    QCOMPARE(rows(copy, QStringLiteral("SELECT COUNT(*) FROM Journal WHERE Description='VR'")), QStringList{"0"});
    QCOMPARE(rows(copy, QStringLiteral("SELECT MyNumber, CounterOf FROM Receipt ORDER BY MyNumber")),
             QStringList({"1|0", "2|0", "3|1"}));
    m_till.reset();
    utils->connectionName.clear();
    QCOMPARE(session.exits, QList<int>());
}

KELVARIN_TEST_MAIN(TestCounteredVoids)
#include "tst_counteredvoids.moc"
