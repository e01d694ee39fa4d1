#pragma once

#include "../Backend.h"

namespace db::odbc {

// Logs in with SQLDriverConnect; the connection is ours and closed with it. A translator, when
// given, turns every statement text into the server's before it is prepared.
std::unique_ptr<Connection> connect(const QString &connectionString, Translator translate = {});

// Adopts the host's connection handle (an SQLHDBC); it is never disconnected or freed by us,
// and no commit or rollback is ever issued on it.
std::unique_ptr<Connection> adopt(void *hdbc, Translator translate = {});

} // namespace db::odbc
