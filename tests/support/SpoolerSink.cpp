/*
 * Every accepted connection appends its bytes to one shared buffer, and the opened and closed
 * counters let received() tell when all jobs have finished arriving.
 */
#include "SpoolerSink.h"

#include <QTcpSocket>
#include <QTest>

SpoolerSink::SpoolerSink()
{
    connect(&server, &QTcpServer::newConnection, this, [this] {
        // One signal may stand for several connections, so all pending ones are drained.
        while (QTcpSocket* s = server.nextPendingConnection()) {
            ++opened;
            connect(s, &QTcpSocket::readyRead, this, [this, s] { data += s->readAll(); });
            connect(s, &QTcpSocket::disconnected, this, [this, s] {
                // The remaining bytes are read before the connection counts as closed.
                data += s->readAll();
                ++closed;
                s->deleteLater();
            });
        }
    });
}

bool SpoolerSink::listen(quint16 port)
{
    // listen is retried for up to 60 seconds while the port is busy.
    return QTest::qWaitFor([&] { return server.listen(QHostAddress::LocalHost, port); }, 60000);
}

bool SpoolerSink::received(int before, int bytes)
{
    // With before 100 and bytes 20, this waits for 120 bytes and all connections closed. The
    // result comes after a further 300 ms.
    const bool ok = QTest::qWaitFor([&] { return settled() && data.size() >= before + bytes; }, 30000);
    QTest::qWait(300);
    return ok;
}
