/*
 * Counts database steps for the plan in force and throws at the chosen one. Constructing a plan
 * puts it in force and destroying it ends that; with none in force a step does nothing.
 */
#include "FaultPlan.h"

#include "DbError.h"

namespace db {

namespace {
FaultPlan *&plan()
{
    static FaultPlan *inForce = nullptr;
    return inForce;
}

const char *stepName(FaultPlan::Step step)
{
    switch (step) {
    case FaultPlan::Step::Prepare:
        return "prepare";
    case FaultPlan::Step::Execute:
        return "execute";
    case FaultPlan::Step::Fetch:
        return "fetch";
    case FaultPlan::Step::Close:
        return "close";
    }
    return "step";
}
} // namespace

FaultPlan::FaultPlan(long failAt) : m_failAt(failAt)
{
    plan() = this;
}

FaultPlan::~FaultPlan()
{
    plan() = nullptr;
}

void FaultPlan::step(Step step)
{
    FaultPlan *current = plan();
    // Counted before comparing, so 3 fails the third step and 0 never matches. After firing, the
    // count runs on and later steps pass.
    if (!current || ++current->m_steps != current->m_failAt)
        return;
    current->m_fired = true;
    throw DatabaseError(QStringLiteral("injected failure at database step %1 (%2)")
                            .arg(current->m_steps)
                            .arg(QLatin1String(stepName(step))));
}

} // namespace db
