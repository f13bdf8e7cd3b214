#pragma once

#include <QByteArray>
#include <QObject>
#include <QTcpServer>

// The printer at the receiving end of the test spooler's raw queue (TEST_CUPS_SINK_PORT): takes every
// connection and keeps what arrives.
class SpoolerSink : public QObject
{
public:
    SpoolerSink();

    // Listens on `port`; another test printing through the same queue may hold it for a while.
    bool listen(quint16 port);
    // Every connection opened has closed again.
    bool settled() const { return opened > 0 && closed == opened; }
    // Waits until `bytes` more have arrived after `before` and every connection has closed.
    bool received(int before, int bytes);

    QTcpServer server;
    QByteArray data;
    int opened = 0;
    int closed = 0;
};
