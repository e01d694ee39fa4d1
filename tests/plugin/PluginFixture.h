#pragma once

#include "RawDb.h"
#include "forms/Dialogs.h"

#include <QStringList>
#include <QVariant>
#include <vector>

namespace plugintest {

inline const QString kRolePassword = QStringLiteral("Pa\"s's wörd");

// The host's own database session on a fresh embedded host database (schema only): the handle
// the host hands to the library, and raw SQL on it as the host would run it.
class HostDatabase
{
public:
    explicit HostDatabase(const QString &rolePassword = kRolePassword);
    ~HostDatabase();
    HostDatabase(const HostDatabase &) = delete;
    HostDatabase &operator=(const HostDatabase &) = delete;

    sqlite3 *handle() const { return m_db.handle(); }
    const QString &path() const { return m_path; }

    void exec(const QString &sql);
    // A hand-over row as the host writes it; an invalid value is a null c_value.
    void addRow(const QString &name, double position, const QVariant &value);
    // The names in the session table, in insertion order.
    QStringList sessionNames();
    // Closes the session; false when someone left statements open on it.
    bool close();

private:
    QString m_path;
    RawDb m_db;
};

// The plug-in started as the host's loading starts it, with the installation settings given
// (as the environment hands them over); LibExit and the unload when the test ends.
class StartedPlugin
{
public:
    explicit StartedPlugin(const QString &serverName, const QString &rolePassword = kRolePassword);
    ~StartedPlugin();
    StartedPlugin(const StartedPlugin &) = delete;
    StartedPlugin &operator=(const StartedPlugin &) = delete;
};

// Answers every message box and modal dialog of the test, recording them. The scripts go on the
// running plug-in's context when there is one: create it after the plug-in has started.
class DialogRecorder
{
public:
    DialogRecorder();
    ~DialogRecorder();

    std::vector<forms::MessageRequest> messages;
    QStringList dialogs; // titles of the modal dialogs shown
};

} // namespace plugintest
