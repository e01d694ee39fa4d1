// Allocation failures inside the host database's functions and module: SQLite calls them from
// C, so the failure must come back as SQLite's error result, never as an exception through it.
#include "hostdb/HostSchema.h"
#include "hostdb/OracleDialect.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <new>
#include <sqlite3.h>

namespace {
// Allocations left before one fails; negative: none fails.
thread_local long allocationsLeft = -1;
} // namespace

void *operator new(std::size_t size)
{
    if (allocationsLeft == 0) {
        allocationsLeft = -1;
        throw std::bad_alloc();
    }
    if (allocationsLeft > 0)
        --allocationsLeft;
    if (void *p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}

// The nothrow forms too, so that every allocation of the module pairs with the frees above
// (a sanitizer's own nothrow form would otherwise allocate what these free).
void *operator new(std::size_t size, const std::nothrow_t &) noexcept
{
    try {
        return ::operator new(size);
    } catch (const std::bad_alloc &) {
        return nullptr;
    }
}

void operator delete(void *p) noexcept
{
    std::free(p);
}

void operator delete(void *p, const std::nothrow_t &) noexcept
{
    std::free(p);
}

void operator delete(void *p, std::size_t) noexcept
{
    std::free(p);
}

namespace {

TEST(CallbackFaults, failedAllocationBecomesSqliteError)
{
    sqlite3 *db = nullptr;
    ASSERT_EQ(sqlite3_open(":memory:", &db), SQLITE_OK);
    hostdb::createSchema(db, QStringLiteral("segredo"));
    hostdb::installDialect(db);
    const char *statements[] = {
        "SELECT ORA_LIKE('abcdef', 'a%_e%')",
        "SELECT ORA_LIKE('a%c', 'a\\%%', '\\')",
        "SELECT ORA_UPPER('ação'), ORA_LOWER('AÇÃO'), ORA_SUBSTR('abcdef', 2, 3)",
        "SELECT ORA_CONCAT('a', 1.5, NULL), ORA_DECODE(1, 1, 'x', 'y'), ORA_ROUND(2.345, 2)",
        "SELECT QUELA__PKG_ERRO__MENSAGEM_ERRO('ORA-00001: x')",
        "SELECT * FROM QUELA_PCP__PKG_INVENTARIO__PPL_SALDO_ANTERIOR(1, 0)",
    };
    int failurePoints = 0;
    for (const char *sql : statements) {
        for (long n = 0;; ++n) {
            sqlite3_stmt *stmt = nullptr;
            ASSERT_EQ(sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr), SQLITE_OK)
                << sqlite3_errmsg(db);
            allocationsLeft = n;
            int rc;
            while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
            }
            const bool injected = allocationsLeft < 0;
            allocationsLeft = -1;
            sqlite3_finalize(stmt);
            if (!injected) {
                EXPECT_EQ(rc, SQLITE_DONE) << sql << ": " << sqlite3_errmsg(db);
                break;
            }
            ++failurePoints;
            EXPECT_TRUE(rc == SQLITE_DONE || rc == SQLITE_NOMEM || rc == SQLITE_ERROR)
                << sql << " failing allocation " << n << ": " << rc;
        }
    }
    EXPECT_GT(failurePoints, 0);
    sqlite3_close(db);
}

} // namespace
