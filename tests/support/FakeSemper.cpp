#include "FakeSemper.h"

#include <QTcpSocket>

#include <memory>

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
                received << QString::fromLatin1(*buffer);
                if (onMessage)
                    onMessage();
                const std::optional<QString> reply = script.isEmpty() ? QString() : script.takeFirst();
                if (!reply)
                    return;
                peer->write(reply->toLatin1());
                peer->disconnectFromHost();
            });
        }
    });
}
