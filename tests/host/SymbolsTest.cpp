#include "HostProcess.h"
#include "PdfTools.h"
#include "RawDb.h"
#include "TestSupport.h"

#include <QFileInfo>

// Descriptions as people type them, emoji and all, printed by the real library in batch mode
// and read back by the PDF readers.
namespace {

using namespace hostprocess;

// A product of inventory 1 described with emoji prints them: the text reads back whole, the
// emoji come from a font embedded as a subset of the few glyphs used, and the file is sound.
TEST(Symbols, EmojiInADescriptionPrintAndReadBack)
{
    const QString db = sampleDatabase();
    const QString folder = testsupport::tempDir();
    const QString plain = folder + QStringLiteral("/plain.pdf");
    const QString withEmoji = folder + QStringLiteral("/emoji.pdf");
    const QStringList batch = {"--db", db, "--inventory", "1", "--pdf"};
    const ProcessResult before = runProcess(hostPath(), batch + QStringList{plain}, offscreen());
    ASSERT_EQ(before.exitCode, 0) << before.output.toStdString();

    const QString description = QStringLiteral("Picanha \U0001F404\U0001F969");
    {
        RawDb raw(db);
        raw.exec(QStringLiteral("UPDATE QUELA_VEN__PRODUTO SET DESCRICAO = '%1' "
                                "WHERE SEQUENCIAL_PRODUTO = (SELECT MIN(SEQUENCIAL_PRODUTO) "
                                "FROM QUELA_PCP__INVENTARIO_PRODUTO WHERE ID_INVENTARIO = 1)")
                     .arg(description));
    }
    const ProcessResult run = runProcess(hostPath(), batch + QStringList{withEmoji}, offscreen());
    ASSERT_EQ(run.exitCode, 0) << run.output.toStdString();

    EXPECT_EQ(testsupport::pdfProblems(withEmoji), QStringList());
    const QString text = testsupport::pdfText(withEmoji);
    EXPECT_TRUE(text.contains(description)) << text.toStdString();
    const QString fonts = testsupport::runTool(QStringLiteral("pdffonts"), {withEmoji}).output;
    EXPECT_TRUE(fonts.contains(QStringLiteral("+Symbola "))) << fonts.toStdString();
    // The whole font is over 3 MB; its two glyphs take a few kilobytes.
    EXPECT_LT(QFileInfo(withEmoji).size() - QFileInfo(plain).size(), 20 * 1024);
}

} // namespace
