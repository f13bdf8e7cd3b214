#pragma once

// The mark of a finished update of the database. The set-up writes it only after the last step of its
// update (and a new database carries it from the start); the start-up check vouches only for a database
// that carries it. On a server whose changes commit one by one (MariaDB), an update cut midway leaves
// no mark, and the next run finishes what the cut one left: it fills again what the data needs.
//
// The mark is a row of the table UpdateMark: the version of the schema that the update finished. The
// table is the set-up's own, derived from nothing and never backed up; a restore leaves it as it is.
namespace UpdateMark {

inline constexpr const char* kTable = "UpdateMark";
// The version this program's update brings a database to; a later one that changes the schema raises it.
inline constexpr int kVersion = 1;

} // namespace UpdateMark
