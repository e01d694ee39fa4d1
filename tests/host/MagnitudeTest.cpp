/*
 * Overwrites weights, balances and costs in a sample database with one extreme value each, then
 * compares three outputs computed from it. The text of `hostdb summary`, parsed by parseSummary,
 * is the expected result. The PDF is checked by position: pdfWords gives the words with their
 * boxes, layoutBoxes the columns they belong to, and wordIn joins the two for expectPrinted. The
 * spreadsheet is checked by column heading and product code. The comparisons work on decimal texts
 * where they can, so that the test adds no floating-point error of its own.
 */
#include "HostProcess.h"
#include "PdfTools.h"
#include "RawDb.h"
#include "TestSupport.h"
#include "WorkbookReader.h"
#include "base/FormatSettings.h"
#include "report/DisplayFormat.h"
#include "report/Element.h"
#include "reports/inventory_summary/InventoryReportLayouts.h"

#include <QMap>
#include <QRegularExpression>
#include <map>

// The summary at a real plant's magnitudes, differentially: the batch PDF, read back by
// pdftotext, and the spreadsheet, read back by openpyxl, give every line and total exactly as
// the independent `hostdb summary` computes them, and no printed number reaches past its box.
namespace {

using namespace hostprocess;

constexpr double pointsPerMm = 72 / 25.4;

// Decimals of each value column in the summary's text and in the valued layout.
struct Column
{
    // Serves as the key of a Line, as the field name in the layout and as the upper-case heading
    // in the spreadsheet, so its spelling has to match all of them.
    const char *field;
    int summaryDecimals;
    // Differs from summaryDecimals only for the unit price, where the summary's four decimals have
    // to be rounded to two before comparing.
    int printedDecimals;
};
// The order is that of the summary's columns from left to right; parseSummary depends on it,
// because it assigns values by position.
const Column kColumns[] = {
    {"SALDO_ANTERIOR_KG", 3, 3},    {"SALDO_ANTERIOR_UN", 0, 0},
    {"CONTAGEM_KG", 3, 3},          {"CONTAGEM_UN", 0, 0},
    {"DIVERGENCIA_KG", 3, 3},       {"DIVERGENCIA_UN", 0, 0},
    {"VALOR_UNITARIO", 4, 2},       {"VALOR_TOTAL_ANTERIOR", 2, 2},
    {"VALOR_TOTAL_OONTAGEM", 2, 2}, {"VALOR_TOTAL_DIVERGENCIA", 2, 2},
};

using Line = QMap<QString, QString>; // field -> the summary's text of it

// The codes are kept as text, just as printed, so that words from the PDF can be looked up
// directly. The totals have no entry for VALOR_UNITARIO.
struct Summary
{
    std::map<QString, Line> lines; // by product code
    Line totals;
};

Summary parseSummary(const QString &output)
{
    Summary summary;
    for (const QString &text : output.split(u'\n')) {
        const QStringList tokens = text.simplified().split(u' ', Qt::SkipEmptyParts);
        const bool total = text.startsWith(QStringLiteral("Total:"));
        bool code = false;
        if (!tokens.isEmpty())
            tokens.first().toLongLong(&code);
        // A product line starts with a number and has at least 12 words: the code, the ten values
        // and one or more words between them. Headings and other text fail this and are skipped.
        if (!total && (!code || tokens.size() < 12))
            continue;
        Line line;
        // Values are taken from the right end, so it does not matter how many words stand between
        // the code and the first value.
        qsizetype at = tokens.size();
        for (auto c = std::rbegin(kColumns); c != std::rend(kColumns); ++c) {
            // The total line has no unit price. Skipping the column before a word is taken keeps
            // the remaining columns aligned.
            if (total && QLatin1String(c->field) == QLatin1String("VALOR_UNITARIO"))
                continue;
            line[QLatin1String(c->field)] = tokens[--at];
        }
        if (total)
            summary.totals = line;
        else
            summary.lines[tokens.first()] = line;
    }
    return summary;
}

// A decimal text rounded half away from zero to `decimals`.
QString rounded(const QString &text, int decimals)
{
    // Works on the digits alone, without a double, so a tie is decided by the decimal text itself.
    // For "19.995" to 2 decimals the digits are 19995; the dropped 5 rounds up, 1999 becomes 2000,
    // and the point goes back in to give "20.00".
    const bool negative = text.startsWith(u'-');
    const qsizetype point = text.indexOf(u'.');
    const int have = point < 0 ? 0 : int(text.size() - point - 1);
    // A text with too few decimals is returned as it is, not padded with zeros.
    if (have <= decimals)
        return text;
    QString digits = text.mid(negative ? 1 : 0);
    digits.remove(u'.');
    // The first digit to be dropped decides alone; those after it cannot change the result.
    const bool up = digits[digits.size() - (have - decimals)] >= u'5';
    digits.chop(have - decimals);
    // Adds one from the last kept digit leftwards for as long as a 9 turns into 0. It is skipped
    // altogether when nothing is rounded up.
    for (qsizetype i = digits.size() - 1; up; --i) {
        // Every kept digit was a 9: "9.995" leaves 999, which turns into 000 and needs a leading 1
        // to become "10.00".
        if (i < 0) {
            digits.prepend(u'1');
            break;
        }
        const bool carry = digits[i] == u'9';
        digits[i] = carry ? u'0' : QChar(digits[i].unicode() + 1);
        if (!carry)
            break;
    }
    if (decimals > 0)
        digits.insert(digits.size() - decimals, u'.');
    return (negative ? QStringLiteral("-") : QString()) + digits;
}

// A printed number as a decimal text, whatever the separators: the character before the last
// `decimals` digits is the decimal separator, any other is a thousands separator.
QString plain(const QString &printed, int decimals)
{
    // With 2 decimals, "1.234.567,89" and "1,234,567.89" both become "1234567.89". A number
    // printed with another count of decimals gets its point in the wrong place, so the comparison
    // still catches it.
    QString digits;
    for (QChar c : printed) {
        if (c.isDigit() || c == u'-')
            digits += c;
    }
    if (decimals > 0)
        digits.insert(digits.size() - decimals, u'.');
    return digits;
}

// Vertical positions grow downwards from the top of the page, so box.bottom() is the lower edge of
// the word.
struct Word
{
    QRectF box; // points
    QString text;
};

// Returns one list of words per page, in pdftotext's order. Output without pages gives an empty
// result, which the test checks for.
std::vector<std::vector<Word>> pdfWords(const QString &pdf)
{
    const testsupport::ToolRun run =
        testsupport::runTool(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, "-"});
    std::vector<std::vector<Word>> pages;
    // One expression matches page starts and words alike, so a single pass keeps them in document
    // order and each word lands on the page opened last.
    static const QRegularExpression item(
        QStringLiteral("<page |<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" "
                       "yMax=\"([\\d.]+)\">([^<]*)</word>"));
    for (auto m = item.globalMatch(run.output); m.hasNext();) {
        const QRegularExpressionMatch w = m.next();
        if (w.captured(0) == QLatin1String("<page ")) {
            pages.emplace_back();
            continue;
        }
        const QPointF from(w.captured(1).toDouble(), w.captured(2).toDouble());
        const QPointF to(w.captured(3).toDouble(), w.captured(4).toDouble());
        pages.back().push_back({QRectF(from, to), w.captured(5)});
    }
    return pages;
}

// The boxes of the valued layout's numbers, in points from the paper's left edge.
struct Boxes
{
    std::pair<double, double> code;
    // Left and right edge by field name. Detail and total are kept apart because the same field
    // has a box of its own in each band.
    std::map<QString, std::pair<double, double>> detail, total;
};

Boxes layoutBoxes()
{
    // Nothing is put into the data sources: only the geometry of the layout is read, no report is
    // run.
    report::MemoryDataSource rows, labels;
    inventory_summary::InventoryReportLayouts layouts(rows, labels, {});
    report::Report &layout = layouts.ppReportValor;
    // Element boxes are measured from the left margin, the PDF's words from the edge of the paper,
    // so the margin has to be added.
    const double left = layout.margins().left;
    Boxes boxes;
    const auto span = [left](const report::Element &e) {
        return std::pair((left + e.box().left()) * pointsPerMm,
                         (left + e.box().right()) * pointsPerMm);
    };
    for (const auto &e : layout.detail().elements()) {
        if (const auto *text = dynamic_cast<const report::TextElement *>(e.get())) {
            if (text->fieldName() == QLatin1String("CODIGO_PRODUTO"))
                boxes.code = span(*text);
            else
                boxes.detail[text->fieldName()] = span(*text);
        }
    }
    for (const auto &e : layout.summary().elements()) {
        if (const auto *text = dynamic_cast<const report::TextElement *>(e.get()))
            boxes.total[text->fieldName()] = span(*text);
    }
    return boxes;
}

// The word of a line inside a column's box; null when there is none.
const Word *wordIn(const std::vector<Word> &words, std::pair<double, double> box, double yMax)
{
    for (const Word &w : words) {
        // Goes by the centre of the word, not its edges, so a number that sticks out of its column
        // is still found and expectPrinted can report it.
        const double centre = w.box.center().x();
        // The lower edges of words on one printed line may differ slightly, hence the 2.5 points
        // of tolerance. The pointer returned is valid only as long as the vector passed in.
        if (std::abs(w.box.bottom() - yMax) < 2.5 && centre > box.first && centre < box.second)
            return &w;
    }
    return nullptr;
}

// The values are texts because they are pasted into the SQL statements as literals, which also
// allows forms such as 1e15.
struct Magnitude
{
    const char *name;
    const char *weight;  // of every label read
    const char *balance; // of every previous balance row
    const char *cost;    // every product cost
    bool marks;          // some number is past the smallest size
};

class MagnitudeTest : public ::testing::TestWithParam<Magnitude>
{
protected:
    // One printed number against the summary's text of it: the same figure, inside its box;
    // or the overflow mark, named on standard error.
    void expectPrinted(const Word *word, std::pair<double, double> box, const Column &c,
                       const QString &summaryText, const QString &where)
    {
        SCOPED_TRACE((where + u' ' + QLatin1String(c.field)).toStdString());
        // A failed ASSERT leaves only this helper; the calling test goes on with the next column.
        ASSERT_NE(word, nullptr);
        // The 0.3 points absorb small differences in measured positions. The overflow mark must
        // fit into the box as well.
        EXPECT_GE(word->box.left(), box.first - 0.3) << word->text.toStdString();
        EXPECT_LE(word->box.right(), box.second + 0.3) << word->text.toStdString();
        if (word->text == report::TextElement::overflowMark()) {
            // A mark has no figure to compare, so the message naming its column is checked
            // instead.
            ++marks;
            // Named by the caption the page prints over the column.
            EXPECT_TRUE(errors.contains(
                QStringLiteral("coluna \"%1\": o número")
                    .arg(inventory_summary::InventoryReportLayouts::columnCaption(c.field))))
                << errors.toStdString();
            return;
        }
        EXPECT_EQ(plain(word->text, c.printedDecimals), rounded(summaryText, c.printedDecimals))
            << word->text.toStdString();
    }

    // Output of the PDF run; it has to be set before the first call of expectPrinted.
    QString errors;
    int marks = 0;
};

TEST_P(MagnitudeTest, PdfAndSpreadsheetGiveTheSummaryExactly)
{
    const Magnitude &m = GetParam();
    const QString db = sampleDatabase();
    {
        // The scope ends RawDb before another program opens the database.
        RawDb raw(db);
        raw.exec(
            QStringLiteral("UPDATE QUELA_PCP__LOTE_ENTRADA_DTBASE SET PESO = %1").arg(m.weight));
        raw.exec(QStringLiteral("UPDATE QUELA_PCP__SALDO_ANTERIOR SET PESO_ESTOQUE = %1")
                     .arg(m.balance));
        raw.exec(QStringLiteral("UPDATE QUELA_PCP__CUSTO_PRODUTO_HIST SET CUSTO = %1").arg(m.cost));
    }
    // Has to run after the updates, and with the same inventory and basis as the two host runs
    // below, or the figures are not comparable.
    const ProcessResult summaryRun =
        runProcess(testsupport::buildDir() + QStringLiteral("/hostdb"),
                   {"summary", db, "--inventory", "1", "--basis", "0"});
    ASSERT_EQ(summaryRun.exitCode, 0) << summaryRun.output.toStdString();
    const Summary summary = parseSummary(summaryRun.output);
    // Without this, a summary that could not be parsed would agree with a PDF in which no product
    // was found.
    ASSERT_FALSE(summary.lines.empty()) << summaryRun.output.toStdString();
    ASSERT_FALSE(summary.totals.isEmpty());

    const QString folder = testsupport::tempDir();
    const QString pdf = folder + QStringLiteral("/sumario.pdf");
    const ProcessResult pdfRun = runProcess(
        hostPath(), {"--db", db, "--pdf", pdf, "--inventory", "1", "--basis", "0"}, offscreen());
    ASSERT_EQ(pdfRun.exitCode, 0) << pdfRun.output.toStdString();
    errors = pdfRun.output;

    const Boxes boxes = layoutBoxes();
    const auto pages = pdfWords(pdf);
    ASSERT_FALSE(pages.empty());
    size_t linesSeen = 0;
    for (const auto &words : pages) {
        for (const Word &code : words) {
            const double centre = code.box.center().x();
            // Only a known product code standing in the code column starts a line; the same digits
            // elsewhere on the page are ignored.
            if (centre < boxes.code.first || centre > boxes.code.second ||
                !summary.lines.count(code.text))
                continue;
            ++linesSeen;
            const Line &line = summary.lines.at(code.text);
            for (const Column &c : kColumns) {
                const auto &box = boxes.detail.at(QLatin1String(c.field));
                expectPrinted(wordIn(words, box, code.box.bottom()), box, c,
                              line[QLatin1String(c.field)], code.text);
            }
        }
    }
    // A product left out of the PDF, or one printed twice, makes the counts differ.
    EXPECT_EQ(linesSeen, summary.lines.size());

    // The totals: the one line of numbers on the last page that is no product's.
    const std::vector<Word> &last = pages.back();
    const auto &weightBox = boxes.total.at(QStringLiteral("SALDO_ANTERIOR_KG"));
    // Accepts a number with any separators, or the mark ###, since a total too may be too wide for
    // its box.
    static const QRegularExpression number(QStringLiteral("^(-?[\\d.,]+|###)$"));
    std::vector<double> totalLines;
    for (const Word &w : last) {
        const double centre = w.box.center().x();
        // Product lines also have a number in this column, but with a code at the same height; the
        // totals have none.
        if (centre > weightBox.first && centre < weightBox.second &&
            number.match(w.text).hasMatch() && !wordIn(last, boxes.code, w.box.bottom()))
            totalLines.push_back(w.box.bottom());
    }
    ASSERT_EQ(totalLines.size(), 1u);
    for (const Column &c : kColumns) {
        if (QLatin1String(c.field) == QLatin1String("VALOR_UNITARIO"))
            continue;
        const auto &box = boxes.total.at(QLatin1String(c.field));
        expectPrinted(wordIn(last, box, totalLines[0]), box, c,
                      summary.totals[QLatin1String(c.field)], QStringLiteral("total"));
    }
    // Works both ways: the extreme cases must produce at least one mark, and the others none at
    // all.
    EXPECT_EQ(marks > 0, m.marks) << errors.toStdString();

    // The spreadsheet holds the unrounded values: rounded as the summary rounds, the same text.
    const QString xlsx = folder + QStringLiteral("/sumario.xlsx");
    const ProcessResult xlsxRun = runProcess(
        hostPath(), {"--db", db, "--xlsx", xlsx, "--inventory", "1", "--basis", "0"}, offscreen());
    ASSERT_EQ(xlsxRun.exitCode, 0) << xlsxRun.output.toStdString();
    const auto sheets = testsupport::readWorkbook(xlsx);
    ASSERT_FALSE(sheets.empty());
    const auto &rows = sheets[0].rows;
    // One heading row and one row per product; the totals are not in the sheet.
    ASSERT_EQ(rows.size(), summary.lines.size() + 1);
    QMap<QString, size_t> at;
    // Columns are found by heading, so their order in the sheet does not matter.
    for (size_t i = 0; i < rows[0].size(); ++i)
        at[rows[0][i].value.toString().toUpper()] = i;
    ASSERT_TRUE(at.contains(QStringLiteral("CODIGO_PRODUTO")));
    const QChar decimal = base::formatSettings().decimalSeparator;
    for (size_t r = 1; r < rows.size(); ++r) {
        // Going through an integer gives the code the same text whether the cell holds a number or
        // a text.
        const QString code =
            QString::number(rows[r][at[QStringLiteral("CODIGO_PRODUTO")]].value.toLongLong());
        ASSERT_TRUE(summary.lines.count(code)) << code.toStdString();
        const Line &line = summary.lines.at(code);
        for (const Column &c : kColumns) {
            SCOPED_TRACE((code + u' ' + QLatin1String(c.field)).toStdString());
            ASSERT_TRUE(at.contains(QLatin1String(c.field)));
            const testsupport::ReadCell &cell = rows[r][at[QLatin1String(c.field)]];
            const double value = cell.value.toDouble();
            // A whole number past 2^53 is kept whole as text; any other number is a number.
            if (cell.type == QLatin1String("str"))
                EXPECT_GT(std::abs(value), 9007199254740992.0)
                    << cell.value.toString().toStdString();
            else
                EXPECT_TRUE(cell.type == QLatin1String("float") ||
                            cell.type == QLatin1String("int"))
                    << cell.type.toStdString();
            const QString &expected = line[QLatin1String(c.field)];
            // The allowance grows with the value: at 2e15 the two may differ by 2.
            if (std::abs(value) >= 1e15) {
                // The file stores 16 significant digits: beyond them the figures may part.
                EXPECT_NEAR(value, expected.toDouble(), std::abs(value) * 1e-15);
                continue;
            }
            // Gives "0.000" for three decimals and "0" for none, the same form as the summary's
            // text.
            const QString pattern = c.summaryDecimals > 0
                                        ? QStringLiteral("0.") + QString(c.summaryDecimals, u'0')
                                        : QStringLiteral("0");
            QString text = report::DisplayFormat(pattern).formatNumber(value);
            text.replace(decimal, u'.');
            if (text == u'-' + expected)
                text.remove(0, 1); // the summary writes no "-0"
            EXPECT_EQ(text, expected);
        }
    }
}

// The "half way" values end in a 5 just past the decimals printed: 2.0005 at three, 1.125 at two.
// The last three cases are those in which numbers no longer fit their boxes.
const Magnitude kMagnitudes[] = {
    {"ordinary", "19.75", "40.5", "31.1234", false},
    {"a large plant", "1539278.89", "1500000.5", "31.5", false},
    {"a label of a billion kg", "1e9", "2", "1", false},
    {"negative", "-2500000.125", "-1000.5", "-7.25", false},
    {"half way", "2.0005", "0.125", "1.125", false},
    {"zero", "0", "0", "0", false},
    {"a trillion", "1e12", "1e12", "31", true},
    {"a quadrillion", "1e15", "1e15", "1", true},
    {"unit cost 1e300", "1.5", "1", "1e300", true},
};

INSTANTIATE_TEST_SUITE_P(Magnitudes, MagnitudeTest, ::testing::ValuesIn(kMagnitudes),
                         [](const auto &info) {
                             // GoogleTest allows only letters, digits and underscores in these
                             // names, so "a large plant" becomes "a_large_plant". The names must
                             // still differ from one another after the replacement.
                             QString name = QString::fromLatin1(info.param.name);
                             name.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9]")),
                                          QStringLiteral("_"));
                             return name.toStdString();
                         });

} // namespace
