#pragma once

#include <QString>

namespace testsupport {

QString buildDir();
QString sourceDir();

// A fresh, empty folder under the build tree for one test; removed when the process ends.
QString tempDir();

} // namespace testsupport
