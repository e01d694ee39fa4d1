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
        {"D:\\Relatorios\\Report.pdf", "C:/Users/ana/Documents", "D:/Relatorios/Report.pdf"},
        {"Report.pdf", "/home/ana/Documents", "Report.pdf"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(base::platform::expandDocumentsFolder(QString::fromUtf8(c.name),
                                                        QString::fromUtf8(c.documents)),
                  QString::fromUtf8(c.expected))
            << c.name;
    }
}

} // namespace
