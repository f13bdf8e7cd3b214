// The main window's cash-up commands.
#include "mainwindow/Sales.h"

#include "core/Utility.h"

#include <QStatusBar>

void Sales::cashUp()
{
    // The message stays up for the whole run, its boxes and previews included, and is cleared when
    // it returns.
    statusBar()->showMessage(tr("Performing Cash Up ..."));
    utils->cashUp();
    statusBar()->clearMessage();
}

void Sales::cashDate()
{
    statusBar()->showMessage(tr("Recalling Cash Up ..."));
    utils->cashDate();
    statusBar()->clearMessage();
}
