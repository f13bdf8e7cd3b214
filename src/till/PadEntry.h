#pragma once

#include <QDialog>

class QGridLayout;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class TypedNumberValidator;

// The on-screen keypad on which a tender amount is typed by touch. Made for one entry: construct,
// setMode(), clear(), exec(), getValue(). The amount is read by the rule for typed money: a key that
// would make it no amount (a second decimal mark, a third decimal) is refused, and OK on typed text
// that does not read says why and keeps the keypad open.
class PadEntry : public QDialog
{
    Q_OBJECT

public:
    explicit PadEntry(QWidget* parent = nullptr, const char* name = nullptr, bool modal = false,
                      Qt::WindowFlags flags = {});

public Q_SLOTS:
    // The text as typed, also when the dialog was closed without OK.
    virtual QString getValue();
    virtual void clear();
    // 0 cash, 1 card, 2 cheque, 3 EFT, 4 coupon, anything else tip.
    virtual void setMode(int mode);
    // The smallest amount taken: 0 (no sign) unless the field it is typed for pays out a credit.
    void setLowest(double lowest);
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
    virtual void dot();
    void accept() override;

private:
    void append(QChar c);
    // The decimal separator of the number locale that the tender fields are read in.
    static QString decimalPoint();

    QGridLayout* PadEntryLayout = nullptr;
    QHBoxLayout* layout2 = nullptr;
    QLabel* logoLable = nullptr;
    QLabel* textLabel1 = nullptr;
    QLineEdit* lineEdit1 = nullptr;
    TypedNumberValidator* amountCheck = nullptr;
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
    QPushButton* pushButton13 = nullptr;
};
