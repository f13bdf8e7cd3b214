// The main window's six-month sales reports and the sales commission report.
#include "mainwindow/Sales.h"

#include "core/DateDialog.h"
#include "core/Utility.h"
#include "posting/WaitCursor.h"
#include "reports/ReportData.h"
#include "reports/ReportText.h"

#include <QHash>
#include <QVector>

#include <array>

namespace {

// A row of a six-month report: its label and the six monthly values (empty: no sales that month).
struct Items {
    QString label;
    QString months[6];
};

// Writes the rows: the label, the six months and an empty seventh cell; `bands` adds the row's band.
void writeItems(ReportText& doc, const Utility& services, const QList<Items>& rows, const QList<int>& bands = {})
{
    for (int r = 0; r < rows.size(); ++r) {
        doc.item().cell(0, services.escapeXML(rows.at(r).label, false));
        for (int i = 0; i < 6; ++i)
            doc.cell(i + 1, services.escapeXML(rows.at(r).months[i], false));
        doc.cell(7, QString());
        if (r < bands.size())
            doc.attr(QStringLiteral("visual"), QString::number(bands.at(r)));
    }
}

// A summed quantity with its three decimals in the held locale: the same text on every database.
QString quantityText(double quantity)
{
    return utils->numStr(quantity, 3);
}

} // namespace

void Sales::merchandiseReport()
{
    utils->logAction(tr("Inventory Performance"), tr("Report"), QString(), '0');
    vendReport(QStringLiteral("Inventory"), true);
}

void Sales::vendReport(const QString& category, bool sum)
{
    DateDialog dialog(nullptr, nullptr);
    const QList<QDate> months = ReportData::sixMonths(askReportDate(dialog, tr("Report Until"), false));
    WaitCursor wait;
    ReportText doc(tr(category.toUtf8().constData()) + tr(" Report"), 7);
    doc.column(0, tr("Description")).monthColumns(months).attr(QStringLiteral("chart"), QStringLiteral("enabled"));

    // One row per description sold in the six months, live and archived lines added up.
    const ReportData::Rows sales = ReportData::monthlySales(utils->db(), category, sum, months);
    if (reportFailed(wait, sales))
        return;
    QList<Items> rows;
    rows.reserve(sales.rows.size());
    for (const QVariantList& row : sales.rows) {
        rows << Items{row.at(0).toString(), {}};
        for (int i = 0; i < 6; ++i)
            if (!row.at(i + 1).isNull())
                rows.last().months[i] = sum ? quantityText(row.at(i + 1).toDouble())
                                            : QString::number(row.at(i + 1).toLongLong());
    }
    writeItems(doc, *utils, rows);
    showReport(doc, wait);
}

void Sales::SpPerformanceReport()
{
    utils->logAction(tr("Sales Personel Performance"), tr("Report"), QString(), '0');
    DateDialog dialog(nullptr, nullptr);
    const QList<QDate> months = ReportData::sixMonths(askReportDate(dialog, tr("Report Until"), false));
    WaitCursor wait;
    ReportText doc(tr("Sales Personel Performance Report"), 7);
    doc.column(0, tr("Description [S/P]"))
        .monthColumns(months)
        .attr(QStringLiteral("chart"), QStringLiteral("enabled"));

    const auto key = [](const QVariant& description, const QVariant& sp) {
        return description.toString().toUpper() + QStringLiteral(" [") + sp.toString().toUpper() + QLatin1Char(']');
    };
    // The pairs sold from the first month up to the first day after the last, that day included.
    const ReportData::Rows labels =
        ReportData::salesPersonLabels(utils->db(), months.first(), months.last().addMonths(1));
    if (reportFailed(wait, labels))
        return;
    // A description and sales person written in other letter cases is one row, whose figures add up;
    // the rows come in the order of their labels, whatever order the database sorts text in.
    QStringList keys;
    for (const QVariantList& label : labels.rows)
        keys << key(label.at(1), label.at(0));
    keys.removeDuplicates();
    keys.sort();
    QList<Items> rows;
    QHash<QString, int> rowOf;
    for (const QString& text : std::as_const(keys)) {
        rowOf.insert(text, int(rows.size()));
        rows << Items{text, {}};
    }
    const ReportData::Rows sales = ReportData::salesPersonMonths(utils->db(), months);
    if (reportFailed(wait, sales))
        return;
    QVector<std::array<double, 6>> sums(rows.size(), std::array<double, 6>{});
    QVector<std::array<bool, 6>> sold(rows.size(), std::array<bool, 6>{});
    for (const QVariantList& row : sales.rows) {
        const int r = rowOf.value(key(row.at(1), row.at(0)), -1);
        if (r < 0)
            continue;
        for (int i = 0; i < 6; ++i)
            if (!row.at(i + 2).isNull()) {
                sums[r][i] += row.at(i + 2).toDouble();
                sold[r][i] = true;
            }
    }
    for (int r = 0; r < rows.size(); ++r)
        for (int i = 0; i < 6; ++i)
            if (sold[r][i])
                rows[r].months[i] = quantityText(sums[r][i]);
    // The rows of one description share a band; the band flips with each new description.
    QList<int> bands;
    int band = 1;
    QString previous = QStringLiteral("no group");
    for (const Items& row : rows) {
        const QString group = row.label.left(row.label.lastIndexOf(QLatin1Char('[')));
        if (group != previous) {
            previous = group;
            band = 1 - band;
        }
        bands << band;
    }
    writeItems(doc, *utils, rows, bands);
    showReport(doc, wait);
}

void Sales::commissionReport()
{
    utils->logAction(tr("Commission"), tr("Report"), QString(), '0');
    DateDialog dialog(nullptr, nullptr);
    const QDate month = askReportDate(dialog, tr("Report For"), false);
    WaitCursor wait;
    ReportText doc(tr("Sales Commission Report"), 3);
    doc.attr(QStringLiteral("chart"), QStringLiteral("disabled"))
        .column(0, tr("Sales Person"))
        .column(1, tr("Total Sales."), QStringLiteral("right"))
        .column(2, tr("Commission"), QStringLiteral("right"));
    // Sales already cashed up, then (red) those not yet.
    for (const bool archive : {true, false}) {
        const ReportData::Rows sales = ReportData::commissions(utils->db(), month, archive);
        if (reportFailed(wait, sales))
            return;
        for (const QVariantList& row : sales.rows)
            doc.item()
                .attr(QStringLiteral("visual"), archive ? QStringLiteral("0") : QStringLiteral("2"))
                .cell(0, utils->escapeXML(row.at(0).toString(), false))
                .cell(1, utils->numStr(row.at(1).toDouble(), 2))
                .cell(2, utils->numStr(row.at(2).toDouble(), 2));
    }
    showReport(doc, wait);
}
