/*
 * Keeps typed cells in memory and turns them into an xlsx file through libxlsxwriter. The write
 * functions settle what the format can hold and store the result through cell(), which checks the
 * position and grows the storage, so that save() only maps each kind of cell to a library call.
 * save() has the library write under a working name and commits at the very end; errors on the way
 * are raised as ReportError.
 */
#include "Workbook.h"

#include "OutputFile.h"
#include "ReportError.h"

#include <QDir>
#include <QFile>
#include <QTemporaryFile>
#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>
#include <xlsxwriter.h>

namespace report {

namespace {

const QDate kFirstSpreadsheetDate(1900, 1, 1);

// The spreadsheet's day count: days since 30/12/1899, one less before 1/3/1900, because the
// spreadsheet counts a 29/02/1900 that never was.
double spreadsheetDays(const QDateTime &value)
{
    const QDate date = value.date();
    // 01/01/1900 is 2 days after 30/12/1899 and becomes 1 below; 28/02/1900 becomes 59 and
    // 01/03/1900 stays 61, which leaves 60 for the day that never was. The time is a fraction of a
    // day, so noon adds 0.5.
    double days =
        double(QDate(1899, 12, 30).daysTo(date)) + value.time().msecsSinceStartOfDay() / 86400000.0;
    if (date < QDate(1900, 3, 1))
        days -= 1;
    return days;
}

// Turns an error code of libxlsxwriter into a ReportError that names the target file, so a failing
// call ends the save at once.
void check(lxw_error error, const QString &fileName)
{
    if (error != LXW_NO_ERROR)
        throw ReportError(QStringLiteral("Não foi possível gravar a planilha %1: %2.")
                              .arg(fileName, QString::fromUtf8(lxw_strerror(error))));
}

// XML, which the file is made of, has no place for U+FFFE, U+FFFF or a lone half of a surrogate
// pair (control characters the writer escapes itself): each becomes U+FFFD, the replacement
// character, so that the file stays readable.
QByteArray xmlText(const QString &text)
{
    QString clean = text;
    for (qsizetype i = 0; i < clean.size(); ++i) {
        const char16_t c = clean[i].unicode();
        // A complete pair is kept: the extra step passes its low half, which would otherwise be
        // tested alone and replaced.
        if (QChar::isHighSurrogate(c) && i + 1 < clean.size() && clean[i + 1].isLowSurrogate())
            ++i;
        else if (c == 0xFFFE || c == 0xFFFF || QChar::isSurrogate(c))
            clean[i] = QChar::ReplacementCharacter;
    }
    return clean.toUtf8();
}

void copyStaged(const QString &staged, OutputFile &out)
{
    QFile in(staged);
    if (!in.open(QIODevice::ReadOnly))
        throw ReportError(QStringLiteral("Não foi possível ler a planilha gravada em %1: %2.")
                              .arg(staged, in.errorString()));
    // Copies in pieces of 256 KiB, so the whole file is never held in memory. An empty read means
    // either the end or a failure, which is why the error is checked after the loop.
    QByteArray chunk;
    while (!(chunk = in.read(1 << 18)).isEmpty())
        out.write(chunk.constData(), size_t(chunk.size()));
    if (in.error() != QFileDevice::NoError)
        throw ReportError(QStringLiteral("Não foi possível ler a planilha gravada em %1: %2.")
                              .arg(staged, in.errorString()));
}

} // namespace

// --- Worksheet ---

void Worksheet::clear()
{
    m_rows.clear();
    m_widths.clear();
}

// Rows and cells are added on demand, each row only as long as its last written column. The
// returned reference holds until a later call grows the storage. Even an empty text passes through
// here, so it can raise rowCount().
Worksheet::Cell &Worksheet::cell(int column, int row)
{
    if (column < 0 || row < 0 || column >= LXW_COL_MAX || row >= int(LXW_ROW_MAX))
        throw ReportError(QStringLiteral("A célula (coluna %1, linha %2) está fora da planilha.")
                              .arg(column)
                              .arg(row));
    if (row >= int(m_rows.size()))
        m_rows.resize(size_t(row) + 1);
    std::vector<Cell> &cells = m_rows[size_t(row)];
    if (column >= int(cells.size()))
        cells.resize(size_t(column) + 1);
    return cells[size_t(column)];
}

void Worksheet::writeText(int column, int row, const QString &text)
{
    Cell &c = cell(column, row);
    c.kind = text.isEmpty() ? Cell::Empty : Cell::Text;
    c.text = text;
}

void Worksheet::writeNumber(int column, int row, double value)
{
    // The file format has no infinities or NaN: they would make it unreadable.
    if (!std::isfinite(value)) {
        // The value is kept as its text, such as "inf" or "nan", instead of being lost.
        writeText(column, row, QString::number(value));
        return;
    }
    Cell &c = cell(column, row);
    c.kind = Cell::Number;
    c.number = value == 0 ? 0.0 : value; // a -0 shows as "-0" in spreadsheets
    c.text.clear();
}

void Worksheet::writeInteger(int column, int row, qint64 value)
{
    // Beyond 2^53 a double no longer holds each whole number: 2^53 + 1 would be stored as 2^53.
    constexpr qint64 exact = qint64(1) << 53;
    if (value > exact || value < -exact)
        writeText(column, row, QString::number(value));
    else
        writeNumber(column, row, double(value));
}

void Worksheet::writeDateTime(int column, int row, const QDateTime &value)
{
    // Validity is tested first, because an invalid value has no date to compare and belongs to the
    // day count 0 further down.
    if (value.isValid() && value.date() < kFirstSpreadsheetDate) {
        writeText(column, row, value.toString(QStringLiteral("dd/MM/yyyy hh:mm:ss")));
        return;
    }
    Cell &c = cell(column, row);
    const bool midnight = !value.isValid() || value.time().msecsSinceStartOfDay() == 0;
    // An invalid value counts as midnight, so it gets the plain date format along with its number
    // 0.
    c.kind = midnight ? Cell::Date : Cell::DateTime;
    c.number = value.isValid() ? spreadsheetDays(value) : 0;
    c.text.clear();
}

double Worksheet::columnWidth(int column) const
{
    const auto found = m_widths.find(column);
    return found == m_widths.end() ? kDefaultColumnWidth : found->second;
}

void Worksheet::setColumnWidth(int column, double width)
{
    if (column < 0 || column >= LXW_COL_MAX)
        throw ReportError(QStringLiteral("A coluna %1 está fora da planilha.").arg(column));
    m_widths[column] = width;
}

// --- Workbook ---

Workbook::Workbook()
{
    addSheet();
}

Workbook::~Workbook() = default;

Worksheet &Workbook::addSheet()
{
    QString name;
    // Numbering starts one above the sheet count and skips names in use: with "Sheet1" and
    // "Sheet3" present, "Sheet3" is tried first and the new sheet becomes "Sheet4". Case is
    // ignored because spreadsheets treat such names as equal.
    for (int n = int(m_sheets.size()) + 1;; ++n) {
        name = QStringLiteral("Sheet%1").arg(n);
        const bool used = std::any_of(m_sheets.begin(), m_sheets.end(), [&](const auto &s) {
            return s->name().compare(name, Qt::CaseInsensitive) == 0;
        });
        if (!used)
            break;
    }
    m_sheets.push_back(std::make_unique<Worksheet>(name));
    return *m_sheets.back();
}

void Workbook::save(const QString &fileName) const
{
    if (fileName.isEmpty())
        throw ReportError(QStringLiteral("Não foi informado o arquivo da planilha."));
    // libxlsxwriter writes a whole file under the name it is given: the temporary one beside
    // the target, which then takes the target's place. It may seek, so a target written as a
    // stream (a device, a pipe) gets a staged copy.
    OutputFile out(fileName);
    std::optional<QTemporaryFile> staging;
    QByteArray written = QByteArray::fromStdString(out.writtenPath());
    if (!out.replaces()) {
        staging.emplace(QDir::tempPath() + QStringLiteral("/planilha-XXXXXX.xlsx"));
        if (!staging->open())
            throw ReportError(
                QStringLiteral("Não foi possível criar um arquivo temporário em %1: %2.")
                    .arg(QDir::tempPath(), staging->errorString()));
        // Closed at once so that the library can open the name itself. The QTemporaryFile object
        // still owns the file and removes it when it goes out of scope, so it must outlive the
        // copy at the end.
        staging->close();
        written = QFile::encodeName(staging->fileName());
    }
    lxw_workbook *book = workbook_new(written.constData());
    if (!book)
        throw ReportError(QStringLiteral("Não foi possível criar a planilha %1.").arg(fileName));
    // Closing writes the file and frees the workbook; an error on the way still frees it.
    struct Close
    {
        // Declared after `out` and `staging`, so on an exception it is destroyed first: the
        // library lets go of its file before the temporary one is removed.
        lxw_workbook *book;
        ~Close()
        {
            if (book)
                workbook_close(book);
        }
    } closer{book};

    // Formats belong to the workbook and are freed with it. The two are shared by the cells of all
    // sheets.
    lxw_format *dateFormat = workbook_add_format(book);
    format_set_num_format(dateFormat, "dd/mm/yyyy");
    lxw_format *dateTimeFormat = workbook_add_format(book);
    format_set_num_format(dateTimeFormat, "dd/mm/yyyy hh:mm:ss");

    for (const auto &sheet : m_sheets) {
        // Inside this loop `out` is the library's worksheet and hides the OutputFile of the same
        // name. The library returns null for a name it refuses, for example one that is too long
        // or already used.
        lxw_worksheet *out = workbook_add_worksheet(book, xmlText(sheet->name()).constData());
        if (!out)
            throw ReportError(
                QStringLiteral("Nome de planilha inválido: \"%1\".").arg(sheet->name()));
        for (const auto &[column, width] : sheet->m_widths)
            check(worksheet_set_column(out, lxw_col_t(column), lxw_col_t(column), width, nullptr),
                  fileName);
        for (size_t r = 0; r < sheet->m_rows.size(); ++r) {
            const auto &cells = sheet->m_rows[r];
            for (size_t c = 0; c < cells.size(); ++c) {
                const Worksheet::Cell &cell = cells[c];
                const auto row = lxw_row_t(r);
                const auto col = lxw_col_t(c);
                switch (cell.kind) {
                case Worksheet::Cell::Empty:
                    break;
                case Worksheet::Cell::Text:
                    // The library refuses a text above the spreadsheet limit of 32,767 characters,
                    // and check() then ends the save.
                    check(worksheet_write_string(out, row, col, xmlText(cell.text).constData(),
                                                 nullptr),
                          fileName);
                    break;
                case Worksheet::Cell::Number:
                    check(worksheet_write_number(out, row, col, cell.number, nullptr), fileName);
                    break;
                case Worksheet::Cell::Date:
                    check(worksheet_write_number(out, row, col, cell.number, dateFormat), fileName);
                    break;
                case Worksheet::Cell::DateTime:
                    check(worksheet_write_number(out, row, col, cell.number, dateTimeFormat),
                          fileName);
                    break;
                }
            }
        }
    }
    // The pointer is taken out of `closer` first, so its destructor does not close the book again.
    // Closing here, not in the destructor, is what makes the write error visible.
    const lxw_error closed = workbook_close(std::exchange(closer.book, nullptr));
    check(closed, fileName);
    if (staging)
        copyStaged(staging->fileName(), out);
    // Reached only after the cells, the close and the staged copy have succeeded; an exception
    // earlier leaves without a commit.
    out.commit();
}

} // namespace report
