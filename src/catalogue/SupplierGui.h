#pragma once

#include <QDialog>

class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QTextEdit;
class QTreeWidget;
class QTreeWidgetItem;

// The form of the supplier dialog: the supplier's fields, the list of suppliers and the buttons.
// Its slots do nothing; `Supplier` gives them their work.
class SupplierGui : public QDialog
{
    Q_OBJECT

public:
    explicit SupplierGui(QWidget* parent = nullptr, const char* name = nullptr, bool modal = false,
                         Qt::WindowFlags fl = {});

    QLabel* TextLabel1_2 = nullptr;
    QLineEdit* LineEdit1 = nullptr; // Company
    QLabel* TextLabel2_2 = nullptr;
    QLineEdit* LineEdit2 = nullptr; // Contact
    QLabel* textLabel1 = nullptr;
    QLineEdit* lineEdit5 = nullptr; // Email
    QLabel* TextLabel10 = nullptr;
    QLineEdit* LineEdit7 = nullptr; // Tel
    QLabel* TextLabel8 = nullptr;
    QLineEdit* LineEdit3 = nullptr; // Fax
    QLabel* textLabel2 = nullptr;
    QLineEdit* lineEdit6 = nullptr; // Cell
    QLabel* TextLabel6 = nullptr;
    QTextEdit* TextEdit1 = nullptr; // Notes
    QLabel* TextLabel7 = nullptr;
    QTextEdit* TextEdit2 = nullptr; // PostalAddr
    QLabel* TextLabel9 = nullptr;
    QTextEdit* TextEdit3 = nullptr; // PhysicalAddr
    QTreeWidget* ListView4 = nullptr;
    QPushButton* PushButton1 = nullptr;  // New
    QPushButton* PushButton3 = nullptr;  // Delete
    QPushButton* PushButton4 = nullptr;  // Update
    QPushButton* PushButton2 = nullptr;  // Clear
    QPushButton* PushButton12 = nullptr; // Close

public Q_SLOTS:
    virtual void saveSettings() {}
    virtual void newSupplier() {}
    virtual void updateSupplier() {}
    virtual void supplierSelected(QTreeWidgetItem*) {}
    virtual void languageChange();
    virtual void deleteSupplier() {}
    virtual void clearSupplier() {}

private:
    QGridLayout* layout = nullptr;
};
