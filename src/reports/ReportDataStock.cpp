// Report statements: price list, stock, six-month sales and commissions.
#include "reports/ReportData.h"
#include "reports/ReportDataRun.h"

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

Rows stockLevels(const QSqlDatabase& db)
{
    return run(db, QStringLiteral("SELECT Code, Description, UnitOfMeasure, Quantity, ReOrder, OnOrder "
                                  "FROM Inventory ORDER BY Description"));
}

Rows stockSales(const QSqlDatabase& db, const QDate& date)
{
    const auto half = [](const QString& items, const QString& journal, const QString& from, const QString& next) {
        return QStringLiteral("SELECT %1.Code, %1.Description, SUM(%1.Quantity), SUM(%1.Cost), SUM(%1.Price) "
                              "FROM %1, Invoice, %2 WHERE %1.Price <> 0 AND %1.MyDate >= :%3 AND %1.MyDate < :%4 "
                              "AND %1.InvoiceNumber = Invoice.MyNumber AND %2.MyNumber = Invoice.MyNumber "
                              "AND (%2.Description = 'I' OR %2.Description = 'RF') "
                              "GROUP BY %1.Code, %1.Description")
            .arg(items, journal, from, next);
    };
    const QString from = day(date), next = day(date.addDays(1));
    return run(
        db,
        half(QStringLiteral("InvoiceItem"), QStringLiteral("Journal"), QStringLiteral("f1"), QStringLiteral("n1")) +
            QStringLiteral(" UNION ALL ") +
            half(QStringLiteral("InvoiceItemArchive"), QStringLiteral("JournalArchive"), QStringLiteral("f2"),
                 QStringLiteral("n2")),
        {{QStringLiteral("f1"), from},
         {QStringLiteral("n1"), next},
         {QStringLiteral("f2"), from},
         {QStringLiteral("n2"), next}});
}

Rows categoryDescriptions(const QSqlDatabase& db, const QString& category)
{
    // The category names a table: only the catalogue is known.
    if (category != QLatin1String("Inventory")) {
        Rows none;
        none.query = QSqlQuery(db);
        return none;
    }
    return run(db, QStringLiteral("SELECT Description FROM Inventory ORDER BY Description"));
}

namespace {

// "SUM(CASE WHEN MyDate >= :<p>0 AND MyDate < :<p>1 THEN Quantity END), ..." for the six months: one
// pass over the lines gives every month, in place of a statement per month.
QString monthColumns(const QString& table, const QString& aggregate, const QString& prefix, const QList<QDate>& months,
                     Sql::Bindings& values)
{
    QString sql;
    for (int i = 0; i < months.size(); ++i) {
        sql +=
            QStringLiteral(", %1(CASE WHEN %2.MyDate >= :%3%4 AND %2.MyDate < :%3%5 THEN %2.Quantity END) AS month%5")
                .arg(aggregate, table, prefix)
                .arg(i)
                .arg(i + 1);
        values << qMakePair(prefix + QString::number(i), QVariant(day(months.at(i))));
    }
    values << qMakePair(prefix + QString::number(months.size()), QVariant(day(months.last().addMonths(1))));
    return sql;
}

QString monthWindow(const QString& table, const QString& prefix, int count)
{
    return table + QStringLiteral(".MyDate >= :") + prefix + QLatin1Char('0') + QStringLiteral(" AND ") + table +
           QStringLiteral(".MyDate < :") + prefix + QString::number(count);
}

} // namespace

Rows monthlySales(const QSqlDatabase& db, const QString& category, bool sum, const QList<QDate>& months)
{
    const QString aggregate = sum ? QStringLiteral("SUM") : QStringLiteral("COUNT");
    Rows result;
    // The live lines, then the archived ones. Grouping on a bounded text (longer descriptions can
    // match no catalogue row anyway) keeps MariaDB's grouping in memory.
    for (const QString& table : {QStringLiteral("InvoiceItem"), QStringLiteral("InvoiceItemArchive")}) {
        Sql::Bindings values = {{QStringLiteral("category"), category}};
        const QString description = QStringLiteral("SUBSTR(%1.Description, 1, 255)").arg(table);
        Rows part = run(db,
                        QStringLiteral("SELECT ") + description +
                            monthColumns(table, aggregate, QStringLiteral("m"), months, values) +
                            QStringLiteral(" FROM %1 WHERE %1.Category = :category AND ").arg(table) +
                            monthWindow(table, QStringLiteral("m"), int(months.size())) + QStringLiteral(" GROUP BY ") +
                            description,
                        values);
        if (!part.ok)
            return part;
        result.rows << part.rows;
    }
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
    return run(db,
               QStringLiteral("SELECT SP, Description FROM InvoiceItemArchive "
                              "WHERE Category <> 'Notes' AND Category <> 'Remarks' AND ") +
                   Sql::dateRange(QStringLiteral("MyDate")) +
                   QStringLiteral(" GROUP BY Description, SP ORDER BY Description, SP"),
               {{QStringLiteral("from"), day(first)}, {QStringLiteral("next"), day(last.addDays(1))}});
}

Rows salesPersonMonths(const QSqlDatabase& db, const QList<QDate>& months)
{
    Sql::Bindings values;
    const QString table = QStringLiteral("InvoiceItemArchive");
    const QString sql = QStringLiteral("SELECT SP, Description") +
                        monthColumns(table, QStringLiteral("SUM"), QStringLiteral("m"), months, values) +
                        QStringLiteral(" FROM InvoiceItemArchive WHERE Category <> 'Notes' AND Category <> 'Remarks' "
                                       "AND ") +
                        monthWindow(table, QStringLiteral("m"), int(months.size())) +
                        QStringLiteral(" GROUP BY Description, SP ORDER BY Description, SP");
    return run(db, sql, values);
}

Rows commissions(const QSqlDatabase& db, const QDate& month, bool archive)
{
    const QString table = archive ? QStringLiteral("InvoiceItemArchive") : QStringLiteral("InvoiceItem");
    return run(db,
               QStringLiteral("SELECT Personel.Name, SUM(%1.Price) AS Amount, "
                              "SUM(%1.Price) * Personel.Commision / 100.0 AS Commision FROM Personel, %1 "
                              "WHERE Personel.SP = %1.SP AND ")
                       .arg(table) +
                   Sql::dateRange(table + QStringLiteral(".MyDate")) +
                   QStringLiteral(" GROUP BY Personel.SP, Personel.Name, Personel.Commision ORDER BY Personel.SP"),
               {{QStringLiteral("from"), day(monthStart(month))}, {QStringLiteral("next"), day(monthStart(month, 1))}});
}

} // namespace ReportData
