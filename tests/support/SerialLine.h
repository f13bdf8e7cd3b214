#pragma once

#include <QByteArray>
#include <QProcess>
#include <QSerialPort>
#include <QString>
#include <QTemporaryDir>

// A pseudo-terminal pair made by socat, its near end given to the program as a COM port: what the
// program sends there arrives at the far end, which the test reads. The mapping is undone and socat
// stopped when the line goes out of scope.
//
//     if (!SerialLine::available())
//         QSKIP("socat is needed for the pseudo-terminals");
//     SerialLine pole(QStringLiteral("COM1"));
//     QVERIFY2(pole.open(&error), qPrintable(error));
class SerialLine
{
public:
    explicit SerialLine(const QString& com);
    ~SerialLine();
    SerialLine(const SerialLine&) = delete;
    SerialLine& operator=(const SerialLine&) = delete;

    // Whether socat is installed.
    static bool available();
    // Starts the pair, maps the COM port to its near end and opens the far end at 9600 baud.
    bool open(QString* error);
    // What arrived: `atLeast` bytes, or what came within five seconds, and whatever follows shortly.
    QByteArray received(int atLeast);

private:
    QString m_com;
    QTemporaryDir m_dir;
    QProcess m_socat;
    QSerialPort m_far;
};
