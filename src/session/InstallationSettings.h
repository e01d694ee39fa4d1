#pragma once

#include "db/Database.h"

#include <QString>

namespace session {

// Values that belong to an installation, not to the source: read from the environment when the
// library starts. None of them is ever written to a log, a message or an error text.
struct InstallationSettings
{
    QString rolePassword; // SUMARIO_ROLE_PASSWORD: enables the role QUELA_USER
    QString serverName;   // SUMARIO_DB_SERVER: server alias (ODBC DSN) or embedded database file
    QString userName;     // SUMARIO_DB_USER
    QString password;     // SUMARIO_DB_PASSWORD
    // SUMARIO_DB_BACKEND: "sqlite" (the default) or "odbc"
    db::BackendKind backend = db::BackendKind::Sqlite;

    static InstallationSettings fromEnvironment();
};

// The settings of the running plug-in (read at start-up); empty ones when it does not run.
const InstallationSettings &installationSettings();
// The plug-in's context hands its settings in while it lives; nullptr goes back to empty ones.
void useInstallationSettings(const InstallationSettings *settings);

} // namespace session
