/*
 * Checks the generator of sample databases from three sides: equal options give equal content, the
 * content covers the cases a report and its form need, and refused requests leave the disk as it
 * was. The samples are written to a file by createSampleDatabase and then read back through RawDb
 * with plain SQL. The expected counts follow from the options set in each test, so the two have to
 * be changed together.
 */
#include "hostdb/SampleData.h"
#include "RawDb.h"
#include "TestSupport.h"
#include "db/DbError.h"

#include <QFile>
#include <gtest/gtest.h>
#include <stdexcept>

namespace {

// The file name is fixed, so two samples made in one test stay apart only because tempDir gives
// each call a directory of its own.
QString createSample(const hostdb::SampleOptions &options)
{
    const QString path = testsupport::tempDir() + QStringLiteral("/sample.db");
    hostdb::createSampleDatabase(path, QStringLiteral("segredo"), options);
    return path;
}

// What two samples must share when they are the same.
QString fingerprint(RawDb &db)
{
    // One NULL operand would turn the whole concatenation into NULL. TOTAL gives 0.0 for an empty
    // table where SUM gives NULL, but GROUP_CONCAT over no rows is NULL, so the sample compared
    // needs products and readings. No order is asked of GROUP_CONCAT, so equal texts also need the
    // rows to be visited in the same order.
    return db
        .value("SELECT (SELECT GROUP_CONCAT(DESCRICAO, '|') FROM QUELA_VEN__PRODUTO) || '#' ||"
               " (SELECT TOTAL(PESO) FROM QUELA_PCP__LOTE_ENTRADA_DTBASE) || '#' ||"
               " (SELECT GROUP_CONCAT(ID_INVENTARIO_PRODUTO || ':' || ID_LOTE_ENTRADA) FROM"
               "  QUELA_PCP__INVENTARIO_CONTAGEM) || '#' ||"
               " (SELECT TOTAL(PESO_ESTOQUE) FROM QUELA_PCP__SALDO_ANTERIOR) || '#' ||"
               " (SELECT TOTAL(CUSTO) FROM QUELA_PCP__CUSTO_PRODUTO_HIST)")
        .toString();
}

TEST(SampleDataTest, SameSeedSameDatabase)
{
    hostdb::SampleOptions options;
    options.products = 30;
    options.labels = 500;
    RawDb a(createSample(options));
    RawDb b(createSample(options));
    EXPECT_EQ(fingerprint(a), fingerprint(b));
    // Only the seed differs from the first sample, so a different fingerprint can come from
    // nothing else. This relies on the default seed being other than 2.
    options.seed = 2;
    RawDb c(createSample(options));
    EXPECT_NE(fingerprint(a), fingerprint(c));
}

TEST(SampleDataTest, OffersWhatTheReportAndItsFormNeed)
{
    hostdb::SampleOptions options;
    options.products = 60;
    options.labels = 3000;
    RawDb db(createSample(options));

    // Products and labels are exact totals, not upper limits: the tables hold just the 60 and 3000
    // asked for.
    EXPECT_EQ(db.count("QUELA_VEN__PRODUTO"), 60);
    EXPECT_EQ(db.count("QUELA_PCP__LOTE_ENTRADA_DTBASE"), 3000);
    EXPECT_EQ(
        db.value("SELECT COUNT(DISTINCT ID_LOTE_ENTRADA) FROM QUELA_PCP__INVENTARIO_CONTAGEM"),
        QVariant(3000LL));
    // A label is read for the product of its line.
    EXPECT_EQ(db.value("SELECT COUNT(*) FROM QUELA_PCP__INVENTARIO_CONTAGEM IC"
                       " JOIN QUELA_PCP__INVENTARIO_PRODUTO IP USING (ID_INVENTARIO_PRODUTO)"
                       " JOIN QUELA_PCP__LOTE_ENTRADA_DTBASE L USING (ID_LOTE_ENTRADA)"
                       " WHERE L.SEQUENCIAL_PRODUTO <> IP.SEQUENCIAL_PRODUTO"),
              QVariant(0LL));
    // The row is found only if the accented name was stored exactly as it is written here. Company
    // 3 is also the one expected below to have no parameter row.
    EXPECT_EQ(db.value("SELECT CODIGO_EMPRESA FROM QUELA_FIS__EMPRESA"
                       " WHERE RAZAO_SOCIAL = 'Café União'"),
              QVariant(3LL));
    // The inner query sorts before GROUP_CONCAT joins the values, which gives a stable text. The
    // result "0,1,2" shows that each of the three situations occurs and that there is no fourth.
    EXPECT_EQ(db.value("SELECT GROUP_CONCAT(SITUACAO) FROM"
                       " (SELECT DISTINCT SITUACAO FROM QUELA_PCP__INVENTARIO ORDER BY 1)"),
              QVariant(QStringLiteral("0,1,2")));
    // A finished inventory without stock base date, valued at its end of counting.
    EXPECT_GE(db.value("SELECT COUNT(*) FROM QUELA_PCP__INVENTARIO WHERE SITUACAO = 2"
                       " AND DATA_BASE_ESTOQUE IS NULL AND DATA_FIM_CONTAGEM IS NOT NULL")
                  .toInt(),
              1);
    EXPECT_EQ(db.value("SELECT COUNT(*) FROM QUELA_VEN__TABELA_PRECO WHERE CANCELADO = 1"),
              QVariant(1LL));
    // Every company's default stock price table is an active one; company 3 has none.
    EXPECT_EQ(db.value("SELECT COUNT(*) FROM QUELA_VEN__PARAMETROS P JOIN QUELA_VEN__TABELA_PRECO"
                       " T ON T.SEQUENCIAL_TABELA_PRECO = P.TABELA_PRECO_ESTOQUE"
                       " WHERE T.CANCELADO = 0"),
              QVariant(2LL));
    EXPECT_EQ(db.value("SELECT COUNT(*) FROM QUELA_VEN__PARAMETROS WHERE CODIGO_EMPRESA = 3"),
              QVariant(0LL));
    // Lines with a previous balance and nothing read, and lines read without previous balance.
    EXPECT_GT(db.value("SELECT COUNT(*) FROM QUELA_PCP__SALDO_ANTERIOR S WHERE NOT EXISTS"
                       " (SELECT 1 FROM QUELA_PCP__INVENTARIO_CONTAGEM IC"
                       "  WHERE IC.ID_INVENTARIO_PRODUTO = S.ID_INVENTARIO_PRODUTO)")
                  .toInt(),
              0);
    // Many labels can be read on one line, hence the DISTINCT: lines are counted here, not
    // readings.
    EXPECT_GT(db.value("SELECT COUNT(DISTINCT ID_INVENTARIO_PRODUTO) FROM"
                       " QUELA_PCP__INVENTARIO_CONTAGEM IC WHERE NOT EXISTS (SELECT 1 FROM"
                       " QUELA_PCP__SALDO_ANTERIOR S"
                       " WHERE S.ID_INVENTARIO_PRODUTO = IC.ID_INVENTARIO_PRODUTO)")
                  .toInt(),
              0);
    // Some products have no valuation history.
    EXPECT_LT(db.value("SELECT COUNT(DISTINCT SEQUENCIAL_PRODUTO) FROM"
                       " QUELA_PCP__CUSTO_PRODUTO_HIST")
                  .toInt(),
              60);
    // Inventory 6 meets three inconsistencies when its stock is prepared, one of them with a
    // description longer than 250 characters; none is pending before.
    EXPECT_EQ(db.count("QUELA_FIS__INCONSISTENCIA_PENDENTE"), 0);
    // LENGTH counts the characters of a text, not its bytes, so accented letters do not help a
    // description past 250.
    EXPECT_EQ(db.value("SELECT COUNT(*) FROM QUELA_PCP__INVENTARIO_CTB_ONLINE"
                       " WHERE ID_INVENTARIO = 6 AND LENGTH(DESCRICAO_ERRO) > 250"),
              QVariant(1LL));
    // Counted over the whole table; the query before this one only ties the long description to
    // inventory 6.
    EXPECT_EQ(db.count("QUELA_PCP__INVENTARIO_CTB_ONLINE"), 3);
    EXPECT_EQ(db.value("SELECT ID_INVENTARIO FROM QUELA_PCP__INVENTARIO_BLOQUEIO"), QVariant(7LL));
    EXPECT_GT(db.count("QUELA__ERRO_MENSAGEM"), 0);
    EXPECT_EQ(db.count("QUELA__QUELA_SESSION"), 0);
}

TEST(SampleDataTest, BadRequestsLoseNothing)
{
    const QString dir = testsupport::tempDir();
    const QString existing = dir + QStringLiteral("/existing.db");
    {
        // The block ends the life of this QFile, which flushes and closes it before the generator
        // meets the path.
        QFile file(existing);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("dados do usuário");
    }
    EXPECT_THROW(hostdb::createSampleDatabase(existing, QStringLiteral("x"), {}),
                 db::DatabaseError);
    QFile file(existing);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("dados do usuário"));

    const QString fresh = dir + QStringLiteral("/fresh.db");
    // Ten labels with no product to belong to cannot be generated. The options are refused with
    // invalid_argument, unlike an occupied path, and before a file appears.
    hostdb::SampleOptions noProducts;
    noProducts.products = 0;
    noProducts.labels = 10;
    EXPECT_THROW(hostdb::createSampleDatabase(fresh, QStringLiteral("x"), noProducts),
                 std::invalid_argument);
    EXPECT_FALSE(QFile::exists(fresh));
    // The same path serves again on purpose: the refused password must leave no file either, or
    // the valid request further down would meet an existing one.
    EXPECT_THROW(hostdb::createSampleDatabase(fresh, QString(), {}), db::DatabaseError);
    EXPECT_FALSE(QFile::exists(fresh));

    // No products is a valid request as long as no labels are asked for. The database then has its
    // tables, so the count below finds an empty table instead of failing on a missing one.
    hostdb::SampleOptions empty;
    empty.products = 0;
    empty.labels = 0;
    hostdb::createSampleDatabase(fresh, QStringLiteral("x"), empty);
    RawDb db(fresh);
    EXPECT_EQ(db.count("QUELA_PCP__INVENTARIO_PRODUTO"), 0);
}

} // namespace
