/*
 * Answers single questions about companies, field values and the server's clock, each with one
 * SELECT. Values travel as bound parameters, while table and column names have to be joined into
 * the text. Three of the lookups return a fallback when no row comes back; the clock needs none.
 */
#include "U_QUELA.h"

#include "db/Query.h"

#include <cmath>

namespace session {

namespace {

// Only a to z: the host's names keep their accented letters as stored.
QString upperAsciiLetters(QString text)
{
    // Subtracting 32 turns a to z into A to Z; other characters pass unchanged, so "São Ltda"
    // becomes "SãO LTDA".
    for (QChar &c : text) {
        if (c >= u'a' && c <= u'z')
            c = QChar(c.unicode() - ('a' - 'A'));
    }
    return text;
}

} // namespace

QString BuscaNomeEmpresa(double codigoEmpresa)
{
    if (codigoEmpresa <= 0)
        return QStringLiteral("<Todas>");
    db::Query query(QStringLiteral("Data_Base"));
    query.sql().add(QStringLiteral(
        "select RAZAO_SOCIAL NOME from QUELA_FIS.EMPRESA WHERE Codigo_Empresa=:empresa"));
    query.paramByName(QStringLiteral("empresa")).setAsFloat(codigoEmpresa);
    query.open();
    if (query.eof())
        return {};
    return upperAsciiLetters(query.fieldByName(QStringLiteral("NOME")).asString());
}

QVariant BuscaValorCampo(const QString &tabela, const QString &campo, const QString &campoChave,
                         const QString &condicao, const QVariant &valorChave)
{
    db::Query query(QStringLiteral("data_base"));
    query.sql().add(QStringLiteral("SELECT ") + campo + QStringLiteral(" FROM ") + tabela +
                    QStringLiteral(" WHERE ") + campoChave + QStringLiteral(" = :1"));
    // The parentheses keep an OR inside the condition from bypassing the key: "A=1 OR B=2" still
    // applies only to rows whose key matches.
    if (!condicao.isEmpty())
        query.sql().add(QStringLiteral("AND (") + condicao + u')');
    query.paramByName(QStringLiteral("1")).setAsString(db::valueText(valorChave));
    query.open();
    if (query.eof())
        return {};
    return query.field(0).asVariant();
}

QVariant EmpresaAtual()
{
    db::Query query(QStringLiteral("Data_Base"));
    query.sql().add(QStringLiteral("select QUELA.PKG_QUELA.Get_Empresa EMPRESA from dual"));
    query.open();
    // Narrowed to 32 bits below, so company codes have to fit that range.
    const qint64 empresa =
        query.eof() ? 0 : query.fieldByName(QStringLiteral("EMPRESA")).asInteger();
    return QVariant::fromValue(qint32(empresa));
}

QDateTime DataHoraServidor()
{
    db::Query query(QStringLiteral("Data_Base"));
    query.sql().add(QStringLiteral("SELECT SYSDATE \"Data\" FROM DUAL"));
    query.open();
    // Read without testing eof(), because a SELECT from DUAL yields exactly one row.
    return query.fieldByName(QStringLiteral("Data")).asDateTime();
}

} // namespace session
