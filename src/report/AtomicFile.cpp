#include "AtomicFile.h"

#include "ReportError.h"

#include <QFileInfo>
#include <QRandomGenerator>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace report {

namespace {
constexpr size_t bufferSize = 1 << 18;
}

AtomicFile::AtomicFile(const QString &fileName) : m_fileName(fileName)
{
    const std::string target = QFile::encodeName(fileName).toStdString();
    struct stat info
    {
    };
    const bool exists = ::stat(target.c_str(), &info) == 0;
    if (exists && S_ISDIR(info.st_mode))
        fail(EISDIR);
    // Renaming would replace a file its owner made read-only.
    if (exists && ::access(target.c_str(), W_OK) != 0)
        fail(errno);
    if (exists && !S_ISREG(info.st_mode)) {
        m_fd = ::open(target.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    } else {
        const std::string folder =
            QFile::encodeName(QFileInfo(fileName).absolutePath()).toStdString();
        for (int attempt = 0; attempt < 100 && m_fd < 0; ++attempt) {
            char suffix[32];
            std::snprintf(suffix, sizeof suffix, "/.%08x.tmp",
                          QRandomGenerator::global()->generate());
            m_tempName = folder + suffix;
            m_fd = ::open(m_tempName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (m_fd < 0 && errno != EEXIST)
                break;
        }
        if (m_fd >= 0 && exists) // keep who may read the file it replaces
            ::fchmod(m_fd, info.st_mode & 07777);
    }
    if (m_fd < 0) {
        const int error = errno;
        m_tempName.clear();
        fail(error);
    }
    m_buffer.reserve(bufferSize);
}

AtomicFile::~AtomicFile()
{
    if (m_fd >= 0)
        ::close(m_fd);
    if (!m_tempName.empty())
        ::unlink(m_tempName.c_str());
}

void AtomicFile::fail(int error) const
{
    throw ReportError(QStringLiteral("Não foi possível gravar o arquivo %1: %2.")
                          .arg(m_fileName, QString::fromLocal8Bit(std::strerror(error))));
}

void AtomicFile::write(std::string_view data)
{
    if (m_buffer.size() + data.size() > bufferSize)
        flush();
    if (data.size() >= bufferSize) {
        m_buffer.assign(data);
        flush();
    } else {
        m_buffer.append(data);
    }
}

void AtomicFile::flush()
{
    const char *p = m_buffer.data();
    size_t left = m_buffer.size();
    while (left > 0) {
        const ssize_t done = ::write(m_fd, p, left);
        if (done < 0 && errno == EINTR)
            continue;
        if (done <= 0)
            fail(done < 0 ? errno : ENOSPC);
        p += done;
        left -= size_t(done);
    }
    m_written += m_buffer.size();
    m_buffer.clear();
}

void AtomicFile::commit()
{
    flush();
    const int fd = m_fd;
    m_fd = -1;
    if (::close(fd) != 0) // a full disk may show only here (network file systems)
        fail(errno);
    if (m_tempName.empty())
        return;
    const std::string target = QFile::encodeName(m_fileName).toStdString();
    if (::rename(m_tempName.c_str(), target.c_str()) != 0)
        fail(errno);
    m_tempName.clear();
}

} // namespace report
