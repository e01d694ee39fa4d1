#pragma once

#include "OutputFile.h"

#include <QString>
#include <cstdint>
#include <string>
#include <string_view>

namespace report {

// An OutputFile written through a buffer, with the count of bytes written so far (the PDF's
// cross-reference table needs it). Every failure raises ReportError naming the file and the
// system's reason.
class AtomicFile
{
public:
    explicit AtomicFile(const QString &fileName);
    AtomicFile(const AtomicFile &) = delete;
    AtomicFile &operator=(const AtomicFile &) = delete;

    void write(std::string_view data);
    std::uint64_t position() const { return m_written + m_buffer.size(); }
    // Writes what is buffered and moves the file into place.
    void commit();

private:
    void flush();

    OutputFile m_file;
    std::string m_buffer;
    std::uint64_t m_written = 0;
};

} // namespace report
