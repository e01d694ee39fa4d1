#include "TestSupport.h"
#include "db/Database.h"
#include "db/DbError.h"
#include "db/Query.h"
#include "hostdb/OracleDialect.h"
#include "hostdb/SampleData.h"

#include <chrono>
#include <future>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <thread>

namespace {

// Another user's write, held for a moment from its own connection.
class HeldWrite
{
public:
    explicit HeldWrite(const QString &path)
        : m_thread([this, name = path.toUtf8()] {
              sqlite3 *other = nullptr;
              sqlite3_open(name.constData(), &other);
              const int rc = sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
              m_holding.set_value(rc);
              std::this_thread::sleep_for(std::chrono::milliseconds(1500));
              sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
              sqlite3_close(other);
          })
    {
        m_rc = m_holding.get_future().get();
    }
    ~HeldWrite() { m_thread.join(); }
    HeldWrite(const HeldWrite &) = delete;
    HeldWrite &operator=(const HeldWrite &) = delete;

    int rc() const { return m_rc; }

private:
    std::promise<int> m_holding;
    std::thread m_thread;
    int m_rc = SQLITE_ERROR;
};

// A block that calls a routine is a SELECT to SQLite; one that reads a table first and then
// writes from inside the routine asks for the write lock from a read, and there SQLite cannot
// wait (the other writer may be waiting for this reader): it fails at once. On both backends
// the block takes the write lock first and waits its turn.
TEST(WriteLock, ABlockThatReadsFirstWaitsForAnotherUsersWrite)
{
    const QString path = testsupport::tempDir() + QStringLiteral("/shared.db");
    hostdb::createSampleDatabase(path, QStringLiteral("segredo"), {5, 20});
    const struct
    {
        const char *name;
        db::BackendKind kind;
        QString parameter;
    } cases[] = {
        {"SQLite", db::BackendKind::Sqlite, QStringLiteral("SERVER NAME=") + path},
        {"ODBC", db::BackendKind::Odbc,
         QStringLiteral("CONNECTION STRING=DRIVER={SumarioSQLite3};Database=%1;"
                        "LoadExt=%2/libquela_hostdb.so;SumarioServer=hostdb")
             .arg(path, testsupport::buildDir())},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        db::Database database(QStringLiteral("Shared_Db"), c.kind);
        database.dialect = hostdb::oracleDialect();
        database.params = {c.parameter};
        database.open();

        const HeldWrite other(path);
        ASSERT_EQ(other.rc(), SQLITE_OK);
        db::Query block(QStringLiteral("Shared_Db"));
        // The inventory is looked up by the call itself: the block's statement reads first.
        block.sql().add(QStringLiteral("BEGIN QUELA_PCP.PKG_INVENTARIO.OBTER_ESTOQUE_FISICO_ATUAL("
                                       "(SELECT MIN(ID_INVENTARIO) FROM QUELA_PCP.INVENTARIO)); "
                                       "END;"));
        try {
            block.execSql();
        } catch (const db::DatabaseError &error) {
            ADD_FAILURE() << error.message().toStdString();
        }
    }
}

} // namespace
