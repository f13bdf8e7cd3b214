// Stock receiving (the stock trace) and the stock-level recount.
#include "catalogue/BackOfficeStore.h"
#include "catalogue/BackOfficeStorePrivate.h"
#include "catalogue/CatalogueStore.h"

#include "core/Platform.h"
#include "core/SqlDialect.h"
#include "core/SqlTransaction.h"
#include "core/Utility.h"

#include <QSqlQuery>

#include <cmath>

namespace BackOffice {

namespace {

// Prices and costs compare at cents, markups at the four decimals the catalogue keeps.
bool differs(double stored, double typed, int decimals)
{
    return std::fabs(stored - typed) >= 0.5 * std::pow(10.0, -decimals);
}

// A markup as the trace (six decimals) or the catalogue (four) keeps it.
QString markupText(double markup, int decimals = 6)
{
    return QString::number(markup, 'f', decimals);
}

} // namespace

bool findStockItems(const QString& text, QList<ItemMatch>* matches, bool* exact)
{
    matches->clear();
    *exact = false;
    const QString t = text.toUpper();
    QSqlQuery q(utils->db());
    if (!Sql::exec(q,
                   QStringLiteral("SELECT UPPER(Description),Code FROM Inventory "
                                  "WHERE UPPER(Code)=:text OR UPPER(Description)=:text2 ORDER BY Code"),
                   {{QStringLiteral("text"), t}, {QStringLiteral("text2"), t}}))
        return detail::failed(q);
    while (q.next())
        matches->append({q.value(0).toString(), q.value(1).toString()});
    if (!matches->isEmpty()) {
        *exact = true;
        return true;
    }
    // The typed text is a part of a description; its own % and _ are plain characters.
    if (!Sql::exec(q,
                   QStringLiteral("SELECT UPPER(Description),Code FROM Inventory WHERE UPPER(Description) LIKE :pattern") +
                       Sql::likeEscape() + QStringLiteral(" ORDER BY Description"),
                   {{QStringLiteral("pattern"), QLatin1Char('%') + Sql::likeLiteral(t) + QLatin1Char('%')}}))
        return detail::failed(q);
    while (q.next())
        matches->append({q.value(0).toString(), q.value(1).toString()});
    return true;
}

bool stockDetails(const QString& code, StockDetails* details, bool* found)
{
    *details = StockDetails();
    *found = false;
    QSqlQuery q(utils->db());
    if (!Sql::exec(q,
                   QStringLiteral("SELECT UPPER(Supplier), UnitOfMeasure, OnOrder, Price, MarkUp, Cost "
                                  "FROM Inventory WHERE Code=:code"),
                   {{QStringLiteral("code"), code}}))
        return detail::failed(q);
    if (q.next()) {
        *found = true;
        *details = {q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                    q.value(3).toString(), q.value(4).toString(), q.value(5).toString()};
    }
    return true;
}

bool receiveStock(const QString& user, const QString& notes, const QList<StockLine>& lines, bool adjustPrices,
                  int* traceNumber)
{
    SqlTransaction transaction(utils->db());
    if (!transaction.isActive())
        return detail::notBegun(transaction);
    QSqlQuery q(utils->db());
    qint64 trace = 0;
    if (!CatalogueStore::insertStockTrace(q, Platform::today(), user, notes, &trace))
        return detail::failed(q, transaction);

    for (const StockLine& line : lines) {
        const QString quantity = Sql::quantity(line.quantity);
        if (!Sql::exec(q,
                       QStringLiteral("UPDATE Inventory SET Quantity=Quantity+:q1, OnOrder=OnOrder-:q2 "
                                      "WHERE Code=:code"),
                       {{QStringLiteral("q1"), quantity}, {QStringLiteral("q2"), quantity},
                        {QStringLiteral("code"), line.code}}))
            return detail::failed(q, transaction);
        if (!Sql::exec(q, QStringLiteral("UPDATE Inventory SET OnOrder=0 WHERE Code=:code AND OnOrder<0"),
                       {{QStringLiteral("code"), line.code}}))
            return detail::failed(q, transaction);
        if (!Sql::exec(q,
                       QStringLiteral("INSERT INTO StockTraceItem (TraceNumber, Quantity, UnitOfMeasure, Description, "
                                      "Supplier, Adjustment, Price, MarkUp, Cost, Code) VALUES (:trace,:quantity,"
                                      ":unit,:description,:supplier,:adjustment,:price,:markup,:cost,:code)"),
                       {{QStringLiteral("trace"), trace},
                        {QStringLiteral("quantity"), quantity},
                        {QStringLiteral("unit"), line.unit.toUpper()},
                        {QStringLiteral("description"), line.description.toUpper()},
                        {QStringLiteral("supplier"), line.supplier.toUpper()},
                        {QStringLiteral("adjustment"), line.adjustment ? QStringLiteral("Y") : QStringLiteral("N")},
                        {QStringLiteral("price"), Sql::money(line.price)},
                        {QStringLiteral("markup"), markupText(line.markup)},
                        {QStringLiteral("cost"), Sql::money(line.cost)},
                        {QStringLiteral("code"), line.code.toUpper()}}))
            return detail::failed(q, transaction);
        if (!adjustPrices)
            continue;

        if (!Sql::exec(q, QStringLiteral("SELECT Price, MarkUp, Cost FROM Inventory WHERE Code=:code"),
                       {{QStringLiteral("code"), line.code}}))
            return detail::failed(q, transaction);
        QString stored[3] = {QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0")};
        if (q.next()) {
            for (int i = 0; i < 3; ++i)
                stored[i] = q.value(i).toString();
        }
        q.finish();
        if (!differs(stored[0].toDouble(), line.price, 2) && !differs(stored[1].toDouble(), line.markup, 4)
            && !differs(stored[2].toDouble(), line.cost, 2))
            continue;
        utils->logAction(QStringLiteral("Stock Price Adjustment"),
                         QStringLiteral("%8 - Code %1, Price %2 -> %3, Markup %4 -> %5, Cost %6 -> %7")
                             .arg(line.code, stored[0], Sql::money(line.price), stored[1], markupText(line.markup),
                                  stored[2], Sql::money(line.cost), line.description),
                         QString(), '2');
        if (!Sql::exec(q, QStringLiteral("UPDATE Inventory SET Price=:price, MarkUp=:markup, Cost=:cost "
                                         "WHERE Code=:code"),
                       {{QStringLiteral("price"), Sql::money(line.price)},
                        {QStringLiteral("markup"), markupText(line.markup, 4)},
                        {QStringLiteral("cost"), Sql::money(line.cost)},
                        {QStringLiteral("code"), line.code}}))
            return detail::failed(q, transaction);
    }
    if (!detail::commit(transaction))
        return false;
    *traceNumber = int(trace);
    return true;
}

bool recountStockLevel(const QString& description, const QString& code, double* level)
{
    const Sql::Bindings item = {{QStringLiteral("description"), description.toUpper()},
                                {QStringLiteral("code"), code}};
    SqlTransaction transaction(utils->db());
    if (!transaction.isActive())
        return detail::notBegun(transaction);
    QSqlQuery q(utils->db());
    // Locks the item first, so that a sale posted meanwhile at another station waits for the new level
    // instead of being overwritten by it.
    if (!Sql::exec(q, QStringLiteral("UPDATE Inventory SET Quantity=Quantity WHERE Description=:description "
                                     "AND Code=:code"),
                   item))
        return detail::failed(q, transaction);
    if (!Sql::exec(q, QStringLiteral("SELECT SUM(Quantity) FROM StockTraceItem WHERE Description=:description"),
                   {item.first()}))
        return detail::failed(q, transaction);
    const double received = q.next() ? q.value(0).toDouble() : 0;
    q.finish();

    // Quotes and voided invoices sold nothing. Their numbers come from the invoices' own sequence;
    // receipts and the other Journal rows are numbered apart and say nothing about a sale line.
    const QString lines = QStringLiteral(
        "SELECT Quantity, InvoiceNumber FROM %1 WHERE Category='Inventory' AND Description=:%2 AND Code=:%3");
    const QString notSold = QStringLiteral(
        "SELECT MyNumber FROM Journal WHERE MyNumber IS NOT NULL AND TRIM(Description) IN ('Q','VI') "
        "UNION SELECT MyNumber FROM JournalArchive WHERE MyNumber IS NOT NULL AND TRIM(Description) IN ('Q','VI')");
    const QString sql = QStringLiteral("SELECT SUM(s.Quantity) FROM (") + lines.arg(QStringLiteral("InvoiceItem"),
                                                                                     QStringLiteral("d1"),
                                                                                     QStringLiteral("c1"))
                        + QStringLiteral(" UNION ALL ")
                        + lines.arg(QStringLiteral("InvoiceItemArchive"), QStringLiteral("d2"), QStringLiteral("c2"))
                        + QStringLiteral(") s WHERE s.InvoiceNumber IS NULL OR s.InvoiceNumber NOT IN (") + notSold
                        + QStringLiteral(")");
    if (!Sql::exec(q, sql,
                   {{QStringLiteral("d1"), description.toUpper()},
                    {QStringLiteral("c1"), code},
                    {QStringLiteral("d2"), description.toUpper()},
                    {QStringLiteral("c2"), code}}))
        return detail::failed(q, transaction);
    const double sold = q.next() ? q.value(0).toDouble() : 0;
    q.finish();

    const double newLevel = received - sold;
    if (!Sql::exec(q, QStringLiteral("UPDATE Inventory SET Quantity=:level WHERE Description=:description "
                                     "AND Code=:code"),
                   item + Sql::Bindings{{QStringLiteral("level"), Sql::quantity(newLevel)}}))
        return detail::failed(q, transaction);
    if (!detail::commit(transaction))
        return false;
    *level = newLevel;
    return true;
}

} // namespace BackOffice
