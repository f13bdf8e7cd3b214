/*
 * Keeps a stack of holds in one file-level pointer. Each hold, when made, becomes the one in force
 * and remembers the outer hold, and its destructor restores that outer hold. Holds must therefore
 * end in the reverse order of their making. keep and show pass words to the innermost hold.
 */
#include "core/HeldFailures.h"

#include "core/Prompt.h"

#include <QApplication>
#include <QObject>

namespace {

// One GUI thread runs every action.
HeldFailures* inForce = nullptr;

} // namespace

HeldFailures::HeldFailures()
    : m_outer(inForce)
{
    inForce = this;
}

HeldFailures::~HeldFailures()
{
    inForce = m_outer;
}

QString HeldFailures::text() const
{
    // Empty words are dropped, and a failure repeated by later passes appears once, at its first
    // place.
    QStringList once;
    for (const QString& words : m_words) {
        if (!words.isEmpty() && !once.contains(words))
            once << words;
    }
    return once.join(QLatin1Char('\n'));
}

HeldFailures* HeldFailures::current()
{
    return inForce;
}

bool HeldFailures::keep(const QString& words)
{
    if (!inForce)
        return false;
    inForce->m_words << words;
    return true;
}

void HeldFailures::show(const QString& words)
{
    if (!keep(words))
        Prompt::warning(QApplication::activeWindow(), QObject::tr("Database error"), words);
}
