// The form's default slots: the commands that `Sales` overrides. Most do nothing here; the ones
// a user could reach before `Sales` takes them over say that they are not implemented.
#include "mainwindow/SalesGui.h"

void SalesGui::categoryChanged(int)
{
    // The int argument is unnamed and never read. The text passed to notImpl names the slot
    // without its parameter, as every message in this group does apart from the clientDetails
    // (int) one.
    notImpl(QStringLiteral("categoryChanged ()"));
}

void SalesGui::preferences()
{
    notImpl(QStringLiteral("preferences ()"));
}

void SalesGui::serialSearch()
{
    notImpl(QStringLiteral("serialSearch ()"));
}

void SalesGui::logout()
{
    notImpl(QStringLiteral("logout ()"));
}

void SalesGui::merchandiseReport()
{
    notImpl(QStringLiteral("merchandiseReport ()"));
}

void SalesGui::newClientsReport()
{
    notImpl(QStringLiteral("newClientsReport ()"));
}

void SalesGui::clientPurchasesReport()
{
    notImpl(QStringLiteral("clientPurchasesReport ()"));
}

void SalesGui::clientExpenditureReport()
{
    notImpl(QStringLiteral("clientExpenditureReport ()"));
}

void SalesGui::clientDebtReport()
{
    notImpl(QStringLiteral("clientDebtReport ()"));
}

void SalesGui::editInventory()
{
    notImpl(QStringLiteral("editInventory ()"));
}

// The body only hands a fixed signature text to notImpl and changes nothing on the form, so
// repeated triggers each produce the same call.
void SalesGui::cashUp()
{
    notImpl(QStringLiteral("cashUp()"));
}

void SalesGui::monthEnd()
{
    notImpl(QStringLiteral("monthEnd ()"));
}

void SalesGui::receiveStock()
{
    notImpl(QStringLiteral("receiveStock ()"));
}

void SalesGui::mailStatements()
{
    notImpl(QStringLiteral("mailStatements ()"));
}

void SalesGui::emailRun()
{
    notImpl(QStringLiteral("emailRun ()"));
}

void SalesGui::auditTrail()
{
    notImpl(QStringLiteral("auditTrail ()"));
}

void SalesGui::journalTrail()
{
    notImpl(QStringLiteral("journalTrail ()"));
}

void SalesGui::viewStatement()
{
    notImpl(QStringLiteral("viewStatement ()"));
}

void SalesGui::helpAbout()
{
    notImpl(QStringLiteral("helpAbout ()"));
}

void SalesGui::helpContents()
{
    notImpl(QStringLiteral("helpContents ()"));
}

void SalesGui::purgeClient()
{
    notImpl(QStringLiteral("purgeClient ()"));
}

void SalesGui::mergeClient()
{
    notImpl(QStringLiteral("mergeClient ()"));
}

void SalesGui::backup()
{
    notImpl(QStringLiteral("backup ()"));
}

void SalesGui::F5clearAll()
{
    notImpl(QStringLiteral("F5clearAll ()"));
}

void SalesGui::clear()
{
    notImpl(QStringLiteral("clear ()"));
}

void SalesGui::quoteInvoice()
{
    notImpl(QStringLiteral("quoteInvoice ()"));
}

void SalesGui::processInvoice()
{
    notImpl(QStringLiteral("processInvoice ()"));
}

void SalesGui::newAccount()
{
    notImpl(QStringLiteral("newAccount ()"));
}

void SalesGui::updateAccount()
{
    notImpl(QStringLiteral("updateAccount ()"));
}

void SalesGui::itemSelected(const QString&)
{
    // The selected string is dropped unread. The call to notImpl is the whole effect, whatever
    // text arrives, including an empty one.
    notImpl(QStringLiteral("itemSelected ()"));
}

void SalesGui::clientSearch()
{
    notImpl(QStringLiteral("clientSearch ()"));
}

// clientDetails has two overloads, and each gives notImpl its own parameter list, "()" or "(int)",
// so the two messages can be told apart.
void SalesGui::clientDetails()
{
    notImpl(QStringLiteral("clientDetails ()"));
}

void SalesGui::clientDetails(int)
{
    // The int is ignored. The message text is the only thing that distinguishes this overload from
    // the parameterless one above.
    notImpl(QStringLiteral("clientDetails (int)"));
}

void SalesGui::vendAddItem()
{
    notImpl(QStringLiteral("vendAddItem ()"));
}

void SalesGui::vendRemoveItem()
{
    notImpl(QStringLiteral("vendRemoveItem ()"));
}

void SalesGui::amountTenderedChanged(const QString&)
{
    // This overload takes the edited text and reaches notImpl. The parameterless
    // amountTenderedChanged further down has an empty body and reports nothing.
    notImpl(QStringLiteral("amountTenderedChanged ()"));
}

void SalesGui::commissionReport()
{
    notImpl(QStringLiteral("commissionReport ()"));
}

void SalesGui::cardAssist()
{
    notImpl(QStringLiteral("cardAssist ()"));
}

void SalesGui::chequeAssist()
{
    notImpl(QStringLiteral("chequeAssist ()"));
}

void SalesGui::eftAssist()
{
    notImpl(QStringLiteral("eftAssist ()"));
}

void SalesGui::badDebtAssist()
{
    notImpl(QStringLiteral("badDebtAssist ()"));
}

// From here to the end every slot has an empty body. A command routed to one of these does nothing
// and, unlike the slots above, produces no notImpl message.
void SalesGui::manageDepartments() {}
void SalesGui::allClientsReport() {}
void SalesGui::returnablesReport() {}
void SalesGui::editReturns() {}
void SalesGui::vendItemChanged(const QString&) {}
void SalesGui::refreshReceipt() {}
void SalesGui::processReceipt() {}
void SalesGui::showPastReceipt() {}
void SalesGui::showPastInvoice() {}
void SalesGui::showPastQuote() {}
void SalesGui::stockLevelReport() {}
void SalesGui::stockTraceAudit() {}
void SalesGui::manageStockOrders() {}
void SalesGui::manageSuppliers() {}
void SalesGui::editInvoice() {}
void SalesGui::F6DeleteItem() {}
void SalesGui::find() {}
void SalesGui::fastCash1() {}
void SalesGui::fastCash2() {}
void SalesGui::fastCash3() {}
void SalesGui::fastCash4() {}
void SalesGui::fastCash5() {}
void SalesGui::fastCash6() {}
void SalesGui::refundInvoice() {}
void SalesGui::showPastRefund() {}
void SalesGui::SpPerformanceReport() {}
void SalesGui::pullQuote() {}
void SalesGui::historyPeriod(int) {}
void SalesGui::cashDate() {}
void SalesGui::payInvChanged() {}
void SalesGui::cashDrawer() {}
// The int parameter is unnamed and unused. Any value, inside or outside the 0 to 20 range that
// buttonGroup1Ids assigns in SalesGuiWidgets.cpp, is accepted and dropped.
void SalesGui::touchButton(int) {}
void SalesGui::amountTenderedChanged() {}
void SalesGui::analysisReport() {}
void SalesGui::resetSequence() {}
void SalesGui::priceList() {}
void SalesGui::F12() {}
void SalesGui::invoiceSearch() {}
void SalesGui::outstandingInvoices() {}
void SalesGui::voidInvoice() {}
void SalesGui::voidReceipt() {}
void SalesGui::renewals() {}
// The tier index is ignored, so switching tiers leaves prices and the invoiced items unchanged
// while this default is in place.
void SalesGui::vendPriceTierChanged(int) {}
void SalesGui::manageCompositions() {}
void SalesGui::orderInvoice() {}
void SalesGui::waiterSelected() {}
void SalesGui::pendingOrders() {}
void SalesGui::editBill() {}
void SalesGui::previewInvoice() {}
void SalesGui::actionReport() {}
void SalesGui::transferTable() {}
// The item pointer is never dereferenced, so being handed a null QTreeWidgetItem changes nothing
// here.
void SalesGui::vendListViewItemSelected(QTreeWidgetItem*) {}
void SalesGui::cashPad() {}
void SalesGui::cardPad() {}
void SalesGui::chequePad() {}
void SalesGui::couponPad() {}
void SalesGui::eftPad() {}
void SalesGui::tipPad() {}
void SalesGui::waiterCashUp() {}
void SalesGui::dailySalesReport() {}
void SalesGui::voidsReport() {}
