#pragma once

#include "HostFixture.h"
#include "forms/Dialogs.h"

#include <vector>

namespace plugintest {

using hostfixture::HostDatabase;
using hostfixture::kRolePassword;

// The plug-in started as the host's loading starts it, with the installation settings given
// (as the environment hands them over); LibExit and the unload when the test ends.
class StartedPlugin
{
public:
    explicit StartedPlugin(const QString &serverName, const QString &rolePassword = kRolePassword);
    ~StartedPlugin();
    StartedPlugin(const StartedPlugin &) = delete;
    StartedPlugin &operator=(const StartedPlugin &) = delete;
};

// Answers every message box and modal dialog of the test, recording them. The scripts go on the
// running plug-in's context when there is one: create it after the plug-in has started.
class DialogRecorder
{
public:
    DialogRecorder();
    ~DialogRecorder();

    std::vector<forms::MessageRequest> messages;
    QStringList dialogs; // titles of the modal dialogs shown
};

} // namespace plugintest
