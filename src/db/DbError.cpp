#include "DbError.h"

namespace db {

DatabaseError::DatabaseError(const QString &message, const QString &sqlState, int nativeCode)
    : std::runtime_error(message.toStdString()), m_message(message), m_sqlState(sqlState),
      m_nativeCode(nativeCode)
{}

} // namespace db
