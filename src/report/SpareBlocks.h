#pragma once

#include <cstddef>
#include <vector>

namespace report {

// Page store blocks of dropped runs, kept for the next: a preview runs its report again on every
// showing, and fresh memory costs more to touch than the run takes to fill it. Whoever lives
// longer than the reports owns one and installs it (the plug-in's context); with none installed
// blocks go straight back to the system. Used from the thread that lays out the pages only.
class SpareBlocks
{
public:
    static constexpr size_t blockSize = 2 * 1024 * 1024; // one huge page
    static constexpr size_t maxBlocks = 32;              // at most 64 MB wait here

    SpareBlocks() = default;
    ~SpareBlocks(); // frees the blocks kept
    SpareBlocks(const SpareBlocks &) = delete;
    SpareBlocks &operator=(const SpareBlocks &) = delete;

    // A kept block of blockSize bytes; nullptr when there is none.
    void *take();
    // Keeps a block of blockSize bytes; false when full (the caller frees it).
    bool keep(void *block);

    // The pool in force; nullptr for none.
    static SpareBlocks *installed();
    static void install(SpareBlocks *pool);

private:
    std::vector<void *> m_blocks;
};

} // namespace report
