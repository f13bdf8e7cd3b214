#pragma once

#include <QString>

class QTranslator;

namespace Translation {

// Loads the language file `fileName` into `translator`, the file found as QTranslator::load(fileName,
// directory) finds it, and its dependencies with it. A file whose dependency list leads back to itself
// (directly, or through other files) would make the translator load it again and again until the
// program crashes: such a file is refused with a log line, and the translator is left empty, so the
// built-in English texts apply. Returns whether the file was loaded.
bool load(QTranslator& translator, const QString& fileName, const QString& directory = QString());

// Empties `translator`: the built-in English texts apply.
void clear(QTranslator& translator);

} // namespace Translation
