#pragma once

#include <QDialog>
#include <QImage>
#include <QPixmap>

class QCheckBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

// The departments editor: every department with its picture, rank and kitchen printers (bit 1 the
// first kitchen printer, bit 2 the second). New, update (a rename moves the department's items and
// compositions along), delete and the rank moves write at once.
class DepTable : public QDialog
{
    Q_OBJECT

public:
    explicit DepTable(QWidget* parent = nullptr, const char* name = nullptr, bool modal = false,
                      Qt::WindowFlags fl = {});

    QLabel* textLabel4 = nullptr;
    QLineEdit* DepartmentEdit = nullptr;
    QCheckBox* checkBox1 = nullptr;
    QCheckBox* checkBox2 = nullptr;
    QToolButton* toolButton2 = nullptr;
    QPushButton* DeleteButton = nullptr;
    QPushButton* NewButton = nullptr;
    QPushButton* UpdateButton = nullptr;
    QPushButton* pushButton6 = nullptr; // rank up
    QPushButton* pushButton7 = nullptr; // rank down
    QTreeWidget* ListView = nullptr;
    QPushButton* ClearButton = nullptr;
    QPushButton* CloseButton = nullptr;

    // The picture that New and Update store; null when there is none.
    QImage departmentImage;

public Q_SLOTS:
    virtual void clear();
    virtual void close();
    virtual void itemSelected(QTreeWidgetItem* item);
    virtual void deleteEntry();
    virtual void updateEntry();
    virtual void newEntry();
    virtual void imageSelection();
    virtual void rankUp();
    virtual void rankDown();

protected Q_SLOTS:
    virtual void languageChange();

protected:
    void init();
    // Reloads the list, keeping the current department current.
    void refresh();

private:
    int printerMask() const;
    // Makes the first row named `name` current and shows it.
    void selectByName(const QString& name);
    void moveRank(bool up);

    QGridLayout* layout = nullptr;
    QPixmap upPixmap;
    QPixmap downPixmap;
};
