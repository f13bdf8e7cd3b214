#pragma once

#include "core/DbConnection.h"

#include <QString>

// The statements of the till's item lookup. They compare codes and descriptions without regard to
// case (Sql::caseBlind), in a form the database's indexes serve. The values bound are upper-cased by
// the caller.
namespace ItemLookup {

// The items whose code or description is the text typed: the code's item first, then the other items
// with that description, each once. Gives UPPER(Description), Code. Binds :code, :description and
// :notCode, all three the typed text.
QString exactMatchSql(DbFamily family);

// The item of a code, whatever its case. Gives UPPER(Description), Code, Price. Binds :code.
QString codeMatchSql(DbFamily family);

} // namespace ItemLookup
