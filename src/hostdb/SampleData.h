#pragma once

#include <QString>

struct sqlite3;

namespace hostdb {

struct SampleOptions
{
    int products = 200; // meat products, each on the product lines of several inventories
    int labels = 6000;  // box labels read, spread over the inventories that were counted
    quint64 seed = 1;   // the same seed gives the same database
    // Each page keeps its checksum; off, the file is as those made before (for comparisons).
    bool pageChecksums = true;
};

// Fills a database that createSchema has just made with a deterministic sample of the host's
// data: companies (one of them "Café União"), stores, products, price tables (one cancelled),
// company parameters, five inventories in every state (one without stock base date), their
// previous balances and labels read, valuation histories, error messages and pending
// accounting inconsistencies. All or nothing, inside the caller's transaction if there is one.
// Raises db::DatabaseError, or std::invalid_argument for negative counts or labels without
// products.
void generateSample(sqlite3 *db, const SampleOptions &options);

// Creates the file with the schema and the sample in one transaction. Refuses a file that
// already exists; removes what it created when it fails.
void createSampleDatabase(const QString &path, const QString &rolePassword,
                          const SampleOptions &options);

} // namespace hostdb
