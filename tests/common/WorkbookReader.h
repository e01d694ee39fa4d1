#pragma once

#include <QString>
#include <QVariant>
#include <map>
#include <vector>

// An xlsx file as a real reader sees it: openpyxl under Debian's own python3.
namespace testsupport {

struct ReadCell
{
    QString type;   // the reader's type: "int", "float", "str", "datetime", "time", "NoneType"
    QVariant value; // numbers, texts, date-times as ISO 8601 text; null when empty
    QString format; // the cell's number format
};

struct ReadSheet
{
    QString name;
    std::vector<std::vector<ReadCell>> rows; // no rows for an empty sheet
    std::map<QString, double> widths;        // column letter -> width as stored
};

// Fails the running test (and returns nothing) when the file cannot be read.
std::vector<ReadSheet> readWorkbook(const QString &file);

// The width a spreadsheet stores for a column width given in characters (widths are kept in
// whole pixels of a 7-pixel digit plus 5 pixels of padding).
double storedColumnWidth(double characters);

} // namespace testsupport
