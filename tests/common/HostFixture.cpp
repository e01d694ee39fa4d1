/*
 * Builds the SQLite host databases that tests run on. newSchemaFile creates the tables, and
 * newFixtureFile reopens that file and fills it through insertReportFixture in one transaction.
 * HostDatabase instead keeps one connection open on its own file, so a test can act as the host:
 * run SQL, add session rows, list them and close. The fixture's dates pass through day(), so rows
 * and expected values share one day scale.
 */
#include "HostFixture.h"

#include "RawDb.h"
#include "TestSupport.h"
#include "db/DbTypes.h"
#include "hostdb/HostSchema.h"

#include <QDateTime>
#include <sqlite3.h>
#include <stdexcept>

double day(int year, int month, int dayOfMonth, int hour, int minute)
{
    return db::dateTimeToDays(QDateTime(QDate(year, month, dayOfMonth), QTime(hour, minute)));
}

namespace {

// Formats a date for use inside SQL text. Seventeen significant digits bring back exactly the same
// double. The default six would turn 2024-05-09 14:00, about 45421.5833, into 45421.6, which is
// 14:24, and upset comparisons with rows dated near that time.
QString d(int year, int month, int dayOfMonth, int hour = 0, int minute = 0)
{
    return QString::number(day(year, month, dayOfMonth, hour, minute), 'g', 17);
}

} // namespace

void insertReportFixture(RawDb &db)
{
    db.exec("INSERT INTO QUELA_FIS__EMPRESA VALUES (7, 'Frigorífico Teste'), (3, 'Café União')");
    db.exec("INSERT INTO QUELA_MAT__ALMOXARIFADO VALUES (10, 'Câmara Teste', 7),"
            " (11, 'Outra Câmara', 7)");
    // Each product has three numbers, and later tables refer to different ones: the price rows use
    // 101, the last entries use 9001. Changing one means changing every table that uses it.
    db.exec("INSERT INTO QUELA_VEN__PRODUTO VALUES (101, 1001, 9001, 'Picanha Bovina Resfriada'),"
            " (102, 1002, 9002, 'Alcatra Bovina Resfriada'),"
            " (103, 1003, 9003, 'Costela Suína Congelada'), (104, 1004, 9004, 'Linguiça Toscana')");
    db.exec("INSERT INTO QUELA_VEN__TABELA_PRECO VALUES (1, 10, 'Tabela Estoque Teste', 0),"
            " (2, 20, 'Tabela Atacado', 0), (3, 30, 'Tabela Antiga', 1)");
    db.exec("INSERT INTO QUELA_VEN__PARAMETROS VALUES (7, 1)");
    db.exec(QStringLiteral("INSERT INTO QUELA_PCP__INVENTARIO VALUES"
                           " (50, %1, %2, %3, %4, 2, 10), (51, %5, %6, %7, NULL, 1, 10),"
                           " (52, %8, NULL, NULL, NULL, 0, 10)")
                .arg(d(2024, 5, 10), d(2024, 5, 10, 8), d(2024, 5, 10, 17, 30), d(2024, 5, 9, 14),
                     d(2024, 6, 20), d(2024, 6, 20, 8), d(2024, 6, 20, 16), d(2024, 7, 1)));
    db.exec("INSERT INTO QUELA_PCP__INVENTARIO_PRODUTO VALUES (501, 50, 101), (502, 50, 102),"
            " (503, 50, 103), (504, 50, 104), (511, 51, 101), (521, 52, 101)");
    db.exec("INSERT INTO QUELA_PCP__SALDO_ANTERIOR VALUES"
            " (50, 501, 1001, 9001, 101, 'Picanha Bovina Resfriada', 40.5, 2),"
            " (50, 501, 1001, 9001, 101, 'Picanha Bovina Resfriada', 20, 1),"
            " (50, 503, 1003, 9003, 103, 'Costela Suína Congelada', 100.25, 5),"
            " (50, 504, 1004, 9004, 104, 'Linguiça Toscana', 12, 1),"
            " (51, 511, 1001, 9001, 101, 'Picanha Bovina Resfriada', 10, 1)");
    // Label 9 was never read.
    db.exec("INSERT INTO QUELA_PCP__LOTE_ENTRADA_DTBASE VALUES (1, 7001, 19.5, 101),"
            " (2, 7002, 20.25, 101), (3, 7003, 21, 101), (4, 7004, 18.75, 101), (5, 7005, 15, 102),"
            " (6, 7006, 16.5, 102), (7, 7007, 10, 104), (8, 7008, 22, 101), (9, 7009, 30, 101)");
    db.exec("INSERT INTO QUELA_PCP__INVENTARIO_CONTAGEM VALUES (501, 1), (501, 2), (501, 3),"
            " (501, 4), (502, 5), (502, 6), (504, 7), (511, 8)");

    // For product 101 in store 10, one row falls exactly on inventory 50's stock base date of
    // 14:00 and another an hour later. Taking the latest row up to that date gives 31.1234567;
    // leaving out the equal date gives 30. The 77 belongs to store 11.
    db.exec(QStringLiteral("INSERT INTO QUELA_PCP__CUSTO_PRODUTO_HIST VALUES"
                           " (101, 10, %1, 30), (101, 10, %2, 31.1234567), (101, 10, %3, 99),"
                           " (101, 11, %4, 77), (102, 10, %5, 25.5), (103, 10, %6, 50),"
                           " (101, 10, %7, 120)")
                .arg(d(2024, 5, 1), d(2024, 5, 9, 14), d(2024, 5, 9, 15), d(2024, 5, 5),
                     d(2024, 4, 1), d(2024, 6, 1), d(2024, 6, 21)));
    // The two rows for 9002 share a date and differ only in 7 against 8, so a lookup that ignores
    // that column can pick up 55.
    db.exec(QStringLiteral("INSERT INTO QUELA_MAT__CUSTO_MEDIO_HIST VALUES (9001, 7, %1, 28),"
                           " (9002, 7, %2, 22), (9002, 8, %2, 55), (9003, 7, %3, 45)")
                .arg(d(2024, 5, 9), d(2024, 5, 8), d(2024, 1, 1)));
    // The price of 36 starts on inventory 50's own date, after its stock base date, so the two
    // dates lead to different prices. Products 103 and 104 have no price.
    db.exec(QStringLiteral("INSERT INTO QUELA_VEN__PRECO_TABELA_ITEM VALUES (1, 101, %1, 35),"
                           " (1, 101, %2, 36), (1, 102, %1, 29.9), (2, 101, %1, 99)")
                .arg(d(2024, 5, 1), d(2024, 5, 10)));
    db.exec(QStringLiteral("INSERT INTO QUELA_MAT__ULTIMA_ENTRADA VALUES"
                           " (9001, 7, 10, %1, 33.3), (9001, 7, 10, %2, 34.4),"
                           " (9004, 7, 10, %3, 8.123456789), (9003, 7, 11, %3, 5)")
                .arg(d(2024, 5, 2), d(2024, 5, 7), d(2024, 5, 3)));
}

QString newFixtureFile()
{
    const QString path = newSchemaFile();
    RawDb db(path);
    // One transaction spares SQLite a separate commit for each insert.
    db.exec("BEGIN");
    insertReportFixture(db);
    db.exec("COMMIT");
    return path;
}

QString newSchemaFile()
{
    const QString path = testsupport::tempDir() + QStringLiteral("/host.db");
    RawDb db(path);
    hostdb::createSchema(db.handle(), QStringLiteral("segredo"));
    return path;
}

namespace hostfixture {

// m_path is declared before m_db and so is initialised first; m_db opens the file it names.
HostDatabase::HostDatabase(const QString &rolePassword)
    : m_path(testsupport::tempDir() + QStringLiteral("/host.db")), m_db(m_path)
{
    hostdb::createSchema(m_db.handle(), rolePassword);
}

HostDatabase::~HostDatabase() = default;

void HostDatabase::exec(const QString &sql)
{
    m_db.exec(sql);
}

void HostDatabase::addRow(const QString &name, double position, const QVariant &value)
{
    sqlite3_stmt *stmt = nullptr;
    sqlite3_prepare_v2(m_db.handle(),
                       "INSERT INTO QUELA__QUELA_SESSION (NAME, N_VALUE, C_VALUE) VALUES (?,?,?)",
                       -1, &stmt, nullptr);
    const QByteArray n = name.toUtf8();
    const QByteArray v = value.toString().toUtf8();
    // SQLITE_TRANSIENT makes SQLite take its own copy of the bytes.
    sqlite3_bind_text(stmt, 1, n.constData(), int(n.size()), SQLITE_TRANSIENT);
    sqlite3_bind_double(stmt, 2, position);
    // A parameter left unbound is NULL, which keeps an invalid value apart from an empty string.
    if (value.isValid())
        sqlite3_bind_text(stmt, 3, v.constData(), int(v.size()), SQLITE_TRANSIENT);
    // The result is kept so that the statement is finalized before the throw and does not stay
    // open on the connection. A failed prepare leaves stmt null, and the step then returns an
    // error that ends in the same throw.
    const int rc = sqlite3_step(stmt);
    sqlite3_finalize(stmt);
    if (rc != SQLITE_DONE)
        throw std::runtime_error(sqlite3_errmsg(m_db.handle()));
}

QStringList HostDatabase::sessionNames()
{
    QStringList names;
    sqlite3_stmt *stmt = nullptr;
    sqlite3_prepare_v2(m_db.handle(), "SELECT NAME FROM QUELA__QUELA_SESSION ORDER BY ROWID", -1,
                       &stmt, nullptr);
    while (sqlite3_step(stmt) == SQLITE_ROW)
        names.append(
            QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0))));
    sqlite3_finalize(stmt);
    return names;
}

bool HostDatabase::close()
{
    return m_db.close();
}

} // namespace hostfixture
