// File > Mail > Statements and View > Statement: the statement services of the business services.
#include "mainwindow/Sales.h"

#include "core/Utility.h"

#include <QStatusBar>

void Sales::mailStatements()
{
    statusBar()->showMessage(tr("Mailing Statements ..."));
    utils->mailStatements();
    statusBar()->clearMessage();
}

void Sales::viewStatement()
{
    utils->processStatement(0);
}
