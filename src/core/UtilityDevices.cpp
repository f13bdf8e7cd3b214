// The customer pole display and the cash drawer.
#include "core/Utility.h"

#include <QSerialPort>

void Utility::poleDisplay(const QString& line1, const QString& line2)
{
    if (!polePort)
        return;
    // The display's byte protocol is written by the device support; until then nothing is sent.
    Q_UNUSED(line1);
    Q_UNUSED(line2);
}
