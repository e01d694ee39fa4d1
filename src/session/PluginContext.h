#pragma once

#include "InstallationSettings.h"
#include "base/FormatSettings.h"
#include "forms/Dialogs.h"
#include "report/SpareBlocks.h"

#include <QDateTime>
#include <QPointer>
#include <functional>
#include <vector>

namespace session {

// Everything that lives as long as the plug-in: the shared objects of start-up, the settings of
// the installation and of number and date formats, the reports' spare page memory, the local clock
// of the clock check and the seams between the windows and a person. Start-up creates it, LibExit
// or the unload ends it.
class PluginContext
{
public:
    // Its settings and seams become the ones in force.
    PluginContext();
    // Frees the shared objects still there, then gives the settings and seams back.
    ~PluginContext();
    PluginContext(const PluginContext &) = delete;
    PluginContext &operator=(const PluginContext &) = delete;

    // Creates the shared objects, hidden, in their fixed order.
    void createStartUpObjects();
    // Frees them in the order of creation; each global reference is cleared first.
    void freeStartUpObjects();
    // The shared objects still alive, in the order of creation.
    std::vector<QObject *> startUpObjects() const;

    InstallationSettings installation;
    base::FormatSettings format;
    forms::Seams seams;
    // The local clock the clock check compares with the server's; empty for the system clock.
    std::function<QDateTime()> localClock;
    // Page memory the reports of the plug-in hand on from one run to the next.
    report::SpareBlocks spareBlocks;

private:
    template <class T> void create(T *&global);

    struct StartUpObject
    {
        QPointer<QObject> object;
        std::function<void()> free;
    };
    std::vector<StartUpObject> m_startUp;
};

// The context of the running plug-in; throws when the plug-in has not started or has ended.
PluginContext &context();
// nullptr outside that span.
PluginContext *runningContext();

} // namespace session
