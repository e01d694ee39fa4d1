#include "Deflate.h"

#include <libdeflate.h>
#include <memory>
#include <new>

namespace report {

namespace {
// Level 6 writes files about as small as zlib's default at a fraction of its time (see the
// deflate figures of bench/report_bench).
constexpr int level = 6;
} // namespace

std::string deflate(std::string_view data)
{
    struct Free
    {
        void operator()(libdeflate_compressor *c) const { libdeflate_free_compressor(c); }
    };
    thread_local std::unique_ptr<libdeflate_compressor, Free> compressor(
        libdeflate_alloc_compressor(level));
    if (!compressor)
        throw std::bad_alloc();
    std::string out(libdeflate_zlib_compress_bound(compressor.get(), data.size()), '\0');
    const size_t size = libdeflate_zlib_compress(compressor.get(), data.data(), data.size(),
                                                 out.data(), out.size());
    out.resize(size);
    return out;
}

} // namespace report
