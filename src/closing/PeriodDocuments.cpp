// The documents of the period analysis: per day, per department, per tax and tender.
#include "closing/PeriodDocuments.h"

#include "closing/ChargedTax.h"
#include "closing/ClosingDocument.h"
#include "core/Platform.h"
#include "core/Settings.h"
#include "core/SqlDialect.h"
#include "core/Utility.h"
#include "posting/DocumentText.h"

#include <QHash>
#include <QSqlQuery>

using ClosingDocument::beginItem;
using ClosingDocument::beginTail;
using ClosingDocument::endDocument;
using ClosingDocument::endElement;
using DocumentText::attribute;

namespace {

// A percentage of the whole, or 0 when the whole is 0 instead of dividing by zero; e.g. share(25,
// 200) gives 12.5.
double share(double part, double whole)
{
    return whole != 0 ? 100 * part / whole : 0;
}

// The lines of the invoices and refunds whose journal entry is dated in the period, wherever the
// line and the entry are kept now: `columns` of the line "i", under `condition` besides. Quotes,
// voided invoices and bills not yet posted are no sales; a table opened before midnight belongs to
// the day it was posted.
QString postedLines(const char* columns, const char* condition)
{
    QStringList halves;
    // Builds four SELECTs, one for each pairing of a line table with a journal table, so a line
    // archived apart from its journal entry still counts; all four have the same columns, so UNION
    // ALL joins them and keeps every row.
    for (const char* items : {"InvoiceItem", "InvoiceItemArchive"}) {
        for (const char* journal : {"Journal", "JournalArchive"}) {
            halves << QStringLiteral("SELECT %1 FROM %2 i, %3 j WHERE i.InvoiceNumber=j.MyNumber "
                                     "AND (j.Description='I' OR j.Description='RF') AND %4%5")
                          .arg(QLatin1String(columns), QLatin1String(items), QLatin1String(journal),
                               Sql::dateRange(QStringLiteral("j.MyDate")), QLatin1String(condition));
        }
    }
    return halves.join(QStringLiteral(" UNION ALL "));
}

} // namespace

PeriodDocuments::PeriodDocuments(Utility& services, const QDate& from, const QDate& to)
    : u(services)
    , m_from(from)
    , m_to(to)
{
}

// Every statement reads the days from the start to the end date, both whole: from the start day on
// and before the day after the end.
void PeriodDocuments::bindPeriod(QSqlQuery& query) const
{
    // The end bound is the day after m_to, so a row at 23:59:59 on the last day still falls in;
    // e.g. 1 to 31 March reads from 1 March up to, but not including, 1 April.
    Sql::bindDateRange(query, m_from, m_to.addDays(1));
}

void PeriodDocuments::headStart(QString& doc, const char* type) const
{
    // Starts a new document and throws away whatever doc held; the caller adds its own head
    // attributes and then calls headEnd().
    doc = QStringLiteral("<ondrema>\n  <head\n");
    attribute(doc, "type", QLatin1String(type));
    attribute(doc, "printer", QStringLiteral("Mail"));
    ClosingDocument::logo(doc);
    // The summary shows the period as whole days, from midnight on the first day to the last
    // second of the end day, the same span bindPeriod reads.
    attribute(doc, "summary",
              u.escapeXML(Sql::dateText(m_from) + QStringLiteral(" 00:00:00"), false) + QStringLiteral(" - ") +
                  u.escapeXML(Sql::dateText(m_to) + QStringLiteral(" 23:59:59"), false));
    ClosingDocument::addressLines(doc, u);
}

void PeriodDocuments::headEnd(QString& doc) const
{
    const QDateTime now = Platform::now();
    DocumentText::printStamp(doc, now);
    endElement(doc);
}

// Totals invoices and receipts per day. The rows of both journal tables come sorted by date, so
// each day's rows are next to each other and every change of day closes the item of the day
// before.
bool PeriodDocuments::monthend1(QString& doc)
{
    const QString range = Sql::dateRange(QStringLiteral("MyDate"));
    QSqlQuery q(u.db());
    q.prepare(QStringLiteral("SELECT MyDate, Description, Amount, Rounding FROM Journal WHERE %1 UNION ALL "
                             "SELECT MyDate, Description, Amount, Rounding FROM JournalArchive WHERE %1 "
                             "ORDER BY MyDate")
                  .arg(range));
    bindPeriod(q);
    if (!q.exec()) {
        u.showDBError(q);
        return false;
    }

    // The head is written only after the query has succeeded, so on false doc has not been
    // touched.
    headStart(doc, "monthend1");
    attribute(doc, "date", Platform::today().toString(QStringLiteral("yyyy-MM-dd")));
    attribute(doc, "auto", QStringLiteral("no"));
    headEnd(doc);

    // Starting at the first day of the period gives a period without rows one zero item for that
    // day; if the first row is on a later day, that zero first-day item is written before it. Days
    // with no rows in between get no item.
    QString day = Sql::dateText(m_from);
    int dayCount = 0, periodCount = 0;
    double dayInvoiced = 0, dayReceived = 0, periodInvoiced = 0, periodReceived = 0;
    // Writes the day being summed; "day" is the last two characters of its date text, and a day
    // without invoices averages 0.
    const auto dayItem = [&] {
        beginItem(doc);
        attribute(doc, "day", u.escapeXML(day.right(2), false));
        attribute(doc, "date", u.escapeXML(day, false));
        attribute(doc, "count", QString::number(dayCount));
        attribute(doc, "invtotal", u.numStr(dayInvoiced, 2));
        attribute(doc, "rectotal", u.numStr(dayReceived, 2));
        attribute(doc, "invave", u.numStr(dayCount ? dayInvoiced / dayCount : 0, 2));
        attribute(doc, "recave", u.numStr(dayCount ? dayReceived / dayCount : 0, 2));
        endElement(doc);
    };
    while (q.next()) {
        const QString code = Sql::code(q.value(1));
        // Rows coded "VR", "VI" or "Q" add to nothing and do not move the day on; any other code
        // moves the day on even if it adds nothing.
        if (code == QLatin1String("VR") || code == QLatin1String("VI") || code == QLatin1String("Q"))
            continue;
        const QString rowDay = Sql::dateText(DocumentText::dateTimeOf(q.value(0)).date());
        if (rowDay != day) {
            dayItem();
            periodCount += dayCount;
            periodInvoiced += dayInvoiced;
            periodReceived += dayReceived;
            dayCount = 0;
            dayInvoiced = dayReceived = 0;
            day = rowDay;
        }
        // Rounding comes off every amount; e.g. an Amount of 10.02 with a Rounding of 0.02 counts
        // as 10.00.
        const double amount = q.value(2).toDouble() - q.value(3).toDouble();
        // Codes starting with "R", "RF" among them, sum as received; only codes starting with "I"
        // sum as invoiced and raise the count.
        if (code.startsWith(QLatin1Char('R'))) {
            // Receipts are stored negated.
            dayReceived -= amount;
        } else if (code.startsWith(QLatin1Char('I'))) {
            dayInvoiced += amount;
            ++dayCount;
        }
    }
    // Closes the last day, which no change of day in the loop reaches; with no rows this writes
    // the zero first-day item.
    dayItem();

    // A count of 0 becomes 1, so the averages below never divide by zero.
    const int count = periodCount + dayCount > 0 ? periodCount + dayCount : 1;
    const double invoiced = periodInvoiced + dayInvoiced;
    const double received = periodReceived + dayReceived;
    beginTail(doc);
    attribute(doc, "count", QString::number(count));
    attribute(doc, "invtotal", u.numStr(invoiced, 2));
    attribute(doc, "rectotal", u.numStr(received, 2));
    attribute(doc, "invave", u.numStr(invoiced / count, 2));
    attribute(doc, "recave", u.numStr(received / count, 2));
    endElement(doc);
    endDocument(doc);
    return true;
}

// Interest and the inventory sales of each department, each as a share of the invoiced sales of
// the period. The head is written before the first query, so on false doc holds an unfinished
// document.
bool PeriodDocuments::monthend2(QString& doc)
{
    const QString range = Sql::dateRange(QStringLiteral("MyDate"));
    // The sum of the rows of a statement, or false after its error box.
    const auto total = [&](const QString& sql, double* sum) {
        QSqlQuery q(u.db());
        q.prepare(sql);
        bindPeriod(q);
        if (!q.exec()) {
            u.showDBError(q);
            return false;
        }
        *sum = 0;
        while (q.next())
            *sum += q.value(0).toDouble();
        return true;
    };
    headStart(doc, "monthend2");
    attribute(doc, "Auto", QStringLiteral("no"));
    attribute(doc, "date", Platform::today().toString(QStringLiteral("yyyy-MM-dd")));
    headEnd(doc);

    double sales = 0;
    // Sales are the invoices' amounts less rounding, summed over the one row each journal table
    // gives; a SUM over no rows is null and reads as 0. Interest is kept in m_interest, which
    // monthend3 takes off its net, so monthend3 depends on this having run first on the same
    // object.
    if (!total(QStringLiteral("SELECT SUM(Amount-Rounding) FROM Journal WHERE Description='I' AND %1 UNION ALL "
                              "SELECT SUM(Amount-Rounding) FROM JournalArchive WHERE Description='I' AND %1")
                   .arg(range),
               &sales) ||
        !total(QStringLiteral("SELECT SUM(D30+D60+D90+D120) FROM Interest WHERE %1").arg(range), &m_interest))
        return false;

    beginItem(doc);
    attribute(doc, "description", u.escapeXML(Utility::tr("Interest On Arrears"), false));
    attribute(doc, "value", u.numStr(m_interest, 2));
    // Interest as a percentage of sales; e.g. 50 of interest on 2,000 of sales gives 2.50.
    attribute(doc, "percent", u.numStr(share(m_interest, sales), 2));
    endElement(doc);

    QStringList departments;
    {
        QSqlQuery q(u.db());
        if (!q.exec(QStringLiteral("SELECT Department FROM Departments"))) {
            u.showDBError(q);
            return false;
        }
        while (q.next())
            departments << q.value(0).toString();
    }
    // Lines without a department (none written, or an empty one) come last, under an empty name.
    departments << QStringLiteral("");

    // The inventory lines of the department.
    const QString linesSql = postedLines("i.Price, i.Tax1, i.Tax2, i.Cost",
                                         " AND COALESCE(i.Department,'')=:department AND i.Category='Inventory'");

    double totalValue = 0, totalCost = 0;
    for (const QString& department : std::as_const(departments)) {
        QSqlQuery q(u.db());
        q.prepare(linesSql);
        q.bindValue(QStringLiteral(":department"), department);
        bindPeriod(q);
        // A department whose query fails shows its error and gets no item; the other departments
        // still print and the method still gives true.
        if (!q.exec()) {
            u.showDBError(q);
            continue;
        }
        double value = 0, cost = 0;
        while (q.next()) {
            const double price = q.value(0).toDouble();
            cost += q.value(3).toDouble();
            value += price;
            // When prices are net of tax, each line adds calcTax of its price for each tax whose
            // flag is "Y"; inclusive prices already hold the tax.
            if (!u.taxInclusive) {
                if (Sql::code(q.value(1)) == QLatin1String("Y"))
                    value += u.calcTax(price, u.tax1);
                if (Sql::code(q.value(2)) == QLatin1String("Y"))
                    value += u.calcTax(price, u.tax2);
            }
        }
        beginItem(doc);
        attribute(doc, "description", u.escapeXML(department, false));
        attribute(doc, "value", u.numStr(value, 2));
        attribute(doc, "cost", u.numStr(cost, 2));
        attribute(doc, "percent", u.numStr(share(value, sales), 2));
        // The margin is cost as a share of value; e.g. a cost of 60 on a value of 200 gives 30.00.
        attribute(doc, "margin", u.numStr(share(cost, value), 2));
        endElement(doc);
        totalValue += value;
        totalCost += cost;
    }

    beginTail(doc);
    attribute(doc, "description", u.escapeXML(Utility::tr("Totals"), false));
    attribute(doc, "value", u.numStr(totalValue, 2));
    attribute(doc, "cost", u.numStr(totalCost, 2));
    // The totals row leaves percent empty.
    attribute(doc, "percent", QString());
    attribute(doc, "margin", u.numStr(share(totalCost, totalValue), 2));
    endElement(doc);
    endDocument(doc);
    return true;
}

// Taxable, exempt and tax totals of the sales of the period, then the receipts by tender. The net
// takes off Coupon as discounts, BadDebt as bad debts, and the interest that monthend2 kept.
bool PeriodDocuments::monthend3(QString& doc)
{
    // Every line of the period's invoices and refunds, as "monthend2" and the day end count them, with
    // the tax rates of its invoice; a line whose invoice is gone counts at no tax.
    QSqlQuery lines(u.db());
    // The rows are read once, in order, so forward-only is enough.
    lines.setForwardOnly(true);
    // The four unions become one subquery, so a single join to Invoice serves them all.
    lines.prepare(QStringLiteral("SELECT l.InvoiceNumber, l.Price, l.Tax1, l.Tax2, v.Tax1, v.Tax2 FROM (%1) l "
                                 "LEFT JOIN Invoice v ON v.MyNumber=l.InvoiceNumber")
                      .arg(postedLines("i.InvoiceNumber, i.Price, i.Tax1, i.Tax2", "")));
    bindPeriod(lines);
    if (!lines.exec()) {
        u.showDBError(lines);
        return false;
    }
    // The taxable and exempt sums are the lines' prices; the taxes are those the invoices charged, each
    // worked out on the invoice's own lines and rounded to the cent as the invoice was, so that the
    // period's tax is the sum of its invoices' and reads the same as the day ends that counted them.
    struct Invoice {
        ChargedTax charged;
        double rate1 = 0, rate2 = 0;
    };
    QHash<qint64, Invoice> invoices;
    double taxable1 = 0, taxable2 = 0, exempt = 0, sales = 0;
    while (lines.next()) {
        const double price = lines.value(1).toDouble();
        const QString flag1 = Sql::code(lines.value(2));
        const QString flag2 = Sql::code(lines.value(3));
        // Lines are grouped by invoice number: operator[] adds an empty entry the first time a
        // number is seen, and each line then overwrites the rates with those of the same invoice
        // row.
        Invoice& invoice = invoices[lines.value(0).toLongLong()];
        invoice.charged.add(price, flag1, flag2);
        invoice.rate1 = lines.value(4).toDouble();
        invoice.rate2 = lines.value(5).toDouble();
        sales += price;
        if (flag1 == QLatin1String("Y"))
            taxable1 += price;
        if (flag2 == QLatin1String("Y"))
            taxable2 += price;
        // Only a line with both flags "N" counts as exempt; a line with other flags counts in
        // sales but in neither the taxable nor the exempt sums.
        if (flag1 == QLatin1String("N") && flag2 == QLatin1String("N"))
            exempt += price;
    }
    // Each invoice's taxes become whole cents before they are added, so the sum keeps no
    // floating-point drift; e.g. 0.10 and 0.20 add as 10 + 20 = 30 cents, where doubles give
    // 0.30000000000000004.
    qint64 cents1 = 0, cents2 = 0;
    for (const Invoice& invoice : std::as_const(invoices)) {
        const auto [charged1, charged2] = invoice.charged.taxes(invoice.rate1, invoice.rate2, u.taxInclusive != 0);
        cents1 += qRound64(charged1 * 100);
        cents2 += qRound64(charged2 * 100);
    }
    const double tax1 = double(cents1) / 100;
    const double tax2 = double(cents2) / 100;
    // Sales are line prices; when those are net of tax, the taxes the invoices charged are added
    // to get what was billed.
    if (!u.taxInclusive)
        sales += tax1 + tax2;

    // The receipts of the period by their own date, voided ones left out: the total and each tender.
    const char* const stems[] = {"Cash", "Card", "Cheque", "EFT", "Coupon", "BadDebt"};
    // One SUM per tender, in the same order as stems and labels, so column i + 1 is tender i and
    // column 0 is the total of all of them.
    QStringList sums;
    for (const char* stem : stems)
        sums << QStringLiteral("SUM(r.%1Amount)").arg(QLatin1String(stem));
    // The second placeholder is filled with a literal "%1", which the later arg() replaces with
    // each journal table; the receipt's own date picks the period.
    const QString receiptsSql =
        QStringLiteral("SELECT SUM(r.CashAmount+r.CardAmount+r.ChequeAmount+r.EFTAmount+r.CouponAmount+"
                       "r.BadDebtAmount), %1 FROM Receipt r, %2 j WHERE j.MyNumber=r.MyNumber AND "
                       "j.Description='R' AND %3")
            .arg(sums.join(QLatin1Char(',')), QStringLiteral("%1"), Sql::dateRange(QStringLiteral("r.MyDate")));
    QSqlQuery receipts(u.db());
    // Each half gives one row, so the loop below adds the sums of Journal and JournalArchive
    // together.
    receipts.prepare(receiptsSql.arg(QStringLiteral("Journal")) + QStringLiteral(" UNION ALL ") +
                     receiptsSql.arg(QStringLiteral("JournalArchive")));
    bindPeriod(receipts);
    if (!receipts.exec()) {
        u.showDBError(receipts);
        return false;
    }
    double received = 0;
    // Same order as stems: index 4 is Coupon and index 5 is BadDebt.
    double tenders[6] = {0, 0, 0, 0, 0, 0};
    while (receipts.next()) {
        received += receipts.value(0).toDouble();
        for (int i = 0; i < 6; ++i)
            tenders[i] += receipts.value(i + 1).toDouble();
    }

    headStart(doc, "monthend3");
    attribute(doc, "tax1name", u.escapeXML(u.tax1Name, false));
    attribute(doc, "tax2name", u.escapeXML(u.tax2Name, false));
    attribute(doc, "date", Platform::today().toString(QStringLiteral("yyyy-MM-dd")));
    attribute(doc, "invtax1total", u.numStr(taxable1, 2));
    attribute(doc, "invtax2total", u.numStr(taxable2, 2));
    attribute(doc, "invexmtotal", u.numStr(exempt, 2));
    attribute(doc, "tax1total", u.numStr(tax1, 2));
    attribute(doc, "tax2total", u.numStr(tax2, 2));
    attribute(doc, "total", u.numStr(sales, 2));
    attribute(doc, "Auto", QStringLiteral("no"));
    headEnd(doc);

    // With this setting on, the fourth tender is labelled "On Acc" instead of "EFT"; only the
    // label changes.
    const bool semper = Settings::flag(QStringLiteral("/Global/Semper/Enabled"), false);
    const QString labels[6] = {Utility::tr("Cash"),   Utility::tr("C/Card"),
                               Utility::tr("Cheque"), semper ? Utility::tr("On Acc") : Utility::tr("EFT"),
                               Utility::tr("Coupon"), Utility::tr("Bad Debit")};
    double discounts = 0, badDebts = 0;
    // A tender with a zero sum gets no item; percent is each tender's share of all that was
    // received.
    for (int i = 0; i < 6; ++i) {
        if (tenders[i] == 0)
            continue;
        beginItem(doc);
        attribute(doc, "description", u.escapeXML(labels[i], false));
        attribute(doc, "value", u.numStr(tenders[i], 2));
        attribute(doc, "percent", u.numStr(share(tenders[i], received), 2));
        endElement(doc);
        if (i == 4)
            discounts += tenders[i];
        else if (i == 5)
            badDebts += tenders[i];
    }

    // e.g. 1,000 received, less coupons of 20, bad debts of 30 and interest of 50, gives a net of
    // 900; with taxes of 100 and 0, income is 800.
    const double net = received - discounts - badDebts - m_interest;
    beginTail(doc);
    attribute(doc, "rectotal", u.numStr(received, 2));
    attribute(doc, "disctotal", u.numStr(discounts, 2));
    attribute(doc, "badtotal", u.numStr(badDebts, 2));
    attribute(doc, "inttotal", u.numStr(m_interest, 2));
    attribute(doc, "total", u.numStr(net, 2));
    attribute(doc, "income", u.numStr(net - tax1 - tax2, 2));
    attribute(doc, "tax1total", u.numStr(tax1, 2));
    attribute(doc, "tax2total", u.numStr(tax2, 2));
    attribute(doc, "tax1name", u.escapeXML(u.tax1Name, false));
    attribute(doc, "tax2name", u.escapeXML(u.tax2Name, false));
    endElement(doc);
    endDocument(doc);
    return true;
}
