#pragma once

#include <QString>
#include <string>
#include <vector>

namespace hostdb {

// The SQLite statements that one host text stands for: a plain statement gives one, an
// anonymous block one per call or DML inside it. A text that does not parse comes back as it is.
std::vector<std::string> splitAndTranslate(const QString &oracleSql);

} // namespace hostdb
