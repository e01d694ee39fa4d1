#include "Deflate.h"

#include <libdeflate.h>
#include <memory>
#include <new>

namespace report {

namespace {
// libdeflate at level 1 compresses page streams about twice as fast as zlib at level 1 and
// smaller, and four times as fast as its own level 6 for a file some 17 % larger (the deflate
// figures of bench/report_bench): the writer thread then keeps pace with the layout.
constexpr int level = 1;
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
