/*
 * Adds doubles in decimal by holding the total as a 128-bit integer scaled by a power of ten. add
 * splits a value into digits and an exponent, addUnits brings digits and total to one scale, and
 * value prints the total as text and parses it back. A binary sum runs alongside from the first
 * value, so a failed exact step can clear m_exact and still leave a complete total; after that
 * only reset restores exact addition.
 */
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

bool isNegative(const DecimalUnits &value)
{
    return (value.high >> 63) != 0;
}

DecimalUnits fromInteger(long long value)
{
    return {std::uint64_t(value), value < 0 ? ~std::uint64_t(0) : 0};
}

DecimalUnits negated(DecimalUnits value)
{
    value.low = ~value.low + 1;
    // The carry reaches the high half only when the low half wraps to 0. -2^127 comes back
    // unchanged, which read as unsigned is its right magnitude.
    value.high = ~value.high + (value.low == 0 ? 1 : 0);
    return value;
}

// sum += addend; false, and sum unchanged, when the result does not fit.
bool addTo(DecimalUnits &sum, const DecimalUnits &addend)
{
    DecimalUnits result;
    result.low = sum.low + addend.low;
    result.high = sum.high + addend.high + (result.low < sum.low ? 1 : 0);
    // Operands of one sign overflowed if the result has the other; operands of different signs
    // cannot overflow.
    if (isNegative(sum) == isNegative(addend) && isNegative(result) != isNegative(sum))
        return false;
    sum = result;
    return true;
}

// Builds 10x as 8x + 2x. On failure value may be left multiplied part of the way, so the caller
// must give up the exact sum.
bool multiplyByPowerOfTen(DecimalUnits &value, int power)
{
    for (int i = 0; i < power; ++i) {
        DecimalUnits twice = value;
        if (!addTo(twice, value))
            return false;
        DecimalUnits tenfold = twice;
        if (!addTo(tenfold, tenfold) || !addTo(tenfold, tenfold) || !addTo(tenfold, twice))
            return false;
        value = tenfold;
    }
    return true;
}

// value /= 10 for value read as unsigned; returns the remainder.
int divideByTen(DecimalUnits &value)
{
    std::uint32_t parts[4] = {std::uint32_t(value.high >> 32), std::uint32_t(value.high),
                              std::uint32_t(value.low >> 32), std::uint32_t(value.low)};
    std::uint64_t rest = 0;
    for (std::uint32_t &part : parts) {
        // rest is below 10, so the quotient always fits 32 bits.
        const std::uint64_t current = (rest << 32) | part;
        part = std::uint32_t(current / 10);
        rest = current % 10;
    }
    value.high = std::uint64_t(parts[0]) << 32 | parts[1];
    value.low = std::uint64_t(parts[2]) << 32 | parts[3];
    return int(rest);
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
    long long digits = 0; // at most 17 of them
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
    // 62.099 prints as 6.2099e+01: digits 62099, exponent 1 - 4 = -3.
    m_exact = addUnits(fromInteger(digits), std::atoi(e + 1) - fractionDigits);
}

void DecimalSum::subtract(double value)
{
    add(-value);
    // add has counted one up, so two down removes one value.
    m_count -= 2;
}

bool DecimalSum::addUnits(DecimalUnits digits, int exponent)
{
    if (exponent > kMaxExponent || -exponent > kMaxScale)
        return false;
    // The scale only grows: 62.1 is held as 621 at scale 1, and adding 14.968 first makes it 62100
    // at scale 3.
    if (-exponent > m_scale) { // finer than what was added so far: rescale the sum
        if (!multiplyByPowerOfTen(m_units, -exponent - m_scale))
            return false;
        m_scale = -exponent;
    }
    if (!multiplyByPowerOfTen(digits, exponent + m_scale))
        return false;
    return addTo(m_units, digits);
}

double DecimalSum::value() const
{
    if (!m_exact)
        return m_binary;
    // The exact sum as text, read back as the nearest double.
    char digits[64];
    int n = 0;
    const bool negative = isNegative(m_units);
    DecimalUnits rest = negative ? negated(m_units) : m_units;
    // Digits come out lowest first; the body runs once even for zero, giving "0".
    do {
        digits[n++] = char('0' + divideByTen(rest));
    } while (rest.low != 0 || rest.high != 0);
    char text[80];
    int t = 0;
    if (negative)
        text[t++] = '-';
    for (int i = n - 1; i >= 0; --i)
        text[t++] = digits[i];
    std::snprintf(text + t, sizeof text - t, "e-%d", m_scale);
    double result = 0;
    std::from_chars(text, text + std::strlen(text), result);
    return result;
}

} // namespace base
