#include "TestSupport.h"

#include <QTemporaryDir>
#include <memory>
#include <vector>

namespace testsupport {

QString buildDir()
{
    return QStringLiteral(BUILD_DIR);
}

QString sourceDir()
{
    return QStringLiteral(SOURCE_DIR);
}

QString tempDir()
{
    static std::vector<std::unique_ptr<QTemporaryDir>> dirs;
    dirs.push_back(std::make_unique<QTemporaryDir>(buildDir() + QStringLiteral("/tmp-XXXXXX")));
    return dirs.back()->path();
}

} // namespace testsupport
