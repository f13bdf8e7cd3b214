#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QObject>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

// The printer at the receiving end of the spooler's raw test queue (TEST_CUPS_QUEUE, whose device is
// the port TEST_CUPS_SINK_PORT): takes every connection and keeps what arrives.
class PrinterSink : public QObject
{
public:
    PrinterSink()
    {
        connect(&server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* s = server.nextPendingConnection()) {
                ++opened;
                connect(s, &QTcpSocket::readyRead, this, [this, s] { data += s->readAll(); });
                connect(s, &QTcpSocket::disconnected, this, [this, s] {
                    data += s->readAll();
                    ++closed;
                    s->deleteLater();
                });
            }
        });
    }
    bool listen(quint16 port)
    {
        // Another test printing through the same queue may hold the port for a while.
        return QTest::qWaitFor([&] { return server.listen(QHostAddress::LocalHost, port); }, 60000);
    }
    bool settled() const { return opened > 0 && closed == opened; }
    // Waits until `bytes` more have arrived after `before` and every connection has closed.
    bool received(int before, int bytes)
    {
        const bool ok = QTest::qWaitFor([&] { return settled() && data.size() >= before + bytes; }, 30000);
        QTest::qWait(300);
        return ok;
    }

    QTcpServer server;
    QByteArray data;
    int opened = 0;
    int closed = 0;
};
