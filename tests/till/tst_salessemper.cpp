#include "FakeSemper.h"
#include "FileLocks.h"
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
#include "documents/DocPrint.h"
#include "mainwindow/Sales.h"
#include "till/SemperGui.h"

#include <QDomElement>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QStatusBar>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QtTest>

#include <optional>

#include <optional>

namespace {

using namespace Hotel;
using TestSql::exec;
using TestSql::rows;

// A port on which nobody listens.
quint16 deadPort()
{
    QTcpServer gone;
    gone.listen(QHostAddress::LocalHost);
    const quint16 port = gone.serverPort();
    gone.close();
    return port;
}

class SemperSales : public Sales
{
public:
    using Sales::Sales;
    using Sales::semperCharge;
    using Sales::semperGuestLookup;
    int clears = 0;
    void clear() override { ++clears; }
};

QStringList pickerEntries(const SemperGui& picker)
{
    QStringList out;
    for (int i = 0; i < picker.listBox1->count(); ++i)
        out << picker.listBox1->item(i)->text();
    return out;
}


} // namespace

// The hotel link: the picker of guests and accounts, one exchange per message with its failures and
// time-out, the charge message, and the link's steps inside "F8 Process".
class TestSalesSemper : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void pickerList_data();
    void pickerList();
    void pickerMoves();

    void exchange();
    void failedExchange_data();
    void failedExchange();

    void chargeMessage_data();
    void chargeMessage();

    void receiptCharge_data();
    void receiptCharge();
    void receiptWithoutCharge_data() { TestDatabase::addBackendRows(); }
    void receiptWithoutCharge();
    void portOutOfReach_data();
    void portOutOfReach();
    void receiptLockHeld_data();
    void receiptLockHeld();
    void sessionEndsAfterTheCharge_data() { TestDatabase::addBackendRows(); }
    void sessionEndsAfterTheCharge();
    void chargeRefusedDuringADayEnd_data() { TestDatabase::addBackendRows(); }
    void chargeRefusedDuringADayEnd();
    void chargeRefusedAfterTheSessionEnded_data();
    void chargeRefusedAfterTheSessionEnded();
    void balanceUnreadAfterTheSessionLost_data();
    void balanceUnreadAfterTheSessionLost();
    void chargeRefusedAfterAnotherPayment_data() { TestDatabase::addBackendRows(); }
    void chargeRefusedAfterAnotherPayment();
    void declinedPrintMeanwhile_data();
    void declinedPrintMeanwhile();
    void printedReceiptTakenBack_data();
    void printedReceiptTakenBack();
    void printedNumberAfterRestore_data();
    void printedNumberAfterRestore();
    void preferencesKeepTheLink_data() { TestDatabase::addBackendRows(); }
    void preferencesKeepTheLink();

private:
    bool build(const QSqlDatabase& db);
    // The window with the hotel link on, beside a second connection `other` (another till) that can end
    // this window's database session.
    bool buildBesideAnother(const TestDatabase& t, QSqlDatabase* other);

    SemperSales* m_window = nullptr;
    std::function<QDateTime()> m_clock;
};

bool TestSalesSemper::build(const QSqlDatabase& db)
{
    if (!openServices(db))
        return false;
    m_window = new SemperSales(nullptr, "sales");
    m_window->semperTimeout = 2000;
    utils->setDetails(kClient);
    return utils->getAccountNumber() == kClient;
}

bool TestSalesSemper::buildBesideAnother(const TestDatabase& t, QSqlDatabase* other)
{
    QString error;
    if (!t.openAnother(QStringLiteral("till2"), &error)) {
        qWarning("%s", qPrintable(error));
        return false;
    }
    *other = QSqlDatabase::database(QStringLiteral("till2"));
    Settings::write(QStringLiteral("/Global/Semper/Enabled"), true);
    return build(t.db());
}

void TestSalesSemper::init()
{
    m_clock = setUpStation();
}

void TestSalesSemper::cleanup()
{
    delete m_window;
    m_window = nullptr;
    tearDownStation(m_clock);
}

// ---------------------------------------------------------------------------------------------------
// The picker

void TestSalesSemper::pickerList_data()
{
    QTest::addColumn<QString>("reply");
    QTest::addColumn<QStringList>("entries");
    const QString cash = QStringLiteral("CASH SALE");
    QTest::newRow("guests in house, then accounts")
        << kLookupReply + kAccountReply << QStringList{cash, "12,ANNA,Anna Berg", "7,HOUSE BAR"};
    QTest::newRow("accounts first, in reply order")
        << QStringLiteral("<ACC>7,z,HOUSE BAR,q,8,z,POOL,q<EOF><GST>1,AL,x,Al Dee,y,In House<EOF>")
        << QStringList{cash, "7,HOUSE BAR", "8,POOL", "1,AL,Al Dee"};
    QTest::newRow("unknown section skipped")
        << QStringLiteral("<XYZ>1,2,3<EOF>") + kAccountReply << QStringList{cash, "7,HOUSE BAR"};
    QTest::newRow("empty section ends the reply") << QStringLiteral("<EOF>") + kAccountReply << QStringList{cash};
    QTest::newRow("records end at an empty number")
        << QStringLiteral("<ACC>7,z,HOUSE BAR,q,,z,GHOST,q,9,z,LATE,q<EOF>") << QStringList{cash, "7,HOUSE BAR"};
    QTest::newRow("nothing") << QString() << QStringList{cash};
}

void TestSalesSemper::pickerList()
{
    QFETCH(QString, reply);
    QFETCH(QStringList, entries);
    SemperGui picker;
    picker.populate(QStringLiteral("<GST>99,OLD,x,Old,y,In House<EOF>"));
    picker.populate(reply);
    QCOMPARE(pickerEntries(picker), entries);
    QCOMPARE(picker.getSelection(), QString());
}

// The arrows move the current entry within the list; the label follows it.
void TestSalesSemper::pickerMoves()
{
    SemperGui picker;
    QCOMPARE(picker.objectName(), QStringLiteral("SemperGui"));
    QCOMPARE(picker.windowTitle(), QStringLiteral("Room/Acc"));
    QCOMPARE(picker.pushButton3->text(), QStringLiteral("F8 Process"));
    picker.populate(kLookupReply + kAccountReply);

    picker.selUp(); // nothing current yet
    QCOMPARE(picker.getSelection(), QString());
    picker.pushButton2->click();
    QCOMPARE(picker.getSelection(), QStringLiteral("CASH SALE"));
    picker.selUp();
    QCOMPARE(picker.listBox1->currentRow(), 0);
    picker.selDown();
    picker.selDown();
    QCOMPARE(picker.getSelection(), QStringLiteral("7,HOUSE BAR"));
    picker.selDown();
    QCOMPARE(picker.listBox1->currentRow(), 2);
    picker.pushButton1->click();
    QCOMPARE(picker.getSelection(), QStringLiteral("12,ANNA,Anna Berg"));
}

// ---------------------------------------------------------------------------------------------------
// Exchanges

// Each message goes out on its own connection; the replies gather in one buffer, and the window is
// disabled only while the exchange waits.
void TestSalesSemper::exchange()
{
    KELVARIN_OPEN_SCHEMA(t, Backend::Sqlite, true);
    QVERIFY(build(t.db()));
    FakeSemper server;
    Settings::write(QStringLiteral("/Global/Semper/Port"), server.port());
    server.script = {kLookupReply, kAccountReply};
    QList<bool> enabledWhileWaiting;
    server.onMessage = [&] { enabledWhileWaiting << m_window->isEnabled(); };

    ScriptedPrompts prompts;
    m_window->semperMessage = QStringLiteral("<GST><EOF>");
    QVERIFY(m_window->semperComms());
    m_window->semperMessage = QStringLiteral("<ACC><EOF>");
    QVERIFY(m_window->semperComms());

    QCOMPARE(server.received, (QStringList{"<GST><EOF>", "<ACC><EOF>"}));
    QCOMPARE(enabledWhileWaiting, (QList<bool>{false, false}));
    QCOMPARE(m_window->semperReply, kLookupReply + kAccountReply);
    QVERIFY(m_window->semperMessage.isEmpty());
    QVERIFY(m_window->isEnabled());
    QCOMPARE(m_window->semperSocket->state(), QAbstractSocket::UnconnectedState);

    // No message: no connection.
    QVERIFY(m_window->semperComms());
    QCOMPARE(server.received.size(), 2);
}

// A refused connection and a server that never closes fail with the box and keep what earlier
// exchanges gathered; a server that closes without a word is an empty answer, not a failure.
void TestSalesSemper::failedExchange_data()
{
    QTest::addColumn<QString>("server");
    QTest::addColumn<bool>("fails");
    QTest::addColumn<QString>("status");
    QTest::newRow("refused") << "refused" << true << "Semper Interface Error number 0 occurred\n";
    QTest::newRow("never answers") << "hangs" << true << "Semper Interface did not answer within 0.5 seconds";
    QTest::newRow("closes without answer") << "silent" << false << "";
}

void TestSalesSemper::failedExchange()
{
    QFETCH(QString, server);
    QFETCH(bool, fails);
    QFETCH(QString, status);
    KELVARIN_OPEN_SCHEMA(t, Backend::Sqlite, true);
    QVERIFY(build(t.db()));
    m_window->semperTimeout = 500;
    FakeSemper semper;
    semper.script = {server == QLatin1String("hangs") ? std::nullopt : std::optional<QString>(QString())};
    Settings::write(QStringLiteral("/Global/Semper/Port"),
                    server == QLatin1String("refused") ? deadPort() : semper.port());
    m_window->semperReply = QStringLiteral("earlier");

    QSignalSpy shown(m_window->statusBar(), &QStatusBar::messageChanged);
    ScriptedPrompts prompts;
    if (fails)
        prompts.expect(Prompt::Kind::Critical, QStringLiteral("Kelvarin"), kFailure);
    // What the status bar shows tells which way the exchange ended: only a hanging interface is
    // waited out, to the time-out set above.
    m_window->semperMessage = QStringLiteral("<GST><EOF>");
    QCOMPARE(m_window->semperComms(), !fails);
    QCOMPARE(prompts.pending(), 0);
    QCOMPARE(m_window->semperReply, QStringLiteral("earlier"));
    QVERIFY(m_window->semperMessage.isEmpty());
    QVERIFY(m_window->isEnabled());
    if (!status.isEmpty()) {
        QStringList messages;
        for (const QList<QVariant>& signal : shown)
            messages << signal.value(0).toString();
        QVERIFY2(messages.contains(status), qPrintable(messages.join(QLatin1String(" | "))));
    }

    // The next exchange works again.
    semper.script = {QStringLiteral("<ACC>1,a,B,c<EOF>")};
    Settings::write(QStringLiteral("/Global/Semper/Port"), semper.port());
    m_window->semperMessage = QStringLiteral("<ACC><EOF>");
    QVERIFY(m_window->semperComms());
    QCOMPARE(m_window->semperReply, QStringLiteral("earlier<ACC>1,a,B,c<EOF>"));
}

// ---------------------------------------------------------------------------------------------------
// The charge

void TestSalesSemper::chargeMessage_data()
{
    QTest::addColumn<QString>("selection");
    QTest::addColumn<bool>("batch");
    QTest::addColumn<QString>("term");
    QTest::addColumn<bool>("touch");
    QTest::addColumn<double>("net");
    QTest::addColumn<QString>("message");
    const QString none = QStringLiteral("(unset)");
    QTest::newRow("account, transaction") << "123,SMITH" << false << none << false << 100.0
                                          << "<ACCTRN>SMITH,05/03/2026, 14:30:00,45,100,14,123, 0,0101, 0<EOF>";
    QTest::newRow("guest, transaction, own terminal")
        << "12,ANNA,Anna Berg" << false << "0202" << false << 86.956521
        << "<GSTTRN>ANNA,05/03/2026, 14:30:00,45,86.9565,14,12, 0,0202, 0<EOF>";
    QTest::newRow("account, batch, user")
        << "7,HOUSE BAR" << true << none << false << 100.0
        << "<BATCH><ACCSALE>HOUSE BAR,05/03/2026, 14:30:00,45,100,14,7, 0,0101,Sam,All,Meals<ACCSALEEOF><BATCHEOF>";
    QTest::newRow("guest, batch, terminal without comma, waiter")
        << "12,ANNA,Anna Berg" << true << "0101" << true << 0.0
        << "<BATCH><GSTSALE>ANNA,05/03/2026, 14:30:00,45,0,14,12, 0,0101Lee,All,Meals<GSTSALEEOF><BATCHEOF>";
}

void TestSalesSemper::chargeMessage()
{
    QFETCH(QString, selection);
    QFETCH(bool, batch);
    QFETCH(QString, term);
    QFETCH(bool, touch);
    QFETCH(double, net);
    QFETCH(QString, message);
    KELVARIN_OPEN_SCHEMA(t, Backend::Sqlite, true);
    QVERIFY(build(t.db()));
    Settings::write(QStringLiteral("/Global/Semper/NewVersion"), batch);
    if (term != QLatin1String("(unset)"))
        Settings::write(QStringLiteral("/Global/Semper/Term"), term);
    utils->waiter = QStringLiteral("Lee");
    m_window->menuBar()->setHidden(touch);
    QCOMPARE(m_window->semperChargeMessage(selection, 45, net, 14), message);
}

// "F8 Process" with an EFT amount: the picker's choice is charged with the paid invoices' amounts
// (net of tax, the business pricing tax-inclusive); a refusal stops the processing, and a charge the
// hotel closed without answering goes on once the cashier says the room was charged.
void TestSalesSemper::receiptCharge_data()
{
    QTest::addColumn<Backend>("backend");
    QTest::addColumn<QString>("choice");
    QTest::addColumn<QString>("cash");
    QTest::addColumn<QString>("eft");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("charge"); // with %1 for the receipt number
    QTest::addColumn<bool>("goesOn");
    for (const Backend b : {Backend::Sqlite, Backend::MariaDb, Backend::PostgreSql}) {
        const QByteArray n = TestDatabase::backendName(b).toLatin1() + ": ";
        QTest::newRow((n + "guest, all paid").constData())
            << b << "12,ANNA,Anna Berg"
            << ""
            << "103.50"
            << "TRUE"
            << "<GSTTRN>ANNA,05/03/2026, 14:30:00,%1,90,13.5,12, 0,0101, 0<EOF>" << true;
        // The room is charged what the receipt books On Acc, with its share of the invoices' tax
        // (13.50 of 103.50): a part payment is not charged as nothing, and the cash part of a split
        // payment is not charged to the room as well.
        QTest::newRow((n + "account, part paid").constData())
            << b << "7,HOUSE BAR"
            << ""
            << "50.00"
            << "TRUE"
            << "<ACCTRN>HOUSE BAR,05/03/2026, 14:30:00,%1,43.48,6.52,7, 0,0101, 0<EOF>" << true;
        QTest::newRow((n + "guest, split with cash").constData())
            << b << "12,ANNA,Anna Berg"
            << "53.50"
            << "50.00"
            << "TRUE"
            << "<GSTTRN>ANNA,05/03/2026, 14:30:00,%1,43.48,6.52,12, 0,0101, 0<EOF>" << true;
        QTest::newRow((n + "closed without answer").constData())
            << b << "7,HOUSE BAR"
            << ""
            << "103.50"
            << ""
            << "<ACCTRN>HOUSE BAR,05/03/2026, 14:30:00,%1,90,13.5,7, 0,0101, 0<EOF>" << true;
        QTest::newRow((n + "refused").constData())
            << b << "7,HOUSE BAR"
            << ""
            << "103.50"
            << "FALSE"
            << "<ACCTRN>HOUSE BAR,05/03/2026, 14:30:00,%1,90,13.5,7, 0,0101, 0<EOF>" << false;
    }
}

void TestSalesSemper::receiptCharge()
{
    QFETCH(Backend, backend);
    QFETCH(QString, choice);
    QFETCH(QString, cash);
    QFETCH(QString, eft);
    QFETCH(QString, answer);
    QFETCH(QString, charge);
    QFETCH(bool, goesOn);
    KELVARIN_OPEN_SCHEMA(t, backend, true);
    Settings::write(QStringLiteral("/Global/Semper/Enabled"), true);
    QVERIFY(build(t.db()));
    FakeSemper server;
    Settings::write(QStringLiteral("/Global/Semper/Port"), server.port());
    server.script = {kLookupReply, kAccountReply, answer};

    SemperSales* w = m_window;
    w->refreshReceipt(kClient);
    w->CashAmountEdit->setText(cash);
    w->EFTAmountEdit->setText(eft);
    {
        ScriptedPrompts prompts;
        prompts.expectDialog(QStringLiteral("SemperGui"), choose(choice));
        if (!goesOn)
            prompts.expect(Prompt::Kind::Critical, QStringLiteral("Kelvarin"), kFailure);
        // Closed without a word: whether the room was charged is the cashier's to say; here it was.
        if (answer.isEmpty())
            prompts.expect(Prompt::Kind::Question, QStringLiteral("Kelvarin"))
                .textContains(QStringLiteral("did not answer"))
                .press(QStringLiteral("&Yes"));
        w->processReceipt();
        QCOMPARE(prompts.pending(), 0);
    }
    QStringList numbers = rows(t.db(), QStringLiteral("SELECT MyNumber FROM Receipt"));
    const QString charged = goesOn ? numbers.value(0) : QString::number(w->reservedReceiptNumber);
    QCOMPARE(server.received, (QStringList{"<GST><EOF>", "<ACC><EOF>", charge.arg(charged)}));
    const bool paidUp = utils->strNum(cash) + utils->strNum(eft) >= 103.5;
    QCOMPARE(w->clears, goesOn && paidUp ? 1 : 0);
    QVERIFY(w->isEnabled());
    if (goesOn) {
        QCOMPARE(numbers.size(), 1);
        QCOMPARE(rows(t.db(), QStringLiteral("SELECT COUNT(*) FROM Journal WHERE Description='R'")), QStringList{"1"});
        return;
    }
    // Refused: the receipt, its Journal row and the paid marks are all taken back; the tender stays.
    QCOMPARE(numbers, QStringList());
    QCOMPARE(rows(t.db(), QStringLiteral("SELECT COUNT(*) FROM Journal WHERE Description='R' OR CrossRef<>0")),
             QStringList{"0"});
    QCOMPARE(w->EFTAmountEdit->text(), eft);

    // "F8 Process" again, charged this time: one payment, one receipt, under the number kept.
    server.received.clear();
    server.script = {kLookupReply, kAccountReply, QStringLiteral("TRUE")};
    {
        ScriptedPrompts prompts;
        prompts.expectDialog(QStringLiteral("SemperGui"), choose(choice));
        w->processReceipt();
        QCOMPARE(prompts.pending(), 0);
    }
    numbers = rows(t.db(), QStringLiteral("SELECT MyNumber FROM Receipt"));
    QCOMPARE(numbers, QStringList{charged});
    QCOMPARE(rows(t.db(), QStringLiteral("SELECT COUNT(*) FROM Journal WHERE Description='R'")), QStringList{"1"});
    QCOMPARE(w->clears, 1);
}

// The link is not asked without an EFT amount; CASH SALE or a dead server charges nothing and
// clears the EFT field.
void TestSalesSemper::receiptWithoutCharge()
{
    QFETCH(Backend, backend);
    KELVARIN_OPEN_SCHEMA(t, backend, true);
    Settings::write(QStringLiteral("/Global/Semper/Enabled"), true);
    QVERIFY(build(t.db()));
    FakeSemper server;
    Settings::write(QStringLiteral("/Global/Semper/Port"), server.port());
    SemperSales* w = m_window;
    w->refreshReceipt(kClient);

    // CASH SALE: back to the tender.
    server.script = {kLookupReply, kAccountReply};
    w->EFTAmountEdit->setText(QStringLiteral("103.50"));
    {
        ScriptedPrompts prompts;
        prompts.expectDialog(QStringLiteral("SemperGui"), choose(QStringLiteral("CASH SALE")));
        w->processReceipt();
        QCOMPARE(prompts.pending(), 0);
    }
    QCOMPARE(server.received.size(), 2);
    QCOMPARE(w->EFTAmountEdit->text(), QString());
    QCOMPARE(w->clears, 0);

    // Nobody listening: two failed lookups, no picker.
    Settings::write(QStringLiteral("/Global/Semper/Port"), deadPort());
    w->EFTAmountEdit->setText(QStringLiteral("103.50"));
    {
        ScriptedPrompts prompts;
        prompts.expect(Prompt::Kind::Critical, QStringLiteral("Kelvarin"), kFailure);
        prompts.expect(Prompt::Kind::Critical, QStringLiteral("Kelvarin"), kFailure);
        w->processReceipt();
        QCOMPARE(prompts.pending(), 0);
    }
    QCOMPARE(w->EFTAmountEdit->text(), QString());
    QCOMPARE(w->clears, 0);

    // No EFT amount: cash goes through without the link.
    Settings::write(QStringLiteral("/Global/Semper/Port"), server.port());
    w->CashAmountEdit->setText(QStringLiteral("103.50"));
    {
        ScriptedPrompts prompts;
        w->processReceipt();
    }
    QCOMPARE(server.received.size(), 2);
    QCOMPARE(w->clears, 1);
}

void TestSalesSemper::portOutOfReach_data()
{
    QTest::addColumn<int>("port"); // -1: the hotel's own port, 65536 above it
    QTest::addColumn<bool>("reached");
    QTest::addColumn<bool>("atCharge"); // the port set so after the lookup, before the charge
    QTest::newRow("65535") << 65535 << true << false;
    QTest::newRow("65536") << 65536 << false << false;
    QTest::newRow("70000") << 70000 << false << false;
    QTest::newRow("99999") << 99999 << false << false;
    QTest::newRow("0") << 0 << false << false;
    QTest::newRow("the hotel's port and 65536") << -1 << false << false;
    QTest::newRow("99999 at the charge") << 99999 << false << true;
    QTest::newRow("the hotel's port and 65536 at the charge") << -1 << false << true;
}

// The Port box takes up to 99999, but the system numbers ports up to 65535: a port it cannot reach is
// refused before any connection, in one box that names the port and the range, and the sale goes as
// with a hotel that cannot be reached (nothing charged, nothing written as charged), never to the port
// that the number cut to 16 bits would name.
void TestSalesSemper::portOutOfReach()
{
    QFETCH(int, port);
    QFETCH(bool, reached);
    QFETCH(bool, atCharge);
    KELVARIN_OPEN_SCHEMA(t, Backend::Sqlite, true);
    Settings::write(QStringLiteral("/Global/Semper/Enabled"), true);
    QVERIFY(build(t.db()));
    FakeSemper hotel;
    if (port == -1)
        port = hotel.port() + 65536;
    // Where the port would lead, cut to 16 bits.
    const quint16 cut = quint16(port);
    FakeSemper alias;
    if (cut != 0 && cut != hotel.port()) {
        alias.server.close();
        if (!alias.server.listen(QHostAddress::LocalHost, cut)) {
            if (reached)
                QSKIP(qPrintable(QStringLiteral("port %1 is taken here").arg(cut)));
            qWarning("port %d is taken here: only the refusal is checked", int(cut));
        }
    }
    FakeSemper& reachable = reached && cut != hotel.port() ? alias : hotel;
    reachable.script = {kLookupReply, kAccountReply, QStringLiteral("TRUE")};
    Settings::write(QStringLiteral("/Global/Semper/Port"), reached || atCharge ? reachable.port() : port);

    const QString unusablePort = QStringLiteral("The Semper Interface port %1 cannot be reached: a port is numbered "
                                                "from 1 to 65535. Set the Semper Port in Preferences, on the Misc tab.")
                                     .arg(port);
    SemperSales* w = m_window;
    w->refreshReceipt(kClient);
    w->EFTAmountEdit->setText(QStringLiteral("103.50"));
    {
        ScriptedPrompts prompts;
        if (reached || atCharge) {
            prompts.expectDialog(QStringLiteral("SemperGui"), [port, atCharge](QDialog* d) {
                if (atCharge)
                    Settings::write(QStringLiteral("/Global/Semper/Port"), port);
                return choose(QStringLiteral("7,HOUSE BAR"))(d);
            });
        }
        // One box, naming the port and the range: the accounts are not asked for once the guests found the
        // port unusable.
        if (!reached)
            prompts.expect(Prompt::Kind::Critical, QStringLiteral("Kelvarin"), unusablePort);
        w->processReceipt();
        QCOMPARE(prompts.pending(), 0);
    }
    const QStringList receipts = rows(t.db(), QStringLiteral("SELECT MyNumber FROM Receipt"));
    const QStringList booked = rows(t.db(), QStringLiteral("SELECT COUNT(*) FROM Journal WHERE Description='R'"));
    const QStringList marked = rows(t.db(), QStringLiteral("SELECT COUNT(*) FROM Journal WHERE CrossRef<>0"));
    if (reached) {
        QCOMPARE(reachable.received.size(), 3);
        QCOMPARE(receipts.size(), 1);
        QCOMPARE(booked, QStringList{"1"});
        return;
    }
    QCOMPARE(alias.received, QStringList());
    QCOMPARE(hotel.received.size(), atCharge ? 2 : 0); // the lookup alone
    QCOMPARE(receipts, QStringList());
    QCOMPARE(booked, QStringList{"0"});
    QCOMPARE(marked, QStringList{"0"});
    QVERIFY(w->isEnabled());
}

void TestSalesSemper::receiptLockHeld_data()
{
    // What keeps the lock of receipt 1 from the till: "program" another program of this machine holding
    // its lock file beside an SQLite database (on the servers, another window of this program holding the
    // receipt), "station" another station holding the server's lock, "fifo" a fifo at the lock file's name
    // beside an SQLite database.
    QTest::addColumn<Backend>("backend");
    QTest::addColumn<QString>("holder");
    for (const Backend backend : {Backend::Sqlite, Backend::MariaDb, Backend::PostgreSql}) {
        const QByteArray name = TestDatabase::backendName(backend).toUtf8();
        QTest::newRow((name + ", another program here").constData()) << backend << QStringLiteral("program");
        if (backend == Backend::Sqlite)
            QTest::newRow((name + ", a fifo").constData()) << backend << QStringLiteral("fifo");
        else
            QTest::newRow((name + ", another station").constData()) << backend << QStringLiteral("station");
    }
}

// A receipt whose lock another holds is not posted: the till's box says who holds it, or which file
// stands in the way and why, and the sale stays on screen. Once the lock is free, F8 Process posts it
// under the same number.
void TestSalesSemper::receiptLockHeld()
{
    QFETCH(Backend, backend);
    QFETCH(QString, holder);
    KELVARIN_OPEN_SCHEMA(t, backend, true);
    QVERIFY(build(t.db()));
    SemperSales* w = m_window;
    w->refreshReceipt(kClient);
    const bool sqlite = backend == Backend::Sqlite;
    const QString file = sqlite ? t.db().databaseName() + QStringLiteral(".lock-2-1") : QString();
    QString expected;
    FileLocks::Holder program;
    QString error;
    QVERIFY2(t.openAnother(QStringLiteral("station"), &error), qPrintable(error));
    QSqlDatabase station = QSqlDatabase::database(QStringLiteral("station"));
    std::optional<SessionLock> window;
    if (holder == QLatin1String("program") && !sqlite) {
        window.emplace(station, SessionLock::Kind::Receipt, 1);
        QVERIFY(window->tryLock());
        expected = QStringLiteral("It is held by another window of this program.");
    } else if (holder == QLatin1String("program")) {
        QVERIFY(FileLocks::plant(QStringLiteral("lock file"), file));
        QVERIFY(program.hold(file));
        expected = QStringLiteral("It is held by %1 (process %2) on this machine.")
                       .arg(QFileInfo(QCoreApplication::applicationFilePath()).fileName())
                       .arg(QCoreApplication::applicationPid());
    } else if (holder == QLatin1String("fifo")) {
        QVERIFY(FileLocks::plant(QStringLiteral("fifo"), file));
        expected = QStringLiteral("The lock file %1 could not be made: a fifo stands at its name.").arg(file);
    } else {
        QSqlQuery q(station);
        QVERIFY(q.exec(backend == Backend::MariaDb
                           ? QStringLiteral("SELECT GET_LOCK(CONCAT(DATABASE(), '.kelvarin.2.1'), 0)")
                           : QStringLiteral("SELECT pg_try_advisory_lock(2, 1)")));
        QVERIFY(q.next() && q.value(0).toBool());
        expected = QStringLiteral("It is held by another station.");
    }

    w->CashAmountEdit->setText(QStringLiteral("103.50"));
    {
        ScriptedPrompts prompts;
        prompts.expect(Prompt::Kind::Warning, QStringLiteral("Kelvarin - Receipt"))
            .textContains(QStringLiteral("Receipt # 1 was not posted: a receipt is posted only under its own lock, "
                                         "and the lock could not be taken. ") +
                          expected + QStringLiteral(" Nothing was written; the sale stays on screen."));
        w->processReceipt();
        QCOMPARE(prompts.pending(), 0);
    }
    QCOMPARE(rows(t.db(), QStringLiteral("SELECT COUNT(*) FROM Receipt")), QStringList{"0"});
    QCOMPARE(w->clears, 0);

    program.letGo();
    window.reset();
    if (holder == QLatin1String("fifo"))
        QVERIFY(QFile::remove(file));
    if (holder == QLatin1String("station"))
        QVERIFY(QSqlQuery(station).exec(backend == Backend::MariaDb
                                            ? QStringLiteral("SELECT RELEASE_ALL_LOCKS()")
                                            : QStringLiteral("SELECT pg_advisory_unlock_all()")));
    {
        ScriptedPrompts prompts;
        w->processReceipt();
    }
    QCOMPARE(w->clears, 1);
    QCOMPARE(rows(t.db(), QStringLiteral("SELECT MyNumber FROM Receipt")), QStringList{"1"});
    QVERIFY(file.isEmpty() || !QFileInfo::exists(file));
}

// The same user logs in at another station while the till waits for the hotel's answer to a charge:
// the rights timer does not end the program with the receipt posted and its charge unconfirmed. The
// charge is answered, the receipt stands, and the next tick ends the session.
void TestSalesSemper::sessionEndsAfterTheCharge()
{
    QFETCH(Backend, backend);
    KELVARIN_OPEN_SCHEMA(t, backend, true);
    Settings::write(QStringLiteral("/Global/Semper/Enabled"), true);
    QVERIFY(build(t.db()));
    SignedIn session(t.db());
    QVERIFY(session.ok);
    QList<int>& exits = session.exits;

    FakeSemper server;
    Settings::write(QStringLiteral("/Global/Semper/Port"), server.port());
    server.script = {kLookupReply, kAccountReply, QStringLiteral("TRUE")};
    SemperSales* w = m_window;
    server.onMessage = [&] {
        if (server.received.size() < 3)
            return;
        // The charge is on its way: the session is taken over elsewhere and the timer ticks.
        QVERIFY(exec(t.db(), QStringLiteral("UPDATE Login SET Host='till9' WHERE Name='Sam'")));
        w->updateGuiControls(true);
    };
    w->refreshReceipt(kClient);
    w->EFTAmountEdit->setText(QStringLiteral("103.50"));
    {
        ScriptedPrompts prompts;
        prompts.expectDialog(QStringLiteral("SemperGui"), choose(QStringLiteral("7,HOUSE BAR")));
        w->processReceipt();
        QCOMPARE(prompts.pending(), 0);
    }
    QCOMPARE(server.received.size(), 3);
    QCOMPARE(exits, QList<int>());
    QCOMPARE(rows(t.db(), QStringLiteral("SELECT COUNT(*) FROM Receipt")), QStringList{"1"});
    QCOMPARE(w->clears, 1);

    w->updateGuiControls(false);
    QCOMPARE(exits, QList<int>{0});
}

// The hotel refuses a charge while a day-end holds and reads the receipts: the receipt, whose charge was
// still under way, is not held; it is taken back, the bills are open again, the day-end does not count
// it and the room is not charged. Charged the next time, it is counted once, by the next day-end.
void TestSalesSemper::chargeRefusedDuringADayEnd()
{
    QFETCH(Backend, backend);
    KELVARIN_OPEN_SCHEMA(t, backend, true);
    Settings::write(QStringLiteral("/Global/Semper/Enabled"), true);
    QVERIFY(build(t.db()));
    FakeSemper server;
    Settings::write(QStringLiteral("/Global/Semper/Port"), server.port());
    server.script = {kLookupReply, kAccountReply, QStringLiteral("FALSE")};
    DayEnd during;
    server.onMessage = [&] {
        if (server.received.size() == 3)
            utils->cashUp(); // the charge is asked: a day-end runs meanwhile
    };
    SemperSales* w = m_window;
    w->refreshReceipt(kClient);
    w->EFTAmountEdit->setText(QStringLiteral("103.50"));
    {
        ScriptedPrompts prompts;
        prompts.expectDialog(QStringLiteral("SemperGui"), choose(QStringLiteral("7,HOUSE BAR")));
        expectDayEnd(prompts, &during);
        prompts.expect(Prompt::Kind::Critical, QStringLiteral("Kelvarin"), kFailure);
        w->processReceipt();
        QCOMPARE(prompts.pending(), 0);
    }
    QCOMPARE(server.received.size(), 3);
    QCOMPARE(during.receipts, QStringList{});
    QCOMPARE(during.onAccount, QStringLiteral("0.00"));
    QCOMPARE(rows(t.db(), QStringLiteral("SELECT COUNT(*) FROM Receipt")), QStringList{"0"});
    QCOMPARE(rows(t.db(), QStringLiteral("SELECT COUNT(*) FROM Journal WHERE Description='R' OR CrossRef<>0")),
             QStringList{"0"});
    w->refreshReceipt(kClient);
    QCOMPARE(w->PayListView->topLevelItemCount(), 2);

    server.onMessage = {};
    server.received.clear();
    server.script = {kLookupReply, kAccountReply, QStringLiteral("TRUE")};
    w->EFTAmountEdit->setText(QStringLiteral("103.50"));
    processCharge(w, QStringLiteral("7,HOUSE BAR"));
    const DayEnd next = dayEnd();
    QCOMPARE(next.receipts, rows(t.db(), QStringLiteral("SELECT MyNumber FROM Receipt")));
    QCOMPARE(next.onAccount, QStringLiteral("103.50"));
}

// The till's session ends while the hotel is asked, and the program opens the connection again by
// itself: the server let the receipt's lock go, and a day-end takes the receipt over meanwhile (counts
// it, and archives BLOGGS's rows at zero; or still holds it, its documents on screen, when the hotel
// answers). The hotel refuses. The receipt can no longer be taken back, so a receipt of minus it is
// posted: BLOGGS owes 103.50 again, the next day-end counts the refused charge out, and the hotel is
// never asked again.
void TestSalesSemper::balanceUnreadAfterTheSessionLost_data()
{
    QTest::addColumn<Backend>("backend");
    QTest::addColumn<bool>("processAgain"); // F8 Process pressed while the page has no balance
    for (const Backend b : {Backend::MariaDb, Backend::PostgreSql}) {
        const QByteArray n = TestDatabase::backendName(b).toLatin1() + ": ";
        QTest::newRow((n + "the timer reaches the database").constData()) << b << false;
        QTest::newRow((n + "processed again first").constData()) << b << true;
    }
}

// The till's session ends while the hotel is asked, and the hotel charges 76.50 of the 103.50 owed: the
// balance that could not be read is never shown as a figure (0.00 where 27.00 is owed), the page says
// it was not read, no box holds a statement or the driver's words, and a receipt processed meanwhile
// posts nothing. Once the window's timer has reached the database again, the page shows 27.00.
void TestSalesSemper::balanceUnreadAfterTheSessionLost()
{
    QFETCH(Backend, backend);
    QFETCH(bool, processAgain);
    KELVARIN_OPEN_SCHEMA(t, backend, true);
    QSqlDatabase other;
    QVERIFY(buildBesideAnother(t, &other));
    SignedIn session(t.db());
    QVERIFY(session.ok);

    FakeSemper server;
    Settings::write(QStringLiteral("/Global/Semper/Port"), server.port());
    server.script = {kLookupReply, kAccountReply, QStringLiteral("TRUE")};
    SemperSales* w = m_window;
    server.onMessage = [&] {
        if (server.received.size() == 3)
            QVERIFY(TestSql::endSession(utils->db(), other));
    };
    w->refreshReceipt(kClient);
    w->EFTAmountEdit->setText(QStringLiteral("76.50"));
    {
        ScriptedPrompts prompts;
        prompts.expectDialog(QStringLiteral("SemperGui"), choose(QStringLiteral("7,HOUSE BAR")));
        w->processReceipt();
        QCOMPARE(prompts.pending(), 0);
        QCOMPARE(prompts.seen().size(), 1); // the picker alone: no box of the lost session
    }
    QCOMPARE(rows(other, QStringLiteral("SELECT MyNumber, EFTAmount*100 FROM Receipt")), QStringList{"1|7650"});
    // Where the driver has opened the connection again the balance has been read; else the page says
    // it was not, and nothing of the page is a figure.
    const bool unread = w->CurBalEdit->text() != QLatin1String("27.00");
    if (unread) {
        QCOMPARE(w->CurBalEdit->text(), QStringLiteral("not read"));
        QVERIFY(w->CurBalEdit->toolTip().contains(QLatin1String("the connection to the database was lost")));
        QCOMPARE(w->OutBalEdit->text(), QString());
        QCOMPARE(w->ChangeEdit->text(), QString());
    }
    if (processAgain && unread) {
        w->CashAmountEdit->setText(QStringLiteral("27.00"));
        ScriptedPrompts prompts;
        // What the hotel answered is not in the database yet either: that is said first.
        prompts.expect(Prompt::Kind::Warning, QStringLiteral("Kelvarin - Receipt"),
                       QStringLiteral("What receipt # 1 came to is not in the database yet: the database cannot be "
                                      "reached. Nothing was posted; process again once it can."));
        w->processReceipt();
        QCOMPARE(prompts.pending(), 0);
        QCOMPARE(w->CurBalEdit->text(), QStringLiteral("not read"));
        QCOMPARE(rows(other, QStringLiteral("SELECT COUNT(*) FROM Receipt")), QStringList{"1"});
    }
    w->rightsTicks = 100;
    for (int tick = 0; tick < 3 && w->CurBalEdit->text() != QLatin1String("27.00"); ++tick)
        w->checkGuiPerms();
    QCOMPARE(w->CurBalEdit->text(), QStringLiteral("27.00"));
    QCOMPARE(w->CurBalEdit->toolTip(), QString());
    QCOMPARE(utils->getBalBF(kClient, true), 27.0);
    QCOMPARE(session.exits, QList<int>());
}

void TestSalesSemper::chargeRefusedAfterTheSessionEnded_data()
{
    QTest::addColumn<Backend>("backend");
    QTest::addColumn<QString>("meanwhile");
    QTest::addColumn<QString>("charged"); // the EFT tender: the whole balance, or a part of it
    QTest::addColumn<QString>("counted"); // what the day-end meanwhile counted On Acc.
    for (const Backend b : {Backend::MariaDb, Backend::PostgreSql}) {
        const QByteArray n = TestDatabase::backendName(b).toLatin1() + ": ";
        QTest::newRow((n + "a day-end counted and archived it").constData()) << b << "dayend"
                                                                             << "103.50"
                                                                             << "103.50";
        QTest::newRow((n + "a day-end counted a part payment").constData()) << b << "dayend"
                                                                            << "50.00"
                                                                            << "50.00";
        QTest::newRow((n + "a day-end holds it").constData()) << b << "holding"
                                                              << "103.50"
                                                              << "103.50";
    }
}

void TestSalesSemper::chargeRefusedAfterTheSessionEnded()
{
    QFETCH(Backend, backend);
    QFETCH(QString, meanwhile);
    QFETCH(QString, charged);
    QFETCH(QString, counted);
    KELVARIN_OPEN_SCHEMA(t, backend, true);
    QSqlDatabase other;
    QVERIFY(buildBesideAnother(t, &other));
    // The timer that opens the connection again checks the user's session: hers is this station's.
    SignedIn session(t.db());
    QVERIFY(session.ok);

    FakeSemper server;
    Settings::write(QStringLiteral("/Global/Semper/Port"), server.port());
    server.script = {kLookupReply, kAccountReply, QStringLiteral("FALSE")};
    SemperSales* w = m_window;
    DayEnd during;
    // The other station's run that holds the receipts, its documents on screen, when the hotel answers.
    std::optional<SessionLock> holdingRun;
    server.onMessage = [&] {
        if (server.received.size() != 3)
            return;
        QCOMPARE(rows(other, QStringLiteral("SELECT Status FROM Journal WHERE Description='R'")), QStringList{"T"});
        QVERIFY(TestSql::endSession(utils->db(), other));
        w->rightsTicks = 100;
        for (int tick = 0; tick < 3 && !DbConnection::answers(utils->db()); ++tick)
            w->checkGuiPerms();
        QVERIFY(DbConnection::answers(utils->db()));
        if (meanwhile == QLatin1String("dayend")) {
            utils->cashUp();
            return;
        }
        holdingRun.emplace(other, SessionLock::Kind::DayEnd);
        QVERIFY(holdingRun->tryLock());
        QVERIFY(!SessionLock::isHeld(other, SessionLock::Kind::Receipt, 1));
        QVERIFY(exec(other, QStringLiteral("UPDATE Journal SET Status='H' WHERE Description='R'")));
    };
    w->refreshReceipt(kClient);
    w->EFTAmountEdit->setText(charged);
    {
        ScriptedPrompts prompts;
        prompts.expectDialog(QStringLiteral("SemperGui"), choose(QStringLiteral("7,HOUSE BAR")));
        if (meanwhile == QLatin1String("dayend"))
            expectDayEnd(prompts, &during);
        prompts.expect(Prompt::Kind::Critical, QStringLiteral("Kelvarin"), kFailure);
        prompts.expect(Prompt::Kind::Warning, QStringLiteral("Kelvarin - Receipt"))
            .textContains(QStringLiteral("refused"))
            .textContains(QStringLiteral("is owed again"));
        w->processReceipt();
        QCOMPARE(prompts.pending(), 0);
    }
    QCOMPARE(session.exits, QList<int>());
    QCOMPARE(server.received.size(), 3);
    if (meanwhile == QLatin1String("dayend")) {
        QCOMPARE(during.receipts, QStringList{"1"});
        QCOMPARE(during.onAccount, counted);
    } else {
        // The held run goes on and marks what it read: the receipt, not the one posted since.
        QVERIFY(exec(other, QStringLiteral("UPDATE Journal SET Status='P' WHERE Status='H'")));
        holdingRun.reset();
    }
    // The receipt of minus the refused one: the same tenders below zero, the same account.
    QStringList receipts = rows(t.db(), QStringLiteral("SELECT MyNumber, AccountNumber, CashAmount, EFTAmount FROM "
                                                       "Receipt ORDER BY MyNumber"));
    for (QString& receipt : receipts) {
        QStringList figures = receipt.split(QLatin1Char('|'));
        for (QString& figure : figures)
            figure = QString::number(figure.toDouble());
        receipt = figures.join(QLatin1Char('|'));
    }
    QCOMPARE(receipts, (QStringList{QStringLiteral("1|4|0|%1").arg(charged.toDouble()),
                                    QStringLiteral("2|4|0|%1").arg(-charged.toDouble())}));
    // BLOGGS owes the whole of it again, at this till and after a restart, and both bills are asked.
    w->refreshReceipt(kClient);
    QCOMPARE(w->CurBalEdit->text(), QStringLiteral("103.50"));
    delete m_window;
    m_window = w = new SemperSales(nullptr, "sales");
    utils->setDetails(kClient);
    w->refreshReceipt(kClient);
    QCOMPARE(w->CurBalEdit->text(), QStringLiteral("103.50"));
    if (meanwhile == QLatin1String("dayend") && charged != QLatin1String("103.50"))
        QCOMPARE(w->PayListView->topLevelItemCount(), 2);

    // The next day-end counts the refused charge out: the two together count nothing for it.
    DayEnd next;
    {
        ScriptedPrompts prompts;
        expectDayEnd(prompts, &next);
        utils->cashUp();
        QCOMPARE(prompts.pending(), 0);
    }
    QCOMPARE(next.receipts, QStringList{"2"});
    QCOMPARE(utils->strNum(next.onAccount) + utils->strNum(counted), 0.0);
    QCOMPARE(server.received.size(), 3);

    // Paid in cash, BLOGGS owes nothing, and the hotel is not asked.
    w->refreshReceipt(kClient);
    w->CashAmountEdit->setText(QStringLiteral("103.50"));
    {
        ScriptedPrompts prompts;
        w->processReceipt();
        QCOMPARE(prompts.pending(), 0);
    }
    w->refreshReceipt(kClient);
    QCOMPARE(w->CurBalEdit->text(), QStringLiteral("0.00"));
    QCOMPARE(server.received.size(), 3);
}

// Another till takes the rest of BLOGGS's debt in cash while the hotel is asked for 50.00 of it, and
// the hotel refuses: the receipt, which the cash payment followed, stands and is countered, so that
// BLOGGS owes the 50.00 again and nobody is charged twice.
void TestSalesSemper::chargeRefusedAfterAnotherPayment()
{
    QFETCH(Backend, backend);
    KELVARIN_OPEN_SCHEMA(t, backend, true);
    QString error;
    QVERIFY2(t.openAnother(QStringLiteral("till2"), &error), qPrintable(error));
    Settings::write(QStringLiteral("/Global/Semper/Enabled"), true);
    QVERIFY(build(t.db()));
    FakeSemper server;
    Settings::write(QStringLiteral("/Global/Semper/Port"), server.port());
    server.script = {kLookupReply, kAccountReply, QStringLiteral("FALSE")};
    SemperSales other(nullptr, "sales2");
    utils->setDetails(kClient);
    server.onMessage = [&] {
        if (server.received.size() == 3)
            payInCashElsewhere(&other, QStringLiteral("till2"), QStringLiteral("53.50"));
    };
    SemperSales* w = m_window;
    w->refreshReceipt(kClient);
    w->EFTAmountEdit->setText(QStringLiteral("50.00"));
    {
        ScriptedPrompts prompts;
        prompts.expectDialog(QStringLiteral("SemperGui"), choose(QStringLiteral("7,HOUSE BAR")));
        prompts.expect(Prompt::Kind::Critical, QStringLiteral("Kelvarin"), kFailure);
        prompts.expect(Prompt::Kind::Warning, QStringLiteral("Kelvarin - Receipt"))
            .textContains(QStringLiteral("Receipt # 3 of minus its amount"))
            .textContains(QStringLiteral("50.00 is owed again"));
        w->processReceipt();
        QCOMPARE(prompts.pending(), 0);
    }
    QCOMPARE(server.received.size(), 3);
    QCOMPARE(rows(t.db(), QStringLiteral("SELECT MyNumber FROM Journal WHERE Description='R' ORDER BY MyNumber")),
             (QStringList{"1", "2", "3"}));
    w->refreshReceipt(kClient);
    QCOMPARE(w->CurBalEdit->text(), QStringLiteral("50.00"));
}

// With receipts printed, BLOGGS pays to HOUSE BAR; while the receipt's preview is up another station
// takes the rest of the debt in cash, or the till's session ends and a day-end counts the receipt. The
// cashier declines the print, so the hotel is never charged: the receipt, which can no longer be taken
// back, is countered and BLOGGS owes what it paid again, as after a refused charge.
void TestSalesSemper::declinedPrintMeanwhile_data()
{
    QTest::addColumn<Backend>("backend");
    QTest::addColumn<QString>("meanwhile"); // "payment" or "dayend"
    QTest::addColumn<QString>("eft");
    QTest::addColumn<QString>("counter");   // the counter receipt's number
    for (const Backend b : {Backend::Sqlite, Backend::MariaDb, Backend::PostgreSql}) {
        const QByteArray n = TestDatabase::backendName(b).toLatin1() + ": ";
        QTest::newRow((n + "another station's payment").constData()) << b << "payment" << "50.00" << "3";
        if (b != Backend::Sqlite) // a session that ends
            QTest::newRow((n + "a day-end after the session ended").constData()) << b << "dayend" << "103.50" << "2";
    }
}

void TestSalesSemper::declinedPrintMeanwhile()
{
    QFETCH(Backend, backend);
    QFETCH(QString, meanwhile);
    QFETCH(QString, eft);
    QFETCH(QString, counter);
    KELVARIN_OPEN_SCHEMA(t, backend, true);
    QString error;
    QVERIFY2(t.openAnother(QStringLiteral("till2"), &error), qPrintable(error));
    const QSqlDatabase other = QSqlDatabase::database(QStringLiteral("till2"));
    Settings::write(QStringLiteral("/Global/Semper/Enabled"), true);
    Settings::write(QStringLiteral("/Global/PrintReceipt"), true);
    Settings::write(QStringLiteral("/ReceiptPrinter/Preview"), QStringLiteral("ON"));
    QVERIFY(build(t.db()));
    SignedIn session(t.db());
    QVERIFY(session.ok);
    FakeSemper server;
    Settings::write(QStringLiteral("/Global/Semper/Port"), server.port());
    server.script = {kLookupReply, kAccountReply, QStringLiteral("TRUE")};
    SemperSales till2(nullptr, "sales2");
    utils->setDetails(kClient);
    SemperSales* w = m_window;
    const auto duringThePreview = [&] {
        if (meanwhile == QLatin1String("payment")) {
            // Its receipt is not previewed: that is another station's screen.
            Settings::write(QStringLiteral("/Global/PrintReceipt"), false);
            payInCashElsewhere(&till2, QStringLiteral("till2"), QStringLiteral("53.50"));
            Settings::write(QStringLiteral("/Global/PrintReceipt"), true);
            return;
        }
        QVERIFY(TestSql::endSession(utils->db(), other));
        w->rightsTicks = 100;
        for (int tick = 0; tick < 3 && !DbConnection::answers(utils->db()); ++tick)
            w->checkGuiPerms();
        QVERIFY(DbConnection::answers(utils->db()));
        utils->cashUp();
    };
    const QString owed = meanwhile == QLatin1String("payment") ? QStringLiteral("50.00") : QStringLiteral("103.50");
    DayEnd during;
    w->refreshReceipt(kClient);
    w->EFTAmountEdit->setText(eft);
    {
        ScriptedPrompts prompts;
        prompts.expectDialog(QStringLiteral("SemperGui"), choose(QStringLiteral("7,HOUSE BAR")));
        prompts.expectDialog(QStringLiteral("DocPrintGui"), [&](QDialog* d) {
            duringThePreview();
            d->findChild<QPushButton*>(QStringLiteral("pushButton4"))->click(); // close: not printed
            return d->result();
        });
        if (meanwhile == QLatin1String("dayend"))
            expectDayEnd(prompts, &during);
        prompts.expect(Prompt::Kind::Warning, QStringLiteral("Kelvarin - Receipt"))
            .textContains(QStringLiteral("Receipt # 1 was not printed, so nothing was charged to the hotel, but a "
                                         "day-end or a payment at another station had used the receipt meanwhile"))
            .textContains(QStringLiteral("Receipt # %1 of minus its amount was posted instead: nothing was charged, "
                                         "and %2 is owed again.")
                              .arg(counter, owed));
        w->processReceipt();
        QCOMPARE(prompts.pending(), 0);
    }
    QCOMPARE(session.exits, QList<int>());
    QCOMPARE(server.received.size(), 2); // the lookups: no charge went out
    if (meanwhile == QLatin1String("dayend")) {
        QCOMPARE(during.receipts, QStringList{"1"});
        QCOMPARE(during.onAccount, QStringLiteral("103.50"));
    }
    w->refreshReceipt(kClient);
    QCOMPARE(w->CurBalEdit->text(), owed);
    QCOMPARE(rows(t.db(), QStringLiteral("SELECT CounterOf FROM Receipt WHERE MyNumber=:n"),
                  {{QStringLiteral("n"), counter}}),
             QStringList{"1"});
}

// With receipts printed, the receipt of a room charge is printed before the hotel is asked. The hotel
// then refuses, or does not answer and the cashier says it was not charged: the receipt is taken back,
// the cashier is told the printed receipt does not stand, and the next receipt (paid in cash) is printed
// and stored under a number of its own.
void TestSalesSemper::printedReceiptTakenBack_data()
{
    QTest::addColumn<Backend>("backend");
    QTest::addColumn<QString>("hotel"); // "refuses" or "silent"
    for (const Backend b : {Backend::Sqlite, Backend::MariaDb, Backend::PostgreSql}) {
        const QByteArray n = TestDatabase::backendName(b).toLatin1() + ": ";
        QTest::newRow((n + "refused").constData()) << b << "refuses";
        QTest::newRow((n + "no answer, not charged").constData()) << b << "silent";
    }
}

void TestSalesSemper::printedReceiptTakenBack()
{
    QFETCH(Backend, backend);
    QFETCH(QString, hotel);
    KELVARIN_OPEN_SCHEMA(t, backend, true);
    Settings::write(QStringLiteral("/Global/Semper/Enabled"), true);
    Settings::write(QStringLiteral("/Global/PrintReceipt"), true);
    Settings::write(QStringLiteral("/ReceiptPrinter/Preview"), QStringLiteral("ON"));
    QVERIFY(build(t.db()));
    FakeSemper server;
    Settings::write(QStringLiteral("/Global/Semper/Port"), server.port());
    server.script = {kLookupReply, kAccountReply, QStringLiteral("FALSE")};
    if (hotel == QLatin1String("silent"))
        server.answer[2] = FakeSemper::Answer::Broken;
    QStringList printed; // each printed receipt's number and what it says was paid
    const auto print = [&printed](QDialog* d) {
        const QDomElement root = utils->docPrint->rootElement;
        printed << root.firstChildElement(QStringLiteral("head")).attribute(QStringLiteral("number")) + QLatin1Char('|')
                       + root.firstChildElement(QStringLiteral("item")).attribute(QStringLiteral("description"));
        d->findChild<QPushButton*>(QStringLiteral("pushButton2"))->click(); // print
        return d->result();
    };
    SemperSales* w = m_window;
    w->refreshReceipt(kClient);
    w->EFTAmountEdit->setText(QStringLiteral("103.50"));
    {
        ScriptedPrompts prompts;
        prompts.expectDialog(QStringLiteral("SemperGui"), choose(QStringLiteral("7,HOUSE BAR")));
        prompts.expectDialog(QStringLiteral("DocPrintGui"), print);
        if (hotel == QLatin1String("refuses"))
            prompts.expect(Prompt::Kind::Critical, QStringLiteral("Kelvarin"), kFailure);
        else
            prompts.expect(Prompt::Kind::Question, QStringLiteral("Kelvarin"))
                .textContains(QStringLiteral("did not answer the charge of receipt # 1"))
                .press(QStringLiteral("&No"));
        prompts.expect(Prompt::Kind::Warning, QStringLiteral("Kelvarin - Receipt"))
            .textContains(QStringLiteral(": it has been taken back, and nothing was paid. The printed receipt # 1 "
                                         "does not stand; its number is not given to another receipt."));
        w->processReceipt();
        QCOMPARE(prompts.pending(), 0);
    }
    QCOMPARE(rows(t.db(), QStringLiteral("SELECT COUNT(*) FROM Receipt")), QStringList{"0"});
    QCOMPARE(w->EFTAmountEdit->text(), QStringLiteral("103.50"));

    w->EFTAmountEdit->clear();
    w->CashAmountEdit->setText(QStringLiteral("103.50"));
    {
        ScriptedPrompts prompts;
        prompts.expectDialog(QStringLiteral("DocPrintGui"), print);
        w->processReceipt();
        QCOMPARE(prompts.pending(), 0);
    }
    QCOMPARE(printed, (QStringList{"1|On Account - Thank you", "2|Payment - Thank you"}));
    QCOMPARE(rows(t.db(), QStringLiteral("SELECT MyNumber FROM Receipt")), QStringList{"2"});
    QCOMPARE(w->clears, 1);
}

// Receipt 1 pays part of BLOGGS's debt in cash; receipt 2, a room charge, is printed and the hotel
// refuses it, so it is taken back and leaves no row. The till's backup, restored by the set-up into a
// new database (on the same kind of database, or on another, as when a shop moves to a server): the
// next receipt a till on the restored database prints is No. 3, not a second No. 2.
void TestSalesSemper::printedNumberAfterRestore_data()
{
    QTest::addColumn<Backend>("from");
    QTest::addColumn<Backend>("to");
    QTest::addColumn<bool>("counterAtTop"); // the backup's receipt counter line edited to the highest key
    const QList<QPair<Backend, Backend>> moves = {
        {Backend::Sqlite, Backend::Sqlite},     {Backend::Sqlite, Backend::MariaDb},
        {Backend::Sqlite, Backend::PostgreSql}, {Backend::MariaDb, Backend::Sqlite},
        {Backend::PostgreSql, Backend::Sqlite}, {Backend::MariaDb, Backend::MariaDb},
        {Backend::PostgreSql, Backend::PostgreSql},
    };
    for (const auto& [from, to] : moves)
        QTest::addRow("%s to %s", qPrintable(TestDatabase::backendName(from)),
                      qPrintable(TestDatabase::backendName(to)))
            << from << to << false;
    for (const Backend b : {Backend::Sqlite, Backend::MariaDb, Backend::PostgreSql})
        QTest::addRow("%s, receipt counter at the top", qPrintable(TestDatabase::backendName(b))) << b << b << true;
}

void TestSalesSemper::printedNumberAfterRestore()
{
    QFETCH(Backend, from);
    QFETCH(Backend, to);
    QFETCH(bool, counterAtTop);
    KELVARIN_OPEN_SCHEMA(t, from, true);
    // Declared before the till on it: the restored database outlives it.
    TestDatabase restored(to, QStringLiteral("restored"));
    if (!restored.isOpen()) {
        if (restored.required())
            QFAIL(qPrintable(restored.error()));
        QSKIP(qPrintable(restored.error()));
    }
    Settings::write(QStringLiteral("/Global/Semper/Enabled"), true);
    Settings::write(QStringLiteral("/Global/PrintReceipt"), true);
    Settings::write(QStringLiteral("/ReceiptPrinter/Preview"), QStringLiteral("ON"));
    Settings::write(QStringLiteral("/Global/BackupCmd"), QString());
    QVERIFY(build(t.db()));
    FakeSemper server;
    Settings::write(QStringLiteral("/Global/Semper/Port"), server.port());
    server.script = {kLookupReply, kAccountReply, QStringLiteral("FALSE")};
    QStringList printed; // the number of each receipt printed
    const auto print = [&printed](QDialog* d) {
        printed << utils->docPrint->rootElement.firstChildElement(QStringLiteral("head")).attribute(QStringLiteral("number"));
        d->findChild<QPushButton*>(QStringLiteral("pushButton2"))->click(); // print
        return d->result();
    };
    SemperSales* w = m_window;
    // Nobody signs in at these tills: the rights timer, which would find no Login row while the restore
    // lets events through, stays still.
    w->permissionTimer->stop();
    w->refreshReceipt(kClient);
    w->CashAmountEdit->setText(QStringLiteral("20.00"));
    {
        ScriptedPrompts prompts;
        prompts.expectDialog(QStringLiteral("DocPrintGui"), print);
        w->processReceipt();
        QCOMPARE(prompts.pending(), 0);
    }
    w->refreshReceipt(kClient);
    w->EFTAmountEdit->setText(QStringLiteral("83.50"));
    {
        ScriptedPrompts prompts;
        prompts.expectDialog(QStringLiteral("SemperGui"), choose(QStringLiteral("7,HOUSE BAR")));
        prompts.expectDialog(QStringLiteral("DocPrintGui"), print);
        prompts.expect(Prompt::Kind::Critical, QStringLiteral("Kelvarin"), kFailure);
        prompts.expect(Prompt::Kind::Warning, QStringLiteral("Kelvarin - Receipt"))
            .textContains(QStringLiteral("The printed receipt # 2 does not stand; its number is not given to another "
                                         "receipt."));
        w->processReceipt();
        QCOMPARE(prompts.pending(), 0);
    }
    QCOMPARE(printed, (QStringList{"1", "2"}));
    QCOMPARE(rows(t.db(), QStringLiteral("SELECT MyNumber FROM Receipt")), QStringList{"1"});

    // The backup from the till's menu, and the set-up's restore of it into a new database.
    QTemporaryDir dir;
    const QString fileName = dir.filePath(QStringLiteral("shop.qbk"));
    {
        ScriptedPrompts prompts;
        prompts.expect(Prompt::Kind::SaveFile, QStringLiteral("Choose a destination backup")).answer(fileName);
        w->backup();
        QCOMPARE(prompts.pending(), 0);
    }
    if (counterAtTop) {
        // As a damaged or edited file has it: a counter with no next number a receipt can have.
        QFile file(fileName);
        QVERIFY(file.open(QIODevice::ReadWrite));
        QByteArray content = file.readAll();
        const QByteArray given = "-- Kelvarin counter: Receipt has given 2\n";
        QVERIFY(content.contains(given));
        content.replace(given, "-- Kelvarin counter: Receipt has given 2147483647\n");
        QVERIFY(file.resize(0) && file.write(content) == content.size());
    }
    QString error;
    QVERIFY2(restored.createSchema(&error), qPrintable(error));
    // No box when the backup is whole and every line restores; one that names a counter line not taken.
    int failures = -1;
    QVERIFY(restoreDone(restoreRequest(restored, fileName), QStringLiteral("restored"), counterAtTop, &failures));
    QCOMPARE(failures, counterAtTop ? 1 : 0);
    const QSqlDatabase copy = QSqlDatabase::database(QStringLiteral("restored"));
    QCOMPARE(rows(copy, QStringLiteral("SELECT MyNumber FROM Receipt")), QStringList{"1"});

    // A till on the restored database takes the rest in cash.
    utils->connectionName = QStringLiteral("restored");
    const auto back = qScopeGuard([] { utils->connectionName.clear(); });
    {
        SemperSales till(nullptr, "restoredTill");
        till.permissionTimer->stop();
        utils->setDetails(kClient);
        till.refreshReceipt(kClient);
        QCOMPARE(till.CurBalEdit->text(), QStringLiteral("83.50"));
        till.CashAmountEdit->setText(QStringLiteral("83.50"));
        ScriptedPrompts prompts;
        prompts.expectDialog(QStringLiteral("DocPrintGui"), print);
        till.processReceipt();
        QCOMPARE(prompts.pending(), 0);
    }
    // Past the number given and taken back; without the counter, past the highest receipt stored.
    QCOMPARE(printed, (QStringList{"1", "2", counterAtTop ? "2" : "3"}));
    QCOMPARE(rows(copy, QStringLiteral("SELECT MyNumber FROM Receipt ORDER BY MyNumber")),
             (QStringList{"1", counterAtTop ? "2" : "3"}));
}

// Edit > Preferences confirmed untouched at a till with the hotel link on and neither a server nor a
// terminal id set, and receipts printed as a new shop prints them (no switch stored): the next room
// charge's receipt is still printed, and the charge goes to the same host with the terminal id 0101.
void TestSalesSemper::preferencesKeepTheLink()
{
    QFETCH(Backend, backend);
    KELVARIN_OPEN_SCHEMA(t, backend, true);
    settings->remove(QStringLiteral("/Global/PrintReceipt"));
    settings->remove(QStringLiteral("/Global/Semper/Host"));
    Settings::write(QStringLiteral("/Global/Semper/Enabled"), true);
    Settings::write(QStringLiteral("/ReceiptPrinter/Preview"), QStringLiteral("ON"));
    QVERIFY(build(t.db()));
    FakeSemper server;
    Settings::write(QStringLiteral("/Global/Semper/Port"), server.port());
    server.script = {kLookupReply, kAccountReply, QStringLiteral("TRUE")};
    SemperSales* w = m_window;
    {
        ScriptedPrompts prompts;
        prompts.expectDialog(QStringLiteral("PrefsGui"), [](QDialog* d) {
            d->findChild<QPushButton*>(QStringLiteral("PushButton12"))->click(); // "OK"
            return d->result();
        });
        w->preferences();
        QCOMPARE(prompts.pending(), 0);
    }
    // What the services were opened with for Sam, as before the dialog.
    utils->setLocale(QStringLiteral("en_GB"));
    utils->setDetails(kClient);

    w->refreshReceipt(kClient);
    w->EFTAmountEdit->setText(QStringLiteral("103.50"));
    QStringList printed;
    {
        ScriptedPrompts prompts;
        prompts.expectDialog(QStringLiteral("SemperGui"), choose(QStringLiteral("7,HOUSE BAR")));
        prompts.expectDialog(QStringLiteral("DocPrintGui"), [&printed](QDialog* d) {
            printed << utils->docPrint->rootElement.firstChildElement(QStringLiteral("head"))
                           .attribute(QStringLiteral("number"));
            d->findChild<QPushButton*>(QStringLiteral("pushButton2"))->click(); // print
            return d->result();
        });
        w->processReceipt();
        QCOMPARE(prompts.pending(), 0);
    }
    QCOMPARE(printed, QStringList{"1"});
    QCOMPARE(server.received,
             (QStringList{"<GST><EOF>", "<ACC><EOF>",
                          "<ACCTRN>HOUSE BAR,05/03/2026, 14:30:00,1,90,13.5,7, 0,0101, 0<EOF>"}));
    QCOMPARE(rows(t.db(), QStringLiteral("SELECT MyNumber FROM Receipt")), QStringList{"1"});
}

KELVARIN_TEST_MAIN(TestSalesSemper)
#include "tst_salessemper.moc"
