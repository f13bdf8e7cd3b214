#pragma once

#include <QObject>
#include <QStringList>
#include <QTcpServer>

#include <functional>
#include <optional>

// The hotel's server, on loopback: answers each connection's message with the next scripted reply and
// closes. An empty reply closes without answering; no reply (nullopt) keeps the connection open for
// ever. `onMessage` runs as each message has come in, before it is answered.
class FakeSemper : public QObject
{
public:
    FakeSemper();
    quint16 port() const { return server.serverPort(); }

    QTcpServer server;
    QList<std::optional<QString>> script;
    QStringList received;
    std::function<void()> onMessage;
};
