#pragma once

#include "core/Settings.h"
#include "core/Utility.h"
#include "documents/DocPrint.h"
#include "posting/WaitCursor.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVariant>

// Small pieces shared by the writers of print documents.
namespace DocumentText {

// One attribute line of a print document: four blanks, the name, the value in double quotes. The
// value must already have passed Utility::escapeXML.
inline void attribute(QString& doc, const char* name, const QString& value)
{
    doc += QStringLiteral("    ") + QLatin1String(name) + QStringLiteral("=\"") + value + QStringLiteral("\"\n");
}

// The logo placeholder, written only while the printer group (for example "MailPrinter") prints in
// logo mode.
inline void logo(QString& doc, const QString& printerGroup)
{
    if (Settings::text(QLatin1Char('/') + printerGroup + QStringLiteral("/Mode"), QString()) == QLatin1String("logo"))
        attribute(doc, "logo", QStringLiteral("&lt;img src=PrintLogo&gt;"));
}

// The seven address lines of the business, "aline1" to "aline7".
inline void addressLines(QString& doc, const Utility& u)
{
    const QString* const alines[] = {&u.aline1, &u.aline2, &u.aline3, &u.aline4, &u.aline5, &u.aline6, &u.aline7};
    for (int i = 0; i < 7; ++i)
        attribute(doc, QStringLiteral("aline%1").arg(i + 1).toLatin1().constData(), u.escapeXML(*alines[i], false));
}

// "printtime" and "printdate": the moment of printing in the translatable formats.
inline void printStamp(QString& doc, const QDateTime& now)
{
    attribute(doc, "printtime", now.time().toString(Utility::tr("hh:mm:ss")));
    attribute(doc, "printdate", now.date().toString(Utility::tr("yyyy-MM-dd")));
}

// The element lines: an item or the tail opened, an element closed, the root closed.
inline void beginItem(QString& doc)
{
    doc += QStringLiteral("  <item\n");
}

inline void beginTail(QString& doc)
{
    doc += QStringLiteral("  <tail\n");
}

inline void endElement(QString& doc)
{
    doc += QStringLiteral("  />\n");
}

inline void endDocument(QString& doc)
{
    doc += QStringLiteral("</ondrema>\n");
}

// Hands a document to the engine of the business services: parsed while the wait cursor is up, then
// previewed (or sent out at once) without it. Returns what the engine's run gave (non-zero: printed or
// accepted); the caller sets the cursor again before it builds the next document.
inline int handOver(Utility& u, WaitCursor& cursor, QString& doc)
{
    u.docPrint->parseXml(doc);
    cursor.release();
    return u.docPrint->exec(false);
}

// A date column as the drivers hand it back: a date-time (MySQL DATETIME), a date (DATE columns) or
// text with or without the time (SQLite).
inline QDateTime dateTimeOf(const QVariant& value)
{
    switch (value.metaType().id()) {
    case QMetaType::QDateTime:
        return value.toDateTime();
    case QMetaType::QDate:
        return QDateTime(value.toDate(), QTime(0, 0));
    default:
        break;
    }
    const QString text = value.toString().trimmed();
    QDateTime dt = QDateTime::fromString(text, Qt::ISODate);
    if (!dt.isValid())
        dt = QDateTime::fromString(text.left(19), QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    if (!dt.isValid())
        dt = QDateTime(QDate::fromString(text.left(10), Qt::ISODate), QTime(0, 0));
    return dt;
}

} // namespace DocumentText
