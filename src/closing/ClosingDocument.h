#pragma once

#include "core/Utility.h"
#include "posting/DocumentText.h"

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

using DocumentText::handOver;

} // namespace ClosingDocument
