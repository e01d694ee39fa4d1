/*
 * Binds the same values through SQLite directly and through ODBC and requires both to agree on
 * which ones arrive as NULL. Both databases are live at once, and a query picks its backend by
 * database name. The SQL itself does the judging, so the test sees what the engine received and
 * not what the parameter holds.
 */
#include "RawDb.h"
#include "TestSupport.h"
#include "db/Database.h"
#include "db/Query.h"

#include <gtest/gtest.h>

namespace {

// Hands the SQL on unchanged as a single statement, so no dialect translation can account for a
// difference between the backends.
std::vector<std::string> asWritten(const QString &sql)
{
    return {sql.toStdString()};
}

// The embedded host database has no empty strings and no empty dates, as the host's Oracle has
// none, whichever backend reaches it; the same statement answers alike over both.
TEST(BindValue, TheEmbeddedHostDatabaseAnswersAlikeOverBothBackends)
{
    struct Case
    {
        const char *name;
        QVariant value;
        bool isNull;
    };
    // The blank text and the zero mark the border: a single space and a 0 are values and must not
    // turn into NULL along with the empty ones.
    const Case cases[] = {
        {"no value", QVariant(), true},
        {"empty text", QVariant(QString()), true},
        {"blank text", QVariant(QStringLiteral(" ")), false},
        {"text", QVariant(QStringLiteral("Picanha")), false},
        {"empty date", QVariant(QDate()), true},
        {"empty date-time", QVariant(QDateTime()), true},
        {"date", QVariant(QDate(2026, 12, 15)), false},
        {"zero", QVariant(qint64(0)), false},
    };
    RawDb host;
    db::Database sqlite{QStringLiteral("Host_Sqlite"), db::BackendKind::Sqlite};
    sqlite.dialect.translate = asWritten;
    sqlite.attach(host.handle());
    db::Database odbc{QStringLiteral("Host_Odbc"), db::BackendKind::Odbc};
    odbc.dialect.translate = asWritten;
    odbc.params =
        QStringList{QStringLiteral("CONNECTION STRING=") + testsupport::newOdbcConnectionString() +
                    QStringLiteral("SumarioServer=hostdb;")};
    for (const Case &c : cases) {
        for (const db::Database *database : {&sqlite, &odbc}) {
            SCOPED_TRACE(std::string(c.name) + " over " + database->databaseName().toStdString());
            db::Query q(database->databaseName());
            q.sql().add(QStringLiteral("SELECT CASE WHEN :v IS NULL THEN 1 ELSE 0 END AS N"));
            q.paramByName("v").setValue(c.value);
            q.open();
            EXPECT_EQ(q.fieldByName(QStringLiteral("N")).asInteger(), c.isNull ? 1 : 0);
        }
    }
}

} // namespace
