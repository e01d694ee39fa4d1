#pragma once

#include <QDateTime>
#include <QString>
#include <QVariant>

// Single-value lookups every window uses. Each runs one statement on a query object of its own
// on the shared connection and lets database errors pass to its caller.
namespace session {

// The company's name, letters a to z in upper case (others as stored); "<Todas>" for a code of 0
// or less, without touching the database; empty when the company does not exist.
QString BuscaNomeEmpresa(double codigoEmpresa);

// The first column of the first row of "SELECT column FROM table WHERE keyColumn = :1", with
// "AND (condition)" on a second line when a condition is given; null when no row matches. The
// table, column, key column and condition are texts of the calling code, never user input; the
// key is bound as text (null as the empty string).
QVariant BuscaValorCampo(const QString &tabela, const QString &campo, const QString &campoChave,
                         const QString &condicao, const QVariant &valorChave);

// The session's current company as a 32-bit integer; 0 when none is set.
QVariant EmpresaAtual();

// The database server's current date and time.
QDateTime DataHoraServidor();

} // namespace session
