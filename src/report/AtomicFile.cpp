/*
 * Gathers writes in a 256 KiB buffer, then hands them to the OutputFile.
 */
#include "AtomicFile.h"

namespace report {

namespace {
constexpr size_t bufferSize = 1 << 18;
}

AtomicFile::AtomicFile(const QString &fileName) : m_file(fileName)
{
    m_buffer.reserve(bufferSize);
}

void AtomicFile::write(std::string_view data)
{
    // Older bytes go out first, so a large block written past the buffer keeps its place in the
    // file.
    if (m_buffer.size() + data.size() > bufferSize)
        flush();
    if (data.size() >= bufferSize) {
        m_file.write(data.data(), data.size());
        m_written += data.size();
    } else {
        m_buffer.append(data);
    }
}

void AtomicFile::flush()
{
    m_file.write(m_buffer.data(), m_buffer.size());
    m_written += m_buffer.size();
    m_buffer.clear();
}

void AtomicFile::commit()
{
    flush();
    m_file.commit();
}

} // namespace report
