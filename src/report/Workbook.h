#pragma once

#include <QDateTime>
#include <QString>
#include <map>
#include <memory>
#include <vector>

namespace report {

// One sheet of a Workbook: typed cells addressed by column and row counted from 0, and column
// widths in characters.
class Worksheet
{
public:
    static constexpr double kDefaultColumnWidth = 8.43;

    explicit Worksheet(QString name) : m_name(std::move(name)) {}

    const QString &name() const { return m_name; }
    void setName(const QString &name) { m_name = name; }

    // Drops every cell and column width.
    void clear();

    // An empty text leaves the cell empty.
    void writeText(int column, int row, const QString &text);
    void writeNumber(int column, int row, double value);
    // Exact as a spreadsheet number up to 2^53; larger values are kept whole as text.
    void writeInteger(int column, int row, qint64 value);
    // A spreadsheet date with a date format (date and time when the time is not midnight). An
    // invalid value is the day count 0, as a date-time 0 of the host's platform is written; a
    // date before 1900, which spreadsheets cannot hold, is written as its text.
    void writeDateTime(int column, int row, const QDateTime &value);

    double columnWidth(int column) const;
    void setColumnWidth(int column, double width);

    int rowCount() const { return int(m_rows.size()); }

private:
    friend class Workbook;
    struct Cell
    {
        enum Kind { Empty, Text, Number, Date, DateTime } kind = Empty;
        double number = 0; // Number; the spreadsheet's day count for Date and DateTime
        QString text;
    };
    Cell &cell(int column, int row);

    QString m_name;
    std::vector<std::vector<Cell>> m_rows;
    std::map<int, double> m_widths;
};

// An xlsx workbook kept in memory between saves, so that it can be cleared, renamed and grown
// by a sheet and saved again, as the exports of the report forms use it. A new workbook has one
// empty sheet, "Sheet1".
class Workbook
{
public:
    Workbook();
    ~Workbook();
    Workbook(const Workbook &) = delete;
    Workbook &operator=(const Workbook &) = delete;

    int sheetCount() const { return int(m_sheets.size()); }
    Worksheet &sheet(int index) { return *m_sheets.at(index); }
    // Appends an empty sheet named "Sheet<n>", the first such name not in use.
    Worksheet &addSheet();

    const QString &fileName() const { return m_fileName; }
    void setFileName(const QString &fileName) { m_fileName = fileName; }

    // Writes the workbook as an xlsx file, replacing it. The file appears only when complete: a
    // failure raises ReportError with the reason and leaves an existing file as it was.
    void save(const QString &fileName) const;
    void save() const { save(m_fileName); }

private:
    std::vector<std::unique_ptr<Worksheet>> m_sheets;
    QString m_fileName;
};

} // namespace report
