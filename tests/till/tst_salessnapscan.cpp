#include "OtherStation.h"
#include "ScriptedPrompts.h"
#include "Teardown.h"
#include "TestDatabase.h"
#include "TestMain.h"
#include "TestSql.h"

#include "core/Platform.h"
#include "core/Settings.h"
#include "core/Utility.h"
#include "mainwindow/Sales.h"

#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QSemaphore>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslSocket>
#include <QStatusBar>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>
#include <QTreeWidget>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

using TestSql::exec;
using TestSql::rows;

const int kClient = 4;
const QString kNotice = QStringLiteral("Notice");
const QString kError = QStringLiteral("Error");

// The window with the till reset counted (the reset after a receipt is not the check's business)
// and the tender as it stood when the receipt was processed, as tip|eft|payref.
class SnapSales : public Sales
{
public:
    using Sales::Sales;
    int clears = 0;
    QStringList processed;
    // Presses F12 again while the receipt of a check is being processed, as a queued key press would.
    bool pressAgain = false;
    // What happens at another station between the check and the receipt.
    std::function<void()> meanwhile;
    void clear() override { ++clears; }
    void processReceipt() override
    {
        processed << TipAmountEdit->text() + QLatin1Char('|') + EFTAmountEdit->text() + QLatin1Char('|') +
                         PayRefEdit->text();
        if (pressAgain)
            pushButton23_2->click();
        if (meanwhile)
            meanwhile();
        Sales::processReceipt();
    }
};

// The test certificate authority and a certificate it signed for 127.0.0.1, made once per run. The
// authority is added to the trusted ones for the whole run, as a real service's would be.
struct TestCertificates {
    QSslCertificate authority;
    QSslCertificate server;
    QSslKey serverKey;
    // Signed by no trusted authority.
    QSslCertificate stranger;
    QSslKey strangerKey;
};
TestCertificates certificates;

bool runOpenssl(const QStringList& arguments, QString* error)
{
    QProcess openssl;
    openssl.start(QStringLiteral("openssl"), arguments);
    if (!openssl.waitForStarted() || !openssl.waitForFinished(30000) || openssl.exitCode() != 0) {
        *error = QStringLiteral("openssl %1: %2").arg(arguments.join(QLatin1Char(' ')),
                                                      QString::fromLocal8Bit(openssl.readAllStandardError()));
        return false;
    }
    return true;
}

QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool makeCertificates(const QTemporaryDir& dir, QString* error)
{
    const QString ec = QStringLiteral("ec");
    const QString curve = QStringLiteral("ec_paramgen_curve:prime256v1");
    const auto path = [&dir](const char* name) { return dir.filePath(QLatin1String(name)); };
    QFile extensions(path("server.ext"));
    if (!extensions.open(QIODevice::WriteOnly) ||
        extensions.write("subjectAltName=IP:127.0.0.1,DNS:localhost\nbasicConstraints=CA:FALSE\n") < 0)
        return false;
    extensions.close();
    if (!runOpenssl({"req", "-x509", "-newkey", ec, "-pkeyopt", curve, "-nodes", "-days", "2", "-subj",
                     "/CN=Kelvarin Test CA", "-keyout", path("ca.key"), "-out", path("ca.crt")},
                    error) ||
        !runOpenssl({"req", "-new", "-newkey", ec, "-pkeyopt", curve, "-nodes", "-subj", "/CN=localhost",
                     "-keyout", path("server.key"), "-out", path("server.csr")},
                    error) ||
        !runOpenssl({"x509", "-req", "-in", path("server.csr"), "-CA", path("ca.crt"), "-CAkey", path("ca.key"),
                     "-CAcreateserial", "-days", "2", "-out", path("server.crt"), "-extfile", path("server.ext")},
                    error) ||
        !runOpenssl({"req", "-x509", "-newkey", ec, "-pkeyopt", curve, "-nodes", "-days", "2", "-subj",
                     "/CN=localhost", "-addext", "subjectAltName=IP:127.0.0.1,DNS:localhost", "-keyout",
                     path("stranger.key"), "-out", path("stranger.crt")},
                    error))
        return false;
    certificates.authority = QSslCertificate(fileBytes(path("ca.crt")));
    certificates.server = QSslCertificate(fileBytes(path("server.crt")));
    certificates.serverKey = QSslKey(fileBytes(path("server.key")), QSsl::Ec);
    certificates.stranger = QSslCertificate(fileBytes(path("stranger.crt")));
    certificates.strangerKey = QSslKey(fileBytes(path("stranger.key")), QSsl::Ec);
    return !certificates.authority.isNull() && !certificates.server.isNull() && !certificates.serverKey.isNull() &&
           !certificates.stranger.isNull() && !certificates.strangerKey.isNull();
}

// How long the stand-in waits for each step of its peer: only a broken exchange waits it out, so it is
// generous enough for a machine that is busy with other work.
constexpr int kPeerWait = 60000;

// A stand-in for the payment service: answers one HTTP request with a canned response and keeps the
// request. It serves from a thread of its own, since the till waits for the reply without handling
// events.
class OneShotServer
{
public:
    enum class Tls { TestAuthority, Stranger, None };
    // The service speaks HTTPS with the certificate of the test authority, one that no trusted
    // authority signed, or plain HTTP.
    explicit OneShotServer(QByteArray response, Tls tls = Tls::TestAuthority)
        : m_response(std::move(response))
        , m_certificate(tls == Tls::TestAuthority ? certificates.server
                        : tls == Tls::Stranger    ? certificates.stranger
                                                  : QSslCertificate())
        , m_key(tls == Tls::TestAuthority ? certificates.serverKey
                : tls == Tls::Stranger    ? certificates.strangerKey
                                          : QSslKey())
    {
        m_thread.reset(QThread::create([this] { serve(); }));
        m_thread->start();
        m_ready.acquire();
    }
    ~OneShotServer() { m_thread->wait(); }
    OneShotServer(const OneShotServer&) = delete;
    OneShotServer& operator=(const OneShotServer&) = delete;

    quint16 port() const { return m_port; }
    QString baseUrl() const
    {
        return (m_certificate.isNull() ? QStringLiteral("http://127.0.0.1:%1") : QStringLiteral("https://127.0.0.1:%1"))
            .arg(m_port);
    }
    // Whether a request reached the service at all.
    bool asked() const
    {
        m_thread->wait();
        return !m_request.isEmpty();
    }
    // The request's header lines; valid once the reply was sent (after the check returned).
    QByteArray request() const
    {
        m_thread->wait();
        return m_request;
    }

private:
    // Hands over the accepted connection's descriptor, for a TLS socket to take it.
    class Listener : public QTcpServer
    {
    public:
        qintptr descriptor = -1;

    protected:
        void incomingConnection(qintptr handle) override { descriptor = handle; }
    };

    void serve()
    {
        Listener server;
        server.listen(QHostAddress::LocalHost, 0);
        m_port = server.serverPort();
        m_ready.release();
        if (!server.waitForNewConnection(kPeerWait) || server.descriptor == -1)
            return;
        std::unique_ptr<QSslSocket> socket(new QSslSocket);
        socket->setSocketDescriptor(server.descriptor);
        if (!m_certificate.isNull()) {
            socket->setLocalCertificate(m_certificate);
            socket->setPrivateKey(m_key);
            socket->startServerEncryption();
            if (!socket->waitForEncrypted(kPeerWait))
                return;
        }
        // A TLS client greeting (first byte 0x16) will never end in a blank line: answer at once. The
        // request may have come with the end of the handshake already: what is there is read first.
        for (;;) {
            m_request += socket->readAll();
            if (m_request.contains("\r\n\r\n") || m_request.startsWith('\x16') || !socket->waitForReadyRead(kPeerWait))
                break;
        }
        socket->write(m_response);
        socket->waitForBytesWritten(kPeerWait);
        socket->disconnectFromHost();
        if (socket->state() != QAbstractSocket::UnconnectedState)
            socket->waitForDisconnected(kPeerWait);
    }

    QByteArray m_response;
    QSslCertificate m_certificate;
    QSslKey m_key;
    QByteArray m_request;
    quint16 m_port = 0;
    QSemaphore m_ready;
    std::unique_ptr<QThread> m_thread;
};

QByteArray http(int code, const QByteArray& body)
{
    return "HTTP/1.1 " + QByteArray::number(code) +
           " Status\r\nContent-Type: application/json\r\nContent-Length: " + QByteArray::number(body.size()) +
           "\r\nConnection: close\r\n\r\n" + body;
}

QByteArray completed(int total, int required)
{
    return http(200,
                QStringLiteral(R"({"status":"completed","total_amount":%1,"required_amount":%2,"auth_code":"A77"})")
                    .arg(total)
                    .arg(required)
                    .toLatin1());
}

// BLOGGS (account 4) owes invoice 10 for 5.00 and invoice 11 for 40.00.
bool addAccount(const QSqlDatabase& db)
{
    if (!exec(db, QStringLiteral("INSERT INTO Clients (Name, AccountNumber) VALUES ('BLOGGS', :acc)"),
              {{QStringLiteral("acc"), kClient}}))
        return false;
    for (const auto& [number, amount] : {std::pair{10, 5.0}, std::pair{11, 40.0}}) {
        if (!exec(
                db,
                QStringLiteral("INSERT INTO Journal (AccountNumber, Description, MyDate, Amount, Rounding, MyNumber, "
                               "CrossRef) VALUES (:acc, 'I', '2026-03-01', :amount, 0, :n, 0)"),
                {{QStringLiteral("acc"), kClient}, {QStringLiteral("amount"), amount}, {QStringLiteral("n"), number}}))
            return false;
    }
    return true;
}

QTreeWidgetItem* rowOf(const QTreeWidget* list, const QString& number)
{
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        if (list->topLevelItem(i)->text(0) == number)
            return list->topLevelItem(i);
    }
    return nullptr;
}

// The receipts as eft|tip|change|balance|payref, the amounts as plain numbers.
QStringList receipts(const QSqlDatabase& db)
{
    QStringList out = rows(
        db, QStringLiteral("SELECT EFTAmount, TipAmount, ChangeDue, Balance, PayRef FROM Receipt ORDER BY MyNumber"));
    for (QString& row : out) {
        QStringList cells = row.split(QLatin1Char('|'));
        for (int i = 0; i < 4 && i < cells.size(); ++i)
            cells[i] = QString::number(cells.at(i).toDouble());
        row = cells.join(QLatin1Char('|'));
    }
    return out;
}

QStringList listed(const QTreeWidget* list)
{
    QStringList numbers;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        numbers << list->topLevelItem(i)->text(0);
    return numbers;
}

} // namespace

// "F12 SnapScan" on the receipt page against a local stand-in for the payment service, over HTTPS
// with a certificate of a test authority: the request sent, a paid invoice booked as an EFT receipt
// with its tip, a short payment booked as paid, and every refusal leaving the tender and the invoices
// as they were.
class TestSalesSnapScan : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void paidInvoiceIsBookedAsEft_data();
    void paidInvoiceIsBookedAsEft();
    void replyNotBooked_data();
    void replyNotBooked();
    void serviceUnreachable();
    void onlyHttps();
    void untrustedCertificateRefused();
    void checkNotReentered();
    void authorisationBookedOnce_data() { TestDatabase::addBackendRows(); }
    void authorisationBookedOnce();
    void bookedOnceBetweenStations_data();
    void bookedOnceBetweenStations();
    void nothingToCheck();

private:
    bool build(const QSqlDatabase& db);
    // Nothing tendered, nothing written, the invoices still owing.
    void verifyUntouched(const QSqlDatabase& db);

    SnapSales* m_window = nullptr;
    std::function<QDateTime()> m_clock;
    QTemporaryDir m_certificateDir;
    QSslConfiguration m_sslDefault;
};

void TestSalesSnapScan::initTestCase()
{
    QVERIFY(m_certificateDir.isValid());
    QString error;
    QVERIFY2(makeCertificates(m_certificateDir, &error), qPrintable(error));
    m_sslDefault = QSslConfiguration::defaultConfiguration();
    QSslConfiguration trusting = m_sslDefault;
    trusting.addCaCertificate(certificates.authority);
    QSslConfiguration::setDefaultConfiguration(trusting);
}

void TestSalesSnapScan::cleanupTestCase()
{
    QSslConfiguration::setDefaultConfiguration(m_sslDefault);
}

bool TestSalesSnapScan::build(const QSqlDatabase& db)
{
    if (!addAccount(db))
        return false;
    utils = new Utility;
    if (!utils->initClass(false))
        return false;
    utils->setLocale(QStringLiteral("en_GB"));
    utils->user = QStringLiteral("Sam");
    utils->setWaiter(QStringLiteral("Lulu"));
    m_window = new SnapSales(nullptr, "sales");
    utils->setDetails(kClient);
    if (utils->getAccountNumber() != kClient)
        return false;
    m_window->refreshReceipt(kClient);
    return m_window->PayListView->topLevelItemCount() == 2;
}

void TestSalesSnapScan::verifyUntouched(const QSqlDatabase& db)
{
    QCOMPARE(m_window->EFTAmountEdit->text(), QString());
    QCOMPARE(m_window->TipAmountEdit->text(), QString());
    QCOMPARE(m_window->PayRefEdit->text(), QString());
    QCOMPARE(m_window->processed, QStringList());
    QCOMPARE(rows(db, QStringLiteral("SELECT COUNT(*) FROM Receipt")), QStringList{QStringLiteral("0")});
    QCOMPARE(rows(db, QStringLiteral("SELECT MyNumber, CrossRef FROM Journal WHERE Description='I' ORDER BY MyNumber")),
             (QStringList{QStringLiteral("10|0"), QStringLiteral("11|0")}));
    QCOMPARE(m_window->clears, 0);
}

void TestSalesSnapScan::init()
{
    settings = Settings::open();
    settings->clear();
    Settings::write(QStringLiteral("/Global/InstallDir"), QString::fromLocal8Bit(qgetenv("KELVARIN_STAGE_DIR")));
    Settings::write(QStringLiteral("/Global/PrintLogo"), QStringLiteral("none.png"));
    Settings::write(QStringLiteral("/Global/PrintReceipt"), false);
    Settings::write(QStringLiteral("/Global/SnapScan/MerchantId"), QStringLiteral("M&42"));
    m_clock = Platform::setClock([] { return QDateTime(QDate(2026, 3, 14), QTime(9, 5, 0)); });
}

void TestSalesSnapScan::cleanup()
{
    delete m_window;
    m_window = nullptr;
    delete utils;
    utils = nullptr;
    Platform::setClock(m_clock);
    QLocale::setDefault(QLocale::c());
    Teardown::closeSettings();
    QVERIFY(Teardown::noWaitCursorLeft());
}

void TestSalesSnapScan::paidInvoiceIsBookedAsEft_data()
{
    QTest::addColumn<Backend>("backend");
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QString>("tipBox"); // empty: none
    QTest::addColumn<QString>("tip");
    QTest::addColumn<QString>("eft");
    // eft|tip|change|balance|payref: the balance kept is what the account owes after the receipt, as
    // the printed receipt shows it (invoice 11 stays unpaid).
    QTest::addColumn<QString>("receipt");
    QTest::addColumn<double>("owing");           // what the account owes afterwards
    QTest::addColumn<QStringList>("stillListed"); // the invoices the page lists afterwards

    const struct {
        const char* name;
        QByteArray reply;
        const char* tipBox;
        const char* tip;
        const char* eft;
        const char* receipt;
        double owing;
        QStringList stillListed;
    } cases[] = {
        {"with a tip", completed(550, 500), "Patron left 0.50 (9.09%) tip via SnapScan", "0.50", "5.50",
         "5.5|0.5|0|40|SNAPSCAN AUTH: A77", 40, {"11"}},
        {"exact amount, no tip", completed(500, 500), "", "0.00", "5.00", "5|0|0|40|SNAPSCAN AUTH: A77", 40, {"11"}},
        {"fractions of a cent truncated",
         http(200, R"({"status":"completed","total_amount":500.9,"required_amount":500.2,"auth_code":"A77"})"), "",
         "0.00", "5.00", "5|0|0|40|SNAPSCAN AUTH: A77", 40, {"11"}},
        // Paid 4.00 of 5.00: no negative tip and no change; 1.00 stays owing.
        {"short payment", completed(400, 500), "", "0.00", "4.00", "4|0|0|41|SNAPSCAN AUTH: A77", 41, {"11", "10"}},
    };
    for (Backend backend : {Backend::Sqlite, Backend::MariaDb, Backend::PostgreSql})
        for (const auto& c : cases)
            QTest::newRow(qPrintable(TestDatabase::backendName(backend) + QStringLiteral(": ") + QLatin1String(c.name)))
                << backend << c.reply << QString::fromLatin1(c.tipBox) << QString::fromLatin1(c.tip)
                << QString::fromLatin1(c.eft) << QString::fromLatin1(c.receipt) << c.owing << c.stillListed;
}

// A completed payment for invoice 10: the tender fields, the tip box under the waiter's name, and
// the receipt posted with the EFT amount, the tip and the authorisation; the request as sent.
void TestSalesSnapScan::paidInvoiceIsBookedAsEft()
{
    QFETCH(Backend, backend);
    QFETCH(QByteArray, reply);
    QFETCH(QString, tipBox);
    QFETCH(QString, tip);
    QFETCH(QString, eft);
    QFETCH(QString, receipt);
    QFETCH(double, owing);
    QFETCH(QStringList, stillListed);
    KELVARIN_OPEN_SCHEMA(t, backend, true);
    QVERIFY(build(t.db()));
    rowOf(m_window->PayListView, QStringLiteral("11"))->setSelected(false);
    QCOMPARE(m_window->OutBalEdit->text(), QStringLiteral("5.00"));

    OneShotServer service(reply);
    Settings::write(QStringLiteral("/Global/SnapScan/BaseUrl"), service.baseUrl());
    const QString url = service.baseUrl() + QStringLiteral("/snapscan/verify?merchant=M%2642&id=10");
    QTest::ignoreMessage(QtDebugMsg, "A snap payment .........");
    QTest::ignoreMessage(QtDebugMsg, qPrintable(QStringLiteral("snapUrl ") + url));
    QTest::ignoreMessage(QtDebugMsg, "snapFields merchant=M%2642&id=10");
    {
        ScriptedPrompts prompts;
        if (!tipBox.isEmpty())
            prompts.expect(Prompt::Kind::Information, QStringLiteral("Lulu"), tipBox);
        m_window->pushButton23_2->click(); // "F12 SnapScan"
    }

    const QByteArray request = service.request();
    QVERIFY2(request.startsWith("GET /snapscan/verify?merchant=M%2642&id=10 HTTP/1.1\r\n"), request.constData());
    QVERIFY2(request.contains("\r\nUser-Agent: Kelvarin\r\n"), request.constData());
    QVERIFY2(request.contains("\r\nAccept: */*\r\n"), request.constData());

    QCOMPARE(m_window->processed, QStringList{tip + QLatin1Char('|') + eft + QStringLiteral("|SnapScan Auth: A77")});
    QCOMPARE(receipts(t.db()), QStringList{receipt});
    QCOMPARE(utils->getBalBF(kClient, true), owing);
    // What is still owed is listed again instead of resetting the till.
    QCOMPARE(listed(m_window->PayListView), stillListed);
    QCOMPARE(m_window->clears, 0);
}

void TestSalesSnapScan::replyNotBooked_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QString>("warning");

    QTest::newRow("merchant refused") << http(400, "{}")
                                      << "SnapScan your Merchant information is incorrect\nPlease check preferences";
    QTest::newRow("not yet paid") << http(404, "") << "SnapScan Invoice (%1) not yet paid";
    QTest::newRow("pending") << http(200, R"({"status":"pending"})")
                             << "SnapScan payment pending please try again shortly";
    QTest::newRow("failed") << http(200, R"({"status":"declined","total_amount":500})")
                            << "SnapScan payment failed, please try again shortly";
    const QString communication = QStringLiteral("SnapScan Communication Error, payment not verified (%1)");
    QTest::newRow("not JSON") << http(200, "<html>busy</html>") << communication.arg(200);
    QTest::newRow("empty server error") << http(500, "") << communication.arg(500);
    // Only the service's 200 books: an error status or a redirect saying "completed" is not believed.
    const QByteArray paid = completed(500, 500);
    const QByteArray paidBody = paid.mid(paid.indexOf("\r\n\r\n") + 4);
    QTest::newRow("server error saying completed") << http(500, paidBody) << communication.arg(500);
    QTest::newRow("redirect saying completed") << http(302, paidBody) << communication.arg(302);
    QTest::newRow("created saying completed") << http(201, paidBody) << communication.arg(201);
    QTest::newRow("not an object") << http(200, R"(["completed"])") << communication.arg(200);
    QTest::newRow("status not a string") << http(200, R"({"status":1})") << communication.arg(200);
    QTest::newRow("completed without an auth code")
        << http(200, R"({"status":"completed","total_amount":500,"required_amount":500})") << communication.arg(200);
    QTest::newRow("completed with a text amount")
        << http(200, R"({"status":"completed","total_amount":"500","required_amount":500,"auth_code":"A"})")
        << communication.arg(200);
    QTest::newRow("completed with an absurd amount")
        << http(200, R"({"status":"completed","total_amount":1e300,"required_amount":500,"auth_code":"A"})")
        << communication.arg(200);
    // A paid reply far larger than any reply of the service (4 MB): not read on, not believed.
    QTest::newRow("reply over the size cap")
        << http(200, R"({"status":"completed","total_amount":500,"required_amount":500,"auth_code":"A77","pad":")" +
                         QByteArray(4 << 20, 'x') + "\"}")
        << communication.arg(200);
}

// Every reply but a complete payment shows its warning and books nothing. Both invoices are
// selected, the second one first: the first in the list's order is the one asked about.
void TestSalesSnapScan::replyNotBooked()
{
    QFETCH(QByteArray, reply);
    QFETCH(QString, warning);
    KELVARIN_OPEN_SCHEMA(t, Backend::Sqlite, true);
    QVERIFY(build(t.db()));
    QTreeWidget* list = m_window->PayListView;
    list->clearSelection();
    list->topLevelItem(1)->setSelected(true);
    list->topLevelItem(0)->setSelected(true);
    const QString first = list->topLevelItem(0)->text(0);
    // Selecting rows clears the tender; start from the state the cashier sees.
    QCOMPARE(m_window->EFTAmountEdit->text(), QString());

    OneShotServer service(reply);
    Settings::write(QStringLiteral("/Global/SnapScan/BaseUrl"), service.baseUrl());
    QElapsedTimer clock;
    clock.start();
    {
        ScriptedPrompts prompts;
        prompts.expect(Prompt::Kind::Warning, kError,
                       warning.contains(QLatin1String("%1")) ? warning.arg(first) : warning);
        m_window->snapScanPayment();
    }
    // A reply over the cap that was read on would be booked; one that was left to the transfer's 30 s
    // time-out would pass this backstop, which no loaded machine reaches otherwise.
    QVERIFY2(clock.elapsed() < 20000, qPrintable(QString::number(clock.elapsed())));
    QVERIFY2(service.request().startsWith("GET /snapscan/verify?merchant=M%2642&id=" + first.toLatin1() + " "),
             service.request().constData());
    QCOMPARE(m_window->statusBar()->currentMessage(),
             QStringLiteral("Processing SnapScan payment for Invoice #") + first);
    verifyUntouched(t.db());
}

// No service listening, or one that does not speak TLS on an https address: no response, code 0.
void TestSalesSnapScan::serviceUnreachable()
{
    KELVARIN_OPEN_SCHEMA(t, Backend::Sqlite, true);
    QVERIFY(build(t.db()));
    quint16 closedPort = 0;
    {
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
        closedPort = probe.serverPort();
    }
    const QString expected = QStringLiteral("SnapScan Communication Error, payment not verified (0)");

    Settings::write(QStringLiteral("/Global/SnapScan/BaseUrl"),
                    QStringLiteral("https://127.0.0.1:%1").arg(closedPort));
    {
        ScriptedPrompts prompts;
        prompts.expect(Prompt::Kind::Warning, kError, expected);
        m_window->snapScanPayment();
    }
    verifyUntouched(t.db());

    // A plain-HTTP peer answering a paid reply is not believed over https.
    OneShotServer impostor(completed(5000, 4000), OneShotServer::Tls::None);
    Settings::write(QStringLiteral("/Global/SnapScan/BaseUrl"),
                    QStringLiteral("https://127.0.0.1:%1").arg(impostor.port()));
    {
        ScriptedPrompts prompts;
        prompts.expect(Prompt::Kind::Warning, kError, expected);
        m_window->snapScanPayment();
    }
    verifyUntouched(t.db());
}

// A base address that is not https is refused before anything is sent: a plain-HTTP service that
// would answer "paid" is never asked.
void TestSalesSnapScan::onlyHttps()
{
    KELVARIN_OPEN_SCHEMA(t, Backend::Sqlite, true);
    QVERIFY(build(t.db()));
    rowOf(m_window->PayListView, QStringLiteral("11"))->setSelected(false);
    OneShotServer plain(completed(500, 500), OneShotServer::Tls::None);
    for (const QString& base : {plain.baseUrl(), QStringLiteral("HTTP://127.0.0.1:%1").arg(plain.port()),
                                QStringLiteral("ftp://127.0.0.1:%1").arg(plain.port())}) {
        Settings::write(QStringLiteral("/Global/SnapScan/BaseUrl"), base);
        ScriptedPrompts prompts;
        prompts.expect(Prompt::Kind::Warning, kError, QStringLiteral("Could not initialise curl"));
        m_window->snapScanPayment();
    }
    // Let the stand-in stop waiting for its one request.
    QTcpSocket wake;
    wake.connectToHost(QHostAddress::LocalHost, plain.port());
    QVERIFY(wake.waitForConnected(5000));
    wake.write("GET / HTTP/1.1\r\n\r\n");
    QVERIFY(wake.waitForBytesWritten(5000));
    QVERIFY(plain.request().startsWith("GET / "));
    verifyUntouched(t.db());
}

// A certificate from an authority the station does not trust is refused before anything is asked.
void TestSalesSnapScan::untrustedCertificateRefused()
{
    KELVARIN_OPEN_SCHEMA(t, Backend::Sqlite, true);
    QVERIFY(build(t.db()));
    rowOf(m_window->PayListView, QStringLiteral("11"))->setSelected(false);
    OneShotServer service(completed(500, 500), OneShotServer::Tls::Stranger);
    Settings::write(QStringLiteral("/Global/SnapScan/BaseUrl"), service.baseUrl());
    {
        ScriptedPrompts prompts;
        prompts.expect(Prompt::Kind::Warning, kError,
                       QStringLiteral("SnapScan Communication Error, payment not verified (0)"));
        m_window->snapScanPayment();
    }
    QVERIFY(!service.asked());
    verifyUntouched(t.db());
}

// F12 pressed again while the receipt of a check is processed starts no second check: one payment,
// one receipt.
void TestSalesSnapScan::checkNotReentered()
{
    KELVARIN_OPEN_SCHEMA(t, Backend::Sqlite, true);
    QVERIFY(build(t.db()));
    rowOf(m_window->PayListView, QStringLiteral("11"))->setSelected(false);
    OneShotServer service(completed(500, 500));
    Settings::write(QStringLiteral("/Global/SnapScan/BaseUrl"), service.baseUrl());
    m_window->pressAgain = true;
    m_window->pushButton23_2->click();
    QCOMPARE(m_window->processed.size(), 1);
    // The balance kept is the account's: invoice 11 is still owed.
    QCOMPARE(receipts(t.db()), QStringList{QStringLiteral("5|0|0|40|SNAPSCAN AUTH: A77")});
    QCOMPARE(listed(m_window->PayListView), QStringList{QStringLiteral("11")});
}

// A short payment leaves its invoice listed: pressing F12 on it again finds the same authorisation
// already on a receipt, tells the cashier and books nothing (no second receipt, no tip out of the
// drawer). Once that receipt is voided the payment may be booked again.
void TestSalesSnapScan::authorisationBookedOnce()
{
    QFETCH(Backend, backend);
    KELVARIN_OPEN_SCHEMA(t, backend, true);
    QVERIFY(build(t.db()));
    const auto checkInvoice10 = [this](const QByteArray& reply, const QString& notice) {
        rowOf(m_window->PayListView, QStringLiteral("11"))->setSelected(false);
        OneShotServer service(reply);
        Settings::write(QStringLiteral("/Global/SnapScan/BaseUrl"), service.baseUrl());
        ScriptedPrompts prompts;
        if (!notice.isEmpty())
            prompts.expect(Prompt::Kind::Information, kNotice, notice);
        m_window->snapScanPayment();
        QCOMPARE(prompts.pending(), 0);
    };
    checkInvoice10(completed(400, 500), QString());
    const QStringList first = rows(t.db(), QStringLiteral("SELECT MyNumber FROM Receipt"));
    QCOMPARE(first.size(), 1);
    QCOMPARE(listed(m_window->PayListView), (QStringList{QStringLiteral("11"), QStringLiteral("10")}));

    // The service still reports the completed payment (now asking only what is left).
    checkInvoice10(completed(400, 100),
                   QStringLiteral("SnapScan payment A77 is already booked on receipt # %1; it is not booked again.")
                       .arg(first.value(0)));
    QCOMPARE(m_window->processed.size(), 1);
    QCOMPARE(receipts(t.db()), QStringList{QStringLiteral("4|0|0|41|SNAPSCAN AUTH: A77")});
    QCOMPARE(m_window->EFTAmountEdit->text(), QString());
    QCOMPARE(m_window->TipAmountEdit->text(), QString());
    QCOMPARE(utils->getBalBF(kClient, true), 41.0);

    // Voided, the receipt no longer stands for the payment.
    QVERIFY(exec(t.db(), QStringLiteral("UPDATE Journal SET Description='VR' WHERE Description='R'")));
    m_window->refreshReceipt(kClient);
    checkInvoice10(completed(400, 500), QString());
    QCOMPARE(m_window->processed.size(), 2);
    QCOMPARE(rows(t.db(), QStringLiteral("SELECT COUNT(*) FROM Receipt")), QStringList{QStringLiteral("2")});
}

void TestSalesSnapScan::bookedOnceBetweenStations_data()
{
    QTest::addColumn<Backend>("backend");
    // SQLite lets one station write at a time: its receipt transaction sees what the other committed.
    QTest::newRow("mariadb") << Backend::MariaDb;
    QTest::newRow("postgresql") << Backend::PostgreSql;
}

// Two stations check one SnapScan payment on the shared cash account at the same moment: both find it
// not yet booked. The other station's receipt is still open on its connection when this station's
// receipt begins; this station waits for it, finds the payment on it, says so and books nothing. The
// payment is short, so no invoice is marked paid: nothing else would stop the second receipt.
void TestSalesSnapScan::bookedOnceBetweenStations()
{
    QFETCH(Backend, backend);
    KELVARIN_OPEN_SCHEMA(t, backend, true);
    const QSqlDatabase db = t.db();
    // Lulu's cash sale 20 for 5.00 on the shared cash account (1).
    QVERIFY(exec(db, QStringLiteral("INSERT INTO Invoice (MyNumber, AccountNumber, Status, Waiter) "
                                    "VALUES (20, 1, 'C', 'Lulu')")));
    QVERIFY(exec(db, QStringLiteral("INSERT INTO Journal (AccountNumber, Description, MyDate, Amount, Rounding, "
                                    "MyNumber, CrossRef, Waiter) VALUES (1, 'I', '2026-03-14', 5, 0, 20, 0, 'Lulu')")));
    QVERIFY(build(db));
    utils->setDetails(1);
    m_window->refreshReceipt(1);
    QCOMPARE(listed(m_window->PayListView), QStringList{QStringLiteral("20")});
    m_window->PayListView->topLevelItem(0)->setSelected(true);

    // This station's connection, which the other one sees waiting for its lock.
    const QString waiting =
        backend == Backend::PostgreSql
            ? QStringLiteral("SELECT cardinality(pg_blocking_pids(%1))")
                  .arg(rows(utils->db(), QStringLiteral("SELECT pg_backend_pid()")).value(0))
            // (a user sees the statements of its own connections only; those wait on the lock they ask
            // for: the waiter's kept balance row, or the invoice)
            : QStringLiteral("SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE ID=%1 AND "
                             "COMMAND<>'Sleep' AND (INFO LIKE '%FOR UPDATE%' OR INFO LIKE '%WaiterBalance%')")
                  .arg(rows(utils->db(), QStringLiteral("SELECT CONNECTION_ID()")).value(0));

    // The other station books the payment as a receipt does: it holds the invoice and writes receipt
    // 900 with its journal row.
    OtherStation other(t, waiting);
    m_window->meanwhile = [&other] {
        QVERIFY(other.start([](const QSqlDatabase& station) {
            return !rows(station, QStringLiteral("SELECT MyNumber FROM Journal WHERE MyNumber=20 AND "
                                                 "Description='I' FOR UPDATE"))
                        .isEmpty()
                   && exec(station, QStringLiteral("INSERT INTO Receipt (MyNumber, MyDate, AccountNumber, EFTAmount, "
                                                   "PayRef, Tendered, Waiter) VALUES (900, '2026-03-14 09:05:00', 1, "
                                                   "4, 'SNAPSCAN AUTH: A77', 4, 'Lulu')"))
                   && exec(station, QStringLiteral("INSERT INTO Journal (AccountNumber, Description, MyDate, Amount, "
                                                   "Rounding, MyNumber, CrossRef, Waiter) VALUES (1, 'R', "
                                                   "'2026-03-14', -4, 0, 900, 20, 'Lulu')"));
        }));
    };

    OneShotServer service(completed(400, 500));
    Settings::write(QStringLiteral("/Global/SnapScan/BaseUrl"), service.baseUrl());
    {
        ScriptedPrompts prompts;
        prompts.expect(Prompt::Kind::Information, kNotice,
                       QStringLiteral("SnapScan payment A77 is already booked on receipt # 900; it is not booked "
                                      "again."));
        m_window->snapScanPayment();
        other.join();
        QCOMPARE(prompts.pending(), 0);
    }
    QVERIFY(other.committed());
    QVERIFY2(other.waited(), "this station never waited for the other one's receipt");
    QCOMPARE(rows(db, QStringLiteral("SELECT MyNumber FROM Receipt")), QStringList{QStringLiteral("900")});
    QCOMPARE(rows(db, QStringLiteral("SELECT COUNT(*) FROM Journal WHERE Description='R'")),
             QStringList{QStringLiteral("1")});
    // The page shows what is left to collect, with no tender.
    QCOMPARE(m_window->EFTAmountEdit->text(), QString());
    QCOMPARE(m_window->PayRefEdit->text(), QString());
    QCOMPARE(m_window->CurBalEdit->text(), QStringLiteral("1.00"));
}

// Nothing owing, or no invoice selected: a notice and no request at all (no service is listening;
// a request would end in the communication error, which the script does not expect).
void TestSalesSnapScan::nothingToCheck()
{
    KELVARIN_OPEN_SCHEMA(t, Backend::Sqlite, true);
    QVERIFY(build(t.db()));
    Settings::write(QStringLiteral("/Global/SnapScan/BaseUrl"), QStringLiteral("https://127.0.0.1:9"));

    m_window->PayListView->clearSelection();
    m_window->showOutstanding(45);
    {
        ScriptedPrompts prompts;
        prompts.expect(Prompt::Kind::Information, kNotice, QStringLiteral("No invoice selected for payment"));
        m_window->snapScanPayment();
    }

    m_window->PayListView->topLevelItem(0)->setSelected(true);
    for (const double owing : {0.0, -3.0}) {
        m_window->showOutstanding(owing);
        ScriptedPrompts prompts;
        prompts.expect(Prompt::Kind::Information, kNotice, QStringLiteral("No outstanding payments"));
        m_window->snapScanPayment();
    }
    verifyUntouched(t.db());
}

KELVARIN_TEST_MAIN(TestSalesSnapScan)
#include "tst_salessnapscan.moc"
