#pragma once

#include "OdbcError.h"

#include "OdbcApi.h"
#include <QString>
#include <optional>
#include <utility>

namespace db::odbc {

// Owns one ODBC handle of the given kind and frees it when it goes.
template <SQLSMALLINT Type> class Handle
{
public:
    // Allocates a handle under parent (SQL_NULL_HANDLE for an environment).
    explicit Handle(SQLHANDLE parent)
    {
        const SQLRETURN rc = SQLAllocHandle(Type, parent, &m_handle);
        if (!SQL_SUCCEEDED(rc)) {
            m_handle = nullptr;
            if (Type == SQL_HANDLE_ENV)
                throw DatabaseError(QStringLiteral("Cannot allocate an ODBC environment"));
            throw diagnostics(Type == SQL_HANDLE_STMT ? SQL_HANDLE_DBC : SQL_HANDLE_ENV, parent,
                              rc);
        }
    }
    ~Handle()
    {
        if (m_handle)
            SQLFreeHandle(Type, m_handle);
    }
    Handle(Handle &&other) noexcept : m_handle(std::exchange(other.m_handle, nullptr)) {}
    Handle &operator=(Handle &&other) noexcept
    {
        std::swap(m_handle, other.m_handle);
        return *this;
    }
    Handle(const Handle &) = delete;
    Handle &operator=(const Handle &) = delete;

    SQLHANDLE get() const { return m_handle; }

private:
    SQLHANDLE m_handle = nullptr;
};

// The session statements run on: either our own login, which owns its environment and
// connection handles, or the host's connection, which is only borrowed. Statements share it,
// so a login stays connected until its last statement is gone.
class Session
{
public:
    // Borrows the host's open connection: never disconnected, freed or reconfigured by us.
    explicit Session(SQLHDBC hostConnection) : m_dbc(hostConnection) {}
    // Logs in with SQLDriverConnect.
    explicit Session(const QString &connectionString);
    ~Session()
    {
        if (m_ownDbc)
            SQLDisconnect(m_dbc);
    }
    Session(const Session &) = delete;
    Session &operator=(const Session &) = delete;

    SQLHDBC dbc() const { return m_dbc; }
    bool owned() const { return m_ownDbc.has_value(); }

private:
    // Empty for a borrowed connection; the connection handle is freed before its environment.
    std::optional<Handle<SQL_HANDLE_ENV>> m_env;
    std::optional<Handle<SQL_HANDLE_DBC>> m_ownDbc; // set only once connected
    SQLHDBC m_dbc = nullptr;
};

} // namespace db::odbc
