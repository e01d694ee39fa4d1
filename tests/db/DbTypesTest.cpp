#include "db/DbTypes.h"
#include "base/DecimalSum.h"

#include <ctime>
#include <gtest/gtest.h>

TEST(DbTypes, DaysRoundTripAndEpoch)
{
    EXPECT_EQ(db::dateTimeToDays(QDateTime(QDate(1899, 12, 30), QTime(0, 0))), 0.0);
    EXPECT_EQ(db::dateTimeToDays(QDateTime(QDate(1900, 1, 1), QTime(12, 0))), 2.5);
    const QDateTime t(QDate(2026, 12, 15), QTime(23, 59, 58, 272));
    EXPECT_EQ(db::daysToDateTime(db::dateTimeToDays(t)), t);
    // trunc(d) + 0.99998 is the last seconds of the day, never the next day.
    const QDateTime end = db::daysToDateTime(46371 + 0.99998);
    EXPECT_EQ(end.date(), db::daysToDateTime(46371).date());
    EXPECT_EQ(end.time().hour(), 23);
}

namespace {

// The process's time zone for one test.
class ZoneScope
{
public:
    explicit ZoneScope(const char *zone)
        : m_old(qgetenv("TZ")), m_had(qEnvironmentVariableIsSet("TZ"))
    {
        qputenv("TZ", zone);
        tzset();
    }
    ~ZoneScope()
    {
        if (m_had)
            qputenv("TZ", m_old);
        else
            qunsetenv("TZ");
        tzset();
    }

private:
    QByteArray m_old;
    bool m_had;
};

} // namespace

// Stored dates are calendar values: a midnight that the local clock skipped (Sao Paulo, start
// of summer time on 4 Nov 2018) is still that date.
TEST(DbTypes, DatesIgnoreTheLocalZone)
{
    ZoneScope zone("America/Sao_Paulo");
    const double days = double(QDate(1899, 12, 30).daysTo(QDate(2018, 11, 4)));
    const struct
    {
        const char *name;
        QDateTime value;
        QTime time;
    } cases[] = {
        {"days", db::daysToDateTime(days), QTime(0, 0)},
        {"days with time", db::daysToDateTime(days + 0.25), QTime(6, 0)},
        {"iso date", db::isoToDateTime(QStringLiteral("2018-11-04")), QTime(0, 0)},
        {"iso date-time", db::isoToDateTime(QStringLiteral("2018-11-04T00:30:00")), QTime(0, 30)},
        {"iso with blank", db::isoToDateTime(QStringLiteral("2018-11-04 00:00:00.250")),
         QTime(0, 0, 0, 250)},
    };
    for (const auto &c : cases) {
        ASSERT_TRUE(c.value.isValid()) << c.name;
        EXPECT_EQ(c.value.date(), QDate(2018, 11, 4)) << c.name;
        EXPECT_EQ(c.value.time(), c.time) << c.name;
        EXPECT_EQ(db::dateTimeText(c.value, true), QStringLiteral("04/11/2018")) << c.name;
    }
    EXPECT_EQ(db::dateTimeToDays(db::daysToDateTime(days)), days);
    EXPECT_FALSE(db::isoToDateTime(QStringLiteral("04/11/2018")).isValid());
}

TEST(DecimalSum, AddsTheValuesAsWritten)
{
    const struct
    {
        std::vector<double> values;
        double expected;
    } cases[] = {
        {{62.099, 14.968, 3.098}, 80.165},
        {{0.1, 0.2}, 0.3},
        {{0.1, 0.2, -0.3}, 0.0},
        {{-62.099, -14.968, -3.098}, -80.165},
        {{1e20, 1.5}, 1e20 + 1.5}, // too large for exact addition: binary
        {{1e-40, 2.5}, 2.5},       // too fine: binary
        {{123456789.123, 0.877}, 123456790.0},
        // Sums whose units need more than 64 bits, on their way up and back down.
        {{0.1, 1e-20, -0.1}, 1e-20},
        {{-12345.678, 1e-25, 12345.678}, 1e-25},
        {{}, 0.0},
    };
    for (const auto &c : cases) {
        base::DecimalSum sum;
        for (double v : c.values)
            sum.add(v);
        EXPECT_EQ(sum.value(), c.expected) << c.values.size();
    }
    base::DecimalSum window;
    for (double v : {0.1, 0.2, 0.7})
        window.add(v);
    window.subtract(0.1);
    EXPECT_EQ(window.value(), 0.9);
    EXPECT_EQ(window.count(), 2);
}
