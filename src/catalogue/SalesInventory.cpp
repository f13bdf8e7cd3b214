// The main window's Inventory command.
#include "mainwindow/Sales.h"

#include "catalogue/VendTable.h"
#include "core/Prompt.h"
#include "core/Utility.h"

#include <QAction>

void Sales::editInventory()
{
    // The action follows the user's rights; a call that bypasses it is refused the same way.
    if (!editInventoryAction->isEnabled())
        return;
    utils->logAction(tr("Inventory"), tr("Manage"), QString(), '0');
    vendTable->clear();
    vendTable->selectTable(QStringLiteral("Inventory"));
    Prompt::exec(vendTable);
}
