// The SQL tokenizer on any text: it never loses or adds a character, every token is well formed,
// and a value quoted by quoteSqlString always reads back as one literal holding that value.
#include "FuzzSupport.h"
#include "hostdb/SqlTokenizer.h"

using hostdb::SqlToken;

namespace {

bool isQuoted(SqlToken::Kind kind)
{
    return kind == SqlToken::String || kind == SqlToken::QuotedName;
}

void checkTokens(const QString &sql)
{
    const std::vector<SqlToken> tokens = hostdb::tokenizeSql(sql);
    QString joined;
    for (size_t i = 0; i < tokens.size(); ++i) {
        const SqlToken &t = tokens[i];
        FUZZ_CHECK(!t.text.isEmpty(), fuzzsupport::shown(sql));
        FUZZ_CHECK(t.terminated || i + 1 == tokens.size(), fuzzsupport::shown(t.text));
        FUZZ_CHECK(t.terminated || isQuoted(t.kind) || t.kind == SqlToken::Comment,
                   fuzzsupport::shown(t.text));
        if (isQuoted(t.kind) && t.terminated) {
            // Unquoting and quoting again gives the token back.
            const QChar quote = t.text.front();
            QString inner = hostdb::unquoteSql(t);
            inner.replace(quote, QString(2, quote));
            FUZZ_CHECK(quote + inner + quote == t.text, fuzzsupport::shown(t.text));
        }
        joined += t.text;
    }
    FUZZ_CHECK(joined == sql, fuzzsupport::shown(sql));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzedDataProvider input(data, size);
    const QString sql = fuzzsupport::remainingText(input);
    checkTokens(sql);

    // Whatever the value holds, quoting keeps it inside one literal.
    const QString literal = hostdb::quoteSqlString(sql);
    const std::vector<SqlToken> quoted = hostdb::tokenizeSql(literal);
    FUZZ_CHECK(quoted.size() == 1 && quoted[0].kind == SqlToken::String && quoted[0].terminated,
               fuzzsupport::shown(literal));
    FUZZ_CHECK(hostdb::unquoteSql(quoted[0]) == sql, fuzzsupport::shown(literal));
    return 0;
}
