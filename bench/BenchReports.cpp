// The report cases: the six-month sales report over many archived sale lines (at a tenth of them and
// at all, to show how it grows) and the debt-ageing report over many client accounts, each from its
// command to the filled report window, against the bare statements of the same sums.
#include "Bench.h"
#include "BenchData.h"

#include "core/DbConnection.h"
#include "core/Prompt.h"
#include "core/SqlDialect.h"
#include "core/Utility.h"
#include "mainwindow/Sales.h"
#include "reports/ReportData.h"

#include <QDialog>
#include <QFile>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>

namespace Bench {

namespace {

// The business services and the main window; the date dialog is closed on today and the report
// window is closed as soon as it is up, the time it took noted.
class ReportRun
{
public:
    ReportRun()
    {
        Prompt::setHandler([this](const Prompt::Request& r) {
            Prompt::Answer answer;
            if (r.kind == Prompt::Kind::Dialog && r.dialog && r.dialog->objectName() == QLatin1String("ReporterGui")) {
                if (draw)
                    r.dialog->grab(); // the window as it is first painted: title, buttons and the list's first page
                shownAt = elapsedMs(timer);
                shownMb = residentMb();
            }
            else if (!(r.kind == Prompt::Kind::Dialog && r.dialog))
                unexpected << r.title + QStringLiteral(": ") + r.text;
            answer.button = 0;
            return answer;
        });
        utils = new Utility;
        ready = utils->initClass(false);
        utils->user = QStringLiteral("Sam");
        if (ready)
            window = new Sales(nullptr, "sales");
    }
    ~ReportRun()
    {
        delete window;
        delete utils;
        utils = nullptr;
        Prompt::setHandler({});
    }

    // Milliseconds from the command to its report window; -1 when the window never came up. With
    // `drawn`, the window and the first page of its list are painted before the time is taken.
    double time(void (Sales::*command)(), bool drawn = false)
    {
        shownAt = -1;
        draw = drawn;
        timer.start();
        (window->*command)();
        return shownAt;
    }

    // The report window's Close button: the window gives its rows back.
    void closeReport()
    {
        if (auto* close = window->findChild<QPushButton*>(QStringLiteral("pushButton3")))
            close->click();
    }

    double shownMb = -1;

    bool ready = false;
    Sales* window = nullptr;
    QStringList unexpected;

private:
    QElapsedTimer timer;
    double shownAt = -1;
    bool draw = false;
};

// Runs `sql` with its values and reads every row; milliseconds, or -1 on failure.
double bareStatement(const QSqlDatabase& db, const QString& sql, const Sql::Bindings& values)
{
    QElapsedTimer timer;
    timer.start();
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!Sql::exec(q, sql, values))
        return -1;
    while (q.next())
        q.value(1);
    return elapsedMs(timer);
}

} // namespace

QList<Measured> sixMonthReport(Context& c)
{
    const QSqlDatabase db = c.database->db();
    const QDate thisMonth = QDate(QDate::currentDate().year(), QDate::currentDate().month(), 1);
    // Lines over seven months, the last six of them in the report; items spread over the catalogue.
    const auto addLines = [&](int from, int to) {
        c.note(QStringLiteral("archiving sale lines %1 to %2").arg(from).arg(to));
        return bulkInsert(db, QStringLiteral("InvoiceItemArchive"),
                          {QStringLiteral("MyDate"), QStringLiteral("InvoiceNumber"), QStringLiteral("SP"),
                           QStringLiteral("Quantity"), QStringLiteral("Category"), QStringLiteral("Code"),
                           QStringLiteral("Price"), QStringLiteral("Cost"), QStringLiteral("Description")},
                          to - from, [&](int k, QVariantList& v) {
                              const int i = from + k;
                              const int item = int((qint64(i) * 7919) % c.options.items);
                              const QDate day = thisMonth.addMonths(-(i % 7)).addDays((i / 7) % 28);
                              v << Sql::dateText(day) << i / 5 + 1 << QStringLiteral("S1") << 1.0
                                << QStringLiteral("Inventory") << c.codes.at(item) << 2.50 << 1.25
                                << itemDescription(item);
                          });
    };
    // The floor: the same six monthly sums of the same lines, live and archived, in the report's own
    // statement prepared once, without its exclusion of voided invoices and quotes or its catalogue match.
    Sql::Bindings floorValues;
    const QString floorSql =
        ReportData::monthlySalesSql(db, true, ReportData::sixMonths(QDate::currentDate()), floorValues, true);
    QSqlQuery floorQuery(db);
    floorQuery.setForwardOnly(true);
    if (!floorQuery.prepare(floorSql))
        return {};
    const auto bare = [&floorQuery, &floorValues]() {
        QElapsedTimer timer;
        timer.start();
        for (const auto& [name, value] : floorValues)
            floorQuery.bindValue(QLatin1Char(':') + name, value);
        if (!floorQuery.exec())
            return -1.0;
        while (floorQuery.next())
            floorQuery.value(6);
        return elapsedMs(timer);
    };

    QList<Measured> rows;
    int written = 0;
    for (const int size : {c.options.lines / 10, c.options.lines}) {
        if (!addLines(written, size))
            return rows;
        written = size;
        analyze(db, QStringLiteral("InvoiceItemArchive, Clients, Journal"));
        // An archive that only the day-end appends to is vacuumed by PostgreSQL's autovacuum within a
        // minute of it; the bench does not wait for that.
        if (DbConnection::family(db) == DbFamily::PostgreSql)
            QSqlQuery(db).exec(QStringLiteral("VACUUM InvoiceItemArchive"));
        Measured m{QStringLiteral("six-month report, %1 archived lines").arg(size),
                   {},
                   QStringLiteral("the same sums, voids and catalogue left out, prepared once"),
                   {},
                   {}};
        ReportRun run;
        if (!run.ready) {
            m.remark = QStringLiteral("the business services did not load");
            rows << m;
            return rows;
        }
        // The report's rows alone, without its document and window, against the same floor.
        Measured rowsOnly{QStringLiteral("  its rows alone (statements, catalogue match)"), {}, m.floorName, {}, {}};
        for (int r = 0; r < c.options.reports; ++r) {
            const double shown = run.time(&Sales::merchandiseReport);
            if (shown >= 0)
                m.samples << shown;
            QElapsedTimer timer;
            timer.start();
            const ReportData::Rows sold =
                ReportData::monthlySales(db, QStringLiteral("Inventory"), true, ReportData::sixMonths(QDate::currentDate()));
            if (sold.ok)
                rowsOnly.samples << elapsedMs(timer);
            else
                run.unexpected << QStringLiteral("the rows failed: ") + sold.query.lastError().text();
            const double floor = bare();
            if (floor >= 0)
                m.floor << floor;
            else
                run.unexpected << QStringLiteral("the floor failed: ") + floorQuery.lastError().text();
        }
        rowsOnly.floor = m.floor;
        if (!run.unexpected.isEmpty())
            m.remark = run.unexpected.join(QStringLiteral("; "));
        rows << m << rowsOnly;
    }
    return rows;
}

QList<Measured> reportWindow(Context& c)
{
    // The stock level report lists every catalogue item: a report of as many rows as the catalogue.
    const QSqlDatabase db = c.database->db();
    Measured m{QStringLiteral("report window, %1 rows, first page drawn").arg(c.options.items),
               {},
               QStringLiteral("bare statement of the same rows, prepared once"),
               {},
               {}};
    QSqlQuery bare(db);
    bare.setForwardOnly(true);
    if (!bare.prepare(QStringLiteral("SELECT Code, Description, UnitOfMeasure, Quantity, ReOrder, OnOrder "
                                     "FROM Inventory ORDER BY Description"))) {
        m.remark = QStringLiteral("the bare statement did not prepare");
        return {m};
    }
    ReportRun run;
    if (!run.ready) {
        m.remark = QStringLiteral("the business services did not load");
        return {m};
    }
    const double before = residentMb();
    double shownMb = 0, closedMb = 0;
    for (int r = 0; r < c.options.reports; ++r) {
        const double shown = run.time(&Sales::stockLevelReport, true);
        if (shown >= 0)
            m.samples << shown;
        shownMb = qMax(shownMb, run.shownMb - before);
        run.closeReport();
        closedMb = qMax(closedMb, residentMb() - before);

        QElapsedTimer timer;
        timer.start();
        if (!bare.exec())
            break;
        // Every column of every row, as the report reads them (a driver may convert a value only when
        // it is asked for).
        while (bare.next()) {
            for (int i = 0; i < 6; ++i)
                bare.value(i);
        }
        m.floor << elapsedMs(timer);
        bare.finish(); // its rows are the floor's, not the window's, when the memory is read next

    }
    m.remark = QStringLiteral("memory above the program's own: %1 MB with the window up, %2 MB after it closed")
                   .arg(shownMb, 0, 'f', 0)
                   .arg(closedMb, 0, 'f', 0);
    if (!run.unexpected.isEmpty())
        m.remark += QStringLiteral("; ") + run.unexpected.join(QStringLiteral("; "));
    return {m};
}

QList<Measured> debtAgeingReport(Context& c)
{
    const QSqlDatabase db = c.database->db();
    const QDate today = QDate::currentDate();
    const int n = c.options.clients;
    const int first = 1000;
    c.note(QStringLiteral("filling %1 client accounts").arg(n));
    // Each account: four invoices over the last five months, one receipt paying part of them.
    if (!bulkInsert(db, QStringLiteral("Clients"), {QStringLiteral("AccountNumber"), QStringLiteral("Name")}, n,
                    [&](int i, QVariantList& v) { v << first + i << QStringLiteral("Client %1").arg(i); }) ||
        !bulkInsert(db, QStringLiteral("Journal"),
                    {QStringLiteral("AccountNumber"), QStringLiteral("Description"), QStringLiteral("MyDate"),
                     QStringLiteral("Amount"), QStringLiteral("MyNumber"), QStringLiteral("CrossRef")},
                    n * 5, [&](int i, QVariantList& v) {
                        const int account = first + i / 5, k = i % 5;
                        const bool receipt = k == 4;
                        v << account << (receipt ? QStringLiteral("R") : QStringLiteral("I"))
                          << Sql::dateText(today.addDays(-35 * k - 3)) << (receipt ? -60.0 : 25.0 + k) << 1000000 + i
                          << 0;
                    }))
        return {};
    analyze(db, QStringLiteral("InvoiceItemArchive, Clients, Journal"));

    Measured m{QStringLiteral("debt-ageing report, %1 accounts").arg(n),
               {},
               QStringLiteral("bare balance sum per account"),
               {},
               {}};
    ReportRun run;
    if (!run.ready) {
        m.remark = QStringLiteral("the business services did not load");
        return {m};
    }
    for (int r = 0; r < c.options.reports; ++r) {
        const double shown = run.time(&Sales::clientDebtReport);
        if (shown >= 0)
            m.samples << shown;
        m.floor << bareStatement(db,
                                 QStringLiteral("SELECT AccountNumber, SUM(Amount - Rounding) FROM Journal "
                                                "WHERE Description <> 'Q' AND Description <> 'VI' "
                                                "AND Description <> 'VR' GROUP BY AccountNumber"),
                                 {});
    }
    if (!run.unexpected.isEmpty())
        m.remark = run.unexpected.join(QStringLiteral("; "));
    return {m};
}

} // namespace Bench
