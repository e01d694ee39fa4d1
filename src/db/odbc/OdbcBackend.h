#pragma once

#include "../Backend.h"

namespace db::odbc {

// Whether a text writes although the server sees only reads (see Dialect::writes): outside a
// transaction its statement then takes the write lock first, with BEGIN IMMEDIATE ... COMMIT,
// as the SQLite backend does. Only for a server that is SQLite, the embedded host database.
using Writes = std::function<bool(const QString &sql)>;

// Logs in with SQLDriverConnect; the connection is ours and closed with it. A translator, when
// given, turns every statement text into the server's before it is prepared.
std::unique_ptr<Connection> connect(const QString &connectionString, Translator translate = {},
                                    Writes writes = {});

// Adopts the host's connection handle (an SQLHDBC); it is never disconnected or freed by us,
// and no commit or rollback is ever issued on it, beyond the write lock's own transaction.
std::unique_ptr<Connection> adopt(void *hdbc, Translator translate = {}, Writes writes = {});

} // namespace db::odbc
