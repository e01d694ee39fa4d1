// Translation of long statements: time grows with the length of the text, not its square.
#include "hostdb/OracleDialect.h"

#include <QElapsedTimer>
#include <QString>
#include <algorithm>
#include <cstdio>

namespace {

// items copies of "a || 'x'", joined by separator; the seed keeps every text new to the cache.
QString statement(int items, const QString &separator, int seed)
{
    QString sql = QStringLiteral("select ");
    for (int i = 0; i < items; ++i) {
        if (i > 0)
            sql += separator;
        sql += QStringLiteral("a || 'x'");
    }
    return sql + QStringLiteral(" from t%1").arg(seed);
}

// The best of three runs, each on a text the cache has not seen.
double translateMs(int items, const QString &separator, int &seed)
{
    double best = 0;
    for (int run = 0; run < 3; ++run) {
        const QString sql = statement(items, separator, ++seed);
        QElapsedTimer timer;
        timer.start();
        hostdb::translate(sql);
        const double ms = timer.nsecsElapsed() / 1e6;
        best = run == 0 ? ms : std::min(best, ms);
    }
    return best;
}

} // namespace

int main()
{
    constexpr int kItems = 16000;
    const struct
    {
        const char *name;
        QString separator;
    } shapes[] = {{"columns", QStringLiteral(", ")}, {"chain", QStringLiteral(" || ")}};
    int seed = 0;
    for (const auto &shape : shapes) {
        const double half = translateMs(kItems / 2, shape.separator, seed);
        const double full = translateMs(kItems, shape.separator, seed);
        std::printf("figure translate_concat_%s_%d %.1f ms\n", shape.name, kItems, full);
        std::printf("figure translate_concat_%s_%d %.1f ms\n", shape.name, kItems / 2, half);
        // About 2 when the translation is linear, about 4 when quadratic.
        std::printf("ratio translate_concat_%s_double_items %.2f\n", shape.name, full / half);
    }
    return 0;
}
