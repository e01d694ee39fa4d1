#pragma once

#include <memory>
#include <string>
#include <string_view>

struct libdeflate_compressor;

namespace report {

// Compresses data in the zlib format that PDF's FlateDecode reads. One per file being written,
// used by one thread at a time. Not a thread-local compressor: a thread-local object with a
// destructor on the host's thread keeps the library loaded after the host unloads it, and the
// next load would then find the library ended and not start it again.
class Deflater
{
public:
    Deflater();
    std::string deflate(std::string_view data);

private:
    struct Free
    {
        void operator()(libdeflate_compressor *c) const;
    };
    std::unique_ptr<libdeflate_compressor, Free> m_compressor;
};

} // namespace report
