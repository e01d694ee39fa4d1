#include "Platform.h"

#include <algorithm>
#include <atomic>
#include <cwchar>
#include <iterator>
#include <malloc.h>
#include <string>
#include <windows.h>

namespace base::platform {

struct FileAccess
{
    static File adopt(HANDLE handle)
    {
        File file;
        file.m_handle = reinterpret_cast<std::intptr_t>(handle);
        return file;
    }
    static HANDLE handle(const File &file) { return reinterpret_cast<HANDLE>(file.m_handle); }
};

namespace {

[[noreturn]] void fail(DWORD error)
{
    wchar_t *text = nullptr;
    const DWORD size = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, error, 0, reinterpret_cast<wchar_t *>(&text), 0, nullptr);
    QString reason = size > 0 ? QString::fromWCharArray(text, int(size)).trimmed()
                              : QStringLiteral("error %1").arg(error);
    LocalFree(text);
    // The messages end their sentence; the caller ends its own.
    while (reason.endsWith(u'.'))
        reason.chop(1);
    throw SystemError(reason);
}

[[noreturn]] void failLast()
{
    fail(GetLastError());
}

std::wstring native(const QString &path)
{
    return QString(path).replace(u'/', u'\\').toStdWString();
}

// Device names ("\\.\pipe\name", "\\.\COM1") are opened, never inspected: opening a pipe takes
// one of its instances.
bool isDeviceName(const QString &path)
{
    return path.size() > 4 &&
           (path.startsWith(QStringLiteral("\\\\.\\")) || path.startsWith(QStringLiteral("//./")));
}

// GetFinalPathNameByHandle gives "\\?\C:\..." or "\\?\UNC\server\...".
QString withoutLongPrefix(QString path)
{
    if (path.startsWith(QStringLiteral("\\\\?\\UNC\\")))
        return path.replace(0, 8, QStringLiteral("\\\\"));
    if (path.startsWith(QStringLiteral("\\\\?\\")))
        return path.mid(4);
    return path;
}

} // namespace

FileInfo inspect(const QString &target)
{
    if (target.isEmpty())
        fail(ERROR_FILE_NOT_FOUND);
    FileInfo result;
    result.path = target;
    if (isDeviceName(target)) {
        const bool pipe = target.mid(4).startsWith(QStringLiteral("pipe"), Qt::CaseInsensitive) &&
                          (target.size() == 8 || target[8] == u'\\' || target[8] == u'/');
        result.kind = pipe ? FileKind::Pipe : FileKind::Other;
        return result;
    }
    // Opening without access rights follows the symbolic links and disturbs no one.
    const HANDLE handle = CreateFileW(native(target).c_str(), 0,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        if (error == ERROR_FILE_NOT_FOUND)
            return result; // a new file
        fail(error);
    }
    const File held = FileAccess::adopt(handle);
    if (GetFileType(handle) != FILE_TYPE_DISK) {
        result.kind = GetFileType(handle) == FILE_TYPE_PIPE ? FileKind::Pipe : FileKind::Other;
        return result;
    }
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(handle, &info))
        failLast();
    const bool folder = (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    result.kind = folder ? FileKind::Folder : FileKind::Regular;
    result.anyWritePermission = (info.dwFileAttributes & FILE_ATTRIBUTE_READONLY) == 0;
    result.mode = info.dwFileAttributes;
    wchar_t finalPath[32768];
    const DWORD size = GetFinalPathNameByHandleW(handle, finalPath, DWORD(std::size(finalPath)),
                                                 FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    if (size > 0 && size < std::size(finalPath))
        result.path = withoutLongPrefix(QString::fromWCharArray(finalPath, int(size)));
    return result;
}

void checkWritable(const FileInfo &info)
{
    const HANDLE handle = CreateFileW(native(info.path).c_str(), GENERIC_WRITE,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        failLast();
    CloseHandle(handle);
}

// --- File ---

File::~File()
{
    if (isOpen())
        CloseHandle(FileAccess::handle(*this));
}

void File::write(const char *data, std::size_t size)
{
    while (size > 0) {
        const DWORD chunk = DWORD(std::min<std::size_t>(size, 1u << 30));
        DWORD done = 0;
        if (!WriteFile(FileAccess::handle(*this), data, chunk, &done, nullptr))
            failLast();
        if (done == 0)
            fail(ERROR_DISK_FULL);
        data += done;
        size -= done;
    }
}

void File::flush()
{
    if (!FlushFileBuffers(FileAccess::handle(*this)))
        failLast();
}

void File::close()
{
    if (!CloseHandle(reinterpret_cast<HANDLE>(release())))
        failLast();
}

File openDirectly(const FileInfo &info)
{
    const HANDLE handle =
        CreateFileW(native(info.path).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE && GetLastError() == ERROR_PIPE_BUSY &&
        info.kind == FileKind::Pipe)
        return {}; // every instance of the pipe is taken: nobody is there to read ours
    if (handle == INVALID_HANDLE_VALUE)
        failLast();
    return FileAccess::adopt(handle);
}

// Held by being open at all: removeIfAbandoned() opens without sharing anything, which fails
// while the writer lives. Deleting is shared, so that the console handler can remove the file
// while the writer still holds it (Windows drops it when the last handle closes); writing is
// shared for the writers that open the file again by its name.
File createHeld(const QString &path)
{
    const HANDLE handle = CreateFileW(native(path).c_str(), GENERIC_WRITE,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE && GetLastError() == ERROR_FILE_EXISTS)
        return {};
    if (handle == INVALID_HANDLE_VALUE)
        failLast();
    return FileAccess::adopt(handle);
}

// ReplaceFile carries the attributes and the access rights of the file replaced over.
void copyPermissions(File &, const FileInfo &) {}

void removeIfAbandoned(const QString &path)
{
    const HANDLE handle = CreateFileW(native(path).c_str(), DELETE, 0, nullptr, OPEN_EXISTING,
                                      FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (handle != INVALID_HANDLE_VALUE)
        CloseHandle(handle);
}

void removeFile(const QString &path)
{
    DeleteFileW(native(path).c_str());
}

void replace(File &file, const QString &from, const QString &to)
{
    // ReplaceFile needs the right to delete the file, which the writer's handle denies.
    file.close();
    const std::wstring source = native(from);
    const std::wstring target = native(to);
    if (GetFileAttributesW(target.c_str()) != INVALID_FILE_ATTRIBUTES) {
        if (!ReplaceFileW(target.c_str(), source.c_str(), nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS,
                          nullptr, nullptr))
            failLast();
        // ReplaceFile has no write-through of its own; flushing the new file's handle commits
        // the change of its name to the disk as well.
        const HANDLE handle = CreateFileW(target.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                          OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (handle != INVALID_HANDLE_VALUE) {
            const bool flushed = FlushFileBuffers(handle);
            const DWORD error = GetLastError();
            CloseHandle(handle);
            if (!flushed)
                fail(error);
        }
        return;
    }
    if (!MoveFileExW(source.c_str(), target.c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        failLast();
}

// --- What an interrupt removes ---
// The console runs its handler on a thread of its own while the others go on; the slots are
// read there without locks or allocation.

namespace {

struct Slot
{
    std::atomic<bool> claimed{false};
    std::atomic<bool> armed{false};
    wchar_t path[4096];
};

Slot pendingFiles[8];

// The numbers a POSIX shell would report for the same interruption.
int signalOf(DWORD event)
{
    switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
        return 2; // SIGINT
    case CTRL_CLOSE_EVENT:
        return 1; // SIGHUP
    default:
        return 15; // SIGTERM: log-off, shut-down
    }
}

BOOL WINAPI onInterrupt(DWORD event)
{
    for (Slot &slot : pendingFiles) {
        if (slot.armed.load())
            DeleteFileW(slot.path);
    }
    TerminateProcess(GetCurrentProcess(), UINT(128 + signalOf(event)));
    return TRUE;
}

} // namespace

int removeOnInterrupt(const QString &path)
{
    const std::wstring name = native(path);
    if (name.size() >= std::size(pendingFiles[0].path))
        return -1;
    for (int i = 0; i < int(std::size(pendingFiles)); ++i) {
        bool expected = false;
        if (pendingFiles[i].claimed.compare_exchange_strong(expected, true)) {
            std::wmemcpy(pendingFiles[i].path, name.c_str(), name.size() + 1);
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

// Handlers are called last installed first, so ours runs before the host's; removing it puts
// the host's back. Windows has no broken-pipe signal: the write fails by itself.
struct InterruptCleanup::Saved
{
};

InterruptCleanup::InterruptCleanup() : m_saved(std::make_unique<Saved>())
{
    SetConsoleCtrlHandler(onInterrupt, TRUE);
}

InterruptCleanup::~InterruptCleanup()
{
    SetConsoleCtrlHandler(onInterrupt, FALSE);
}

// --- Memory ---

// The C run-time of Windows has no aligned_alloc.
void *allocateAligned(std::size_t size, std::size_t alignment)
{
    return _aligned_malloc(size, alignment);
}

void freeAligned(void *block) noexcept
{
    _aligned_free(block);
}

// --- The library's own lifetime ---

void pinLibraryContaining(const void *address)
{
    HMODULE self = nullptr;
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_PIN,
                       static_cast<LPCWSTR>(address), &self);
}

// Qt asks Windows for the program's file itself.
QByteArray executablePath()
{
    return {};
}

bool lacksDisplay()
{
    return false;
}

} // namespace base::platform
