#pragma once

#include <QDialog>
#include <QString>

class QLabel;
class QListWidget;
class QListWidgetItem;
class QPushButton;

// The picker of the hotel link: "CASH SALE", then the in-house guests and the house accounts of a
// lookup reply; the chosen entry is shown in the label below the list.
class SemperGui : public QDialog
{
    Q_OBJECT

public:
    explicit SemperGui(QWidget* parent = nullptr);

    // Fills the list from a lookup reply ("<GST>" and "<ACC>" sections ended by "<EOF>").
    void populate(const QString& reply);
    // The text of the selection label.
    QString getSelection() const;

    QListWidget* listBox1 = nullptr;
    QLabel* textLabel1 = nullptr;
    QPushButton* pushButton1 = nullptr; // up
    QPushButton* pushButton2 = nullptr; // down
    QPushButton* pushButton3 = nullptr; // accept

public Q_SLOTS:
    virtual void itemSelected(QListWidgetItem* item);
    virtual void selUp();
    virtual void selDown();
    virtual void languageChange();
};
