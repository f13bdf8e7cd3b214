// The main window's price list and stock reports.
#include "mainwindow/Sales.h"

#include "core/DateDialog.h"
#include "core/Utility.h"
#include "posting/WaitCursor.h"
#include "reports/ReportData.h"
#include "reports/ReportText.h"

#include <QComboBox>
#include <cmath>

void Sales::priceList()
{
    WaitCursor wait;
    const ReportData::Rows departments = ReportData::departments(utils->db());
    if (reportFailed(wait, departments))
        return;
    // One price column per tier the till offers; column k shows the k-th stored price.
    const int tiers = qBound(1, comboBox20->count(), 3);
    // The report has one description column plus one column per tier, with the tier count held
    // between 1 and 3. For example, an empty combo box gives 2 columns, and a box of five entries
    // gives 4.
    ReportText doc(tr("Price List"), tiers + 1);
    doc.attr(QStringLiteral("chart"), QStringLiteral("disabled"))
        .attr(QStringLiteral("sorting"), QStringLiteral("false"))
        .column(0, tr("Description"));
    for (int k = 1; k <= tiers; ++k)
        doc.column(k, utils->escapeXML(comboBox20->itemText(k - 1), false), QStringLiteral("right"));

    // Each department becomes a heading row: its name, empty price cells and a "visual" value of
    // 129. Its items and compositions follow it, and those rows carry a "visual" value of 0.
    for (const QVariantList& department : departments.rows) {
        const QString name = department.at(0).toString();
        doc.item().cell(0, utils->escapeXML(name, false));
        for (int k = 1; k <= tiers; ++k)
            doc.cell(k, QString());
        doc.attr(QStringLiteral("visual"), QStringLiteral("129"));

        // One query runs per department, by name. If any of them fails, the method returns before
        // showReport, so no partial report appears.
        const ReportData::Rows items = ReportData::departmentItems(utils->db(), name);
        if (reportFailed(wait, items))
            return;
        for (const QVariantList& item : items.rows) {
            doc.item().cell(0, utils->escapeXML(item.at(0).toString(), false));
            for (int k = 1; k <= tiers; ++k)
                doc.cell(k, utils->numStr(item.at(k).toDouble(), 2));
            doc.attr(QStringLiteral("visual"), QStringLiteral("0"));
        }

        // A composition costs, per tier, each content's price times its quantity less its discount.
        const ReportData::Rows contents = ReportData::departmentCompositions(utils->db(), name);
        if (reportFailed(wait, contents))
            return;
        // This loop assumes the rows of one composition are adjacent, keyed by column 0. The inner
        // loop moves `i` past the whole run, so the outer loop has no increment of its own. A
        // composition whose rows were split would be listed twice.
        for (int i = 0; i < contents.rows.size();) {
            const QVariantList& first = contents.rows.at(i);
            // All three tiers are summed even when fewer columns are shown. Columns 4 to 6 of each
            // content row are read as the tier prices.
            double sums[3] = {0, 0, 0};
            for (; i < contents.rows.size() && contents.rows.at(i).at(0) == first.at(0); ++i) {
                const QVariantList& content = contents.rows.at(i);
                const double quantity = content.at(2).toDouble(), discount = content.at(3).toDouble();
                for (int k = 0; k < 3; ++k) {
                    // For example, a tier price of 10 with quantity 3 and discount 15 gives a line
                    // of 30. It adds 30 - 4.5 = 25.5 to that tier's sum.
                    const double line = content.at(4 + k).toDouble() * quantity;
                    sums[k] += line - line * discount / 100;
                }
            }
            // The composition's name comes from column 1 of its first row.
            doc.item().cell(0, utils->escapeXML(first.at(1).toString(), false));
            for (int k = 1; k <= tiers; ++k)
                doc.cell(k, utils->numStr(sums[k - 1], 2));
            doc.attr(QStringLiteral("visual"), QStringLiteral("0"));
        }
    }
    showReport(doc, wait, true);
}

// The action is logged, then a six-column report is filled row by row while the stock query runs.
void Sales::stockLevelReport()
{
    utils->logAction(tr("Stock Levels"), tr("Report"), QString(), '0');
    WaitCursor wait;
    ReportText doc(tr(" Stock Levels Report"), 6);
    const QString right = QStringLiteral("right");
    doc.attr(QStringLiteral("chart"), QStringLiteral("false"))
        .column(0, tr("Code"))
        .column(1, tr("Description"))
        .column(2, tr("UOM"))
        .column(3, tr("Quantity"), right)
        .column(4, tr("On Order"), right)
        .column(5, tr("Hand Count"), right);
    // A catalogue can hold 100,000 items: each row goes into the report as it is read.
    const ReportData::Rows items = ReportData::stockLevels(utils->db(), [this, &doc](const QSqlQuery& row) {
        // Row columns 3, 4 and 5 hold the quantity, the re-order level and the quantity on order.
        const double quantity = row.value(3).toDouble(), reOrder = row.value(4).toDouble(),
                     onOrder = row.value(5).toDouble();
        // The Hand Count cell is left empty. For example, with quantity 4, 3 on order and re-order
        // 5, the row gets visual 1 (5 < 7 but 5 >= 4). The same row with nothing on order gets 2.
        // Above both limits, no visual attribute is set.
        doc.item()
            .cell(0, utils->escapeXML(row.value(0).toString(), false))
            .cell(1, utils->escapeXML(row.value(1).toString(), false))
            .cell(2, utils->escapeXML(row.value(2).toString(), false))
            .cell(3, utils->numStr(quantity, 2))
            .cell(4, utils->numStr(onOrder, 2))
            .cell(5, QString());
        // Red: at or below the re-order level even with what is on order; grey: only the stock is.
        if (reOrder >= quantity + onOrder)
            doc.attr(QStringLiteral("visual"), QStringLiteral("2"));
        else if (reOrder >= quantity)
            doc.attr(QStringLiteral("visual"), QStringLiteral("1"));
    });
    // Only the outcome is checked here, because the rows have already gone into `doc` through the
    // callback.
    if (reportFailed(wait, items))
        return;
    showReport(doc, wait);
}

// Asks for a day, then lists that day's stock sales in five columns, with the last three
// right-aligned through the col attributes.
void Sales::dailySalesReport()
{
    utils->logAction(tr("Daily Stock Sales"), tr("Report"), QString(), '0');
    DateDialog dialog(nullptr, nullptr);
    const QDate day = askReportDate(dialog, tr("Stock Sales for .."), true);
    WaitCursor wait;
    // The title carries the chosen day as year-month-day digits.
    ReportText doc(tr("Stock Sales Report %1").arg(day.toString(QStringLiteral("yyyy-MM-dd"))), 5);
    const QString right = QStringLiteral("right");
    doc.attr(QStringLiteral("chart"), QStringLiteral("disabled"))
        .attr(QStringLiteral("export"), QStringLiteral("enabled"))
        .column(0, tr("Code"))
        .column(1, tr("Description"))
        .column(2, tr("Quantity"))
        .column(3, tr("Cost"))
        .column(4, tr("Sales"))
        .attr(QStringLiteral("col2align"), right)
        .attr(QStringLiteral("col3align"), right)
        .attr(QStringLiteral("col4align"), right);
    const ReportData::Rows sales = ReportData::stockSales(utils->db(), day);
    if (reportFailed(wait, sales))
        return;
    for (const QVariantList& row : sales.rows) {
        const double quantity = row.at(2).toDouble();
        // A quantity within 1e-9 of a whole number prints as an integer. For example, 2.0000000001
        // shows as 2, while 2.5 goes through numStr with three decimals.
        const bool whole = std::abs(quantity - double(qRound64(quantity))) < 1e-9;
        doc.item()
            .cell(0, utils->escapeXML(row.at(0).toString(), false))
            .cell(1, utils->escapeXML(row.at(1).toString(), false))
            .cell(2, whole ? QString::number(qRound64(quantity)) : utils->numStr(quantity, 3))
            .cell(3, utils->numStr(row.at(3).toDouble(), 2))
            .cell(4, utils->numStr(row.at(4).toDouble(), 2));
    }
    showReport(doc, wait);
}
