#include "OutputFile.h"

#include "ReportError.h"

#include <QFile>
#include <QRandomGenerator>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace report {

namespace {

// A temporary file is named after its target with a marker of ours and a random part:
// ".<target>.sumario-<8 hex digits>.tmp". Its writer holds a lock on it for as long as it lives,
// so a file of that name that can be locked belongs to a run that ended without removing it.
const std::string kMarker = ".sumario-";
const std::string kSuffix = ".tmp";
constexpr std::size_t kHexDigits = 8;
constexpr std::size_t kMaxNamePart = 200; // the whole name stays within a folder entry's limit
constexpr int kMaxLinks = 40;

std::string temporaryPrefix(const std::string &name)
{
    std::string prefix(1, '.');
    prefix.append(name, 0, kMaxNamePart);
    prefix.append(kMarker);
    return prefix;
}

bool isTemporaryOf(const std::string &entry, const std::string &prefix)
{
    if (entry.size() != prefix.size() + kHexDigits + kSuffix.size() ||
        entry.compare(0, prefix.size(), prefix) != 0 ||
        entry.compare(entry.size() - kSuffix.size(), kSuffix.size(), kSuffix) != 0)
        return false;
    for (std::size_t i = prefix.size(); i < prefix.size() + kHexDigits; ++i) {
        if (!std::isxdigit(static_cast<unsigned char>(entry[i])))
            return false;
    }
    return true;
}

void removeAbandoned(const std::string &folder, const std::string &name)
{
    DIR *dir = ::opendir(folder.c_str());
    if (!dir)
        return; // creating the new file will say why
    const std::string prefix = temporaryPrefix(name);
    while (const dirent *entry = ::readdir(dir)) {
        if (!isTemporaryOf(entry->d_name, prefix))
            continue;
        const std::string path = folder + '/' + entry->d_name;
        const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat held
        {
        };
        struct stat named
        {
        };
        // Locked: its writer is still at work. The name must still be the file locked.
        if (::fstat(fd, &held) == 0 && S_ISREG(held.st_mode) &&
            ::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::lstat(path.c_str(), &named) == 0 &&
            named.st_ino == held.st_ino && named.st_dev == held.st_dev)
            ::unlink(path.c_str());
        ::close(fd);
    }
    ::closedir(dir);
}

std::string folderOf(const std::string &path)
{
    const auto slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string nameOf(const std::string &path)
{
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// --- What an interrupt removes ---
// A signal handler reaches nothing but static storage, so the temporary files being written are
// listed here, in fixed slots that the handler reads without locks or allocation.

struct Slot
{
    std::atomic<bool> claimed{false};
    std::atomic<bool> armed{false};
    char path[4096];
};

Slot pendingFiles[8];

int armSlot(const std::string &path)
{
    if (path.size() >= sizeof pendingFiles[0].path)
        return -1;
    for (int i = 0; i < int(std::size(pendingFiles)); ++i) {
        bool expected = false;
        if (pendingFiles[i].claimed.compare_exchange_strong(expected, true)) {
            std::memcpy(pendingFiles[i].path, path.c_str(), path.size() + 1);
            pendingFiles[i].armed.store(true);
            return i;
        }
    }
    return -1; // more outputs at once than slots: an interrupt leaves this one to the next run
}

void disarmSlot(int &slot)
{
    if (slot < 0)
        return;
    pendingFiles[slot].armed.store(false);
    pendingFiles[slot].claimed.store(false);
    slot = -1;
}

constexpr int kInterrupts[] = {SIGTERM, SIGINT, SIGHUP};

extern "C" void onInterrupt(int signal)
{
    for (Slot &slot : pendingFiles) {
        if (slot.armed.load())
            ::unlink(slot.path);
    }
    ::_exit(128 + signal);
}

} // namespace

// --- OutputFile ---

OutputFile::OutputFile(const QString &target) : m_target(target)
{
    std::string path = QFile::encodeName(target).toStdString();
    if (path.empty())
        fail(ENOENT);
    struct stat info
    {
    };
    bool exists = false;
    for (int links = 0;; ++links) {
        if (::lstat(path.c_str(), &info) != 0) {
            if (errno != ENOENT)
                fail(errno);
            break; // a new file, or where a dangling link points
        }
        if (!S_ISLNK(info.st_mode)) {
            exists = true;
            break;
        }
        if (links == kMaxLinks)
            fail(ELOOP);
        char link[4096];
        const ssize_t size = ::readlink(path.c_str(), link, sizeof link);
        if (size < 0 || size_t(size) >= sizeof link)
            fail(size < 0 ? errno : ENAMETOOLONG);
        const std::string to(link, size_t(size));
        if (to.empty())
            fail(ENOENT);
        path = to.front() == '/' ? to : folderOf(path) + '/' + to;
    }
    if (exists && S_ISDIR(info.st_mode))
        fail(EISDIR);
    if (exists && S_ISSOCK(info.st_mode))
        refuse(QStringLiteral("é um socket, não um arquivo"));
    if (exists && !S_ISREG(info.st_mode)) {
        openDirectly(path, info.st_mode);
        return;
    }
    // Permission bits, not access(): the superuser passes access() for any file.
    if (exists && (info.st_mode & 0222) == 0)
        refuse(QStringLiteral("o arquivo é somente leitura"));
    if (exists && ::access(path.c_str(), W_OK) != 0)
        fail(errno);
    createTemporary(folderOf(path), nameOf(path));
    if (exists) {
        // Owner first: changing it clears the set-id bits that the mode then puts back.
        if (::fchown(m_fd, info.st_uid, info.st_gid) != 0) {
            // Only the superuser may give a file away; others keep what they may.
        }
        ::fchmod(m_fd, info.st_mode & 07777);
    }
    m_finalPath = path;
}

void OutputFile::openDirectly(const std::string &path, unsigned mode)
{
    // Without O_NONBLOCK, opening a pipe nobody reads waits for a reader forever.
    m_fd = ::open(path.c_str(), O_WRONLY | O_TRUNC | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (m_fd < 0 && errno == ENXIO && S_ISFIFO(mode))
        refuse(QStringLiteral("é um pipe (FIFO) sem leitor"));
    if (m_fd < 0)
        fail(errno);
    const int flags = ::fcntl(m_fd, F_GETFL);
    if (flags >= 0)
        ::fcntl(m_fd, F_SETFL, flags & ~O_NONBLOCK);
    m_writtenPath = path;
}

void OutputFile::createTemporary(const std::string &folder, const std::string &name)
{
    removeAbandoned(folder, name);
    const std::string prefix = folder + '/' + temporaryPrefix(name);
    for (int attempt = 0; attempt < 100; ++attempt) {
        char random[kHexDigits + 1];
        std::snprintf(random, sizeof random, "%08x", QRandomGenerator::global()->generate());
        const std::string path = prefix + random + kSuffix;
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno == EEXIST)
            continue;
        if (fd < 0)
            fail(errno);
        // Another run's clean-up may have taken the new file for an abandoned one before the
        // lock was ours; it has then removed it, or is about to.
        struct stat held
        {
        };
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || ::fstat(fd, &held) != 0 || held.st_nlink == 0) {
            ::close(fd);
            continue;
        }
        m_fd = fd;
        m_writtenPath = path;
        m_slot = armSlot(path);
        return;
    }
    fail(EEXIST);
}

OutputFile::~OutputFile()
{
    if (m_fd >= 0)
        ::close(m_fd);
    if (!m_finalPath.empty())
        ::unlink(m_writtenPath.c_str());
    disarmSlot(m_slot);
}

void OutputFile::fail(int error) const
{
    refuse(QString::fromLocal8Bit(std::strerror(error)));
}

void OutputFile::refuse(const QString &reason) const
{
    throw ReportError(
        QStringLiteral("Não foi possível gravar o arquivo %1: %2.").arg(m_target, reason));
}

void OutputFile::write(const char *data, std::size_t size)
{
    while (size > 0) {
        const ssize_t done = ::write(m_fd, data, size);
        if (done < 0 && errno == EINTR)
            continue;
        if (done <= 0)
            fail(done < 0 ? errno : ENOSPC);
        data += done;
        size -= std::size_t(done);
    }
}

void OutputFile::commit()
{
    const bool replacing = !m_finalPath.empty();
    // Without the flush, a power cut after the rename can leave the name on an empty file.
    if (replacing && ::fsync(m_fd) != 0)
        fail(errno);
    const int fd = m_fd;
    m_fd = -1;
    if (::close(fd) != 0) // a full disk may show only here (network file systems)
        fail(errno);
    if (!replacing)
        return;
    if (::rename(m_writtenPath.c_str(), m_finalPath.c_str()) != 0)
        fail(errno);
    m_finalPath.clear();
    disarmSlot(m_slot);
    // The rename itself is durable only once the folder is.
    const int folder = ::open(folderOf(m_writtenPath).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        const bool flushed = ::fsync(folder) == 0 || errno == EINVAL;
        const int error = errno;
        ::close(folder);
        if (!flushed)
            fail(error);
    }
}

// --- InterruptCleanup ---

struct InterruptCleanup::Saved
{
    struct sigaction interrupts[std::size(kInterrupts)];
    struct sigaction pipe;
};

InterruptCleanup::InterruptCleanup() : m_saved(std::make_unique<Saved>())
{
    struct sigaction action
    {
    };
    action.sa_handler = onInterrupt;
    sigemptyset(&action.sa_mask);
    for (const int signal : kInterrupts)
        sigaddset(&action.sa_mask, signal);
    for (std::size_t i = 0; i < std::size(kInterrupts); ++i)
        ::sigaction(kInterrupts[i], &action, &m_saved->interrupts[i]);
    // A pipe whose reader goes away then fails the write with a message instead of killing.
    struct sigaction ignore
    {
    };
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    ::sigaction(SIGPIPE, &ignore, &m_saved->pipe);
}

InterruptCleanup::~InterruptCleanup()
{
    for (std::size_t i = 0; i < std::size(kInterrupts); ++i)
        ::sigaction(kInterrupts[i], &m_saved->interrupts[i], nullptr);
    ::sigaction(SIGPIPE, &m_saved->pipe, nullptr);
}

} // namespace report
