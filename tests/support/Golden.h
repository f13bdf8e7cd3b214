#pragma once

#include <QString>

// Golden files: exact expected outputs kept beside the tests. With KELVARIN_UPDATE_GOLDEN set, the file
// is (re)written from `actual` instead, for review of the difference before it is committed.
namespace Golden {

// True when the file at `path` holds exactly `actual` (UTF-8); says why in a warning when not.
bool matches(const QString& path, const QString& actual);

} // namespace Golden
