#pragma once

#include <QDialog>
#include <QString>

class QLineEdit;
class QTreeWidget;

// The item catalogue editor: the list of the catalogue's items and the fields of the item being
// edited. The main window keeps one and runs it for each catalogue command.
class VendTable : public QDialog
{
    Q_OBJECT

public:
    explicit VendTable(QWidget* parent = nullptr, const char* name = nullptr, bool modal = false,
                       Qt::WindowFlags flags = {});

    // Empties the item fields and fills the list again from the selected table.
    void clear();
    // Loads the list from the named table ("Inventory"). A name the editor does not know leaves the
    // list empty. False when the name is unknown or the query failed (its error has been shown).
    bool selectTable(const QString& table);
    QString table() const { return m_table; }

    QTreeWidget* itemListView = nullptr;
    QLineEdit* codeEdit = nullptr;
    QLineEdit* descriptionEdit = nullptr;

private:
    QString m_table;
};
