#pragma once

#include <QByteArray>
#include <QDate>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>

#include <functional>

// The catalogue's rows in the database: the item list, one item with its touch label and picture,
// the department and supplier names, and the writes of the catalogue editor. No widgets: the editor,
// the tests and the benchmarks call these with a connection and values.
//
// Every value is bound. Money is written with two decimals, markups with four and quantities with
// three. The writes that touch more than one row run in one transaction: on failure nothing is left
// half-written.
namespace CatalogueStore {

// Why a call failed: the statement that failed (for the database-error box), or, when the
// database refused to begin or commit the transaction, its error text (query then has no error).
struct Failure {
    QSqlQuery query;
    QString transactionError;
};

// The column widths of Inventory and Images that the editor's fields are limited to.
inline constexpr int kCodeLength = 13;
inline constexpr int kDescriptionLength = 64;
inline constexpr int kUnitLength = 64;
inline constexpr int kLabelLength = 64;
inline constexpr int kDtrLength = 4;
// The largest values the number columns hold: DECIMAL(10,2) money, DECIMAL(10,4) markups,
// DECIMAL(10,3) quantities.
inline constexpr double kMaxMoney = 99999999.99;
inline constexpr double kMaxMarkup = 999999.9999;
inline constexpr double kMaxQuantity = 9999999.999;

// One row of the editor's list, with the item's touch label when it has an Images row (the row that
// may hold its picture). The picture itself is read only for the rows on screen (PictureReader).
struct ListRow {
    QString code, department, description, unit;
    double cost = 0, price = 0, tier1Price = 0, tier2Price = 0, quantity = 0;
    QString label;
    bool hasImagesRow = false;
    QString rank;
    QString tax1, tax2, returnable;
    QString dtr;
};

// Reads the items of `department` (every item when it is null) in rank order (code within a rank),
// with their labels, in one query, and hands each row to `each`. False when the query failed.
bool listItems(const QSqlDatabase& db, const QString& department, const std::function<void(const ListRow&)>& each,
               Failure* failure);
// The list row of the item stored under `code`; `found` false when there is none.
bool listItem(const QSqlDatabase& db, const QString& code, ListRow* row, bool* found, Failure* failure);

// Reads the picture of one item at a time with one statement, prepared on first use and again after
// it failed (a connection opened anew).
class PictureReader
{
public:
    // The picture text of `code`, empty when it has none. False when the query failed.
    bool read(const QSqlDatabase& db, const QString& code, QByteArray* image);

private:
    QSqlQuery m_query;
    QString m_connection;
    bool m_prepared = false;
};

// An item as the editor's form shows and writes it.
struct Item {
    QString code, department, description, unit;
    double price = 0, markup = 0, tier1Price = 0, tier1Markup = 0, tier2Price = 0, tier2Markup = 0, cost = 0;
    double quantity = 0, reOrder = 0, toQuantity = 0, onOrder = 0;
    QString supplier;
    bool tax1 = false, tax2 = false, returnable = false;
    int dtr = 0;
};

// The Inventory row of `code`; `found` false when there is none. False when the query failed.
bool readItem(const QSqlDatabase& db, const QString& code, Item* item, bool* found, Failure* failure);

// The Images row of `code`: its label and picture text; `found` false when there is none.
bool readPicture(const QSqlDatabase& db, const QString& code, QString* label, QByteArray* image, bool* found,
                 Failure* failure);

// The supplier companies in the order the database returns them.
bool suppliers(const QSqlDatabase& db, QStringList* companies, Failure* failure);
// The department names, in the order returned or sorted by name.
bool departments(const QSqlDatabase& db, bool sorted, QStringList* names, Failure* failure);

// The number a new item without a code gets: one more than the largest code from 0 to 99999, a code
// that is no number counting as 0; 0 when there is no code. Past a code that is already taken (a
// catalogue of 13-digit codes holding a "0" or a "1"), the next number that no item holds.
int nextCodeOf(const QStringList& codes);
bool nextFreeCode(const QSqlDatabase& db, int* code, Failure* failure);

// The description of the item stored under `code` exactly; `found` false when there is none.
bool descriptionOf(const QSqlDatabase& db, const QString& code, QString* description, bool* found,
                   Failure* failure);

// What a new item brings besides its Inventory row: its touch label and picture, and the stock it
// opens with, recorded as an adjustment in the stock trace by `user` on `date` with `notes`.
struct NewItemExtras {
    QString label;
    QByteArray image;
    double openingStock = 0;
    QString user;
    QString notes;
    QDate date;
};

// Creates the item (rank one above the highest; its quantity the opening stock, not below 0), its
// Images row, and, with an opening stock above 0, one StockTrace row and its StockTraceItem row that
// carries the new trace number; all in one transaction. `traceNumber` receives that number (0 when
// no trace was written).
bool createItem(const QSqlDatabase& db, const Item& item, const NewItemExtras& extras, int* traceNumber,
                Failure* failure);

// The Inventory columns an update may write, in which `a` and `b` differ (money at cents, markups at
// four decimals, quantities at three, texts exactly). Quantity and rank are never among them.
QStringList changedColumns(const Item& a, const Item& b);

// The touch label and picture an update writes; `changed` false leaves the Images row as it is
// (it still follows a new code).
struct Picture {
    QString label;
    QByteArray image;
    bool changed = false;
};

// What became of an update or a delete that the database did not refuse.
enum class Outcome {
    Done,
    Changed,            // another station changed a column the update writes since `read` was read
    Missing,            // no item has the code any more (deleted, or its code changed, at another station)
    HeldByCompositions, // a delete of an item that compositions hold
};

// Writes `columns` of `item` over the item that was read as `read` (found by `read.code`; the code
// may change), in one transaction under the row's lock: nothing is written when the stored value of
// one of those columns is no longer the one read (Outcome::Changed) or the item is gone
// (Outcome::Missing). A new code follows into the composition contents and the Images row. The
// picture is written when it changed. Quantity, rank and every column not named stay as they are.
bool updateItem(const QSqlDatabase& db, const Item& read, const Item& item, const QStringList& columns,
                const Picture& picture, Outcome* outcome, Failure* failure);

// The names of the compositions that hold the item `code`, by name, each once.
bool compositionsHolding(const QSqlDatabase& db, const QString& code, QStringList* names, Failure* failure);

// Deletes the item and its Images row, in one transaction; refused (Outcome::HeldByCompositions,
// `compositions` the names) while a composition holds it, since the till would then sell the
// composition without it.
bool deleteItem(const QSqlDatabase& db, const QString& code, Outcome* outcome, QStringList* compositions,
                Failure* failure);

// The ranks two items hold after swapRanks; `found` false when one of them was gone and nothing
// was exchanged.
struct SwappedRanks {
    bool found = false;
    int rank = 0, otherRank = 0;
};

// Exchanges the ranks of the two items, found by their codes, in one transaction.
bool swapRanks(const QSqlDatabase& db, const QString& code, const QString& otherCode, Failure* failure,
               SwappedRanks* swapped = nullptr);

// The head of a stock movement (StockTrace): its date, who made it (upper-cased, cut to the ten
// characters the column holds) and its notes (upper-cased). False when the insert failed or gave no
// number (then the query holds no error).
bool insertStockTrace(QSqlQuery& q, const QDate& date, const QString& user, const QString& notes, qint64* trace);

} // namespace CatalogueStore
