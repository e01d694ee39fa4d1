#include "OracleDialect.h"

#include "DateColumn.h"
#include "HostObjects.h"
#include "OracleFunctions.h"
#include "SqlTokenizer.h"
#include "StatementSplit.h"
#include "db/DbError.h"

#include <QHash>
#include <QMutex>
#include <exception>

namespace hostdb {

namespace {

constexpr qsizetype kCacheLimit = 2000;

QMutex &cacheMutex()
{
    static QMutex mutex;
    return mutex;
}

QHash<QString, std::vector<std::string>> &translationCache()
{
    static QHash<QString, std::vector<std::string>> translations;
    return translations;
}

} // namespace

// SQLite stops reading at a NUL: the part after it would be dropped unseen, past the check
// that a text holds one statement only. Inside a literal SQLite rejects the cut literal itself.
void refuseStrayNul(const QString &oracleSql)
{
    if (!oracleSql.contains(QChar(0)))
        return;
    qsizetype offset = 0;
    for (const SqlToken &tok : tokenizeSql(oracleSql)) {
        const qsizetype at = tok.text.indexOf(QChar(0));
        if (at >= 0 && tok.kind != SqlToken::String && tok.kind != SqlToken::QuotedName)
            throw db::DatabaseError(
                QStringLiteral("The statement holds a NUL character outside a quoted text, at "
                               "position %1; it was not run.")
                    .arg(offset + at + 1));
        offset += tok.text.size();
    }
}

std::vector<std::string> translate(const QString &oracleSql)
{
    refuseStrayNul(oracleSql);
    QMutex &mutex = cacheMutex();
    QHash<QString, std::vector<std::string>> &cache = translationCache();
    {
        QMutexLocker lock(&mutex);
        if (const auto it = cache.constFind(oracleSql); it != cache.cend())
            return *it;
    }
    std::vector<std::string> result;
    try {
        result = splitAndTranslate(oracleSql);
    } catch (const std::exception &) {
        result = {oracleSql.toStdString()}; // SQLite's own error will tell
    }
    if (oracleSql.contains(QLatin1String("IDENTIFIED"), Qt::CaseInsensitive))
        return result; // a role's password stays only as long as the caller keeps the text
    QMutexLocker lock(&mutex);
    if (cache.size() >= kCacheLimit)
        cache.clear(); // texts with literals in them could otherwise grow it without end
    cache.insert(oracleSql, result);
    return result;
}

bool translationCached(const QString &oracleSql)
{
    QMutexLocker lock(&cacheMutex());
    return translationCache().contains(oracleSql);
}

void installDialect(sqlite3 *db)
{
    installOracleFunctions(db);
    installDateColumn(db);
    installHostObjects(db);
}

bool uninstallDialect(sqlite3 *db)
{
    const bool hostObjects = uninstallHostObjects(db);
    const bool dateColumn = uninstallDateColumn(db);
    return uninstallOracleFunctions(db) && hostObjects && dateColumn;
}

bool callsRoutines(const QString &oracleSql)
{
    // Only the first two words count; the text may be long.
    const std::vector<SqlToken> tokens = tokenizeSql(QStringView(oracleSql).left(256));
    std::vector<const SqlToken *> words;
    for (const SqlToken &tok : tokens) {
        if (tok.kind != SqlToken::Space && tok.kind != SqlToken::Comment)
            words.push_back(&tok);
        if (words.size() == 2)
            break;
    }
    if (words.empty())
        return false;
    if (words[0]->is(u"DECLARE"))
        return true;
    if (!words[0]->is(u"BEGIN") || words.size() < 2)
        return false;
    const SqlToken &next = *words[1];
    return !(next.is(u";") || next.is(u"TRANSACTION") || next.is(u"DEFERRED") ||
             next.is(u"IMMEDIATE") || next.is(u"EXCLUSIVE"));
}

db::Dialect oracleDialect()
{
    return {translate, installDialect, uninstallDialect, callsRoutines};
}

} // namespace hostdb