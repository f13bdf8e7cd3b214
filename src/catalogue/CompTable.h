#pragma once

#include <QDialog>
#include <QImage>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSplitter;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

// The compositions editor: compositions by name with their department, remark and touch-button
// caption and picture (the Images row "<Code>.CMP"), and on the right the items each one holds with
// the line amounts and totals at the base price and the two price tiers. Every command writes at once.
class CompTable : public QDialog
{
    Q_OBJECT

public:
    explicit CompTable(QWidget* parent = nullptr, const char* name = nullptr, bool modal = false,
                       Qt::WindowFlags fl = {});

    QSplitter* splitter = nullptr;
    QGroupBox* GroupBox6 = nullptr;
    QListWidget* compListBox = nullptr;
    QLineEdit* compEdit = nullptr;
    QGroupBox* groupBox3 = nullptr;
    QComboBox* comboBox3 = nullptr;
    QGroupBox* groupBox7 = nullptr;
    QLineEdit* TouchEdit = nullptr;
    QToolButton* toolButton2 = nullptr;
    QGroupBox* groupBox4 = nullptr;
    QLabel* totalEdit = nullptr;
    QGroupBox* groupBox5 = nullptr;
    QLabel* total1Edit = nullptr;
    QGroupBox* groupBox6 = nullptr;
    QLabel* total2Edit = nullptr;
    QGroupBox* groupBox8 = nullptr;
    QLineEdit* remarkEdit = nullptr;
    QPushButton* PushButton1 = nullptr; // Delete composition
    QPushButton* PushButton2 = nullptr; // New composition
    QPushButton* PushButton3 = nullptr; // Update composition
    QGroupBox* GroupBox7 = nullptr;
    QTreeWidget* compListView = nullptr;
    QLabel* TextLabel9_3 = nullptr;
    QComboBox* DepartmentComboBox = nullptr;
    QLabel* TextLabel9_3_2_2 = nullptr;
    QComboBox* descComboBox = nullptr;
    QLabel* TextLabel9_3_2 = nullptr;
    QLineEdit* quantityEdit = nullptr;
    QLabel* textLabel1 = nullptr;
    QLineEdit* discountEdit = nullptr;
    QCheckBox* checkBox1 = nullptr;
    QPushButton* PushButton4 = nullptr; // Delete item
    QPushButton* PushButton5 = nullptr; // New item
    QPushButton* PushButton6 = nullptr; // Update item
    QPushButton* PushButton8 = nullptr; // EXIT

    // The touch picture that Update stores; null when there is none.
    QImage compositionImage;

public Q_SLOTS:
    virtual void reloadCompositions();
    virtual void itemSelected(QTreeWidgetItem* row);
    virtual void touchLabelChanged(const QString& text);

protected Q_SLOTS:
    virtual void languageChange();
    virtual void deleteComposition();
    virtual void newComposition();
    virtual void updateComposition();
    virtual void deleteItem();
    virtual void newItem();
    virtual void updateItem();
    virtual void imageSelection();
    virtual void compSelected(const QString& name);
    virtual void departmentSelected(const QString& department);

protected:
    void init();

public:
    // Quantities and discounts keep three decimals, as their columns do.
    static constexpr int kAmountDecimals = 3;

private:
    // The Code of the current composition; 0 when there is none. False after a database error.
    bool currentCode(int* code);
    // The quantity and discount fields as numbers; a box under `title` when one is not a number.
    bool readAmounts(const QString& title, double* quantity, double* discount);
    void buildForm();
};
