/*
 * Gives the tests their build and source paths, temporary folders, plain file access and the page
 * size of a PDF. The paths come from macros fixed at compile time, and tempDir() builds on them.
 */
#include "TestSupport.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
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

QString withX()
{
    return sourceDir() + QStringLiteral("/tests/common/with_x.sh");
}

bool haveXvfb()
{
    return !QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty() &&
           !QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty();
}

QString tempDir()
{
    // Owns the folders: each QTemporaryDir deletes its folder when destroyed, which for a static
    // happens at process exit.
    static std::vector<std::unique_ptr<QTemporaryDir>> dirs;
    dirs.push_back(std::make_unique<QTemporaryDir>(buildDir() + QStringLiteral("/tmp-XXXXXX")));
    return dirs.back()->path();
}

QByteArray fileContents(const QString &file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool writeFile(const QString &file, const QByteArray &data)
{
    QFile f(file);
    // A short write counts as failure too.
    return f.open(QIODevice::WriteOnly) && f.write(data) == data.size();
}

QString newOdbcConnectionString()
{
    return QStringLiteral("DRIVER={SumarioSQLite3};Database=%1/odbc.db;").arg(tempDir());
}

QSizeF pdfPageSizeMm(const QString &file)
{
    QProcess pdfinfo;
    pdfinfo.start(QStringLiteral("pdfinfo"), {file});
    pdfinfo.waitForFinished(60000);
    const QRegularExpressionMatch size =
        QRegularExpression(QStringLiteral("Page size:\\s+([\\d.]+) x ([\\d.]+) pts"))
            .match(QString::fromUtf8(pdfinfo.readAllStandardOutput()));
    // Also the way out when pdfinfo could not start, since its output is then empty.
    if (!size.hasMatch())
        return {};
    // A point is 1/72 inch and an inch 25.4 mm: 595 x 842 pts gives about 209.9 x 297.0.
    return QSizeF(size.captured(1).toDouble(), size.captured(2).toDouble()) * (25.4 / 72);
}

} // namespace testsupport
