#include "reports/Reporter.h"

Reporter::Reporter(QWidget* parent, const char* name)
    : QWidget(parent, Qt::Window)
{
    setObjectName(QLatin1String(name ? name : "Reporter"));
}
