#include "core/NumEntry.h"

NumEntry::NumEntry(QWidget* parent, const char* name, bool, Qt::WindowFlags flags)
    : QDialog(parent, flags)
{
    setObjectName(QLatin1String(name ? name : "NumEntry"));
    setModal(true);
}

QString NumEntry::getValue() { return QString(); }
void NumEntry::clear() {}
void NumEntry::setMode(int) {}
void NumEntry::languageChange() {}
void NumEntry::num1() {}
void NumEntry::num2() {}
void NumEntry::num6() {}
void NumEntry::num7() {}
void NumEntry::num5() {}
void NumEntry::num8() {}
void NumEntry::num4() {}
void NumEntry::num9() {}
void NumEntry::num3() {}
void NumEntry::num0() {}
