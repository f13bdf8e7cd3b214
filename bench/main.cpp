// kelvarin-bench: fills a throw-away database through the project's schema and prints, for each case,
// its timings against its floor measured in the same run.
//
//   kelvarin-bench [--backend mariadb|postgresql|sqlite] [--items N] [--sales M] [--history cashed|open]
//                  [--scans R]
//                  [--postings R] [--startups R] [--lines N] [--clients N] [--reports R]
//                  [--archive-sizes N,...] [--day-sales N] [--cashups R] [--cases name,...] [--cups-queue Q]
//
// The servers' details come from the TEST_MYSQL_* and TEST_PG_* variables of scripts/with-test-servers;
// the spooler queue from TEST_CUPS_QUEUE unless given.
#include "Bench.h"
#include "BenchData.h"

#include "core/Settings.h"

#include <QApplication>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

using namespace Bench;

// The cases in the order they run. Add new ones here.
const Case kCases[] = {
    {"scan", "a scanned code to its sale line, through the till window", scanToSaleLine},
    {"post", "a 20-line cash sale: bill, tender and receipt", postCashSale},
    {"waiterpage", "a waiter's receipt page on the shared cash account beside other waiters' rows", waiterReceiptPage},
    {"startup", "the program started until its login keypad", startUpToKeypad},
    {"cashup", "the day-end cash-up of a day of sales, processed", cashUpDay},
    {"cashupmark", "the day-end's marking of the journal rows it read, against marking every open row", cashUpMarking},
    {"sixmonth", "the six-month sales report over many archived lines", sixMonthReport},
    {"ageing", "the client debt-ageing report over many accounts", debtAgeingReport},
    {"recount", "the catalogue's stock recount of a much-sold item over a large archive", stockRecount},
    {"reportwindow", "the report window with a report of every catalogue item", reportWindow},
    {"catalogue", "the catalogue editor on every item, a tenth pictured: opening, New, Delete, a rank move", catalogueEditor},
    {"tilllook", "the tick's look at the process table for 0, 1, 50, 200 receipts of a sandboxed till", tillLook},
};

// Holds a case's sample times in milliseconds; an empty sample list leaves all three at zero.
struct Stats {
    double min = 0, median = 0, p99 = 0;
};

// Takes the samples by value, so sorting reorders its own copy and never the caller's list.
Stats statsOf(QList<double> samples)
{
    Stats s;
    if (samples.isEmpty())
        return s;
    std::sort(samples.begin(), samples.end());
    // Nearest-rank percentile: index ceil(q·n) − 1, clamped to the list. With fewer than 100
    // samples, 0.99·n exceeds n − 1, so p99 is the largest sample; with 5 samples, ceil(4.95) − 1
    // = 4, the last one.
    const auto at = [&samples](double q) {
        const int i = std::min(int(samples.size()) - 1, int(std::ceil(q * double(samples.size()))) - 1);
        return samples.at(std::max(0, i));
    };
    s.min = samples.first();
    // Odd count: the middle sample. Even count: the mean of the two middle ones, so 1, 2, 4, 8
    // gives (2 + 4) / 2 = 3.
    s.median = samples.size() % 2 ? samples.at(samples.size() / 2)
                                  : (samples.at(samples.size() / 2 - 1) + samples.at(samples.size() / 2)) / 2;
    s.p99 = at(0.99);
    return s;
}

// The ratio column is the median over the floor's median, to one decimal: a median of 3.0 ms
// against a floor of 1.5 ms prints "2.0x". It stays blank when the floor median is 0 or less,
// which is how rows without a floor are passed in.
void printRow(const QString& name, const QList<double>& samples, double floorMedian)
{
    const Stats s = statsOf(samples);
    const QString ratio = floorMedian > 0 ? QString::number(s.median / floorMedian, 'f', 1) + QLatin1Char('x') : QString();
    std::printf("%-52s %6lld %10.3f %10.3f %10.3f %8s\n", qPrintable(name), qlonglong(samples.size()), s.min,
                s.median, s.p99, qPrintable(ratio));
}

void printTable(const Options& o, const QList<Measured>& rows)
{
    // The history words appear only when there are past sales, because with none, cashed and open
    // history measure the same.
    std::printf("\nbackend %s, %d items, %d past sales%s\n", qPrintable(TestDatabase::backendName(o.backend)), o.items,
                o.sales, o.sales == 0 ? "" : o.openHistory ? " never cashed up" : " cashed up");
    std::printf("%-52s %6s %10s %10s %10s %8s\n", "case (ms)", "runs", "min", "median", "p99", "ratio");
    for (const Measured& m : rows) {
        // The floor's median is worked out once and given to both rows, so the floor row's own
        // ratio reads 1.0x.
        const double floorMedian = statsOf(m.floor).median;
        // A case without floor samples gets 0 here, which blanks its ratio.
        printRow(m.name, m.samples, m.floor.isEmpty() ? 0 : floorMedian);
        if (!m.floor.isEmpty())
            printRow(QStringLiteral("  floor: ") + m.floorName, m.floor, floorMedian);
        if (!m.remark.isEmpty())
            std::printf("  note: %s\n", qPrintable(m.remark));
    }
    // Flushes so the table is complete on stdout before the program tears down.
    std::fflush(stdout);
}

// False on --help, an unknown option or a value that doesn't parse or is out of range; the caller
// then prints the usage. The environment is read first, so a --cups-queue on the command line
// overrides TEST_CUPS_QUEUE.
bool parse(const QStringList& args, Options* o)
{
    o->cupsQueue = qEnvironmentVariable("TEST_CUPS_QUEUE");
    o->cupsSinkPort = qEnvironmentVariableIntValue("TEST_CUPS_SINK_PORT");
    for (int i = 1; i < args.size(); ++i) {
        if (args.at(i) == QLatin1String("--help"))
            return false;
        const QString& a = args.at(i);
        // Every option takes the next argument as its value; a missing one reads as an empty
        // string, which no number check accepts.
        const QString value = i + 1 < args.size() ? args.at(i + 1) : QString();
        bool ok = true;
        if (a == QLatin1String("--backend")) {
            if (value == QLatin1String("mariadb"))
                o->backend = Backend::MariaDb;
            else if (value == QLatin1String("postgresql"))
                o->backend = Backend::PostgreSql;
            else if (value == QLatin1String("sqlite"))
                o->backend = Backend::Sqlite;
            else
                ok = false;
        } else if (a == QLatin1String("--items")) {
            o->items = value.toInt(&ok);
            // Fewer than 20 items is refused.
            ok = ok && o->items >= 20;
        } else if (a == QLatin1String("--sales")) {
            o->sales = value.toInt(&ok);
        } else if (a == QLatin1String("--history")) {
            // Anything other than the two words is refused, and only "open" sets open history.
            ok = value == QLatin1String("cashed") || value == QLatin1String("open");
            o->openHistory = value == QLatin1String("open");
        } else if (a == QLatin1String("--scans")) {
            o->scans = value.toInt(&ok);
        } else if (a == QLatin1String("--postings")) {
            o->postings = value.toInt(&ok);
        } else if (a == QLatin1String("--startups")) {
            o->startups = value.toInt(&ok);
        } else if (a == QLatin1String("--lines")) {
            o->lines = value.toInt(&ok);
            // Fewer than 10 lines is refused.
            ok = ok && o->lines >= 10;
        } else if (a == QLatin1String("--clients")) {
            o->clients = value.toInt(&ok);
        } else if (a == QLatin1String("--reports")) {
            o->reports = value.toInt(&ok);
        } else if (a == QLatin1String("--cases")) {
            o->cases = value.split(QLatin1Char(','), Qt::SkipEmptyParts);
        } else if (a == QLatin1String("--archive-sizes")) {
            // A given list replaces the default sizes instead of adding to them.
            o->archiveSizes.clear();
            for (const QString& n : value.split(QLatin1Char(','), Qt::SkipEmptyParts))
                o->archiveSizes << n.toInt(&ok);
        } else if (a == QLatin1String("--day-sales")) {
            o->daySales = value.toInt(&ok);
        } else if (a == QLatin1String("--cashups")) {
            o->cashUps = value.toInt(&ok);
        } else if (a == QLatin1String("--cups-queue")) {
            o->cupsQueue = value;
        } else {
            return false;
        }
        if (!ok)
            return false;
        // Steps past the value just used, so the loop moves two arguments at a time.
        ++i;
    }
    // Open history is a kind of past sales: without any it would measure the same as none.
    if (o->openHistory && o->sales <= 0) {
        // Checked after the loop, so --history and --sales may come in either order.
        std::fprintf(stderr, "bench: --history open needs --sales M (M > 0)\n");
        return false;
    }
    return true;
}

void usage()
{
    std::fprintf(stderr, "usage: kelvarin-bench [--backend mariadb|postgresql|sqlite] [--items N] [--sales M]\n"
                         "                      [--history cashed|open] [--scans R] [--postings R] [--startups R] [--lines N] [--clients N]\n"
                         "                      [--reports R] [--archive-sizes N,...] [--day-sales N] [--cashups R]\n"
                         "                      [--cases name,...] [--cups-queue QUEUE]\ncases:\n");
    // The case list is printed from kCases, so it always matches what can run.
    for (const Case& c : kCases)
        std::fprintf(stderr, "  %-8s %s\n", c.name, c.summary);
}

} // namespace

int main(int argc, char* argv[])
{
    // With exactly "--one-window" and one argument, the program runs just that window and returns
    // before any temporary home, database or settings are set up below.
    if (argc == 3 && QByteArray(argv[1]) == "--one-window")
        return Bench::oneWindowProgram(argc, argv, QString::fromLocal8Bit(argv[2]));

    // A private home and settings folder, as the tests have, and offscreen windows.
    QTemporaryDir folder;
    // Set before QApplication is built. HOME and the configuration folder both point into the
    // temporary folder, which QTemporaryDir removes when main returns.
    qputenv("HOME", folder.path().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (folder.path() + QStringLiteral("/.config")).toLocal8Bit());
    qputenv("KELVARIN_TEST_NO_SERIAL", "1");
    // Offscreen only when no platform was chosen, so a run can still show its windows.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    Context context;
    if (!parse(QCoreApplication::arguments(), &context.options)) {
        usage();
        // Usage errors exit with 2; database and fill failures below exit with 1.
        return 2;
    }
    // Unknown case names are refused here, before the costly fill of the database.
    for (const QString& name : std::as_const(context.options.cases)) {
        if (std::none_of(std::begin(kCases), std::end(kCases), [&name](const Case& c) { return name == QLatin1String(c.name); })) {
            usage();
            return 2;
        }
    }

    TestDatabase database(context.options.backend);
    // The backend's name and the database's error go to stderr, and no case runs.
    if (!database.isOpen()) {
        std::fprintf(stderr, "bench: %s: %s\n", qPrintable(TestDatabase::backendName(context.options.backend)),
                     qPrintable(database.error()));
        return 1;
    }
    context.database = &database;
    context.folder = &folder;
    if (!Bench::fill(context))
        return 1;

    // Opened only after the fill, and written before any case runs, so every case sees the same
    // settings.
    settings = Settings::open();
    Settings::write(QStringLiteral("/Global/InstallDir"), QStringLiteral(KELVARIN_STAGE_DIR));
    Settings::write(QStringLiteral("/Global/PrintLogo"), QStringLiteral("none.png"));
    // A scanned code goes straight to its line, as on a till with a scanner.
    Settings::write(QStringLiteral("/Global/QtyCheck"), false);

    QList<Measured> rows;
    for (const Case& c : kCases) {
        // An empty --cases list runs every case; cases always run in kCases order, whatever order
        // they were named in.
        if (!context.options.cases.isEmpty() && !context.options.cases.contains(QLatin1String(c.name)))
            continue;
        context.note(QStringLiteral("case %1").arg(QLatin1String(c.name)));
        // A case may return several rows, as the till look returns one per receipt count.
        rows << c.run(context);
    }
    // The table is printed once, after every chosen case has run.
    printTable(context.options, rows);
    delete settings;
    // Reset after the delete so the global never points at freed settings.
    settings = nullptr;
    return 0;
}
