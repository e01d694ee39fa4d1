#pragma once

namespace db {

// A test seam of the query layer: while a plan is in force, every database step (prepare,
// execute, fetch, close) is counted, and the one at the planned number fails with a
// DatabaseError, as a lost connection or a full disk would make it fail. A close fails after
// its cursor is gone, as SQLite's reset reports the error of the run it ends. Plans do not nest.
class FaultPlan
{
public:
    enum class Step { Prepare, Execute, Fetch, Close };

    // failAt counts from 1; 0 only counts.
    explicit FaultPlan(long failAt);
    ~FaultPlan();
    FaultPlan(const FaultPlan &) = delete;
    FaultPlan &operator=(const FaultPlan &) = delete;

    long steps() const { return m_steps; }
    bool fired() const { return m_fired; }

    // Called by the query layer at each step; raises at the planned one.
    static void step(Step step);

private:
    long m_failAt;
    long m_steps = 0;
    bool m_fired = false;
};

} // namespace db
