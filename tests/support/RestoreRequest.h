#pragma once

#include "Installer.h"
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
