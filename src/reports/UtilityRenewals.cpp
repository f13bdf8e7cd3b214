// The renewal notices of items sold with a renewal period.
#include "core/Utility.h"

#include "core/Platform.h"
#include "core/Prompt.h"
#include "core/SqlDialect.h"
#include "documents/DocPrint.h"
#include "posting/WaitCursor.h"
#include "posting/DocumentText.h"
#include "reports/TrailDocuments.h"

#include <QApplication>

void Utility::mailRenewals()
{
    QWidget* parent = QApplication::activeWindow();
    const QString caption = tr("Mail Renewals");
    if (!Prompt::confirmed(QApplication::activeWindow(), 
            caption, tr("Confirm that you wish to print renewals for mailing\nThis may take a few minutes")))
        return;
    const int runMode =
        Prompt::information(parent, tr("Kelvarin - Mail Renewals"), tr("Please select the mode for renewals"),
                            {tr("&Print"), tr("Pre&view"), tr("&Cancel")}, 0, 2);
    if (runMode != 0 && runMode != 1) {
        Prompt::information(parent, tr("Kelvarin - Renewals"), tr("Operation cancelled"));
        return;
    }
    const bool printing = runMode == 0;

    WaitCursor cursor;
    const QDate today = Platform::today();
    QList<TrailDocuments::Renewal> due;
    if (!TrailDocuments::dueRenewals(*this, today, &due)) {
        cursor.forget();
        return;
    }
    for (const TrailDocuments::Renewal& renewal : std::as_const(due)) {
        setDetails(renewal.account);
        QString doc = TrailDocuments::renewalNotice(*this, renewal, accountNumber, today);
        if (doc.isEmpty()) {
            cursor.forget();
            return;
        }
        const int result = DocumentText::handOver(*this, cursor, doc);
        // Only a notice that went out is marked, and only that row (by its key: two renewals of
        // one item to one client on one day are two notices).
        if (printing && result != 0) {
            QSqlQuery q(db());
            if (!Sql::exec(q, QStringLiteral("UPDATE DTRHistory SET Sent='Y' WHERE id=:id"),
                           {{QStringLiteral("id"), renewal.id}})) {
                showDBError(q);
                return;
            }
        }
        cursor.set();
    }
    cursor.release();
    Prompt::information(parent, caption, tr("Operation completed"));
}
