// The catalogue's stock recount of one much-sold item over a large archive: the item's deliveries, its
// sale lines and, per line, whether its document was a quote or a voided invoice (the live and the
// archived journal), against the bare sums of the same rows by the item's code.
#include "Bench.h"
#include "BenchData.h"

#include "catalogue/BackOfficeStore.h"
#include "core/Prompt.h"
#include "core/SqlDialect.h"
#include "core/Utility.h"

#include <QSqlQuery>

namespace Bench {

QList<Measured> stockRecount(Context& c)
{
    const QSqlDatabase db = c.database->db();
    const QDate today = QDate::currentDate();
    const int item = 0;
    // QList::value returns an empty code when no items were filled, instead of failing.
    const QString code = c.codes.value(item);
    const QString description = itemDescription(item);
    const int lines = 5000;
    const int journal = 200000;
    c.note(QStringLiteral("archiving %1 sale lines of one item and %2 journal rows").arg(lines).arg(journal));
    // The item's lines are on every 40th document; the other documents are other sales, some of them
    // quotes and voided invoices.
    if (!bulkInsert(db, QStringLiteral("InvoiceItemArchive"),
                    {QStringLiteral("MyDate"), QStringLiteral("InvoiceNumber"), QStringLiteral("SP"),
                     QStringLiteral("Quantity"), QStringLiteral("Category"), QStringLiteral("Code"),
                     QStringLiteral("Price"), QStringLiteral("Cost"), QStringLiteral("Description")},
                    lines, [&](int i, QVariantList& v) {
                        // Line i belongs to document 2000000 + 40*i, and every such number has a
                        // journal row below; 40*i mod 50 is always a multiple of 10, never 7 or 9,
                        // so each of the item's documents is an ordinary invoice.
                        v << Sql::dateText(today.addDays(-(i % 300))) << 2000000 + 40 * i << QStringLiteral("S1")
                          << 1.0 << QStringLiteral("Inventory") << code << 2.50 << 1.25 << description;
                    })
        || !bulkInsert(db, QStringLiteral("JournalArchive"),
                       {QStringLiteral("AccountNumber"), QStringLiteral("Description"), QStringLiteral("MyDate"),
                        QStringLiteral("Amount"), QStringLiteral("MyNumber")},
                       journal, [&](int i, QVariantList& v) {
                           // Two journal rows in every 50 are quotes (i % 50 == 7) or voided
                           // invoices (i % 50 == 9).
                           const char* kind = i % 50 == 7 ? "Q" : i % 50 == 9 ? "VI" : "I";
                           v << 1 << QLatin1String(kind) << Sql::dateText(today.addDays(-(i % 300))) << 2.50
                             << 2000000 + i;
                       })
        || !bulkInsert(db, QStringLiteral("StockTraceItem"),
                       {QStringLiteral("TraceNumber"), QStringLiteral("Quantity"), QStringLiteral("Description"),
                        QStringLiteral("Code")},
                       200, [&](int i, QVariantList& v) { v << i + 1 << 50.0 << description << code; }))
        return {};
    // The statistics cover the archive only after its new rows are written.
    analyze(db, QStringLiteral("InvoiceItemArchive, JournalArchive, StockTraceItem"));

    Measured m{QStringLiteral("stock recount of an item with %1 archived lines, %2 archived journal rows")
                   .arg(lines)
                   .arg(journal),
               {},
               QStringLiteral("bare sums of its deliveries and lines by code"),
               {},
               {}};
    // Any prompt the recount raises is answered with a default answer, and the last one becomes
    // the case's remark.
    Prompt::setHandler([&m](const Prompt::Request& r) {
        m.remark = r.title + QStringLiteral(": ") + r.text;
        return Prompt::Answer{};
    });
    // The business services are loaded through the global utils pointer, which is freed below.
    utils = new Utility;
    if (!utils->initClass(false)) {
        m.remark = QStringLiteral("the business services did not load");
    } else {
        for (int r = 0; r < c.options.reports; ++r) {
            QElapsedTimer timer;
            timer.start();
            double level = 0;
            // A time is recorded only when the recount succeeds, so a failed run leaves no sample.
            if (BackOffice::recountStockLevel(description, code, &level))
                m.samples << elapsedMs(timer);
            timer.restart();
            QSqlQuery q(db);
            // Both sums are read in one statement, so the floor makes a single round trip.
            if (Sql::exec(q,
                          QStringLiteral("SELECT (SELECT SUM(Quantity) FROM StockTraceItem WHERE Code=:a), "
                                         "(SELECT SUM(Quantity) FROM InvoiceItemArchive WHERE Code=:b)"),
                          {{QStringLiteral("a"), code}, {QStringLiteral("b"), code}})
                && q.next())
                m.floor << elapsedMs(timer);
        }
    }
    delete utils;
    utils = nullptr;
    // The handler captures the local m by reference, so it is cleared before m goes out of scope.
    Prompt::setHandler({});
    return {m};
}

} // namespace Bench
