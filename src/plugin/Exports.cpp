// The library's exported entry points: thin C wrappers. Nothing but plain values crosses, and
// no exception does: a C++ exception unwinding into the host would end the host's process. Each
// way in runs with the C run-time's floating-point settings and gives the host's back.

#include "PluginAbi.h"
#include "PluginLibrary.h"
#include "base/FloatingPointGuard.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace {

void runUnload()
{
    const base::FloatingPointGuard floatingPoint;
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
    const base::FloatingPointGuard floatingPoint;
    try {
        plugin::DBSync(handle);
    } catch (...) {
        plugin::reportBoundaryError(std::current_exception());
    }
}

SUMARIO_EXPORT SUMARIO_ENTRY void SUMARIO_CALL Ex_F_RSumarioInventarioFisico(void *,
                                                                             unsigned char modal)
{
    const base::FloatingPointGuard floatingPoint;
    try {
        plugin::Ex_F_RSumarioInventarioFisico(modal != 0);
    } catch (...) {
        plugin::reportBoundaryError(std::current_exception());
    }
}

SUMARIO_EXPORT SUMARIO_ENTRY void SUMARIO_CALL LibExit(void)
{
    const base::FloatingPointGuard floatingPoint;
    try {
        plugin::LibExit();
    } catch (...) {
        plugin::reportBoundaryError(std::current_exception());
    }
}

} // extern "C"

// Unloading the library frees what is left.
#ifdef _WIN32
// Windows holds its loader lock while it runs this, and a thread or a window created or torn
// down under it can wait for the lock forever: the first call of an export starts the library
// instead, and LibExit frees what is left of Qt, so that the unload frees only plain memory. At
// the process's exit (reserved set) the other threads are gone already, and nothing is freed.
// C linkage: the C run-time's start-up code calls it by that name, and a mangled one would leave
// the run-time's own empty DllMain in its place.
extern "C" SUMARIO_ENTRY BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID reserved)
{
    if (reason == DLL_PROCESS_DETACH && reserved == nullptr)
        runUnload();
    return TRUE;
}
#else
// Loading the library runs its start-up block. The loader runs this before the dynamic
// initialisers of the other units (they come later in the link), so start-up may rely on
// function-local statics only, never on namespace-scope objects.
__attribute__((constructor)) SUMARIO_ENTRY static void libraryLoaded()
{
    const base::FloatingPointGuard floatingPoint;
    try {
        plugin::startUp();
    } catch (...) {
        plugin::reportBoundaryError(std::current_exception());
    }
}

__attribute__((destructor)) SUMARIO_ENTRY static void libraryUnloaded()
{
    runUnload();
}
#endif
