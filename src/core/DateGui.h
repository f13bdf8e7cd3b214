#pragma once

#include <QDialog>

class QButtonGroup;
class QDate;
class QDateEdit;
class QGridLayout;
class QGroupBox;
class QPushButton;
class QToolButton;
class QVBoxLayout;

// The month picker form: "+" and "-" for the year, an optional date edit, twelve month buttons and OK.
// It only lays out the widgets and sets their texts; `DateDialog` gives the slots their behaviour.
class DateGui : public QDialog
{
    Q_OBJECT

public:
    explicit DateGui(QWidget* parent = nullptr, const char* name = nullptr, bool modal = false,
                     Qt::WindowFlags fl = {});
    ~DateGui() override;

public Q_SLOTS:
    virtual void languageChange();
    virtual void incYear();
    virtual void decYear();
    // `id` is the month button's place in the group: 0 for January to 11 for December.
    virtual void monthSelect(int id);
    virtual void dateChanged(const QDate& date);

protected:
    QGridLayout* DateGuiLayout = nullptr;
    QToolButton* toolButton1 = nullptr;
    QToolButton* toolButton2 = nullptr;
    QDateEdit* dateEdit1 = nullptr;
    // The titled frame around the month buttons; `monthButtonGroup` numbers the buttons in it.
    QGroupBox* buttonGroup1 = nullptr;
    QVBoxLayout* buttonGroup1ColumnLayout = nullptr;
    QGridLayout* buttonGroup1Layout = nullptr;
    QButtonGroup* monthButtonGroup = nullptr;
    QToolButton* Button1 = nullptr;
    QToolButton* Button2 = nullptr;
    QToolButton* Button3 = nullptr;
    QToolButton* Button4 = nullptr;
    QToolButton* Button5 = nullptr;
    QToolButton* Button6 = nullptr;
    QToolButton* Button7 = nullptr;
    QToolButton* Button8 = nullptr;
    QToolButton* Button9 = nullptr;
    QToolButton* Button10 = nullptr;
    QToolButton* Button11 = nullptr;
    QToolButton* Button12 = nullptr;
    QPushButton* pushButton15 = nullptr;
};
