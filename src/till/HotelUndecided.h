#pragma once

#include <QList>
#include <QSqlDatabase>
#include <QString>

#include <optional>

// The statements that find the receipts whose hotel charge a station left undecided. A receipt carries
// the mark of the machine that posted it (Receipt.HotelUndecided) until its outcome has been carried
// out; a machine knows its own by its mark, or by its host name alone where an earlier version marked
// them so. Beside the mark, the receipt names the till program that holds it (Receipt.HotelTill): while
// that program runs, no other program of the machine asks about the receipt. Each statement is served by the
// receipt_hotelundecided index or the key, whatever statistics the database keeps about the column (nearly every
// receipt carries no mark).
namespace HotelUndecided {

// The numbers of the receipts marked :machine or :host, each once, lowest first. Gives MyNumber.
QString receiptsSql();

// The receipt :receipt while it is marked :machine or :host. Gives AccountNumber, EFTAmount,
// HotelCharge, CashAmount, CardAmount, ChequeAmount, CouponAmount, HotelTill.
QString receiptSql();

// Makes the program :till the one that holds receipt :receipt, while it is undecided and still held by
// :was (whose program has stopped): of two programs that would take it over, one changes the row.
QString takeOverSql();

// Runs receiptsSql() on `db`: the numbers of the receipts marked `machine` or `host`. Nothing when the
// database could not be asked.
std::optional<QList<int>> receipts(const QSqlDatabase& db, const QString& machine, const QString& host);

} // namespace HotelUndecided
