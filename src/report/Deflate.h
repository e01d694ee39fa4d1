#pragma once

#include <string>
#include <string_view>

namespace report {

// Compresses `data` in the zlib format that PDF's FlateDecode reads. Safe to call from several
// threads at once (each keeps its own compressor).
std::string deflate(std::string_view data);

} // namespace report
