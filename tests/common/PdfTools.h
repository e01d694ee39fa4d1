#pragma once

#include <QString>
#include <QStringList>

// A PDF as real readers see it: qpdf, poppler's pdffonts, pdftotext and pdftoppm, and
// ImageMagick's compare.
namespace testsupport {

struct ToolRun
{
    int exitCode = -1;
    QString output;
    QString errors;
};

ToolRun runTool(const QString &tool, const QStringList &arguments);

// What the readers object to: qpdf --check errors and warnings, and every font that is not
// embedded as a subset with a ToUnicode map. Empty for a sound file.
QStringList pdfProblems(const QString &file);

// The text in content order (pdftotext -raw).
QString pdfText(const QString &file);

int pdfPages(const QString &file);

// The pages whose rendering differs from the reference's in more than `maxShare` of their
// pixels (colour distance above a quarter), each as "page N: X pixels". Both are cut to the
// smaller size first, so papers a fraction of a point apart still compare.
QStringList renderingDifferences(const QString &file, const QString &reference,
                                 double maxShare = 0.003);

} // namespace testsupport
