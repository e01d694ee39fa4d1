#pragma once

#include <QString>
#include <cstdio>
#include <cstdlib>
#include <fuzzer/FuzzedDataProvider.h>

// An oracle that disagrees ends the run like a crash, so libFuzzer keeps the input that shows it.
#define FUZZ_CHECK(condition, detail)                                                              \
    do {                                                                                           \
        if (!(condition)) {                                                                        \
            std::fprintf(stderr, "oracle failed: %s\n  %s\n", #condition,                          \
                         QString(detail).toUtf8().constData());                                    \
            std::abort();                                                                          \
        }                                                                                          \
    } while (false)

namespace fuzzsupport {

// Text from the fuzzer's bytes: UTF-8 mostly, or raw UTF-16 so that lone surrogates and NULs
// reach the code too.
inline QString text(FuzzedDataProvider &input, size_t maxBytes)
{
    const bool utf16 = input.ConsumeIntegralInRange<int>(0, 7) == 0;
    const std::string bytes = input.ConsumeRandomLengthString(maxBytes);
    if (!utf16)
        return QString::fromUtf8(bytes.data(), qsizetype(bytes.size()));
    return QString(reinterpret_cast<const QChar *>(bytes.data()), qsizetype(bytes.size() / 2));
}

inline QString remainingText(FuzzedDataProvider &input)
{
    return text(input, input.remaining_bytes());
}

// A text shown in an oracle's message, with its control characters visible.
inline QString shown(const QString &text)
{
    QString out;
    for (const QChar c : text) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            out += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0'));
        else
            out += c;
    }
    return out;
}

} // namespace fuzzsupport
