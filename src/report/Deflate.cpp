#include "Deflate.h"

#include <libdeflate.h>
#include <new>

namespace report {

namespace {
// libdeflate at level 1 compresses page streams about twice as fast as zlib at level 1 and
// smaller, and four times as fast as its own level 6 for a file some 17 % larger (the deflate
// figures of bench/report_bench): the writer thread then keeps pace with the layout.
constexpr int level = 1;
} // namespace

void Deflater::Free::operator()(libdeflate_compressor *c) const
{
    libdeflate_free_compressor(c);
}

Deflater::Deflater() : m_compressor(libdeflate_alloc_compressor(level))
{
    if (!m_compressor)
        throw std::bad_alloc();
}

std::string Deflater::deflate(std::string_view data)
{
    std::string out(libdeflate_zlib_compress_bound(m_compressor.get(), data.size()), '\0');
    const size_t size = libdeflate_zlib_compress(m_compressor.get(), data.data(), data.size(),
                                                 out.data(), out.size());
    out.resize(size);
    return out;
}

} // namespace report
