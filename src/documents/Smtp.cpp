#include "documents/Smtp.h"

#include "core/Prompt.h"
#include "core/Settings.h"

#include <QEventLoop>
#include <QGuiApplication>
#include <QTcpSocket>
#include <QTimer>

namespace {

int s_timeout = 30000;

// RFC 5321 allows 1000 octets a line with its CR LF; dot-stuffing may add one more.
constexpr qsizetype kMaxLine = 990;

const QString kCaption = QStringLiteral("Email Error");

// A server's reply: RFC 5321 keeps a reply line within 512 octets, and the replies of this dialogue
// take a few lines. A reply past these bounds is no reply of a mail server, and is not kept.
constexpr qsizetype kMaxReplyLine = 1024;
constexpr int kMaxReplyLines = 100;
constexpr qsizetype kMaxReplyBytes = 16 * 1024;

bool isAscii(const QString& text)
{
    for (const QChar c : text)
        if (c.unicode() > 0x7e)
            return false;
    return true;
}

// The subject on one header line: line breaks and other control characters become blanks (they
// would start a header of their own), and text beyond ASCII goes into RFC 2047 encoded words of
// UTF-8, folded onto continuation lines.
QString subjectHeader(QString subject)
{
    for (QChar& c : subject)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            c = QLatin1Char(' ');
    if (isAscii(subject))
        return subject;

    // Encoded words of at most 75 characters, never splitting a character.
    QStringList words;
    QByteArray chunk;
    for (qsizetype i = 0; i < subject.size();) {
        const qsizetype n = (subject.at(i).isHighSurrogate() && i + 1 < subject.size()) ? 2 : 1;
        const QByteArray bytes = subject.mid(i, n).toUtf8();
        if (chunk.size() + bytes.size() > 45) {
            words << QStringLiteral("=?UTF-8?B?") + QString::fromLatin1(chunk.toBase64()) + QStringLiteral("?=");
            chunk.clear();
        }
        chunk += bytes;
        i += n;
    }
    if (!chunk.isEmpty())
        words << QStringLiteral("=?UTF-8?B?") + QString::fromLatin1(chunk.toBase64()) + QStringLiteral("?=");
    return words.join(QStringLiteral("\n "));
}

// Splits a line longer than the limit before a blank (a folded header line, or the same white space
// in HTML); a line without a blank in reach is cut on a character boundary.
QList<QByteArray> wrapped(QByteArray line)
{
    QList<QByteArray> lines;
    while (line.size() > kMaxLine) {
        qsizetype cut = -1;
        for (qsizetype i = kMaxLine; i > 0; --i) {
            if (line.at(i) == ' ' || line.at(i) == '\t') {
                cut = i;
                break;
            }
        }
        if (cut < 0) {
            cut = kMaxLine;
            while (cut > 1 && (quint8(line.at(cut)) & 0xc0) == 0x80)
                --cut;
        }
        lines << line.left(cut);
        line.remove(0, cut);
    }
    lines << line;
    return lines;
}

} // namespace

int smtp::timeout()
{
    return s_timeout;
}

void smtp::setTimeout(int msec)
{
    s_timeout = msec > 0 ? msec : 30000;
}

QString smtp::boundary()
{
    return QStringLiteral("--------------090904000900050707080002");
}

bool smtp::acceptableAddress(const QString& address)
{
    for (const QChar c : address) {
        const ushort u = c.unicode();
        if (u < 0x20 || u == 0x7f || c == QLatin1Char('<') || c == QLatin1Char('>'))
            return false;
    }
    return true;
}

QByteArray smtp::buildMessage(const QString& from, const QString& to, const QString& subject, const QString& body)
{
    // The body may hold any text of the document; it goes out as UTF-8, 8-bit, as the parts declare.
    const QString text = QStringLiteral("From: ") + from + QStringLiteral("\nTo: ") + to +
                         QStringLiteral("\nSubject: ") + subjectHeader(subject) +
                         QStringLiteral("\nMIME-Version: 1.0") +
                         QStringLiteral("\nContent-Type: multipart/related;\n boundary=\"") + boundary() +
                         QStringLiteral("\"") + QStringLiteral("\nContent-Transfer-Encoding: 8bit") +
                         QStringLiteral("\nX-Mailer: Ondrema") + QStringLiteral("\n\n") + body + QStringLiteral("\n");

    // Every line end (CR LF, a lone CR or a lone LF) becomes CR LF, so no stray CR or LF reaches the
    // server, and every line that starts with "." gets one more (RFC 5321 4.5.2): no line of the
    // text can end the DATA early, and the server's removal of the added dot gives the line back.
    QByteArray bytes = text.toUtf8();
    bytes.replace("\r\n", "\n");
    bytes.replace('\r', '\n');
    QByteArray out;
    out.reserve(bytes.size() + bytes.size() / 32);
    const QList<QByteArray> lines = bytes.split('\n');
    // The text ends with a line feed: the split leaves an empty last piece that is no line.
    for (qsizetype i = 0; i + 1 < lines.size(); ++i) {
        for (const QByteArray& line : wrapped(lines.at(i))) {
            if (line.startsWith('.'))
                out += '.';
            out += line;
            out += "\r\n";
        }
    }
    return out;
}

smtp::smtp(const QString& from, const QString& to, const QString& subject, const QString& body, QWidget* boxParent)
    : m_from(from)
    , m_to(to)
    , m_boxParent(boxParent)
{
    m_message = buildMessage(from, to, subject, body);

    // An address goes into the headers and the commands as it is: one with a line break or an angle
    // bracket could add commands or headers of its own. Nothing is sent.
    for (const QString& address : {from, to}) {
        if (!acceptableAddress(address)) {
            m_state = 6;
            m_status = Failed;
            Prompt::critical(m_boxParent, kCaption, QStringLiteral("Invalid Email address \"%1\"").arg(address));
            return;
        }
    }

    m_socket = new QTcpSocket(this);
    connect(m_socket, &QTcpSocket::readyRead, this, &smtp::readyRead);
    m_timer = new QTimer(this);
    m_timer->setSingleShot(true);
    connect(m_timer, &QTimer::timeout, this, &smtp::timedOut);

    const QString server = Settings::text(QStringLiteral("/Global/SmtpServer"));
    const int port = Settings::number(QStringLiteral("/Global/SmtpPort"));

    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    {
        QEventLoop loop;
        QTimer limit;
        limit.setSingleShot(true);
        connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
        connect(m_socket, &QTcpSocket::connected, &loop, &QEventLoop::quit);
        connect(m_socket, &QTcpSocket::errorOccurred, &loop, &QEventLoop::quit);
        limit.start(s_timeout);
        m_socket->connectToHost(server, quint16(qBound(0, port, 65535)));
        if (m_socket->state() == QAbstractSocket::HostLookupState ||
            m_socket->state() == QAbstractSocket::ConnectingState)
            loop.exec();
    }
    QGuiApplication::restoreOverrideCursor();

    if (m_socket->state() != QAbstractSocket::ConnectedState) {
        m_socket->abort();
        m_state = 6;
        m_status = Failed;
        Prompt::critical(m_boxParent, kCaption,
                         QStringLiteral("Could not contact SMTP server %1 or Port %2").arg(server).arg(port));
        return;
    }

    connect(m_socket, &QTcpSocket::disconnected, this, &smtp::connectionClosed);
    m_timer->start(s_timeout);
    // A greeting that came with the connection is read once the caller waits.
    if (m_socket->canReadLine())
        QMetaObject::invokeMethod(this, &smtp::readyRead, Qt::QueuedConnection);
}

smtp::~smtp()
{
    if (m_socket) {
        disconnect(m_socket, nullptr, this, nullptr);
        m_socket->flush();
        m_socket->abort();
    }
}

void smtp::readyRead()
{
    if (!m_socket)
        return;
    if (m_state >= 6) {
        m_socket->readAll(); // the dialogue has ended: replies are ignored
        return;
    }
    while (m_state < 6 && m_socket->canReadLine()) {
        QByteArray raw = m_socket->readLine(kMaxReplyLine + 1);
        if (raw.size() > kMaxReplyLine && !raw.endsWith('\n'))
            return replyTooLong();
        while (raw.endsWith('\n') || raw.endsWith('\r'))
            raw.chop(1);
        const QString line = QString::fromUtf8(raw);
        m_reply += line + QLatin1Char('\n');
        if (++m_replyLines > kMaxReplyLines || m_reply.size() > kMaxReplyBytes)
            return replyTooLong();
        // Only the last line of a reply ("250 ..." after "250-..." lines) ends it; a reply that
        // arrives in pieces is collected until then.
        if (line.size() >= 4 && line.at(3) != QLatin1Char(' '))
            continue;
        m_replyLines = 0;
        act(line.isEmpty() ? -1 : line.at(0).digitValue());
    }
    // A line that does not end within the bound.
    if (m_state < 6 && m_socket->bytesAvailable() > kMaxReplyLine)
        replyTooLong();
}

void smtp::replyTooLong()
{
    // The box shows the reply's first line only, and the connection is dropped: nothing more is read.
    const QString first = m_reply.section(QLatin1Char('\n'), 0, 0).left(200);
    disconnect(m_socket, nullptr, this, nullptr);
    m_socket->abort();
    fail((first.isEmpty() ? QString() : first + QLatin1Char('\n')) + QStringLiteral("The server's reply was too long"));
}

void smtp::act(int firstDigit)
{
    const int needed = m_state == 4 ? 3 : 2;
    if (firstDigit != needed) {
        fail(m_reply);
        return;
    }
    m_reply.clear();
    switch (m_state) {
    case 0:
        send(QByteArrayLiteral("HELO there\r\n"));
        break;
    case 1:
        send("MAIL FROM: <" + m_from.toUtf8() + ">\r\n");
        break;
    case 2:
        send("RCPT TO: <" + m_to.toUtf8() + ">\r\n");
        break;
    case 3:
        send(QByteArrayLiteral("DATA\r\n"));
        break;
    case 4:
        send(m_message + ".\r\n");
        break;
    case 5:
        // The message is accepted: QUIT's reply is not awaited.
        send(QByteArrayLiteral("QUIT\r\n"));
        m_state = 6;
        m_status = Sent;
        m_timer->stop();
        emit finished();
        return;
    default:
        return;
    }
    ++m_state;
    m_timer->start(s_timeout);
}

void smtp::send(const QByteArray& data)
{
    m_socket->write(data);
    m_socket->flush();
}

void smtp::fail(QString problem)
{
    if (m_timer)
        m_timer->stop();
    m_state = 6;
    m_status = Failed;
    m_reply.clear();
    m_replyLines = 0;
    Prompt::warning(m_boxParent, kCaption, QStringLiteral("Error SMTP server:\n\n") + problem);
    emit finished();
}

void smtp::connectionClosed()
{
    if (m_status != Pending)
        return;
    readyRead();
    if (m_status != Pending)
        return;
    QString problem = m_reply;
    const QByteArray rest = m_socket->readAll();
    if (!rest.isEmpty())
        problem += QString::fromUtf8(rest) + QLatin1Char('\n');
    fail(problem + QStringLiteral("The connection was closed"));
}

void smtp::timedOut()
{
    if (m_status != Pending)
        return;
    fail(m_reply + QStringLiteral("No reply within %1 seconds").arg(s_timeout / 1000.0));
}
