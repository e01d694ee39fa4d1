/*
 * Writes numbers and operators as plain text straight into a string, in fixed notation with at
 * most two decimals.
 */
#include "PdfSyntax.h"

#include <cmath>

namespace report {

void appendNumber(std::string &out, double value)
{
    // Whole hundredths settle rounding and sign together: -12.5 becomes -1250 and prints "-12.5",
    // while -0.001 becomes 0 and prints "0", not "-0".
    long long n = std::llround(value * 100);
    if (n < 0) {
        out += '-';
        n = -n;
    }
    char digits[24];
    char *p = digits + sizeof digits;
    const int fraction = int(n % 100);
    long long whole = n / 100;
    do {
        *--p = char('0' + whole % 10);
        whole /= 10;
    } while (whole > 0);
    out.append(p, digits + sizeof digits - p);
    if (fraction != 0) {
        out += '.';
        out += char('0' + fraction / 10);
        if (fraction % 10 != 0)
            out += char('0' + fraction % 10);
    }
}

void appendNumbers(std::string &out, std::initializer_list<double> values, const char *op)
{
    for (double v : values) {
        appendNumber(out, v);
        out += ' ';
    }
    out += op;
    out += '\n';
}

} // namespace report
