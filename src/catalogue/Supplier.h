#pragma once

#include "catalogue/SupplierGui.h"

#include <QRegularExpression>

// The supplier dialog: the Supply rows in a list by company; new, update and delete after a
// confirmation, each written to the action log first.
class Supplier : public SupplierGui
{
    Q_OBJECT

public:
    explicit Supplier(QWidget* parent = nullptr, const char* name = nullptr);

public Q_SLOTS:
    void saveSettings() override;
    void newSupplier() override;
    void updateSupplier() override;
    void supplierSelected(QTreeWidgetItem* item) override;
    void deleteSupplier() override;
    void clearSupplier() override;
    virtual void refreshSuppliers();

private:
    // A backslash followed by "n" or "N": line breaks as older rows hold them.
    QRegularExpression newlinePattern;
};
