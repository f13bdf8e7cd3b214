#pragma once

#include "Installer.h"
#include "ScriptedPrompts.h"
#include "TestDatabase.h"

// What the set-up is asked for to restore `backupFile` into the database of `target`, whose tables are
// there already: no database made, no settings written. For tests that link the set-up.
inline InstallRequest restoreRequest(const TestDatabase& target, const QString& backupFile)
{
    InstallRequest request;
    request.driver = target.params().driver;
    request.server = target.params().host;
    request.port = target.params().port;
    request.database = target.params().database;
    request.user = target.params().user;
    request.password = target.params().password;
    request.create = false;
    request.updateSettings = false;
    request.restore = true;
    request.backupFile = backupFile;
    return request;
}

// Runs the set-up's restore `request` on the connection `connectionName`: true when it was done without a
// box, or, with `counterLineSkipped`, with the one box that names a counter line it did not take.
// `failures`, when given, gets what the restore counted as skipped.
inline bool restoreDone(const InstallRequest& request, const QString& connectionName, bool counterLineSkipped,
                        int* failures = nullptr)
{
    ScriptedPrompts prompts;
    if (counterLineSkipped)
        prompts.expect(Prompt::Kind::Warning, QStringLiteral("Restore Database"))
            .textContains(QStringLiteral("1 counter line of the backup was not taken"));
    Installer installer(request, nullptr, connectionName);
    const bool done = installer.run();
    if (failures)
        *failures = installer.failures();
    return done && prompts.pending() == 0;
}
