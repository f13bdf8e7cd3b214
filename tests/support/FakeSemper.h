#pragma once

#include <QMap>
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
    // A message answered otherwise than at once: its reply written `lateBy` milliseconds after it came
    // in (the till has given up by then when that is past its limit), or no reply at all and the
    // connection broken (reset) as soon as the message has been read.
    enum class Answer { Late, Broken };

    FakeSemper();
    quint16 port() const { return server.serverPort(); }

    QTcpServer server;
    QList<std::optional<QString>> script;
    QStringList received;
    std::function<void()> onMessage;
    // By the message's place in `received` (0 the first); the others are answered at once.
    QMap<int, Answer> answer;
    int lateBy = 1000;
};
