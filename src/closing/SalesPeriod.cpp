// The main window's month-end, analysis and waiter cash-up commands.
#include "mainwindow/Sales.h"

#include "core/Utility.h"

#include <QStatusBar>

void Sales::monthEnd()
{
    statusBar()->showMessage(tr("Performing Month End ..."));
    utils->monthEnd();
    statusBar()->clearMessage();
}

void Sales::analysisReport()
{
    utils->analysis();
}

void Sales::waiterCashUp()
{
    // A waiter's takings are the day-end's figures: the right that guards the cash-up.
    if (!holdsRight("CashUp", tr("Waiter Cash Up")))
        return;
    statusBar()->showMessage(tr("Performing Waiter Cash Up ..."));
    utils->waiterCashUp();
    statusBar()->clearMessage();
}
