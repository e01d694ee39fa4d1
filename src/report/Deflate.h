#pragma once

#include <memory>
#include <string>
#include <string_view>

struct libdeflate_compressor;

namespace report {

// Compresses data in the zlib format that PDF's FlateDecode reads. One per writer: it keeps its
// compressor between streams. Not a thread-local, because a thread-local with a destructor pins
// the library in memory for the life of the thread, so a host's unload would leave it loaded
// with its start-up never run again.
class Deflater
{
public:
    Deflater();
    std::string operator()(std::string_view data);

private:
    struct Free
    {
        void operator()(libdeflate_compressor *c) const;
    };
    std::unique_ptr<libdeflate_compressor, Free> m_compressor;
};

} // namespace report
