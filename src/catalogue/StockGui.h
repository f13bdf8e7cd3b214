#pragma once

#include <QDialog>

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QSplitter;
class QTextEdit;
class QToolButton;
class QTreeWidget;

// The form of the receive-stock dialog: the entry fields of one received line on the left, the
// received-stock list on the right, Process and Cancel below. Its slots do nothing; `Stock` gives
// them their work.
class StockGui : public QDialog
{
    Q_OBJECT

public:
    explicit StockGui(QWidget* parent = nullptr, const char* name = nullptr, bool modal = false,
                      Qt::WindowFlags fl = {});

    QSplitter* splitter1 = nullptr;
    QFrame* frame3 = nullptr;
    QLabel* textLabel3 = nullptr;
    QComboBox* ItemComboBox = nullptr;
    QLabel* textLabel1 = nullptr;
    QComboBox* SupplierComboBox = nullptr;
    QLabel* textLabel1_4 = nullptr;
    QLabel* codeLabel = nullptr;
    QLabel* textLabel2 = nullptr;
    QLineEdit* QuantityEdit = nullptr;
    QLabel* unitsLabel = nullptr;
    QCheckBox* adjustCheckBox = nullptr;
    QCheckBox* checkBox2 = nullptr;
    QLabel* textLabel1_3 = nullptr;
    QLineEdit* costEdit = nullptr;
    QLabel* textLabel2_2 = nullptr;
    QLineEdit* markUpEdit = nullptr;
    QLabel* textLabel3_2 = nullptr;
    QLineEdit* priceEdit = nullptr;
    QLabel* textLabel4 = nullptr;
    QTextEdit* textEdit1 = nullptr;
    QToolButton* toolButton1 = nullptr; // add the line
    QToolButton* toolButton2 = nullptr; // take a line back
    QTreeWidget* listView1 = nullptr;
    QPushButton* pushButton1 = nullptr; // Process
    QPushButton* pushButton2 = nullptr; // Cancel

public Q_SLOTS:
    virtual void addItem() {}
    virtual void removeItem() {}
    virtual void languageChange();
    virtual void ok() {}
    virtual void cancel() {}
    virtual void itemSelected(const QString&) {}
};
