#include "HostProcess.h"
#include "PdfTools.h"
#include "RawDb.h"
#include "TestSupport.h"
#include "hostdb/SampleData.h"

#include <QDir>
#include <QHash>
#include <QImage>
#include <QRegularExpression>
#include <algorithm>
#include <climits>

// The report window, its preview and the inconsistency listing used with the keyboard, the
// mouse and its wheel, as a user does: the real library in quela-host under Xvfb, read through
// the widget probe.
namespace {

using namespace hostprocess;

const QString kReport = QStringLiteral("^Relat.*Invent");
const QString kPreview = QStringLiteral("^Visualiza");
const QString kListing = QStringLiteral("^Inconsist");

class WindowComforts : public ProbedHost
{
protected:
    void SetUp() override
    {
        ProbedHost::SetUp();
        if (!IsSkipped())
            m_db = sampleDatabase({200, 2000});
    }

    ProcessResult walk(const QStringList &steps)
    {
        const ProcessResult run = runProbed({QStringLiteral("--db"), m_db}, steps);
        EXPECT_TRUE(run.output.contains(QStringLiteral("e2e: host exit 0")))
            << run.output.toStdString();
        return run;
    }

    QString dump(const QString &name) const { return QStringLiteral("texts:") + textsFile(name); }

    QString m_db;
};

// The inventory field takes digits and Backspace only: Ctrl+A, Ctrl+C, Ctrl+V and Ctrl+X, real
// keys on a real display, select, copy, paste and cut nothing.
TEST_F(WindowComforts, InventoryFieldRefusesTheClipboardKeys)
{
    walk({QStringLiteral("wait:") + kReport, QStringLiteral("click:60,91"),
          QStringLiteral("type:12x"), QStringLiteral("key:ctrl+a"), dump("selected"),
          QStringLiteral("key:ctrl+c End ctrl+v"), dump("pasted"),
          QStringLiteral("key:ctrl+a ctrl+x"), dump("cut"), kReport});
    const QString field = QStringLiteral("edtInventario");
    EXPECT_EQ(textOf(texts("selected"), field), QStringLiteral("12"));
    EXPECT_EQ(textOf(texts("selected"), field, QStringLiteral("selected")), QString());
    EXPECT_EQ(textOf(texts("pasted"), field), QStringLiteral("12"));
    EXPECT_EQ(textOf(texts("cut"), field), QStringLiteral("12"));
}

// The page number the status line shows, and the page count.
std::pair<int, int> statusPages(const QList<ProbedText> &dump)
{
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("^P.gina (\\d+) de (\\d+)$"))
            .match(textOf(dump, QStringLiteral("L_Status")));
    return m.hasMatch() ? std::pair{m.captured(1).toInt(), m.captured(2).toInt()} : std::pair{0, 0};
}

// The wheel turns pages at a page's end, Ctrl+A in the page field lets a number replace the
// page, the field shows the page actually shown after a number past the end, and in a narrow
// window nothing of the tool bar lies over anything else.
TEST_F(WindowComforts, PreviewPagesWithTheWheelAndThePageField)
{
    const QString wheel = QStringLiteral("wheel:400,400,");
    walk({QStringLiteral("wait:") + kReport,
          QStringLiteral("click:60,91"),
          QStringLiteral("type:1"),
          QStringLiteral("key:Tab alt+v"),
          QStringLiteral("wait:") + kPreview,
          QStringLiteral("sleep:2"),
          wheel + QStringLiteral("1"),
          dump("inside"), // at the page width one notch scrolls inside the first page
          QStringLiteral("key:ctrl+z"),
          QStringLiteral("press:Down"), // whole page: every notch is a page end
          wheel + QStringLiteral("2"),
          dump("forward"),
          wheel + QStringLiteral("-1"),
          dump("back"),
          QStringLiteral("key:ctrl+a"),
          QStringLiteral("type:5"),
          QStringLiteral("key:Return"),
          dump("typed"),
          QStringLiteral("key:ctrl+a"),
          QStringLiteral("type:99"),
          QStringLiteral("key:Return"),
          dump("past"),
          QStringLiteral("resize:500,600"),
          dump("narrow"),
          kPreview,
          kReport});
    const QString field = QStringLiteral("NumEdit1");
    const struct
    {
        const char *dump;
        int page;
    } steps[] = {{"inside", 1}, {"forward", 3}, {"back", 2}, {"typed", 5}};
    for (const auto &step : steps) {
        SCOPED_TRACE(step.dump);
        const QList<ProbedText> shown = texts(QString::fromLatin1(step.dump));
        EXPECT_EQ(textOf(shown, field), QString::number(step.page));
        EXPECT_EQ(statusPages(shown).first, step.page);
    }
    const QList<ProbedText> past = texts(QStringLiteral("past"));
    const auto [page, count] = statusPages(past);
    EXPECT_GT(count, 5);
    EXPECT_EQ(page, count);
    EXPECT_EQ(textOf(past, field), QString::number(count)) << "the page shown, not the one typed";

    const QList<ProbedText> narrow = texts(QStringLiteral("narrow"));
    const QRect window = placeOf(narrow, QStringLiteral("F_Preview"));
    ASSERT_EQ(window.width(), 500);
    const QStringList controls{"B_Sair",       "B_Imprime",    "B_Localiza",
                               "SpeedButton3", "SpeedButton4", "NumEdit1",
                               "SpeedButton5", "SpeedButton6", "AdrockComboBox1"};
    for (int a = 0; a < controls.size(); ++a) {
        const QRect place = placeOf(narrow, controls[a]);
        EXPECT_TRUE(window.contains(place)) << controls[a].toStdString();
        for (int b = a + 1; b < controls.size(); ++b)
            EXPECT_FALSE(place.intersects(placeOf(narrow, controls[b])))
                << controls[a].toStdString() << " over " << controls[b].toStdString();
    }
}

// The listing shows the whole description of the current row under the grid, and as the hint
// of a description cell; the grid's column is cut at 250 characters.
TEST_F(WindowComforts, ListingShowsTheWholeDescription)
{
    const QString whole = QStringLiteral("Período contábil fechado. ").repeated(12).trimmed();
    walk({QStringLiteral("wait:") + kReport, QStringLiteral("click:60,91"),
          QStringLiteral("type:6"), QStringLiteral("key:Tab alt+v"),
          QStringLiteral("wait:") + kListing, dump("first"), QStringLiteral("key:Down Down"),
          dump("third"), QStringLiteral("move:600,80"), QStringLiteral("sleep:2"), dump("hint"),
          kListing, kReport});
    const QString memo = QStringLiteral("Memo_Descricao");
    EXPECT_EQ(textOf(texts(QStringLiteral("first")), memo), whole);
    const QString third = textOf(texts(QStringLiteral("third")), memo);
    EXPECT_FALSE(third.isEmpty());
    EXPECT_NE(third, whole);
    EXPECT_EQ(textOf(texts(QStringLiteral("hint")), QStringLiteral("qtooltip_label")), whole);
}

// Printing to a file from the report window, as a user does with no system printer: the print
// dialog proposes the report's file in the documents folder and Return prints it. The progress
// window shows the pages written with a busy bar while the page count is unknown, then the
// pages written of the file's page count with a bar that fills to match.
TEST_F(WindowComforts, PrintingToAFileCountsThePagesAgainstTheTotal)
{
    // Enough pages that writing them keeps the progress window on screen a while after its
    // minimum duration, also on a fast machine (about 7,900 pages, written in about 2 s here).
    const QString db = testsupport::tempDir() + QStringLiteral("/big.db");
    hostdb::createSampleDatabase(db, QStringLiteral("segredo"), {150000, 2000});
    const QString home = testsupport::tempDir();
    ASSERT_TRUE(QDir(home).mkdir(QStringLiteral("Documents")));
    QProcessEnvironment env;
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
    const QString file = home + QStringLiteral("/Documents/Report.pdf");
    // The file is there only once it is whole; the window is closed after the progress window.
    const QString whole =
        QStringLiteral("run:for i in $(seq 600); do [ -e '%1' ] && break; sleep 0.1; done")
            .arg(file);
    const ProcessResult run = runProbed(
        {QStringLiteral("--db"), db},
        {QStringLiteral("wait:") + kReport, QStringLiteral("click:60,91"), QStringLiteral("type:1"),
         QStringLiteral("key:Tab alt+i"), QStringLiteral("wait:^(Imprimir|Print)$"),
         QStringLiteral("key:Return"), whole, QStringLiteral("gone:^Gerando PDF$"), kReport},
        env);
    ASSERT_TRUE(run.output.contains(QStringLiteral("e2e: host exit 0")))
        << run.output.toStdString();

    EXPECT_EQ(testsupport::pdfProblems(file).join(u'\n'), QString());
    const int pages = testsupport::pdfPages(file);
    ASSERT_GT(pages, 500);

    static const QRegularExpression busy(
        QStringLiteral("^Gerando o arquivo PDF: (\\d+) páginas gravadas\\.\t0 0 \\d+$"));
    static const QRegularExpression counted(QStringLiteral(
        "^Gerando o arquivo PDF: (\\d+) de (\\d+) páginas gravadas\\.\t0 (\\d+) (\\d+)$"));
    const QStringList states = progressStates();
    int busyStates = 0;
    int countedStates = 0;
    int written = 0;
    for (const QString &state : states) {
        SCOPED_TRACE(state.toStdString());
        if (const QRegularExpressionMatch m = busy.match(state); m.hasMatch()) {
            EXPECT_EQ(countedStates, 0) << "busy again after the count was known";
            EXPECT_GE(m.captured(1).toInt(), written);
            written = m.captured(1).toInt();
            ++busyStates;
        } else if (const QRegularExpressionMatch m = counted.match(state); m.hasMatch()) {
            EXPECT_EQ(m.captured(2).toInt(), pages);
            EXPECT_GE(m.captured(1).toInt(), written);
            written = m.captured(1).toInt();
            // The bar is set just after the label, so a state may show it still busy or behind.
            const int maximum = m.captured(3).toInt();
            EXPECT_TRUE(maximum == 0 || maximum == pages);
            if (maximum == pages && m.captured(4).toInt() == written)
                ++countedStates;
        } else {
            ADD_FAILURE() << "unexpected state";
        }
    }
    EXPECT_GT(busyStates, 0) << states.join(u'\n').toStdString();
    EXPECT_GT(countedStates, 0) << states.join(u'\n').toStdString();
    EXPECT_EQ(written, pages);
}

// The place of the window the walk printed before its screenshot.
QPoint windowPlace(const QString &output)
{
    const QRegularExpressionMatch at =
        QRegularExpression(QStringLiteral("e2e: window at (\\d+),(\\d+)")).match(output);
    return at.hasMatch() ? QPoint(at.captured(1).toInt(), at.captured(2).toInt()) : QPoint();
}

// How many rows of the first letter's first stroke are dark, against the height of the text:
// the text is the first column title on the screen, between the two rules that frame the
// titles, searched in a strip of the page's left part (window coordinates).
std::pair<int, int> firstStrokeAndTextHeight(const QImage &image, const QRect &strip)
{
    const auto dark = [&](int x, int y, int level) { return qGray(image.pixel(x, y)) < level; };
    QList<int> rules; // rows where the whole strip is ink: a rule crosses it
    for (int y = strip.top(); y <= strip.bottom(); ++y) {
        bool across = true;
        for (int x = strip.left(); x <= strip.right() && across; ++x)
            across = dark(x, y, 250);
        if (across)
            rules.append(y);
    }
    for (int r = 1; r < rules.size(); ++r) {
        const QRect text(QPoint(strip.left(), rules[r - 1] + 1),
                         QPoint(strip.right(), rules[r] - 1));
        int left = INT_MAX;
        int top = INT_MAX;
        int bottom = -1;
        for (int y = text.top(); y <= text.bottom(); ++y) {
            for (int x = text.left(); x <= text.right(); ++x) {
                if (dark(x, y, 240)) {
                    left = std::min(left, x);
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
            }
        }
        if (bottom < 0)
            continue;
        // The stroke may fall between two pixel columns, half dark in each.
        int stroke = 0;
        for (int y = top; y <= bottom; ++y)
            stroke += dark(left, y, 128) || dark(left + 1, y, 128);
        return {stroke, bottom - top + 1};
    }
    return {0, 0};
}

// At the preview's default zoom, the page width, the first column title, "Produto", keeps its
// first letter whole: on screen its glyphs come out a little wider than on paper, and the title
// fits its box on paper.
TEST_F(WindowComforts, PreviewShowsTheFirstColumnTitleWhole)
{
    const QString shot = testsupport::tempDir() + QStringLiteral("/preview.png");
    const ProcessResult run = walk(
        {QStringLiteral("wait:") + kReport, QStringLiteral("click:60,91"), QStringLiteral("type:1"),
         QStringLiteral("key:Tab alt+v"), QStringLiteral("wait:") + kPreview,
         QStringLiteral("sleep:2"), QStringLiteral("shot:") + shot, kPreview, kReport});
    const QPoint window = windowPlace(run.output);
    ASSERT_FALSE(window.isNull()) << run.output.toStdString();
    // Right of the page's left margin, left of the second title, across the page header.
    const auto [stroke, height] =
        firstStrokeAndTextHeight(QImage(shot), QRect(window + QPoint(52, 180), QSize(38, 120)));
    ASSERT_GT(height, 4) << "no column title found";
    EXPECT_GE(stroke * 4, height * 3)
        << "the first letter's stroke: " << stroke << " rows of a text " << height << " high";
}

} // namespace

namespace {

// The report window and its preview in Spanish and English, and the listing with a whole
// description, cut from the screen of the real library's walk and written to the folder
// SUMARIO_SCREENSHOT_DIR names (docs/screenshots); skipped without it.
TEST_F(WindowComforts, WritesScreenshotsInEachLanguage)
{
    const QString folder = qEnvironmentVariable("SUMARIO_SCREENSHOT_DIR");
    if (folder.isEmpty())
        GTEST_SKIP() << "SUMARIO_SCREENSHOT_DIR not set";
    QDir().mkpath(folder);
    const QString screen = testsupport::tempDir() + QStringLiteral("/screen.png");
    // Cuts the window the walk printed the place of from the screen it saved.
    auto save = [&](const ProcessResult &run, int shot, const QString &file) {
        const QString from = screen + QString::number(shot) + QStringLiteral(".png");
        EXPECT_TRUE(saveWindowShot(run, shot, from, folder + u'/' + file))
            << file.toStdString() << "\n"
            << run.output.toStdString();
    };
    for (const char *language : {"2", "3"}) {
        const QString suffix =
            QString::fromLatin1(language) == u"2" ? QStringLiteral("_es") : QStringLiteral("_en");
        const ProcessResult run = runProbed(
            {QStringLiteral("--db"), m_db, QStringLiteral("--language"),
             QString::fromLatin1(language)},
            {QStringLiteral("wait:") + kReport, QStringLiteral("click:60,91"),
             QStringLiteral("type:1"), QStringLiteral("key:Tab"), QStringLiteral("sleep:1"),
             QStringLiteral("shot:") + screen + QStringLiteral("0.png"),
             QStringLiteral("key:alt+v"), QStringLiteral("wait:^(Visualiza|Preview)"),
             QStringLiteral("sleep:2"), QStringLiteral("shot:") + screen + QStringLiteral("1.png"),
             QStringLiteral("^(Visualiza|Preview)"), kReport});
        save(run, 0, QStringLiteral("report_window") + suffix + QStringLiteral(".png"));
        save(run, 1, QStringLiteral("preview") + suffix + QStringLiteral(".png"));
    }
    const ProcessResult run =
        walk({QStringLiteral("wait:") + kReport, QStringLiteral("click:60,91"),
              QStringLiteral("type:6"), QStringLiteral("key:Tab alt+v"),
              QStringLiteral("wait:") + kListing, QStringLiteral("sleep:1"),
              QStringLiteral("shot:") + screen + QStringLiteral("0.png"), kListing, kReport});
    save(run, 0, QStringLiteral("inconsistency_listing_description.png"));
}

// The rows a lookup's grid shows: each row's cells under the grid's column titles.
QList<QHash<QString, QString>> gridRows(const QList<ProbedText> &dump)
{
    QStringList headers;
    QList<QHash<QString, QString>> rows;
    for (const ProbedText &t : dump) {
        if (t.object != u"DBGrid1")
            continue;
        if (t.kind == u"header") {
            headers << t.text;
        } else if (t.kind == u"row") {
            const QStringList cells = t.text.split(u'\t');
            QHash<QString, QString> row;
            for (qsizetype c = 0; c < headers.size(); ++c)
                row.insert(headers[c], cells.value(c));
            rows << row;
        }
    }
    return rows;
}

// The inventory lookup (F3) searched on its date, as the date reads in the list: the sample's
// inventories are of 01/03, 15/03, 02/04, 02/05, 10/02, 15/04 and 22/04/2024 (codes 1 to 7).
// "Contendo" 04 lists those of April, "Iniciado" 15 those of the 15th, and "=" 15/04/2024 finds
// the one inventory, which the lookup takes into the report window.
TEST_F(WindowComforts, LookUpFindsInventoriesByTheirDateAsItReads)
{
    const QString search = QStringLiteral("^Pesquisa");
    // From the word, Shift+Tab reaches the operators: Iniciado, Finalizado, Contendo, =, ...
    const ProcessResult run = walk(
        {QStringLiteral("wait:") + kReport, QStringLiteral("click:60,91"), QStringLiteral("key:F3"),
         QStringLiteral("wait:") + search, QStringLiteral("key:shift+Tab Down Down Tab"),
         QStringLiteral("type:04"), QStringLiteral("key:Return"), dump("contains"),
         QStringLiteral("key:shift+Tab Up Up Tab ctrl+a"), QStringLiteral("type:15"),
         QStringLiteral("key:Return"), dump("starts"),
         QStringLiteral("key:shift+Tab Down Down Down Tab ctrl+a"),
         QStringLiteral("type:15/04/2024"), QStringLiteral("key:Return"),
         QStringLiteral("gone:") + search, dump("chosen"), kReport});
    const struct
    {
        const char *dump;
        const char *operation;
        QStringList inventories;
        QRegularExpression date;
    } searches[] = {
        {"contains",
         "Contendo",
         {"3", "6", "7"},
         QRegularExpression(QStringLiteral("^\\d\\d/04/2024$"))},
        {"starts", "Iniciado", {"2", "6"}, QRegularExpression(QStringLiteral("^15/\\d\\d/2024$"))},
    };
    for (const auto &s : searches) {
        SCOPED_TRACE(s.dump);
        const QList<ProbedText> dump = texts(QString::fromLatin1(s.dump));
        EXPECT_EQ(textOf(dump, QStringLiteral("ComboBox1"), QStringLiteral("current")),
                  QStringLiteral("Data"));
        EXPECT_EQ(textOf(dump, QStringLiteral("ComboBox2"), QStringLiteral("current")),
                  QLatin1String(s.operation));
        QStringList found;
        for (const QHash<QString, QString> &row : gridRows(dump)) {
            found << row.value(QStringLiteral("Código Inventário"));
            EXPECT_TRUE(s.date.match(row.value(QStringLiteral("Data"))).hasMatch())
                << row.value(QStringLiteral("Data")).toStdString();
        }
        found.sort();
        EXPECT_EQ(found, s.inventories) << run.output.toStdString();
    }
    const QList<ProbedText> chosen = texts(QStringLiteral("chosen"));
    EXPECT_EQ(textOf(chosen, QStringLiteral("edtInventario")), QStringLiteral("6"));
    EXPECT_EQ(textOf(chosen, QStringLiteral("lblData")), QStringLiteral("15/04/2024"));
}

// Numbers too large for their columns show as ### on the screen as on paper; the preview's
// status line says how many there are: as many as the batch PDF of the same report prints.
TEST_F(WindowComforts, PreviewCountsTheNumbersThatDoNotFit)
{
    {
        RawDb raw(m_db);
        raw.exec(QStringLiteral("UPDATE QUELA_PCP__LOTE_ENTRADA_DTBASE SET PESO = 1e12"));
        raw.exec(QStringLiteral("UPDATE QUELA_PCP__SALDO_ANTERIOR SET PESO_ESTOQUE = 1e12"));
    }
    const QString pdf = testsupport::tempDir() + QStringLiteral("/sumario.pdf");
    const ProcessResult batch = runProcess(
        hostPath(), {"--db", m_db, "--pdf", pdf, "--inventory", "1", "--basis", "0"}, offscreen());
    ASSERT_EQ(batch.exitCode, 0) << batch.output.toStdString();
    const int printed = int(testsupport::pdfText(pdf).count(QStringLiteral("###")));
    ASSERT_GT(printed, 0);

    walk({QStringLiteral("wait:") + kReport, QStringLiteral("click:60,91"),
          QStringLiteral("type:1"), QStringLiteral("click:60,188"), QStringLiteral("key:alt+v"),
          QStringLiteral("wait:") + kPreview, QStringLiteral("sleep:5"), dump("status"), kPreview,
          kReport});
    const QString status = textOf(texts(QStringLiteral("status")), QStringLiteral("L_Status"));
    EXPECT_TRUE(
        status.endsWith(QStringLiteral("Números que não cabem na coluna (###): %1").arg(printed)))
        << status.toStdString();
}

} // namespace
