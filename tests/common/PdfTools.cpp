/*
 * Examines PDF files by running command-line tools and reading their output. Every call goes
 * through runTool, which folds a tool's failure into its result, so the other functions report it
 * as a problem, an empty text or -1. renderingDifferences chains several tools over picture files
 * in a temporary folder. ReadOnlyFolder uses the same runner to set and clear the immutable flag.
 */
#include "PdfTools.h"

#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <unistd.h>

namespace testsupport {

ToolRun runTool(const QString &tool, const QStringList &arguments)
{
    QProcess process;
    process.start(tool, arguments);
    // Also false when the tool could not be started, so a missing program gives -1. A crash gives
    // -2, since the exit code means nothing then.
    if (!process.waitForFinished(120000))
        return {-1, {}, tool + QStringLiteral(" did not finish")};
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -2,
            QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

QStringList pdfProblems(const QString &file)
{
    QStringList problems;
    const ToolRun check = runTool(QStringLiteral("qpdf"), {QStringLiteral("--check"), file});
    // qpdf exits with a nonzero code for warnings as well as errors.
    if (check.exitCode != 0)
        problems << QStringLiteral("qpdf --check: ") + check.output + check.errors;
    const ToolRun fonts = runTool(QStringLiteral("pdffonts"), {file});
    if (fonts.exitCode != 0)
        problems << QStringLiteral("pdffonts: ") + fonts.errors;
    // name type... encoding emb sub uni object ID
    for (const QString &line : fonts.output.split(QLatin1Char('\n')).mid(2)) {
        const QStringList columns = line.simplified().split(QLatin1Char(' '));
        if (columns.size() < 7)
            continue;
        // Counted from the right because the type may hold spaces. "ABCDEF+Sans CID TrueType
        // Identity-H yes yes yes 12 0" has nine columns, so the three flags start at index 4; the
        // object ID takes the last two.
        const QStringList flags = columns.mid(columns.size() - 5, 3);
        if (flags !=
                QStringList{QStringLiteral("yes"), QStringLiteral("yes"), QStringLiteral("yes")} ||
            !columns.front().contains(QRegularExpression(QStringLiteral("^[A-Z]{6}\\+"))))
            problems << QStringLiteral("font not an embedded subset with ToUnicode: ") + line;
    }
    return problems;
}

QString pdfText(const QString &file)
{
    // The final "-" sends the text to standard output instead of a file.
    return runTool(QStringLiteral("pdftotext"), {QStringLiteral("-raw"), file, QStringLiteral("-")})
        .output;
}

int pdfPages(const QString &file)
{
    const QRegularExpressionMatch match =
        QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)"))
            .match(runTool(QStringLiteral("pdfinfo"), {file}).output);
    return match.hasMatch() ? match.captured(1).toInt() : -1;
}

QStringList renderingDifferences(const QString &file, const QString &reference, double maxShare)
{
    const QString dir = tempDir();
    const auto render = [&dir](const QString &pdf, const QString &prefix) {
        // At 72 dpi one pixel is one point of the page.
        runTool(QStringLiteral("pdftoppm"),
                {QStringLiteral("-r"), QStringLiteral("72"), QStringLiteral("-png"), pdf,
                 dir + QLatin1Char('/') + prefix});
        // pdftoppm pads page numbers to equal width, so sorting by name gives page order.
        return QDir(dir).entryList({prefix + QStringLiteral("-*.png")}, QDir::Files, QDir::Name);
    };
    const QStringList pages = render(file, QStringLiteral("a"));
    const QStringList referencePages = render(reference, QStringLiteral("b"));
    // Two empty lists count as a failure too; otherwise a renderer that produced nothing would
    // pass as "no differences".
    if (pages.size() != referencePages.size() || pages.isEmpty())
        return {QStringLiteral("%1 pages against %2").arg(pages.size()).arg(referencePages.size())};
    QStringList differences;
    for (int i = 0; i < pages.size(); ++i) {
        QString a = dir + QLatin1Char('/') + pages[i];
        QString b = dir + QLatin1Char('/') + referencePages[i];
        const QSize sizeA = QImage(a).size();
        const QSize sizeB = QImage(b).size();
        // Pages of 595x842 and 595x841 are both cut to 595x841 from the top left corner.
        const QSize common = sizeA.boundedTo(sizeB);
        const QString crop = QStringLiteral("%1x%2+0+0").arg(common.width()).arg(common.height());
        // Looping over pointers lets a and b end up naming the cropped copies; +repage drops the
        // canvas offset the crop leaves behind.
        for (QString *image : {&a, &b}) {
            const QString cropped = *image + QStringLiteral(".crop.png");
            runTool(QStringLiteral("/usr/bin/convert"),
                    {*image, QStringLiteral("-crop"), crop, QStringLiteral("+repage"), cropped});
            *image = cropped;
        }
        // compare prints the count of differing pixels on standard error; exit 1 means "differ".
        const QString picture = dir + QStringLiteral("/difference-%1.png").arg(i + 1);
        const ToolRun run =
            runTool(QStringLiteral("/usr/bin/compare"),
                    {QStringLiteral("-metric"), QStringLiteral("AE"), QStringLiteral("-fuzz"),
                     QStringLiteral("25%"), a, b, picture});
        bool ok = false;
        const double pixels = run.errors.trimmed().toDouble(&ok);
        // A run that never finished has code -1, which is not above 1, but its message is no
        // number, so ok catches it. With the default share, a 595x841 page may differ in up to
        // 5003 pixels.
        if (run.exitCode > 1 || !ok)
            differences << QStringLiteral("page %1: compare failed: %2").arg(i + 1).arg(run.errors);
        else if (pixels > maxShare * common.width() * common.height())
            differences
                << QStringLiteral("page %1: %2 pixels (%3)").arg(i + 1).arg(pixels).arg(picture);
    }
    return differences;
}

ReadOnlyFolder::ReadOnlyFolder(const QString &folder) : m_folder(folder)
{
    // The mode must change before the flag is set, because an immutable folder refuses changes to
    // its mode.
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    if (::geteuid() == 0)
        m_immutable =
            runTool(QStringLiteral("chattr"), {QStringLiteral("+i"), folder}).exitCode == 0;
}

ReadOnlyFolder::~ReadOnlyFolder()
{
    // The flag goes first, or restoring the mode below would fail. The owner gets full access
    // back, whatever the mode was before.
    if (m_immutable)
        runTool(QStringLiteral("chattr"), {QStringLiteral("-i"), m_folder});
    QFile::setPermissions(m_folder,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

bool ReadOnlyFolder::isReadOnly() const
{
    // For other users the mode bits are enough; for root it depends on chattr having succeeded.
    return ::geteuid() != 0 || m_immutable;
}

} // namespace testsupport
