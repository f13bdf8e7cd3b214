#pragma once

#include "TestDatabase.h"

#include <QElapsedTimer>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class QTemporaryDir;

namespace Bench {

struct Options {
    Backend backend = Backend::MariaDb;
    int items = 100000;
    int sales = 0;
    // Where the past sales are: cashed up, as the day-ends leave them (lines and journal rows in the
    // archive tables), or, with `openHistory`, still in the live tables of a shop that never closed a day.
    bool openHistory = false;
    int scans = 300;    // runs of the scan case
    int postings = 30;  // runs of each posting case
    int startups = 10;  // runs of the start-up case
    int lines = 1000000; // archived sale lines of the six-month case (timed at a tenth and at all)
    int clients = 10000; // client accounts of the debt-ageing case
    int reports = 5;     // runs of each report case
    QStringList cases;  // empty: all
    QString cupsQueue;  // a spooler queue for the slip cases; empty: those are skipped
    QList<int> archiveSizes{100000, 1000000}; // archived sale lines behind the cash-up case
    int daySales = 2000; // sales of the day the cash-up case closes
    int cashUps = 3;     // runs of the cash-up case at each archive size, and of the marking case
    int markRows = 50000; // journal rows the day-end's marking case marks
    int cupsSinkPort = 0;
};

// What one run of the program works on: the options, the filled database and a private folder.
struct Context {
    Options options;
    TestDatabase* database = nullptr;
    QTemporaryDir* folder = nullptr;
    QStringList codes; // the item codes, in the order they were written
    // A code chosen at random (fixed seed, so runs compare).
    QString someCode();
    // A line of progress on standard error.
    void note(const QString& text) const;
};

// One line of the table: a measured case and, where it has one, its floor measured in the same run.
struct Measured {
    QString name;
    QList<double> samples; // milliseconds
    QString floorName;
    QList<double> floor;
    QString remark;        // a failure or what the figures leave out
};

// A named case. Later work adds its own to the list in main.cpp.
struct Case {
    const char* name;
    const char* summary;
    std::function<QList<Measured>(Context&)> run;
};

// The cases.
QList<Measured> scanToSaleLine(Context& context);
QList<Measured> postCashSale(Context& context);
QList<Measured> waiterReceiptPage(Context& context);
QList<Measured> startUpToKeypad(Context& context);
QList<Measured> cashUpDay(Context& context);
QList<Measured> cashUpMarking(Context& context);
QList<Measured> sixMonthReport(Context& context);
QList<Measured> debtAgeingReport(Context& context);
QList<Measured> stockRecount(Context& context);
QList<Measured> reportWindow(Context& context);
QList<Measured> catalogueEditor(Context& context);
QList<Measured> tillLook(Context& context);

// The floor of the start-up case: one window of plain Qt, shown, then the program ends. Writes
// "shown" to `logFile` once the window is up.
int oneWindowProgram(int argc, char* argv[], const QString& logFile);

// Resident memory of the process, in megabytes, after the allocator handed back what it could.
double residentMb();

// Milliseconds since `timer` started, with sub-millisecond resolution.
inline double elapsedMs(const QElapsedTimer& timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
}

} // namespace Bench
