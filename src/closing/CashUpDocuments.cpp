// The cash-up documents, for the day-end run and the re-print of a past date.
#include "closing/CashUpDocuments.h"

#include "closing/ClosingDocument.h"

#include "core/Money.h"
#include "core/Platform.h"
#include "core/Settings.h"
#include "core/SqlDialect.h"
#include "core/Utility.h"
#include "posting/DocumentText.h"

#include <QHash>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>
#include <cmath>

namespace {

// Journal codes that no cash-up figure counts: quotes and voided invoices and receipts.
const QLatin1String kNotCounted("('Q','VR','VI')");

bool isNotCounted(const QString& code)
{
    return code == QLatin1String("Q") || code == QLatin1String("VR") || code == QLatin1String("VI");
}

// The codes of the sales a cash-up counts: invoices and refunds.
bool isSale(const QString& code)
{
    return code == QLatin1String("I") || code == QLatin1String("RF");
}

// A sum as the documents take it: six decimals in the plain number form.
double sixDecimals(double value)
{
    return QString::number(value, 'f', 6).toDouble();
}

} // namespace

using ClosingDocument::beginItem;
using ClosingDocument::endElement;

CashUpDocuments::CashUpDocuments(Utility& services)
    : u(services)
    , m_byDate(false)
{
}

CashUpDocuments::CashUpDocuments(Utility& services, const QDate& date)
    : u(services)
    , m_byDate(true)
    , m_date(date)
{
}

// The Journal rows a document reads, as a derived table "j": the rows no cash-up has marked, or
// the rows of the date in the Journal and its archive.
QString CashUpDocuments::journalSource() const
{
    const QLatin1String columns("AccountNumber,Description,MyDate,Amount,MyNumber,Rounding,Id");
    if (!m_byDate && receiptsHeld)
        return QStringLiteral("(SELECT %1 FROM Journal WHERE Status<>'P' AND (Description<>'R' OR Status='H')) j")
            .arg(columns);
    if (!m_byDate)
        return QStringLiteral("(SELECT %1 FROM Journal WHERE Status<>'P') j").arg(columns);
    return QStringLiteral("(SELECT %1 FROM Journal WHERE %2 UNION ALL SELECT %1 FROM JournalArchive WHERE %2) j")
        .arg(columns, Sql::dateRange(QStringLiteral("MyDate")));
}

// Prepares `sql`, binds the re-print's dates and runs it. False when either step failed: the query's
// error is the one that stopped it (an unprepared statement is not run).
bool CashUpDocuments::run(QSqlQuery& query, const QString& sql) const
{
    if (!query.prepare(sql))
        return false;
    bindDates(query);
    return query.exec();
}

void CashUpDocuments::failed(const QSqlQuery& query) const
{
    if (!failure) {
        u.showDBError(query);
        return;
    }
    if (failure->type() == QSqlError::NoError)
        *failure = query.lastError();
}

void CashUpDocuments::bindDates(QSqlQuery& query) const
{
    if (m_byDate)
        Sql::bindDateRange(query, m_date, m_date.addDays(1));
}

void CashUpDocuments::head(QString& doc, const char* type, bool taxNames) const
{
    const QDateTime now = Platform::now();
    const QString day = u.escapeXML(m_date.toString(Qt::TextDate), false);
    const bool reprint = m_byDate;
    const bool last = qstrcmp(type, "cashup5") == 0;

    doc = QStringLiteral("<ondrema>\n  <head\n");
    DocumentText::attribute(doc, "type", QLatin1String(type));
    DocumentText::attribute(doc, "printer", QStringLiteral("Mail"));
    ClosingDocument::logo(doc);
    if (reprint && !last) {
        // The re-print shows the day it is about in the summary and the day it was made in the date.
        DocumentText::attribute(doc, "summary", day);
        DocumentText::attribute(doc, "date", Platform::today().toString(Qt::TextDate));
    } else {
        DocumentText::attribute(doc, "date", day);
        DocumentText::attribute(doc, "summary", day);
    }
    ClosingDocument::addressLines(doc, u);
    if (taxNames) {
        DocumentText::attribute(doc, "tax1name", u.escapeXML(u.tax1Name, false));
        DocumentText::attribute(doc, "tax2name", u.escapeXML(u.tax2Name, false));
    }
    DocumentText::attribute(doc, "auto", reprint ? QStringLiteral("no") : QStringLiteral("nocancel"));
    DocumentText::printStamp(doc, now);
    endElement(doc);
}

// The client names of the accounts that `accountsSql` (a SELECT of account numbers) gives.
bool CashUpDocuments::namesOf(const QString& accountsSql, QMap<qint64, QString>* names)
{
    QSqlQuery q(u.db());
    if (!run(q, QStringLiteral("SELECT AccountNumber, Name FROM Clients WHERE AccountNumber IN (") + accountsSql +
                    QLatin1Char(')'))) {
        failed(q);
        return false;
    }
    while (q.next())
        names->insert(q.value(0).toLongLong(), q.value(1).toString());
    return true;
}

// "CASH" for an account whose number is negative, else the client's name (empty when there is none).
QString CashUpDocuments::clientName(const QMap<qint64, QString>& names, const QVariant& account, bool translated) const
{
    if (account.toString().startsWith(QLatin1Char('-')))
        return translated ? Utility::tr("CASH") : QStringLiteral("CASH");
    return names.value(account.toLongLong());
}

// The Journal rows of the run, read once: what no cash-up has marked, or the rows of the date.
bool CashUpDocuments::readJournal()
{
    if (m_journalRead)
        return true;
    QSqlQuery q(u.db());
    q.setForwardOnly(true);
    if (!run(q, QStringLiteral("SELECT AccountNumber,Description,MyDate,Amount,MyNumber,Rounding,Id FROM ") +
                    journalSource())) {
        failed(q);
        return false;
    }
    while (q.next())
        m_journal.append({q.value(0), Sql::code(q.value(1)), q.value(2), q.value(3).toDouble(), q.value(4).toLongLong(),
                          q.value(5).toDouble(), q.value(6).toLongLong()});
    m_journalRead = true;
    if (!m_byDate)
        m_date = Platform::today();
    return true;
}

// The run's rows with one of `codes`, in order of number.
QList<CashUpDocuments::JournalRow> CashUpDocuments::rowsCoded(std::initializer_list<const char*> codes) const
{
    QList<JournalRow> out;
    for (const JournalRow& row : m_journal)
        for (const char* code : codes)
            if (row.code == QLatin1String(code)) {
                out << row;
                break;
            }
    std::stable_sort(out.begin(), out.end(),
                     [](const JournalRow& a, const JournalRow& b) { return a.number < b.number; });
    return out;
}

bool CashUpDocuments::cashup1(QString& doc)
{
    if (!readJournal())
        return false;
    const QString source = journalSource();
    // Each account once, with what it was invoiced and what it paid in the rows of the run.
    struct Movement {
        QVariant account;
        double invoiced = 0, received = 0;
    };
    QMap<qint64, Movement> movements;
    for (const JournalRow& row : std::as_const(m_journal)) {
        if (isNotCounted(row.code))
            continue;
        Movement& m = movements[row.account.toLongLong()];
        if (!m.account.isValid())
            m.account = row.account;
        if (row.code == QLatin1String("I") || row.code == QLatin1String("RF"))
            m.invoiced += row.amount - row.rounding;
        else if (row.code == QLatin1String("R"))
            m.received += row.amount - row.rounding;
    }

    const QString accounts = QStringLiteral("SELECT AccountNumber FROM ") + source +
                             QStringLiteral(" WHERE Description NOT IN ") + kNotCounted;
    QMap<qint64, QString> names;
    if (!namesOf(accounts, &names))
        return false;

    // The balances: the whole live Journal at the day end; everything up to the end of the date,
    // archive included, for the re-print.
    QHash<qint64, double> balances;
    {
        const QLatin1String columns("AccountNumber,Description,Amount,Rounding");
        const QString rows = m_byDate ? QStringLiteral("(SELECT %1 FROM Journal WHERE MyDate<:next UNION ALL "
                                                       "SELECT %1 FROM JournalArchive WHERE MyDate<:next) b")
                                            .arg(columns)
                                      : QStringLiteral("Journal b");
        QSqlQuery b(u.db());
        if (!run(b, QStringLiteral("SELECT AccountNumber, SUM(Amount-Rounding) FROM ") + rows +
                        QStringLiteral(" WHERE Description NOT IN ") + kNotCounted +
                        QStringLiteral(" AND AccountNumber IN (") + accounts +
                        QStringLiteral(") GROUP BY AccountNumber"))) {
            failed(b);
            return false;
        }
        while (b.next())
            balances.insert(b.value(0).toLongLong(), b.value(1).toDouble());
    }

    head(doc, "cashup1", false);
    double invoicedSum = 0, receivedSum = 0, balanceSum = 0;
    for (const Movement& m : std::as_const(movements)) {
        const QVariant account = m.account;
        const double invoiced = sixDecimals(m.invoiced);
        const double received = sixDecimals(m.received);
        const double balance = balances.value(account.toLongLong());
        beginItem(doc);
        DocumentText::attribute(doc, "acc", account.toString());
        DocumentText::attribute(doc, "client", u.escapeXML(clientName(names, account, true), false));
        DocumentText::attribute(doc, "invoiced", u.numStr(invoiced, 2));
        DocumentText::attribute(doc, "received", u.numStr(-received, 2));
        DocumentText::attribute(doc, "balance", u.numStr(balance, 2));
        endElement(doc);
        invoicedSum += invoiced;
        receivedSum += received;
        balanceSum += balance;
    }
    DocumentText::beginTail(doc);
    DocumentText::attribute(doc, "invoiced", u.numStr(invoicedSum, 2));
    DocumentText::attribute(doc, "received", u.numStr(-receivedSum, 2));
    DocumentText::attribute(doc, "balance", u.numStr(balanceSum, 2));
    DocumentText::endElement(doc);
    DocumentText::endDocument(doc);
    return true;
}

// Cost and the prices by tax of every invoice's lines. Archived lines too: an invoice that another
// station completed during the last cash-up comes to this one with its lines already archived. The
// day end reads the current lines, which hold the day's, and the archived lines not counted yet (a
// handful beside the archive's millions), and keeps those of its own invoices; the re-print reads
// the lines of the day's invoices in each table.
bool CashUpDocuments::readLines(QHash<qint64, Lines>* lines)
{
    QSqlQuery l(u.db());
    l.setForwardOnly(true);
    const QLatin1String columns("InvoiceNumber,Cost,Price,Tax1,Tax2");
    QString sql;
    if (m_byDate) {
        const QString invoices = QStringLiteral("SELECT MyNumber FROM ") + journalSource() +
                                 QStringLiteral(" WHERE Description IN ('I','RF')");
        sql = QStringLiteral("SELECT %1 FROM InvoiceItem WHERE InvoiceNumber IN (%2) UNION ALL SELECT %1 FROM "
                             "InvoiceItemArchive WHERE InvoiceNumber IN (%2)")
                  .arg(columns, invoices);
    } else {
        sql = QStringLiteral("SELECT %1 FROM InvoiceItem UNION ALL SELECT %1 FROM InvoiceItemArchive WHERE CashUp=0")
                  .arg(columns);
    }
    if (!run(l, sql)) {
        failed(l);
        return false;
    }
    QSet<qint64> sales;
    for (const JournalRow& row : std::as_const(m_journal))
        if (isSale(row.code))
            sales.insert(row.number);
    while (l.next()) {
        const qint64 invoice = l.value(0).toLongLong();
        if (!sales.contains(invoice))
            continue;
        Lines& sums = (*lines)[invoice];
        sums.cost += l.value(1).toDouble();
        sums.charged.add(l.value(2).toDouble(), Sql::code(l.value(3)), Sql::code(l.value(4)));
    }
    return true;
}

bool CashUpDocuments::cashup2(QString& doc)
{
    const QString source = journalSource();
    const QString invoices =
        QStringLiteral("SELECT MyNumber FROM ") + source + QStringLiteral(" WHERE Description IN ('I','RF')");

    if (!readJournal())
        return false;
    QMap<qint64, QString> names;
    if (!namesOf(QStringLiteral("SELECT AccountNumber FROM ") + source +
                     QStringLiteral(" WHERE Description IN ('I','RF')"),
                 &names))
        return false;

    QHash<qint64, Lines> lines;
    if (!readLines(&lines))
        return false;
    // The invoices' own tax rates.
    QHash<qint64, QPair<double, double>> rates;
    {
        QSqlQuery r(u.db());
        if (!run(r, QStringLiteral("SELECT MyNumber, Tax1, Tax2 FROM Invoice WHERE MyNumber IN (") + invoices +
                        QLatin1Char(')'))) {
            failed(r);
            return false;
        }
        while (r.next())
            rates.insert(r.value(0).toLongLong(), {r.value(1).toDouble(), r.value(2).toDouble()});
    }

    head(doc, "cashup2", true);
    double invoicedSum = 0, costSum = 0, tax1Sum = 0, tax2Sum = 0;
    // The day end sums cents, as the items show them; the re-print sums the figures as computed.
    const auto counted = [this](double value) { return m_byDate ? value : Money::round(value, 2); };
    for (const JournalRow& row : rowsCoded({"I", "RF"})) {
        const qint64 number = row.number;
        const double stored = row.amount;
        if (stored == 0)
            continue;
        const QVariant account = row.account;
        const Lines sums = lines.value(number);
        const auto [r1, r2] = rates.value(number);
        // Each tax as the invoice itself shows it: by the sale's own rule, in whole cents.
        const auto [tax1, tax2] = sums.charged.taxes(r1, r2, u.taxInclusive == 1);
        const double rounding = row.rounding;
        const double amount = stored - rounding;
        beginItem(doc);
        DocumentText::attribute(doc, "number", QString::number(number));
        DocumentText::attribute(doc, "acc", QString::number(account.toLongLong()));
        DocumentText::attribute(doc, "client", u.escapeXML(clientName(names, account, false), false));
        DocumentText::attribute(doc, "amount", u.numStr(amount, 2));
        DocumentText::attribute(doc, "cost", u.numStr(sums.cost, 2));
        DocumentText::attribute(doc, "tax1", u.numStr(tax1, 2));
        DocumentText::attribute(doc, "tax2", u.numStr(tax2, 2));
        endElement(doc);
        invoicedSum += counted(amount);
        tax1Sum += counted(tax1);
        tax2Sum += counted(tax2);
        costSum += sums.cost;
        m_rounding += rounding;
    }
    const double outlay = costSum + tax1Sum + tax2Sum;
    DocumentText::beginTail(doc);
    DocumentText::attribute(doc, "invoiced", u.numStr(invoicedSum, 2));
    DocumentText::attribute(doc, "cost", u.numStr(costSum, 2));
    DocumentText::attribute(doc, "profit", u.numStr(invoicedSum - outlay, 2));
    DocumentText::attribute(doc, "margin", u.numStr(outlay != 0 ? (invoicedSum / outlay - 1) * 100 : 0, 2));
    DocumentText::attribute(doc, "tax1", u.numStr(tax1Sum, 2));
    DocumentText::attribute(doc, "tax2", u.numStr(tax2Sum, 2));
    DocumentText::endElement(doc);
    DocumentText::endDocument(doc);
    return true;
}

bool CashUpDocuments::cashup3(QString& doc)
{
    const QString source = journalSource();
    const QString receipts =
        QStringLiteral("SELECT MyNumber FROM ") + source + QStringLiteral(" WHERE Description='R'");
    if (!readJournal())
        return false;
    QMap<qint64, QString> names;
    if (!namesOf(QStringLiteral("SELECT AccountNumber FROM ") + source + QStringLiteral(" WHERE Description='R'"),
                 &names))
        return false;

    QHash<qint64, QList<double>> tenders;
    {
        QSqlQuery t(u.db());
        if (!run(t, QStringLiteral("SELECT MyNumber,CashAmount,CardAmount,ChequeAmount,CouponAmount,EFTAmount,"
                                   "BadDebtAmount FROM Receipt WHERE MyNumber IN (") +
                            receipts + QLatin1Char(')'))) {
            failed(t);
            // The re-print goes on without tender lines, the receipts still counted in the received
            // total. A day-end stops: what it marks is what its tender summary counted.
            if (failure)
                return false;
        }
        while (t.isActive() && t.next()) {
            QList<double> values;
            for (int i = 1; i <= 6; ++i)
                values << t.value(i).toDouble();
            tenders.insert(t.value(0).toLongLong(), values);
        }
    }

    // The day end labels the tenders as stored; the re-print translates them and names the EFT
    // tender after the hotel link when that is on.
    const bool semper = Settings::flag(QStringLiteral("/Global/Semper/Enabled"), false);
    const QString labels[6] = {
        m_byDate ? Utility::tr("Cash") : QStringLiteral("Cash"),
        m_byDate ? Utility::tr("C/Card") : QStringLiteral("C/Card"),
        m_byDate ? Utility::tr("Cheque") : QStringLiteral("Cheque"),
        m_byDate ? Utility::tr("Coupon") : QStringLiteral("Coupon"),
        m_byDate ? (semper ? Utility::tr("On Acc") : Utility::tr("EFT")) : QStringLiteral("EFT"),
        m_byDate ? Utility::tr("Bad Debt") : QStringLiteral("Bad Debt"),
    };
    Tender* const sums[6] = {&m_cash, &m_card, &m_cheque, &m_coupon, &m_eft, &m_badDebt};
    const int signs[6] = {-1, -1, -1, 1, -1, 1};

    head(doc, "cashup3", true);
    double receivedSum = 0;
    for (const JournalRow& row : rowsCoded({"R"})) {
        const qint64 number = row.number;
        const double amount = row.amount;
        if (amount == 0)
            continue;
        const QVariant account = row.account;
        const QString client = u.escapeXML(clientName(names, account, false), false);
        const QList<double> values = tenders.value(number);
        for (int i = 0; i < values.size(); ++i) {
            if (values.at(i) == 0)
                continue;
            beginItem(doc);
            DocumentText::attribute(doc, "number", QString::number(number));
            DocumentText::attribute(doc, "acc", QString::number(account.toLongLong()));
            DocumentText::attribute(doc, "client", client);
            DocumentText::attribute(doc, "type", u.escapeXML(labels[i], false));
            DocumentText::attribute(doc, "amount", u.numStr(values.at(i), 2));
            endElement(doc);
            sums[i]->count += 1;
            sums[i]->sum += signs[i] * values.at(i);
        }
        receivedSum += amount;
    }
    DocumentText::beginTail(doc);
    DocumentText::attribute(doc, "received", u.numStr(-receivedSum, 2));
    DocumentText::endElement(doc);
    DocumentText::endDocument(doc);
    return true;
}

void CashUpDocuments::cashup4(QString& doc)
{
    head(doc, "cashup4", true);
    const auto item = [&](const QString& type, const Tender& tender, bool totalFirst) {
        beginItem(doc);
        DocumentText::attribute(doc, "type", u.escapeXML(type, false));
        if (totalFirst)
            DocumentText::attribute(doc, "total", u.numStr(-tender.sum, 2));
        DocumentText::attribute(doc, "count", QString::number(tender.count));
        if (!totalFirst)
            DocumentText::attribute(doc, "total", u.numStr(-tender.sum, 2));
        DocumentText::attribute(doc, "amount", u.numStr(-tender.sum, 2));
        endElement(doc);
    };
    item(Utility::tr("Cash"), m_cash, false);
    item(Utility::tr("Cheque"), m_cheque, false);
    item(Utility::tr("Credit Card"), m_card, false);
    item(Settings::flag(QStringLiteral("/Global/Semper/Enabled"), false) ? Utility::tr("On Acc.") : Utility::tr("EFT"),
         m_eft, true);
    item(Utility::tr("Coupons"), m_coupon, false);
    item(Utility::tr("Write Off's"), m_badDebt, false);
    beginItem(doc);
    DocumentText::attribute(doc, "type", u.escapeXML(Utility::tr("Rounding"), false));
    DocumentText::attribute(doc, "total", u.numStr(-m_rounding, 2));
    DocumentText::attribute(doc, "amount", u.numStr(0, 2));
    endElement(doc);

    const double total = -(m_cash.sum + m_cheque.sum + m_card.sum + m_eft.sum + m_coupon.sum + m_badDebt.sum);
    DocumentText::beginTail(doc);
    DocumentText::attribute(doc, "total", u.numStr(total, 2));
    DocumentText::attribute(doc, "amount", u.numStr(total, 2));
    DocumentText::endElement(doc);
    DocumentText::endDocument(doc);
}

bool CashUpDocuments::cashup5(QString& doc)
{
    if (!readJournal())
        return false;
    // Quantities per description of the lines of the run's sales (its invoices and refunds; quotes
    // and voided invoices sell nothing), the current lines first and then the archived ones, each
    // half in order of description.
    QSet<qint64> sales, taken, archivedInvoices;
    for (const JournalRow& row : std::as_const(m_journal)) {
        if (isSale(row.code))
            sales.insert(row.number);
        if (isSale(row.code) || row.code == QLatin1String("Q") || row.code == QLatin1String("VI"))
            taken.insert(row.number);
    }
    QList<QMap<QString, double>> halves;
    const char* const tables[2] = {"InvoiceItem", "InvoiceItemArchive"};
    for (int half = 0; half < 2; ++half) {
        QMap<QString, double> quantities;
        QSqlQuery q(u.db());
        q.setForwardOnly(true);
        // Every uncounted line is read with its invoice (and a current line with its key), so that
        // exactly the lines of the run's documents are marked counted afterwards.
        const QString sql =
            m_byDate
                ? QStringLiteral("SELECT Description, SUM(Quantity) FROM %1 WHERE Price>0 AND InvoiceNumber IN "
                                 "(SELECT MyNumber FROM %2 WHERE Description IN ('I','RF')) GROUP BY Description")
                      .arg(QLatin1String(tables[half]), journalSource())
                : QStringLiteral("SELECT %1, InvoiceNumber, Description, Quantity, Price FROM %2 WHERE CashUp=0")
                      .arg(half == 0 ? QLatin1String("MyNumber") : QLatin1String("0"), QLatin1String(tables[half]));
        if (!run(q, sql)) {
            failed(q);
            return false;
        }
        while (q.next()) {
            if (m_byDate) {
                quantities[q.value(0).toString()] += q.value(1).toDouble();
                continue;
            }
            const qint64 invoice = q.value(1).toLongLong();
            if (!taken.contains(invoice))
                continue; // a pending bill, or a sale posted since the run began
            if (half == 0)
                linesSeen << q.value(0).toLongLong();
            else
                archivedInvoices.insert(invoice);
            if (sales.contains(invoice) && q.value(4).toDouble() > 0)
                quantities[q.value(2).toString()] += q.value(3).toDouble();
        }
        halves << quantities;
    }
    archivedInvoicesSeen = QList<qint64>(archivedInvoices.begin(), archivedInvoices.end());

    head(doc, "cashup5", true);
    for (const auto& quantities : halves) {
        for (auto it = quantities.begin(); it != quantities.end(); ++it) {
            const double quantity = std::round(it.value() * 1000) / 1000;
            beginItem(doc);
            DocumentText::attribute(doc, "description", u.escapeXML(it.key(), false));
            DocumentText::attribute(doc, "quantity",
                                    quantity == std::round(quantity) ? QString::number(qint64(std::round(quantity)))
                                                                     : u.numStr(quantity, 3));
            endElement(doc);
        }
    }
    DocumentText::beginTail(doc);
    DocumentText::endElement(doc);
    DocumentText::endDocument(doc);
    return true;
}
