#pragma once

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
    DocumentText::logo(doc, QStringLiteral("MailPrinter"));
}

using DocumentText::addressLines;
using DocumentText::beginItem;
using DocumentText::beginTail;
using DocumentText::endDocument;
using DocumentText::endElement;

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
