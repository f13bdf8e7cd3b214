#pragma once

#include "catalogue/CatalogueStore.h"
#include "catalogue/VendTableRow.h"

#include <QDialog>
#include <QHash>
#include <QImage>
#include <QPalette>
#include <QPixmap>
#include <QString>

#include <optional>

class QCheckBox;
class QComboBox;
class QFileDialog;
class QFrame;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

// The item catalogue editor: the fields of one item above the list of the catalogue's items (or of
// one department's). The main window keeps one and runs it for each Inventory command; closing it
// only hides it.
//
// Its members are defined in files named for what they do: VendTable (the form), VendTableList (the
// list, the form's loading, search and filter), VendTablePricing (the price arithmetic),
// VendTableRecords (create, update, delete, picture, ranking). The SQL is in CatalogueStore.
class VendTable : public QDialog
{
    Q_OBJECT

public:
    explicit VendTable(QWidget* parent = nullptr, const char* name = nullptr, bool modal = false,
                       Qt::WindowFlags flags = {});
    ~VendTable() override;

    // Reloads the list from `table` (only "Inventory" is known), filtered by the department filter,
    // keeps the row whose description was current, and loads the current row into the form. False
    // when the table is unknown or the query failed (its error has been shown); the list then stays.
    virtual bool selectTable(const QString& table);
    // Paints the three price fields blue where they agree with cost x markup (with the taxes the item
    // bears in a tax-inclusive business), red where they do not.
    virtual void setPalettes();

    // The list's work since the editor was made, which the tests and the benchmark count: the rows
    // read from the database into the list, and the pictures read and decoded to draw it.
    int listRowsRead() const { return m_rowsRead; }
    int picturesDecoded() const { return m_pictures.decoded(); }

    QString tableName;
    QPalette okPalette;
    QPalette conflictPalette;
    QImage itemImage;
    QFileDialog* imageDialog = nullptr;

    // The form, by the names the tests and the main window find them under.
    QGridLayout* VendTableLayout = nullptr;
    QLabel *textLabel1 = nullptr, *textLabel2 = nullptr, *textLabel3 = nullptr, *textLabel1_5 = nullptr,
           *textLabel4 = nullptr, *textLabel1_3 = nullptr, *textLabel9 = nullptr, *textLabel10 = nullptr,
           *textLabel2_2 = nullptr, *textLabel1_2 = nullptr, *textLabel11 = nullptr, *textLabel1_4 = nullptr,
           *textLabel5 = nullptr, *textLabel6 = nullptr, *textLabel8 = nullptr, *textLabel1_6 = nullptr,
           *textLabel2_3 = nullptr, *textLabel1_6_2 = nullptr, *textLabel2_3_2 = nullptr;
    QLineEdit* CodeEdit = nullptr;
    QLineEdit* DescriptionEdit = nullptr;
    QToolButton* toolButton2 = nullptr;
    QLineEdit* UomEdit = nullptr;
    QLineEdit* DTREdit = nullptr;
    QComboBox* DepartmentComboBox = nullptr;
    QLineEdit* TouchEdit = nullptr;
    QLineEdit* StockLevelEdit = nullptr;
    QToolButton* toolButton1 = nullptr;
    QLineEdit* ReOrderEdit = nullptr;
    QLineEdit* ToQuantityEdit = nullptr;
    QLineEdit* OnOrderEdit = nullptr;
    QComboBox* SupplierComboBox = nullptr;
    QComboBox* comboBox3 = nullptr;
    QCheckBox* checkBox3 = nullptr;
    QCheckBox* checkBox4 = nullptr;
    QCheckBox* ReturnableCheckBox = nullptr;
    QLineEdit* CostEdit = nullptr;
    QLineEdit* MarkupEdit = nullptr;
    QLineEdit* SellEdit = nullptr;
    QCheckBox* Tax1CheckBox = nullptr;
    QCheckBox* Tax2CheckBox = nullptr;
    QLineEdit* Tier1MarkupEdit = nullptr;
    QLineEdit* Tier1SellEdit = nullptr;
    QLineEdit* Tier2MarkupEdit = nullptr;
    QLineEdit* Tier2SellEdit = nullptr;
    QPushButton* DeleteButton = nullptr;
    QPushButton* NewButton = nullptr;
    QPushButton* UpdateButton = nullptr;
    QPushButton* SearchButton = nullptr;
    QPushButton* pushButton6 = nullptr;
    QPushButton* pushButton7 = nullptr;
    QFrame* frame3_2 = nullptr;
    QTreeWidget* ListView = nullptr;
    QPushButton* ClearButton = nullptr;
    QPushButton* CloseButton = nullptr;

    // The list's columns.
    enum Column {
        CodeColumn,
        DepartmentColumn,
        DescriptionColumn,
        UomColumn,
        CostColumn,
        PriceColumn,
        Tier1PriceColumn,
        Tier2PriceColumn,
        StockColumn,
        LabelColumn,
        IconColumn,
        RankColumn,
        Tax1Column,
        Tax2Column,
        ReturnableColumn,
        DtrColumn,
        CommisionColumn,
        ColumnCount
    };

public Q_SLOTS:
    // Empties the form and refills the department, supplier and filter boxes. The list stays.
    virtual void clear();
    virtual void rankUp();
    virtual void rankDown();

protected:
    void init();

protected Q_SLOTS:
    virtual void languageChange();
    // Ends the dialog with result 0; the editor stays for the next opening.
    virtual void close();
    virtual void deleteEntry();
    virtual void filterChange(const QString& text);
    virtual void forceSell();
    virtual void updateEntry();
    virtual void updateSell(const QString& text);
    virtual void newEntry();
    virtual void itemSelected(QTreeWidgetItem* item);
    virtual void taxableChange();
    virtual void searchEntry();
    virtual void stockLevelFix();
    virtual void imageSelection();
    virtual void departmentChanged(const QString& text);
    virtual void barcodeScanned();

private:
    void buildForm();
    void buildList();
    void connectSignals();
    // A header click sorts on the columns that allow it.
    void headerClicked(int column);
    // Moves the current row one place up (-1) or down (+1) by exchanging ranks with its neighbour.
    void moveRank(int direction);
    // Shows the error of a failed store call.
    void showFailure(const CatalogueStore::Failure& failure) const;
    // The form as an item, the texts upper-cased; false after a box (titled `caption`) about a
    // number field that does not hold a number, or one too large for its column.
    bool formItem(CatalogueStore::Item* item, const QString& caption);
    // Shows `itemImage` on the picture button.
    void showImage();
    // The current row, or null.
    QTreeWidgetItem* currentRow() const;
    // The department the list is filtered by; null for "No Filter".
    QString listedDepartment() const;
    // Loads `row` into the list row `into` (made when it is null); returns the list row.
    VendTableRow* writeRow(VendTableRow* into, const CatalogueStore::ListRow& row);
    // Makes `current` the current row (none: keeps the selection) and loads the form from it.
    void showCurrent(QTreeWidgetItem* current);
    // After an edit, the list follows without a reload: the new item's row is added where a reload
    // would show it, a deleted item's row goes, and two exchanged ranks change places.
    void listNewItem(const QString& code);
    void listDeletedItem(QTreeWidgetItem* row);
    void listSwappedRanks(QTreeWidgetItem* row, QTreeWidgetItem* neighbour, const CatalogueStore::SwappedRanks& ranks);

    // The item the form was filled from: its row as read, the form's values as first shown, and its
    // touch label. An update writes only what the user changed since, and only over what was read.
    struct FormSource {
        CatalogueStore::Item read;
        CatalogueStore::Item shown;
        QString label;
    };
    std::optional<FormSource> m_read;
    // A picture chosen or removed since the form was filled.
    bool m_pictureChanged = false;

    VendTablePictures m_pictures;
    int m_rowsRead = 0;
    // Departments, units and flags repeat from row to row: the rows share one copy of each.
    QHash<QString, QString> m_sharedTexts;

    QPixmap wandPixmap, upPixmap, downPixmap;
    int sortColumn = RankColumn;
    Qt::SortOrder sortOrder = Qt::AscendingOrder;
};
