#include "Platform.h"

#include <QFile>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <iterator>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace base::platform {

struct FileAccess
{
    static File adopt(int fd)
    {
        File file;
        file.m_handle = fd;
        return file;
    }
    static int fd(const File &file) { return int(file.m_handle); }
};

namespace {

constexpr int kMaxLinks = 40;

[[noreturn]] void fail(int error)
{
    throw SystemError(QString::fromLocal8Bit(std::strerror(error)));
}

QByteArray native(const QString &path)
{
    return QFile::encodeName(path);
}

FileKind kindOf(mode_t mode)
{
    if (S_ISREG(mode))
        return FileKind::Regular;
    if (S_ISDIR(mode))
        return FileKind::Folder;
    if (S_ISSOCK(mode))
        return FileKind::Socket;
    if (S_ISFIFO(mode))
        return FileKind::Pipe;
    return FileKind::Other;
}

} // namespace

FileInfo inspect(const QString &target)
{
    QByteArray path = native(target);
    if (path.isEmpty())
        fail(ENOENT);
    struct stat info
    {
    };
    for (int links = 0;; ++links) {
        if (::lstat(path.constData(), &info) != 0) {
            if (errno != ENOENT)
                fail(errno);
            // A new file, or where a dangling link points.
            return FileInfo{QFile::decodeName(path), FileKind::Missing};
        }
        if (!S_ISLNK(info.st_mode))
            break;
        if (links == kMaxLinks)
            fail(ELOOP);
        char link[4096];
        const ssize_t size = ::readlink(path.constData(), link, sizeof link);
        if (size < 0 || size_t(size) >= sizeof link)
            fail(size < 0 ? errno : ENAMETOOLONG);
        const QByteArray to(link, qsizetype(size));
        if (to.isEmpty())
            fail(ENOENT);
        path = to.startsWith('/') ? to : native(folderOf(QFile::decodeName(path))) + '/' + to;
    }
    FileInfo result;
    result.path = QFile::decodeName(path);
    result.kind = kindOf(info.st_mode);
    // Permission bits, not access(): the superuser passes access() for any file.
    result.anyWritePermission = (info.st_mode & 0222) != 0;
    result.mode = info.st_mode & 07777;
    result.owner = info.st_uid;
    result.group = info.st_gid;
    return result;
}

void checkWritable(const FileInfo &info)
{
    if (::access(native(info.path).constData(), W_OK) != 0)
        fail(errno);
}

// --- File ---

File::~File()
{
    if (isOpen())
        ::close(int(m_handle));
}

void File::write(const char *data, std::size_t size)
{
    while (size > 0) {
        const ssize_t done = ::write(int(m_handle), data, size);
        if (done < 0 && errno == EINTR)
            continue;
        if (done <= 0)
            fail(done < 0 ? errno : ENOSPC);
        data += done;
        size -= std::size_t(done);
    }
}

void File::flush()
{
    if (::fsync(int(m_handle)) != 0)
        fail(errno);
}

void File::close()
{
    if (::close(int(release())) != 0)
        fail(errno);
}

File openDirectly(const FileInfo &info)
{
    // Without O_NONBLOCK, opening a pipe nobody reads waits for a reader forever.
    const int fd = ::open(native(info.path).constData(),
                          O_WRONLY | O_TRUNC | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0 && errno == ENXIO && info.kind == FileKind::Pipe)
        return {};
    if (fd < 0)
        fail(errno);
    File file = FileAccess::adopt(fd);
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0)
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    return file;
}

// The writer holds a lock on its file for as long as it lives, so a file that can be locked
// belongs to a run that ended without removing it.
File createHeld(const QString &path)
{
    const int fd = ::open(native(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno == EEXIST)
        return {};
    if (fd < 0)
        fail(errno);
    File file = FileAccess::adopt(fd);
    // Another run's clean-up may have taken the new file for an abandoned one before the lock
    // was ours; it has then removed it, or is about to.
    struct stat held
    {
    };
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || ::fstat(fd, &held) != 0 || held.st_nlink == 0)
        return {};
    return file;
}

void copyPermissions(File &file, const FileInfo &replaced)
{
    const int fd = FileAccess::fd(file);
    // Owner first: changing it clears the set-id bits that the mode then puts back.
    if (::fchown(fd, replaced.owner, replaced.group) != 0) {
        // Only the superuser may give a file away; others keep what they may.
    }
    ::fchmod(fd, mode_t(replaced.mode));
}

void removeIfAbandoned(const QString &path)
{
    const QByteArray name = native(path);
    const int fd = ::open(name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return;
    const File file = FileAccess::adopt(fd);
    struct stat held
    {
    };
    struct stat named
    {
    };
    // Locked: its writer is still at work. The name must still be the file locked.
    if (::fstat(fd, &held) == 0 && S_ISREG(held.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
        ::lstat(name.constData(), &named) == 0 && named.st_ino == held.st_ino &&
        named.st_dev == held.st_dev)
        ::unlink(name.constData());
}

void removeFile(const QString &path)
{
    ::unlink(native(path).constData());
}

void replace(const QString &from, const QString &to)
{
    if (::rename(native(from).constData(), native(to).constData()) != 0)
        fail(errno);
    // The rename itself is durable only once the folder is.
    const int folder = ::open(native(folderOf(to)).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        const bool flushed = ::fsync(folder) == 0 || errno == EINVAL;
        const int error = errno;
        ::close(folder);
        if (!flushed)
            fail(error);
    }
}

// --- What an interrupt removes ---
// A signal handler reaches nothing but static storage, so the files to remove are listed here,
// in fixed slots that the handler reads without locks or allocation.

namespace {

struct Slot
{
    std::atomic<bool> claimed{false};
    std::atomic<bool> armed{false};
    char path[4096];
};

Slot pendingFiles[8];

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

int removeOnInterrupt(const QString &path)
{
    const QByteArray name = native(path);
    if (std::size_t(name.size()) >= sizeof pendingFiles[0].path)
        return -1;
    for (int i = 0; i < int(std::size(pendingFiles)); ++i) {
        bool expected = false;
        if (pendingFiles[i].claimed.compare_exchange_strong(expected, true)) {
            std::memcpy(pendingFiles[i].path, name.constData(), std::size_t(name.size()) + 1);
            pendingFiles[i].armed.store(true);
            return i;
        }
    }
    return -1;
}

void disarmRemoval(int &slot)
{
    if (slot < 0)
        return;
    pendingFiles[slot].armed.store(false);
    pendingFiles[slot].claimed.store(false);
    slot = -1;
}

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

// --- Memory ---

void *allocateAligned(std::size_t size, std::size_t alignment)
{
    void *block = std::aligned_alloc(alignment, size);
#ifdef MADV_HUGEPAGE
    if (block)
        ::madvise(block, size, MADV_HUGEPAGE);
#endif
    return block;
}

void freeAligned(void *block) noexcept
{
    std::free(block);
}

// --- The library's own lifetime ---

void pinLibraryContaining(const void *address)
{
    Dl_info info{};
    if (dladdr(address, &info) && info.dli_fname)
        dlopen(info.dli_fname, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE); // never closed, on purpose
}

QByteArray executablePath()
{
    char path[4096];
    const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
    return n > 0 ? QByteArray(path, qsizetype(n)) : QByteArray();
}

bool lacksDisplay()
{
    return qEnvironmentVariableIsEmpty("DISPLAY") &&
           qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") &&
           qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM");
}

} // namespace base::platform
