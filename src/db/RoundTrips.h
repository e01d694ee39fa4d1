#pragma once

#include <chrono>
#include <unordered_map>

namespace db {

class Statement;

// A network to measure against: while a plan is in force, every round trip that a client of a
// remote server would make costs a fixed delay, and the plan counts them. A round trip is each
// execution of a statement and each block of rows fetched, as an Oracle client fills its fetch
// buffer: a block holds kBlockBytes of row data (8 bytes a number or date, a text's characters,
// 1 a null), or what the statement asked for instead, so the first fetch of a run and then each
// one that overflows the buffer travels. Each statement has a buffer of its own. Plans do not
// nest.
class RoundTrips
{
public:
    static constexpr long kBlockBytes = 64 * 1024;

    explicit RoundTrips(std::chrono::microseconds delay = {});
    ~RoundTrips();
    RoundTrips(const RoundTrips &) = delete;
    RoundTrips &operator=(const RoundTrips &) = delete;

    long executions() const { return m_executions; }
    long roundTrips() const { return m_roundTrips; }

    // Called by the query layer: a statement runs; a row of a run has been fetched (first: the
    // run's first row; blockBytes: the statement's block, 0 for kBlockBytes).
    static void executed();
    static void fetched(Statement &row, bool first, long blockBytes);

private:
    void travel();

    std::chrono::microseconds m_delay;
    long m_executions = 0;
    long m_roundTrips = 0;
    std::unordered_map<const Statement *, long> m_filled; // bytes in each statement's buffer
};

} // namespace db
