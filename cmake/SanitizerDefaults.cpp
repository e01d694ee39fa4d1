// Built into every program of a sanitizer build (SUMARIO_SANITIZE): the runtimes ask for these
// at start-up, before main. Settings in ASAN_OPTIONS, UBSAN_OPTIONS or LSAN_OPTIONS still win.

#define SANITIZER_HOOK extern "C" __attribute__((visibility("default"), used)) const char *

SANITIZER_HOOK __asan_default_options()
{
    return "halt_on_error=1:detect_leaks=1:check_initialization_order=1:strict_init_order=1:"
           "print_suppressions=0";
}

SANITIZER_HOOK __ubsan_default_options()
{
    return "halt_on_error=1:print_stacktrace=1";
}

// Only for leaks inside system libraries that this project cannot free; each line says why.
SANITIZER_HOOK __lsan_default_suppressions()
{
    return
        // fontconfig keeps its configuration caches until exit, which Qt never triggers.
        "leak:libfontconfig.so\n"
        // libdbus keeps a buffer of its process-wide session (Qt's platform theme opens it
        // under X) that it frees only on an explicit shutdown nobody calls.
        "leak:libdbus-1.so\n";
}
