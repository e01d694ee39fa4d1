#include "PluginFixture.h"

#include "TestSupport.h"
#include "forms/AppExceptions.h"
#include "hostdb/HostSchema.h"
#include "plugin/PluginLibrary.h"

#include <QDialog>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <stdexcept>

namespace plugintest {

HostDatabase::HostDatabase(const QString &rolePassword)
    : m_path(testsupport::tempDir() + QStringLiteral("/host.db"))
{
    if (sqlite3_open_v2(m_path.toUtf8().constData(), &m_db,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK)
        throw std::runtime_error("cannot create the host database");
    hostdb::createSchema(m_db, rolePassword);
}

HostDatabase::~HostDatabase()
{
    if (m_db)
        sqlite3_close_v2(m_db);
}

void HostDatabase::exec(const QString &sql)
{
    char *error = nullptr;
    if (sqlite3_exec(m_db, sql.toUtf8().constData(), nullptr, nullptr, &error) != SQLITE_OK) {
        const std::string message = error ? error : "unknown error";
        sqlite3_free(error);
        throw std::runtime_error(message);
    }
}

void HostDatabase::addRow(const QString &name, double position, const QVariant &value)
{
    sqlite3_stmt *stmt = nullptr;
    sqlite3_prepare_v2(m_db,
                       "INSERT INTO QUELA__QUELA_SESSION (NAME, N_VALUE, C_VALUE) VALUES (?,?,?)",
                       -1, &stmt, nullptr);
    const QByteArray n = name.toUtf8();
    const QByteArray v = value.toString().toUtf8();
    sqlite3_bind_text(stmt, 1, n.constData(), int(n.size()), SQLITE_TRANSIENT);
    sqlite3_bind_double(stmt, 2, position);
    if (value.isValid())
        sqlite3_bind_text(stmt, 3, v.constData(), int(v.size()), SQLITE_TRANSIENT);
    const int rc = sqlite3_step(stmt);
    sqlite3_finalize(stmt);
    if (rc != SQLITE_DONE)
        throw std::runtime_error(sqlite3_errmsg(m_db));
}

QStringList HostDatabase::sessionNames()
{
    QStringList names;
    sqlite3_stmt *stmt = nullptr;
    sqlite3_prepare_v2(m_db, "SELECT NAME FROM QUELA__QUELA_SESSION ORDER BY ROWID", -1, &stmt,
                       nullptr);
    while (sqlite3_step(stmt) == SQLITE_ROW)
        names.append(
            QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0))));
    sqlite3_finalize(stmt);
    return names;
}

bool HostDatabase::close()
{
    const bool clean = sqlite3_close(m_db) == SQLITE_OK;
    if (clean)
        m_db = nullptr;
    return clean;
}

StartedPlugin::StartedPlugin(const QString &serverName, const QString &rolePassword)
{
    qputenv("SUMARIO_DB_SERVER", serverName.toUtf8());
    qputenv("SUMARIO_ROLE_PASSWORD", rolePassword.toUtf8());
    plugin::startUp();
}

StartedPlugin::~StartedPlugin()
{
    plugin::LibExit();
    plugin::unload();
    qunsetenv("SUMARIO_DB_SERVER");
    qunsetenv("SUMARIO_ROLE_PASSWORD");
}

DialogRecorder::DialogRecorder()
{
    forms::setMessageScript([this](const forms::MessageRequest &request) {
        messages.push_back(request);
        return QMessageBox::Ok;
    });
    forms::setDialogScript([this](QDialog &dialog) -> std::optional<int> {
        dialogs.append(dialog.windowTitle());
        return QDialog::Accepted;
    });
}

DialogRecorder::~DialogRecorder()
{
    forms::setMessageScript({});
    forms::setDialogScript({});
    forms::setExceptionHandler({});
}

} // namespace plugintest
