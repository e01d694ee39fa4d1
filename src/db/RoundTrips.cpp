/*
 * Charges simulated network delay through one static pointer to the plan in force: the constructor
 * sets it, the destructor clears it, and the static hooks do nothing while it is null.
 */
#include "RoundTrips.h"

#include "Backend.h"

#include <thread>

namespace db {

namespace {
RoundTrips *&plan()
{
    static RoundTrips *inForce = nullptr;
    return inForce;
}

// Text counts UTF-16 units, so null, "abc" and a number make 1 + 3 + 8 = 12.
long rowBytes(Statement &row)
{
    long bytes = 0;
    for (int c = 0; c < row.columnCount(); ++c) {
        const QVariant value = row.value(c);
        if (value.isNull())
            bytes += 1;
        else if (value.typeId() == QMetaType::QString)
            bytes += long(value.toString().size());
        else
            bytes += 8;
    }
    return bytes;
}
} // namespace

RoundTrips::RoundTrips(std::chrono::microseconds delay) : m_delay(delay)
{
    plan() = this;
}

RoundTrips::~RoundTrips()
{
    plan() = nullptr;
}

void RoundTrips::travel()
{
    ++m_roundTrips;
    if (m_delay.count() > 0)
        std::this_thread::sleep_for(m_delay);
}

void RoundTrips::executed()
{
    if (RoundTrips *current = plan()) {
        ++current->m_executions;
        current->travel();
    }
}

void RoundTrips::fetched(Statement &row, bool first, long blockBytes)
{
    RoundTrips *current = plan();
    if (!current)
        return;
    const long bytes = rowBytes(row);
    long &filled = current->m_filled[&row];
    // With the default block, 100-byte rows travel at row 1 and again at row 656, as 655 rows fill
    // 65500 of 65536 bytes.
    if (first || filled + bytes > (blockBytes > 0 ? blockBytes : kBlockBytes)) {
        current->travel();
        filled = 0;
    }
    filled += bytes;
}

} // namespace db
