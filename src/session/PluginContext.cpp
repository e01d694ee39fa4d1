/*
 * Puts the plug-in's settings and seams in force for as long as one context object lives, and
 * creates and frees the shared windows and the data module. The constructor registers pointers to
 * its own members; createStartUpObjects then builds the shared objects, which may rely on those
 * settings. The destructor frees the objects first and withdraws the pointers afterwards.
 */
#include "PluginContext.h"

#include "U_Datamodule_Library.h"
#include "errors/U_Erro.h"
#include "search/U_PesquisaGlobal.h"
#include "search/U_PesquisaGlobal2.h"
#include "search/U_PesquisaGlobal5.h"
#include "search/U_PesquisaGlobal5Report.h"

#include <stdexcept>
#include <utility>

namespace session {

namespace {
PluginContext *&current()
{
    static PluginContext *context = nullptr;
    return context;
}
} // namespace

PluginContext::PluginContext()
    : installation(InstallationSettings::fromEnvironment()), format(base::formatSettings())
{
    format.shortDateFormat = QStringLiteral("dd/mm/yyyy");
    useInstallationSettings(&installation);
    db::useConfiguredBackend(&installation.backend);
    base::useFormatSettings(&format);
    forms::useSeams(&seams);
    report::SpareBlocks::install(&spareBlocks);
    current() = this;
}

PluginContext::~PluginContext()
{
    // Comes first so that the objects are destroyed while the context and its settings can still
    // be reached.
    freeStartUpObjects();
    current() = nullptr;
    report::SpareBlocks::install(nullptr);
    forms::useSeams(nullptr);
    base::useFormatSettings(nullptr);
    db::useConfiguredBackend(nullptr);
    useInstallationSettings(nullptr);
}

// Creation runs the object's creation handler with the global reference already set, as a
// window created later may reach for an earlier one by it.
template <class T> void PluginContext::create(T *&global)
{
    auto *object = new T;
    // Recorded before the creation handler runs, so an object whose handler throws is still freed
    // later. The QPointer turns null if the object was deleted elsewhere, and deleting null does
    // nothing.
    m_startUp.push_back({object, [&global, object = QPointer<T>(object)] {
                             global = nullptr;
                             delete object.data();
                         }});
    global = object;
    object->create();
}

void PluginContext::createStartUpObjects()
{
    create(search::F_PesquisaGlobal);
    create(search::F_PesquisaGlobal2);
    create(search::F_PesquisaGlobal5);
    create(search::F_PesquisaGlobal5Report);
    create(errors::F_Erro);
    create(DataModule_Library);
}

void PluginContext::freeStartUpObjects()
{
    // The list is emptied before the first object goes, so a second or nested call finds nothing
    // to free.
    for (StartUpObject &entry : std::exchange(m_startUp, {}))
        entry.free();
}

std::vector<QObject *> PluginContext::startUpObjects() const
{
    std::vector<QObject *> objects;
    for (const StartUpObject &entry : m_startUp) {
        if (entry.object)
            objects.push_back(entry.object.data());
    }
    return objects;
}

PluginContext &context()
{
    if (!current())
        throw std::runtime_error("A biblioteca não foi iniciada ou já foi finalizada.");
    return *current();
}

PluginContext *runningContext()
{
    return current();
}

} // namespace session
