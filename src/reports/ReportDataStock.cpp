// Report statements: price list, stock, six-month sales and commissions.
#include "reports/ReportData.h"
#include "reports/ReportDataRun.h"

#include "core/SqlDialect.h"

namespace ReportData {

Rows departments(const QSqlDatabase& db)
{
    return run(db, QStringLiteral("SELECT Department FROM Departments"));
}

Rows departmentItems(const QSqlDatabase& db, const QString& department)
{
    return run(db,
               QStringLiteral("SELECT Description, Price, Tier1Price, Tier2Price FROM Inventory "
                              "WHERE Department = :dept"),
               {{QStringLiteral("dept"), department}});
}

Rows departmentCompositions(const QSqlDatabase& db, const QString& department)
{
    // The contents and their items' prices come in one statement per department. The content's code
    // is matched as text (upper-cased, as the till stores item codes), so "00123" never meets "123".
    return run(db,
               QStringLiteral("SELECT Compositions.Code, Compositions.Description, CompositionContents.Quantity, "
                              "CompositionContents.Discount, Inventory.Price, Inventory.Tier1Price, "
                              "Inventory.Tier2Price FROM Compositions "
                              "LEFT JOIN CompositionContents ON CompositionContents.CompId = Compositions.Code "
                              "LEFT JOIN Inventory ON Inventory.Code = UPPER(CompositionContents.Code) "
                              "WHERE Compositions.Department = :dept "
                              "ORDER BY Compositions.Code, CompositionContents.id"),
               {{QStringLiteral("dept"), department}});
}

Rows stockLevels(const QSqlDatabase& db, const RowReader& row)
{
    return each(db,
                QStringLiteral("SELECT Code, Description, UnitOfMeasure, Quantity, ReOrder, OnOrder "
                               "FROM Inventory ORDER BY Description"),
                {}, row);
}

Rows stockSales(const QSqlDatabase& db, const QDate& date)
{
    // The day's priced lines, live and archived, of invoices and refunds in either journal: a day
    // reads the same before and after its cash-up.
    Sql::Bindings values;
    const QString lines = periodLines({QStringLiteral("Code"), QStringLiteral("Description"), QStringLiteral("Quantity"),
                                       QStringLiteral("Cost"), QStringLiteral("Price"), QStringLiteral("InvoiceNumber")},
                                      QStringLiteral("Price <> 0"), date, date.addDays(1), QStringLiteral("d"), values);
    return run(db,
               QStringLiteral("SELECT SaleLines.Code, SaleLines.Description, SUM(SaleLines.Quantity), SUM(SaleLines.Cost), "
                              "SUM(SaleLines.Price) FROM ") +
                   lines + QStringLiteral(" WHERE ") +
                   journalCoded(QStringLiteral("SaleLines.InvoiceNumber"), QStringLiteral("'I','RF'")) +
                   QStringLiteral(" GROUP BY SaleLines.Code, SaleLines.Description ORDER BY 2, 1"),
               values);
}

namespace {

// ", SUM(CASE WHEN SaleLines.MyDate >= :<p>0 AND SaleLines.MyDate < :<p>1 THEN SaleLines.Quantity END) AS m1, ..."
// for the six months: one pass over the lines gives every month, in place of a statement per month.
QString monthColumns(const QString& aggregate, const QString& prefix, const QList<QDate>& months,
                     Sql::Bindings& values)
{
    QString sql;
    for (int i = 0; i < months.size(); ++i) {
        sql += QStringLiteral(", %1(CASE WHEN SaleLines.MyDate >= :%2%3 AND SaleLines.MyDate < :%2%4 THEN SaleLines.Quantity END) "
                              "AS m%4")
                   .arg(aggregate, prefix)
                   .arg(i)
                   .arg(i + 1);
        values << qMakePair(prefix + QString::number(i), QVariant(day(months.at(i))));
    }
    values << qMakePair(prefix + QString::number(months.size()), QVariant(day(months.last().addMonths(1))));
    return sql;
}

const QString kNotNotes = QStringLiteral("Category <> 'Notes' AND Category <> 'Remarks'");

} // namespace

Rows monthlySales(const QSqlDatabase& db, const QString& category, bool sum, const QList<QDate>& months)
{
    // The category names a table: only the catalogue is known.
    if (category != QLatin1String("Inventory")) {
        Rows none;
        none.query = QSqlQuery(db);
        return none;
    }
    const QString aggregate = sum ? QStringLiteral("SUM") : QStringLiteral("COUNT");
    Sql::Bindings values = {{QStringLiteral("category"), category}};
    const QString lines = periodLines({QStringLiteral("Description"), QStringLiteral("Quantity"), QStringLiteral("MyDate"),
                                       QStringLiteral("InvoiceNumber")},
                                      QStringLiteral("Category = :category"), months.first(),
                                      months.last().addMonths(1), QStringLiteral("w"), values);
    // Grouping on a bounded text (longer descriptions can match no catalogue row anyway) keeps
    // MariaDB's grouping in memory. Only descriptions sold in the six months are listed, each once,
    // when the catalogue holds it (upper-cased, as the labels are).
    Rows result = run(db,
                      QStringLiteral("SELECT Sold.Label, Sold.m1, Sold.m2, Sold.m3, Sold.m4, Sold.m5, Sold.m6 FROM "
                                     "(SELECT SUBSTR(SaleLines.Description, 1, 255) AS Label") +
                          monthColumns(aggregate, QStringLiteral("m"), months, values) + QStringLiteral(" FROM ") +
                          lines + QStringLiteral(" WHERE ") + notVoidedOrQuoted(QStringLiteral("SaleLines.InvoiceNumber")) +
                          QStringLiteral(" GROUP BY SUBSTR(SaleLines.Description, 1, 255)) Sold "
                                         "WHERE Sold.Label IN (SELECT UPPER(Description) FROM Inventory) "
                                         "ORDER BY Sold.Label"),
                      values);
    // A count of nothing is no sale.
    if (!sum)
        for (QVariantList& row : result.rows)
            for (int i = 1; i < row.size(); ++i)
                if (row.at(i).toLongLong() == 0)
                    row[i] = QVariant();
    return result;
}

Rows salesPersonLabels(const QSqlDatabase& db, const QDate& first, const QDate& last)
{
    Sql::Bindings values;
    const QString lines =
        periodLines({QStringLiteral("SP"), QStringLiteral("Description"), QStringLiteral("InvoiceNumber")}, kNotNotes,
                    first, last.addDays(1), QStringLiteral("w"), values);
    return run(db,
               QStringLiteral("SELECT SaleLines.SP, SaleLines.Description FROM ") + lines + QStringLiteral(" WHERE ") +
                   notVoidedOrQuoted(QStringLiteral("SaleLines.InvoiceNumber")) +
                   QStringLiteral(" GROUP BY SaleLines.Description, SaleLines.SP ORDER BY 2, 1"),
               values);
}

Rows salesPersonMonths(const QSqlDatabase& db, const QList<QDate>& months)
{
    Sql::Bindings values;
    const QString lines = periodLines({QStringLiteral("SP"), QStringLiteral("Description"), QStringLiteral("Quantity"),
                                       QStringLiteral("MyDate"), QStringLiteral("InvoiceNumber")},
                                      kNotNotes, months.first(), months.last().addMonths(1), QStringLiteral("w"),
                                      values);
    return run(db,
               QStringLiteral("SELECT SaleLines.SP, SaleLines.Description") +
                   monthColumns(QStringLiteral("SUM"), QStringLiteral("m"), months, values) + QStringLiteral(" FROM ") +
                   lines + QStringLiteral(" WHERE ") + notVoidedOrQuoted(QStringLiteral("SaleLines.InvoiceNumber")) +
                   QStringLiteral(" GROUP BY SaleLines.Description, SaleLines.SP ORDER BY 2, 1"),
               values);
}

Rows commissions(const QSqlDatabase& db, const QDate& month, bool archive)
{
    const QString table = archive ? QStringLiteral("InvoiceItemArchive") : QStringLiteral("InvoiceItem");
    return run(db,
               QStringLiteral("SELECT Personel.Name, SUM(%1.Price) AS Amount, "
                              "SUM(%1.Price) * Personel.Commision / 100.0 AS Commision FROM Personel, %1 "
                              "WHERE Personel.SP = %1.SP AND ")
                       .arg(table) +
                   Sql::dateRange(table + QStringLiteral(".MyDate")) + QStringLiteral(" AND ") +
                   notVoidedOrQuoted(table + QStringLiteral(".InvoiceNumber")) +
                   QStringLiteral(" GROUP BY Personel.SP, Personel.Name, Personel.Commision ORDER BY Personel.SP"),
               {{QStringLiteral("from"), day(monthStart(month))}, {QStringLiteral("next"), day(monthStart(month, 1))}});
}

} // namespace ReportData
