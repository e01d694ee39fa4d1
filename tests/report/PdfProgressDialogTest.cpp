#include "report/PdfProgressDialog.h"
#include "ReportFixture.h"

#include <QApplication>
#include <QProgressDialog>

namespace {

QProgressDialog *shownProgress()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *dialog = qobject_cast<QProgressDialog *>(w))
            return dialog;
    return nullptr;
}

// Until the report knows its page count the window shows a busy bar and the pages written; then
// the pages written of the total (of the pages and copies asked for), and a bar that fills to
// match.
TEST_F(ReportFixture, progressWindowCountsAgainstTheTotalOnceKnown)
{
    report.detail().setHeight(20); // four rows a page
    report.detail().addField(QStringLiteral("NAME"), QRectF(0, 0.5, 50, 4), font);
    for (int i = 0; i < 40; ++i)
        addRow(QStringLiteral("g"), QStringLiteral("row %1").arg(i));
    ASSERT_TRUE(report.hasPage(0));
    ASSERT_FALSE(report.isComplete());

    const struct
    {
        const char *name;
        int first, last, copies;
        QString known; // the label once the total is known
        int total;
    } cases[] = {
        {"whole report", 0, INT_MAX, 1, "Gerando o arquivo PDF: 4 de 10 páginas gravadas.", 10},
        {"pages 3 to 5, twice", 2, 4, 2, "Gerando o arquivo PDF: 4 de 6 páginas gravadas.", 6},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        report.regenerate();
        report.hasPage(0);
        report::PdfProgressDialog window(report, c.first, c.last, c.copies);
        const report::PdfProgress progress = window.progress();
        QProgressDialog *dialog = shownProgress();
        ASSERT_NE(dialog, nullptr);
        EXPECT_TRUE(progress(1));
        EXPECT_EQ(dialog->labelText(),
                  QStringLiteral("Gerando o arquivo PDF: 1 páginas gravadas."));
        EXPECT_EQ(dialog->maximum(), 0) << "a busy bar";
        report.pageCount();
        EXPECT_TRUE(progress(4));
        EXPECT_EQ(dialog->labelText(), c.known);
        EXPECT_EQ(dialog->maximum(), c.total);
        EXPECT_EQ(dialog->value(), 4);
        dialog->cancel();
        EXPECT_FALSE(progress(5));
    }
}

} // namespace
