// The received-stock trace of a month and the supplier order forms.
#include "core/Utility.h"

#include "core/DateDialog.h"
#include "core/Platform.h"
#include "core/Prompt.h"
#include "documents/DocPrint.h"
#include "posting/WaitCursor.h"
#include "posting/DocumentText.h"
#include "reports/TrailDocuments.h"

#include <QApplication>

// Logs the action, asks for a month and hands each of its traces over in date order. The outcome
// of the dialog is not checked; its selected date is used either way.
void Utility::stockTraceAudit()
{
    logAction(tr("Stock Trace"), tr("Report"), QString(), '0');
    DateDialog dialog(nullptr, nullptr);
    dialog.setWindowTitle(tr("Report For ..."));
    Prompt::exec(&dialog);
    const QDate month = dialog.selectedDate();

    WaitCursor cursor;
    QList<TrailDocuments::StockTrace> traces;
    if (!TrailDocuments::stockTraces(*this, month, &traces)) {
        cursor.forget();
        return;
    }
    if (traces.isEmpty()) {
        // The cursor is released before the message box appears.
        cursor.release();
        Prompt::information(QApplication::activeWindow(), tr("Kelvarin - Stock Trace Report"),
                            tr("No Stock Received for the specified period."));
        return;
    }
    for (const TrailDocuments::StockTrace& trace : std::as_const(traces)) {
        // The cursor is set again for each trace, after the previous handOver.
        cursor.set();
        QString doc = TrailDocuments::stockTrace(*this, trace);
        if (doc.isEmpty()) {
            cursor.forget();
            return;
        }
        DocumentText::handOver(*this, cursor, doc);
    }
}

// After confirmation, builds an order form for each supplier in company order and records what
// went out as on order.
void Utility::manageStockOrders()
{
    if (!Prompt::confirmed(QApplication::activeWindow(), tr("Order Management"),
                                   tr("Confirm that you wish to print order forms\nThis may take a few minutes")))
        return;
    logAction(tr("Order"), tr("Management"), QString(), '0');

    const QDate today = Platform::today();
    QList<TrailDocuments::Supplier> suppliers;
    if (!TrailDocuments::suppliers(*this, &suppliers))
        return;
    for (const TrailDocuments::Supplier& supplier : std::as_const(suppliers)) {
        // A new cursor is made for each supplier and ends with that iteration.
        WaitCursor cursor;
        QString doc;
        QList<TrailDocuments::OrderLine> lines;
        // The current `accountNumber` becomes part of each form's number.
        if (!TrailDocuments::orderForm(*this, supplier, today, accountNumber, &doc, &lines)) {
            cursor.forget();
            return;
        }
        // Suppliers with nothing to order get no document and no handover.
        if (lines.isEmpty())
            continue;
        // What went out is on order; a failure to record it is shown, since the next run would
        // order the same items again.
        if (DocumentText::handOver(*this, cursor, doc) == 1 && !TrailDocuments::raiseOnOrder(*this, lines))
            return;
    }
}
