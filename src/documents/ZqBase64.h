#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

// Base64 of the RFC 2045 alphabet for mail parts: "=" padding of the last group and a line feed after
// every 76 characters of output (none after a shorter last line). The mail route encodes the print
// logo with it.
class ZqBase64 : public QObject
{
    Q_OBJECT

public:
    ZqBase64();

    // The Base64 text of `data`; empty for an empty array.
    QString encode(const QByteArray& data) const;

private:
    const QByteArray m_alphabet;
};
