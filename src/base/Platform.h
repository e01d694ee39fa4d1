#pragma once

#include <QByteArray>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <stdexcept>

// The few things the operating system does differently on POSIX and on Windows, each with one
// side per system (PlatformPosix.cpp, PlatformWindows.cpp; the build compiles one of them). What
// does not depend on the system is in Platform.cpp, compiled everywhere so that the Windows
// path rules are tested on any machine.
namespace base::platform {

// A call the system refused, with the system's own description of why.
class SystemError : public std::runtime_error
{
public:
    explicit SystemError(const QString &reason)
        : std::runtime_error(reason.toStdString()), m_reason(reason)
    {}
    const QString &reason() const { return m_reason; }

private:
    QString m_reason;
};

// --- Paths ---

// Windows takes both separators and a drive or share prefix; POSIX only '/'.
enum class PathRules { Posix, Windows };
constexpr PathRules kNativeRules =
#ifdef _WIN32
    PathRules::Windows;
#else
    PathRules::Posix;
#endif

// The folder holding path (".", "/", "C:\" and so on when there is no more), and its last name.
QString folderOf(const QString &path, PathRules rules = kNativeRules);
QString nameOf(const QString &path, PathRules rules = kNativeRules);
// Whether target, read from a symbolic link, names its file without the link's folder.
bool isAbsolute(const QString &path, PathRules rules = kNativeRules);

// "($MyDocuments)" in a layout's file name is the user's documents folder. The layouts write
// their names the Windows way, with backslashes, which become the folder separator Qt reads on
// every system.
QString expandDocumentsFolder(QString fileName, const QString &documentsFolder);

// The system's protected-links rule: in a folder that everyone may write and whose sticky bit
// is set (/tmp), a symbolic link is followed only when it belongs to the folder's owner or to
// the user who follows it; anyone else's link may lead a run of another user, root's above all,
// to a file the planter could not touch.
bool linkMayBeFollowed(std::uint32_t folderMode, std::uint32_t folderOwner, std::uint32_t linkOwner,
                       std::uint32_t user);

// --- Files ---

enum class FileKind { Missing, Regular, Folder, Socket, Pipe, Other };

struct FileInfo
{
    QString path; // where the symbolic links lead
    FileKind kind = FileKind::Missing;
    bool anyWritePermission = true;
    std::uint32_t mode = 0; // what copyPermissions() gives the new file
    std::uint32_t owner = 0;
    std::uint32_t group = 0;
    // This process has the file open already (the database it reads, say), under any name.
    bool openHere = false;
};

// Follows symbolic links to the file they name (a dangling one to where it points), refusing
// those linkMayBeFollowed() refuses; a path that does not exist is Missing.
FileInfo inspect(const QString &path);
// Whether this process may write the existing file; throws SystemError if not.
void checkWritable(const FileInfo &info);

// An open file, closed when it goes.
class File
{
public:
    File() = default;
    File(File &&other) noexcept : m_handle(other.release()) {}
    File &operator=(File &&other) noexcept;
    ~File();

    bool isOpen() const { return m_handle != kNone; }
    void write(const char *data, std::size_t size);
    // Waits until the data is on the disk.
    void flush();
    // Closes, reporting what only the close tells (a full network disk).
    void close();

private:
    friend struct FileAccess;
    static constexpr std::intptr_t kNone = -1;
    std::intptr_t release() noexcept;
    std::intptr_t m_handle = kNone;
};

// Opens an existing file that is no regular file (a device, a pipe) for writing; an unopened
// File when a pipe has nobody reading it, since writing would wait forever.
File openDirectly(const FileInfo &info);
// Creates path, failing if it exists, and holds it so that removeIfAbandoned() leaves it alone
// while the file is open; an unopened File when the name is taken.
File createHeld(const QString &path);
// The new file gets the mode and, where the system allows it, the owner of the file it replaces.
void copyPermissions(File &file, const FileInfo &replaced);
// Removes path if no live File holds it.
void removeIfAbandoned(const QString &path);
void removeFile(const QString &path);
// Closes file, which was written as from, reporting what only the close tells, and puts from in
// place of to in one step that a crash leaves either before or after; the change is durable.
// Where the system allows, from stays held until it has its new name.
void replace(File &file, const QString &from, const QString &to);

// While one lives, SIGTERM, SIGINT and SIGHUP (Windows: Ctrl+C, Ctrl+Break, the console closing)
// remove the files armed with removeOnInterrupt() and end the process with 128 plus the signal's
// number, as a shell reports a process ended by that signal; a signal ignored when it starts
// (nohup) stays ignored. The handlers found before are put back at the end. A broken pipe fails
// File::write() instead of ending the process, with or without one.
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

// A slot for disarmRemoval(), or -1 when all are taken (the next run then removes the file).
int removeOnInterrupt(const QString &path);
void disarmRemoval(int &slot);

// --- Memory ---

// A block aligned to alignment (a power of two that divides size), given back with
// freeAligned(); where the system can, large blocks are backed by huge pages. Null when memory is
// short.
void *allocateAligned(std::size_t size, std::size_t alignment);
void freeAligned(void *block) noexcept;

// --- The library's own lifetime ---

// Keeps the image holding address loaded until the process ends, whatever the host unloads.
void pinLibraryContaining(const void *address);
// The program the library runs in, for the application the library creates; empty when the
// toolkit finds it itself.
QByteArray executablePath();
// Whether the toolkit has no display to show windows on, so the library must draw offscreen.
bool lacksDisplay();

} // namespace base::platform
