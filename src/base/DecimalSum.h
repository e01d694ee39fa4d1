#pragma once

#include <cstdint>

namespace base {

// A signed 128-bit integer, two's complement in two halves: 32-bit x86 has no 128-bit type.
struct DecimalUnits
{
    std::uint64_t low = 0;
    std::uint64_t high = 0;
};

// A sum of floating-point values added exactly in decimal, as the host's database adds NUMBERs:
// each value counts as its shortest exact text (62.099, not the binary fraction nearest to it),
// and the total is rounded to a double once, at the end. So 62.099 + 14.968 + 3.098 is 80.165,
// not 80.16499999999999. A value too large or too fine for exact addition makes the sum binary.
class DecimalSum
{
public:
    void add(double value);
    void subtract(double value);
    double value() const;
    bool isEmpty() const { return m_count == 0; }
    long long count() const { return m_count; }
    void reset() { *this = DecimalSum(); }

private:
    bool addUnits(DecimalUnits digits, int exponent);

    DecimalUnits m_units; // the sum in units of 10^-m_scale
    int m_scale = 0;
    double m_binary = 0; // the same sum in binary, used once exact addition gave up
    bool m_exact = true;
    long long m_count = 0;
};

} // namespace base
