#pragma once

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

    // Shows the dialog and returns the amount in its field when it closes (0 when the field holds
    // no number); -1 when it was cancelled. Escape and the window's close button keep the amount.
    static double getChange();

    // The amount a text in the field stands for: the plain number the note buttons write, or the
    // number as the held locale writes it (grouping, its decimal character); 0 for anything else.
    static double amountOf(const QString& text);

public Q_SLOTS:
    virtual void languageChange();
    virtual void fastCash1();
    virtual void fastCash2();
    virtual void fastCash3();
    virtual void fastCash4();
    virtual void fastCash5();
    virtual void fastCash6();
    virtual void cancel();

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
