#pragma once

#include <QSizeF>
#include <QString>

namespace testsupport {

QString buildDir();
QString sourceDir();

// A fresh, empty folder under the build tree for one test; removed when the process ends.
QString tempDir();

// The size of a PDF file's first page in millimetres, as pdfinfo reads it; empty when it cannot.
QSizeF pdfPageSizeMm(const QString &file);

} // namespace testsupport
