#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// Language files made with Qt's own tool, for tests of the program's translations.
namespace TestTranslation {

struct Message {
    const char* context;
    const char* source;
    const char* translation;
};

// Writes a translation source for `language` with `messages` and the dependency list `dependencies`,
// and turns it into the language file `qmPath` (its folder made when missing) with lrelease. False
// with the reason.
bool make(const QString& qmPath, const QString& language, const QList<Message>& messages,
          const QStringList& dependencies, QString* error);

} // namespace TestTranslation
