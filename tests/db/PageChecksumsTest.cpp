#include "RawDb.h"
#include "TestSupport.h"
#include "db/Database.h"
#include "db/DbError.h"
#include "db/Query.h"

#include <QFile>
#include <cstdint>
#include <gtest/gtest.h>
#include <sqlite3.h>

namespace {

constexpr int kPageSize = 4096;
constexpr int kFrameBytes = 24 + kPageSize;

// The pages whose last 8 bytes are not the two running sums over the page's 32-bit words
// (little-endian), each sum fed by the other.
int pagesWithWrongChecksums(const QString &file)
{
    const QByteArray data = testsupport::fileContents(file);
    const auto u32 = [&data](qsizetype at) {
        std::uint32_t value = 0;
        for (int k = 3; k >= 0; --k)
            value = value << 8 | std::uint8_t(data[at + k]);
        return value;
    };
    int wrong = 0;
    for (qsizetype page = 0; page + kPageSize <= data.size(); page += kPageSize) {
        std::uint32_t a = 0;
        std::uint32_t b = 0;
        for (qsizetype i = page; i < page + kPageSize - 8; i += 8) {
            a += u32(i) + b;
            b += u32(i + 4) + a;
        }
        if (a != u32(page + kPageSize - 8) || b != u32(page + kPageSize - 4))
            ++wrong;
    }
    return wrong;
}

// A file whose pages keep checksums, written in one transaction larger than the connection's
// cache: SQLite writes pages out before the commit and writes some of them again.
void fill(RawDb &db, const char *journalMode)
{
    int reserve = 8;
    ASSERT_EQ(sqlite3_file_control(db.handle(), "main", SQLITE_FCNTL_RESERVE_BYTES, &reserve),
              SQLITE_OK);
    db.exec(QStringLiteral("PRAGMA journal_mode=%1").arg(QLatin1String(journalMode)));
    // The header first, as the file's maker writes it: it says the pages keep checksums.
    db.exec(QStringLiteral("PRAGMA user_version=1"));
    db.exec(QStringLiteral("PRAGMA cache_size=8"));
    db.exec(QStringLiteral("PRAGMA wal_autocheckpoint=0"));
    db.exec(QStringLiteral("BEGIN"));
    db.exec(QStringLiteral("CREATE TABLE T(ID INTEGER PRIMARY KEY, V TEXT)"));
    db.exec(QStringLiteral("CREATE INDEX T_V ON T(V)"));
    db.exec(QStringLiteral("WITH RECURSIVE N(I) AS (SELECT 1 UNION ALL SELECT I + 1 FROM N "
                           "WHERE I < 3000) INSERT INTO T SELECT I, hex(randomblob(40)) FROM N"));
    db.exec(QStringLiteral("UPDATE T SET V = V || 'x' WHERE ID % 2 = 0"));
    // Read back inside the transaction: the pages written out so far are this connection's own.
    EXPECT_EQ(db.value(QStringLiteral("SELECT count(*) FROM T WHERE V LIKE '%x'")).toInt(), 1500);
    db.exec(QStringLiteral("COMMIT"));
}

// Whatever way SQLite writes a page (its log, a checkpoint, the rollback journal's mode, pages
// written out before the commit and again), the file's pages all keep checksums that match,
// and another connection reads everything, from the log too.
TEST(PageChecksums, EveryPageWrittenKeepsItsChecksum)
{
    for (const char *mode : {"WAL", "DELETE"}) {
        SCOPED_TRACE(mode);
        const QString path = testsupport::tempDir() + QStringLiteral("/sealed.db");
        QFile::remove(path);
        RawDb writer(path);
        fill(writer, mode);
        RawDb reader(path);
        EXPECT_EQ(reader.value(QStringLiteral("SELECT count(*) FROM T INDEXED BY T_V WHERE V > ''"))
                      .toInt(),
                  3000);
        EXPECT_EQ(reader.error(QStringLiteral("PRAGMA integrity_check")), QString());
        writer.exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
        EXPECT_TRUE(reader.close());
        EXPECT_TRUE(writer.close());
        EXPECT_EQ(testsupport::fileContents(path).at(20), 8);
        EXPECT_EQ(pagesWithWrongChecksums(path), 0);
    }
}

// A changed byte in a page of the log, not yet copied into the file, is refused as a damaged
// database, as one in the file is.
TEST(PageChecksums, AChangedPageInTheLogIsRefused)
{
    const QString path = testsupport::tempDir() + QStringLiteral("/logged.db");
    RawDb writer(path);
    fill(writer, "WAL");
    const QString log = path + QStringLiteral("-wal");
    // The last frame holds the latest version of its page.
    QFile file(log);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    const qint64 lastFrame = (file.size() - 32) / kFrameBytes - 1;
    ASSERT_GE(lastFrame, 0);
    const qint64 at = 32 + lastFrame * kFrameBytes + 24 + 2000;
    ASSERT_TRUE(file.seek(at));
    char byte = 0;
    ASSERT_TRUE(file.getChar(&byte));
    ASSERT_TRUE(file.seek(at));
    ASSERT_TRUE(file.putChar(char(byte ^ 0x04)));
    file.close();

    db::Database database(QStringLiteral("Logged"), db::BackendKind::Sqlite);
    database.params = {QStringLiteral("SERVER NAME=") + path};
    db::Query query(QStringLiteral("Logged"));
    // Every page of the table and of its index.
    query.sql().add(QStringLiteral("SELECT (SELECT count(*) FROM T INDEXED BY T_V WHERE V > '') + "
                                   "(SELECT sum(length(V)) FROM T NOT INDEXED)"));
    try {
        query.open();
        ADD_FAILURE() << "read a changed page: " << query.field(0).asString().toStdString();
    } catch (const db::DatabaseError &error) {
        EXPECT_EQ(error.nativeCode(), SQLITE_IOERR_DATA);
        EXPECT_TRUE(error.message().contains(QStringLiteral("danificado")))
            << error.message().toStdString();
    }
}

} // namespace
