/*
 * Keeps memory blocks on a stack, so the block kept last is taken first, and frees those still
 * held on destruction.
 */
#include "SpareBlocks.h"

#include "base/Platform.h"

namespace report {

namespace {
SpareBlocks *inForce = nullptr;
} // namespace

SpareBlocks::~SpareBlocks()
{
    for (void *block : m_blocks)
        base::platform::freeAligned(block);
}

void *SpareBlocks::take()
{
    if (m_blocks.empty())
        return nullptr;
    void *block = m_blocks.back();
    m_blocks.pop_back();
    return block;
}

bool SpareBlocks::keep(void *block)
{
    if (m_blocks.size() >= maxBlocks)
        return false;
    m_blocks.push_back(block);
    return true;
}

SpareBlocks *SpareBlocks::installed()
{
    return inForce;
}

void SpareBlocks::install(SpareBlocks *pool)
{
    // Takes no ownership: the pool must stay alive for as long as it is installed.
    inForce = pool;
}

} // namespace report
