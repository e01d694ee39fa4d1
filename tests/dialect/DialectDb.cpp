/*
 * Runs Oracle SQL on a SQLite database for the dialect tests. query translates the text, which may
 * become several SQLite statements, and runs them in order; value and queryNamed both go through
 * it. Errors from SQLite are thrown as SqlError.
 */
#include "DialectDb.h"

#include "db/SqlParams.h"
#include "hostdb/OracleDialect.h"

#include <memory>
#include <sqlite3.h>

namespace dialecttest {

namespace {

void bindValue(sqlite3_stmt *stmt, int index, const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
        sqlite3_bind_int64(stmt, index, value.toLongLong());
        return;
    case QMetaType::Double:
        sqlite3_bind_double(stmt, index, value.toDouble());
        return;
    default:
        // An empty string is bound as NULL, as Oracle treats the two alike. An invalid QVariant
        // ends up here too.
        if (value.isNull() || value.toString().isEmpty()) {
            sqlite3_bind_null(stmt, index);
        } else {
            const QByteArray text = value.toString().toUtf8();
            // SQLITE_TRANSIENT makes SQLite copy the bytes, since text is gone before the
            // statement runs.
            sqlite3_bind_text(stmt, index, text.constData(), int(text.size()), SQLITE_TRANSIENT);
        }
    }
}

} // namespace

DialectDb::DialectDb()
{
    hostdb::installDialect(handle());
}

Rows DialectDb::query(const QString &oracleSql, const QVariantList &params)
{
    Rows result;
    // Runs on across the translated statements, so params lists the values for all of them in
    // order.
    int nextParam = 0;
    for (const std::string &sql : hostdb::translate(oracleSql)) {
        sqlite3_stmt *raw = nullptr;
        if (sqlite3_prepare_v2(handle(), sql.c_str(), int(sql.size()), &raw, nullptr) != SQLITE_OK)
            throw SqlError(sqlite3_errmsg(handle()));
        // Finalizes the statement on every way out, the throw below included.
        const std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt *)> stmt(raw, sqlite3_finalize);
        // value() gives an invalid QVariant past the end of the list, so a missing parameter is
        // bound as NULL.
        for (int i = 1; i <= sqlite3_bind_parameter_count(raw); ++i)
            bindValue(raw, i, params.value(nextParam++));
        // Starts afresh for each statement: the caller gets the rows of the last one only.
        result = {};
        for (int c = 0; c < sqlite3_column_count(raw); ++c)
            result.columns << QString::fromUtf8(sqlite3_column_name(raw, c));
        int rc;
        while ((rc = sqlite3_step(raw)) == SQLITE_ROW) {
            QVariantList row;
            for (int c = 0; c < sqlite3_column_count(raw); ++c)
                row << RawDb::columnValue(raw, c);
            result.rows << row;
        }
        if (rc != SQLITE_DONE)
            throw SqlError(sqlite3_errmsg(handle()));
    }
    return result;
}

QVariant DialectDb::value(const QString &oracleSql, const QVariantList &params)
{
    const Rows result = query(oracleSql, params);
    return result.rows.isEmpty() ? QVariant() : result.rows.front().value(0);
}

Rows DialectDb::queryNamed(const QString &oracleSql, const QVariantMap &params)
{
    const db::ParsedStatement parsed = db::parseParams(oracleSql);
    QVariantList values;
    // markNames has an entry for each mark, so a name used twice puts its value in the list twice.
    for (const QString &name : parsed.markNames) {
        QVariant value;
        // Names match without regard to case; one that matches no key stays invalid and is bound
        // as NULL.
        for (auto it = params.begin(); it != params.end(); ++it) {
            if (it.key().compare(name, Qt::CaseInsensitive) == 0)
                value = it.value();
        }
        values << value;
    }
    return query(parsed.text, values);
}

} // namespace dialecttest
