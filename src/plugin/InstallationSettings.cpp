#include "InstallationSettings.h"

#include <QtGlobal>

namespace plugin {

InstallationSettings InstallationSettings::fromEnvironment()
{
    InstallationSettings s;
    s.rolePassword = qEnvironmentVariable("SUMARIO_ROLE_PASSWORD");
    s.serverName = qEnvironmentVariable("SUMARIO_DB_SERVER");
    s.userName = qEnvironmentVariable("SUMARIO_DB_USER");
    s.password = qEnvironmentVariable("SUMARIO_DB_PASSWORD");
    return s;
}

InstallationSettings &installationSettings()
{
    static InstallationSettings settings;
    return settings;
}

} // namespace plugin
