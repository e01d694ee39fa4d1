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
// pixels (colour distance above a quarter; dense text differs by about half a percent in
// anti-aliasing alone), each as "page N: X pixels". Both are cut to the
// smaller size first, so papers a fraction of a point apart still compare.
QStringList renderingDifferences(const QString &file, const QString &reference,
                                 double maxShare = 0.01);

// A folder nobody may write into, root included (root ignores the mode bits, not the
// immutable flag). Writable again when it goes.
class ReadOnlyFolder
{
public:
    explicit ReadOnlyFolder(const QString &folder);
    ~ReadOnlyFolder();
    ReadOnlyFolder(const ReadOnlyFolder &) = delete;
    ReadOnlyFolder &operator=(const ReadOnlyFolder &) = delete;
    bool isReadOnly() const; // false where the file system has no immutable flag for root

private:
    QString m_folder;
    bool m_immutable = false;
};

} // namespace testsupport
