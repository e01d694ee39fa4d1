/*
 * Reads an installation's values from the environment and keeps the pointer to the settings in
 * force, which installationSettings resolves for readers.
 */
#include "InstallationSettings.h"

#include <QtGlobal>

namespace session {

namespace {
const InstallationSettings *&installedSettings()
{
    static const InstallationSettings *installed = nullptr;
    return installed;
}
} // namespace

InstallationSettings InstallationSettings::fromEnvironment()
{
    InstallationSettings s;
    s.rolePassword = qEnvironmentVariable("SUMARIO_ROLE_PASSWORD");
    s.serverName = qEnvironmentVariable("SUMARIO_DB_SERVER");
    s.userName = qEnvironmentVariable("SUMARIO_DB_USER");
    s.password = qEnvironmentVariable("SUMARIO_DB_PASSWORD");
    const QByteArray backend = qgetenv("SUMARIO_DB_BACKEND").trimmed().toLower();
    // Trimming and lower-casing let " ODBC " select ODBC; an unset variable or any other word
    // gives SQLite.
    s.backend = backend == "odbc" ? db::BackendKind::Odbc : db::BackendKind::Sqlite;
    return s;
}

const InstallationSettings &installationSettings()
{
    // Static, so the returned reference stays valid when nothing is installed.
    static const InstallationSettings none;
    const InstallationSettings *installed = installedSettings();
    return installed ? *installed : none;
}

void useInstallationSettings(const InstallationSettings *settings)
{
    // Takes no ownership: the object must stay alive until nullptr or another pointer replaces it.
    installedSettings() = settings;
}

} // namespace session
