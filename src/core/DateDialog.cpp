/*
 * Gives the month picker its behaviour: each slot writes a date into the edit, and dateChanged()
 * copies it into `date` and repaints the title and the month buttons.
 */
#include "core/DateDialog.h"

#include "core/Platform.h"
#include "core/Utility.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QDateEdit>
#include <QGroupBox>

DateDialog::DateDialog(QWidget* parent, const char* name)
    : DateGui(parent, name, true)
    , date(Platform::today())
{
    dateEdit1->setDate(date);
    dateEdit1->hide();
    // setDate() signals only a real change, so this call paints the title and buttons either way.
    updateGUI();
}

void DateDialog::showDateEdit(bool show)
{
    dateEdit1->setVisible(show);
}

QDate DateDialog::selectedDate() const
{
    return dateEdit1->date();
}

void DateDialog::incYear()
{
    // Qt moves 29 February to 28 February in a year without one.
    dateEdit1->setDate(date.addYears(1));
}

void DateDialog::decYear()
{
    dateEdit1->setDate(date.addYears(-1));
}

void DateDialog::monthSelect(int id)
{
    // `id` 2 picks 1 March of the shown year.
    dateEdit1->setDate(QDate(date.year(), id + 1, 1));
}

void DateDialog::dateChanged(const QDate&)
{
    date = dateEdit1->date();
    updateGUI();
}

void DateDialog::updateGUI()
{
    buttonGroup1->setTitle(date.toString(QStringLiteral("yyyy-MM")));
    for (int id = 0; id < 12; ++id) {
        QAbstractButton* button = monthButtonGroup->button(id);
        button->setPalette(id + 1 == date.month() ? utils->bluePalette : QApplication::palette());
    }
}
