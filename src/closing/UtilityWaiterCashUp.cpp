// The waiter cash-up.
#include "core/Utility.h"

#include "closing/ClosingDocument.h"
#include "closing/ComboDialog.h"
#include "closing/WaiterDocuments.h"
#include "core/DateDialog.h"
#include "core/Prompt.h"

#include <QApplication>
#include <QDebug>

#include <memory>

namespace {

// "&Yes" to go on with the cash-up in spite of `warning`.
bool goOn(const QString& warning)
{
    // Any answer other than 0, the first button "&Yes", stops the cash-up.
    return Prompt::question(QApplication::activeWindow(), QStringLiteral("Kelvarin"), warning,
                            {Utility::tr("&Yes"), Utility::tr("&No")}, 1, -1) == 0;
}

} // namespace

void Utility::waiterCashUp()
{
    QDate day;
    {
        DateDialog dialog(nullptr, nullptr);
        dialog.setWindowTitle(tr("Waiter Cash Up"));
        dialog.showDateEdit(true);
        Prompt::exec(&dialog);
        day = dialog.selectedDate();
    }
    QStringList waiters;
    // A false result means the database error box was shown; the run ends with nothing logged.
    if (!WaiterDocuments::waitersOf(*this, day, &waiters))
        return;
    QString chosen;
    {
        const auto choice = std::make_unique<ComboDialog>(nullptr, nullptr, false);
        choice->setup(tr("Select Waiter for Cash Up"), waiters);
        // A result of 0 from the dialog ends the run before any question is asked or anything is
        // logged.
        if (Prompt::exec(choice.get()) == 0)
            return;
        chosen = choice->getValue();
    }

    WaiterDocuments documents(*this, day, chosen);
    bool pending = false;
    // Each query returns false after showing its error box; when nothing is pending and nothing is
    // unpaid, no question is asked.
    if (!documents.pendingBills(&pending))
        return;
    if (pending && !goOn(tr("<font color=red><b>There are pending orders</b></font><p>Would you still like to "
                            "continue with Waiter Cash Up ?")))
        return;
    QString unpaid;
    if (!documents.unpaidInvoices(&unpaid))
        return;
    if (!unpaid.isEmpty() && !goOn(tr("<font color=red><b>The following orders have not been paid</b></font><p>"
                                      "Would you still like to continue with Waiter Cash Up ?<p>%1")
                                       .arg(unpaid)))
        return;
    // The action is logged only once both warnings have been passed or did not arise.
    logAction(tr("Waiter Report"), QString(), QString(), '0');

    WaitCursor cursor;
    QString invoices, receipts, summary, others;
    // waiter1 and waiter2 must run before waiter3, which builds only from the totals they leave.
    // On a failure the error box has taken the cursor, so the cursor is forgotten rather than
    // restored.
    if (!documents.waiter1(invoices) || !documents.waiter2(receipts)) {
        cursor.forget();
        return;
    }
    documents.waiter3(summary);
    if (!documents.waiter4(others)) {
        cursor.forget();
        return;
    }
    // The summary text also goes to the debug output.
    qDebug().noquote() << summary;
    // The summary first, then what others took for the waiter, the invoices and the receipts.
    QString* const order[] = {&summary, &others, &invoices, &receipts};
    for (QString* doc : order) {
        // The cursor is set again before each hand-over, because the previous preview runs without
        // it.
        cursor.set();
        ClosingDocument::handOver(*this, cursor, *doc);
    }
}
