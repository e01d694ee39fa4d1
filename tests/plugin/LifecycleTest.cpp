/*
 * Drives the plug-in inside the test process through its entry points: start-up, DBSync, the
 * report call, LibExit and unload. The fixture owns the host's database connection, a started
 * plug-in and a recorder that answers dialogs, so no test waits for a user. DBSync hands the
 * host's connection over; a report call without it makes the plug-in log in by itself, to a server
 * path that does not exist. LibExit frees the shared objects, whereas an open non-modal window
 * lives on until unload.
 */
#include "PluginFixture.h"
#include "base/FormatSettings.h"
#include "db/DbError.h"
#include "db/DbTypes.h"
#include "forms/AppExceptions.h"
#include "plugin/PluginLibrary.h"
#include "report/SpareBlocks.h"
#include "reports/inventory_summary/U_RSumarioInventarioFisico.h"
#include "search/U_PesquisaGlobal.h"
#include "search/U_PesquisaGlobal2.h"
#include "search/U_PesquisaGlobal5.h"
#include "search/U_PesquisaGlobal5Report.h"
#include "session/U_Datamodule_Library.h"
#include "session/errors/U_Erro.h"

#include "TestSupport.h"

#include <QFileInfo>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <stdexcept>
#include <unistd.h>

using namespace plugin;
using namespace session;
using inventory_summary::F_RSumarioInventarioFisico;
using inventory_summary::TF_RSumarioInventarioFisico;
using plugintest::DialogRecorder;
using plugintest::HostDatabase;
using plugintest::StartedPlugin;

namespace {

// Compared with the shown message character by character, so a change to the plug-in's wording
// must be repeated here.
const QString kWarning =
    QStringLiteral("Data/hora do servidor é muito diferente do computador local.");

// The library loaded into a host that has its own application, as in a Qt host.
class LifecycleTest : public ::testing::Test
{
protected:
    // The server's clock stands still at the given time.
    void fixServerClock(const QDateTime &time)
    {
        // SQLite takes a plain function pointer, so the lambda can capture nothing and reads the
        // time from a static instead. A later call simply changes the value that the function
        // returns.
        static double days = 0;
        days = db::dateTimeToDays(time);
        // Registered on the host's connection alone, so the plug-in sees this clock only once
        // DBSync has handed that connection over.
        sqlite3_create_function_v2(
            host.handle(), "SYSDATE", 0, SQLITE_UTF8, nullptr,
            [](sqlite3_context *ctx, int, sqlite3_value **) { sqlite3_result_double(ctx, days); },
            nullptr, nullptr, nullptr);
    }

    // Members are destroyed in reverse order: the recorder goes first, then the plug-in runs
    // LibExit and unload while the host's connection still exists. Moving host below plugin would
    // destroy the connection before the plug-in has finished with it.
    HostDatabase host;
    StartedPlugin plugin{QStringLiteral("/no/such/folder/host.db"), QStringLiteral("not used")};
    DialogRecorder dialogs;
};

TEST_F(LifecycleTest, StartUpCreatesTheSharedObjectsAndTouchesNoDatabase)
{
    ASSERT_NE(search::F_PesquisaGlobal5, nullptr);
    ASSERT_NE(DataModule_Library, nullptr);
    ASSERT_NE(errors::F_Erro, nullptr);
    const std::vector<QDialog *> searches{search::F_PesquisaGlobal, search::F_PesquisaGlobal2,
                                          search::F_PesquisaGlobal5,
                                          search::F_PesquisaGlobal5Report};
    // Compared as a sequence, so the creation order matters as well as the contents. The LibExit
    // test expects the same six objects to be freed in this order.
    EXPECT_EQ(context().startUpObjects(),
              (std::vector<QObject *>{searches[0], searches[1], searches[2], searches[3],
                                      errors::F_Erro, DataModule_Library}));
    for (QDialog *dialog : searches) {
        EXPECT_FALSE(dialog->isVisible());
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Pesquisa "));
    }
    EXPECT_FALSE(errors::F_Erro->isVisible());
    EXPECT_EQ(DataModule_Library->Database1.state(), db::Database::State::Closed);
    // The name given to the fixture has reached the connection's parameters although the state is
    // still Closed, so start-up configures the database without opening it.
    EXPECT_EQ(DataModule_Library->Database1.paramValue(u"SERVER NAME"),
              QStringLiteral("/no/such/folder/host.db"));
    EXPECT_EQ(base::formatSettings().shortDateFormat, QStringLiteral("dd/mm/yyyy"));
    EXPECT_EQ(report::SpareBlocks::installed(), &context().spareBlocks);
    EXPECT_TRUE(libraryApplication().ownedObjects().empty()); // no report window yet
    EXPECT_FALSE(libraryApplication().createdApplication());  // the host's is used
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(LifecycleTest, LibExitFreesTheSharedObjectsInCreationOrderAndLeavesTheHostConnectionOpen)
{
    DBSync(host.handle());
    QStringList freed;
    QStringList clearedBeforeFreed;
    // Records each object's name when its destroyed signal fires, and records it a second time if
    // the global pointer is already null at that moment. The type of isCleared is left open
    // because each lambda passed in has a type of its own.
    const auto watch = [&](QObject *object, const QString &name, auto isCleared) {
        QObject::connect(object, &QObject::destroyed,
                         [&freed, &clearedBeforeFreed, name, isCleared] {
                             freed.append(name);
                             if (isCleared())
                                 clearedBeforeFreed.append(name);
                         });
    };
    watch(search::F_PesquisaGlobal, QStringLiteral("F_PesquisaGlobal"),
          [] { return search::F_PesquisaGlobal == nullptr; });
    watch(search::F_PesquisaGlobal2, QStringLiteral("F_PesquisaGlobal2"),
          [] { return search::F_PesquisaGlobal2 == nullptr; });
    watch(search::F_PesquisaGlobal5, QStringLiteral("F_PesquisaGlobal5"),
          [] { return search::F_PesquisaGlobal5 == nullptr; });
    watch(search::F_PesquisaGlobal5Report, QStringLiteral("F_PesquisaGlobal5Report"),
          [] { return search::F_PesquisaGlobal5Report == nullptr; });
    watch(errors::F_Erro, QStringLiteral("F_Erro"), [] { return errors::F_Erro == nullptr; });
    watch(DataModule_Library, QStringLiteral("DataModule_Library"),
          [] { return DataModule_Library == nullptr; });
    // The fixture's destructor calls LibExit once more, so a second call has to be harmless.
    LibExit();
    const QStringList order{
        "F_PesquisaGlobal", "F_PesquisaGlobal2", "F_PesquisaGlobal5", "F_PesquisaGlobal5Report",
        "F_Erro",           "DataModule_Library"};
    EXPECT_EQ(freed, order);
    // Equal lists mean that each global was null before its object went, so code running during
    // the destruction cannot reach a half-destroyed object through it.
    EXPECT_EQ(clearedBeforeFreed, order);
    EXPECT_EQ(runningContext(), nullptr);
    // Reports that outlive the plug-in (a non-modal window until the unload) free their pages.
    EXPECT_EQ(report::SpareBlocks::installed(), nullptr);
    EXPECT_TRUE(libraryApplication().ownedObjects().empty());
    // An insert after LibExit shows that the connection handed over still works and still belongs
    // to the host.
    EXPECT_NO_THROW(host.exec(QStringLiteral("INSERT INTO QUELA_FIS__EMPRESA VALUES (1, 'A')")));
    EXPECT_TRUE(host.close()) << "statements left open on the host's connection";
}

TEST_F(LifecycleTest, NonModalWindowSurvivesLibExitUntilUnload)
{
    DBSync(host.handle());
    Ex_F_RSumarioInventarioFisico(false);
    // A QPointer becomes null when its object is destroyed, which lets the checks below tell a
    // hidden window from a freed one.
    const QPointer<TF_RSumarioInventarioFisico> window = F_RSumarioInventarioFisico;
    ASSERT_TRUE(window);
    EXPECT_TRUE(window->isVisible());
    window->close(); // only hides it
    ASSERT_TRUE(window);
    LibExit();
    EXPECT_TRUE(window);
    // Called here to observe the window's end; the fixture's destructor calls it again.
    unload();
    EXPECT_FALSE(window);
}

TEST_F(LifecycleTest, EveryCallOpensANewWindowAndTheReferenceNamesTheNewest)
{
    DBSync(host.handle());
    Ex_F_RSumarioInventarioFisico(false);
    // Copied before the second call, which points the global reference at the newer window.
    const QPointer<TF_RSumarioInventarioFisico> first = F_RSumarioInventarioFisico;
    Ex_F_RSumarioInventarioFisico(false);
    ASSERT_TRUE(first);
    EXPECT_NE(F_RSumarioInventarioFisico.data(), first.data());
    EXPECT_TRUE(first->isVisible());
    EXPECT_TRUE(F_RSumarioInventarioFisico->isVisible());
    EXPECT_EQ(F_RSumarioInventarioFisico->windowTitle(),
              QStringLiteral("Relatório - Sumário de Inventário"));
}

TEST_F(LifecycleTest, ClockCheck)
{
    // 10,800,000 milliseconds. The limit itself is still accepted: a difference of 10,800,000
    // opens the window, while 10,800,001 in either direction gives the warning.
    const qint64 threeHours = 3 * 60 * 60 * 1000;
    const struct
    {
        const char *name;
        qint64 localAheadMs;
        bool modal;
        bool shown;
    } cases[] = {
        {"same time", 0, true, true},
        {"exactly 3 hours ahead", threeHours, true, true},
        {"exactly 3 hours behind", -threeHours, true, true},
        {"just beyond ahead", threeHours + 1, true, false},
        {"just beyond behind", -threeHours - 1, true, false},
        {"non-modal never checks, ahead", threeHours + 1, false, true},
        {"non-modal never checks, a day behind", -8 * threeHours, false, true},
    };
    DBSync(host.handle());
    const QDateTime server(QDate(2024, 3, 15), QTime(10, 30, 0));
    fixServerClock(server);
    for (const auto &c : cases) {
        // The recorder only appends, so without clearing, one case's entries would be counted in
        // the next.
        dialogs.messages.clear();
        dialogs.dialogs.clear();
        // Replaces the plug-in's local clock. With 10,800,001 the local time is 13:30:00.001
        // against the server's 10:30, just over the limit.
        context().localClock = [&] { return server.addMSecs(c.localAheadMs); };
        Ex_F_RSumarioInventarioFisico(c.modal);
        // Only a modal window passes through the dialog script, so a non-modal one leaves this
        // list empty and is checked through isVisible further down.
        const QStringList modalShown =
            c.modal && c.shown ? QStringList{"Relatório - Sumário de Inventário"} : QStringList();
        EXPECT_EQ(dialogs.dialogs, modalShown) << c.name;
        // Exactly one of window and warning is expected. An ASSERT is needed because messages[0]
        // is read next and must exist.
        ASSERT_EQ(dialogs.messages.size(), c.shown ? 0u : 1u) << c.name;
        if (!c.shown) {
            EXPECT_EQ(dialogs.messages[0].text, kWarning);
            EXPECT_EQ(dialogs.messages[0].icon, QMessageBox::Warning);
            EXPECT_EQ(dialogs.messages[0].buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
        }
        // A modal window is freed in both outcomes; a non-modal one stays open.
        EXPECT_EQ(bool(F_RSumarioInventarioFisico), !c.modal) << c.name;
        if (!c.modal) {
            EXPECT_TRUE(F_RSumarioInventarioFisico->isVisible()) << c.name;
        }
    }
}

TEST_F(LifecycleTest, ServerTimeFailureShowsNoWindow)
{
    // Not synchronised: the connection logs in by itself, and its file does not exist.
    for (bool modal : {true, false}) {
        EXPECT_THROW(Ex_F_RSumarioInventarioFisico(modal), db::DatabaseError);
        // An empty reference in both modes: after the exception no window is left behind for the
        // host to deal with.
        EXPECT_FALSE(F_RSumarioInventarioFisico);
        EXPECT_TRUE(dialogs.dialogs.isEmpty());
    }
}

// A host that leaves its environment as it found it, started by a program that asked a host of
// its own for a batch run: the request is not this process's, and the window opens.
TEST_F(LifecycleTest, ABatchRequestMadeForAnotherProcessIsIgnored)
{
    const QString pdf = testsupport::tempDir() + QStringLiteral("/herdado.pdf");
    const QByteArray parent = QByteArray::number(qint64(::getppid()));
    // Three requests that do not name this process: no process id, the parent's id, and text that
    // is not a number.
    for (const QByteArray &process : {QByteArray(), parent, QByteArray("abc")}) {
        SCOPED_TRACE(process.toStdString());
        qputenv("SUMARIO_BATCH_PDF", pdf.toUtf8());
        qputenv("SUMARIO_BATCH_INVENTORY", "1");
        if (process.isEmpty())
            qunsetenv("SUMARIO_BATCH_PROCESS");
        else
            qputenv("SUMARIO_BATCH_PROCESS", process);
        DBSync(host.handle());
        Ex_F_RSumarioInventarioFisico(false);
        ASSERT_TRUE(F_RSumarioInventarioFisico);
        EXPECT_TRUE(F_RSumarioInventarioFisico->isVisible());
        // Closing only hides a non-modal window, so it stays alive while the next pass opens
        // another.
        F_RSumarioInventarioFisico->close();
        // Neither a PDF nor a status variable may appear, since either would mean that the batch
        // request had been taken up.
        EXPECT_FALSE(QFileInfo::exists(pdf));
        EXPECT_FALSE(qEnvironmentVariableIsSet("SUMARIO_BATCH_STATUS"));
    }
    // The environment belongs to the whole test process, so variables left set would reach the
    // tests that run after this one.
    for (const char *name :
         {"SUMARIO_BATCH_PDF", "SUMARIO_BATCH_INVENTORY", "SUMARIO_BATCH_PROCESS"})
        qunsetenv(name);
}

TEST_F(LifecycleTest, EntryPointsAfterLibExitFailCleanly)
{
    LibExit();
    // The report call below is held to a looser rule than this one: any standard exception will
    // do.
    EXPECT_THROW(DBSync(host.handle()), std::runtime_error);
    EXPECT_THROW(Ex_F_RSumarioInventarioFisico(false), std::exception);
}

// What the exported wrappers do with an error: the host's plain error box, whatever handler
// the plug-in's windows use; the silent abort shows nothing.
TEST_F(LifecycleTest, BoundaryShowsThePlainErrorBox)
{
    int handled = 0;
    // Stands in for the handler of the plug-in's windows. Its count must stay at 0, because the
    // boundary goes straight to the message box.
    forms::setExceptionHandler([&](const std::exception_ptr &) { ++handled; });
    reportBoundaryError(std::make_exception_ptr(db::DatabaseError(QStringLiteral("ORA-00942"))));
    reportBoundaryError(std::make_exception_ptr(forms::EAbort()));
    EXPECT_EQ(handled, 0);
    // Two errors but one message: the database error is shown and the abort adds nothing.
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text, QStringLiteral("ORA-00942"));
    EXPECT_EQ(dialogs.messages[0].icon, QMessageBox::Critical);
}

} // namespace
