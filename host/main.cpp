// quela-host: a stand-in for the ERP host. It opens the host database in its own session,
// writes the hand-over rows, loads the plug-in at run time and drives its three entry points as
// the host does: DBSync, Ex_F_RSumarioInventarioFisico, LibExit, then unloads it.

#include "HostSession.h"
#include "PluginAbi.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <stdexcept>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

struct Options
{
    std::string database;
    std::string odbc;
    std::string library;
    std::vector<std::pair<std::string, std::string>> handOver;
    bool modal = true;
    bool unload = true;
    int cycles = 1;
    // Batch mode: the summary written to a PDF file through the same report window.
    std::string pdf;
    std::string xlsx;
    std::string inventory;
    std::string basis;
    std::string table;
    bool labels = false;
};

const char kUsage[] =
    "usage: quela-host [options]\n"
    "  --db FILE            the embedded host database (default: sample/host.db in the build)\n"
    "  --odbc CONNECTION    an ODBC connection string instead of --db\n"
    "  --library FILE       the plug-in (default: libsumario_inventario.so in the build)\n"
    "  --language N         hand over LANGUAGE=N (1 Portuguese, 2 Spanish, 3 English)\n"
    "  --company N          hand over DEFAULT COMPANY=N\n"
    "  --param NAME=VALUE   hand over any other parameter (repeatable, in order)\n"
    "  --non-modal          open the report window without waiting for it\n"
    "  --keep-loaded        exit without unloading the library\n"
    "  --cycles N           load, use and unload the library N times (default 1)\n"
    "  --pdf FILE           batch mode: write the inventory summary to FILE, no window\n"
    "  --inventory N        batch mode: the inventory code\n"
    "  --basis B            batch mode: price basis 0 Custo Produto, 1 Custo Médio Ponderado,\n"
    "                       2 Tabela Preço Estoque, 3 Última Entrada, 4 Não Listar (default)\n"
    "  --table T            batch mode: stock price table number (basis 2; default: the\n"
    "                       company's table)\n"
    "  --labels             batch mode: list the labels read under each product\n"
    "  --xlsx FILE          batch mode: write the summary's lines (the report query's rows)\n"
    "                       to the spreadsheet FILE instead of a PDF (no --labels)\n";

std::string buildDir()
{
    char path[4096];
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0)
        return ".";
    std::string exe(path, size_t(n));
    exe = exe.substr(0, exe.rfind('/')); // .../host
    return exe.substr(0, exe.rfind('/'));
}

bool parse(int argc, char **argv, Options &options)
{
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        auto value = [&](std::string &out) {
            if (i + 1 >= argc)
                return false;
            out = argv[++i];
            return true;
        };
        std::string v;
        if (arg == "--db" && value(v)) {
            options.database = v;
        } else if (arg == "--odbc" && value(v)) {
            options.odbc = v;
        } else if (arg == "--library" && value(v)) {
            options.library = v;
        } else if (arg == "--language" && value(v)) {
            options.handOver.emplace_back("LANGUAGE", v);
        } else if (arg == "--company" && value(v)) {
            options.handOver.emplace_back("DEFAULT COMPANY", v);
        } else if (arg == "--param" && value(v)) {
            const size_t eq = v.find('=');
            if (eq == std::string::npos || eq == 0) {
                std::fprintf(stderr, "quela-host: --param wants NAME=VALUE\n");
                return false;
            }
            options.handOver.emplace_back(v.substr(0, eq), v.substr(eq + 1));
        } else if (arg == "--pdf" && value(v)) {
            options.pdf = v;
        } else if (arg == "--xlsx" && value(v)) {
            options.xlsx = v;
        } else if (arg == "--inventory" && value(v)) {
            options.inventory = v;
        } else if (arg == "--basis" && value(v)) {
            options.basis = v;
        } else if (arg == "--table" && value(v)) {
            options.table = v;
        } else if (arg == "--labels") {
            options.labels = true;
        } else if (arg == "--non-modal") {
            options.modal = false;
        } else if (arg == "--keep-loaded") {
            options.unload = false;
        } else if (arg == "--cycles" && value(v)) {
            options.cycles = std::atoi(v.c_str());
            if (options.cycles < 1) {
                std::fprintf(stderr, "quela-host: --cycles wants a positive number\n");
                return false;
            }
        } else {
            if (arg != "--help")
                std::fprintf(stderr, "quela-host: bad option %s\n", arg.c_str());
            return false;
        }
    }
    if (!options.database.empty() && !options.odbc.empty()) {
        std::fprintf(stderr, "quela-host: --db and --odbc exclude each other\n");
        return false;
    }
    if (!options.pdf.empty() || !options.xlsx.empty() || !options.inventory.empty() ||
        !options.basis.empty() || !options.table.empty() || options.labels) {
        if (!options.pdf.empty() && !options.xlsx.empty()) {
            std::fprintf(stderr, "quela-host: --pdf and --xlsx exclude each other\n");
            return false;
        }
        if ((options.pdf.empty() && options.xlsx.empty()) || options.inventory.empty()) {
            std::fprintf(stderr, "quela-host: batch mode needs --pdf FILE or --xlsx FILE, and "
                                 "--inventory N\n");
            return false;
        }
        if (!options.xlsx.empty() && options.labels) {
            std::fprintf(stderr, "quela-host: --labels lists labels in the PDF only\n");
            return false;
        }
        if (options.inventory.find_first_not_of("0123456789") != std::string::npos) {
            std::fprintf(stderr, "quela-host: bad inventory '%s': give the inventory's code\n",
                         options.inventory.c_str());
            return false;
        }
        if (!options.basis.empty() &&
            (options.basis.size() != 1 || options.basis[0] < '0' || options.basis[0] > '4')) {
            std::fprintf(stderr, "quela-host: bad basis '%s': give 0 to 4\n",
                         options.basis.c_str());
            return false;
        }
    }
    const std::string build = buildDir();
    if (options.database.empty() && options.odbc.empty())
        options.database = build + "/sample/host.db";
    if (options.library.empty())
        options.library = build + "/libsumario_inventario.so";
    return true;
}

bool haveDisplay()
{
    auto set = [](const char *name) {
        const char *v = std::getenv(name);
        return v && *v;
    };
    // An explicit platform (offscreen, for instance) is the user's choice of display.
    return set("DISPLAY") || set("WAYLAND_DISPLAY") || set("QT_QPA_PLATFORM");
}

template <class Proc> Proc entryPoint(void *library, const char *name)
{
    void *symbol = dlsym(library, name);
    if (!symbol)
        throw std::runtime_error(std::string("the library does not export ") + name);
    return reinterpret_cast<Proc>(symbol);
}

// One life of the library in the host: load, synchronise, open the report, release, unload.
void runLibrary(const Options &options, void *databaseHandle, bool unload)
{
    void *library = dlopen(options.library.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library)
        throw std::runtime_error(std::string("cannot load the library: ") + dlerror());
    const auto dbSync = entryPoint<DBSyncProc>(library, "DBSync");
    const auto showReport =
        entryPoint<ExFRSumarioInventarioFisicoProc>(library, "Ex_F_RSumarioInventarioFisico");
    const auto libExit = entryPoint<LibExitProc>(library, "LibExit");

    dbSync(nullptr, databaseHandle, nullptr);
    std::printf("quela-host: DBSync returned\n");
    std::fflush(stdout);
    showReport(nullptr, options.modal ? 1 : 0);
    std::printf("quela-host: report call returned\n");
    std::fflush(stdout);
    libExit();
    std::printf("quela-host: LibExit returned\n");
    if (unload) {
        if (dlclose(library) != 0)
            throw std::runtime_error(std::string("cannot unload the library: ") + dlerror());
        std::printf("quela-host: library unloaded\n");
    }
    std::fflush(stdout);
}

// The library's entry points take nothing but the modal flag, so a batch request travels in the
// environment, which the library reads when the report is asked for; so does its outcome.
void handOverBatchRequest(const Options &options)
{
    unsetenv("SUMARIO_BATCH_PDF");
    unsetenv("SUMARIO_BATCH_XLSX");
    if (!options.xlsx.empty())
        setenv("SUMARIO_BATCH_XLSX", options.xlsx.c_str(), 1);
    else
        setenv("SUMARIO_BATCH_PDF", options.pdf.c_str(), 1);
    setenv("SUMARIO_BATCH_INVENTORY", options.inventory.c_str(), 1);
    setenv("SUMARIO_BATCH_BASIS", options.basis.c_str(), 1);
    setenv("SUMARIO_BATCH_TABLE", options.table.c_str(), 1);
    setenv("SUMARIO_BATCH_LABELS", options.labels ? "1" : "0", 1);
    unsetenv("SUMARIO_BATCH_STATUS");
}

bool batchSucceeded()
{
    const char *status = std::getenv("SUMARIO_BATCH_STATUS");
    return status && std::strcmp(status, "ok") == 0;
}

int run(const Options &options)
{
    HostSession session;
    if (options.odbc.empty()) {
        if (access(options.database.c_str(), F_OK) != 0)
            throw std::runtime_error("no host database at " + options.database +
                                     " (create one with: hostdb create FILE)");
        session.openFile(options.database);
    } else {
        session.openOdbc(options.odbc);
        // The library's connection speaks to whatever the host hands over.
        setenv("SUMARIO_DB_BACKEND", "odbc", 1);
    }
    const bool batch = !options.pdf.empty() || !options.xlsx.empty();
    const std::string &output = options.xlsx.empty() ? options.pdf : options.xlsx;
    for (int cycle = 1; cycle <= options.cycles; ++cycle) {
        session.writeHandOver(options.handOver);
        if (batch)
            handOverBatchRequest(options);
        // Only the last cycle may leave the library loaded.
        runLibrary(options, session.handle(), options.unload || cycle < options.cycles);
        if (batch && !batchSucceeded()) {
            std::fprintf(stderr, "quela-host: the summary was not written to %s\n", output.c_str());
            return 4;
        }
    }
    if (batch)
        std::printf("quela-host: summary written to %s\n", output.c_str());
    std::fflush(stdout);
    if (options.unload && !session.close()) {
        std::fprintf(stderr, "quela-host: the library left statements open on the host's "
                             "connection\n");
        return 3;
    }
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    Options options;
    if (!parse(argc, argv, options)) {
        std::fputs(kUsage, stderr);
        return 1;
    }
    if ((!options.pdf.empty() || !options.xlsx.empty()) && !haveDisplay()) {
        // A batch run shows no window, so it needs no display either.
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    }
    if (!haveDisplay()) {
        std::printf("quela-host: no display, so the report window cannot open. Run it in a "
                    "desktop session or under xvfb-run.\n");
        return 0;
    }
    try {
        return run(options);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "quela-host: %s\n", e.what());
        return 2;
    }
}
