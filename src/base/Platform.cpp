#include "Platform.h"

#include <utility>

namespace base::platform {

namespace {

bool isSeparator(QChar c, PathRules rules)
{
    return c == u'/' || (rules == PathRules::Windows && c == u'\\');
}

// How much of path is its root: "/" on POSIX; on Windows "C:", "C:\", "\", or "\\server\share\".
qsizetype rootLength(const QString &path, PathRules rules)
{
    if (rules == PathRules::Posix)
        return path.startsWith(u'/') ? 1 : 0;
    if (path.size() >= 2 && path[1] == u':' && path[0].isLetter())
        return path.size() >= 3 && isSeparator(path[2], rules) ? 3 : 2;
    if (path.size() >= 2 && isSeparator(path[0], rules) && isSeparator(path[1], rules)) {
        // \\server\share\ (and \\?\C:\, whose "server" is the question mark)
        qsizetype end = 2;
        for (int part = 0; part < 2; ++part) {
            while (end < path.size() && !isSeparator(path[end], rules))
                ++end;
            if (end < path.size())
                ++end;
        }
        return end;
    }
    return !path.isEmpty() && isSeparator(path[0], rules) ? 1 : 0;
}

qsizetype lastSeparator(const QString &path, PathRules rules)
{
    for (qsizetype i = path.size() - 1; i >= rootLength(path, rules); --i) {
        if (isSeparator(path[i], rules))
            return i;
    }
    return -1;
}

} // namespace

QString folderOf(const QString &path, PathRules rules)
{
    const qsizetype root = rootLength(path, rules);
    const qsizetype slash = lastSeparator(path, rules);
    if (slash < 0)
        return root > 0 ? path.left(root) : QStringLiteral(".");
    return slash == 0 ? path.left(1) : path.left(slash);
}

QString nameOf(const QString &path, PathRules rules)
{
    const qsizetype slash = lastSeparator(path, rules);
    return path.mid(slash < 0 ? rootLength(path, rules) : slash + 1);
}

bool isAbsolute(const QString &path, PathRules rules)
{
    if (rules == PathRules::Posix)
        return path.startsWith(u'/');
    // "C:name" and "\name" depend on the current drive and folder: not absolute.
    const qsizetype root = rootLength(path, rules);
    return root > 2 || (root == 2 && isSeparator(path[0], rules));
}

QString expandDocumentsFolder(QString fileName, const QString &documentsFolder)
{
    const QString marker = QStringLiteral("($MyDocuments)");
    if (!fileName.contains(marker))
        return fileName; // a name someone chose: on POSIX a backslash is part of it
    fileName.replace(marker, documentsFolder);
    // Kept as it is on POSIX, the layout's backslash would make a file beside the documents
    // folder, named after it, instead of one in it.
    return fileName.replace(u'\\', u'/');
}

bool linkMayBeFollowed(std::uint32_t folderMode, std::uint32_t folderOwner, std::uint32_t linkOwner,
                       std::uint32_t user)
{
    constexpr std::uint32_t kSticky = 01000;
    constexpr std::uint32_t kOthersWrite = 0002;
    const bool shared = (folderMode & kSticky) && (folderMode & kOthersWrite);
    return !shared || linkOwner == folderOwner || linkOwner == user;
}

// --- File ---

File &File::operator=(File &&other) noexcept
{
    if (this != &other) {
        File closing(std::move(*this));
        m_handle = other.release();
    }
    return *this;
}

std::intptr_t File::release() noexcept
{
    return std::exchange(m_handle, kNone);
}

} // namespace base::platform
