/*
 * Checks how a printed document leaves as e-mail: smtp::buildMessage's headers and dot-stuffed
 * body, ZqBase64's line-wrapped output, the recipient question and the ten-key address history,
 * and the SMTP dialogue against FakeSmtp, a local server whose Mode picks one way to answer or
 * fail. Each test function gets fresh settings, a temporary install tree with receipt templates
 * and a logo, and a new DocPrint from init(), and cleanup() tears them down again. Tests that talk
 * to FakeSmtp point the settings at it through useServer() before parsing the receipt, because
 * parsing a document with auto="email" already starts the send. One test needs a real server and
 * its maildir from environment variables, and otherwise skips.
 */
#include "TestMain.h"

#include "core/Settings.h"
#include "core/Utility.h"
#include "documents/DocPrint.h"
#include "documents/Smtp.h"
#include "documents/ZqBase64.h"

#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUuid>

#include <memory>

// The e-mail route of the document engine: the message as a real mail server receives it, the SMTP
// dialogue and its failures against a server of the test's own, the address history and the Base64
// of the logo part.
class TestMail : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void base64_data();
    void base64();
    void messageLines_data();
    void messageLines();
    void headers_data();
    void headers();
    void mailedDocument();
    void addressHistory_data();
    void addressHistory();
    void refusedAddress_data();
    void refusedAddress();
    void serverFailures_data();
    void serverFailures();
    void repliesInPieces();

private:
    // Template folder under the temporary tree; init() writes the receipt templates here and
    // points /Global/InstallDir at the tree root above it.
    QString english() const { return m_tree->path() + QStringLiteral("/share/Kelvarin/English/"); }
    void parse(QString xml) { m_doc->parseXml(xml); }
    // Points the settings at the given SMTP host and port and sets kSender as the From address; it
    // must run before parse(), since a document with auto="email" mails while it is parsed.
    void useServer(const QString& host, int port);

    // Recreated for every test in init(); resetting it in cleanup() deletes the whole tree with
    // templates and logo.
    std::unique_ptr<QTemporaryDir> m_tree;
    DocPrint* m_doc = nullptr;
    // Kept in memory to compare, pixel by pixel, with the logo decoded from a received message.
    QImage m_logo;
};

namespace {

// Must agree with the "1.5 seconds" the silent-server row of serverFailures_data expects in its
// box.
constexpr int kTimeout = 1500; // the client's time-out in these tests, milliseconds

const QString kSender = QStringLiteral("shop@kelvarin.test");
// The boundary the client writes; headers() and parseMessage both expect exactly this one, so the
// client and these tests change together.
const QString kBoundary = QStringLiteral("--------------090904000900050707080002");

// Creates missing parent folders, then overwrites the file; QVERIFY2 returns only from this
// helper, so a failed open marks the test failed but the caller goes on.
void writeFile(const QString& path, const QByteArray& content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY2(f.open(QIODevice::WriteOnly | QIODevice::Truncate), qPrintable(path));
    f.write(content);
}

// The preview dialog's Email button, found by its object name; its enabled state tells whether
// mailing can be tried again.
QPushButton* emailButton(QDialog* dialog)
{
    return dialog->findChild<QPushButton*>(QStringLiteral("pushButton3"));
}

// Wraps head attributes in a receipt document with number 7 and aline1 "Corner Cafe"; rest
// defaults to a tail with total 1.00. For example receipt("auto=\"no\"") gives a head with type,
// number, aline1 and auto="no", followed by that tail.
QString receipt(const QString& headAttributes, const QString& rest = QStringLiteral("<tail total=\"1.00\"/>"))
{
    return QStringLiteral("<ondrema><head type=\"receipt\" number=\"7\" aline1=\"Corner Cafe\" %1/>%2</ondrema>")
        .arg(headAttributes, rest);
}

// Reads all ten keys, Email0 to Email9, empty ones included, so a test sees both the order and
// where the gaps are.
QStringList history()
{
    QStringList keys;
    for (int i = 0; i < 10; ++i)
        keys << Settings::text(QStringLiteral("/Global/Email%1").arg(i));
    return keys;
}

// Writes only as many keys as addresses are given; higher keys stay as the cleared settings left
// them.
void writeHistory(const QStringList& addresses)
{
    for (int i = 0; i < addresses.size(); ++i)
        Settings::write(QStringLiteral("/Global/Email%1").arg(i), addresses.at(i));
}

QStringList numbered(const QString& stem, int from, int to)
{
    QStringList list;
    for (int i = from; i <= to; ++i)
        list << QStringLiteral("%1%2@kelvarin.test").arg(stem).arg(i);
    return list;
}

// A mail server of the test's own, for the dialogue and its failures. It keeps the commands it
// received; a command that arrives before its previous reply was complete is kept as "EARLY: ...".
// QUIT is never answered: the client must not wait for that reply.
class FakeSmtp : public QObject
{
public:
    enum Mode {
        Accept,       // answers every step
        Greet554,     // greets with 554
        Silent,       // accepts the connection and never speaks
        RefuseRcpt,   // 550 on RCPT TO
        CloseInData,  // takes the message, then closes without accepting it
        SplitReplies, // multi-line greeting and HELO reply, their last lines coming later
        NotListening, // nothing listens on the port
        Flood,        // greets with continuation lines ("220-...") without end
        EndlessLine,  // greets with one line that never ends
    };

    // Listens on a free local port; for NotListening the port is read and the server closed again,
    // so port() still gives a number for the settings while connecting to it fails.
    explicit FakeSmtp(Mode mode)
        : m_mode(mode)
    {
        m_server.listen(QHostAddress::LocalHost);
        m_port = m_server.serverPort();
        if (mode == NotListening)
            m_server.close();
        connect(&m_server, &QTcpServer::newConnection, this, [this] { accept(); });
    }

    quint16 port() const { return m_port; }
    // Counted on each accepted connection; refusedAddress expects zero to show nothing was
    // contacted.
    int connections = 0;
    // Command lines as received, without CRLF, prefixed "EARLY: " when they arrived during an
    // unfinished reply; message text does not go here.
    QStringList commands;
    // Lines between DATA and the lone dot, with their CRLF and any doubled dots exactly as sent.
    QByteArray data;

private:
    void accept()
    {
        // Only the latest connection is kept; a second one would replace it in m_client.
        m_client = m_server.nextPendingConnection();
        ++connections;
        // Every mode reads commands, the silent and failing ones too, so whatever the client sends
        // before it gives up is still recorded.
        connect(m_client, &QTcpSocket::readyRead, this, [this] { read(); });
        switch (m_mode) {
        case Silent:
            break;
        case Greet554:
            m_client->write("554 no service here\r\n");
            break;
        case SplitReplies:
            replyInPieces("220-fake.test first line\r\n", "220 fake.test ready\r\n");
            break;
        case Flood:
        case EndlessLine: {
            // Another chunk each time the last one has gone out, for as long as the client listens.
            QByteArray chunk;
            if (m_mode == Flood) {
                // Each Flood line starts "220-", the continuation form, so the greeting never
                // reaches its last line; the loop stops once the chunk holds 64 KiB.
                for (int i = 0; chunk.size() < 64 * 1024; ++i)
                    chunk += "220-fake.test says " + QByteArray::number(i) + "\r\n";
            } else {
                chunk = QByteArray(64 * 1024, '2');
            }
            // Refills only when the send buffer is empty and the socket still connected, so the
            // stream lasts until the client closes; the chunk is captured by value and built once.
            connect(m_client, &QTcpSocket::bytesWritten, this, [this, chunk] {
                if (m_client->bytesToWrite() == 0 && m_client->state() == QAbstractSocket::ConnectedState)
                    m_client->write(chunk);
            });
            m_client->write(chunk);
            break;
        }
        default:
            // Accept, RefuseRcpt and CloseInData greet normally; they differ only later in the
            // dialogue.
            m_client->write("220 fake.test ready\r\n");
            break;
        }
    }

    // The first piece goes out now and the last 300 ms later; m_replying stays true in between, so
    // any command arriving meanwhile is recorded as "EARLY: ...".
    void replyInPieces(const QByteArray& first, const QByteArray& last)
    {
        m_replying = true;
        m_client->write(first);
        QTimer::singleShot(300, this, [this, last] {
            m_client->write(last);
            m_replying = false;
        });
    }

    void read()
    {
        // Works on complete lines only; a partial line waits in the socket until its end comes
        // with a later readyRead.
        while (m_client->canReadLine()) {
            const QByteArray line = m_client->readLine();
            // Inside DATA lines are not commands: the lone ".\r\n" ends the message, every other
            // line goes to data unchanged.
            if (m_inData) {
                if (line == ".\r\n") {
                    m_inData = false;
                    // CloseInData drops the connection instead of giving the 250 the client waits
                    // for after the message.
                    if (m_mode == CloseInData)
                        m_client->close();
                    else
                        m_client->write("250 queued\r\n");
                } else {
                    data += line;
                }
                continue;
            }
            // CRLF is removed only when both are there, so a command ending in a bare LF keeps it
            // and matches no expected list.
            const QString command = QString::fromUtf8(line).chopped(line.endsWith("\r\n") ? 2 : 0);
            commands << (m_replying ? QStringLiteral("EARLY: ") + command : command);
            // Commands not handled below, QUIT among them, are recorded but never answered.
            if (command.startsWith(QLatin1String("HELO"))) {
                if (m_mode == SplitReplies)
                    replyInPieces("250-fake.test\r\n250-8BITMIME\r\n", "250 HELP\r\n");
                else
                    m_client->write("250 fake.test\r\n");
            } else if (command.startsWith(QLatin1String("MAIL FROM:"))) {
                m_client->write("250 ok\r\n");
            } else if (command.startsWith(QLatin1String("RCPT TO:"))) {
                m_client->write(m_mode == RefuseRcpt ? "550 5.1.1 no such user\r\n" : "250 ok\r\n");
            } else if (command == QLatin1String("DATA")) {
                m_inData = true;
                m_client->write("354 end with .\r\n");
            }
        }
    }

    Mode m_mode;
    QTcpServer m_server;
    quint16 m_port = 0;
    QTcpSocket* m_client = nullptr;
    bool m_inData = false;
    bool m_replying = false;
};

// --- reading a received message

QByteArray unfold(QByteArray headerBlock)
{
    // A line break followed by spaces or tabs is a folded header line; it becomes one space, so
    // "multipart/related;\n boundary=..." reads "multipart/related; boundary=...".
    static const QRegularExpression fold(QStringLiteral("\n[ \t]+"));
    return QString::fromUtf8(headerBlock).replace(fold, QStringLiteral(" ")).toUtf8();
}

QString header(const QByteArray& unfolded, const QString& name)
{
    // The first matching line wins; the name compares without case and must be followed by ": ".
    for (const QByteArray& line : unfolded.split('\n')) {
        const QString text = QString::fromUtf8(line);
        if (text.startsWith(name + QStringLiteral(": "), Qt::CaseInsensitive))
            return text.mid(name.size() + 2);
    }
    // A missing header gives a text naming it rather than an empty string, so a failed QCOMPARE
    // shows which header was absent.
    return QStringLiteral("<no %1 header>").arg(name);
}

// RFC 2047 encoded words of the B kind in UTF-8, as the client writes them.
QString decodeWords(const QString& value)
{
    // The pattern also consumes whitespace after each word, so adjacent encoded words join with no
    // space, while text outside words is copied as it stands.
    static const QRegularExpression word(QStringLiteral("=\\?UTF-8\\?B\\?([A-Za-z0-9+/=]*)\\?=\\s*"),
                                         QRegularExpression::CaseInsensitiveOption);
    QByteArray bytes;
    qsizetype at = 0;
    auto it = word.globalMatch(value);
    while (it.hasNext()) {
        const auto m = it.next();
        // Plain text before this word is added as UTF-8 bytes, so the decoded and plain bytes are
        // read together as UTF-8 once at the end.
        bytes += value.mid(at, m.capturedStart() - at).toUtf8();
        bytes += QByteArray::fromBase64(m.captured(1).toLatin1());
        at = m.capturedEnd();
    }
    bytes += value.mid(at).toUtf8();
    return QString::fromUtf8(bytes);
}

struct Part {
    // Collected line by line and unfolded when the blank line ending the part's headers is
    // reached.
    QByteArray headers; // unfolded
    // Body lines of the part without their line ends.
    QList<QByteArray> lines;
};

struct Received {
    QByteArray headers; // unfolded
    QList<QByteArray> preamble;
    QList<Part> parts;
    bool closed = false; // the closing delimiter was there
};

// Splits at the first blank line into message headers and body, then walks the body: a boundary
// line opens a new Part whose header lines run to a blank line and whose later lines are its body,
// lines before the first boundary form the preamble, and lines after the closing delimiter are
// dropped.
Received parseMessage(QByteArray raw)
{
    // Line ends become LF first, so the blank-line search, unfolding and the split all work on
    // "\n" alone.
    raw.replace("\r\n", "\n");
    Received r;
    const qsizetype split = raw.indexOf("\n\n");
    r.headers = unfold(raw.left(split));
    const QByteArray delimiter = "--" + kBoundary.toLatin1();
    Part* current = nullptr;
    bool inHeaders = false;
    for (const QByteArray& line : raw.mid(split + 2).split('\n')) {
        if (line == delimiter + "--") {
            r.closed = true;
            current = nullptr;
        } else if (line == delimiter) {
            r.parts.append(Part());
            // Appending may move the list's elements, so the pointer is taken afresh from last()
            // right after each append.
            current = &r.parts.last();
            inHeaders = true;
        } else if (current && inHeaders) {
            if (line.isEmpty()) {
                current->headers = unfold(current->headers);
                inHeaders = false;
            } else {
                current->headers += (current->headers.isEmpty() ? "" : "\n") + line;
            }
        } else if (current) {
            current->lines << line;
        } else if (!r.closed) {
            r.preamble << line;
        }
    }
    return r;
}

// Looks only in the maildir's new folder and returns the first file containing the token, or an
// empty string so QTRY keeps polling.
QString findMail(const QString& maildir, const QString& token)
{
    const QDir dir(maildir + QStringLiteral("/new"));
    for (const QString& name : dir.entryList(QDir::Files)) {
        QFile f(dir.filePath(name));
        if (f.open(QIODevice::ReadOnly) && f.readAll().contains(token.toUtf8()))
            return dir.filePath(name);
    }
    return QString();
}

} // namespace

void TestMail::initTestCase()
{
    // A short client wait lets the silent-server case fail in 1.5 s rather than holding the run.
    smtp::setTimeout(kTimeout);
}

void TestMail::cleanupTestCase()
{
    // Puts the client's time-out back at 30000 ms for whatever runs after this class.
    smtp::setTimeout(30000);
}

void TestMail::init()
{
    // settings and utils are shared globals; each test opens them fresh and clears the settings,
    // so no history or server entry carries over between tests.
    settings = Settings::open();
    settings->clear();
    m_tree = std::make_unique<QTemporaryDir>();
    QVERIFY(m_tree->isValid());
    // The head template holds the PrintLogo image reference and the type, number and aline1
    // markers that mailedDocument expects replaced in the HTML part.
    writeFile(english() + QStringLiteral("ReceiptHead.html"),
              "<html><body>\n<p><img src=PrintLogo></p>\n<h2><!--$type--> <!--$number--></h2>\n"
              "<p>For <!--$aline1--></p>\n<table>\n");
    // The item's texts begin lines of their own, as a site's template may have them.
    writeFile(english() + QStringLiteral("ReceiptItem.html"),
              "<tr><td><!--$qty--></td><td>\n<!--$desc-->\n<!--$more-->\n</td></tr>\n");
    // The tail carries the total, which mailedDocument finds as "Total € 12.50".
    writeFile(english() + QStringLiteral("ReceiptTail.html"), "</table>\n<p>Total <!--$total--></p>\n</body></html>\n");
    Settings::write(QStringLiteral("/Global/InstallDir"), m_tree->path());

    // A logo whose every pixel differs, so a damaged part cannot decode to the same picture.
    m_logo = QImage(40, 20, QImage::Format_RGB32);
    // Red steps by 6 and green by 12, so x up to 39 gives 234 and y up to 19 gives 228, both
    // within 0 to 255, and no two pixels share the same red and green.
    for (int y = 0; y < m_logo.height(); ++y)
        for (int x = 0; x < m_logo.width(); ++x)
            m_logo.setPixel(x, y, qRgb(x * 6, y * 12, (x * y) % 256));
    QVERIFY(m_logo.save(m_tree->path() + QStringLiteral("/logo.png")));
    Settings::write(QStringLiteral("/Global/PrintLogo"), m_tree->path() + QStringLiteral("/logo.png"));

    utils = new Utility;
    // Created only after the settings, templates and logo are in place.
    m_doc = new DocPrint(QStringLiteral("Kelvarin"));
}

void TestMail::cleanup()
{
    // Tears down in reverse order of init(), clearing the settings before closing them so the next
    // test starts empty.
    delete m_doc;
    m_doc = nullptr;
    delete utils;
    utils = nullptr;
    settings->clear();
    delete settings;
    settings = nullptr;
    m_tree.reset();
}

void TestMail::useServer(const QString& host, int port)
{
    Settings::write(QStringLiteral("/Global/SmtpServer"), host);
    Settings::write(QStringLiteral("/Global/SmtpPort"), port);
    Settings::write(QStringLiteral("/Global/FromEmail"), kSender);
}

// --- Base64 of the logo part

void TestMail::base64_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QString>("text"); // null: only the line lengths are checked
    QTest::addColumn<QList<int>>("lineLengths");

    QByteArray all;
    for (int i = 0; i < 256; ++i)
        all += char(i);
    // Empty input must encode to empty text; the empty length list holds because lengths are taken
    // only from non-empty output.
    QTest::newRow("empty") << QByteArray() << QString() << QList<int>{};
    QTest::newRow("one byte: two pads") << QByteArray("f") << QStringLiteral("Zg==") << QList<int>{4};
    QTest::newRow("two bytes: one pad") << QByteArray("fo") << QStringLiteral("Zm8=") << QList<int>{4};
    QTest::newRow("three bytes") << QByteArray("foo") << QStringLiteral("Zm9v") << QList<int>{4};
    QTest::newRow("top bits: + and /") << QByteArray("\xfb\xff\xbf") << QStringLiteral("+/+/") << QList<int>{4};
    // A line holds 76 characters, which is 57 input bytes; 58 bytes leave one byte for a second
    // line of 4 characters with two pads.
    QTest::newRow("57 bytes: one full line") << QByteArray(57, 'a') << QString() << QList<int>{76};
    QTest::newRow("58 bytes: a second line") << QByteArray(58, 'a') << QString() << QList<int>{76, 4};
    // 57 of the 100 bytes fill the first line; the other 43 need 15 groups, so the second line has
    // 60 characters.
    QTest::newRow("100 bytes") << QByteArray(100, '\x5a') << QString() << QList<int>{76, 60};
    // Four full lines take 228 of the 256 bytes; the last 28 need 10 groups, so 40 characters.
    QTest::newRow("every byte value") << all << QString() << QList<int>{76, 76, 76, 76, 40};
}

void TestMail::base64()
{
    QFETCH(QByteArray, data);
    QFETCH(QString, text);
    QFETCH(QList<int>, lineLengths);

    const QString encoded = ZqBase64().encode(data);
    if (!text.isNull())
        QCOMPARE(encoded, text);
    QList<int> lengths;
    // Splitting an empty string yields one empty piece, which would give {0}, so empty output is
    // skipped.
    if (!encoded.isEmpty())
        for (const QString& line : encoded.split(QLatin1Char('\n')))
            lengths << int(line.size());
    QCOMPARE(lengths, lineLengths);
    // Line breaks are removed and the text decoded strictly, so a character outside the Base64
    // alphabet fails instead of being skipped, and the round trip must return the input.
    const QByteArray joined = QString(encoded).remove(QLatin1Char('\n')).toLatin1();
    QCOMPARE(QByteArray::fromBase64(joined, QByteArray::AbortOnBase64DecodingErrors), data);
}

// --- the message as it goes out after DATA

void TestMail::messageLines_data()
{
    QTest::addColumn<QString>("body");
    QTest::addColumn<QByteArray>("sent");

    // Every line end leaves as CRLF, a line starting with a dot gets one more, and the body always
    // ends with CRLF; "a\n.\nb" shows all three.
    QTest::newRow("a line of one dot") << QStringLiteral("a\n.\nb") << QByteArray("a\r\n..\r\nb\r\n");
    // The trailing LF makes a last empty line, hence the final extra CRLF.
    QTest::newRow("dot lines in a row") << QStringLiteral(".\n.\n.\n") << QByteArray("..\r\n..\r\n..\r\n\r\n");
    QTest::newRow("lines starting with dots")
        << QStringLiteral(".hidden\n..two\n. blank") << QByteArray("..hidden\r\n...two\r\n.. blank\r\n");
    QTest::newRow("dots inside lines stay") << QStringLiteral("a.b\n x.") << QByteArray("a.b\r\n x.\r\n");
    // A lone CR or LF next to a dot must not make a line end the server reads differently.
    QTest::newRow("bare CR and LF around a dot")
        << QStringLiteral("a\r.\r\nb\n.\rc") << QByteArray("a\r\n..\r\nb\r\n..\r\nc\r\n");
    // An existing CRLF counts as one line end, not two, so the text becomes a, the doubled dot and
    // a final empty line.
    QTest::newRow("CR LF already in the text") << QStringLiteral("a\r\n.\r\n") << QByteArray("a\r\n..\r\n\r\n");
    QTest::newRow("UTF-8") << QStringLiteral("Zoë pays € 5") << QByteArray("Zo\xc3\xab pays \xe2\x82\xac 5\r\n");
}

void TestMail::messageLines()
{
    QFETCH(QString, body);
    QFETCH(QByteArray, sent);

    const QByteArray message =
        smtp::buildMessage(kSender, QStringLiteral("to@kelvarin.test"), QStringLiteral("s"), body);
    // The body is whatever follows the blank line after X-Mailer, which headers() shows to be the
    // last header.
    const QByteArray endOfHeaders = "X-Mailer: Ondrema\r\n\r\n";
    const qsizetype at = message.indexOf(endOfHeaders);
    QVERIFY(at > 0);
    QCOMPARE(message.mid(at + endOfHeaders.size()), sent);
}

void TestMail::headers_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("subject");
    QTest::addColumn<QString>("fromLine");
    QTest::addColumn<QString>("subjectLine");

    // An empty sender still gives a "From: " line, with nothing after it.
    QTest::newRow("empty sender") << QString() << QStringLiteral("receipt - Corner Cafe") << QStringLiteral("From: ")
                                  << QStringLiteral("Subject: receipt - Corner Cafe");
    // CR and LF in the subject each become a space, so "A\r\nBcc: ..." stays on the Subject line
    // with two spaces and no Bcc header appears.
    QTest::newRow("line break in the subject")
        << kSender << QStringLiteral("receipt - A\r\nBcc: evil@other.test") << QStringLiteral("From: ") + kSender
        << QStringLiteral("Subject: receipt - A  Bcc: evil@other.test");
}

void TestMail::headers()
{
    QFETCH(QString, from);
    QFETCH(QString, subject);
    QFETCH(QString, fromLine);
    QFETCH(QString, subjectLine);

    const QByteArray message =
        smtp::buildMessage(from, QStringLiteral("to@kelvarin.test"), subject, QStringLiteral("x"));
    const QStringList lines =
        QString::fromUtf8(message.left(message.indexOf("\r\n\r\n"))).split(QStringLiteral("\r\n"));
    // The header block must be exactly these eight lines in this order; the boundary sits on a
    // folded continuation line that starts with a space.
    QCOMPARE(lines,
             QStringList({fromLine, QStringLiteral("To: to@kelvarin.test"), subjectLine,
                          QStringLiteral("MIME-Version: 1.0"), QStringLiteral("Content-Type: multipart/related;"),
                          QStringLiteral(" boundary=\"") + kBoundary + QLatin1Char('"'),
                          QStringLiteral("Content-Transfer-Encoding: 8bit"), QStringLiteral("X-Mailer: Ondrema")}));
}

// --- a document mailed to a real server

// An automatic mail goes out without a question; the server keeps the message, and every part of it
// arrives as the document had it: the logo inline under its Content-ID, lines of dots, UTF-8 text and
// a paragraph longer than a mail line may be.
void TestMail::mailedDocument()
{
    const QString host = qEnvironmentVariable("TEST_SMTP_HOST");
    const int port = qEnvironmentVariableIntValue("TEST_SMTP_PORT");
    const QString maildir = qEnvironmentVariable("TEST_SMTP_MAILDIR");
    // Without a server and maildir the test skips, unless KELVARIN_REQUIRE_BACKENDS is set, which
    // turns the missing setup into a failure.
    if (host.isEmpty() || port == 0 || maildir.isEmpty()) {
        if (!qEnvironmentVariableIsEmpty("KELVARIN_REQUIRE_BACKENDS"))
            QFAIL("TEST_SMTP_HOST, TEST_SMTP_PORT or TEST_SMTP_MAILDIR is not set");
        QSKIP("No SMTP server: TEST_SMTP_HOST, TEST_SMTP_PORT or TEST_SMTP_MAILDIR is not set");
    }
    useServer(host, port);
    // One stored address, to show the automatic mail leaves the history as it was.
    writeHistory({QStringLiteral("old@kelvarin.test")});

    // A fresh token in aline1 marks this mail among others in the maildir and must come back in
    // the subject.
    const QString token = QUuid::createUuid().toString(QUuid::WithoutBraces);
    QStringList words;
    // 400 words of 8 characters with 399 spaces give a 3599-character paragraph, far longer than a
    // mail line may be.
    for (int i = 1; i <= 400; ++i)
        words << QStringLiteral("word%1").arg(i, 4, 10, QLatin1Char('0'));
    const QString paragraph = words.join(QLatin1Char(' '));
    // Items 1 and 2 put dots at line starts through the template's own lines, checking
    // dot-stuffing end to end; item 3 carries the paragraph and the tail a euro sign.
    parse(QStringLiteral("<ondrema><head type=\"receipt\" number=\"7\" aline1=\"Zoë %1\" "
                         "email=\"customer@kelvarin.test\" auto=\"email\"/>"
                         "<item qty=\"1\" desc=\".\" more=\".\"/>"
                         "<item qty=\"2\" desc=\".starts with a dot\" more=\"..two dots\"/>"
                         "<item qty=\"3\" desc=\"%2\"/><tail total=\"€ 12.50\"/></ondrema>")
              .arg(token, paragraph));

    // Mailed: exec() returns at once, the history is as it was.
    QCOMPARE(m_doc->result(), 1);
    // exec(false) returns 1 at once because the automatic mail already went out during parse.
    QCOMPARE(m_doc->exec(false), 1);
    QCOMPARE(history().mid(0, 2), QStringList({QStringLiteral("old@kelvarin.test"), QString()}));

    QString file;
    // Delivery is asynchronous, so the maildir is polled for up to 10 seconds; the assignment in
    // the condition keeps the found path.
    QTRY_VERIFY_WITH_TIMEOUT(!(file = findMail(maildir, token)).isEmpty(), 10000);
    QFile f(file);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const Received mail = parseMessage(f.readAll());

    QCOMPARE(header(mail.headers, QStringLiteral("From")), kSender);
    QCOMPARE(header(mail.headers, QStringLiteral("To")), QStringLiteral("customer@kelvarin.test"));
    // With "ë" in aline1 the subject arrives as encoded words, so it is decoded before comparing.
    QCOMPARE(decodeWords(header(mail.headers, QStringLiteral("Subject"))), QStringLiteral("receipt - Zoë ") + token);
    QCOMPARE(header(mail.headers, QStringLiteral("X-Mailer")), QStringLiteral("Ondrema"));
    QCOMPARE(header(mail.headers, QStringLiteral("MIME-Version")), QStringLiteral("1.0"));
    QCOMPARE(header(mail.headers, QStringLiteral("Content-Type")),
             QStringLiteral("multipart/related; boundary=\"%1\"").arg(kBoundary));

    QVERIFY(mail.preamble.contains("This is a multi-part message in MIME format."));
    QCOMPARE(mail.parts.size(), 2);
    QVERIFY(mail.closed);

    // The logo part decodes to the print logo.
    const Part& logo = mail.parts.at(0);
    QCOMPARE(header(logo.headers, QStringLiteral("Content-Type")), QStringLiteral("image/png; name=\"logo.png\""));
    QCOMPARE(header(logo.headers, QStringLiteral("Content-Transfer-Encoding")), QStringLiteral("base64"));
    QCOMPARE(header(logo.headers, QStringLiteral("Content-ID")), QStringLiteral("<Logo>"));
    QCOMPARE(header(logo.headers, QStringLiteral("Content-Disposition")),
             QStringLiteral("inline; filename=\"logo.png\""));
    QByteArray base64;
    // Each Base64 line must stay within 76 characters; the lines are joined and decoded strictly
    // into the PNG.
    for (const QByteArray& line : logo.lines) {
        QVERIFY2(line.size() <= 76, line.constData());
        base64 += line;
    }
    const QImage received =
        QImage::fromData(QByteArray::fromBase64(base64, QByteArray::AbortOnBase64DecodingErrors), "PNG");
    QVERIFY(!received.isNull());
    // Converted to the format m_logo was made in, so the comparison is exact.
    QCOMPARE(received.convertToFormat(QImage::Format_RGB32), m_logo);

    // The HTML part: UTF-8 as declared, the logo by its Content-ID, the lines of dots as written.
    const Part& page = mail.parts.at(1);
    QCOMPARE(header(page.headers, QStringLiteral("Content-Type")), QStringLiteral("text/html; charset=UTF-8"));
    QByteArray raw;
    for (const QByteArray& line : page.lines)
        raw += line + '\n';
    // Stateless UTF-8 decoding of the rejoined lines; hasError catches any byte sequence damaged
    // on the way.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString html = utf8(raw);
    QVERIFY(!utf8.hasError());
    QVERIFY(html.contains(QStringLiteral("CONTENT=\"text/html; charset=UTF-8\"")));
    QVERIFY(html.contains(QStringLiteral("<p>For Zoë %1</p>").arg(token)));
    QVERIFY(html.contains(QStringLiteral("<p>Total € 12.50</p>")));
    // The PrintLogo reference becomes cid:Logo, matching the logo part's Content-ID.
    QVERIFY(html.contains(QStringLiteral("<img src=\"cid:Logo\">")));
    QVERIFY(!html.contains(QStringLiteral("PrintLogo")));
    const QStringList lines = html.split(QLatin1Char('\n'));
    // Item 1's row anchors the check; the six lines after it must be item 1's two dots, its row
    // end and item 2's row with its dot-led texts, all as written.
    const qsizetype first = lines.indexOf(QStringLiteral("<tr><td>1</td><td>"));
    QVERIFY(first >= 0);
    QCOMPARE(lines.mid(first + 1, 6),
             QStringList({QStringLiteral("."), QStringLiteral("."), QStringLiteral("</td></tr>"),
                          QStringLiteral("<tr><td>2</td><td>"), QStringLiteral(".starts with a dot"),
                          QStringLiteral("..two dots")}));
    // simplified() collapses line breaks and runs of spaces, so the paragraph matches however the
    // client wrapped it; item 3's empty more marker leaves just one space before </td>.
    QVERIFY(html.simplified().contains(QStringLiteral("<td> ") + paragraph + QStringLiteral(" </td>")));
}

// --- the recipient and the address history

void TestMail::addressHistory_data()
{
    QTest::addColumn<QString>("head");
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<QString>("answer"); // null: no question
    QTest::addColumn<QStringList>("offered");
    QTest::addColumn<QStringList>("after");

    // h holds h0 to h9, a full history of ten.
    const QStringList h = numbered(QStringLiteral("h"), 0, 9);
    const QString doc = QStringLiteral("doc@kelvarin.test");
    const QString fresh = QStringLiteral("new@kelvarin.test");
    const QString pad = QString();

    // An automatic mail with an address asks nothing, and the three stored entries stay with seven
    // empty keys after them.
    QTest::newRow("automatic mail with an address: no question")
        << "auto=\"email\" email=\"doc@kelvarin.test\"" << h.mid(0, 3) << QString() << QStringList()
        << h.mid(0, 3) + QStringList(7, pad);
    // The offered ten plus the new address make eleven; the last ten are kept, so h0 goes and the
    // new one lands in Email9.
    QTest::newRow("full history, new address: the oldest goes")
        << "auto=\"no\"" << h << fresh << h << h.mid(1) + QStringList{fresh};
    // The document address leads the offered list; with the new one that makes twelve, and keeping
    // the last ten drops both it and h0.
    QTest::newRow("document address and full history, new address: still ten")
        << "auto=\"no\" email=\"doc@kelvarin.test\"" << h << fresh << QStringList{doc} + h
        << h.mid(1) + QStringList{fresh};
    // An address already offered is used without the history being written again.
    QTest::newRow("picked from the list: not written")
        << "auto=\"no\" email=\"doc@kelvarin.test\"" << h.mid(0, 3) << h.at(1) << QStringList{doc} + h.mid(0, 3)
        << h.mid(0, 3) + QStringList(7, pad);
    // The offered doc and h0 plus the new address are written in that order, so the document
    // address enters the history.
    QTest::newRow("document address kept with a new one")
        << "auto=\"no\" email=\"doc@kelvarin.test\"" << h.mid(0, 1) << fresh << QStringList{doc, h.at(0)}
        << QStringList{doc, h.at(0), fresh} + QStringList(7, pad);
    QTest::newRow("automatic mail without an address asks")
        << "auto=\"email\"" << QStringList() << fresh << QStringList() << QStringList{fresh} + QStringList(9, pad);
    // Reading stops at the empty Email1, so h2 is not offered; the written list covers Email0 and
    // Email1, and Email2 keeps h2.
    QTest::newRow("history read up to the first gap; later keys kept")
        << "auto=\"no\"" << QStringList{h.at(0), pad, h.at(2)} << fresh << QStringList{h.at(0)}
        << QStringList{h.at(0), fresh, h.at(2)} + QStringList(7, pad);
}

void TestMail::addressHistory()
{
    QFETCH(QString, head);
    QFETCH(QStringList, before);
    QFETCH(QString, answer);
    QFETCH(QStringList, offered);
    QFETCH(QStringList, after);

    FakeSmtp server(FakeSmtp::Accept);
    useServer(QStringLiteral("127.0.0.1"), server.port());
    writeHistory(before);
    parse(receipt(head));
    {
        ScriptedPrompts prompts;
        if (!answer.isNull())
            prompts
                .expect(Prompt::Kind::Item, QStringLiteral("Kelvarin Document Email"),
                        QStringLiteral("Enter the required Email address"))
                .answer(answer);
        // A document with auto="email" and an address was already sent by parse, giving result 1;
        // otherwise emailPage() asks and sends.
        if (m_doc->result() != 1)
            m_doc->emailPage();
        if (!answer.isNull()) {
            QVERIFY(!prompts.seen().isEmpty());
            // The first question shows the offered list, with the first entry as default and
            // typing allowed.
            const Prompt::Request& asked = prompts.seen().first();
            QCOMPARE(asked.items, offered);
            QCOMPARE(asked.defaultButton, 0);
            QVERIFY(asked.editable);
        }
    }

    QCOMPARE(m_doc->result(), 1);
    QCOMPARE(history(), after);
    const QString recipient = answer.isNull() ? QStringLiteral("doc@kelvarin.test") : answer;
    // QTRY because the dialogue runs on the event loop after the call returns; QUIT appears even
    // though the server never answers it.
    QTRY_COMPARE(
        server.commands,
        QStringList({QStringLiteral("HELO there"), QStringLiteral("MAIL FROM: <") + kSender + '>',
                     QStringLiteral("RCPT TO: <") + recipient + '>', QStringLiteral("DATA"), QStringLiteral("QUIT")}));
    // The part of the window title before " - " names the recipient.
    QCOMPARE(m_doc->windowTitle().section(QStringLiteral(" - "), 0, 0), recipient);
}

// Addresses that could add commands or headers are refused before anything is sent; nothing goes into
// the history, and a cancelled choice changes nothing either.
void TestMail::refusedAddress_data()
{
    QTest::addColumn<QString>("head");
    QTest::addColumn<QString>("answer");  // null: no question; "<cancel>": the choice is cancelled
    QTest::addColumn<QString>("refused"); // null: no box

    // Line breaks, angle brackets and an empty answer each end in the Critical box quoting the
    // refused text, while a cancelled choice shows no box.
    QTest::newRow("line break typed") << "auto=\"no\""
                                      << "a@kelvarin.test\r\nRCPT TO: <b@other.test>"
                                      << "a@kelvarin.test\r\nRCPT TO: <b@other.test>";
    QTest::newRow("line feed typed") << "auto=\"no\""
                                     << "a@kelvarin.test\nDATA"
                                     << "a@kelvarin.test\nDATA";
    QTest::newRow("angle brackets typed") << "auto=\"no\""
                                          << "a@kelvarin.test> <b@other.test"
                                          << "a@kelvarin.test> <b@other.test";
    QTest::newRow("nothing typed") << "auto=\"no\""
                                   << ""
                                   << "";
    QTest::newRow("choice cancelled") << "auto=\"no\""
                                      << "<cancel>" << QString();
    // The entities become real brackets when parsed, so the box quotes them plainly; no question
    // is asked because the document gives the address.
    QTest::newRow("document address with angle brackets, automatic")
        << "auto=\"email\" email=\"a@kelvarin.test&gt; &lt;b@other.test\"" << QString()
        << "a@kelvarin.test> <b@other.test";
}

void TestMail::refusedAddress()
{
    QFETCH(QString, head);
    QFETCH(QString, answer);
    QFETCH(QString, refused);

    FakeSmtp server(FakeSmtp::Accept);
    useServer(QStringLiteral("127.0.0.1"), server.port());
    writeHistory({QStringLiteral("old@kelvarin.test")});
    {
        ScriptedPrompts prompts;
        if (!answer.isNull()) {
            // The question is matched by kind and title only; cancel() closes it without an
            // address.
            auto& choice = prompts.expect(Prompt::Kind::Item, QStringLiteral("Kelvarin Document Email"));
            if (answer == QLatin1String("<cancel>"))
                choice.cancel();
            else
                choice.answer(answer);
        }
        if (!refused.isNull())
            prompts.expect(Prompt::Kind::Critical, QStringLiteral("Email Error"),
                           QStringLiteral("Invalid Email address \"%1\"").arg(refused));
        // Parsed inside the prompt scope because an automatic document refuses its address during
        // parse.
        parse(receipt(head));
        if (!answer.isNull())
            m_doc->emailPage();
    }
    // A short wait lets any connection the client might have opened reach the server before the
    // count is read.
    QTest::qWait(100);
    QCOMPARE(server.connections, 0);
    QCOMPARE(history().mid(0, 2), QStringList({QStringLiteral("old@kelvarin.test"), QString()}));
    // The title stays plain, without the recipient prefix a sent mail gives it.
    QCOMPARE(m_doc->windowTitle(), QStringLiteral("Kelvarin"));

    // Not mailed: the preview is shown, and "Email" is there for another try.
    ScriptedPrompts prompts;
    prompts.expectDialog(QStringLiteral("DocPrintGui"), [](QDialog* d) {
        // QVERIFY returns from the function it is in and this callback must return an int, so the
        // check runs in a void lambda called in place.
        [&] { QVERIFY(emailButton(d)->isEnabled()); }();
        return 0;
    });
    // The preview's answer of 0 is what exec(false) returns when nothing was mailed.
    QCOMPARE(m_doc->exec(false), 0);
}

// --- the server fails

void TestMail::serverFailures_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("text"); // %1: the port
    QTest::addColumn<QStringList>("commands");

    const QString hello = QStringLiteral("HELO there");
    const QString from = QStringLiteral("MAIL FROM: <") + kSender + '>';
    const QString to = QStringLiteral("RCPT TO: <to@kelvarin.test>");
    // The closed port refuses the connection; the box names host and port, and no command is
    // recorded.
    QTest::newRow("nothing listening") << int(FakeSmtp::NotListening) << int(Prompt::Kind::Critical)
                                       << "Could not contact SMTP server 127.0.0.1 or Port %1" << QStringList();
    // The greeting is refused, so no command is sent and the reply is quoted with its line end.
    QTest::newRow("greeting 554") << int(FakeSmtp::Greet554) << int(Prompt::Kind::Warning)
                                  << "Error SMTP server:\n\n554 no service here\n"
                                  << QStringList();
    // Only this row waits out the time-out, and 1.5 seconds is kTimeout.
    QTest::newRow("silent server") << int(FakeSmtp::Silent) << int(Prompt::Kind::Warning)
                                   << "Error SMTP server:\n\nNo reply within 1.5 seconds" << QStringList();
    // RCPT fails after HELO and MAIL FROM, so three commands were recorded.
    QTest::newRow("recipient refused") << int(FakeSmtp::RefuseRcpt) << int(Prompt::Kind::Warning)
                                       << "Error SMTP server:\n\n550 5.1.1 no such user\n"
                                       << QStringList{hello, from, to};
    // Past a reply's bound the dialogue fails at once, with the reply's first line only.
    QTest::newRow("endless continuation lines")
        << int(FakeSmtp::Flood) << int(Prompt::Kind::Warning)
        << "Error SMTP server:\n\n220-fake.test says 0\nThe server's reply was too long" << QStringList();
    // One unending line has no complete first line to quote, so only the bound message follows.
    QTest::newRow("endless line") << int(FakeSmtp::EndlessLine) << int(Prompt::Kind::Warning)
                                  << "Error SMTP server:\n\nThe server's reply was too long" << QStringList();
    // DATA is the last command recorded; message lines go to data, and no QUIT follows the close.
    QTest::newRow("closed before the message was accepted")
        << int(FakeSmtp::CloseInData) << int(Prompt::Kind::Warning) << "Error SMTP server:\n\nThe connection was closed"
        << QStringList{hello, from, to, QStringLiteral("DATA")};
}

// Each failure ends in the "Email Error" box that names its cause (only the silent server's is the
// time-out; a reply past its bound fails without waiting for more); the automatic mail counts as not
// sent, so the document is shown as an ordinary preview.
void TestMail::serverFailures()
{
    QFETCH(int, mode);
    QFETCH(int, kind);
    QFETCH(QString, text);
    QFETCH(QStringList, commands);

    // The mode travels through the data table as an int and is cast back here.
    FakeSmtp server(static_cast<FakeSmtp::Mode>(mode));
    useServer(QStringLiteral("127.0.0.1"), server.port());
    {
        ScriptedPrompts prompts;
        // The port is filled in only for the text that holds %1.
        prompts.expect(static_cast<Prompt::Kind>(kind), QStringLiteral("Email Error"),
                       text.contains(QLatin1String("%1")) ? text.arg(server.port()) : text);
        // The automatic send runs during parse, so the scripted box is met inside this scope.
        parse(receipt(QStringLiteral("auto=\"email\" email=\"to@kelvarin.test\"")));
    }
    QCOMPARE(server.commands, commands);
    // After a failure the automatic action is emptied, the document stays enabled, the Email
    // button is disabled and the title still begins with the recipient.
    QVERIFY(m_doc->autoAction.isEmpty());
    QVERIFY(m_doc->isEnabled());
    QVERIFY(!emailButton(m_doc)->isEnabled());
    QVERIFY(m_doc->windowTitle().startsWith(QStringLiteral("to@kelvarin.test")));

    ScriptedPrompts prompts;
    // Stands in for the preview dialog and answers 0.
    prompts.expectDialog(QStringLiteral("DocPrintGui"), [](QDialog*) { return 0; });
    QCOMPARE(m_doc->exec(false), 0);
}

// Replies whose last line comes later are awaited whole before the next command; the reply to QUIT is
// not awaited at all.
void TestMail::repliesInPieces()
{
    // The last line of the greeting and of the HELO reply come 300 ms late.
    FakeSmtp server(FakeSmtp::SplitReplies);
    useServer(QStringLiteral("127.0.0.1"), server.port());
    // Sent, with no box: no reply was waited out to the time-out.
    parse(receipt(QStringLiteral("auto=\"email\" email=\"to@kelvarin.test\"")));
    // Result 1 straight after parse, with no box scripted: nothing ran into the time-out.
    QCOMPARE(m_doc->result(), 1);
    // An "EARLY: " entry would mean a command went out before its reply was whole; none is
    // expected, and QUIT stays unanswered.
    QTRY_COMPARE(
        server.commands,
        QStringList({QStringLiteral("HELO there"), QStringLiteral("MAIL FROM: <") + kSender + '>',
                     QStringLiteral("RCPT TO: <to@kelvarin.test>"), QStringLiteral("DATA"), QStringLiteral("QUIT")}));
    // The message reached the server's data with its header lines ending in CRLF.
    QVERIFY(server.data.contains("X-Mailer: Ondrema\r\n"));
}

KELVARIN_TEST_MAIN(TestMail)
#include "tst_mail.moc"
