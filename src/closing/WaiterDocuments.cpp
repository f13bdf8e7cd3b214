// The waiter cash-up: its questions and its four documents.
#include "closing/WaiterDocuments.h"

#include "closing/ClosingDocument.h"
#include "core/Platform.h"
#include "core/SqlDialect.h"
#include "core/Utility.h"
#include "posting/DocumentText.h"

#include <QSqlQuery>

#include <algorithm>

using ClosingDocument::beginItem;
using ClosingDocument::beginTail;
using ClosingDocument::endDocument;
using ClosingDocument::endElement;
using DocumentText::attribute;

namespace {

// The same statement over the live Journal and its archive, the live rows first; `sql` names the
// journal table "%1" and ends with the marker column of its half ("%2").
QString bothJournals(const QString& sql, const char* orderBy)
{
    // Each half fills "%1" with its table and "%2" with its marker, 0 for the live half and 1 for
    // the archive. Callers pass the marker's column first in `orderBy`, so every live row comes
    // before every archived one, and the next column sorts rows within each half.
    return sql.arg(QStringLiteral("Journal"), QStringLiteral("0")) + QStringLiteral(" UNION ALL ") +
           sql.arg(QStringLiteral("JournalArchive"), QStringLiteral("1")) + QStringLiteral(" ORDER BY ") +
           QLatin1String(orderBy);
}

// What one receipt leaves with the waiter. Its stored cash is what stayed in the drawer: change, a
// refund and a tip paid out in cash are taken off it. A tip on a receipt that gave no cash back
// came with the cash. On one that paid out more cash than it took, the tip came on another tender
// and was paid out of the cash: it is an other tip, which the cash due takes off, so the cash keeps
// the rest of what was paid out. The cash less the other tips is then the stored cash.
struct CashShare {
    // `cash` goes to the waiter's cash total, while `cashTip` and `otherTip` go to the two tip
    // totals. The cash due is cash less otherTip.
    double cash, cashTip, otherTip;
};

// Worked example: stored cash 20 with a tip of 5 gives cash 20 and a cash tip of 5. Stored cash -3
// with a tip of 5 gives cash 2 and an other tip of 5, and 2 less 5 is the stored -3 again. A
// stored cash of exactly 0 takes the first branch.
CashShare cashShare(double storedCash, double tip)
{
    if (storedCash >= 0)
        return {storedCash, tip, 0};
    return {storedCash + tip, 0, tip};
}

} // namespace

// The constructor only keeps the services, the day and the waiter; nothing is read until a
// question or builder runs, and `u` must outlive the object.
WaiterDocuments::WaiterDocuments(Utility& services, const QDate& day, const QString& waiter)
    : u(services)
    , m_day(day)
    , m_waiter(waiter)
{
}

bool WaiterDocuments::waitersOf(Utility& services, const QDate& day, QStringList* waiters)
{
    // The waiters of the invoices and receipts posted that day, live or archived: a table opened
    // before midnight and paid after it belongs to the day it was posted, as in the documents.
    QString sql;
    // There are two halves of two selects each, joined by UNION ALL, so a waiter comes back once
    // per posted invoice or receipt until the duplicates are dropped below.
    for (const char* journal : {"Journal", "JournalArchive"}) {
        if (!sql.isEmpty())
            sql += QStringLiteral(" UNION ALL ");
        sql += QStringLiteral("SELECT v.Waiter FROM %1 j JOIN Invoice v ON v.MyNumber=j.MyNumber "
                              "WHERE j.Description='I' AND %2 UNION ALL "
                              "SELECT r.Waiter FROM %1 j JOIN Receipt r ON r.MyNumber=j.MyNumber "
                              "WHERE j.Description='R' AND %2")
                   .arg(QLatin1String(journal), Sql::dateRange(QStringLiteral("j.MyDate")));
    }
    QSqlQuery q(services.db());
    q.setForwardOnly(true);
    q.prepare(sql);
    // Every one-day query here binds the day and the following day as the bounds of
    // Sql::dateRange's placeholders.
    Sql::bindDateRange(q, day, day.addDays(1));
    if (!q.exec())
        return !services.showDBError(q);
    // Names that differ only in case are different waiters, whatever the database's collation.
    QStringList found;
    while (q.next())
        found << q.value(0).toString();
    // Duplicates are removed here rather than with DISTINCT so that QString's exact comparison
    // decides: "Ann" and "ann" both stay.
    found.removeDuplicates();
    // The sort compares UTF-16 code units, so any upper-case initial comes before any lower-case
    // one: "Zed" sorts before "ann".
    std::sort(found.begin(), found.end());
    *waiters << found;
    return true;
}

bool WaiterDocuments::pendingBills(bool* pending)
{
    // Only the live Invoice table is asked. A pending invoice of the waiter dated that day makes
    // next() true; on a failed query `pending` is left as the caller set it.
    QSqlQuery q(u.db());
    q.prepare(QStringLiteral("SELECT Waiter FROM Invoice WHERE Status='P' AND Waiter=:waiter AND %1")
                  .arg(Sql::dateRange(QStringLiteral("MyDate"))));
    q.bindValue(QStringLiteral(":waiter"), m_waiter);
    Sql::bindDateRange(q, m_day, m_day.addDays(1));
    if (!q.exec())
        return !u.showDBError(q);
    *pending = q.next();
    return true;
}

bool WaiterDocuments::unpaidInvoices(QString* lines)
{
    QSqlQuery q(u.db());
    // This finds the waiter's invoices posted that day in the live Journal whose CrossRef is still
    // 0, meaning no receipt is tied to them; the archive is not searched.
    q.prepare(QStringLiteral("SELECT c.Name, j.MyNumber, j.Amount FROM Journal j, Clients c, Invoice v "
                             "WHERE j.AccountNumber=c.AccountNumber AND %1 AND j.Description='I' "
                             "AND v.MyNumber=j.MyNumber AND j.CrossRef=0 AND v.Waiter=:waiter "
                             "GROUP BY c.Name, j.MyNumber, j.Amount ORDER BY 2")
                  .arg(Sql::dateRange(QStringLiteral("j.MyDate"))));
    q.bindValue(QStringLiteral(":waiter"), m_waiter);
    Sql::bindDateRange(q, m_day, m_day.addDays(1));
    if (!q.exec())
        return !u.showDBError(q);
    // Each row adds one line ending in <br> to the caller's text, in invoice-number order. No rows
    // leave `lines` unchanged, which the caller reads as nothing unpaid.
    while (q.next())
        *lines += Utility::tr("Invoice") + QLatin1Char(' ') + QString::number(q.value(1).toLongLong()) +
                  QLatin1Char(' ') + q.value(0).toString() + QLatin1Char(' ') + Utility::tr("Amount") +
                  QLatin1Char(' ') + u.numStr(q.value(2).toDouble(), 2) + QStringLiteral("<br>");
    return true;
}

void WaiterDocuments::head(QString& doc, const char* type) const
{
    // `doc` is assigned rather than appended to, so each builder starts from an empty document.
    // The summary carries the cash-up day and the date carries the day the document is made; both
    // come from one clock read.
    const QDateTime now = Platform::now();
    doc = QStringLiteral("<ondrema>\n  <head\n");
    attribute(doc, "type", QLatin1String(type));
    attribute(doc, "printer", QStringLiteral("Mail"));
    attribute(doc, "summary", u.escapeXML(m_day.toString(Qt::TextDate), false));
    attribute(doc, "date", now.date().toString(Qt::TextDate));
    attribute(doc, "auto", QStringLiteral("nocancel"));
    attribute(doc, "waiter", u.escapeXML(m_waiter, false));
    DocumentText::printStamp(doc, now);
    endElement(doc);
}

bool WaiterDocuments::waiter1(QString& doc)
{
    QSqlQuery q(u.db());
    // Column 4 is the half's marker, so rows come live first, then archived, each half in
    // invoice-number order.
    q.prepare(bothJournals(QStringLiteral("SELECT c.Name, j.MyNumber, j.Amount, %2 FROM %1 j, Clients c, Invoice v "
                                          "WHERE j.AccountNumber=c.AccountNumber AND ") +
                               Sql::dateRange(QStringLiteral("j.MyDate")) +
                               QStringLiteral(" AND j.Description='I' AND v.MyNumber=j.MyNumber "
                                              "AND v.Waiter=:waiter GROUP BY c.Name, j.MyNumber, j.Amount"),
                           "4, 2"));
    q.bindValue(QStringLiteral(":waiter"), m_waiter);
    Sql::bindDateRange(q, m_day, m_day.addDays(1));
    if (!q.exec()) {
        u.showDBError(q);
        return false;
    }
    head(doc, "waiter1");
    while (q.next()) {
        const double amount = q.value(2).toDouble();
        // The count and total are added to and never reset, and waiter3 reads them; a second call
        // on the same object would count its invoices twice.
        ++m_invoiceCount;
        m_invoiced += amount;
        beginItem(doc);
        attribute(doc, "no", QString::number(q.value(1).toLongLong()));
        attribute(doc, "client", u.escapeXML(q.value(0).toString(), false));
        attribute(doc, "amount", u.numStr(amount, 2));
        endElement(doc);
    }
    beginTail(doc);
    attribute(doc, "total", u.numStr(m_invoiced, 2));
    endElement(doc);
    endDocument(doc);
    return true;
}

bool WaiterDocuments::waiter2(QString& doc)
{
    // The loop relies on this column order: cash at 3, cheque 4, card 5, EFT 6, coupon 7, bad debt
    // 8 and tip 9.
    const QLatin1String tenders("r.CashAmount, r.ChequeAmount, r.CardAmount, r.EFTAmount, r.CouponAmount, "
                                "r.BadDebtAmount, r.TipAmount");
    QSqlQuery q(u.db());
    // Filling "%1" and "%2" with themselves keeps them for bothJournals, while the tenders fill
    // "%3" and the date range fills "%4". The marker lands at column 11, so "11, 2" sorts live
    // rows before archived ones, each by receipt number.
    q.prepare(bothJournals(QStringLiteral("SELECT c.Name, j.MyNumber, j.Amount, %3, %2 FROM %1 j, Clients c, "
                                          "Receipt r WHERE j.AccountNumber=c.AccountNumber AND %4 "
                                          "AND j.Description='R' AND r.MyNumber=j.MyNumber AND r.Waiter=:waiter "
                                          "GROUP BY c.Name, j.MyNumber, j.Amount, %3")
                               .arg(QStringLiteral("%1"), QStringLiteral("%2"), tenders,
                                    Sql::dateRange(QStringLiteral("j.MyDate"))),
                           "11, 2"));
    q.bindValue(QStringLiteral(":waiter"), m_waiter);
    Sql::bindDateRange(q, m_day, m_day.addDays(1));
    if (!q.exec()) {
        u.showDBError(q);
        return false;
    }
    head(doc, "waiter2");
    while (q.next()) {
        ++m_receiptCount;
        // The journal amount of a receipt is taken negated, so an amount of -50 adds 50 to the
        // total received; the item shows it negated the same way.
        m_received -= q.value(2).toDouble();
        const CashShare share = cashShare(q.value(3).toDouble(), q.value(9).toDouble());
        m_cash += share.cash;
        // Columns 4 to 8, cheque through bad debt, make up the other tenders; the tip at column 9
        // is left to cashShare.
        for (int i = 4; i <= 8; ++i)
            m_other += q.value(i).toDouble();
        m_cashTips += share.cashTip;
        m_otherTips += share.otherTip;
        beginItem(doc);
        attribute(doc, "no", QString::number(q.value(1).toLongLong()));
        attribute(doc, "client", u.escapeXML(q.value(0).toString(), false));
        attribute(doc, "amount", u.numStr(-q.value(2).toDouble(), 2));
        endElement(doc);
    }
    beginTail(doc);
    attribute(doc, "total", u.numStr(m_received, 2));
    endElement(doc);
    endDocument(doc);
    return true;
}

void WaiterDocuments::waiter3(QString& doc)
{
    head(doc, "waiter3");
    // The summary builds only from the totals waiter1 and waiter2 left and reads no database,
    // which is why it returns nothing.
    const double tips = m_cashTips + m_otherTips;
    beginItem(doc);
    attribute(doc, "cash", u.numStr(m_cash, 2));
    attribute(doc, "other", u.numStr(m_other, 2));
    attribute(doc, "cashtip", u.numStr(m_cashTips, 2));
    attribute(doc, "othertip", u.numStr(m_otherTips, 2));
    // Due is the cash less the tips taken on other tenders and paid out of it: cash of 100 with
    // other tips of 5 leaves 95 due.
    attribute(doc, "due", u.numStr(m_cash - m_otherTips, 2));
    attribute(doc, "totaltips", u.numStr(tips, 2));
    attribute(doc, "totalinv", u.numStr(m_invoiced, 2));
    attribute(doc, "totalrec", u.numStr(m_received, 2));
    // Tips are shown as a percentage of receipts: 12 on 240 received gives 5.00, and with nothing
    // received it is 0 instead of a division by zero.
    attribute(doc, "performance", u.numStr(m_received != 0 ? tips * 100 / m_received : 0, 2));
    attribute(doc, "numinv", QString::number(m_invoiceCount));
    attribute(doc, "numrec", QString::number(m_receiptCount));
    endElement(doc);
    beginTail(doc);
    attribute(doc, "total", u.numStr(m_received, 2));
    endElement(doc);
    endDocument(doc);
}

bool WaiterDocuments::waiter4(QString& doc)
{
    // One item per receipt, with the waiter's invoices it paid summed.
    const QLatin1String receipt("r.MyNumber, r.Waiter, r.CashAmount, r.ChequeAmount, r.CardAmount, r.EFTAmount, "
                                "r.CouponAmount, r.BadDebtAmount, r.TipAmount");
    QSqlQuery q(u.db());
    // The query keeps this waiter's invoices dated that day whose CrossRef names a receipt taken
    // by a different waiter, summed per receipt; MIN picks one client name when the summed
    // invoices belong to several clients. Columns: 0 receipt number, 1 its waiter, 2 to 8 the
    // tenders with the tip at 8, 9 the name, 10 the sum, and 11 the marker, which is column 12 in
    // "12, 1".
    q.prepare(bothJournals(QStringLiteral("SELECT %3, MIN(c.Name), SUM(j.Amount), %2 FROM Receipt r, %1 j, "
                                          "Invoice v, Clients c WHERE c.AccountNumber=v.AccountNumber AND %4 "
                                          "AND j.CrossRef=r.MyNumber AND j.Description='I' "
                                          "AND j.MyNumber=v.MyNumber AND r.Waiter<>v.Waiter AND v.Waiter=:waiter "
                                          "GROUP BY %3")
                               .arg(QStringLiteral("%1"), QStringLiteral("%2"), receipt,
                                    Sql::dateRange(QStringLiteral("j.MyDate"))),
                           "12, 1"));
    q.bindValue(QStringLiteral(":waiter"), m_waiter);
    Sql::bindDateRange(q, m_day, m_day.addDays(1));
    if (!q.exec()) {
        u.showDBError(q);
        return false;
    }
    head(doc, "waiter4");
    double cashSum = 0, otherSum = 0, cashTipSum = 0, otherTipSum = 0;
    while (q.next()) {
        // The cash and tips are the whole receipt's, taken from its tender columns, not a share
        // for this waiter's invoices; only `amount` is limited to those invoices.
        const auto [cash, cashTip, otherTip] = cashShare(q.value(2).toDouble(), q.value(8).toDouble());
        double other = 0;
        for (int i = 3; i <= 7; ++i)
            other += q.value(i).toDouble();
        cashSum += cash;
        otherSum += other;
        cashTipSum += cashTip;
        otherTipSum += otherTip;
        beginItem(doc);
        attribute(doc, "no", QString::number(q.value(0).toLongLong()));
        attribute(doc, "client", u.escapeXML(q.value(9).toString(), false));
        attribute(doc, "amount", u.numStr(q.value(10).toDouble(), 2));
        attribute(doc, "waiter", u.escapeXML(q.value(1).toString(), false));
        attribute(doc, "cash", u.numStr(cash, 2));
        attribute(doc, "cashtip", u.numStr(cashTip, 2));
        attribute(doc, "other", u.numStr(other, 2));
        attribute(doc, "othertip", u.numStr(otherTip, 2));
        endElement(doc);
    }
    beginTail(doc);
    attribute(doc, "cash", u.numStr(cashSum, 2));
    attribute(doc, "other", u.numStr(otherSum, 2));
    attribute(doc, "cashtip", u.numStr(cashTipSum, 2));
    attribute(doc, "othertip", u.numStr(otherTipSum, 2));
    // The tail's due follows waiter3's rule over these receipts: their cash less their other tips.
    attribute(doc, "due", u.numStr(cashSum - otherTipSum, 2));
    attribute(doc, "totaltips", u.numStr(cashTipSum + otherTipSum, 2));
    endElement(doc);
    endDocument(doc);
    return true;
}
