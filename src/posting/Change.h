#pragma once

#include "core/TypedNumber.h"

#include <QDialog>

class QFrame;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;

// The take-out change dialog: the cashier types the cash the customer hands over, or presses the
// pictures of bank notes, each press adding that note's value. Writes nothing to the database.
//
//     const double tendered = Change::getChange(); // below 0: cancelled
class Change : public QDialog
{
    Q_OBJECT

public:
    explicit Change(QWidget* parent = nullptr, const char* name = nullptr, bool modal = false,
                    Qt::WindowFlags flags = {});

    // Shows the dialog and returns the amount in its field when it closes (0 when the field is
    // empty); -1 when it was cancelled. Escape and the window's close button keep an amount that
    // reads; one that does not counts as cancelled. The process button and Return refuse such an
    // amount with a message and keep the dialog open.
    static double getChange();

    // The amount a text in the field stands for, read as every typed amount is (the notes write it
    // as the program writes figures); an empty field is 0.
    static TypedNumber::Reading amountOf(const QString& text);

public Q_SLOTS:
    virtual void languageChange();
    virtual void fastCash1();
    virtual void fastCash2();
    virtual void fastCash3();
    virtual void fastCash4();
    virtual void fastCash5();
    virtual void fastCash6();
    virtual void cancel();
    void accept() override;

protected:
    void init();

private:
    // Adds the value of bank note `note` (1 to 6) to the amount.
    void addNote(int note);

    QGridLayout* ChangeLayout = nullptr;
    QLabel* textLabel1 = nullptr;
    QLineEdit* CashAmountEdit = nullptr;
    QHBoxLayout* layout13 = nullptr;
    QPushButton* pushButton1 = nullptr;
    QPushButton* pushButton2 = nullptr;
    QPushButton* pushButton3 = nullptr;
    QPushButton* pushButton4 = nullptr;
    QPushButton* pushButton5 = nullptr;
    QPushButton* pushButton6 = nullptr;
    QFrame* line1 = nullptr;
    QPushButton* pushButton8 = nullptr;
    QPushButton* pushButton7 = nullptr;
};
