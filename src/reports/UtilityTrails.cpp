// The current client's journal and audit trails.
#include "core/Utility.h"

#include "core/Prompt.h"
#include "posting/WaitCursor.h"
#include "posting/DocumentText.h"
#include "reports/TrailDocuments.h"

#include <QApplication>

namespace {

// Gate shared by both trails: an account number of -1 means no client is chosen, so the user is
// warned and the caller stops before any wait cursor or query starts.
bool clientSelected(const Utility& u)
{
    if (u.getAccountNumber() != -1)
        return true;
    Prompt::warning(QApplication::activeWindow(), Utility::tr("Kelvarin Error"),
                    Utility::tr("You have not selected a valid client."));
    return false;
}

} // namespace

void Utility::processJournalTrail()
{
    if (!clientSelected(*this))
        return;
    WaitCursor cursor;
    QString doc = TrailDocuments::journal(*this, accountNumber);
    // An empty document ends the trail without handing anything on.
    if (doc.isEmpty()) {
        cursor.forget();
        return;
    }
    DocumentText::handOver(*this, cursor, doc);
}

void Utility::processAuditTrail()
{
    if (!clientSelected(*this))
        return;
    WaitCursor cursor;
    bool anyInvoice = false;
    QString doc = TrailDocuments::audit(*this, accountNumber, &anyInvoice);
    if (doc.isEmpty()) {
        cursor.forget();
        return;
    }
    // A document with no invoice in it is reported as nothing found, and the wait cursor is
    // released before the modal message opens.
    if (!anyInvoice) {
        cursor.release();
        Prompt::information(QApplication::activeWindow(), tr("Audit Trail"),
                            tr("No transactions found for this account"));
        return;
    }
    DocumentText::handOver(*this, cursor, doc);
}
