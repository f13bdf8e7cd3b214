// The customer pole display (two lines of 20 characters, DM-D command set) and the cash drawer, on
// their serial ports or, for the drawer, through the receipt printer. A port that did not open, or a
// write that fails, loses its bytes without notice: the till goes on.
#include "core/Utility.h"

#include "core/Settings.h"

#include <QDebug>
#include <QSerialPort>

namespace {

constexpr int kDisplayWidth = 20;
constexpr int kWriteWaitMs = 2000;

void send(QSerialPort* port, const QByteArray& bytes)
{
    if (!port || !port->isOpen())
        return;
    if (port->write(bytes) == bytes.size())
        port->waitForBytesWritten(kWriteWaitMs);
}

bool drawerOnPrinter()
{
    const QString where = Settings::text(QStringLiteral("/Global/CashDraw"), QString());
    return where == QLatin1String("SLIP40") || where == QLatin1String("SLIP80");
}

} // namespace

void Utility::poleDisplay(const QString& line1, const QString& line2)
{
    if (!polePort)
        return;

    // ESC = 0, ESC = 2: select the display; FF: clear, cursor home; US C 0: no cursor; US X b: brightness.
    QByteArray bytes("\x1b\x3d\x00\x1b\x3d\x02\x0c\x1f\x43\x00\x1f\x58", 12);
    bytes.append(char(line1 == tr("Till Closed") ? 1 : 4));

    QString first = line1.rightJustified(kDisplayWidth, QLatin1Char(' '), true);
    QString second = line2.rightJustified(kDisplayWidth, QLatin1Char(' '), true);
    // What does not fit on the first line goes on the second, in front of its last word (a price),
    // keeping two blanks before it. A second line without such room drops it.
    if (line1.size() > kDisplayWidth) {
        const int room = second.lastIndexOf(QLatin1Char(' ')) - 2;
        if (room > 0)
            second.replace(0, room, line1.mid(kDisplayWidth, room).leftJustified(room, QLatin1Char(' ')));
    }

    if (Settings::text(QStringLiteral("/Ulmar/Debug"), QString()) == QLatin1String("ON")) {
        qDebug("POLE1 >%s<", qPrintable(first));
        qDebug("POLE2 >%s<", qPrintable(second));
    }

    bytes.append(first.toLatin1());
    bytes.append(second.toLatin1());
    send(polePort, bytes);
}

bool Utility::hasCashDraw() const
{
    return drawerPort || drawerOnPrinter();
}

void Utility::openDrawer()
{
    if (drawerPort) {
        QByteArray bytes;
        // Behind the display: select the device connected after it (ESC = 1). The next poleDisplay()
        // selects the display again with its own first bytes.
        if (drawerPort == polePort)
            bytes.append("\x1b\x3d\x00\x1b\x3d\x01", 6);
        bytes.append(6, '\r');
        send(drawerPort, bytes);
    } else if (drawerOnPrinter()) {
        kickPrinterDrawer();
    }
}
