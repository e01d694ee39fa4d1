/*
 * Turns day numbers into text and text into day numbers under an Oracle date format model. Both
 * directions first cut the model into pieces, each an element or a single literal character, so
 * they agree on what a model means. Writing maps each piece to text; reading walks the pieces
 * along the text with one shared position, collects the date's parts and checks their numeric
 * ranges once the text is used up. A failed read returns nothing and leaves an ORA- message.
 * Missing or two-digit years depend on today's date, so the same text can read differently later.
 */
#include "NlsDate.h"

#include "db/DbTypes.h"

#include <QDateTime>
#include <QStringList>
#include <array>
#include <vector>

namespace hostdb {

namespace {

// Year2 and Round2 write alike and part only when a two-digit year is read: Year2 puts it in the
// current century, Round2 leaves the century to roundYear.
enum class Element {
    Literal,
    Day,
    Month,
    MonthName,
    Year4,
    Year2,
    Round4,
    Round2,
    Hour24,
    Hour12,
    Minute,
    Second
};

struct Piece
{
    Element element;
    // Set only for Element::Literal, and already in upper case; a null character for the other
    // elements.
    QChar literal;
};

// English names whatever the locale, in upper case; the index plus one is the month's number.
// Reading compares exactly three characters, so each entry must keep that length.
constexpr std::array<const char *, 12> kMonths = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                                  "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};

// The model's elements, longest first where one begins another.
std::vector<Piece> pieces(const QString &model)
{
    // The first match wins, so the order counts: with HH ahead of HH24, the model HH24 would
    // become Hour12 followed by the literals 2 and 4.
    static const std::array<std::pair<const char *, Element>, 11> names = {{
        {"HH24", Element::Hour24},
        {"YYYY", Element::Year4},
        {"RRRR", Element::Round4},
        {"MON", Element::MonthName},
        {"DD", Element::Day},
        {"MM", Element::Month},
        {"YY", Element::Year2},
        {"RR", Element::Round2},
        {"HH", Element::Hour12},
        {"MI", Element::Minute},
        {"SS", Element::Second},
    }};
    const QString upper = model.toUpper();
    std::vector<Piece> out;
    // Each turn moves past a whole element or one character, so the loop ends. DD/MM/YYYY gives
    // Day, a literal slash, Month, a literal slash and Year4.
    for (qsizetype i = 0; i < upper.size();) {
        bool found = false;
        for (const auto &[name, element] : names) {
            const QLatin1StringView text(name);
            if (QStringView(upper).mid(i).startsWith(text)) {
                out.push_back({element, {}});
                i += text.size();
                found = true;
                break;
            }
        }
        if (!found)
            out.push_back({Element::Literal, upper[i++]});
    }
    return out;
}

// Pads with zeros to at least width characters, 7 to 07; a longer number is not cut.
QString digits(int value, int width)
{
    return QStringLiteral("%1").arg(value, width, 10, QLatin1Char('0'));
}

// A year given with two digits, read the way RR reads it: the century that puts it nearest to
// the current year.
int roundYear(int twoDigits)
{
    // In 2030, 49 gives 2049 and 50 gives 1950; in 2060, 10 gives 2110 and 75 gives 2075.
    const int current = QDate::currentDate().year();
    const int century = current / 100 * 100;
    const bool currentLow = current % 100 < 50;
    if (twoDigits < 50)
        return currentLow ? century + twoDigits : century + 100 + twoDigits;
    return currentLow ? century - 100 + twoDigits : century + twoDigits;
}

} // namespace

QString formatOracleDate(double days, const QString &model)
{
    const QDateTime at = db::daysToDateTime(days);
    const QDate date = at.date();
    const QTime time = at.time();
    QString out;
    for (const Piece &p : pieces(model)) {
        switch (p.element) {
        case Element::Literal:
            out += p.literal;
            break;
        case Element::Day:
            out += digits(date.day(), 2);
            break;
        case Element::Month:
            out += digits(date.month(), 2);
            break;
        case Element::MonthName:
            out += QLatin1StringView(kMonths[size_t(date.month() - 1)]);
            break;
        case Element::Year4:
        case Element::Round4:
            out += digits(date.year(), 4);
            break;
        case Element::Year2:
        case Element::Round2:
            out += digits(date.year() % 100, 2);
            break;
        case Element::Hour24:
            out += digits(time.hour(), 2);
            break;
        case Element::Hour12:
            // Midnight and noon both show as 12, and 13 as 01. No element writes a meridian, so
            // the two halves of the day look the same.
            out += digits(time.hour() % 12 == 0 ? 12 : time.hour() % 12, 2);
            break;
        case Element::Minute:
            out += digits(time.minute(), 2);
            break;
        case Element::Second:
            out += digits(time.second(), 2);
            break;
        }
    }
    return out;
}

// Success leaves error as it was, so a caller must judge by the returned value and not by whether
// error is empty.
std::optional<double> parseOracleDate(const QString &text, const QString &model, QString &error)
{
    // What the text leaves out of the year and month is the current one's.
    constexpr int kNotGiven = -1;
    // The marker -1 cannot clash with a value read, since number() takes digits only and no sign.
    // With DD/MM/YYYY the text "12" is the 12th of the current month at midnight.
    int year = kNotGiven, month = kNotGiven, day = 1, hour = 0, minute = 0, second = 0;
    bool twelveHour = false;
    qsizetype at = 0;
    auto skipBlanks = [&] {
        while (at < text.size() && text[at].isSpace())
            ++at;
    };
    // Up to width digits; nothing when there is none.
    auto number = [&](int width) -> std::optional<int> {
        skipBlanks();
        int value = 0, read = 0;
        // The width limit lets digits run together: "05032024" under DDMMYYYY splits into 5, 3 and
        // 2024. A shorter number simply stops at the first character that is no digit.
        while (read < width && at < text.size() && text[at].isDigit()) {
            value = value * 10 + text[at++].digitValue();
            ++read;
        }
        if (read == 0)
            return std::nullopt;
        return value;
    };
    for (const Piece &p : pieces(model)) {
        if (at >= text.size())
            break; // what the text leaves out keeps its default
        if (p.element == Element::Literal) {
            // A letter or digit in the model must stand in the text too, in either case, since the
            // model was put in upper case.
            if (p.literal.isLetterOrNumber()) {
                if (text[at].toUpper() != p.literal) {
                    error = QStringLiteral("ORA-01861: literal does not match format string");
                    return std::nullopt;
                }
                ++at;
            } else {
                // Takes a whole run of punctuation and blanks, or nothing at all, so "05032024"
                // also reads under DD/MM/YYYY.
                while (at < text.size() && !text[at].isLetterOrNumber())
                    ++at; // any punctuation stands for any other
            }
            continue;
        }
        if (p.element == Element::MonthName) {
            skipBlanks();
            // Only three characters are taken. Under DD/MON/YYYY, "05/MARCH/2024" matches MAR,
            // then fails with ORA-01858 because CH stands where the year should begin.
            const QString name = text.mid(at, 3).toUpper();
            month = 0;
            for (size_t m = 0; m < kMonths.size(); ++m)
                if (name == QLatin1StringView(kMonths[m]))
                    month = int(m) + 1;
            if (month == 0) {
                error = QStringLiteral("ORA-01843: not a valid month");
                return std::nullopt;
            }
            at += 3;
            continue;
        }
        const bool fourDigits = p.element == Element::Year4 || p.element == Element::Round4 ||
                                p.element == Element::Year2 || p.element == Element::Round2;
        const qsizetype start = at;
        const std::optional<int> value = number(fourDigits ? 4 : 2);
        if (!value) {
            error = QStringLiteral(
                "ORA-01858: a non-numeric character was found where a numeric was expected");
            return std::nullopt;
        }
        const bool shortYear = at - start <= 2;
        switch (p.element) {
        case Element::Day:
            day = *value;
            break;
        case Element::Month:
            month = *value;
            break;
        case Element::Year4:
        case Element::Round4:
            year = *value;
            break;
        case Element::Year2:
            // The current century, however far off the year is: in 2030, 99 becomes 2099 here and
            // 1999 under RR.
            year = shortYear ? QDate::currentDate().year() / 100 * 100 + *value : *value;
            break;
        case Element::Round2:
            year = shortYear ? roundYear(*value) : *value;
            break;
        case Element::Hour24:
            hour = *value;
            break;
        case Element::Hour12:
            // Tells an hour that was read from the default 0, which the 1 to 12 check below would
            // otherwise refuse when the text stops before the hour.
            twelveHour = true;
            hour = *value;
            break;
        case Element::Minute:
            minute = *value;
            break;
        case Element::Second:
            second = *value;
            break;
        // Literals and month names have already gone on to the next piece, so neither arrives
        // here.
        default:
            break;
        }
    }
    skipBlanks();
    // The model is used up but text remains, as with "05/03/2024 10:00" under DD/MM/YYYY. Trailing
    // blanks were skipped just before and do no harm.
    if (at < text.size()) {
        error = QStringLiteral(
            "ORA-01830: date format picture ends before converting entire input string");
        return std::nullopt;
    }
    if (year == kNotGiven || month == kNotGiven) {
        // Asked once for both parts, so year and month cannot come from two different days around
        // midnight.
        const QDate today = QDate::currentDate();
        year = year == kNotGiven ? today.year() : year;
        month = month == kNotGiven ? today.month() : month;
    }
    if (twelveHour) {
        if (hour < 1 || hour > 12) {
            error = QStringLiteral("ORA-01849: hour must be between 1 and 12");
            return std::nullopt;
        }
        hour %= 12; // no meridian indicator: 12 is the day's first hour
    }
    if (month < 1 || month > 12) {
        error = QStringLiteral("ORA-01843: not a valid month");
        return std::nullopt;
    }
    // No element reads a sign or more than four digits, so what this stops is year 0, which QDate
    // does not have.
    if (year < 1 || year > 9999) {
        error = QStringLiteral("ORA-01841: (full) year must be between -4713 and +9999, and not "
                               "be 0");
        return std::nullopt;
    }
    // Year and month must have passed their checks by now, or this date would be invalid and have
    // no month length. For February 2023 the limit is 28, so 29/02/2023 is refused while
    // 29/02/2024 passes.
    const QDate date(year, month, 1);
    if (day < 1 || day > date.daysInMonth()) {
        error = QStringLiteral("ORA-01847: day of month must be between 1 and last day of month");
        return std::nullopt;
    }
    // Upper bounds are enough for hour, minute and second, because number() cannot give a negative
    // value.
    if (hour > 23) {
        error = QStringLiteral("ORA-01850: hour must be between 0 and 23");
        return std::nullopt;
    }
    if (minute > 59) {
        error = QStringLiteral("ORA-01851: minutes must be between 0 and 59");
        return std::nullopt;
    }
    if (second > 59) {
        error = QStringLiteral("ORA-01852: seconds must be between 0 and 59");
        return std::nullopt;
    }
    return db::dateTimeToDays(QDateTime(QDate(year, month, day), QTime(hour, minute, second)));
}

} // namespace hostdb
