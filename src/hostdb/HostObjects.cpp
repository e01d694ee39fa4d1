#include "HostObjects.h"

#include "CallbackGuard.h"
#include "HostSchema.h"
#include "NlsDate.h"
#include "SaldoAnterior.h"
#include "Stmt.h"
#include "db/DbError.h"
#include "db/DbTypes.h"
#include "db/sqlite/PageChecksums.h"

#include <QDateTime>
#include <QRegularExpression>
#include <cmath>
#include <mutex>
#include <optional>
#include <sqlite3.h>
#include <stdexcept>
#include <string_view>
#include <unordered_map>

namespace hostdb {

namespace {

// What the host's database keeps per session. Owned by the functions registered on the
// connection: the last one SQLite lets go of (when the connection closes) deletes it.
struct Session
{
    std::optional<double> empresa;
    QString user;                      // null: the user stored in the database
    std::optional<QString> storedUser; // read once, on first use
    QString dateFormat = QString::fromLatin1(kSessionDateFormat);
    int references = 0;
};

// Recursive: SQLite calls releaseBinding from inside registration when that fails.
std::recursive_mutex sessionsMutex;
std::unordered_map<sqlite3 *, Session *> sessions;

void unreference(sqlite3 *db, Session *session)
{
    const std::lock_guard lock(sessionsMutex);
    if (--session->references == 0) {
        sessions.erase(db);
        delete session;
    }
}

// An error a host routine raises on purpose, already in the host's words.
class HostError : public std::runtime_error
{
public:
    explicit HostError(const QString &text) : std::runtime_error(text.toStdString()) {}
};

struct Call
{
    sqlite3_context *ctx;
    sqlite3 *db;
    Session &session;
    int argc;
    sqlite3_value **argv;
};

struct Routine
{
    const char *name;     // as registered: the host's name in the embedded naming
    const char *hostName; // as the host's database spells it, for messages
    int minArgs;
    int maxArgs;
    void (*body)(Call &);
    // The same arguments give the same result within a statement: SQLite may then work out a
    // call on constants once instead of once per row.
    bool deterministic = false;
};

struct Binding
{
    sqlite3 *db;
    Session *session;
    const Routine *routine;
};

void releaseBinding(void *p)
{
    auto *binding = static_cast<Binding *>(p);
    unreference(binding->db, binding->session);
    delete binding;
}

void resultText(sqlite3_context *ctx, const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    sqlite3_result_text(ctx, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
}

QString argText(const Call &call, int index)
{
    const unsigned char *text = sqlite3_value_text(call.argv[index]);
    if (!text)
        return {};
    return QString::fromUtf8(reinterpret_cast<const char *>(text),
                             sqlite3_value_bytes(call.argv[index]));
}

QString wrongArguments(const Routine &routine)
{
    const std::string_view full(routine.hostName);
    const std::string_view last = full.substr(full.rfind('.') + 1);
    return QStringLiteral("ORA-06553: PLS-306: wrong number or types of arguments in call to '%1'")
        .arg(QString::fromLatin1(last.data(), qsizetype(last.size())));
}

// --- QUELA.PKG_QUELA and the session ---

void setEmpresa(Call &call)
{
    sqlite3_value *value = call.argv[0];
    switch (sqlite3_value_numeric_type(value)) {
    case SQLITE_NULL:
        call.session.empresa.reset();
        break;
    case SQLITE_INTEGER:
    case SQLITE_FLOAT:
        call.session.empresa = sqlite3_value_double(value);
        break;
    default:
        throw HostError(QStringLiteral("ORA-06502: PL/SQL: numeric or value error: "
                                       "character to number conversion error"));
    }
    sqlite3_result_null(call.ctx);
}

void getEmpresa(Call &call)
{
    const double empresa = call.session.empresa.value_or(0);
    if (empresa == std::floor(empresa) && std::fabs(empresa) < 9e15)
        sqlite3_result_int64(call.ctx, sqlite3_int64(empresa));
    else
        sqlite3_result_double(call.ctx, empresa);
}

void setNlsParameters(Call &call)
{
    call.session.dateFormat = QString::fromLatin1(kSessionDateFormat);
    sqlite3_result_null(call.ctx);
}

// A date where Oracle takes it as text, in the session's date format; a text stays as it is.
void dateText(Call &call)
{
    sqlite3_value *value = call.argv[0];
    const int type = sqlite3_value_type(value);
    if (type == SQLITE_INTEGER || type == SQLITE_FLOAT)
        resultText(call.ctx,
                   formatOracleDate(sqlite3_value_double(value), call.session.dateFormat));
    else
        sqlite3_result_value(call.ctx, value);
}

// A text where Oracle takes it as a date, read in the given format or the session's; a date
// stays as it is.
void textDate(Call &call)
{
    sqlite3_value *value = call.argv[0];
    const int type = sqlite3_value_type(value);
    if (type != SQLITE_TEXT) {
        sqlite3_result_value(call.ctx, value);
        return;
    }
    QString error;
    const std::optional<double> days = parseOracleDate(
        argText(call, 0), call.argc > 1 ? argText(call, 1) : call.session.dateFormat, error);
    if (!days)
        throw HostError(error);
    sqlite3_result_double(call.ctx, *days);
}

void sessionUser(Call &call)
{
    Session &session = call.session;
    if (!session.user.isNull()) {
        resultText(call.ctx, session.user);
        return;
    }
    if (!session.storedUser)
        session.storedUser = storedSessionUser(call.db);
    resultText(call.ctx, *session.storedUser);
}

void setRole(Call &call)
{
    const QString role = argText(call, 0);
    if (role.compare(QLatin1String(kHostRole), Qt::CaseInsensitive) != 0)
        throw HostError(QStringLiteral("ORA-01924: role '%1' not granted or does not exist")
                            .arg(role.toUpper()));
    if (!checkRolePassword(call.db, argText(call, 1)))
        throw HostError(QStringLiteral("ORA-01979: missing or invalid password for role '%1'")
                            .arg(QLatin1String(kHostRole)));
    sqlite3_result_null(call.ctx);
}

// --- QUELA.PKG_ERRO ---

// The session's language as the host's login set NLS_LANGUAGE (the embedded database keeps
// the session's parameters in the temporary table NLS_SESSION_PARAMETERS): 2 Spanish, 3
// English, else 1, Portuguese, the host's own.
int sessionLanguage(sqlite3 *db)
{
    try {
        Stmt nls(db, "SELECT UPPER(VALUE) FROM temp.NLS_SESSION_PARAMETERS"
                     " WHERE PARAMETER = 'NLS_LANGUAGE'");
        if (nls.step()) {
            const QString language = nls.text(0);
            if (language.contains(QLatin1String("SPANISH")))
                return 2;
            if (language == QLatin1String("AMERICAN") ||
                language.contains(QLatin1String("ENGLISH")))
                return 3;
        }
    } catch (const db::DatabaseError &) {
        // No parameters set: the host's language.
    }
    return 1;
}

// The message of a code in the session's language; the Portuguese one where it has none.
std::optional<QVariant> errorMessage(sqlite3 *db, const QString &code)
{
    const int language = sessionLanguage(db);
    if (language > 1) {
        try {
            Stmt lookup(db, "SELECT MENSAGEM FROM QUELA__ERRO_MENSAGEM_IDIOMA"
                            " WHERE CODIGO = ?1 AND IDIOMA = ?2");
            if (lookup.bind(1, code).bind(2, qint64(language)).step())
                return lookup.isNull(0) ? QVariant() : QVariant(lookup.text(0));
        } catch (const db::DatabaseError &) {
            // A database made before the translations: the Portuguese messages.
        }
    }
    Stmt lookup(db, "SELECT MENSAGEM FROM QUELA__ERRO_MENSAGEM WHERE CODIGO = ?1");
    if (!lookup.bind(1, code).step())
        return std::nullopt;
    return lookup.isNull(0) ? QVariant() : QVariant(lookup.text(0));
}

// The first ORA-nnnnn code decides: its message when the table maps it, in the session's
// language; for an unmapped application error (20000 to 20999) the rest of its line; anything
// else stays as it came.
void mensagemErro(Call &call)
{
    if (sqlite3_value_type(call.argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(call.ctx);
        return;
    }
    const QString text = argText(call, 0);
    static const QRegularExpression code(QStringLiteral("ORA-(\\d{5})"));
    const QRegularExpressionMatch match = code.match(text);
    if (!match.hasMatch()) {
        resultText(call.ctx, text);
        return;
    }
    if (const std::optional<QVariant> message = errorMessage(call.db, match.captured(0))) {
        if (message->isNull())
            sqlite3_result_null(call.ctx);
        else
            resultText(call.ctx, message->toString());
        return;
    }
    const int number = match.captured(1).toInt();
    if (number < 20000 || number > 20999) {
        resultText(call.ctx, text);
        return;
    }
    qsizetype end = text.indexOf(u'\n', match.capturedEnd(0));
    if (end < 0)
        end = text.size();
    QString rest = text.mid(match.capturedEnd(0), end - match.capturedEnd(0)).trimmed();
    if (rest.startsWith(u':'))
        rest = rest.mid(1).trimmed();
    resultText(call.ctx, rest);
}

// --- QUELA_FIS.PKG_INCONSISTENCIA_CONTABIL ---

void gravaInconsistencia(Call &call)
{
    exec(call.db, "INSERT INTO QUELA_FIS__INCONSISTENCIA_CONTABILIZACAO"
                  " (CODIGO_EMPRESA, DATA, CHAVE, ESPECIE, DOCUMENTO, DESCRICAO_ERRO)"
                  " SELECT CODIGO_EMPRESA, DATA, CHAVE, ESPECIE, DOCUMENTO, DESCRICAO_ERRO"
                  " FROM QUELA_FIS__INCONSISTENCIA_PENDENTE");
    sqlite3_result_null(call.ctx);
}

void zeraInconsistencia(Call &call)
{
    exec(call.db, "DELETE FROM QUELA_FIS__INCONSISTENCIA_PENDENTE");
    sqlite3_result_null(call.ctx);
}

// --- QUELA_PCP.PKG_INVENTARIO ---

// An inventory another session holds cannot be prepared. The adjustment's entries that the online
// accounting refuses are recorded as pending inconsistencies, and the preparation fails with the
// accounting's marker; the pending rows stay, as the host's package keeps them for the caller.
void obterEstoqueFisicoAtual(Call &call)
{
    Stmt locked(call.db, "SELECT 1 FROM QUELA_PCP__INVENTARIO_BLOQUEIO WHERE ID_INVENTARIO = ?1");
    if (locked.bind(1, call.argv[0]).step())
        throw HostError(QStringLiteral(
            "ORA-00054: resource busy and acquire with NOWAIT specified or timeout expired\n"
            "ORA-06512: at \"QUELA_PCP.PKG_INVENTARIO\", line 87"));

    Stmt insert(call.db,
                "INSERT INTO QUELA_PCP__ESTOQUE_FISICO_LOG (ID_INVENTARIO, DATA) VALUES (?1, ?2)");
    insert.bind(1, call.argv[0]).bind(2, db::dateTimeToDays(QDateTime::currentDateTime())).run();

    Stmt refused(call.db, "INSERT INTO QUELA_FIS__INCONSISTENCIA_PENDENTE"
                          " (CODIGO_EMPRESA, DATA, CHAVE, ESPECIE, DOCUMENTO, DESCRICAO_ERRO)"
                          " SELECT CODIGO_EMPRESA, DATA, CHAVE, ESPECIE, DOCUMENTO, DESCRICAO_ERRO"
                          " FROM QUELA_PCP__INVENTARIO_CTB_ONLINE WHERE ID_INVENTARIO = ?1"
                          " ORDER BY DATA, CHAVE");
    refused.bind(1, call.argv[0]).run();
    if (sqlite3_changes(call.db) > 0)
        throw HostError(QStringLiteral("ORA-20010: CTB_ONLINE - a contabilização on-line do "
                                       "ajuste do inventário %1 encontrou inconsistências\n"
                                       "ORA-06512: at \"QUELA_PCP.PKG_INVENTARIO\", line 214")
                            .arg(sqlite3_value_int64(call.argv[0])));
    sqlite3_result_null(call.ctx);
}

// --- Valuation: the value of the latest history row dated on or before the given date ---

void latestValue(Call &call, std::string_view sql)
{
    Stmt select(call.db, sql);
    for (int i = 0; i < call.argc; ++i)
        select.bind(i + 1, call.argv[i]);
    if (select.step())
        sqlite3_result_value(call.ctx, sqlite3_column_value(select.get(), 0));
    else
        sqlite3_result_null(call.ctx);
}

void custoProduto(Call &call) // product, date, store
{
    latestValue(call, "SELECT CUSTO FROM QUELA_PCP__CUSTO_PRODUTO_HIST"
                      " WHERE SEQUENCIAL_PRODUTO = ?1 AND DATA <= ?2 AND CODIGO_ALMOXARIFADO = ?3"
                      " ORDER BY DATA DESC LIMIT 1");
}

void custoMedio(Call &call) // material, date, company
{
    latestValue(call, "SELECT CUSTO FROM QUELA_MAT__CUSTO_MEDIO_HIST"
                      " WHERE CODIGO_MATERIAL = ?1 AND DATA <= ?2 AND CODIGO_EMPRESA = ?3"
                      " ORDER BY DATA DESC LIMIT 1");
}

void precoCalculadoData(Call &call) // price table key, product, date
{
    latestValue(call, "SELECT PRECO FROM QUELA_VEN__PRECO_TABELA_ITEM"
                      " WHERE SEQUENCIAL_TABELA_PRECO = ?1 AND SEQUENCIAL_PRODUTO = ?2"
                      " AND DATA <= ?3 ORDER BY DATA DESC LIMIT 1");
}

void valorUltimaEntrada(Call &call) // material, date, company, store
{
    latestValue(call, "SELECT VALOR FROM QUELA_MAT__ULTIMA_ENTRADA"
                      " WHERE CODIGO_MATERIAL = ?1 AND DATA <= ?2 AND CODIGO_EMPRESA = ?3"
                      " AND CODIGO_ALMOXARIFADO = ?4 ORDER BY DATA DESC LIMIT 1");
}

constexpr Routine kRoutines[] = {
    {"QUELA__PKG_QUELA__SET_EMPRESA", "QUELA.PKG_QUELA.SET_EMPRESA", 1, 1, setEmpresa},
    {"QUELA__PKG_QUELA__GET_EMPRESA", "QUELA.PKG_QUELA.GET_EMPRESA", 0, 0, getEmpresa},
    {"QUELA__SET_NLS_PARAMETERS", "QUELA.SET_NLS_PARAMETERS", 0, 0, setNlsParameters},
    {"USER", "USER", 0, 0, sessionUser},
    {"ORA_DATE_TEXT", "TO_CHAR", 1, 1, dateText, true},
    {"ORA_TEXT_DATE", "TO_DATE", 1, 2, textDate, true},
    {"ORA_SET_ROLE", "SET ROLE", 2, 2, setRole},
    {"QUELA__PKG_ERRO__MENSAGEM_ERRO", "QUELA.PKG_ERRO.MENSAGEM_ERRO", 1, 1, mensagemErro},
    {"QUELA_FIS__PKG_INCONSISTENCIA_CONTABIL__GRAVA_INCONSISTENCIA",
     "QUELA_FIS.PKG_INCONSISTENCIA_CONTABIL.GRAVA_INCONSISTENCIA", 0, 0, gravaInconsistencia},
    {"QUELA_FIS__PKG_INCONSISTENCIA_CONTABIL__ZERA_INCONSISTENCIA",
     "QUELA_FIS.PKG_INCONSISTENCIA_CONTABIL.ZERA_INCONSISTENCIA", 0, 0, zeraInconsistencia},
    {"QUELA_PCP__PKG_INVENTARIO__OBTER_ESTOQUE_FISICO_ATUAL",
     "QUELA_PCP.PKG_INVENTARIO.OBTER_ESTOQUE_FISICO_ATUAL", 1, 1, obterEstoqueFisicoAtual},
    {"QUELA_PCP__PKG_CUSTO_PRODUTO__CUSTO_PRODUTO", "QUELA_PCP.PKG_CUSTO_PRODUTO.CUSTO_PRODUTO", 3,
     3, custoProduto},
    {"QUELA_MAT__CUSTO_MEDIO", "QUELA_MAT.CUSTO_MEDIO", 3, 3, custoMedio},
    {"QUELA_VEN__PKG_AJUSTE_PRECO_ITEM__PRECO_CALCULADO_DATA",
     "QUELA_VEN.PKG_AJUSTE_PRECO_ITEM.PRECO_CALCULADO_DATA", 3, 3, precoCalculadoData},
    {"QUELA_MAT__F_VALOR_ULTIMA_ENTRADA", "QUELA_MAT.F_VALOR_ULTIMA_ENTRADA", 4, 4,
     valorUltimaEntrada},
};

// Every routine enters here: argument count, then the body; no exception goes back into SQLite.
void dispatch(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    auto *binding = static_cast<Binding *>(sqlite3_user_data(ctx));
    const Routine &routine = *binding->routine;
    QString error;
    int code = SQLITE_ERROR;
    if (argc < routine.minArgs || argc > routine.maxArgs) {
        error = wrongArguments(routine);
    } else {
        try {
            Call call{ctx, binding->db, *binding->session, argc, argv};
            routine.body(call);
            return;
        } catch (const HostError &e) {
            error = QString::fromStdString(e.what());
        } catch (const db::DatabaseError &e) {
            // A statement the routine runs failed: report it as the host does recursive SQL.
            error = QStringLiteral("ORA-00604: error occurred at recursive SQL level 1\n%1\n"
                                   "ORA-06512: at \"%2\"")
                        .arg(e.message(), QLatin1String(routine.hostName));
            // A damaged file stays a damaged file to the statement that called the routine.
            if (db::sqlite::meansDamaged(e.nativeCode()))
                code = e.nativeCode();
        } catch (const std::exception &e) {
            error = QStringLiteral("ORA-06512: at \"%1\": %2")
                        .arg(QLatin1String(routine.hostName), QString::fromStdString(e.what()));
        }
    }
    const QByteArray utf8 = error.toUtf8();
    sqlite3_result_error(ctx, utf8.constData(), int(utf8.size()));
    if (code != SQLITE_ERROR)
        sqlite3_result_error_code(ctx, code);
}

} // namespace

void installHostObjects(sqlite3 *db)
{
    if (!db)
        return;
    // The module goes even when SQLite keeps the routines (see uninstallHostObjects).
    installSaldoAnterior(db);
    const std::lock_guard lock(sessionsMutex);
    if (sessions.count(db))
        return;
    auto *session = new Session;
    session->references = 1; // ours, until every routine is registered
    sessions.emplace(db, session);
    for (const Routine &routine : kRoutines) {
        auto *binding = new Binding{db, session, &routine};
        ++session->references; // SQLite calls releaseBinding even when registration fails
        const int flags = SQLITE_UTF8 | (routine.deterministic ? SQLITE_DETERMINISTIC : 0);
        sqlite3_create_function_v2(db, routine.name, -1, flags, binding, guardedFunction<dispatch>,
                                   nullptr, nullptr, releaseBinding);
    }
    unreference(db, session);
}

bool uninstallHostObjects(sqlite3 *db)
{
    if (!db)
        return true;
    // Registering a name with no function drops it; SQLite then releases each binding.
    bool dropped = true;
    for (const Routine &routine : kRoutines)
        dropped = dropFunction(db, routine.name, -1, SQLITE_UTF8) && dropped;
    return uninstallSaldoAnterior(db) && dropped;
}

void setSessionUser(sqlite3 *db, const QString &user)
{
    installHostObjects(db);
    const std::lock_guard lock(sessionsMutex);
    const auto found = sessions.find(db);
    if (found != sessions.end())
        found->second->user = user.isEmpty() ? QString() : user;
}

} // namespace hostdb
