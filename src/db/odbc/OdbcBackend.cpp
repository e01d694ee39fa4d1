#include "OdbcBackend.h"

#include "../DbError.h"

namespace db::odbc {

std::unique_ptr<Connection> connect(const QString &)
{
    throw DatabaseError(QStringLiteral("ODBC backend not built yet"));
}

std::unique_ptr<Connection> adopt(void *)
{
    throw DatabaseError(QStringLiteral("ODBC backend not built yet"));
}

} // namespace db::odbc
