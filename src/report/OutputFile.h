#pragma once

#include "base/Platform.h"

#include <QString>
#include <cstddef>
#include <string>

namespace report {

// A file written in place of another, through what base::platform offers on each system.
//
// The new contents go to a temporary file beside the file replaced, which takes its place only
// at commit(), flushed to disk before and after, so a failed, cancelled or killed run leaves the
// previous file as it was. A target that is a symbolic link is followed: the file it points to is
// replaced, and the link stays. The file replaced keeps its mode and, where the system allows, its
// owner; a file without any write permission is refused, whoever runs the program. A target that
// exists but is no regular file is written directly when it can take data without waiting (a
// device such as /dev/null, a pipe that has a reader) and refused otherwise (a pipe without a
// reader, a socket, a folder). Temporary files that a killed run left beside the target are
// recognised and removed by the next run for that target. Every failure raises ReportError
// naming the target and the reason.
class OutputFile
{
public:
    explicit OutputFile(const QString &target);
    ~OutputFile(); // removes the temporary file unless committed
    OutputFile(const OutputFile &) = delete;
    OutputFile &operator=(const OutputFile &) = delete;

    // The file written now (the temporary file, or the target itself), for writers that insist
    // on opening a file by its name: they must write it from the start.
    const std::string &writtenPath() const { return m_writtenPath; }
    // Whether commit() puts a new file in place (false: the target itself is written, as a
    // stream that cannot seek).
    bool replaces() const { return !m_final.isEmpty(); }

    void write(const char *data, std::size_t size);
    // Puts the written file in place; afterwards the object holds nothing.
    void commit();

private:
    [[noreturn]] void refuse(const QString &reason) const;
    void open(const base::platform::FileInfo &target);
    void createTemporary(const QString &folder, const QString &name);

    QString m_target;
    std::string m_writtenPath;
    QString m_written;
    QString m_final; // empty when the target is written directly
    base::platform::File m_file;
    int m_slot = -1; // where an interrupt finds the temporary file
};

// Batch mode only: an interrupt removes the temporary files of the outputs being written.
using base::platform::InterruptCleanup;

} // namespace report
