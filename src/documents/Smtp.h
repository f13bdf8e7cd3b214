#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

class QTcpSocket;
class QTimer;
class QWidget;

// A small client that hands one message to the configured mail server ("/Global/SmtpServer" on
// "/Global/SmtpPort") in plain SMTP, without authentication or encryption, while the user interface
// keeps processing events. The constructor builds the message and connects; the dialogue then runs
// on the socket's signals. status() is 0 while the dialogue runs, 1 once the server has accepted the
// message and 2 when it failed; the failure has been shown in an "Email Error" box by then, and
// finished() is emitted when the status leaves 0.
//
// Every wait has a time-out (timeout()): a server that cannot be reached in time, stays silent or
// closes the connection before it has accepted the message counts as a failure.
class smtp : public QObject
{
    Q_OBJECT

public:
    enum Status { Pending = 0, Sent = 1, Failed = 2 };

    // `from`, `to`: the sender and recipient addresses; `subject`, `body`: the message's subject and
    // its body after the headers (a MIME multipart body of the related kind, boundary
    // smtp::boundary()). Returns once connected, or with status 2 when the addresses are refused or
    // the server could not be contacted. `boxParent` is the parent of the error boxes.
    smtp(const QString& from, const QString& to, const QString& subject, const QString& body,
         QWidget* boxParent = nullptr);
    ~smtp() override;
    smtp(const smtp&) = delete;
    smtp& operator=(const smtp&) = delete;

    int status() const { return m_status; }
    // The message as it goes out after DATA: CR LF line ends, dot-stuffed, without the final ".".
    QByteArray message() const { return m_message; }

    // The boundary of the multipart body.
    static QString boundary();
    // An address may go into a header and an SMTP command: no line breaks or other control
    // characters, no angle brackets.
    static bool acceptableAddress(const QString& address);
    // The message for the given parts, as message() gives it.
    static QByteArray buildMessage(const QString& from, const QString& to, const QString& subject, const QString& body);

    // How long (milliseconds) the client waits for the connection and for each reply of the server.
    static int timeout();
    static void setTimeout(int msec);

Q_SIGNALS:
    void finished();

public Q_SLOTS:
    void readyRead();

private:
    void act(int firstDigit);
    void send(const QByteArray& data);
    void fail(QString problem); // by value: it may be the collected reply, which is cleared
    // A reply past its bounds (line length, line count, size): a failure with a short text.
    void replyTooLong();
    void connectionClosed();
    void timedOut();

    QString m_from;
    QString m_to;
    QByteArray m_message;
    QTcpSocket* m_socket = nullptr;
    QTimer* m_timer = nullptr;
    QWidget* m_boxParent = nullptr;
    int m_state = 0; // 0 greeting, 1 HELO, 2 MAIL FROM, 3 RCPT TO, 4 DATA, 5 message, 6 done
    int m_status = Pending;
    QString m_reply; // the lines of the reply being collected
    int m_replyLines = 0;
};

// The name the mail route knows the client by.
using Smtp = smtp;
