#include "db/DbTypes.h"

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
