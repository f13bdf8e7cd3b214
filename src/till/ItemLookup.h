#pragma once

#include "core/DbConnection.h"

#include <QString>

// The statements of the till's item lookup. They compare codes and descriptions without regard to
// case, in a form the database's indexes serve: on MySQL the catalogue's Code and Description are the
// columns declared case-insensitive (setup/Schema.h), so the plain columns use the key and the
// description index; PostgreSQL and SQLite have indexes on the upper-cased columns. The values bound
// are upper-cased by the caller.
namespace ItemLookup {

// The items whose code or description is the text typed: the code's item first, then the other items
// with that description, each once. Gives UPPER(Description), Code. Binds :code, :description and
// :notCode, all three the typed text.
QString exactMatchSql(DbFamily family);

// The item of a code, whatever its case. Gives UPPER(Description), Code, Price. Binds :code.
QString codeMatchSql(DbFamily family);

} // namespace ItemLookup
