#include "DecimalSum.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace base {

namespace {

constexpr int kMaxScale = 30;    // finer values than 10^-30 make the sum binary
constexpr int kMaxExponent = 18; // so do values from 10^35 on (17 digits times 10^18)

bool multiplyByPowerOfTen(__int128 &value, int power)
{
    for (int i = 0; i < power; ++i) {
        if (__builtin_mul_overflow(value, 10, &value))
            return false;
    }
    return true;
}

} // namespace

void DecimalSum::add(double value)
{
    ++m_count;
    m_binary += value;
    if (!m_exact)
        return;
    if (!std::isfinite(value)) {
        m_exact = false;
        return;
    }
    // The shortest text that reads back as value: d.ddddde±x.
    char text[64];
    const auto result =
        std::to_chars(text, text + sizeof text, value, std::chars_format::scientific);
    *result.ptr = '\0';
    const char *e = std::strchr(text, 'e');
    Units digits = 0;
    int fractionDigits = 0;
    bool seenPoint = false;
    for (const char *p = text; p < e; ++p) {
        if (*p == '.') {
            seenPoint = true;
        } else if (*p >= '0' && *p <= '9') {
            digits = digits * 10 + (*p - '0');
            fractionDigits += seenPoint ? 1 : 0;
        }
    }
    if (text[0] == '-')
        digits = -digits;
    m_exact = addUnits(digits, std::atoi(e + 1) - fractionDigits);
}

void DecimalSum::subtract(double value)
{
    add(-value);
    m_count -= 2;
}

bool DecimalSum::addUnits(Units digits, int exponent)
{
    if (exponent > kMaxExponent || -exponent > kMaxScale)
        return false;
    if (-exponent > m_scale) { // finer than what was added so far: rescale the sum
        if (!multiplyByPowerOfTen(m_units, -exponent - m_scale))
            return false;
        m_scale = -exponent;
    }
    if (!multiplyByPowerOfTen(digits, exponent + m_scale))
        return false;
    return !__builtin_add_overflow(m_units, digits, &m_units);
}

double DecimalSum::value() const
{
    if (!m_exact)
        return m_binary;
    // The exact sum as text, read back as the nearest double.
    char digits[64];
    int n = 0;
    Units rest = m_units < 0 ? -m_units : m_units;
    do {
        digits[n++] = char('0' + int(rest % 10));
        rest /= 10;
    } while (rest != 0);
    char text[80];
    int t = 0;
    if (m_units < 0)
        text[t++] = '-';
    for (int i = n - 1; i >= 0; --i)
        text[t++] = digits[i];
    std::snprintf(text + t, sizeof text - t, "e-%d", m_scale);
    double result = 0;
    std::from_chars(text, text + std::strlen(text), result);
    return result;
}

} // namespace base
