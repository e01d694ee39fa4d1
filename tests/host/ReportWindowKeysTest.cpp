#include "HostProcess.h"
#include "TestSupport.h"

#include <QHash>
#include <QImage>
#include <QRegularExpression>
#include <algorithm>
#include <climits>
#include <cstdlib>

// The report window and its preview walked with the keyboard, as a user does: quela-host with
// the real library on a sample database, real key events under Xvfb.
namespace {

using namespace hostprocess;

const QString kReportWindow = QStringLiteral("^Relat.*Invent");
const QString kWaitReportWindow = QStringLiteral("wait:") + kReportWindow;
const QString kPreview = QStringLiteral("^(Visualiza|Preview)"); // English: "Preview"
const QString kAdvertencia = QStringLiteral("Advert");

// A click on a price basis, by its place in the window: the items are 22 pixels high from 177.
QString clickBasis(int index)
{
    return QStringLiteral("click:60,%1").arg(177 + 22 * index + 11);
}

QString found(const QString &pattern)
{
    return QStringLiteral("e2e: found '%1'").arg(pattern);
}

class ReportWindowKeys : public HostUnderXvfb
{
protected:
    void SetUp() override
    {
        HostUnderXvfb::SetUp();
        if (!IsSkipped())
            m_db = sampleDatabase();
    }

    ProcessResult walk(const QStringList &steps, const QStringList &hostOptions = {})
    {
        return runUnderXvfb(QStringList{QStringLiteral("--db"), m_db} + hostOptions, steps);
    }

    QString m_db;
};

// The window's place on the screen, as the walk printed it before its first screenshot.
QPoint windowPlace(const QString &output)
{
    const QRegularExpressionMatch at =
        QRegularExpression(QStringLiteral("e2e: window at (\\d+),(\\d+)")).match(output);
    return at.hasMatch() ? QPoint(at.captured(1).toInt(), at.captured(2).toInt()) : QPoint();
}

// Share of the preview's page area that shows paper, on a screenshot.
double paperShare(const QString &shot, const QPoint &window)
{
    const QImage image = QImage(shot).convertToFormat(QImage::Format_RGB32);
    const QRect viewer(window + QPoint(0, 60), QSize(979, 610));
    int paper = 0;
    for (int y = viewer.top(); y <= viewer.bottom(); ++y)
        for (int x = viewer.left(); x <= viewer.right(); ++x)
            paper += qGray(image.pixel(x, y)) > 245;
    return double(paper) / (viewer.width() * viewer.height());
}

// Horizontal extent of the text in an area of a screenshot: pixels that stand out from the most
// common colour of their row. Returns one extent per line of text, top to bottom.
QList<int> textWidths(const QImage &image, const QRect &area)
{
    QList<int> widths;
    int left = INT_MAX;
    int right = -1;
    for (int y = area.top(); y <= area.bottom() + 1; ++y) {
        int rowLeft = INT_MAX;
        int rowRight = -1;
        if (y <= area.bottom()) {
            QHash<QRgb, int> counts;
            for (int x = area.left(); x <= area.right(); ++x)
                ++counts[image.pixel(x, y)];
            const QRgb background =
                std::max_element(counts.cbegin(), counts.cend()).key(); // the most common
            for (int x = area.left(); x <= area.right(); ++x) {
                const QRgb c = image.pixel(x, y);
                const int distance = std::abs(qRed(c) - qRed(background)) +
                                     std::abs(qGreen(c) - qGreen(background)) +
                                     std::abs(qBlue(c) - qBlue(background));
                if (distance > 90) {
                    rowLeft = std::min(rowLeft, x);
                    rowRight = std::max(rowRight, x);
                }
            }
        }
        if (rowRight >= 0) {
            left = std::min(left, rowLeft);
            right = std::max(right, rowRight);
        } else if (right >= 0) {
            widths.append(right - left + 1);
            left = INT_MAX;
            right = -1;
        }
    }
    return widths;
}

// Bounding box of the pixels that differ between two screenshots inside an area.
QRect changed(const QImage &a, const QImage &b, const QRect &area)
{
    QRect box;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y))
                box |= QRect(x, y, 1, 1);
    return box;
}

// Every zoom item reads in full in the zoom list, in every language: the text shown in the list
// is as wide as the same item in its open list, which the toolkit widens to fit.
TEST_F(ReportWindowKeys, EveryZoomItemReadsInFull)
{
    constexpr int kItems = 9;
    for (const char *language : {"1", "2", "3"}) {
        SCOPED_TRACE(language);
        const QString shots = testsupport::tempDir();
        auto shot = [&](const QString &name) { return shots + "/" + name + ".png"; };
        QStringList steps{kWaitReportWindow,
                          "type:1",
                          "key:alt+v",
                          "wait:" + kPreview,
                          "shot:" + shot("item0"),
                          "key:ctrl+z",
                          "press:alt+Down",
                          "shot:" + shot("list"),
                          "press:F4"};
        for (int i = 1; i < kItems; ++i) {
            if (i > 1)
                steps << QStringLiteral("key:ctrl+z");
            steps << QStringLiteral("press:Down")
                  << "shot:" + shot(QStringLiteral("item%1").arg(i));
        }
        steps << kPreview << kReportWindow;
        const ProcessResult run = walk(steps, {QStringLiteral("--language"), language});
        const std::string output = run.output.toStdString();
        ASSERT_TRUE(run.output.contains(QStringLiteral("e2e: host exit 0"))) << output;

        const QRect window(windowPlace(run.output), QSize(979, 692));
        QList<QImage> items;
        for (int i = 0; i < kItems; ++i)
            items.append(QImage(shot(QStringLiteral("item%1").arg(i))));
        const QImage list(shot(QStringLiteral("list")));
        // The open list reaches below the tool bar, where nothing else changes.
        const QRect below = changed(items[0], list, window.adjusted(0, 55, 0, 0));
        const QRect popup =
            changed(items[0], list, QRect(below.left(), 0, below.width(), below.bottom()));
        const QList<int> listed = textWidths(list, popup.adjusted(3, 3, -3, -3));
        ASSERT_EQ(listed.size(), kItems) << "open list at " << popup.x() << "," << popup.y();

        // The text of the zoom list: what changes in the tool bar from one item to the next.
        const QRect toolBar(popup.left() - 4, window.top(), popup.width() + 8, 55);
        QRect text;
        for (int i = 1; i < kItems; ++i)
            text |= changed(items[0], items[i], toolBar);
        for (int i = 0; i < kItems; ++i) {
            const QList<int> shown = textWidths(items[i], text);
            ASSERT_EQ(shown.size(), 1) << "item " << i;
            EXPECT_EQ(shown[0], listed[i]) << "item " << i << " is cut";
        }
    }
}

// Ctrl+Z belongs to the window, also while the page field (which has its own undo) has the
// focus: it moves the focus to the zoom list, where typing 1 chooses "10%" and the page shrinks.
// In the page field the 1 would be a page number.
TEST_F(ReportWindowKeys, CtrlZMovesTheFocusFromThePageFieldToTheZoomList)
{
    const QString shots = testsupport::tempDir();
    const ProcessResult run = walk({kWaitReportWindow, "type:1", "key:alt+v", "wait:" + kPreview,
                                    "shot:" + shots + "/before.png", "key:ctrl+z", "type:1",
                                    "shot:" + shots + "/after.png", kPreview, kReportWindow});
    const std::string output = run.output.toStdString();
    ASSERT_TRUE(run.output.contains(QStringLiteral("e2e: host exit 0"))) << output;
    const QPoint window = windowPlace(run.output);
    const double before = paperShare(shots + "/before.png", window);
    const double after = paperShare(shots + "/after.png", window);
    EXPECT_GT(before, 0.5) << output;
    EXPECT_LT(after, 0.05) << "page width " << before << ", after Ctrl+Z and 1 " << after;
}

// Enter (and Tab) from a clicked price basis goes on in tab order from the price basis: to the
// price table field while it shows, else to the check box; never back to "Inventário".
TEST_F(ReportWindowKeys, EnterFromAClickedPriceBasisGoesToTheNextControl)
{
    // The company's table 10 is proposed and selected on entry; table 7 does not exist, so
    // leaving the field with it shows the error box.
    const ProcessResult table =
        walk({kWaitReportWindow, "type:1", clickBasis(2), "key:Return", "type:7", "key:Return",
              "wait:^Erro$", "^Erro$", kReportWindow});
    EXPECT_TRUE(table.output.contains(found("^Erro$"))) << table.output.toStdString();

    // On the check box Space toggles it, and a typed 1 goes nowhere: Visualiza still finds no
    // inventory.
    const QString shots = testsupport::tempDir();
    for (const char *key : {"Return", "Tab"}) {
        SCOPED_TRACE(key);
        const QString before = shots + "/before-" + key + ".png";
        const QString after = shots + "/after-" + key + ".png";
        const ProcessResult run =
            walk({kWaitReportWindow, clickBasis(0), QStringLiteral("key:") + key, "shot:" + before,
                  "key:space", "shot:" + after, "type:1", "key:alt+v", "wait:" + kAdvertencia,
                  kAdvertencia, kReportWindow});
        const std::string output = run.output.toStdString();
        EXPECT_TRUE(run.output.contains(found(kAdvertencia))) << output;
        const QRect checkBox(windowPlace(run.output) + QPoint(16, 299), QSize(14, 17));
        EXPECT_NE(QImage(before).copy(checkBox), QImage(after).copy(checkBox))
            << "the check box did not toggle\n"
            << output;
    }
}

// Inventory code 0 (what an empty field becomes) is no inventory, nor is a code that names none:
// Visualiza and the stock price table warn instead of printing a blank report or proposing no
// table.
TEST_F(ReportWindowKeys, NoInventoryWarnsInsteadOfPrintingABlankReport)
{
    const struct
    {
        const char *name;
        QStringList steps;
        QString warning;
    } cases[] = {
        {"Visualiza on a fresh window", {"key:alt+v"}, kAdvertencia},
        {"Visualiza with 0 typed", {"type:0", "key:alt+v"}, kAdvertencia},
        {"stock price table on a fresh window", {clickBasis(2)}, QStringLiteral("^Aviso$")},
        {"Visualiza on an inventory that does not exist",
         {"type:999", "key:Tab", "key:alt+v"},
         kAdvertencia},
        {"Visualiza on a 30-digit code",
         {"type:123456789012345678901234567890", "key:Tab", "key:alt+v"},
         kAdvertencia},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const ProcessResult run =
            walk(QStringList{kWaitReportWindow} + c.steps +
                 QStringList{"wait:" + c.warning, c.warning, "present:" + kPreview, kReportWindow});
        const std::string output = run.output.toStdString();
        EXPECT_TRUE(run.output.contains(found(c.warning))) << output;
        EXPECT_TRUE(run.output.contains("e2e: absent '" + kPreview + "'")) << output;
        EXPECT_TRUE(run.output.contains(QStringLiteral("e2e: host exit 0"))) << output;
    }
}

// Esc in the open zoom list closes the list and leaves the preview open; the next Esc closes the
// preview, which it could not do with the list still open.
TEST_F(ReportWindowKeys, EscInTheZoomListClosesOnlyTheList)
{
    for (const char *language : {"1", "2", "3"}) {
        SCOPED_TRACE(language);
        const ProcessResult run =
            walk({kWaitReportWindow, "type:1", "key:alt+v", "wait:" + kPreview, "key:ctrl+z",
                  "press:alt+Down", "press:Escape", "sleep:1", "present:" + kPreview, kPreview,
                  kReportWindow},
                 {QStringLiteral("--language"), language});
        const std::string output = run.output.toStdString();
        EXPECT_TRUE(run.output.contains("e2e: present '" + kPreview + "'")) << output;
        EXPECT_TRUE(run.output.contains(QStringLiteral("e2e: host exit 0"))) << output;
    }
}

} // namespace
