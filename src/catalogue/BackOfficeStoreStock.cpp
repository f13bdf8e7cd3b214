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
    const QString t = Sql::caseBlindValue(text);
    const DbFamily family = DbConnection::family(utils->db());
    const QString inventory = QStringLiteral("Inventory");
    const QString description = Sql::caseBlind(family, inventory, QStringLiteral("Description"));
    QSqlQuery q(utils->db());
    if (!Sql::exec(q,
                   QStringLiteral("SELECT UPPER(Description),Code FROM Inventory WHERE ") +
                       Sql::caseBlind(family, inventory, QStringLiteral("Code")) + QStringLiteral("=:text OR ") +
                       description + QStringLiteral("=:text2 ORDER BY Code"),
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
                   QStringLiteral("SELECT UPPER(Description),Code FROM Inventory WHERE ") + description +
                       QStringLiteral(" LIKE :pattern") + Sql::likeEscape() + QStringLiteral(" ORDER BY Description"),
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
        // MySQL counts only rows it changed, so no row changed asks whether the item is still there.
        if (q.numRowsAffected() < 1) {
            if (!Sql::exec(q, QStringLiteral("SELECT COUNT(*) FROM Inventory WHERE Code=:code"),
                           {{QStringLiteral("code"), line.code}}))
                return detail::failed(q, transaction);
            if (!q.next() || q.value(0).toInt() == 0) {
                transaction.rollback();
                Prompt::warning(QApplication::activeWindow(), QApplication::translate("BackOffice", "Receive Stock"),
                                QApplication::translate("BackOffice",
                                                        "%1, Code %2 is no longer in the catalogue: another station "
                                                        "deleted it or changed its code.\nNothing was received. Take "
                                                        "the line back and look the item up again.")
                                    .arg(line.description, line.code));
                return false;
            }
            q.finish();
        }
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

bool recountStockLevel(const QString& description, const QString& code, double* level, bool* found)
{
    // Rows that carry the item's code are its own; rows written without a code (older deliveries and
    // opening stock, whose Code is the column's default "0"; sale lines without one) fall back to the
    // description. An item whose code is "0" itself takes only the rows under that code.
    const QString upper = description.toUpper();
    Sql::Bindings values = {{QStringLiteral("code"), code}, {QStringLiteral("description"), upper}};
    auto bind = [&values](const QString& value) {
        const QString name = QStringLiteral("v%1").arg(values.size());
        values << qMakePair(name, QVariant(value));
        return QLatin1Char(':') + name;
    };
    QStringList received = {QStringLiteral("SELECT Quantity FROM StockTraceItem WHERE Code=") + bind(code)};
    if (code != QLatin1String("0"))
        received << QStringLiteral("SELECT Quantity FROM StockTraceItem WHERE (Code IS NULL OR Code='' OR Code='0') "
                                   "AND Description=") + bind(upper);
    // Quotes and voided invoices sold nothing. Their numbers come from the invoices' own sequence;
    // receipts and the other Journal rows are numbered apart and say nothing about a sale line. Each
    // look-up is one index probe by number.
    const QString lines = QStringLiteral(
        "SELECT s.Quantity FROM %1 s WHERE s.Category='Inventory' AND %2"
        " AND NOT EXISTS (SELECT 1 FROM Journal j WHERE j.MyNumber=s.InvoiceNumber AND TRIM(j.Description) IN ('Q','VI'))"
        " AND NOT EXISTS (SELECT 1 FROM JournalArchive a WHERE a.MyNumber=s.InvoiceNumber"
        " AND TRIM(a.Description) IN ('Q','VI'))");
    QStringList sold;
    for (const QString& table : {QStringLiteral("InvoiceItem"), QStringLiteral("InvoiceItemArchive")}) {
        sold << lines.arg(table, QStringLiteral("s.Code=") + bind(code))
             << lines.arg(table, QStringLiteral("(s.Code IS NULL OR s.Code='') AND s.Description=") + bind(upper));
    }
    // One statement, so that the stock level, the deliveries and the sales are read at one moment: a
    // sale posted meanwhile (its line and its stock taken in one transaction) is in all of them or in
    // none. No lock is held while it reads.
    const QString sql =
        QStringLiteral("SELECT (SELECT Quantity FROM Inventory WHERE Code=:code AND Description=:description),"
                       " (SELECT SUM(r.Quantity) FROM (%1) r), (SELECT SUM(x.Quantity) FROM (%2) x)")
            .arg(received.join(QStringLiteral(" UNION ALL ")), sold.join(QStringLiteral(" UNION ALL ")));
    QSqlQuery q(utils->db());
    if (!Sql::exec(q, sql, values))
        return detail::failed(q);
    if (!q.next())
        return detail::failed(q);
    const bool itemFound = !q.value(0).isNull();
    const double stocked = q.value(0).toDouble();
    const double newLevel = q.value(1).toDouble() - q.value(2).toDouble();
    q.finish();

    // Moves the level by the difference, so that a sale posted since the read keeps its share. An item
    // re-coded or deleted since the read is left alone: no row takes the change.
    const QString change = Sql::quantity(newLevel - stocked);
    bool stored = itemFound;
    if (itemFound) {
        if (!Sql::exec(q, QStringLiteral("UPDATE Inventory SET Quantity=Quantity+:change WHERE Code=:code "
                                         "AND Description=:description"),
                       {{QStringLiteral("change"), change},
                        {QStringLiteral("code"), code},
                        {QStringLiteral("description"), upper}}))
            return detail::failed(q);
        // MySQL counts only the rows it changed: a change of nothing tells nothing.
        stored = q.numRowsAffected() > 0 || change.toDouble() == 0;
    }
    if (found)
        *found = stored;
    if (!stored)
        return found != nullptr;
    *level = newLevel;
    return true;
}

} // namespace BackOffice
