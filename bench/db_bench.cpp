// Reading labels through the query layer against plain sqlite3 on the same translated statement:
// the whole label table once, and a label statement re-opened once per product line, as the
// inventory summary's product footers once re-opened theirs.

#include "db/Database.h"
#include "db/DbError.h"
#include "db/Query.h"
#include "db/SqlParams.h"
#include "db/sqlite/SqliteBackend.h"
#include "hostdb/OracleDialect.h"
#include "hostdb/SampleData.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <sqlite3.h>
#include <vector>

namespace {

// Reads the same rows twice, through db::Query and through bare sqlite3 calls on the same
// connection, and prints the best time of each side and their ratio. run() builds a sample
// database in a temporary directory, opens it, and hands compare() one pair of lambdas per
// measurement. Each lambda rewinds its own statement, reads its rows and returns a sum over the
// columns, so that both sides do the same work and their results can be checked against each
// other. Statements are prepared outside the timed lambdas; failures travel as exceptions to
// main(), which turns them into exit code 1.
constexpr int kProducts = 5000;
constexpr int kLabels = 400000;
constexpr int kRounds = 5; // best of, alternating, so that load on the machine hits both alike

// Both sides read these columns by position, so a change of order here must be made in both
// lambdas.
const QString kAllLabels =
    QStringLiteral("SELECT L.ID_LOTE_ENTRADA, L.NUMERO_CAIXA, L.PESO, L.SEQUENCIAL_PRODUTO\n"
                   "  FROM QUELA_PCP.LOTE_ENTRADA_DTBASE L");

// The labels of one product line, as a statement re-opened many times with a new parameter.
const QString kLineLabels =
    QStringLiteral("SELECT /*PRG #8266*/\n"
                   "       L.NUMERO_CAIXA,\n"
                   "       L.PESO\n"
                   "  FROM QUELA_PCP.LOTE_ENTRADA_DTBASE L,\n"
                   "       QUELA_PCP.INVENTARIO_CONTAGEM IC,\n"
                   "       QUELA_PCP.INVENTARIO_PRODUTO IP,\n"
                   "       QUELA_PCP.INVENTARIO I\n"
                   " WHERE L.ID_LOTE_ENTRADA        = IC.ID_LOTE_ENTRADA\n"
                   "   AND IC.ID_INVENTARIO_PRODUTO = IP.ID_INVENTARIO_PRODUTO\n"
                   "   AND IP.ID_INVENTARIO         = I.ID_INVENTARIO\n"
                   "   AND IC.ID_INVENTARIO_PRODUTO = :ID_INVENTARIO_PRODUTO");

// The statement the backend prepares for an Oracle text (named parameters already turned into
// '?'): the last one of its translation.
sqlite3_stmt *prepareRaw(sqlite3 *db, const QString &oracleSql)
{
    const std::vector<std::string> parts = hostdb::translate(oracleSql);
    sqlite3_stmt *stmt = nullptr;
    // The empty test must come first, because back() on an empty vector is undefined.
    if (parts.empty() ||
        sqlite3_prepare_v2(db, parts.back().c_str(), -1, &stmt, nullptr) != SQLITE_OK) {
        throw db::DatabaseError(QString::fromUtf8(sqlite3_errmsg(db)));
    }
    // The caller owns the statement and passes it to sqlite3_finalize after its last round.
    return stmt;
}

// The sum leaves through the reference because the return value is the time. The std::function
// call is paid once per run, not per row.
double milliseconds(const std::function<double()> &run, double &checksum)
{
    QElapsedTimer timer;
    timer.start();
    checksum = run();
    return timer.nsecsElapsed() / 1e6;
}

struct Pair
{
    // Starts above any real time, so the first round's std::min replaces it.
    double query = 1e300;
    double raw = 1e300;
};

// Runs both sides kRounds times, alternating, keeping the best time of each; their results must
// agree, or the comparison means nothing.
Pair compare(const std::function<double()> &query, const std::function<double()> &raw)
{
    Pair best;
    for (int round = 0; round < kRounds; ++round) {
        double a = 0;
        double b = 0;
        best.query = std::min(best.query, milliseconds(query, a));
        best.raw = std::min(best.raw, milliseconds(raw, b));
        // Exact comparison of doubles works only because both lambdas add the same values in the
        // same order and grouping.
        if (a != b)
            throw db::DatabaseError(QStringLiteral("results differ: %1 against %2").arg(a).arg(b));
    }
    return best;
}

void report(const char *name, const Pair &times)
{
    std::printf("figure %s_query %.1f ms\n", name, times.query);
    std::printf("figure %s_raw %.1f ms\n", name, times.raw);
    // With 150 ms against 100 ms this prints 1.500: the query layer takes half as long again.
    std::printf("ratio %s %.3f\n", name, times.query / times.raw);
}

int run()
{
    // Declared before the connection and so destroyed after it, when the directory and the
    // database file in it are removed.
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/bench.db");
    hostdb::SampleOptions options;
    options.products = kProducts;
    options.labels = kLabels;
    QElapsedTimer timer;
    timer.start();
    hostdb::createSampleDatabase(path, QStringLiteral("bench"), options);
    std::printf("figure create_sample %.2f s\n", timer.elapsed() / 1000.0);

    hostdb::HostConnection database(QStringLiteral("Bench"), db::BackendKind::Sqlite);
    database.params = {QStringLiteral("SERVER NAME=") + path};
    database.open();
    // Using the connection's own handle gives both sides the same page cache and settings.
    sqlite3 *handle = db::sqlite::handleOf(database.connection());

    // 1. Every label row.
    db::Query all(database.databaseName());
    all.sql().setText(kAllLabels);
    sqlite3_stmt *allRaw = prepareRaw(handle, kAllLabels); // no parameters
    const Pair readAll = compare(
        [&] {
            double sum = 0;
            // Closing first makes each round run the statement afresh.
            all.close();
            all.open();
            db::Field &id = all.field(0);
            db::Field &caixa = all.field(1);
            db::Field &peso = all.field(2);
            db::Field &produto = all.field(3);
            for (; !all.eof(); all.next())
                sum += double(id.asInteger() + caixa.asInteger() + produto.asInteger()) +
                       peso.asFloat();
            return sum;
        },
        [&] {
            double sum = 0;
            // The previous round left the statement at its end; on a newly prepared one the reset
            // does nothing.
            sqlite3_reset(allRaw);
            while (sqlite3_step(allRaw) == SQLITE_ROW) {
                sum += double(sqlite3_column_int64(allRaw, 0) + sqlite3_column_int64(allRaw, 1) +
                              sqlite3_column_int64(allRaw, 3)) +
                       sqlite3_column_double(allRaw, 2);
            }
            return sum;
        });
    // The count runs on over the five rounds: 400,000 x 5 = 2,000,000. This catches a short read
    // that equal sums would hide.
    if (all.rowsFetched() != qint64(kLabels) * kRounds) {
        throw db::DatabaseError(QStringLiteral("expected %1 labels per round").arg(kLabels));
    }
    report("read_all_labels", readAll);
    sqlite3_finalize(allRaw);

    // 2. The label query re-opened for 5,000 product lines.
    std::vector<double> lines;
    db::Query ids(database.databaseName());
    ids.sql().setText(
        QStringLiteral("select id_inventario_produto from quela_pcp.inventario_produto"
                       " where id_inventario = 1 order by id_inventario_produto"));
    for (ids.open(); !ids.eof() && lines.size() < size_t(kProducts); ids.next())
        lines.push_back(ids.field(0).asFloat());
    ids.close();

    db::Query caixas(database.databaseName());
    caixas.sql().setText(kLineLabels);
    // Looked up once, after the text is set, so the timed loop does not search by name.
    db::Param &line = caixas.paramByName(QStringLiteral("ID_INVENTARIO_PRODUTO"));
    // The colon in the search text keeps the columns of the same name untouched; the single '?'
    // becomes parameter 1.
    sqlite3_stmt *caixasRaw =
        prepareRaw(handle, caixas.sql().text().replace(QStringLiteral(":ID_INVENTARIO_PRODUTO"),
                                                       QStringLiteral("?")));
    const Pair reopen = compare(
        [&] {
            double sum = 0;
            for (const double id : lines) {
                caixas.close();
                line.setAsFloat(id);
                caixas.open();
                db::Field &numero = caixas.field(0);
                db::Field &peso = caixas.field(1);
                for (; !caixas.eof(); caixas.next())
                    sum += double(numero.asInteger()) + peso.asFloat();
            }
            return sum;
        },
        [&] {
            double sum = 0;
            for (const double id : lines) {
                // The reset must precede the bind, since sqlite3 refuses to bind on a statement
                // still being stepped.
                sqlite3_reset(caixasRaw);
                sqlite3_bind_double(caixasRaw, 1, id);
                while (sqlite3_step(caixasRaw) == SQLITE_ROW) {
                    sum += double(sqlite3_column_int64(caixasRaw, 0)) +
                           sqlite3_column_double(caixasRaw, 1);
                }
            }
            return sum;
        });
    // The times reported next cover all these lines together: 50 ms over 5,000 lines would be 0.01
    // ms per re-open.
    std::printf("figure reopen_label_query_lines %zu lines\n", lines.size());
    report("reopen_label_query", reopen);
    sqlite3_finalize(caixasRaw);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    try {
        return run();
    } catch (const db::DatabaseError &e) {
        std::fprintf(stderr, "db_bench: %s\n", e.message().toUtf8().constData());
    } catch (const std::exception &e) {
        std::fprintf(stderr, "db_bench: %s\n", e.what());
    }
    // Reached only after a caught exception.
    return 1;
}
