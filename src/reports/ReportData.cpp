// Report statements: helpers, action log, voids, pending orders and the client reports.
#include "reports/ReportData.h"
#include "reports/ReportDataRun.h"

#include "core/SqlDialect.h"

namespace ReportData {

// Every date bound by the statements in this file passes through this one conversion, so a change
// here moves the ranges of every report together.
QString day(const QDate& date)
{
    return Sql::dateText(date);
}

// On failure the caller gets ok false and the failed statement in query, and `row` is never
// called; on success query holds the finished statement and rows stays empty, since the reader
// keeps whatever it needs.
Rows each(const QSqlDatabase& db, const QString& sql, const Sql::Bindings& values, const RowReader& row)
{
    Rows result;
    result.query = QSqlQuery(db);
    // Rows are read once, front to back, so the driver needs no buffer for stepping backwards.
    result.query.setForwardOnly(true);
    if (!Sql::exec(result.query, sql, values)) {
        result.ok = false;
        return result;
    }
    while (result.query.next())
        row(result.query);
    return result;
}

// Builds on each, copying every column of every row into rows. When the statement fails or yields
// nothing, rows is empty and only ok tells the two cases apart.
Rows run(const QSqlDatabase& db, const QString& sql, const Sql::Bindings& values)
{
    QList<QVariantList> rows;
    int columns = -1;
    Rows result = each(db, sql, values, [&rows, &columns](const QSqlQuery& q) {
        // The width is taken from the first row's record and reused, since every row of one
        // statement has the same columns.
        if (columns < 0)
            columns = q.record().count();
        QVariantList row;
        row.reserve(columns);
        for (int i = 0; i < columns; ++i)
            row << q.value(i);
        rows << row;
    });
    // This runs on failure too, leaving an empty list beside ok false.
    result.rows = std::move(rows);
    return result;
}

QString periodLines(const QStringList& columns, const QString& where, const QDate& from, const QDate& next,
                    const QString& prefix, Sql::Bindings& values)
{
    // Each table gets two placeholders named from `prefix` and the count of halves so far. With
    // prefix "p", InvoiceItem binds p0 and p1 and InvoiceItemArchive binds p2 and p3, each pair
    // holding `from` and `next`.
    QStringList halves;
    for (const QString& table : {QStringLiteral("InvoiceItem"), QStringLiteral("InvoiceItemArchive")}) {
        const QString first = prefix + QString::number(halves.size() * 2);
        const QString after = prefix + QString::number(halves.size() * 2 + 1);
        // The extra condition is wrapped in parentheses so that an OR inside it cannot escape the
        // AND with the date range.
        halves << QStringLiteral("SELECT ") + columns.join(QStringLiteral(", ")) + QStringLiteral(" FROM ") + table +
                      QStringLiteral(" WHERE ") + Sql::dateRange(QStringLiteral("MyDate"), first, after) +
                      (where.isEmpty() ? QString() : QStringLiteral(" AND (") + where + QLatin1Char(')'));
        // Bindings are appended, never cleared, so the caller must pass this same list to run
        // together with the returned text.
        values << qMakePair(first, QVariant(day(from))) << qMakePair(after, QVariant(day(next)));
    }
    // UNION ALL keeps identical lines from the two tables as separate rows, where UNION would
    // merge them and undercount quantities. Callers must qualify columns with the SaleLines alias.
    return QLatin1Char('(') + halves.join(QStringLiteral(" UNION ALL ")) + QStringLiteral(") SaleLines");
}

// Each half is its own uncorrelated subquery, which every database reads once (a hashed or
// materialised set) instead of once per line.
QString journalCoded(const QString& invoice, const QString& codes)
{
    // QString::arg fills both occurrences of %1 and both of %2, and `codes` goes into the text as
    // given.
    return QStringLiteral("(%1 IN (SELECT MyNumber FROM Journal WHERE Description IN (%2)) "
                          "OR %1 IN (SELECT MyNumber FROM JournalArchive WHERE Description IN (%2)))")
        .arg(invoice, codes);
}

QString notVoidedOrQuoted(const QString& invoice)
{
    // The IS NOT NULL filters matter. Under SQL's NOT IN, a single null MyNumber in either set
    // makes the test unknown for every invoice, which would drop all lines.
    return QStringLiteral("(%1 NOT IN (SELECT MyNumber FROM Journal WHERE Description IN ('VI','Q') "
                          "AND MyNumber IS NOT NULL) AND %1 NOT IN (SELECT MyNumber FROM JournalArchive "
                          "WHERE Description IN ('VI','Q') AND MyNumber IS NOT NULL))")
        .arg(invoice);
}

QDate monthStart(const QDate& date, int months)
{
    // Going to day 1 before adding months keeps the day valid in every month. For example, a day
    // in March with -5 gives the first of October of the year before.
    return QDate(date.year(), date.month(), 1).addMonths(months);
}

QList<QDate> sixMonths(const QDate& last)
{
    QList<QDate> months;
    // i runs from -5 to 0, giving six dates with the oldest first and `last`'s month at the end.
    for (int i = -5; i <= 0; ++i)
        months << monthStart(last, i);
    return months;
}

Rows actions(const QSqlDatabase& db)
{
    // Newest first is judged by id, not by MyDate.
    return run(db, QStringLiteral("SELECT MyDate, Who, Action, Info, Status, id FROM Actions ORDER BY id DESC"));
}

bool clearActions(const QSqlDatabase& db, qint64 lastId, QSqlQuery* failed)
{
    QSqlQuery query(db);
    // The bound id caps the delete, so actions logged after the list was read survive.
    const bool ok =
        Sql::exec(query, QStringLiteral("DELETE FROM Actions WHERE id <= :last"), {{QStringLiteral("last"), lastId}});
    // The failed statement is handed over only when the caller asked for it. A null `failed` still
    // gets the false result.
    if (!ok && failed)
        *failed = std::move(query);
    return ok;
}

Rows voids(const QSqlDatabase& db, const QDate& first, const QDate& last)
{
    // The range is half-open: `next` is the day after `last`, so every time on `last` counts.
    return run(db,
               QStringLiteral("SELECT MyDate, Who, DocType, Reason, Number FROM Voids WHERE ") +
                   Sql::dateRange(QStringLiteral("MyDate")) + QStringLiteral(" ORDER BY MyDate"),
               {{QStringLiteral("from"), day(first)}, {QStringLiteral("next"), day(last.addDays(1))}});
}

Rows pendingOrders(const QSqlDatabase& db)
{
    // One statement for the bills and their tables, in place of a look-up per bill.
    return run(db, QStringLiteral("SELECT Invoice.MyNumber, Clients.Name, Invoice.MyDate, Invoice.Waiter "
                                  "FROM Invoice LEFT JOIN Clients ON Clients.AccountNumber = Invoice.AccountNumber "
                                  "WHERE Invoice.Status = 'P' ORDER BY Invoice.MyNumber"));
}

Rows clientAgeing(const QSqlDatabase& db, const QList<QDate>& cutOffs)
{
    // Every sum of every account in one pass over the journal, in place of six statements per account.
    QString sql = QStringLiteral(
        "SELECT Clients.AccountNumber, Clients.Name, Clients.Phone, Clients.Cell, "
        "SUM(CASE WHEN Journal.Description <> 'Q' AND Journal.Description <> 'VI' AND Journal.Description <> 'VR' "
        "THEN Journal.Amount - Journal.Rounding ELSE 0 END), "
        "SUM(CASE WHEN Journal.Description = 'R' THEN Journal.Amount ELSE 0 END), "
        "SUM(CASE WHEN Journal.Description = 'I' THEN Journal.Amount - Journal.Rounding ELSE 0 END)");
    Sql::Bindings values;
    for (int i = 0; i < cutOffs.size(); ++i) {
        // The placeholders are cut0, cut1 and so on, one per date. The list may be of any length,
        // including empty.
        const QString name = QStringLiteral("cut%1").arg(i);
        sql += QStringLiteral(", SUM(CASE WHEN Journal.Description = 'I' AND Journal.MyDate < :%1 "
                              "THEN Journal.Amount - Journal.Rounding ELSE 0 END)")
                   .arg(name);
        values << qMakePair(name, QVariant(day(cutOffs.at(i))));
    }
    // The inner join leaves out clients with no journal rows at all, and only the live Journal is
    // read.
    sql += QStringLiteral(" FROM Clients JOIN Journal ON Journal.AccountNumber = Clients.AccountNumber "
                          "GROUP BY Clients.AccountNumber, Clients.Name, Clients.Phone, Clients.Cell "
                          "ORDER BY Clients.AccountNumber");
    return run(db, sql, values);
}

Rows clientBalances(const QSqlDatabase& db)
{
    // Unlike the ageing balance, this one also leaves out RF. The balance comes second, after
    // AccountNumber.
    return run(db, QStringLiteral("SELECT Clients.AccountNumber, SUM(Journal.Amount - Journal.Rounding), Clients.Name, "
                                  "Clients.Phone, Clients.Cell FROM Journal, Clients "
                                  "WHERE Journal.AccountNumber = Clients.AccountNumber AND Journal.Description <> 'Q' "
                                  "AND Journal.Description <> 'RF' AND Journal.Description <> 'VI' "
                                  "AND Journal.Description <> 'VR' "
                                  "GROUP BY Clients.AccountNumber, Clients.Name, Clients.Phone, Clients.Cell "
                                  "ORDER BY Clients.AccountNumber"));
}

Rows unpaidInvoices(const QSqlDatabase& db)
{
    // Only the live Journal is read, and CrossRef = 0 is what marks an invoice as unpaid here.
    return run(db, QStringLiteral("SELECT AccountNumber, MyNumber, Amount - Rounding FROM Journal "
                                  "WHERE Description = 'I' AND CrossRef = 0 ORDER BY AccountNumber, MyNumber"));
}

Rows outstandingReturns(const QSqlDatabase& db)
{
    // The sold line is looked up in the live and the archived lines by joins, not once per return.
    return run(db,
               QStringLiteral("SELECT Returns.InvoiceNumber, Returns.DateDone, Returns.InvoiceItemNumber, "
                              "Invoice.AccountNumber, Clients.Name, Clients.Phone, Clients.Cell, "
                              "InvoiceItem.Quantity, InvoiceItem.Description, "
                              "InvoiceItemArchive.Quantity, InvoiceItemArchive.Description "
                              "FROM Returns JOIN Invoice ON Returns.InvoiceNumber = Invoice.MyNumber "
                              "LEFT JOIN Clients ON Clients.AccountNumber = Invoice.AccountNumber "
                              "LEFT JOIN InvoiceItem ON InvoiceItem.MyNumber = Returns.InvoiceItemNumber "
                              "LEFT JOIN InvoiceItemArchive ON InvoiceItemArchive.MyNumber = Returns.InvoiceItemNumber "
                              "WHERE Returns.Status = 'O' ORDER BY Returns.id"));
}

Rows allClients(const QSqlDatabase& db)
{
    return run(db, QStringLiteral("SELECT Name, AccountNumber, IDno, Phone, Fax, Cell, ShippingAddr, PostalAddr "
                                  "FROM Clients ORDER BY AccountNumber"));
}

Rows newClients(const QSqlDatabase& db, const QList<QDate>& months)
{
    Rows result;
    QVariantList counts;
    for (const QDate& month : months) {
        // Each month takes its own statement. The first failure is returned as it is, so its query
        // reaches the caller.
        Rows one = run(
            db, QStringLiteral("SELECT COUNT(Created) FROM Clients WHERE ") + Sql::dateRange(QStringLiteral("Created")),
            {{QStringLiteral("from"), day(month)}, {QStringLiteral("next"), day(month.addMonths(1))}});
        if (!one.ok)
            return one;
        // The single result row holds one count per month, in the order of `months`; its query
        // belongs to no statement.
        counts << (one.rows.isEmpty() ? QVariant(0) : one.rows.first().value(0));
    }
    result.rows << counts;
    return result;
}

Rows clientPurchases(const QSqlDatabase& db, const QDate& month)
{
    // Live and archived lines alike, of invoices in either journal: a client's item once per month.
    Sql::Bindings values;
    // The prefix p gives the placeholders p0 to p3, the month's first day and the next month's
    // first day, each bound twice.
    const QString lines = periodLines({QStringLiteral("Description"), QStringLiteral("Quantity"),
                                       QStringLiteral("InvoiceNumber")},
                                      QStringLiteral("Category = 'Inventory'"), monthStart(month),
                                      monthStart(month, 1), QStringLiteral("p"), values);
    return run(db,
               QStringLiteral("SELECT Clients.Name, Clients.AccountNumber, SaleLines.Description, SUM(SaleLines.Quantity) "
                              "FROM ") +
                   lines +
                   QStringLiteral(" JOIN Invoice ON Invoice.MyNumber = SaleLines.InvoiceNumber "
                                  "JOIN Clients ON Clients.AccountNumber = Invoice.AccountNumber WHERE ") +
                   journalCoded(QStringLiteral("SaleLines.InvoiceNumber"), QStringLiteral("'I'")) +
                   QStringLiteral(" GROUP BY SaleLines.Description, Clients.AccountNumber, Clients.Name ORDER BY 3, 4"),
               values);
}

Rows clientExpenditure(const QSqlDatabase& db, const QDate& month)
{
    // The month's invoices and refunds in the live and the archived journal.
    QStringList halves;
    // The placeholders are from0/next0 for Journal and from1/next1 for JournalArchive, because
    // each placeholder name is bound separately even though the dates are the same.
    for (const QString& table : {QStringLiteral("Journal"), QStringLiteral("JournalArchive")})
        halves << QStringLiteral("SELECT AccountNumber, Amount FROM ") + table +
                      QStringLiteral(" WHERE (Description = 'I' OR Description = 'RF') AND ") +
                      Sql::dateRange(QStringLiteral("MyDate"), QStringLiteral("from%1").arg(halves.size()),
                                     QStringLiteral("next%1").arg(halves.size()));
    const QString from = day(monthStart(month)), next = day(monthStart(month, 1));
    // Refund amounts are added as stored, so their sign decides whether they lower a client's
    // total.
    return run(db,
               QStringLiteral("SELECT Clients.Name, Clients.AccountNumber, SUM(Moves.Amount) AS Amount FROM (") +
                   halves.join(QStringLiteral(" UNION ALL ")) +
                   QStringLiteral(") Moves JOIN Clients ON Moves.AccountNumber = Clients.AccountNumber "
                                  "GROUP BY Clients.AccountNumber, Clients.Name ORDER BY Clients.AccountNumber"),
               {{QStringLiteral("from0"), from},
                {QStringLiteral("next0"), next},
                {QStringLiteral("from1"), from},
                {QStringLiteral("next1"), next}});
}

} // namespace ReportData
