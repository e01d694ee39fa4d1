/*
 * Reads a workbook by running a Python script that loads it with openpyxl and prints it as JSON,
 * then rebuilds sheets, rows and cells from that output. The script's keys are looked up by name
 * in readWorkbook(), so both must change together.
 */
#include "WorkbookReader.h"

#include "PdfTools.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

namespace testsupport {

namespace {

// Dates and times become ISO text because JSON has no type for them, while the type name is taken
// from the original value. openpyxl gives an empty sheet the size 1 x 1, hence the look at A1.
const char kDump[] = R"(
import json, sys, openpyxl
book = openpyxl.load_workbook(open(sys.argv[1], 'rb'))  # whatever the file's extension
def cell(c):
    v = c.value
    if hasattr(v, 'isoformat'):
        v = v.isoformat()
    return {'type': type(c.value).__name__, 'value': v, 'format': c.number_format}
sheets = []
for ws in book.worksheets:
    empty = ws.max_row == 1 and ws.max_column == 1 and ws['A1'].value is None
    rows = [] if empty else [[cell(c) for c in row] for row in ws.iter_rows()]
    widths = {k: d.width for k, d in ws.column_dimensions.items() if d.customWidth}
    sheets.append({'name': ws.title, 'rows': rows, 'widths': widths})
print(json.dumps(sheets))
)";

} // namespace

std::vector<ReadSheet> readWorkbook(const QString &file)
{
    const ToolRun run = runTool(QStringLiteral("/usr/bin/python3"),
                                {QStringLiteral("-c"), QString::fromLatin1(kDump), file});
    if (run.exitCode != 0) {
        ADD_FAILURE() << "openpyxl cannot read " << file.toStdString() << ": "
                      << run.errors.toStdString();
        return {};
    }
    std::vector<ReadSheet> sheets;
    for (const QJsonValue &s : QJsonDocument::fromJson(run.output.toUtf8()).array()) {
        ReadSheet sheet;
        sheet.name = s[QStringLiteral("name")].toString();
        for (const QJsonValue &r : s[QStringLiteral("rows")].toArray()) {
            std::vector<ReadCell> row;
            for (const QJsonValue &c : r.toArray()) {
                const QJsonValue value = c[QStringLiteral("value")];
                // toVariant() would turn a JSON null into a valid QVariant holding nullptr; an
                // empty cell gets an invalid one.
                row.push_back({c[QStringLiteral("type")].toString(),
                               value.isNull() ? QVariant() : value.toVariant(),
                               c[QStringLiteral("format")].toString()});
            }
            sheet.rows.push_back(std::move(row));
        }
        const QJsonObject widths = s[QStringLiteral("widths")].toObject();
        for (auto w = widths.begin(); w != widths.end(); ++w)
            sheet.widths[w.key()] = w.value().toDouble();
        sheets.push_back(std::move(sheet));
    }
    return sheets;
}

double storedColumnWidth(double characters)
{
    // 10 characters take 75 pixels, stored as 2742/256 = 10.7109375. Below one character the scale
    // is 12 pixels each, which meets the other formula at 1 (7 + 5).
    const int pixels = characters < 1 ? int(characters * 12 + 0.5) : int(characters * 7 + 0.5) + 5;
    return int(pixels / 7.0 * 256.0) / 256.0;
}

} // namespace testsupport
