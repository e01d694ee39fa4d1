#include "PluginLibrary.h"

#include "base/LanguageDispatch.h"
#include "base/Platform.h"
#include "db/sqlite/AdoptedHandle.h"
#include "forms/AppExceptions.h"
#include "forms/Dialogs.h"
#include "forms/GuardedApplication.h"
#include "reports/inventory_summary/BatchSummary.h"
#include "reports/inventory_summary/U_RSumarioInventarioFisico.h"
#include "session/U_Datamodule_Library.h"
#include "session/U_QUELA.h"
#include "session/errors/U_Erro.h"

#include <QStringList>
#include <algorithm>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <utility>

using inventory_summary::F_RSumarioInventarioFisico;
using inventory_summary::TF_RSumarioInventarioFisico;

namespace plugin {

namespace {

// 0.125 day: the clocks agree up to 3 hours apart, 3 hours included.
constexpr qint64 kClockToleranceMs = 3 * 60 * 60 * 1000;

// Set by an exit handler, which runs before the library's destructor only when the process
// exits; an unload runs the destructor first.
bool processExiting = false;

QDateTime localNow()
{
    const session::PluginContext *running = session::runningContext();
    return running && running->localClock ? running->localClock() : QDateTime::currentDateTime();
}

// Wall-clock milliseconds: both clocks are read as plain local times, whatever the zone rules.
qint64 wallClockMs(const QDateTime &t)
{
    return QDateTime(t.date(), t.time(), Qt::UTC).toMSecsSinceEpoch();
}

bool clocksAgree(const QDateTime &server, const QDateTime &local)
{
    if (!server.isValid() || !local.isValid())
        return false;
    return std::llabs(wallClockMs(local) - wallClockMs(server)) <= kClockToleranceMs;
}

// The command line of the application the library creates: the host's executable, so that the
// application's name and folder are the host's, and no display means the offscreen platform
// rather than an abort of the host.
struct ApplicationArguments
{
    int argc = 0;
    char *argv[4] = {};
    QByteArray program;
    QByteArray platformOption = "-platform";
    QByteArray platform = "offscreen";

    void reset()
    {
        program = base::platform::executablePath();
        if (program.isEmpty())
            program = "sumario_inventario";
        argc = 0;
        argv[argc++] = program.data();
        if (base::platform::lacksDisplay()) {
            argv[argc++] = platformOption.data();
            argv[argc++] = platform.data();
        }
        argv[argc] = nullptr;
    }
};

// Both live from the first start-up to the unload, which frees them after the application that
// refers to the arguments. Plain pointers: constant-initialised, so the loader's constructor may
// use them before the dynamic initialisers run.
ApplicationArguments *arguments = nullptr;
LibraryApplication *application = nullptr;

ApplicationArguments &applicationArguments()
{
    if (!arguments)
        arguments = new ApplicationArguments;
    return *arguments;
}

// Set by the first start-up of this load. Where the loader does not start the library (Windows
// would run it under its loader lock), the first call does. An image the host could not really
// unload (see db::sqlite::codeKeptLoaded) comes back from the host's next load as LibExit left
// it, without its start-up having run again.
bool started = false;

// Set while DBSync runs and left set when it fails: the host's parameters (its language, its
// company) have not arrived, and a batch run would guess them.
bool syncFailed = false;

void startIfNeeded()
{
    if (!started || (!session::runningContext() && db::sqlite::codeKeptLoaded()))
        startUp();
}

session::TDataModule_Library &dataModule()
{
    if (!session::DataModule_Library)
        throw std::runtime_error("A biblioteca não foi iniciada ou já foi finalizada.");
    return *session::DataModule_Library;
}

QStringList parameterLines(QString text)
{
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    QStringList lines = text.split(u'\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

} // namespace

// --- LibraryApplication ---

LibraryApplication &libraryApplication()
{
    if (!application)
        application = new LibraryApplication;
    return *application;
}

void LibraryApplication::initialize()
{
    if (QCoreApplication::instance())
        return;
    ApplicationArguments &arguments = applicationArguments();
    arguments.reset();
    m_app = new forms::GuardedApplication(arguments.argc, arguments.argv);
}

void LibraryApplication::finalize()
{
    prune();
    if (!m_app || !m_owned.empty())
        return;
    delete std::exchange(m_app, nullptr);
}

void LibraryApplication::startContext()
{
    endContext();
    m_context = std::make_unique<session::PluginContext>();
    m_context->createStartUpObjects();
}

void LibraryApplication::endContext()
{
    m_context.reset();
}

void LibraryApplication::releaseAll()
{
    endContext();
    prune();
    // Later objects may hang on earlier ones; free in the order they were taken.
    const std::vector<QPointer<QObject>> owned = std::exchange(m_owned, {});
    for (const QPointer<QObject> &object : owned)
        delete object.data();
    delete std::exchange(m_app, nullptr);
}

void LibraryApplication::own(QObject *object)
{
    prune();
    m_owned.emplace_back(object);
}

std::vector<QObject *> LibraryApplication::ownedObjects() const
{
    std::vector<QObject *> objects;
    for (const QPointer<QObject> &object : m_owned) {
        if (object)
            objects.push_back(object.data());
    }
    return objects;
}

void LibraryApplication::prune()
{
    m_owned.erase(std::remove_if(m_owned.begin(), m_owned.end(),
                                 [](const QPointer<QObject> &o) { return o.isNull(); }),
                  m_owned.end());
}

// --- Entry points ---

void startUp()
{
    started = true;
    static bool exitHandlerInstalled = false;
    if (!exitHandlerInstalled) {
        std::atexit([] { processExiting = true; });
        exitHandlerInstalled = true;
    }
    libraryApplication().initialize();
    // The shared objects, the settings and the short date format "dd/mm/yyyy".
    libraryApplication().startContext();
}

void DBSync(void *handle)
{
    syncFailed = true;
    startIfNeeded();
    session::TDataModule_Library &module = dataModule();

    // Every error that escapes a plug-in window goes to the translator from now on.
    session::context().seams.exceptionHandler = [](const std::exception_ptr &error) {
        if (errors::F_Erro)
            errors::F_Erro->Translate(nullptr, error);
        else
            forms::showErrorBox(error);
    };

    db::Database &database = module.Database1;
    database.close();
    database.attach(handle);
    const QString lines = module.LerParametrosSessao();
    // The parameter list changes only while the connection is not attached.
    database.close();
    database.params = parameterLines(lines);
    database.attach(handle);

    bool numeric = false;
    const int language = database.paramValue(u"LANGUAGE").trimmed().toInt(&numeric);
    module.siLangDispatcher_Main.setActiveLanguage(numeric ? language : 1);
    syncFailed = false;
}

void Ex_F_RSumarioInventarioFisico(bool modal)
{
    startIfNeeded();
    auto *form = new TF_RSumarioInventarioFisico;
    libraryApplication().own(form);
    F_RSumarioInventarioFisico = form;
    form->create();
    // A scheduled job writes the summary to a file instead (see BatchSummary.h).
    if (const auto batch = inventory_summary::batchRequestFromEnvironment()) {
        const std::unique_ptr<TF_RSumarioInventarioFisico> owned(form);
        if (syncFailed)
            inventory_summary::refuseBatch(QStringLiteral(
                "O relatório não foi gerado: a sincronização com o host (DBSync) falhou, e os "
                "parâmetros da sessão não foram lidos."));
        else
            inventory_summary::runBatch(*form, *batch);
        return;
    }
    ExibeSumarioInventarioFisico(form, modal);
}

void ExibeSumarioInventarioFisico(TF_RSumarioInventarioFisico *form, bool modal)
{
    // Freed unless shown without waiting; a window that cannot be shown does not linger.
    std::unique_ptr<TF_RSumarioInventarioFisico> owned(form);
    const QDateTime server = session::DataHoraServidor();
    const QDateTime local = localNow();
    if (!modal) {
        owned.release()->show();
        return;
    }
    if (clocksAgree(server, local)) {
        form->showModal();
    } else {
        forms::MessageRequest warning;
        warning.caption = base::translated({QStringLiteral(".:: Advertência ::."),
                                            QStringLiteral(".:: Advertencia ::."),
                                            QStringLiteral(".:: Warning ::.")});
        warning.text = base::translated(
            {QStringLiteral("Data/hora do servidor é muito diferente do computador local."),
             QStringLiteral("La fecha/hora del servidor es muy diferente de la computadora local."),
             QStringLiteral(
                 "The server's date/time is very different from the local computer's.")});
        warning.icon = QMessageBox::Warning;
        warning.buttons = QMessageBox::Ok;
        forms::messageBox(warning);
    }
}

void LibExit()
{
    libraryApplication().endContext();
#ifdef _WIN32
    // FreeLibrary comes next, and Windows runs the unload under its loader lock, where tearing
    // down windows and the application could wait forever for a thread that ends: a window
    // left open without waiting closes here instead, and the unload finds nothing of Qt.
    libraryApplication().releaseAll();
#else
    libraryApplication().finalize();
#endif
}

void unload()
{
    if (processExiting)
        return;
    libraryApplication().releaseAll();
    // Freed here, while Qt is still there; each load of the library starts afresh.
    delete std::exchange(application, nullptr);
    delete std::exchange(arguments, nullptr);
}

void reportBoundaryError(const std::exception_ptr &error) noexcept
{
    // A scheduled run has nobody at the screen to close a box.
    bool batch = false;
    try {
        batch = inventory_summary::batchRequestFromEnvironment().has_value();
    } catch (...) {
    }
    if (batch) {
        inventory_summary::reportBatchError(error);
        qputenv("SUMARIO_BATCH_STATUS", "failed");
    } else
        forms::showErrorBox(error);
}

} // namespace plugin
