#include "HostObjects.h"

namespace hostdb {

void installHostObjects(sqlite3 *)
{
}

} // namespace hostdb
