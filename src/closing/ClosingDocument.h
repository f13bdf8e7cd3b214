#pragma once

#include "core/Settings.h"
#include "core/Utility.h"
#include "documents/DocPrint.h"
#include "posting/DocumentText.h"
#include "posting/WaitCursor.h"

#include <QString>

// Pieces shared by the print documents of the closing runs (cash-up, period analysis, waiter
// cash-up).
namespace ClosingDocument {

// The logo placeholder, written only while the mail printer prints in logo mode.
inline void logo(QString& doc)
{
    if (Settings::text(QStringLiteral("/MailPrinter/Mode"), QString()) == QLatin1String("logo"))
        DocumentText::attribute(doc, "logo", QStringLiteral("&lt;img src=PrintLogo&gt;"));
}

// The seven address lines of the business, "aline1" to "aline7".
inline void addressLines(QString& doc, const Utility& u)
{
    const QString* const alines[] = {&u.aline1, &u.aline2, &u.aline3, &u.aline4, &u.aline5, &u.aline6, &u.aline7};
    for (int i = 0; i < 7; ++i)
        DocumentText::attribute(doc, QStringLiteral("aline%1").arg(i + 1).toLatin1().constData(),
                                u.escapeXML(*alines[i], false));
}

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

// Hands one document to the engine of the business services: parsed while the wait cursor is up,
// then previewed (or sent out at once) without it. What the user does with the preview is not
// consulted; the caller sets the cursor again before it builds the next document.
inline void handOver(Utility& u, WaitCursor& cursor, QString& doc)
{
    u.docPrint->parseXml(doc);
    cursor.release();
    u.docPrint->exec(false);
}

} // namespace ClosingDocument
