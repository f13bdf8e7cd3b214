#pragma once

#include <QDialog>

class QGridLayout;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;

// The touch keypad on which a number is typed: the personnel code at login, a waiter code, a table
// or an invoice number. Made for one entry: construct, clear(), setMode(), exec(), getValue().
class NumEntry : public QDialog
{
    Q_OBJECT

public:
    explicit NumEntry(QWidget* parent = nullptr, const char* name = nullptr, bool modal = true,
                      Qt::WindowFlags flags = {});

    // The typed digits as they are, also when they are hidden or the dialog was rejected.
    virtual QString getValue();

public Q_SLOTS:
    virtual void clear();
    // 0: waiter code (digits hidden), 1: table number, anything else: invoice number.
    virtual void setMode(int mode);
    virtual void languageChange();
    virtual void num1();
    virtual void num2();
    virtual void num6();
    virtual void num7();
    virtual void num5();
    virtual void num8();
    virtual void num4();
    virtual void num9();
    virtual void num3();
    virtual void num0();

private:
    void appendDigit(char digit);

    QGridLayout* NumEntryLayout = nullptr;
    QHBoxLayout* layout2 = nullptr;
    QHBoxLayout* layout3 = nullptr;
    QLabel* logoLable = nullptr;
    QLabel* textLabel1 = nullptr;
    QPushButton* pushButton1 = nullptr;
    QPushButton* pushButton2 = nullptr;
    QPushButton* pushButton3 = nullptr;
    QPushButton* pushButton4 = nullptr;
    QPushButton* pushButton5 = nullptr;
    QPushButton* pushButton6 = nullptr;
    QPushButton* pushButton7 = nullptr;
    QPushButton* pushButton8 = nullptr;
    QPushButton* pushButton9 = nullptr;
    QPushButton* pushButton10 = nullptr;
    QPushButton* pushButton11 = nullptr;
    QPushButton* pushButton12 = nullptr;
    QLineEdit* lineEdit1 = nullptr;
};
