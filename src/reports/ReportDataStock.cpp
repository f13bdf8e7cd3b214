// Report statements: price list, stock, six-month sales and commissions.
#include "reports/ReportData.h"
#include "reports/ReportDataRun.h"

#include "core/DbConnection.h"
#include "core/SqlDialect.h"

#include <QSet>

#include <algorithm>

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
    // is matched as text without regard to case, as the till looks codes up, so "00123" never meets "123".
    const DbFamily family = DbConnection::family(db);
    const QString sameCode =
        Sql::caseBlind(family, QStringLiteral("Inventory"), QStringLiteral("Inventory.Code")) + QStringLiteral(" = ") +
        Sql::caseBlind(family, QStringLiteral("CompositionContents"), QStringLiteral("CompositionContents.Code"));
    return run(db,
               QStringLiteral("SELECT Compositions.Code, Compositions.Description, CompositionContents.Quantity, "
                              "CompositionContents.Discount, Inventory.Price, Inventory.Tier1Price, "
                              "Inventory.Tier2Price FROM Compositions "
                              "LEFT JOIN CompositionContents ON CompositionContents.CompId = Compositions.Code "
                              "LEFT JOIN Inventory ON ") +
                   sameCode +
                   QStringLiteral(" WHERE Compositions.Department = :dept "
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
// `lines` qualifies the line columns ("SaleLines." or empty).
QString monthColumns(const QString& aggregate, const QString& prefix, const QList<QDate>& months,
                     Sql::Bindings& values, const QString& lines = QStringLiteral("SaleLines."))
{
    QString sql;
    for (int i = 0; i < months.size(); ++i) {
        sql += QStringLiteral(", %1(CASE WHEN %5MyDate >= :%2%3 AND %5MyDate < :%2%4 THEN %5Quantity END) AS m%4")
                   .arg(aggregate, prefix)
                   .arg(i)
                   .arg(i + 1)
                   .arg(lines);
        values << qMakePair(prefix + QString::number(i), QVariant(day(months.at(i))));
    }
    values << qMakePair(prefix + QString::number(months.size()), QVariant(day(months.last().addMonths(1))));
    return sql;
}

const QString kNotNotes = QStringLiteral("Category <> 'Notes' AND Category <> 'Remarks'");

// The longest catalogue label (Inventory.Description).
constexpr int kLabelLength = 64;

} // namespace

QString monthlySalesSql(const QSqlDatabase& db, bool sum, const QList<QDate>& months, Sql::Bindings& values,
                        bool allLines)
{
    const QString aggregate = sum ? QStringLiteral("SUM") : QStringLiteral("COUNT");
    const QDate from = months.first(), next = months.last().addMonths(1);
    const DbFamily family = DbConnection::family(db);
    // Each table is grouped on its own, so no table of the whole period's lines is made first. PostgreSQL
    // and SQLite walk their description index; SQLite also walks the catalogue's labels into it.
    // MariaDB cannot index or group a whole description in memory (it is TEXT): it groups on the first
    // 64 characters, as long as a catalogue label, and leaves out longer descriptions, which no label
    // matches; the grouping is then exact and its table is held in memory.
    const bool mySql = family == DbFamily::MySql;
    QStringList halves;
    for (const QString& table : {QStringLiteral("InvoiceItem"), QStringLiteral("InvoiceItemArchive")}) {
        const QString p = QStringLiteral("h%1_").arg(halves.size());
        const QString label = mySql ? QStringLiteral("LEFT(%1.Description, %2)").arg(table).arg(kLabelLength)
                                    : table + QStringLiteral(".Description");
        QString half = QStringLiteral("SELECT ") + label + QStringLiteral(" AS Label") +
                       monthColumns(aggregate, p + QLatin1Char('m'), months, values, table + QLatin1Char('.')) +
                       QStringLiteral(" FROM ") + table + QStringLiteral(" WHERE ") +
                       Sql::dateRange(table + QStringLiteral(".MyDate"), p + QStringLiteral("from"),
                                      p + QStringLiteral("next")) +
                       QStringLiteral(" AND %1.Category = :%2category").arg(table, p);
        if (!allLines)
            half += QStringLiteral(" AND ") + notVoidedOrQuoted(table + QStringLiteral(".InvoiceNumber"));
        if (family == DbFamily::Sqlite)
            half += QStringLiteral(" AND %1.Description IN (SELECT UPPER(Description) FROM Inventory)").arg(table);
        if (mySql)
            half += QStringLiteral(" AND CHAR_LENGTH(%1.Description) <= %2").arg(table).arg(kLabelLength);
        halves << half + QStringLiteral(" GROUP BY ") + (mySql ? QStringLiteral("Label") : label);
        values << qMakePair(p + QStringLiteral("from"), QVariant(day(from)))
               << qMakePair(p + QStringLiteral("next"), QVariant(day(next)))
               << qMakePair(p + QStringLiteral("category"), QVariant(QStringLiteral("Inventory")));
    }
    QString sql = QStringLiteral("SELECT Sold.Label, SUM(Sold.m1), SUM(Sold.m2), SUM(Sold.m3), SUM(Sold.m4), "
                                 "SUM(Sold.m5), SUM(Sold.m6) FROM (") +
                  halves.join(QStringLiteral(" UNION ALL ")) +
                  QStringLiteral(") Sold GROUP BY Sold.Label ORDER BY Sold.Label");
    // 100,000 labels of 64 characters need more than MariaDB's default 16 MB for a table in memory.
    if (mySql)
        sql.prepend(QStringLiteral("SET STATEMENT max_heap_table_size = 268435456, tmp_table_size = 268435456 FOR "));
    return sql;
}

Rows monthlySales(const QSqlDatabase& db, const QString& category, bool sum, const QList<QDate>& months)
{
    // The category names a table: only the catalogue is known.
    if (category != QLatin1String("Inventory")) {
        Rows none;
        none.query = QSqlQuery(db);
        return none;
    }
    // The labels the catalogue holds. They are matched here, exactly, rather than joined in the
    // statement: MariaDB can only match an upper-cased description by comparing every sold label with
    // every item, which at 100,000 items never ends.
    Rows catalogue = run(db, QStringLiteral("SELECT UPPER(Description) FROM Inventory"));
    if (!catalogue.ok)
        return catalogue;
    QSet<QString> held;
    held.reserve(catalogue.rows.size());
    for (const QVariantList& row : catalogue.rows)
        held.insert(row.at(0).toString());

    Sql::Bindings values;
    Rows result = run(db, monthlySalesSql(db, sum, months, values), values);
    if (!result.ok)
        return result;
    // Only descriptions the catalogue holds (upper-cased, as the labels are) are listed.
    result.rows.erase(std::remove_if(result.rows.begin(), result.rows.end(),
                                     [&held](const QVariantList& row) { return !held.contains(row.at(0).toString()); }),
                      result.rows.end());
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
    // The till writes the initials upper-cased on its lines; the user's row keeps them as typed.
    const DbFamily family = DbConnection::family(db);
    const QString sameInitials =
        Sql::caseBlind(family, QStringLiteral("Personel"), QStringLiteral("Personel.SP")) + QStringLiteral(" = ") +
        Sql::caseBlind(family, table, table + QStringLiteral(".SP"));
    return run(db,
               QStringLiteral("SELECT Personel.Name, SUM(%1.Price) AS Amount, "
                              "SUM(%1.Price) * Personel.Commision / 100.0 AS Commision FROM Personel, %1 "
                              "WHERE %2 AND ")
                       .arg(table, sameInitials) +
                   Sql::dateRange(table + QStringLiteral(".MyDate")) + QStringLiteral(" AND ") +
                   notVoidedOrQuoted(table + QStringLiteral(".InvoiceNumber")) +
                   QStringLiteral(" GROUP BY Personel.SP, Personel.Name, Personel.Commision ORDER BY Personel.SP"),
               {{QStringLiteral("from"), day(monthStart(month))}, {QStringLiteral("next"), day(monthStart(month, 1))}});
}

} // namespace ReportData
