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

    virtual QString getValue();

public Q_SLOTS:
    virtual void clear();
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
};
