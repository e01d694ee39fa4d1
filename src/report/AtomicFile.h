#pragma once

#include <QString>
#include <cstdint>
#include <string>
#include <string_view>

namespace report {

// A file written beside its target and put in its place only when complete, so a failed or
// cancelled run leaves the previous file as it was. A target that exists but is not a regular
// file (a device such as /dev/null) is written directly: renaming over it would replace the
// device. A target that may not be written is refused, never replaced. Every failure raises
// ReportError naming the file and the system's reason.
class AtomicFile
{
public:
    explicit AtomicFile(const QString &fileName);
    ~AtomicFile(); // removes the temporary file unless committed
    AtomicFile(const AtomicFile &) = delete;
    AtomicFile &operator=(const AtomicFile &) = delete;

    void write(std::string_view data);
    std::uint64_t position() const { return m_written + m_buffer.size(); }
    // Writes what is buffered and moves the file into place.
    void commit();

private:
    [[noreturn]] void fail(int error) const;
    void flush();

    QString m_fileName;
    std::string m_tempName; // empty when writing the target directly
    int m_fd = -1;
    std::string m_buffer;
    std::uint64_t m_written = 0;
};

} // namespace report
