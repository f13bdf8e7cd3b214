#include "till/HotelUndecided.h"

#include "core/SqlDialect.h"
#include "core/SqlQuery.h"

namespace HotelUndecided {

QString receiptsSql()
{
    // Two lookups of one mark each rather than HotelUndecided IN (...): with the statistics of a table
    // where nearly every mark is empty, SQLite reads the whole table in number order for the IN, while
    // each lookup of one mark, in number order, stays on the index. UNION gives each receipt once when
    // the machine's mark is its host name.
    return QStringLiteral("SELECT MyNumber FROM Receipt WHERE HotelUndecided=:machine "
                          "UNION SELECT MyNumber FROM Receipt WHERE HotelUndecided=:host ORDER BY MyNumber");
}

QString receiptSql()
{
    // Found by its key; the marks only say whether it is still this machine's.
    return QStringLiteral(
        "SELECT AccountNumber, EFTAmount, HotelCharge, CashAmount, CardAmount, ChequeAmount, "
        "CouponAmount, HotelTill FROM Receipt WHERE MyNumber=:receipt AND HotelUndecided IN (:machine, :host)");
}

QString takeOverSql()
{
    return QStringLiteral("UPDATE Receipt SET HotelTill=:till WHERE MyNumber=:receipt AND HotelUndecided<>'' AND "
                          "HotelTill=:was");
}

std::optional<QList<int>> receipts(const QSqlDatabase& db, const QString& machine, const QString& host)
{
    Sql::Query q(db);
    if (!Sql::exec(q, receiptsSql(), {{QStringLiteral("machine"), machine}, {QStringLiteral("host"), host}}))
        return std::nullopt;
    QList<int> numbers;
    while (q.next())
        numbers << q.value(0).toInt();
    return numbers;
}

} // namespace HotelUndecided
