// The main window's client reports: debt ageing, outstanding invoices and returnables, the client
// list, new clients per month, and one month's purchases and expenditure per client.
#include "mainwindow/Sales.h"

#include "core/DateDialog.h"
#include "core/Money.h"
#include "core/Platform.h"
#include "core/Prompt.h"
#include "core/SqlDialect.h"
#include "core/Utility.h"
#include "posting/WaitCursor.h"
#include "reports/ReportData.h"
#include "reports/ReportText.h"

#include <QHash>

namespace {

// Amounts in the fixed form of the document stream: a point and two decimals, whatever the locale.
QString fixed2(double value)
{
    // Delegates to Sql::money, so report amounts match the text form used for the database.
    return Sql::money(value);
}

// Whole cents, so that a floating-point sum of 1.00 does not pass for more than 1.00.
qint64 cents(const QVariant& value)
{
    // Converts through a double to the whole-cent count that Money::cents returns.
    return Money::cents(value.toDouble());
}

} // namespace

void Sales::clientDebtReport()
{
    utils->logAction(tr("Client Debt"), tr("Report"), QString(), '0');
    WaitCursor wait;
    // Invoices dated before the first day of the month 4, 3 and 2 months back and of this month.
    const QDate today = Platform::today();
    const QList<QDate> cutOffs = {ReportData::monthStart(today, -4), ReportData::monthStart(today, -3),
                                  ReportData::monthStart(today, -2), ReportData::monthStart(today)};
    // Each row is read as 0 account, 1 name, 2 phone, 3 cell, 4 balance, 5 receipts, 6 invoice
    // total, and 7 to 10 the invoice totals up to each of the four cut-offs in turn.
    const ReportData::Rows accounts = ReportData::clientAgeing(utils->db(), cutOffs);
    // Returns only when the query failed and the error handler reports it; the wait cursor is
    // passed along with the rows.
    if (reportFailed(wait, accounts))
        return;
    ReportText doc(tr("Clients Debt Report"), 10);
    doc.attr(QStringLiteral("chart"), QStringLiteral("disabled"))
        .column(0, tr("Client"))
        .column(1, tr("Account No."))
        .column(2, tr("Phone No."))
        .column(3, tr("Cell No."));
    const QString right = QStringLiteral("right");
    doc.column(4, tr("120+"), right)
        .column(5, tr("90"), right)
        .column(6, tr("60"), right)
        .column(7, tr("30"), right)
        .column(8, tr("Current"), right)
        .column(9, tr("Total"), right);
    for (const QVariantList& row : accounts.rows) {
        // Accounts owing 1.00 or less, counted in cents, are left out.
        if (cents(row.at(4)) <= 100)
            continue;
        // Receipts (stored negative) pay the oldest invoices first.
        const double r = row.at(5).toDouble(), i = row.at(6).toDouble();
        // Example: receipts -150 and cumulative invoices 100, 300, 300, 400 with a total of 500
        // give 120+ 0, 90 150, 60 0, 30 100 and current 100, which add up to the total of 350.
        const double b120 = qMax(0.0, row.at(7).toDouble() + r);
        const double b90 = qMax(0.0, row.at(8).toDouble() + r) - b120;
        const double b60 = qMax(0.0, row.at(9).toDouble() + r) - (b120 + b90);
        const double b30 = qMax(0.0, row.at(10).toDouble() + r) - (b120 + b90 + b60);
        // Current is whatever the four buckets leave, so the six amount cells always add up to the
        // Total column.
        const double current = i - b120 - b90 - b60 - b30 + r;
        // The name comes from row index 1 and the account number from index 0, in the reverse of
        // the column order.
        doc.item()
            .cell(0, utils->escapeXML(row.at(1).toString(), false))
            .cell(1, utils->escapeXML(row.at(0).toString(), false))
            .cell(2, utils->escapeXML(row.at(2).toString(), false))
            .cell(3, utils->escapeXML(row.at(3).toString(), false));
        // Any overdue amount of at least one cent, after rounding, marks the row with visual 2.
        if (qRound64((b120 + b90 + b60 + b30) * 100) > 0)
            doc.attr(QStringLiteral("visual"), QStringLiteral("2"));
        doc.cell(4, fixed2(b120))
            .cell(5, fixed2(b90))
            .cell(6, fixed2(b60))
            .cell(7, fixed2(b30))
            .cell(8, fixed2(current))
            .cell(9, fixed2(r + i));
    }
    showReport(doc, wait);
}

void Sales::outstandingInvoices()
{
    utils->logAction(tr("Outstanding Invoices"), tr("Report"), QString(), '0');
    WaitCursor wait;
    // Rows are read as 0 account, 1 balance, 2 name, 3 phone and 4 cell.
    const ReportData::Rows accounts = ReportData::clientBalances(utils->db());
    if (reportFailed(wait, accounts))
        return;
    // Every unpaid invoice in one statement, looked up per account here.
    const ReportData::Rows unpaid = ReportData::unpaidInvoices(utils->db());
    if (reportFailed(wait, unpaid))
        return;
    // Maps each account number to the indexes of its rows in unpaid, in query order, so that each
    // account is looked up once instead of rescanning the list.
    QHash<qint64, QList<int>> byAccount;
    for (int i = 0; i < unpaid.rows.size(); ++i)
        byAccount[unpaid.rows.at(i).at(0).toLongLong()] << i;

    ReportText doc(tr("Outstanding Invoice Report"), 6);
    doc.attr(QStringLiteral("chart"), QStringLiteral("disabled"))
        .column(0, tr("Client"))
        .column(1, tr("Account No."))
        .column(2, tr("Phone No."))
        .column(3, tr("Cell No."))
        .column(4, tr("Invoice #"))
        .column(5, tr("Amount"));
    for (const QVariantList& account : accounts.rows) {
        // The same 1.00 threshold, in cents, as the debt report.
        if (cents(account.at(1)) <= 100)
            continue;
        // value() gives an empty list for an account with no unpaid invoices, so that account adds
        // no rows.
        for (int i : byAccount.value(account.at(0).toLongLong())) {
            const QVariantList& invoice = unpaid.rows.at(i);
            doc.item()
                .cell(0, utils->escapeXML(account.at(2).toString(), false))
                .cell(1, utils->escapeXML(account.at(0).toString(), false))
                .cell(2, utils->escapeXML(account.at(3).toString(), false))
                .cell(3, utils->escapeXML(account.at(4).toString(), false))
                .cell(4, QString::number(invoice.at(1).toLongLong()))
                .cell(5, utils->numStr(invoice.at(2).toDouble(), 2));
        }
    }
    // When every account was filtered out, the user gets a warning in place of an empty window;
    // the cursor is released first.
    if (!doc.items()) {
        wait.release();
        Prompt::warning(this, QStringLiteral("Kelvarin"), tr("There are no Outstanding Invoices"));
        return;
    }
    showReport(doc, wait);
}

void Sales::returnablesReport()
{
    utils->logAction(tr("Outstanding Returnables"), tr("Report"), QString(), '0');
    WaitCursor wait;
    const ReportData::Rows returns = ReportData::outstandingReturns(utils->db());
    if (reportFailed(wait, returns))
        return;
    // Turning sorting off keeps the query order, so the shaded groups of each invoice stay
    // together.
    ReportText doc(tr("Outstanding Returns Report"), 7);
    doc.attr(QStringLiteral("chart"), QStringLiteral("disabled"))
        .attr(QStringLiteral("sorting"), QStringLiteral("false"))
        .column(0, tr("Date"))
        .column(1, tr("Client"))
        .column(2, tr("Account No."))
        .column(3, tr("Phone No."))
        .column(4, tr("Cell No."))
        .column(5, tr("Invoice #"))
        .column(6, tr("Description"));
    // The rows of one invoice share a shade; the shade alternates as the invoice changes.
    qint64 lastInvoice = 0;
    bool shaded = false;
    for (const QVariantList& row : returns.rows) {
        const qint64 invoice = row.at(0).toLongLong();
        // The shade flips before the skip below, so rows dropped for a missing client still count
        // toward the alternation.
        if (invoice != lastInvoice) {
            lastInvoice = invoice;
            shaded = !shaded;
        }
        if (row.at(4).isNull())
            continue; // the client is gone
        doc.item()
            .attr(QStringLiteral("visual"), shaded ? QStringLiteral("0") : QStringLiteral("1"))
            .cell(0, utils->escapeXML(row.at(1).toDate().toString(QStringLiteral("yyyy-MM-dd")), false))
            .cell(1, utils->escapeXML(row.at(4).toString(), false))
            .cell(2, QString::number(row.at(3).toLongLong()))
            .cell(3, utils->escapeXML(row.at(5).toString(), false))
            .cell(4, utils->escapeXML(row.at(6).toString(), false))
            .cell(5, QString::number(invoice));
        // The description comes from the first pair found, 7 and 8 or else 9 and 10: the amount at
        // found and the text at found plus one. When neither pair is present, cell 6 is not
        // written.
        const int found = !row.at(8).isNull() ? 7 : !row.at(10).isNull() ? 9 : -1;
        if (found >= 0)
            doc.cell(6, fixed2(row.at(found).toDouble()) + QLatin1Char(' ') +
                            utils->escapeXML(row.at(found + 1).toString(), false));
    }
    showReport(doc, wait);
}

void Sales::allClientsReport()
{
    // This report writes no entry to the action log.
    WaitCursor wait;
    const ReportData::Rows clients = ReportData::allClients(utils->db());
    if (reportFailed(wait, clients))
        return;
    ReportText doc(tr("All Clients"), 8);
    doc.attr(QStringLiteral("chart"), QStringLiteral("disabled"))
        .column(0, tr("Client"))
        .column(1, tr("Acc. #"))
        .column(2, tr("Identity No."))
        .column(3, tr("Telephone"))
        .column(4, tr("Fax"))
        .column(5, tr("Mobile"))
        .column(6, tr("Shipping Address"))
        .column(7, tr("Postal Address"));
    for (const QVariantList& row : clients.rows) {
        doc.item();
        for (int i = 0; i < 8; ++i) {
            QString text = row.at(i).toString();
            // In the two address columns, matches of newlinePattern become plain line breaks.
            if (i >= 6)
                text.replace(newlinePattern, QStringLiteral("\n"));
            doc.cell(i, utils->escapeXML(text, false));
        }
    }
    showReport(doc, wait);
}

void Sales::newClientsReport()
{
    utils->logAction(tr("New Clients"), tr("Report"), QString(), '0');
    DateDialog dialog(nullptr, nullptr);
    // The chosen date is expanded into the six report months, and those same months head the
    // columns.
    const QList<QDate> months = ReportData::sixMonths(askReportDate(dialog, tr("Report Until"), false));
    WaitCursor wait;
    const ReportData::Rows counts = ReportData::newClients(utils->db(), months);
    if (reportFailed(wait, counts))
        return;
    ReportText doc(tr("New Clients Report"), 7);
    doc.attr(QStringLiteral("chart"), QStringLiteral("enabled")).column(0, tr("Description"));
    doc.monthColumns(months);
    doc.item().cell(0, tr("New Clients"));
    // The first result row holds one count per month, in the order of months.
    for (int i = 0; i < months.size(); ++i)
        doc.cell(i + 1, QString::number(counts.rows.first().at(i).toLongLong()));
    showReport(doc, wait);
}

void Sales::clientPurchasesReport()
{
    utils->logAction(tr("Client Purchases"), tr("Report"), QString(), '0');
    DateDialog dialog(nullptr, nullptr);
    const QDate month = askReportDate(dialog, tr("Report For"), false);
    WaitCursor wait;
    const ReportData::Rows purchases = ReportData::clientPurchases(utils->db(), month);
    if (reportFailed(wait, purchases))
        return;
    ReportText doc(tr("Clients Purchases Report"), 4);
    doc.attr(QStringLiteral("chart"), QStringLiteral("disabled"))
        .column(0, tr("Client"))
        .column(1, tr("Account No."))
        .column(2, tr("Description"))
        .column(3, tr("Quantity"))
        .attr(QStringLiteral("col3align"), QStringLiteral("right"));
    for (const QVariantList& row : purchases.rows) {
        doc.item();
        for (int i = 0; i < 3; ++i)
            doc.cell(i, utils->escapeXML(row.at(i).toString(), false));
        // The summed quantity with its three decimals: the same text on every database.
        doc.cell(3, utils->numStr(row.at(3).toDouble(), 3));
    }
    showReport(doc, wait);
}

void Sales::clientExpenditureReport()
{
    utils->logAction(tr("Client Expenditure"), tr("Report"), QString(), '0');
    DateDialog dialog(nullptr, nullptr);
    const QDate month = askReportDate(dialog, tr("Report For"), false);
    WaitCursor wait;
    const ReportData::Rows spending = ReportData::clientExpenditure(utils->db(), month);
    if (reportFailed(wait, spending))
        return;
    ReportText doc(tr("Clients Expenditure Report"), 3);
    doc.attr(QStringLiteral("chart"), QStringLiteral("disabled"))
        .column(0, tr("Client"))
        .column(1, tr("Account No."))
        .column(2, tr("Expenditure"))
        .attr(QStringLiteral("col2align"), QStringLiteral("right"));
    for (const QVariantList& row : spending.rows) {
        // Clients whose expenditure rounds to zero cents, or below, are left out.
        if (cents(row.at(2)) <= 0)
            continue;
        doc.item()
            .cell(0, utils->escapeXML(row.at(0).toString(), false))
            .cell(1, utils->escapeXML(row.at(1).toString(), false))
            .cell(2, fixed2(row.at(2).toDouble()));
    }
    showReport(doc, wait);
}
