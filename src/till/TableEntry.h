#pragma once

#include <QDialog>
#include <QHash>
#include <QString>

class QGridLayout;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QResizeEvent;

// The touch dialog in which a waiter picks a table or room: one icon per account in one of three
// views (open bills, free tables and rooms, accounts to be paid). It only chooses; the main window
// acts on the result code and getValue().
//
// Each icon carries its sort key under KeyRole and the name of its picture ("table", "red_table",
// "room", "red_room") under PictureRole.
class TableEntry : public QDialog
{
    Q_OBJECT

public:
    // exec() results besides 0 (cancelled).
    enum Result { Chosen = 1, PayByInvoice = 98765, PayChosen = 87654 };
    enum Role { KeyRole = Qt::UserRole + 1, PictureRole };

    explicit TableEntry(QWidget* parent = nullptr, const char* name = nullptr, bool modal = false,
                        Qt::WindowFlags fl = {});

    // The full client name of the chosen icon; empty when none was chosen.
    virtual QString getValue();

    QListWidget* iconView1 = nullptr;
    QPushButton* pushButton1 = nullptr; // New Table
    QPushButton* pushButton2 = nullptr; // Cancel
    QPushButton* pushButton3 = nullptr; // Pay Table
    QPushButton* pushButton4 = nullptr; // Pay by invoice

    QString selectedKey;
    bool payMode = false;
    // Icon key -> the client's full name.
    QHash<QString, QString> tableNames;

public Q_SLOTS:
    // The open bills: accounts with a pending bill (of the current waiter in touch mode).
    virtual void init();
    virtual void languageChange();
    virtual void tableSelected(QListWidgetItem* item);
    // The free tables and rooms.
    virtual void newTable();
    // The accounts with completed invoices that still owe.
    virtual void payBill();
    virtual void payInvoice();

protected:
    // Remembers the size for the next picker.
    void resizeEvent(QResizeEvent* e) override;

private:
    // Adds an icon for `name` with `picture` ("table", "red_table", "room", "red_room") under the key
    // made of the name's number cut to `width` characters.
    void addIcon(const QString& name, const QString& picture, int width);
    void startView(bool pay);

    QGridLayout* TableEntryLayout = nullptr;
};
