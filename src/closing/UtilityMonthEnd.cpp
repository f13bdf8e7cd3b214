// Month end and the period analysis.
#include "core/Utility.h"

#include "closing/ClosingDocument.h"
#include "closing/PeriodDocuments.h"
#include "core/DateDialog.h"
#include "core/Prompt.h"
#include "core/SqlDialect.h"

void Utility::monthEnd()
{
    DateDialog dialog(nullptr, nullptr);
    dialog.setWindowTitle(tr("Month End"));
    Prompt::exec(&dialog);
    const QDate chosen = dialog.selectedDate();
    // The whole month of the chosen day is taken: a day in a 31-day month gives that month's 1st
    // through its 31st.
    const QDate first(chosen.year(), chosen.month(), 1);
    const QDate last(chosen.year(), chosen.month(), chosen.daysInMonth());
    logAction(tr("Month End"), tr("For the month %1").arg(Sql::dateText(first)), QString(), '0');
    // This runs the same analysis as the menu command, over the month's first and last days passed
    // as text.
    analysis(Sql::dateText(first), Sql::dateText(last));
}

void Utility::analysis()
{
    DateDialog dialog(nullptr, nullptr);
    dialog.setWindowTitle(tr("Start Date for Analysis"));
    dialog.showDateEdit(true);
    Prompt::exec(&dialog);
    // The start date is read before the dialog is shown again, because the same dialog then asks
    // for the end date.
    const QString from = Sql::dateText(dialog.selectedDate());
    dialog.setWindowTitle(tr("End Date for Analysis"));
    Prompt::exec(&dialog);
    const QString to = Sql::dateText(dialog.selectedDate());
    logAction(tr("Analysis "), tr("For %1 through %2").arg(from, to), QString(), '0');
    analysis(from, to);
}

void Utility::analysis(const QString& from, const QString& to)
{
    // The text dates are read back as ISO dates; a date that does not parse gives an invalid
    // QDate.
    PeriodDocuments documents(*this, QDate::fromString(from, Qt::ISODate), QDate::fromString(to, Qt::ISODate));
    // The builders run in this order because the third document repeats the interest total that
    // the second leaves on the same object.
    bool (PeriodDocuments::*const builders[])(QString&) = {&PeriodDocuments::monthend1, &PeriodDocuments::monthend2,
                                                           &PeriodDocuments::monthend3};
    WaitCursor cursor;
    // One string serves all three documents, since each builder writes its whole document into it.
    QString doc;
    for (auto builder : builders) {
        cursor.set();
        if (!(documents.*builder)(doc)) {
            // The error box has taken the cursor.
            cursor.forget();
            return;
        }
        // A department that could not be read has shown its box, which took the cursor.
        cursor.resync();
        ClosingDocument::handOver(*this, cursor, doc);
    }
}
