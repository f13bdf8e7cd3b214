/*
 * Resets application-wide state a test may leave behind: override cursors and the shared settings
 * store.
 */
#include "Teardown.h"

#include "core/Settings.h"

#include <QApplication>

namespace Teardown {

bool noWaitCursorLeft()
{
    const bool none = !QApplication::overrideCursor();
    // Pops every stacked override cursor, not just one.
    while (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
    return none;
}

void closeSettings()
{
    // Does nothing when no store is open, so calling it twice is harmless.
    if (!settings)
        return;
    settings->clear();
    delete settings;
    settings = nullptr;
}

} // namespace Teardown
