/*
 * Runs a loopback server that gathers each connection's bytes until they end in "EOF>", records
 * the whole message in received, and then answers it from the front of script as its Answer entry
 * says. The entry is found by the message's place, taken before the message is appended. onMessage
 * runs after the message is recorded, so it already sees it in received.
 */
#include "FakeSemper.h"

#include <QPointer>
#include <QTcpSocket>
#include <QTimer>

#include <sys/socket.h>

#include <memory>

namespace {

// Resets the connection instead of closing it: the peer's next read fails.
void breakOff(QTcpSocket* peer)
{
    // A linger of zero seconds makes abort() send a reset instead of a normal close.
    const linger now{1, 0};
    ::setsockopt(int(peer->socketDescriptor()), SOL_SOCKET, SO_LINGER, &now, sizeof now);
    peer->abort();
}

} // namespace

FakeSemper::FakeSemper()
{
    server.listen(QHostAddress::LocalHost);
    connect(&server, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket* peer = server.nextPendingConnection()) {
            auto buffer = std::make_shared<QByteArray>();
            connect(peer, &QTcpSocket::readyRead, peer, [this, peer, buffer] {
                *buffer += peer->readAll();
                if (!buffer->endsWith("EOF>"))
                    return;
                // Read before the message is appended, so the first message looks up 0.
                const auto way = answer.constFind(int(received.size()));
                const bool late = way != answer.cend() && *way == Answer::Late;
                const bool broken = way != answer.cend() && *way == Answer::Broken;
                received << QString::fromLatin1(*buffer);
                if (onMessage)
                    onMessage();
                // When the script is used up the reply is an empty string, which closes without
                // answering. A nullopt entry leaves the connection open. A broken message still
                // uses up its script entry.
                const std::optional<QString> reply = script.isEmpty() ? QString() : script.takeFirst();
                if (broken) {
                    breakOff(peer);
                    return;
                }
                if (!reply)
                    return;
                // The QPointer lets a late send find the socket already gone and do nothing.
                const auto send = [peer = QPointer<QTcpSocket>(peer), text = reply->toLatin1()] {
                    if (!peer)
                        return;
                    peer->write(text);
                    peer->disconnectFromHost();
                };
                if (late)
                    QTimer::singleShot(lateBy, peer, send);
                else
                    send();
            });
        }
    });
}
