#include "OracleDialect.h"

#include "HostObjects.h"

namespace hostdb {

std::vector<std::string> translate(const QString &oracleSql)
{
    return {oracleSql.toStdString()};
}

void installDialect(sqlite3 *db)
{
    installHostObjects(db);
}

} // namespace hostdb
