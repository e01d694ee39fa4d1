/*
 * Builds the exception that carries a database failure, and the translated one for a damaged file.
 * The statement text stays empty until a caller adds it on the way up.
 */
#include "DbError.h"

#include "base/LanguageDispatch.h"

namespace db {

// The base class gets a UTF-8 copy for what(), while message() keeps the QString itself.
DatabaseError::DatabaseError(const QString &message, const QString &sqlState, int nativeCode)
    : std::runtime_error(message.toStdString()), m_message(message), m_sqlState(sqlState),
      m_nativeCode(nativeCode)
{}

DatabaseError damagedDatabase(const QString &databaseText, int nativeCode)
{
    // The order is Portuguese, Spanish, English, and every text must keep its %1, which the
    // database's own words replace below.
    const QString text = base::translated(
        {QStringLiteral(
             "O banco de dados do host está danificado: uma parte do arquivo não confere "
             "com o que foi gravado nela. Nada foi impresso nem gravado; restaure o "
             "arquivo de uma cópia de segurança. (%1)"),
         QStringLiteral("La base de datos del host está dañada: una parte del archivo no coincide "
                        "con lo que se grabó en ella. No se imprimió ni se grabó nada; restaure el "
                        "archivo desde una copia de seguridad. (%1)"),
         QStringLiteral("The host database is damaged: part of the file does not match what was "
                        "written to it. Nothing was printed or written; restore the file from a "
                        "backup. (%1)")});
    return DatabaseError(text.arg(databaseText), {}, nativeCode);
}

} // namespace db
