// The main window's report commands for the action log, voided documents and pending orders, and
// the hand-over to the report window that every report command shares.
#include "mainwindow/Sales.h"

#include "core/DateDialog.h"
#include "core/Prompt.h"
#include "core/Utility.h"
#include "posting/WaitCursor.h"
#include "reports/ReportData.h"
#include "reports/ReportText.h"
#include "reports/Reporter.h"

#include <QStatusBar>

// Fills the report window from the document, then releases the wait cursor before the window is
// run, unless keepOpen is set.
void Sales::showReport(ReportText& doc, WaitCursor& wait, bool keepOpen)
{
    reporter->parseReport(doc);
    wait.release();
    if (!keepOpen)
        Prompt::exec(reporter);
}

// A failed query counts as a failure only when dbError returns true; otherwise the command carries
// on with the rows it got.
bool Sales::reportFailed(WaitCursor& wait, const ReportData::Rows& rows)
{
    return !rows.ok && wait.dbError(*utils, rows.query);
}

// One dialog can serve several questions: the caption and the date-edit mode are set afresh on
// each call, and its selected date is returned however the dialog was closed.
QDate Sales::askReportDate(DateDialog& dialog, const QString& caption, bool exact)
{
    dialog.setWindowTitle(caption);
    dialog.showDateEdit(exact);
    Prompt::exec(&dialog);
    return dialog.selectedDate();
}

void Sales::actionReport()
{
    WaitCursor wait;
    // Rows are read as 0 time, 1 who, 2 action, 3 details, 4 visual code as text and 5 entry id.
    const ReportData::Rows log = ReportData::actions(utils->db());
    if (reportFailed(wait, log))
        return;
    ReportText doc(tr(" Actions Report"), 4);
    doc.attr(QStringLiteral("chart"), QStringLiteral("false"))
        .column(0, tr("Date"))
        .column(1, tr("Who"))
        .column(2, tr("Action"))
        .column(3, tr("Details"))
        .attr(QStringLiteral("sorting"), QStringLiteral("false"));
    for (const QVariantList& row : log.rows) {
        doc.item()
            .cell(0, row.at(0).toDateTime().toString(QStringLiteral("d MMM yy  hh:mm:ss")))
            .cell(1, utils->escapeXML(row.at(1).toString(), false))
            .cell(2, utils->escapeXML(row.at(2).toString(), false))
            .cell(3, utils->escapeXML(row.at(3).toString(), false))
            .attr(QStringLiteral("visual"), QString::number(row.at(4).toString().trimmed().toInt()));
    }
    // Emptiness is checked after the loop, so on an empty log the document is built and then
    // discarded.
    if (log.rows.isEmpty()) {
        Prompt::information(this, tr("Actions Report"), tr("The Actions log is empty."));
        return;
    }
    // Only what the user saw may be cleared: rows other stations write meanwhile stay.
    const qint64 lastShown = log.rows.first().at(5).toLongLong();
    // The clearing question is asked only after the report window has closed.
    showReport(doc, wait);

    // Only Yes (0) goes on; No is the default button, and escape returns -1.
    if (Prompt::question(this, QStringLiteral("Kelvarin"), tr("Do you wish to clear the Action log ?"),
                         {tr("&Yes"), tr("&No")}, 1, -1) != 0)
        return;
    statusBar()->showMessage(tr("Clearing Action Log ..."));
    QSqlQuery failed;
    // Deletes entries up to lastShown. On success the clearing is logged, so the log is not left
    // empty afterward.
    if (ReportData::clearActions(utils->db(), lastShown, &failed))
        utils->logAction(tr("Clear Action Log"), tr("Up to entry %1").arg(lastShown), QString(), '0');
    else
        utils->showDBError(failed);
    // The status message is cleared whether the clearing succeeded or failed.
    statusBar()->clearMessage();
}

void Sales::voidsReport()
{
    utils->logAction(tr("Voids"), tr("Report"), QString(), '0');
    DateDialog dialog(nullptr, nullptr);
    // Both dates are asked with the exact date edit on, one after the other in the same dialog.
    const QDate first = askReportDate(dialog, tr("Voids from .."), true);
    const QDate last = askReportDate(dialog, tr("Voids until .."), true);

    WaitCursor wait;
    const ReportData::Rows voids = ReportData::voids(utils->db(), first, last);
    if (reportFailed(wait, voids))
        return;
    ReportText doc(tr("Voids Report"), 4);
    doc.attr(QStringLiteral("chart"), QStringLiteral("disabled"))
        .column(0, tr("Date"))
        .column(1, tr("Waiter"))
        .column(2, tr("Type"))
        .column(3, tr("Reason"));
    for (const QVariantList& row : voids.rows) {
        // A trimmed type of "I" is an invoice; any other value is shown as a receipt.
        const QString type = row.at(2).toString().trimmed() == QLatin1String("I") ? tr("Invoice") : tr("Receipt");
        doc.item()
            .cell(0, utils->escapeXML(row.at(0).toDate().toString(QStringLiteral("yyyy-MM-dd")), false))
            .cell(1, utils->escapeXML(row.at(1).toString(), false))
            .cell(2, type + QStringLiteral(" # ") + QString::number(row.at(4).toInt()))
            .cell(3, utils->escapeXML(row.at(3).toString(), false));
    }
    showReport(doc, wait);
}

void Sales::pendingOrders()
{
    utils->logAction(tr("Pending Orders"), tr("Report"), QString(), '0');
    WaitCursor wait;
    const ReportData::Rows bills = ReportData::pendingOrders(utils->db());
    if (reportFailed(wait, bills))
        return;
    // Emptiness is checked before the document is built, and the cursor is released before the
    // warning appears.
    if (bills.rows.isEmpty()) {
        wait.release();
        Prompt::warning(this, QStringLiteral("Kelvarin"), tr("There are no Pending Orders"));
        return;
    }
    ReportText doc(tr("Pending Order Report"), 4);
    doc.attr(QStringLiteral("chart"), QStringLiteral("disabled"))
        .column(0, tr("Invoice No."))
        .column(1, tr("Table"))
        .column(2, tr("Time"))
        .column(3, tr("Waiter"));
    for (const QVariantList& row : bills.rows) {
        doc.item()
            .cell(0, utils->escapeXML(row.at(0).toString(), false))
            .cell(1, utils->escapeXML(row.at(1).toString(), false))
            .cell(2, row.at(2).toDateTime().toString(QStringLiteral("hh:mm")))
            .cell(3, utils->escapeXML(row.at(3).toString(), false));
    }
    showReport(doc, wait);
}
