#pragma once

#include <QByteArray>
#include <QSizeF>
#include <QString>

namespace testsupport {

QString buildDir();
QString sourceDir();

// tests/common/with_x.sh, which runs its arguments on an X display of their own, and whether
// what it and the scripts under it need (Xvfb, xdotool) is there.
QString withX();
bool haveXvfb();

// A fresh, empty folder under the build tree for one test; removed when the process ends.
QString tempDir();

// A file's bytes (empty when it cannot be read), and a file written with the given bytes.
QByteArray fileContents(const QString &file);
bool writeFile(const QString &file, const QByteArray &data);

// A fresh SQLite file reached through the private ODBC driver registration of the build tree.
QString newOdbcConnectionString();

// The size of a PDF file's first page in millimetres, as pdfinfo reads it; empty when it cannot.
QSizeF pdfPageSizeMm(const QString &file);

} // namespace testsupport
