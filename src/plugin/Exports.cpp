// The library's exported entry points: thin C wrappers. Nothing but plain values crosses, and
// no exception does: a C++ exception unwinding into the host would end the host's process.

#include "PluginAbi.h"
#include "PluginLibrary.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace {

void runStartUp()
{
    try {
        plugin::startUp();
    } catch (...) {
        plugin::reportBoundaryError(std::current_exception());
    }
}

void runUnload()
{
    try {
        plugin::unload();
    } catch (...) {
        // The host is unloading the library; there is nobody left to tell.
    }
}

} // namespace

extern "C" {

SUMARIO_EXPORT SUMARIO_ENTRY void SUMARIO_CALL DBSync(void *, void *handle, void *)
{
    try {
        plugin::DBSync(handle);
    } catch (...) {
        plugin::reportBoundaryError(std::current_exception());
    }
}

SUMARIO_EXPORT SUMARIO_ENTRY void SUMARIO_CALL Ex_F_RSumarioInventarioFisico(void *,
                                                                             unsigned char modal)
{
    try {
        plugin::Ex_F_RSumarioInventarioFisico(modal != 0);
    } catch (...) {
        plugin::reportBoundaryError(std::current_exception());
    }
}

SUMARIO_EXPORT SUMARIO_ENTRY void SUMARIO_CALL LibExit(void)
{
    try {
        plugin::LibExit();
    } catch (...) {
        plugin::reportBoundaryError(std::current_exception());
    }
}

} // extern "C"

// Loading and unloading the library run its start-up block and free what is left. The loader
// runs this before the dynamic initialisers of the other units (they come later in the link),
// so start-up may rely on function-local statics only, never on namespace-scope objects.
#ifdef _WIN32
SUMARIO_ENTRY BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID)
{
    if (reason == DLL_PROCESS_ATTACH)
        runStartUp();
    else if (reason == DLL_PROCESS_DETACH)
        runUnload();
    return TRUE;
}
#else
__attribute__((constructor)) SUMARIO_ENTRY static void libraryLoaded()
{
    runStartUp();
}

__attribute__((destructor)) SUMARIO_ENTRY static void libraryUnloaded()
{
    runUnload();
}
#endif
