#include "session/InstallationSettings.h"
#include "db/Database.h"
#include "session/PluginContext.h"

#include <gtest/gtest.h>
#include <optional>

namespace {

// The installation's backend is read once, when the plug-in starts: a later change of the
// environment reaches no connection, and without a plug-in running it is SQLite.
TEST(InstallationSettings, TheBackendIsTheOneReadWhenThePluginStarted)
{
    qputenv("SUMARIO_DB_BACKEND", " ODBC ");
    std::optional<session::PluginContext> context(std::in_place);
    qunsetenv("SUMARIO_DB_BACKEND");
    EXPECT_EQ(session::installationSettings().backend, db::BackendKind::Odbc);
    EXPECT_EQ(db::Database(QStringLiteral("Later")).backendKind(), db::BackendKind::Odbc);
    context.reset();
    qputenv("SUMARIO_DB_BACKEND", "odbc");
    EXPECT_EQ(db::Database(QStringLiteral("Outside")).backendKind(), db::BackendKind::Sqlite);
    qunsetenv("SUMARIO_DB_BACKEND");
}

} // namespace
