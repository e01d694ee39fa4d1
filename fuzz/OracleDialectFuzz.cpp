// The translation of the host's statements on any text: it never crashes or hangs, refuses
// exactly the texts with a NUL outside a quoted text, and never changes a literal: every non-empty
// string literal of the input comes out, in order and unchanged, and the only literal it adds is
// the 'X' of the one-row table that stands for DUAL.
#include "FuzzSupport.h"
#include "db/DbError.h"
#include "hostdb/OracleDialect.h"
#include "hostdb/SqlTokenizer.h"

using hostdb::SqlToken;

namespace {

// The contents of the closed, non-empty string literals ('' is Oracle's NULL and becomes one).
QStringList literals(const QString &sql)
{
    QStringList out;
    for (const SqlToken &t : hostdb::tokenizeSql(sql)) {
        if (t.kind == SqlToken::String && t.terminated && t.text.size() > 2)
            out << hostdb::unquoteSql(t);
    }
    return out;
}

// SET ROLE ... IDENTIFIED BY turns the password into a literal of its own.
bool setsRole(const QString &sql)
{
    for (const SqlToken &t : hostdb::tokenizeSql(sql)) {
        if (t.kind == SqlToken::Word && t.is(u"IDENTIFIED"))
            return true;
    }
    return false;
}

// A NUL that SQLite would take for the end of the text.
bool hasStrayNul(const QString &sql)
{
    for (const SqlToken &t : hostdb::tokenizeSql(sql)) {
        if (t.kind != SqlToken::String && t.kind != SqlToken::QuotedName &&
            t.text.contains(QChar(0)))
            return true;
    }
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzedDataProvider input(data, size);
    const QString sql = fuzzsupport::remainingText(input);
    std::vector<std::string> statements;
    try {
        statements = hostdb::translate(sql);
    } catch (const db::DatabaseError &) {
        FUZZ_CHECK(hasStrayNul(sql), fuzzsupport::shown(sql));
        return 0;
    }
    FUZZ_CHECK(!hasStrayNul(sql), fuzzsupport::shown(sql));
    FUZZ_CHECK(!statements.empty(), fuzzsupport::shown(sql));
    if (setsRole(sql))
        return 0;

    QString translated;
    QStringList out;
    for (const std::string &statement : statements) {
        const QString text = QString::fromStdString(statement);
        translated += text + QStringLiteral("\n");
        out << literals(text);
    }
    const QString detail =
        fuzzsupport::shown(sql) + QStringLiteral("\n  -> ") + fuzzsupport::shown(translated);
    qsizetype next = 0;
    for (const QString &literal : literals(sql)) {
        while (next < out.size() && out[next] != literal) {
            FUZZ_CHECK(out[next] == QLatin1String("X"), detail);
            ++next;
        }
        FUZZ_CHECK(next < out.size(), detail);
        ++next;
    }
    for (; next < out.size(); ++next)
        FUZZ_CHECK(out[next] == QLatin1String("X"), detail);
    return 0;
}
