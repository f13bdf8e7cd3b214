// Kitchen and label slips: the lines of an order that have not been printed yet, routed by the
// printer mask of their department (1 label printer, 2 kitchen printer, 3 both, 0 neither), written as
// a print document for the label or the kitchen printer, and marked printed.
//
// Lines are marked while the slip is built, so that the kitchen slip built after the label slip leaves
// out what went to the labels, and a line goes only on the slip of the station whose mark took it. A
// slip that then does not go out has its lines put back to not printed, so the next posting sends them.
#include "core/Utility.h"
#include "posting/DocumentText.h"

#include "core/HeldFailures.h"
#include "core/Platform.h"
#include "core/Prompt.h"
#include "core/Settings.h"
#include "core/SqlDialect.h"
#include "core/SqlQuery.h"
#include "core/SqlTransaction.h"
#include "documents/DocPrint.h"
#include "posting/InvoiceLines.h"
#include "posting/WaitCursor.h"

#include <QApplication>
#include <QDebug>
#include <QHash>
#include <QSqlQuery>

#include <cmath>
#include <vector>

namespace {

constexpr int kLabel = 1;
constexpr int kKitchen = 2;

// A transaction of the slips that could not be begun or committed: kept by an action that says in one
// box how it ended, else shown.
void transactionFailed(const QString& error)
{
    if (!HeldFailures::keep(error))
        Prompt::warning(QApplication::activeWindow(), Utility::tr("Kelvarin Error"), error);
}

struct SlipLine {
    double quantity = 0;
    QString description;
    QString unit;
    QString category;
    QString department;
    int number = 0;
    int printed = 0;
    double price = 0;
};

// Marks a line printed, only while it is still unprinted: another station posting the same order at
// the same time may have taken it since it was read. True when this station marked it (`marked`), false
// with `q` holding the error when a statement failed.
bool takeLine(Sql::Query& q, int invoice, int line, bool* marked)
{
    *marked = false;
    for (const QString& table : {QStringLiteral("InvoiceItem"), QStringLiteral("InvoiceItemArchive")}) {
        if (!Sql::exec(q,
                       QStringLiteral("UPDATE ") + table +
                           QStringLiteral(" SET Printed=1 WHERE MyNumber=:line AND InvoiceNumber=:invoice AND "
                                          "Printed=0"),
                       {{QStringLiteral("line"), line}, {QStringLiteral("invoice"), invoice}}))
            return false;
        if (q.numRowsAffected() > 0)
            *marked = true;
    }
    return true;
}

} // namespace

QString Utility::buildKitchen(int invoice, int kind, QList<int>* taken)
{
    WaitCursor cursor;
    const QSqlDatabase connection = db();

    Sql::Query q(connection);
    // A printer that no department sends lines to gets none of them, whatever the invoice holds: the
    // slip is empty without the invoice being read.
    if (!Sql::exec(q, QStringLiteral("SELECT COUNT(*) FROM Departments WHERE (Printer & :kind) <> 0"),
                   {{QStringLiteral("kind"), kind}})) {
        cursor.dbError(*this, q);
        return QString();
    }
    const bool routed = q.next() && q.value(0).toInt() > 0;
    q.finish();
    if (!routed) {
        if (Settings::text(QStringLiteral("/Ulmar/Debug"), QString()) == QLatin1String("ON"))
            qDebug().noquote() << QString();
        return QString();
    }

    if (!Sql::exec(q, QStringLiteral("SELECT MyDate,SequenceNo,AccountNumber FROM Invoice WHERE MyNumber=:invoice"),
                   {{QStringLiteral("invoice"), invoice}})) {
        if (cursor.dbError(*this, q))
            return QString();
    }
    if (!q.next()) {
        qWarning("I Can't locate Invoice # %d", invoice);
        return QString();
    }
    const QDateTime date = DocumentText::dateTimeOf(q.value(0));
    const int sequence = q.value(1).toInt();
    const QVariant account = q.value(2);

    QString client;
    if (!Sql::exec(q, QStringLiteral("SELECT Name FROM Clients where AccountNumber=:account"),
                   {{QStringLiteral("account"), account}})) {
        if (cursor.dbError(*this, q))
            return QString();
    } else if (q.next()) {
        client = q.value(0).toString();
    }
    q.finish();

    const QDateTime now = Platform::now();
    QString doc = QStringLiteral("<ondrema>\n  <head\n");
    DocumentText::attribute(doc, "type", QStringLiteral("Kitchen"));
    DocumentText::attribute(doc, "waiter", escapeXML(waiter, false));
    DocumentText::attribute(doc, "printer", kind == kLabel ? QStringLiteral("Label") : QStringLiteral("Kitchen"));
    DocumentText::attribute(doc, "number", QString::number(invoice));
    DocumentText::attribute(doc, "client", escapeXML(client, false));
    DocumentText::attribute(doc, "date", date.date().toString());
    DocumentText::attribute(doc, "datetime", date.toString());
    DocumentText::attribute(doc, "shortdate", date.toString(QStringLiteral("yyyy-MM-dd")));
    DocumentText::attribute(doc, "time", date.toString(QStringLiteral("hh:mm:ss")));
    DocumentText::printStamp(doc, now);
    DocumentText::attribute(doc, "sequence", QString::number(sequence));
    const QString previewKey =
        kind == kLabel ? QStringLiteral("/LabelPrinter/Preview") : QStringLiteral("/KitchenPrinter/Preview");
    if (Settings::text(previewKey, QString()) != QLatin1String("ON"))
        DocumentText::attribute(doc, "auto", QStringLiteral("print"));
    DocumentText::endElement(doc);

    std::vector<SlipLine> rows;
    if (!Sql::exec(q,
                   InvoiceLines::selectSql(QStringLiteral("Quantity,Description,UnitOfMeasure,Category,Department,"
                                                          "MyNumber,Printed,Price"),
                                           false),
                   {{QStringLiteral("invoice"), invoice}})) {
        if (cursor.dbError(*this, q))
            return QString();
    }
    while (q.next()) {
        SlipLine l;
        l.quantity = q.value(0).toDouble();
        l.description = q.value(1).toString().toUpper();
        l.unit = q.value(2).toString();
        l.category = q.value(3).toString();
        l.department = q.value(4).toString();
        l.number = q.value(5).toInt();
        l.printed = q.value(6).toInt();
        l.price = q.value(7).toDouble();
        rows.push_back(l);
    }
    q.finish();

    // The marks go in with the slip or not at all: a database error that stops the build leaves every
    // line as it was.
    SqlTransaction transaction(connection);
    if (!transaction.isActive()) {
        transactionFailed(transaction.errorText());
        return QString();
    }

    // The mask of each department is read once a slip.
    QHash<QString, int> masks;
    QString carried;
    bool previousWasMain = true;
    bool anyTaken = false;
    QList<int> marked;
    for (const SlipLine& l : rows) {
        if (l.category == QLatin1String("Notes") || l.printed != 0)
            continue;
        if (!l.department.isEmpty())
            carried = l.department;

        auto mask = masks.constFind(carried);
        if (mask == masks.constEnd()) {
            if (!Sql::exec(q, QStringLiteral("SELECT Printer FROM Departments where Department=:department"),
                           {{QStringLiteral("department"), carried}})) {
                // The marks made so far are taken back before the box comes up, so no other station
                // waits on it.
                transaction.rollback();
                cursor.dbError(*this, q);
                return QString();
            }
            mask = masks.insert(carried, q.next() ? q.value(0).toInt() : 0);
            q.finish();
        }
        if ((kind & *mask) == 0)
            continue;

        QString whole = QString::number(std::lrint(l.quantity));
        qDebug("iqty = '%s'", qPrintable(whole));
        const bool modifier = l.price == 0 && l.quantity == 1;
        const bool mainItem = !modifier && whole != QLatin1String("0");
        if (whole == QLatin1String("0"))
            whole.clear();

        // Only the lines this station marks go on its slip.
        bool mine = false;
        if (!takeLine(q, invoice, l.number, &mine)) {
            transaction.rollback();
            cursor.dbError(*this, q);
            return QString();
        }
        if (!mine)
            continue;

        if (mainItem && anyTaken && !previousWasMain)
            doc += QStringLiteral("  <item\n    quantity=\"\"\n    iquantity=\"\"\n    desription=\"\"\n  />\n");
        previousWasMain = mainItem;
        anyTaken = true;

        const bool remark = l.category == QLatin1String("Remarks");
        DocumentText::beginItem(doc);
        DocumentText::attribute(doc, "quantity", remark || modifier ? QString() : numStr(l.quantity, 2));
        DocumentText::attribute(doc, "iquantity", remark || modifier ? QString() : whole);
        DocumentText::attribute(doc, "uom", remark ? QString() : escapeXML(l.unit, false));
        DocumentText::attribute(doc, "description", escapeXML(l.description, false));
        DocumentText::endElement(doc);
        marked.append(l.number);
    }

    DocumentText::beginTail(doc);
    DocumentText::attribute(doc, "cashier", escapeXML(user, false));
    doc += QStringLiteral("  />\n</ondrema>");

    if (!transaction.commit()) {
        transactionFailed(transaction.errorText());
        return QString();
    }
    if (!anyTaken)
        doc.clear();
    else if (taken)
        taken->append(marked);
    if (Settings::text(QStringLiteral("/Ulmar/Debug"), QString()) == QLatin1String("ON"))
        qDebug().noquote() << doc;
    return doc;
}

bool Utility::unmarkKitchenLines(int invoice, const QList<int>& lines)
{
    if (lines.isEmpty())
        return true;
    const QSqlDatabase connection = db();
    SqlTransaction transaction(connection);
    if (!transaction.isActive()) {
        transactionFailed(transaction.errorText());
        return false;
    }
    for (const int line : lines) {
        for (const QString& table : {QStringLiteral("InvoiceItem"), QStringLiteral("InvoiceItemArchive")}) {
            Sql::Query q(connection);
            if (!Sql::exec(q,
                           QStringLiteral("UPDATE ") + table +
                               QStringLiteral(" SET Printed=0 WHERE MyNumber=:line AND InvoiceNumber=:invoice"),
                           {{QStringLiteral("line"), line}, {QStringLiteral("invoice"), invoice}})) {
                showDBError(q);
                return false;
            }
        }
    }
    if (!transaction.commit()) {
        transactionFailed(transaction.errorText());
        return false;
    }
    return true;
}

int Utility::printKitchenSlips(int invoice)
{
    struct Slip {
        int kind;
        QString document;
        QList<int> lines;
    };
    // Both slips are built before either prints: the label slip marks its lines first, so lines of a
    // department that prints on both go to the labels only.
    QList<Slip> slips;
    for (const int kind : {kLabel, kKitchen}) {
        const QString modeKey =
            kind == kLabel ? QStringLiteral("/LabelPrinter/Mode") : QStringLiteral("/KitchenPrinter/Mode");
        if (Settings::text(modeKey, QString()) == QLatin1String("off"))
            continue;
        Slip slip{kind, QString(), {}};
        slip.document = buildKitchen(invoice, kind, &slip.lines);
        if (!slip.document.isEmpty())
            slips.append(slip);
    }

    int printed = 0;
    for (Slip& slip : slips) {
        docPrint->parseXml(slip.document);
        // A document the engine could not read shows its message; whatever the answer, it was not
        // printed.
        const bool valid = docPrint->rootElement.tagName() == QLatin1String("ondrema");
        const int result = docPrint->exec(false);
        if (valid && result == 1)
            printed |= slip.kind;
        else
            unmarkKitchenLines(invoice, slip.lines);
    }
    return printed;
}
