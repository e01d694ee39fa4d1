#pragma once

#include <QString>
#include <cstddef>
#include <memory>
#include <string>

namespace report {

// What putting a new file in place of an old one asks of the operating system, kept in this one
// unit so that each system has its side here and nowhere else.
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
    bool replaces() const { return !m_finalPath.empty(); }

    void write(const char *data, std::size_t size);
    // Puts the written file in place; afterwards the object holds nothing.
    void commit();

private:
    [[noreturn]] void fail(int error) const;
    [[noreturn]] void refuse(const QString &reason) const;
    void openDirectly(const std::string &path, unsigned mode);
    void createTemporary(const std::string &folder, const std::string &name);

    QString m_target;
    std::string m_writtenPath;
    std::string m_finalPath; // empty when the target is written directly
    int m_fd = -1;
    int m_slot = -1; // where an interrupt finds the temporary file
};

// While one lives (batch mode only), SIGTERM, SIGINT and SIGHUP remove the temporary files of the
// outputs being written and end the process with 128 plus the signal's number, as a shell reports
// a process ended by that signal. The handlers found before are put back at the end, so a host's
// own handling is disturbed only for the batch run.
class InterruptCleanup
{
public:
    InterruptCleanup();
    ~InterruptCleanup();
    InterruptCleanup(const InterruptCleanup &) = delete;
    InterruptCleanup &operator=(const InterruptCleanup &) = delete;

private:
    struct Saved;
    std::unique_ptr<Saved> m_saved;
};

} // namespace report
