// What the platform unit decides without asking the system: how a path splits into its folder and
// name under each system's rules, and where a layout's default file name points. The Windows
// rules run here too, so a Linux build proves what the Windows DLL will do with a path.
#include "base/Platform.h"

#include <gtest/gtest.h>

namespace {

using base::platform::PathRules;

constexpr PathRules P = PathRules::Posix;
constexpr PathRules W = PathRules::Windows;

TEST(Platform, pathsSplitIntoFolderAndNameUnderEachSystemsRules)
{
    struct Case
    {
        PathRules rules;
        const char *path;
        const char *folder;
        const char *name;
        bool absolute;
    };
    const Case cases[] = {
        {P, "/tmp/r.pdf", "/tmp", "r.pdf", true},
        {P, "/r.pdf", "/", "r.pdf", true},
        {P, "r.pdf", ".", "r.pdf", false},
        {P, "a/b/r.pdf", "a/b", "r.pdf", false},
        // A backslash is an ordinary character of a POSIX name.
        {P, "a\\r.pdf", ".", "a\\r.pdf", false},
        {W, "C:\\Users\\ana\\Documents\\Report.pdf", "C:\\Users\\ana\\Documents", "Report.pdf",
         true},
        {W, "C:/Users/ana/r.pdf", "C:/Users/ana", "r.pdf", true},
        {W, "C:\\r.pdf", "C:\\", "r.pdf", true},
        // Relative to the current folder of drive C:, not its root.
        {W, "C:r.pdf", "C:", "r.pdf", false},
        {W, "\\\\server\\share\\r.pdf", "\\\\server\\share\\", "r.pdf", true},
        {W, "\\\\server\\share\\dir\\r.pdf", "\\\\server\\share\\dir", "r.pdf", true},
        {W, "\\\\?\\C:\\dir\\r.pdf", "\\\\?\\C:\\dir", "r.pdf", true},
        {W, "\\r.pdf", "\\", "r.pdf", false},
        {W, "dir\\r.pdf", "dir", "r.pdf", false},
        {W, "r.pdf", ".", "r.pdf", false},
    };
    for (const Case &c : cases) {
        const QString path = QString::fromUtf8(c.path);
        EXPECT_EQ(base::platform::folderOf(path, c.rules), QString::fromUtf8(c.folder)) << c.path;
        EXPECT_EQ(base::platform::nameOf(path, c.rules), QString::fromUtf8(c.name)) << c.path;
        EXPECT_EQ(base::platform::isAbsolute(path, c.rules), c.absolute) << c.path;
    }
}

TEST(Platform, documentsFolderOfALayoutsDefaultFileName)
{
    struct Case
    {
        const char *name;
        const char *documents;
        const char *expected;
    };
    const Case cases[] = {
        {"($MyDocuments)\\Report.pdf", "C:/Users/ana/Documents",
         "C:/Users/ana/Documents/Report.pdf"},
        {"($MyDocuments)\\Report.pdf", "/home/ana/Documents", "/home/ana/Documents/Report.pdf"},
        {"($MyDocuments)\\Sub\\Report.pdf", "C:/Users/ana/Documents",
         "C:/Users/ana/Documents/Sub/Report.pdf"},
        // Only the layouts' own name is rewritten; one chosen by a user stays as typed (on
        // Windows both separators work, on POSIX a backslash belongs to the name).
        {"D:\\Relatorios\\Report.pdf", "C:/Users/ana/Documents", "D:\\Relatorios\\Report.pdf"},
        {"relatorio\\diario.pdf", "/home/ana/Documents", "relatorio\\diario.pdf"},
        {"Report.pdf", "/home/ana/Documents", "Report.pdf"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(base::platform::expandDocumentsFolder(QString::fromUtf8(c.name),
                                                        QString::fromUtf8(c.documents)),
                  QString::fromUtf8(c.expected))
            << c.name;
    }
}

TEST(Platform, linksInASharedStickyFolderAreFollowedOnlyWhenTheirOwnerIsTrusted)
{
    constexpr std::uint32_t kRoot = 0;
    constexpr std::uint32_t kAna = 1000;
    constexpr std::uint32_t kBia = 1001;
    const struct
    {
        const char *name;
        std::uint32_t folderMode;
        std::uint32_t folderOwner;
        std::uint32_t linkOwner;
        std::uint32_t user;
        bool followed;
    } cases[] = {
        {"another user's link in /tmp, followed by root", 01777, kRoot, kBia, kRoot, false},
        {"another user's link in /tmp, followed by a user", 01777, kRoot, kBia, kAna, false},
        {"the user's own link in /tmp", 01777, kRoot, kAna, kAna, true},
        {"the folder owner's link in /tmp", 01777, kRoot, kRoot, kAna, true},
        {"a shared folder owned by a user, that user's link", 01777, kAna, kAna, kRoot, true},
        {"sticky, but only its owner may write", 01755, kRoot, kBia, kRoot, true},
        {"everyone may write, not sticky", 0777, kRoot, kBia, kRoot, true},
        {"a plain folder", 0755, kAna, kBia, kRoot, true},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(
            base::platform::linkMayBeFollowed(c.folderMode, c.folderOwner, c.linkOwner, c.user),
            c.followed)
            << c.name;
    }
}

} // namespace
