#pragma once

#include "catalogue/StockGui.h"

#include <QStringList>

// The receive-stock dialog: the user collects the lines of a delivery and Process books them all
// at once as one stock trace. `adjustPrices` is the user's right to change prices while receiving,
// `viewPrices` the right to see cost and price; without them the price editors are locked or hidden.
class Stock : public StockGui
{
    Q_OBJECT

public:
    Stock(bool adjustPrices, bool viewPrices, QWidget* parent = nullptr, const char* name = nullptr);

    // The Inventory Code of each entry of `ItemComboBox`, in the same order.
    QStringList itemCodes;
    // An item's details are in the entry fields.
    bool validated = false;
    // Set by a search that found an exact match; read and cleared by the next loading of an item.
    // One for the whole program, kept from one dialog to the next.
    static bool lad;

public Q_SLOTS:
    void addItem() override;
    void removeItem() override;
    void ok() override;
    void cancel() override;
    void itemSelected(const QString& unused) override;
    virtual void itemReturnPressed();

private:
    // Loads the details of the current entry's item into the fields.
    void loadDetails();
    void selectSupplier(const QString& supplier);

    bool m_adjust = false;
    bool m_view = false;
};

// The stock-level recount of an item of the catalogue editor (its description and code as stored):
// asks first, then rebuilds and writes the level. False when the user declined, the database failed
// (the error has been shown) or no item is stored under that description and code (said so);
// `level` gets the new level otherwise.
bool stockRecount(QWidget* parent, const QString& description, const QString& code, double* level);
