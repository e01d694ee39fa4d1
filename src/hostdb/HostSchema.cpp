/*
 * Builds the tables and indexes of the embedded host database from one SQL script and keeps three
 * settings beside them: the role password's salt, its hash and the session user. createSchema
 * writes the settings in the same savepoint as the tables; checkRolePassword and storedSessionUser
 * later read them back through readConfig, which answers with a null string when they are absent.
 * hostTableColumns touches no database: it parses the script's own text, so the layout of that
 * text matters to this code as well as to SQLite.
 */
#include "HostSchema.h"

#include "Stmt.h"
#include "db/DbError.h"

#include <QCryptographicHash>
#include <QHash>
#include <QRandomGenerator>
#include <sqlite3.h>

namespace hostdb {

namespace {

// Dates are DATE columns holding days since 1899-12-30; numbers NUMERIC, so that a string bound
// against them compares as a number and the SQLite ODBC driver reports them as numbers (it takes
// Oracle's NUMBER for text); whole-number keys INTEGER.
constexpr char kSchemaSql[] = R"sql(
CREATE TABLE QUELA__HOSTDB_CONFIG (
    NAME  VARCHAR2(40) PRIMARY KEY,
    VALUE VARCHAR2(200)
);
CREATE TABLE QUELA__QUELA_SESSION (
    NAME    VARCHAR2(100),
    N_VALUE NUMERIC,
    C_VALUE VARCHAR2(4000)
);
CREATE TABLE QUELA__ERRO_MENSAGEM (
    CODIGO   VARCHAR2(9) PRIMARY KEY,
    MENSAGEM VARCHAR2(4000)
);
-- The messages in the session's other languages: 2 Spanish, 3 English.
CREATE TABLE QUELA__ERRO_MENSAGEM_IDIOMA (
    CODIGO   VARCHAR2(9),
    IDIOMA   INTEGER,
    MENSAGEM VARCHAR2(4000),
    PRIMARY KEY (CODIGO, IDIOMA)
);

CREATE TABLE QUELA_FIS__EMPRESA (
    CODIGO_EMPRESA INTEGER PRIMARY KEY,
    RAZAO_SOCIAL   VARCHAR2(100)
);
CREATE TABLE QUELA_FIS__INCONSISTENCIA_CONTABILIZACAO (
    CODIGO_EMPRESA INTEGER,
    DATA           DATE,
    CHAVE          NUMERIC,
    ESPECIE        VARCHAR2(60),
    DOCUMENTO      VARCHAR2(60),
    DESCRICAO_ERRO VARCHAR2(4000)
);
CREATE TABLE QUELA_FIS__INCONSISTENCIA_PENDENTE (
    CODIGO_EMPRESA INTEGER,
    DATA           DATE,
    CHAVE          NUMERIC,
    ESPECIE        VARCHAR2(60),
    DOCUMENTO      VARCHAR2(60),
    DESCRICAO_ERRO VARCHAR2(4000)
);

CREATE TABLE QUELA_MAT__ALMOXARIFADO (
    CODIGO_ALMOXARIFADO INTEGER PRIMARY KEY,
    NOME                VARCHAR2(60),
    CODIGO_EMPRESA      INTEGER
);
CREATE TABLE QUELA_VEN__PRODUTO (
    SEQUENCIAL_PRODUTO INTEGER PRIMARY KEY,
    CODIGO_PRODUTO     INTEGER,
    CODIGO_MATERIAL    INTEGER,
    DESCRICAO          VARCHAR2(120)
);
CREATE TABLE QUELA_VEN__TABELA_PRECO (
    SEQUENCIAL_TABELA_PRECO INTEGER PRIMARY KEY,
    NUMERO_TABELA           INTEGER,
    DESCRICAO               VARCHAR2(60),
    CANCELADO               INTEGER DEFAULT 0
);
CREATE TABLE QUELA_VEN__PARAMETROS (
    CODIGO_EMPRESA       INTEGER PRIMARY KEY,
    TABELA_PRECO_ESTOQUE INTEGER
);

CREATE TABLE QUELA_PCP__INVENTARIO (
    ID_INVENTARIO        INTEGER PRIMARY KEY,
    DATA                 DATE,
    DATA_INICIO_CONTAGEM DATE,
    DATA_FIM_CONTAGEM    DATE,
    DATA_BASE_ESTOQUE    DATE,
    SITUACAO             INTEGER,
    CODIGO_ALMOXARIFADO  INTEGER
);
CREATE TABLE QUELA_PCP__INVENTARIO_PRODUTO (
    ID_INVENTARIO_PRODUTO INTEGER PRIMARY KEY,
    ID_INVENTARIO         INTEGER,
    SEQUENCIAL_PRODUTO    INTEGER
);
CREATE TABLE QUELA_PCP__INVENTARIO_CONTAGEM (
    ID_INVENTARIO_PRODUTO INTEGER,
    ID_LOTE_ENTRADA       INTEGER
);
CREATE TABLE QUELA_PCP__LOTE_ENTRADA_DTBASE (
    ID_LOTE_ENTRADA    INTEGER PRIMARY KEY,
    NUMERO_CAIXA       INTEGER,
    PESO               NUMERIC,
    SEQUENCIAL_PRODUTO INTEGER
);
CREATE TABLE QUELA_PCP__SALDO_ANTERIOR (
    ID_INVENTARIO         INTEGER,
    ID_INVENTARIO_PRODUTO INTEGER,
    CODIGO_PRODUTO        INTEGER,
    CODIGO_MATERIAL       INTEGER,
    SEQUENCIAL_PRODUTO    INTEGER,
    DESCRICAO_PRODUTO     VARCHAR2(120),
    PESO_ESTOQUE          NUMERIC,
    QUANTIDADE_ESTOQUE    NUMERIC
);
CREATE TABLE QUELA_PCP__ESTOQUE_FISICO_LOG (
    ID_INVENTARIO NUMERIC,
    DATA          DATE
);
-- What the stock preparation meets: entries of an inventory's adjustment that the online
-- accounting refuses, and inventories another session holds.
CREATE TABLE QUELA_PCP__INVENTARIO_CTB_ONLINE (
    ID_INVENTARIO  INTEGER,
    CODIGO_EMPRESA INTEGER,
    DATA           DATE,
    CHAVE          NUMBER,
    ESPECIE        VARCHAR2(60),
    DOCUMENTO      VARCHAR2(60),
    DESCRICAO_ERRO VARCHAR2(4000)
);
CREATE TABLE QUELA_PCP__INVENTARIO_BLOQUEIO (
    ID_INVENTARIO INTEGER PRIMARY KEY
);

CREATE TABLE QUELA_PCP__CUSTO_PRODUTO_HIST (
    SEQUENCIAL_PRODUTO  INTEGER,
    CODIGO_ALMOXARIFADO INTEGER,
    DATA                DATE,
    CUSTO               NUMERIC
);
CREATE TABLE QUELA_MAT__CUSTO_MEDIO_HIST (
    CODIGO_MATERIAL INTEGER,
    CODIGO_EMPRESA  INTEGER,
    DATA            DATE,
    CUSTO           NUMERIC
);
CREATE TABLE QUELA_VEN__PRECO_TABELA_ITEM (
    SEQUENCIAL_TABELA_PRECO INTEGER,
    SEQUENCIAL_PRODUTO      INTEGER,
    DATA                    DATE,
    PRECO                   NUMERIC
);
CREATE TABLE QUELA_MAT__ULTIMA_ENTRADA (
    CODIGO_MATERIAL     INTEGER,
    CODIGO_EMPRESA      INTEGER,
    CODIGO_ALMOXARIFADO INTEGER,
    DATA                DATE,
    VALOR               NUMERIC
);

-- The label query runs once per product line and the report joins every label of an
-- inventory: both walk from the line to its labels, then to the label by its key.
CREATE INDEX QUELA_PCP__INVENTARIO_PRODUTO_I1 ON QUELA_PCP__INVENTARIO_PRODUTO (ID_INVENTARIO);
CREATE INDEX QUELA_PCP__INVENTARIO_CONTAGEM_I1
    ON QUELA_PCP__INVENTARIO_CONTAGEM (ID_INVENTARIO_PRODUTO, ID_LOTE_ENTRADA);
CREATE INDEX QUELA_PCP__SALDO_ANTERIOR_I1 ON QUELA_PCP__SALDO_ANTERIOR (ID_INVENTARIO);
CREATE INDEX QUELA_PCP__INVENTARIO_I1 ON QUELA_PCP__INVENTARIO (DATA);
CREATE INDEX QUELA__QUELA_SESSION_I1 ON QUELA__QUELA_SESSION (NAME);

-- The valuation functions read the latest row on or before a date, once per report line.
CREATE INDEX QUELA_PCP__CUSTO_PRODUTO_HIST_I1
    ON QUELA_PCP__CUSTO_PRODUTO_HIST (SEQUENCIAL_PRODUTO, CODIGO_ALMOXARIFADO, DATA);
CREATE INDEX QUELA_MAT__CUSTO_MEDIO_HIST_I1
    ON QUELA_MAT__CUSTO_MEDIO_HIST (CODIGO_MATERIAL, CODIGO_EMPRESA, DATA);
CREATE INDEX QUELA_VEN__PRECO_TABELA_ITEM_I1
    ON QUELA_VEN__PRECO_TABELA_ITEM (SEQUENCIAL_TABELA_PRECO, SEQUENCIAL_PRODUTO, DATA);
CREATE INDEX QUELA_MAT__ULTIMA_ENTRADA_I1
    ON QUELA_MAT__ULTIMA_ENTRADA (CODIGO_MATERIAL, CODIGO_EMPRESA, CODIGO_ALMOXARIFADO, DATA);
)sql";

// Row names in QUELA__HOSTDB_CONFIG, written and looked up through the same constants. Under a
// changed name an existing database reads as one without the setting: no password matches then,
// and the session user falls back to the default.
constexpr char kSaltKey[] = "ROLE_PASSWORD_SALT";
constexpr char kHashKey[] = "ROLE_PASSWORD_HASH";
constexpr char kUserKey[] = "SESSION_USER";

// Raw 32-byte digest of the salt followed by the password in UTF-8. Creation and check both come
// through here, and must: another order or encoding, or the salt passed as hex, would give a
// digest that no stored one equals.
QByteArray passwordHash(const QByteArray &salt, const QString &password)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(salt);
    hash.addData(password.toUtf8());
    return hash.result();
}

// A plain INSERT on the table's primary key: storing a name a second time is an error, not an
// update.
void storeConfig(sqlite3 *db, const char *name, const QString &value)
{
    Stmt insert(db, "INSERT INTO QUELA__HOSTDB_CONFIG (NAME, VALUE) VALUES (?1, ?2)");
    insert.bind(1, QString::fromLatin1(name)).bind(2, value).run();
}

// NULL when the database has no such setting or no settings table at all.
QString readConfig(sqlite3 *db, const char *name)
{
    // Without the settings table the SELECT already fails, so the error is turned into the null
    // string that also stands for a missing row. Callers cannot tell the two apart: the password
    // check then refuses, the session user takes its default.
    try {
        Stmt select(db, "SELECT VALUE FROM QUELA__HOSTDB_CONFIG WHERE NAME = ?1");
        select.bind(1, QString::fromLatin1(name));
        return select.step() ? select.text(0) : QString();
    } catch (const db::DatabaseError &) {
        return {};
    }
}

} // namespace

void createSchema(sqlite3 *db, const QString &rolePassword)
{
    // Checked before the savepoint opens, so a refused call has not touched the database.
    if (rolePassword.isEmpty())
        throw db::DatabaseError(QStringLiteral("The role password must not be empty"));
    // Covers the script and the three settings together. An exception further down leaves before
    // release(), so no database is left with tables but no password.
    Savepoint savepoint(db);
    exec(db, kSchemaSql);

    // Each of the 16 bytes is drawn from the system's generator, so two databases with the same
    // password still store different hashes. Salt and hash are kept as hex, 32 and 64 characters,
    // because raw bytes would not survive the trip through a text column.
    QByteArray salt(16, '\0');
    QRandomGenerator::system()->generate(salt.begin(), salt.end());
    storeConfig(db, kSaltKey, QString::fromLatin1(salt.toHex()));
    storeConfig(db, kHashKey, QString::fromLatin1(passwordHash(salt, rolePassword).toHex()));
    storeConfig(db, kUserKey, QString::fromLatin1(kDefaultSessionUser));
    savepoint.release();
}

std::vector<std::pair<QString, QString>> hostTableColumns(const QString &table)
{
    using Columns = std::vector<std::pair<QString, QString>>;
    // Read from the schema's own text, one column a line between CREATE TABLE and ");".
    static const QHash<QString, Columns> tables = [] {
        // Runs once, at the first call; later calls only look up the finished table. Since the
        // script is a compiled-in constant, the result cannot go stale.
        QHash<QString, Columns> read;
        // The column list being filled, null outside a CREATE TABLE. It points into the hash,
        // where an insertion may move the values, so it must not be kept across one; the next
        // CREATE TABLE replaces it.
        Columns *columns = nullptr;
        const QStringList lines = QString::fromLatin1(kSchemaSql).split(u'\n');
        for (const QString &line : lines) {
            // Runs of blanks shrink to one, so the alignment of the script does not matter: "DATA
            // DATE," becomes the words "DATA" and "DATE,".
            const QStringList words = line.simplified().split(u' ', Qt::SkipEmptyParts);
            // A closing parenthesis or a blank line ends the table, which keeps the CREATE INDEX
            // lines out. The type is the second word up to its first comma, so "DATE," gives DATE
            // and VARCHAR2(60) stays whole. A type written with a comma or blank inside would be
            // cut: NUMBER(10,2) would come out as NUMBER(10.
            if (words.size() >= 3 && words[0] == u"CREATE" && words[1] == u"TABLE")
                columns = &read[words[2]];
            else if (words.isEmpty() || words[0].startsWith(u')'))
                columns = nullptr;
            else if (columns && words.size() >= 2 && !words[0].startsWith(u'-'))
                columns->emplace_back(words[0], words[1].split(u',').front());
        }
        return read;
    }();
    // The name must match exactly, upper case included; an unknown one gives the empty vector that
    // value() builds by default.
    return tables.value(table);
}

bool checkRolePassword(sqlite3 *db, const QString &password)
{
    const QString salt = readConfig(db, kSaltKey);
    const QString stored = readConfig(db, kHashKey);
    // A database that lacks either half refuses every password, an empty one included.
    if (salt.isEmpty() || stored.isEmpty())
        return false;
    const QByteArray expected = QByteArray::fromHex(stored.toLatin1());
    const QByteArray actual = passwordHash(QByteArray::fromHex(salt.toLatin1()), password);
    // The loop below indexes both arrays by the length of actual, so a stored hash that was cut
    // short must be turned away first.
    if (expected.size() != actual.size())
        return false;
    // Compare every byte so the time taken says nothing about where they differ.
    unsigned char difference = 0;
    // OR keeps each bit that ever differed: 0x12 against 0x10 leaves 0x02, and no later equal byte
    // clears it.
    for (qsizetype i = 0; i < actual.size(); ++i)
        difference |= static_cast<unsigned char>(expected[i] ^ actual[i]);
    return difference == 0;
}

QString storedSessionUser(sqlite3 *db)
{
    // createSchema stores the default user itself, so the fallback serves a database whose row is
    // missing, unreadable or empty.
    const QString user = readConfig(db, kUserKey);
    return user.isEmpty() ? QString::fromLatin1(kDefaultSessionUser) : user;
}

} // namespace hostdb
