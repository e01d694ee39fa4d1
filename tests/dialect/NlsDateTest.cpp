/*
 * Checks hostdb::formatOracleDate and hostdb::parseOracleDate without a database. Dates travel as
 * doubles, whole days since 1899-12-30 plus the time as a fraction, and db::dateTimeToDays
 * supplies expected values. The parser returns an optional and explains a refusal through its
 * error argument.
 */
#include "hostdb/NlsDate.h"
#include "db/DbTypes.h"

#include <QDateTime>
#include <gtest/gtest.h>

namespace {

// Oracle's format models, both ways: a date written in a model reads back as itself.
TEST(NlsDate, writesAndReadsOracleFormatModels)
{
    // 5 April 2024 is day 45387; the seconds are there to show which models drop them.
    const double day = db::dateTimeToDays(QDateTime(QDate(2024, 4, 5), QTime(7, 8, 9)));
    const struct
    {
        const char *model;
        const char *text;
        double read; // what the text reads as: the model may drop the time
    } cases[] = {
        {"DD/MM/YYYY", "05/04/2024", 45387},
        {"DD-MON-RR", "05-APR-24", 45387},
        {"DD/MM/YYYY HH24:MI:SS", "05/04/2024 07:08:09", day},
        {"YYYY-MM-DD HH:MI", "2024-04-05 07:08", day - 9 / 86400.0},
        {"DD.MM.YY", "05.04.24", 45387},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.model);
        // Every model writes the same moment; the text is then read back separately, because a
        // model without a time yields midnight.
        EXPECT_EQ(hostdb::formatOracleDate(day, QString::fromLatin1(c.model)),
                  QString::fromLatin1(c.text));
        QString error;
        const std::optional<double> read = hostdb::parseOracleDate(
            QString::fromLatin1(c.text), QString::fromLatin1(c.model), error);
        ASSERT_TRUE(read.has_value()) << error.toStdString();
        // The time fraction isn't exact in binary, hence the tolerance. The model with HH:MI loses
        // nine seconds, 9 / 86400 of a day.
        EXPECT_NEAR(*read, c.read, 1e-9);
    }
}

// What Oracle's implicit conversion accepts beyond the model's own shape, and what it refuses.
TEST(NlsDate, readsAsOracleReadsAndSaysWhyNot)
{
    // The cases read day first: "5/4/2024" is 5 April, and "05/13/2024" fails on its month.
    const QString model = QString::fromLatin1(hostdb::kSessionDateFormat);
    const struct
    {
        const char *text;
        double read; // 0: refused with the error
        const char *error;
    } cases[] = {
        {"5/4/2024", 45387, ""},           {"05-04-2024", 45387, ""},
        {" 05/04/2024 ", 45387, ""},       {"29/02/2024", 45351, ""},
        {"30/02/2024", 0, "ORA-01847"},    {"05/13/2024", 0, "ORA-01843"},
        {"05/04/2024 10", 0, "ORA-01830"}, {"xx/04/2024", 0, "ORA-01858"},
        {"05/04/0000", 0, "ORA-01841"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        QString error;
        const std::optional<double> read =
            hostdb::parseOracleDate(QString::fromLatin1(c.text), model, error);
        // Zero serves as the mark for a refusal, so day 0 itself can't be an accepted case in this
        // table.
        if (c.read != 0) {
            ASSERT_TRUE(read.has_value()) << error.toStdString();
            EXPECT_EQ(*read, c.read);
        } else {
            EXPECT_FALSE(read.has_value());
            EXPECT_TRUE(error.startsWith(QLatin1String(c.error))) << error.toStdString();
        }
    }
    QString error;
    // RR picks the century: 99 becomes 1999, whereas 24 became 2024 in the test above. The month
    // name is accepted in lower case.
    EXPECT_EQ(
        hostdb::parseOracleDate(QStringLiteral("05-apr-99"), QStringLiteral("DD-MON-RR"), error),
        db::dateTimeToDays(QDateTime(QDate(1999, 4, 5), QTime(0, 0))));
}

} // namespace
