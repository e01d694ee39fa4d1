// quela-host: a stand-in for the ERP host. It opens the host database in its own session,
// writes the hand-over rows, loads the plug-in at run time and drives its three entry points as
// the host does: DBSync, Ex_F_RSumarioInventarioFisico, LibExit, then unloads it.

#include "HostSession.h"
#include "PageChecksums.h"
#include "PluginAbi.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <fenv.h>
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
    // What a host may do with its own connection around the library's calls.
    bool hostCursor = false;
    bool closeFirst = false;
    bool reconnect = false;
    // Batch mode: the summary written to a PDF file through the same report window.
    std::string pdf;
    std::string xlsx;
    std::string inventory;
    std::string basis;
    std::string table;
    bool labels = false;
    // Floating-point exceptions unmasked, as a Pascal host runs.
    bool fpExceptions = false;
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
    "  --fp-exceptions      unmask the invalid operation, division by zero and overflow\n"
    "                       exceptions before loading the library, as a Pascal host runs\n"
    "  --host-cursor        keep a query of the host's own open on its connection (stepped\n"
    "                       to its first row) from before DBSync until after the unload\n"
    "  --close-first        close the host's connection after the report call, before LibExit\n"
    "  --reconnect          after the report call, close the connection, open a new one and\n"
    "                       call DBSync and the report again before LibExit\n"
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

// A whole number from low to high, digits only; else a message and false.
bool wholeNumber(const std::string &option, const std::string &text, long low, long high, long &out)
{
    const bool digits = !text.empty() && text.size() <= 9 &&
                        text.find_first_not_of("0123456789") == std::string::npos;
    out = digits ? std::stol(text) : -1;
    if (digits && out >= low && out <= high)
        return true;
    std::fprintf(stderr, "quela-host: bad %s '%s': give a whole number from %ld to %ld\n",
                 option.c_str(), text.c_str(), low, high);
    return false;
}

constexpr long kMaxCode = 999999999;

bool parse(int argc, char **argv, Options &options)
{
    static const char *const kWithValue[] = {"--db",      "--odbc",  "--library", "--language",
                                             "--company", "--param", "--pdf",     "--inventory",
                                             "--basis",   "--table", "--cycles",  "--xlsx"};
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        for (const char *name : kWithValue) {
            if (arg == name && i + 1 >= argc) {
                std::fprintf(stderr, "quela-host: %s needs a value\n", name);
                return false;
            }
        }
        auto value = [&](std::string &out) {
            if (i + 1 >= argc)
                return false;
            out = argv[++i];
            return true;
        };
        // An empty name would leave the choice to the defaults without a word.
        for (const char *name : {"--db", "--odbc", "--library"}) {
            if (arg == name && argv[i + 1][0] == 0) {
                std::fprintf(stderr, "quela-host: %s needs a value, not an empty one\n", name);
                return false;
            }
        }
        std::string v;
        long number = 0;
        if (arg == "--db" && value(v)) {
            options.database = v;
        } else if (arg == "--odbc" && value(v)) {
            options.odbc = v;
        } else if (arg == "--library" && value(v)) {
            // A bare name would make the loader search its own folders for it.
            options.library = v.find('/') == std::string::npos ? "./" + v : v;
        } else if (arg == "--language" && value(v)) {
            if (!wholeNumber("language", v, 1, 3, number))
                return false;
            options.handOver.emplace_back("LANGUAGE", v);
        } else if (arg == "--company" && value(v)) {
            if (!wholeNumber("company", v, 0, kMaxCode, number))
                return false;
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
            if (!wholeNumber("table", v, 0, kMaxCode, number))
                return false;
            options.table = v;
        } else if (arg == "--labels") {
            options.labels = true;
        } else if (arg == "--non-modal") {
            options.modal = false;
        } else if (arg == "--host-cursor") {
            options.hostCursor = true;
        } else if (arg == "--close-first") {
            options.closeFirst = true;
        } else if (arg == "--reconnect") {
            options.reconnect = true;
        } else if (arg == "--keep-loaded") {
            options.unload = false;
        } else if (arg == "--fp-exceptions") {
            options.fpExceptions = true;
        } else if (arg == "--cycles" && value(v)) {
            if (!wholeNumber("cycles", v, 1, 1000, number))
                return false;
            options.cycles = int(number);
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
    if (!options.odbc.empty() && (options.hostCursor || options.closeFirst || options.reconnect)) {
        std::fprintf(stderr,
                     "quela-host: --host-cursor, --close-first and --reconnect need --db\n");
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

// A request inherited from whoever started the host is none of its own: without one, the
// library opens its window.
void clearBatchRequest()
{
    for (const char *name : {"SUMARIO_BATCH_PDF", "SUMARIO_BATCH_XLSX", "SUMARIO_BATCH_INVENTORY",
                             "SUMARIO_BATCH_BASIS", "SUMARIO_BATCH_TABLE", "SUMARIO_BATCH_LABELS",
                             "SUMARIO_BATCH_PROCESS", "SUMARIO_BATCH_STATUS"})
        unsetenv(name);
}

// The library's entry points take nothing but the modal flag, so a batch request travels in the
// environment, which the library reads when the report is asked for; so does its outcome.
void handOverBatchRequest(const Options &options)
{
    clearBatchRequest();
    if (!options.xlsx.empty())
        setenv("SUMARIO_BATCH_XLSX", options.xlsx.c_str(), 1);
    else
        setenv("SUMARIO_BATCH_PDF", options.pdf.c_str(), 1);
    setenv("SUMARIO_BATCH_INVENTORY", options.inventory.c_str(), 1);
    setenv("SUMARIO_BATCH_BASIS", options.basis.c_str(), 1);
    setenv("SUMARIO_BATCH_TABLE", options.table.c_str(), 1);
    setenv("SUMARIO_BATCH_LABELS", options.labels ? "1" : "0", 1);
    // The request is this process's: a program it starts inherits the variables, not the
    // request, and opens its window.
    setenv("SUMARIO_BATCH_PROCESS", std::to_string(getpid()).c_str(), 1);
}

// A batch run must say it wrote its file; a failure the library reports counts in any run.
bool batchSucceeded(bool batch)
{
    const char *status = std::getenv("SUMARIO_BATCH_STATUS");
    if (!batch)
        return !status || std::strcmp(status, "failed") != 0;
    return status && std::strcmp(status, "ok") == 0;
}

void say(const char *line)
{
    std::printf("quela-host: %s\n", line);
    std::fflush(stdout);
}

// One life of the library in the host: load, synchronise, open the report, release, unload.
// False when a batch request was not written.
bool runLibrary(const Options &options, HostSession &session, bool unload)
{
    const bool batch = !options.pdf.empty() || !options.xlsx.empty();
    // Before the load: the library's start-up already works for a batch run.
    if (batch)
        handOverBatchRequest(options);
    else
        clearBatchRequest();
    if (options.fpExceptions)
        feenableexcept(FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW);
    void *library = dlopen(options.library.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library)
        throw std::runtime_error(std::string("cannot load the library: ") + dlerror());
    const auto dbSync = entryPoint<DBSyncProc>(library, "DBSync");
    const auto showReport =
        entryPoint<ExFRSumarioInventarioFisicoProc>(library, "Ex_F_RSumarioInventarioFisico");
    const auto libExit = entryPoint<LibExitProc>(library, "LibExit");

    bool written = true;
    const auto synchroniseAndReport = [&] {
        dbSync(nullptr, session.handle(), nullptr);
        say("DBSync returned");
        // A batch run whose parameters did not arrive is not run on guesses.
        written = written && (!batch || batchSucceeded(false));
        showReport(nullptr, options.modal ? 1 : 0);
        say("report call returned");
        written = written && batchSucceeded(batch);
    };

    if (options.hostCursor)
        session.holdCursor();
    synchroniseAndReport();
    if (options.closeFirst || options.reconnect) {
        session.close();
        say("connection closed");
    }
    if (options.reconnect) {
        session.reopen();
        session.writeHandOver(options.handOver);
        say("connection opened again");
        if (batch)
            handOverBatchRequest(options);
        synchroniseAndReport();
    }
    libExit();
    say("LibExit returned");
    if (unload) {
        if (dlclose(library) != 0)
            throw std::runtime_error(std::string("cannot unload the library: ") + dlerror());
        say("library unloaded");
    }
    // The host's own query runs on after the library has gone, then ends.
    session.finishCursor();
    if (!session.answers())
        throw std::runtime_error("the host's connection no longer answers");
    return written;
}

int run(const Options &options)
{
    db::sqlite::usePageChecksums();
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
        if (session.odbcServerIsHostDatabase())
            setenv("SUMARIO_ODBC_SERVER", "hostdb", 1);
    }
    const bool batch = !options.pdf.empty() || !options.xlsx.empty();
    const std::string &output = options.xlsx.empty() ? options.pdf : options.xlsx;
    for (int cycle = 1; cycle <= options.cycles; ++cycle) {
        if (!session.handle())
            session.reopen(); // closed by the previous cycle
        session.writeHandOver(options.handOver);
        // Only the last cycle may leave the library loaded.
        if (!runLibrary(options, session, options.unload || cycle < options.cycles)) {
            if (batch)
                std::fprintf(stderr, "quela-host: the summary was not written to %s\n",
                             output.c_str());
            else
                std::fprintf(stderr, "quela-host: the library reported a failed request\n");
            return 4;
        }
    }
    if (batch)
        std::printf("quela-host: summary written to %s\n", output.c_str());
    std::fflush(stdout);
    if (options.unload && !options.handOver.empty()) {
        // The library is gone: the host's connection must still serve the host, and the
        // library has taken the rows it was handed.
        long left = 0;
        try {
            left = session.handOverRowsLeft();
        } catch (const std::exception &e) {
            std::fprintf(stderr,
                         "quela-host: the connection is not usable after the library "
                         "was unloaded: %s\n",
                         e.what());
            return 3;
        }
        std::printf("quela-host: %ld hand-over rows left\n", left);
        std::fflush(stdout);
    }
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
