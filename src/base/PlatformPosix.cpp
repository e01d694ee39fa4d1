#include "Platform.h"

#include "LanguageDispatch.h"

#include <QFile>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <iterator>
#include <pthread.h>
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

// Whether one of this process's descriptors is the file: the database, its journal, a file
// being read. Replacing it would put a new file under the name while the process goes on with
// the old one.
bool isOpenHere(const struct stat &file)
{
    const auto same = [&file](int fd) {
        struct stat open
        {
        };
        return ::fstat(fd, &open) == 0 && open.st_dev == file.st_dev && open.st_ino == file.st_ino;
    };
    if (DIR *fds = ::opendir("/proc/self/fd")) {
        bool found = false;
        const int own = ::dirfd(fds);
        while (const dirent *entry = ::readdir(fds)) {
            char *end = nullptr;
            const long fd = std::strtol(entry->d_name, &end, 10);
            if (end != entry->d_name && *end == 0 && fd != own && same(int(fd))) {
                found = true;
                break;
            }
        }
        ::closedir(fds);
        return found;
    }
    // Without /proc: every descriptor the process may have.
    const long limit = std::min(::sysconf(_SC_OPEN_MAX), 65536L);
    for (int fd = 0; fd < limit; ++fd) {
        if (same(fd))
            return true;
    }
    return false;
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
        const QString folder = folderOf(QFile::decodeName(path));
        struct stat folderInfo
        {
        };
        if (::stat(native(folder).constData(), &folderInfo) != 0)
            fail(errno);
        if (!linkMayBeFollowed(folderInfo.st_mode, folderInfo.st_uid, info.st_uid, ::geteuid()))
            throw SystemError(
                translated({QStringLiteral("%1 é um link simbólico de outro usuário numa pasta "
                                           "que todos podem gravar, e não é seguido"),
                            QStringLiteral("%1 es un enlace simbólico de otro usuario en una "
                                           "carpeta que todos pueden grabar, y no se sigue"),
                            QStringLiteral("%1 is another user's symbolic link in a folder "
                                           "everyone may write, and is not followed")})
                    .arg(QFile::decodeName(path)));
        char link[4096];
        const ssize_t size = ::readlink(path.constData(), link, sizeof link);
        if (size < 0 || size_t(size) >= sizeof link)
            fail(size < 0 ? errno : ENAMETOOLONG);
        const QByteArray to(link, qsizetype(size));
        if (to.isEmpty())
            fail(ENOENT);
        path = to.startsWith('/') ? to : native(folder) + '/' + to;
    }
    FileInfo result;
    result.path = QFile::decodeName(path);
    result.kind = kindOf(info.st_mode);
    // Permission bits, not access(): the superuser passes access() for any file.
    result.anyWritePermission = (info.st_mode & 0222) != 0;
    result.mode = info.st_mode & 07777;
    result.owner = info.st_uid;
    result.group = info.st_gid;
    result.openHere = result.kind == FileKind::Regular && isOpenHere(info);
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
    // A pipe whose reader has gone fails the write with EPIPE; its SIGPIPE, which would end the
    // host, is held back for this thread and taken off again unless it was pending before.
    sigset_t pipe;
    sigset_t previous;
    sigset_t pending;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    ::pthread_sigmask(SIG_BLOCK, &pipe, &previous);
    sigpending(&pending);
    const bool wasPending = sigismember(&pending, SIGPIPE) == 1;
    int error = 0;
    while (size > 0) {
        const ssize_t done = ::write(int(m_handle), data, size);
        if (done < 0 && errno == EINTR)
            continue;
        if (done <= 0) {
            error = done < 0 ? errno : ENOSPC;
            break;
        }
        data += done;
        size -= std::size_t(done);
    }
    if (error == EPIPE && !wasPending) {
        const timespec now{};
        while (::sigtimedwait(&pipe, nullptr, &now) < 0 && errno == EINTR) {
        }
    }
    ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    if (error != 0)
        fail(error);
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
    // Owner first: changing it clears the set-id bits that the mode then puts back. Only the
    // superuser may give a file away; others keep at least the group when they belong to it.
    if (::fchown(fd, replaced.owner, replaced.group) != 0 &&
        ::fchown(fd, uid_t(-1), replaced.group) != 0) {
        // The new file stays the user's, in the user's group.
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

void replace(File &file, const QString &from, const QString &to)
{
    // The lock belongs to the open file, not to one descriptor: a second descriptor keeps it
    // until the rename is done, so no other run takes the file for abandoned in between.
    const int hold = ::fcntl(FileAccess::fd(file), F_DUPFD_CLOEXEC, 0);
    if (hold < 0)
        fail(errno);
    const File held = FileAccess::adopt(hold);
    file.close();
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
    for (std::size_t i = 0; i < std::size(kInterrupts); ++i) {
        ::sigaction(kInterrupts[i], nullptr, &m_saved->interrupts[i]);
        // Whoever started the run asked for it to go on through this signal (nohup).
        if (m_saved->interrupts[i].sa_handler != SIG_IGN)
            ::sigaction(kInterrupts[i], &action, nullptr);
    }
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
