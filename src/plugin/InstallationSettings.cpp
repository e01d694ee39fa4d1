/*
 * Fills settings from environment variables, and separately looks up those held by the running
 * context.
 */
#include "InstallationSettings.h"

#include "PluginContext.h"

#include <QtGlobal>

namespace plugin {

InstallationSettings InstallationSettings::fromEnvironment()
{
    InstallationSettings s;
    // An unset variable gives a null string, not an error.
    s.rolePassword = qEnvironmentVariable("SUMARIO_ROLE_PASSWORD");
    s.serverName = qEnvironmentVariable("SUMARIO_DB_SERVER");
    s.userName = qEnvironmentVariable("SUMARIO_DB_USER");
    s.password = qEnvironmentVariable("SUMARIO_DB_PASSWORD");
    return s;
}

const InstallationSettings &installationSettings()
{
    // Static, so the reference returned when no context runs outlives the call.
    static const InstallationSettings none;
    const PluginContext *running = runningContext();
    return running ? running->installation : none;
}

} // namespace plugin
