#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// The statements of the departments, compositions, suppliers and stock dialogs, apart from their
// widgets: each function takes values, binds them and gives back rows, so that tests and other callers
// can use them without a window. Every function runs on the business services' connection, shows a
// failure through the database-error box and then returns false; an operation that writes more than
// one row runs in one transaction and leaves nothing changed when it fails.
namespace BackOffice {

// ----- departments

struct Department {
    QString name;
    QByteArray image;
    int rank = 0;
    int printer = 0;
};

// Every department, by rank.
bool departments(QList<Department>* rows);
// The department names for choosers, by rank.
bool departmentNames(QStringList* names);
// The stored picture of a department; `found` false when the department has no row or no picture.
bool departmentImage(const QString& name, QByteArray* image, bool* found);
// The stored name of the department whose name is `name` in any letter case; empty when none.
bool findDepartment(const QString& name, QString* found);
// The rank a new department gets: one past the highest, 0 for the first.
bool nextDepartmentRank(int* rank);
bool addDepartment(const QString& name, int printer, const QByteArray& image, int rank);
// Writes the department's row under `newName` and moves its items and compositions to that name, in
// one transaction.
bool updateDepartment(const QString& oldName, const QString& newName, const QByteArray& image, int printer);
bool deleteDepartment(const QString& name);
// Gives the department `name` the rank `to` and the department that held `to` (if any) the rank
// `from`, in one transaction.
bool moveDepartment(const QString& name, int from, int to);

// ----- compositions

struct Composition {
    int code = 0;
    QString department;
    QString remark;
};

struct CompositionItem {
    QString quantityText; // as the database returns it
    QString discountText;
    double quantity = 0;
    double discount = 0;
    QString code;
    QString discountable;
    QString description;
    QString department;
    double prices[3] = {0, 0, 0}; // base, tier 1, tier 2
};

bool compositionNames(QStringList* names);
// The first composition of that name (the lowest Code); `found` false when there is none.
bool findComposition(const QString& name, Composition* row, bool* found);
// The caption and picture of a composition; `found` false without an Images row with a caption.
bool compositionPicture(int code, QString* label, QByteArray* image, bool* found);
// The contents of a composition in the order they were added, with each item's description,
// department and prices (empty and 0 for an item that is not in the catalogue).
bool compositionItems(int code, QList<CompositionItem>* rows);
bool addComposition(const QString& name, const QString& department, const QString& remark);
// The composition's row and its Images row (caption and picture), in one transaction.
bool updateComposition(int code, const QString& name, const QString& department, const QString& remark,
                       const QString& label, const QByteArray& image);
// The contents, the composition and its picture, in one transaction.
bool deleteComposition(int code);

// The descriptions of a department's items, in description order.
bool itemDescriptions(const QString& department, QStringList* descriptions);
// The Code of the first item whose description is `description`; empty when none.
bool itemCodeOf(const QString& description, QString* code);
bool addCompositionItem(int composition, double quantity, const QString& code, bool discountable, double discount);
// The id of the first contents row with these values; 0 when none.
bool findCompositionItem(int composition, double quantity, const QString& discountable, double discount,
                         const QString& code, int* id);
bool updateCompositionItem(int id, double quantity, const QString& code, bool discountable, double discount);
// Removes every contents row of the composition with these values.
bool deleteCompositionItems(int composition, double quantity, const QString& code, const QString& discountable,
                            double discount);

// ----- suppliers

struct Supplier {
    QString company, contact, email, tel, fax, cell, notes, postal, physical;
};

// Every supplier, by company name.
bool suppliers(QList<Supplier>* rows);
bool addSupplier(const Supplier& row);
// Writes the values over every supplier named `current`.
bool updateSupplier(const QString& current, const Supplier& row);
// Removes one supplier named `company` (names need not be unique).
bool deleteSupplier(const QString& company);
// The supplier names for choosers, upper-cased, in table order.
bool supplierNames(QStringList* names);

// ----- stock receiving and the recount

struct ItemMatch {
    QString description; // upper-cased
    QString code;
};

// Items whose code or description equals `text` (any letter case); when there are none, items whose
// description contains it, by description. `exact` tells which of the two searches found them.
bool findStockItems(const QString& text, QList<ItemMatch>* matches, bool* exact);

struct StockDetails {
    QString supplier; // upper-cased
    QString unit;
    QString onOrder, price, markup, cost; // as the database returns them
};

// The receiving details of an item; `found` false when no item has that code.
bool stockDetails(const QString& code, StockDetails* details, bool* found);

struct StockLine {
    double quantity = 0;
    QString unit;
    QString description;
    QString supplier;
    bool adjustment = false;
    double price = 0, markup = 0, cost = 0;
    QString code;
};

// Posts a delivery in one transaction: the StockTrace row (today, `user`, `notes`), and for each line
// its StockTraceItem row, the item's stock up and quantity on order down (never below 0), and with
// `adjustPrices` the line's price, markup and cost when they differ from the stored ones, each change
// with its "Stock Price Adjustment" action-log row. `traceNumber` gets the new trace's number.
bool receiveStock(const QString& user, const QString& notes, const QList<StockLine>& lines, bool adjustPrices,
                  int* traceNumber);

// Rebuilds the stock level of the item with this description and code from the stock received (by
// description) less the stock sold (current and archived sale lines of the category "Inventory",
// leaving out quotes and voided invoices), and writes it, in one transaction. `level` gets it.
// No item stored under that code and description gets no level: `found` is then false and `level`
// untouched (without `found`, that is a failure).
bool recountStockLevel(const QString& description, const QString& code, double* level, bool* found = nullptr);

} // namespace BackOffice
