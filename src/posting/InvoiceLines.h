#pragma once

#include <QString>

// One invoice's sale lines, whichever table holds them: InvoiceItem (current) and, for a document that
// may show cashed-up lines, InvoiceItemArchive. The lines are read in one statement straight from
// those tables, so building a document writes nothing and waits for no other station.
namespace InvoiceLines {

// A SELECT of `columns` (a fixed column list from the code, which must hold MyNumber) over the lines
// of the invoice bound to ":invoice", in MyNumber order; the archived lines too when `alsoArchive`.
QString selectSql(const QString& columns, bool alsoArchive);

} // namespace InvoiceLines
