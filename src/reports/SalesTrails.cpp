// The main window's trail, renewal, stock-trace and order-form commands.
#include "mainwindow/Sales.h"

#include "core/Utility.h"

#include <QStatusBar>

void Sales::journalTrail()
{
    // The message stays on the status bar until processJournalTrail returns.
    statusBar()->showMessage(tr("Building Journal Trail ..."));
    utils->processJournalTrail();
    statusBar()->clearMessage();
}

void Sales::auditTrail()
{
    // The message stays on the status bar until processAuditTrail returns.
    statusBar()->showMessage(tr("Building Audit Trail ..."));
    utils->processAuditTrail();
    statusBar()->clearMessage();
}

void Sales::renewals()
{
    utils->mailRenewals();
}

void Sales::stockTraceAudit()
{
    utils->stockTraceAudit();
}

void Sales::manageStockOrders()
{
    utils->manageStockOrders();
}
