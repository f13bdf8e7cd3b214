#pragma once

#include "core/DateGui.h"

#include <QDate>

// Picks a month, or with the date edit shown an exact day, for a report or a cash-up run. Opens on
// today; the month buttons pick the first day of a month of the shown year, "+" and "-" step the year.
// Construct, optionally showDateEdit(true), run it, then read selectedDate(). The dialog keeps its date
// between runs, so a second run (an end date after a start date) starts from the first one's choice.
class DateDialog : public DateGui
{
    Q_OBJECT

public:
    explicit DateDialog(QWidget* parent = nullptr, const char* name = nullptr);

    // Shows or hides the date edit for a day-exact choice; hidden at first.
    void showDateEdit(bool show);
    // The date edit's date, whether the edit is shown or not; also after the dialog was rejected.
    QDate selectedDate() const;

public Q_SLOTS:
    void incYear() override;
    void decYear() override;
    void monthSelect(int id) override;
    void dateChanged(const QDate& changed) override;

private:
    // The group title shows the held year and month, and only the held month's button is blue.
    void updateGUI();

    // Mirrors the date edit: every change is written into the edit and copied back by dateChanged(),
    // so what the title shows and what the caller reads cannot part.
    QDate date;
};
