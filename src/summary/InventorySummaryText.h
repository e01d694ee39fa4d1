#pragma once

#include "ReportQueries.h"

#include <QString>
#include <functional>

namespace inventory_summary {

using TextSink = std::function<void(const QString &text)>;

// The physical inventory summary as plain text, as the hostdb tool prints it: a header, one line
// per inventory product line with its totals, the value columns only for a price basis. The
// stock is prepared first, as the report form does. Returns false, writing nothing, when the
// inventory does not exist.
bool writeSummaryText(const QString &databaseName, qint64 inventory, PriceBasis basis, qint64 table,
                      const TextSink &writeOut);

} // namespace inventory_summary
