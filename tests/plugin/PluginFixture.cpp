/*
 * Starts and stops the plug-in around a test, and answers its message boxes and modal dialogs from
 * scripts that record them.
 */
#include "PluginFixture.h"

#include "TestSupport.h"
#include "forms/AppExceptions.h"
#include "plugin/PluginLibrary.h"

#include <QDialog>
#include <gtest/gtest.h>

namespace plugintest {

StartedPlugin::StartedPlugin(const QString &serverName, const QString &rolePassword)
{
    qputenv("SUMARIO_DB_SERVER", serverName.toUtf8());
    qputenv("SUMARIO_ROLE_PASSWORD", rolePassword.toUtf8());
    // Runs after the variables are set, since start-up already fills in the server name.
    plugin::startUp();
}

StartedPlugin::~StartedPlugin()
{
    // LibExit comes before unload, which frees the windows that outlive it.
    plugin::LibExit();
    plugin::unload();
    qunsetenv("SUMARIO_DB_SERVER");
    qunsetenv("SUMARIO_ROLE_PASSWORD");
}

DialogRecorder::DialogRecorder()
{
    forms::setMessageScript([this](const forms::MessageRequest &request) {
        messages.push_back(request);
        return QMessageBox::Ok;
    });
    forms::setDialogScript([this](QDialog &dialog) -> std::optional<int> {
        // Noted by title and accepted at once.
        dialogs.append(dialog.windowTitle());
        return QDialog::Accepted;
    });
}

DialogRecorder::~DialogRecorder()
{
    forms::setMessageScript({});
    forms::setDialogScript({});
    // Also clears handlers that tests installed themselves, which may capture their local
    // variables.
    forms::setExceptionHandler({});
}

} // namespace plugintest
