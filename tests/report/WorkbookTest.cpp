/*
 * Checks the workbook writer by saving a book to a temporary folder and reading the file back,
 * usually with readWorkbook and once straight from the zipped XML. The first tests pin how a value
 * is stored: its type, its number format and the cases that fall back to text. The later ones
 * cover what lives on between saves of one Workbook and what a failed save leaves on disk.
 */
#include "PdfTools.h"
#include "TestSupport.h"
#include "WorkbookReader.h"

#include "report/ReportError.h"
#include "report/Workbook.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <gtest/gtest.h>
#include <limits>

namespace {

using testsupport::ReadCell;

// Each kind of cell as a spreadsheet reader gets it back: numbers as numbers, dates as dates
// with a date format, the values spreadsheets cannot hold as text.
TEST(Workbook, cellsReadBackWithTheirTypes)
{
    // One row of the table below: what to write and what the reader must return for it. The type
    // is the Python type name the reader reports, so an empty cell is NoneType with a null
    // QVariant.
    struct Case
    {
        const char *name;
        std::function<void(report::Worksheet &, int row)> write;
        const char *type;
        QVariant value;
        const char *format;
    };
    // The position in this table is also the row in the sheet, so a write must use the row it is
    // given. 9007199254740993 is 2^53 + 1, which a double would round to 9007199254740992; text
    // keeps the last digit. Spreadsheet day counts include a 29 February 1900 that never existed,
    // so 2 January 1900 is day 2, while counting back from a modern date would give 3.
    const Case cases[] = {
        {"text with accents", [](auto &s, int r) { s.writeText(0, r, "Câmara Fria Ção"); }, "str",
         QStringLiteral("Câmara Fria Ção"), "General"},
        {"empty text is an empty cell", [](auto &s, int r) { s.writeText(0, r, ""); }, "NoneType",
         QVariant(), "General"},
        {"number", [](auto &s, int r) { s.writeNumber(0, r, 1234.567); }, "float", 1234.567,
         "General"},
        {"negative number", [](auto &s, int r) { s.writeNumber(0, r, -0.5); }, "float", -0.5,
         "General"},
        {"integer", [](auto &s, int r) { s.writeInteger(0, r, 2147483647); }, "int", 2147483647,
         "General"},
        {"integer past double precision stays whole",
         [](auto &s, int r) { s.writeInteger(0, r, 9007199254740993LL); }, "str",
         QStringLiteral("9007199254740993"), "General"},
        {"not a number",
         [](auto &s, int r) { s.writeNumber(0, r, std::numeric_limits<double>::quiet_NaN()); },
         "str", QStringLiteral("nan"), "General"},
        {"date",
         [](auto &s, int r) { s.writeDateTime(0, r, QDateTime(QDate(2024, 2, 29), QTime(0, 0))); },
         "datetime", QStringLiteral("2024-02-29T00:00:00"), "dd/mm/yyyy"},
        {"date and time",
         [](auto &s, int r) {
             // 16:45:30 is second 60330 of 86400, about 0.698 of a day, and has to come back to
             // the exact second. The time part is also what brings hours into the format, as the
             // midnight case above gets the date alone.
             s.writeDateTime(0, r, QDateTime(QDate(2024, 3, 15), QTime(16, 45, 30)));
         },
         "datetime", QStringLiteral("2024-03-15T16:45:30"), "dd/mm/yyyy hh:mm:ss"},
        {"date before the spreadsheet's leap day",
         [](auto &s, int r) { s.writeDateTime(0, r, QDateTime(QDate(1900, 1, 2), QTime(0, 0))); },
         "datetime", QStringLiteral("1900-01-02T00:00:00"), "dd/mm/yyyy"},
        // Day 0, which readers take for a bare time of day.
        {"no date is the day count 0", [](auto &s, int r) { s.writeDateTime(0, r, QDateTime()); },
         "time", QStringLiteral("00:00:00"), "dd/mm/yyyy"},
        {"date before 1900 as text",
         [](auto &s, int r) { s.writeDateTime(0, r, QDateTime(QDate(1850, 5, 1), QTime(0, 0))); },
         "str", QStringLiteral("01/05/1850 00:00:00"), "General"},
    };
    report::Workbook book;
    int row = 0;
    for (const Case &c : cases)
        c.write(book.sheet(0), row++);
    const QString file = testsupport::tempDir() + QStringLiteral("/tipos.xlsx");
    book.save(file);

    const auto sheets = testsupport::readWorkbook(file);
    ASSERT_EQ(sheets.size(), 1u);
    // The second case writes an empty cell, and its row must still be there or the cases after it
    // would be compared with the wrong rows.
    ASSERT_EQ(sheets[0].rows.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].name);
        const ReadCell &cell = sheets[0].rows[i][0];
        EXPECT_EQ(cell.type, QString::fromLatin1(cases[i].type));
        EXPECT_EQ(cell.value, cases[i].value) << cell.value.toString().toStdString();
        EXPECT_EQ(cell.format, QString::fromLatin1(cases[i].format));
    }
}

// A zero that arrives negative (a difference that cancels out) is stored as 0, not "-0",
// which spreadsheets show as it stands.
TEST(Workbook, zeroIsNeverStoredAsMinusZero)
{
    report::Workbook book;
    book.sheet(0).writeNumber(0, 0, -0.0);
    const QString file = testsupport::tempDir() + QStringLiteral("/zero.xlsx");
    book.save(file);
    // 0.0 and -0.0 compare equal as doubles, so reading the cell back as a number could not tell
    // them apart. The sheet's XML is looked at instead.
    const testsupport::ToolRun sheet = testsupport::runTool(
        QStringLiteral("/usr/bin/python3"),
        {QStringLiteral("-c"),
         QStringLiteral("import sys, zipfile; "
                        "print(zipfile.ZipFile(sys.argv[1]).read('xl/worksheets/sheet1.xml'))"),
         file});
    // This also proves that the tool ran, without which the next check would pass on empty output.
    EXPECT_TRUE(sheet.output.contains(QStringLiteral("<v>0</v>"))) << sheet.output.toStdString();
    EXPECT_FALSE(sheet.output.contains(QStringLiteral("<v>-0</v>")));
}

// The workbook stays in memory between saves: sheets keep their names, a new sheet takes the
// first free default name, a cleared sheet saves empty, widths are kept per column.
TEST(Workbook, sheetsNamesAndWidthsSurviveBetweenSaves)
{
    report::Workbook book;
    EXPECT_EQ(book.sheet(0).name(), QStringLiteral("Sheet1"));
    // Column first, then row: the text lands in column B of the third row, which is rows[2][1]
    // below.
    book.sheet(0).writeText(1, 2, QStringLiteral("x"));
    book.sheet(0).setColumnWidth(1, 20);
    EXPECT_EQ(book.sheet(0).columnWidth(0), report::Worksheet::kDefaultColumnWidth);
    EXPECT_EQ(book.sheet(0).columnWidth(1), 20);
    book.sheet(0).setName(QStringLiteral("Relatório"));
    // Sheet1 is free again after the rename, yet the numbering does not go back to it.
    EXPECT_EQ(book.addSheet().name(), QStringLiteral("Sheet2"));
    book.sheet(1).setName(QStringLiteral("Sheet3"));
    EXPECT_EQ(book.addSheet().name(), QStringLiteral("Sheet4")); // Sheet3 is taken

    const QString file = testsupport::tempDir() + QStringLiteral("/folhas.xlsx");
    book.save(file);
    auto sheets = testsupport::readWorkbook(file);
    ASSERT_EQ(sheets.size(), 3u);
    EXPECT_EQ(sheets[0].name, QStringLiteral("Relatório"));
    EXPECT_EQ(sheets[1].name, QStringLiteral("Sheet3"));
    EXPECT_EQ(sheets[2].name, QStringLiteral("Sheet4"));
    ASSERT_EQ(sheets[0].rows.size(), 3u);
    EXPECT_EQ(sheets[0].rows[2][1].value, QStringLiteral("x"));
    EXPECT_EQ(sheets[0].widths[QStringLiteral("B")], testsupport::storedColumnWidth(20));
    EXPECT_TRUE(sheets[1].rows.empty());

    // Clearing drops the column widths along with the cells; the sheet itself stays, so the count
    // below is still three.
    book.sheet(0).clear();
    book.save(file);
    sheets = testsupport::readWorkbook(file);
    ASSERT_EQ(sheets.size(), 3u);
    EXPECT_TRUE(sheets[0].rows.empty());
    EXPECT_TRUE(sheets[0].widths.empty());
}

// A save that fails says why and leaves the previous file as it was, with nothing half-written
// beside it.
TEST(Workbook, aFailedSaveLeavesTheOldFile)
{
    const QString folder = testsupport::tempDir();
    const QString file = folder + QStringLiteral("/relatorio.xlsx");
    ASSERT_TRUE(testsupport::writeFile(file, "old"));
    report::Workbook book;
    book.sheet(0).writeText(0, 0, QStringLiteral("novo"));

    book.sheet(0).setName(QStringLiteral("a/b")); // a name no spreadsheet takes
    EXPECT_THROW(book.save(file), report::ReportError);
    book.sheet(0).setName(QStringLiteral("Relatório"));
    EXPECT_EQ(testsupport::fileContents(file), QByteArray("old"));

    EXPECT_THROW(book.save(folder + QStringLiteral("/nao/existe.xlsx")), report::ReportError);
    {
        const testsupport::ReadOnlyFolder readOnly(folder);
        // An account that permission bits do not stop can still write here, and then there is
        // nothing to test.
        if (readOnly.isReadOnly()) {
            try {
                book.save(file);
                ADD_FAILURE() << "wrote into a read-only folder";
            } catch (const report::ReportError &error) {
                EXPECT_TRUE(error.message().contains(file)) << error.what();
            }
        }
    }
    EXPECT_EQ(testsupport::fileContents(file), QByteArray("old"));
    // Hidden files are listed too, so a temporary file left under a dot name would show up.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("relatorio.xlsx")});

    // On Linux this device opens normally and fails each write with ENOSPC, so the error comes up
    // while writing, later than in the cases above.
    if (QFileInfo::exists(QStringLiteral("/dev/full"))) {
        try {
            book.save(QStringLiteral("/dev/full"));
            ADD_FAILURE() << "a save to /dev/full succeeded";
        } catch (const report::ReportError &error) {
            EXPECT_TRUE(error.message().contains(QString::fromLocal8Bit(std::strerror(ENOSPC))))
                << error.what();
        }
    }
}

} // namespace
