#pragma once

#include "core/SqlDialect.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QSqlDatabase>
#include <QStringList>
#include <functional>

class QAction;
class QDialog;
class Sales;
class ScriptedPrompts;

// The shop the report tests read, on any of the three databases, with its day fixed at 15 June 2024:
// clients with debts of every age, voids, pending bills, returnables, a catalogue in three departments
// with a composition, live and archived sales lines of six months and two sales persons.
namespace ReportsShop {

const QDateTime kNow(QDate(2024, 6, 15), QTime(12, 0, 0));

// One row into `table` from its columns and values.
bool insert(const QSqlDatabase& db, const QString& table, const Sql::Bindings& values);
// Fills the shop (the sample rows must be there).
bool fill(const QSqlDatabase& db);

// A test's fresh settings (actions logged) and the fixed clock; gives the clock it replaced.
std::function<QDateTime()> setUp();
// Fills the shop and loads the business services for it.
bool prepare(const QSqlDatabase& db);
// Puts the clock back and drops the services and settings.
void tearDown(const std::function<QDateTime()>& clock);

// What the report window showed when the test read it.
struct Shown {
    QString title;
    QStringList columns;
    QList<QStringList> rows; // in the list's order
    QList<int> visuals;
    bool chart = false;
    bool exportable = false;
    // The row whose cell `column` is `text`; empty when there is none.
    QStringList row(int column, const QString& text) const;
    int visual(int column, const QString& text) const;
};
Shown read(QDialog* reporter);

// A date dialog answer: sets `date` and closes the dialog by its frame (the date still counts).
std::function<int(QDialog*)> pick(const QDate& date);

// Enables and triggers the action `name` of `window`, with the report window expected after the
// prompts already scripted; returns what it showed.
Shown run(Sales& window, const char* name, ScriptedPrompts& prompts);

} // namespace ReportsShop
