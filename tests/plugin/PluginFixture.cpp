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
    : m_path(testsupport::tempDir() + QStringLiteral("/host.db")), m_db(m_path)
{
    hostdb::createSchema(m_db.handle(), rolePassword);
}

HostDatabase::~HostDatabase() = default;

void HostDatabase::exec(const QString &sql)
{
    m_db.exec(sql);
}

void HostDatabase::addRow(const QString &name, double position, const QVariant &value)
{
    sqlite3_stmt *stmt = nullptr;
    sqlite3_prepare_v2(m_db.handle(),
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
        throw std::runtime_error(sqlite3_errmsg(m_db.handle()));
}

QStringList HostDatabase::sessionNames()
{
    QStringList names;
    sqlite3_stmt *stmt = nullptr;
    sqlite3_prepare_v2(m_db.handle(), "SELECT NAME FROM QUELA__QUELA_SESSION ORDER BY ROWID", -1,
                       &stmt, nullptr);
    while (sqlite3_step(stmt) == SQLITE_ROW)
        names.append(
            QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0))));
    sqlite3_finalize(stmt);
    return names;
}

bool HostDatabase::close()
{
    return m_db.close();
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
