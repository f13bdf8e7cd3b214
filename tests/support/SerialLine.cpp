/*
 * socat makes two linked pseudo-terminals in a temporary folder. Platform::setSerialDevice points
 * the program's COM port at one end, and the other end is opened as a QSerialPort so the test
 * reads what the program writes. open() must succeed before received() is used. The destructor
 * closes the far end, stops socat and clears the mapping.
 */
#include "SerialLine.h"

#include "core/Platform.h"

#include <QFileInfo>
#include <QStandardPaths>
#include <QTest>

SerialLine::SerialLine(const QString& com)
    : m_com(com)
{
}

SerialLine::~SerialLine()
{
    m_far.close();
    // socat is killed only while it runs, with up to five seconds to exit.
    if (m_socat.state() != QProcess::NotRunning) {
        m_socat.kill();
        m_socat.waitForFinished(5000);
    }
    // An empty path removes the COM port's mapping.
    Platform::setSerialDevice(m_com, QString());
}

bool SerialLine::available()
{
    return !QStandardPaths::findExecutable(QStringLiteral("socat")).isEmpty();
}

bool SerialLine::open(QString* error)
{
    const QString near = m_dir.filePath(QStringLiteral("near"));
    const QString far = m_dir.filePath(QStringLiteral("far"));
    m_socat.start(QStringLiteral("socat"),
                  {QStringLiteral("pty,raw,echo=0,link=") + near, QStringLiteral("pty,raw,echo=0,link=") + far});
    // socat creates the links after it starts, so the code waits up to five seconds for both paths
    // to exist.
    if (!m_socat.waitForStarted()
        || !QTest::qWaitFor([&] { return QFileInfo::exists(near) && QFileInfo::exists(far); }, 5000)) {
        *error = QStringLiteral("socat did not start");
        return false;
    }
    Platform::setSerialDevice(m_com, near);
    m_far.setPortName(far);
    m_far.setBaudRate(QSerialPort::Baud9600);
    if (!m_far.open(QIODevice::ReadWrite)) {
        *error = m_far.errorString();
        return false;
    }
    return true;
}

QByteArray SerialLine::received(int atLeast)
{
    QByteArray data;
    (void)QTest::qWaitFor([&] { return (data += m_far.readAll()).size() >= atLeast; }, atLeast ? 5000 : 0);
    // Waits another 150 ms to catch bytes still arriving.
    QTest::qWait(150);
    return data + m_far.readAll();
}
