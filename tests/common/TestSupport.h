#pragma once

#include <QByteArray>
#include <QSizeF>
#include <QString>

namespace testsupport {

QString buildDir();
QString sourceDir();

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
