// The main window's back-office dialog commands: each writes its action-log row, runs its dialog
// modally and refreshes what the dialog may have changed.
#include "mainwindow/Sales.h"

#include "catalogue/CompTable.h"
#include "catalogue/DepTable.h"
#include "catalogue/Stock.h"
#include "catalogue/Supplier.h"
#include "catalogue/VendTable.h"
#include "core/Prompt.h"
#include "core/Utility.h"

#include <memory>

void Sales::manageDepartments()
{
    utils->logAction(tr("Departments"), tr("Manage"), QString(), '0');
    {
        const std::unique_ptr<DepTable> dialog(new DepTable(this, nullptr, false, {}));
        Prompt::exec(dialog.get());
    }
    if (vendTable)
        vendTable->clear();
    // The touch grid shows the departments as they are now.
    touchButton(0);
}

void Sales::manageCompositions()
{
    utils->logAction(tr("Compositions"), tr("Manage"), QString(), '0');
    {
        const std::unique_ptr<CompTable> dialog(new CompTable(this, nullptr, false, {}));
        Prompt::exec(dialog.get());
    }
    touchButton(0);
}

void Sales::manageSuppliers()
{
    utils->logAction(tr("Suppliers"), tr("Manage"), QString(), '0');
    const std::unique_ptr<Supplier> dialog(new Supplier(this));
    Prompt::exec(dialog.get());
}


void Sales::receiveStock()
{
    utils->logAction(tr("Stock Receieved"), QString(), QString(), '0');
    // The rights as the window applied them at the last rights check.
    const std::unique_ptr<Stock> dialog(new Stock(stockPriceAdjust, stockPriceView, this));
    Prompt::exec(dialog.get());
}
