#include "SqlScript.h"

#include "SqlTokenizer.h"

namespace hostdb {

namespace {

bool hasLineBreak(const SqlToken &t)
{
    return t.kind == SqlToken::Space && t.text.contains(u'\n');
}

bool isLineComment(const SqlToken &t)
{
    return t.kind == SqlToken::Comment && t.text.startsWith(QStringLiteral("--"));
}

class Splitter
{
public:
    explicit Splitter(const QString &script) : m_tokens(tokenizeSql(script)) {}

    std::vector<ScriptStatement> run()
    {
        bool lineStart = true; // only blanks since the last line break
        for (size_t i = 0; i < m_tokens.size(); ++i) {
            const SqlToken &t = m_tokens[i];
            const bool code = t.kind != SqlToken::Space && t.kind != SqlToken::Comment;
            if (t.is(u"/") && lineStart && restOfLineBlank(i)) {
                flush(); // the "/" itself belongs to no statement
            } else {
                if (code && !m_hasCode) {
                    m_hasCode = true;
                    m_startLine = m_line;
                }
                if (code)
                    m_text += t.text;
                else if (m_hasCode)
                    m_text += t.text;
                if (t.kind == SqlToken::Word)
                    word(i);
                if (t.is(u";") && restOfLineBlank(i) && (!m_block || m_depth == 0)) {
                    if (!m_block)
                        m_text.chop(1);
                    flush();
                }
            }
            if (t.kind == SqlToken::Space || t.kind == SqlToken::Comment)
                m_line += int(t.text.count(u'\n'));
            if (hasLineBreak(t))
                lineStart = true;
            else if (t.kind != SqlToken::Space)
                lineStart = false;
        }
        flush();
        return std::move(m_statements);
    }

private:
    // Whether only blanks and a line comment follow token i up to the end of its line.
    bool restOfLineBlank(size_t i) const
    {
        for (size_t j = i + 1; j < m_tokens.size(); ++j) {
            const SqlToken &t = m_tokens[j];
            if (hasLineBreak(t))
                return true;
            if (t.kind != SqlToken::Space && !isLineComment(t))
                return false;
        }
        return true;
    }

    // The next word after token i, skipping blanks and comments.
    const SqlToken *nextWord(size_t i) const
    {
        for (size_t j = i + 1; j < m_tokens.size(); ++j) {
            const SqlToken &t = m_tokens[j];
            if (t.kind == SqlToken::Space || t.kind == SqlToken::Comment)
                continue;
            return t.kind == SqlToken::Word ? &t : nullptr;
        }
        return nullptr;
    }

    // A block is open from its BEGIN (or DECLARE) to the END that matches; CASE ... END nests
    // inside, while END IF and END LOOP close what this count never opened.
    void word(size_t i)
    {
        const SqlToken &t = m_tokens[i];
        if (!m_firstWordSeen) {
            m_firstWordSeen = true;
            m_block = t.is(u"BEGIN") || t.is(u"DECLARE");
            if (t.is(u"DECLARE"))
                m_depth = 1; // its BEGIN continues the same block
        }
        if (t.is(u"BEGIN") && !(m_declarePending && m_depth == 1)) {
            ++m_depth;
        } else if (t.is(u"CASE")) {
            ++m_depth;
        } else if (t.is(u"END")) {
            const SqlToken *following = nextWord(i);
            const bool closesOther = following && (following->is(u"IF") || following->is(u"LOOP"));
            if (!closesOther && m_depth > 0)
                --m_depth;
        }
        if (t.is(u"DECLARE"))
            m_declarePending = true;
        else if (t.is(u"BEGIN"))
            m_declarePending = false;
    }

    void flush()
    {
        const QString text = m_text.trimmed();
        if (m_hasCode && !text.isEmpty())
            m_statements.push_back({text, m_startLine, m_block});
        m_text.clear();
        m_hasCode = false;
        m_firstWordSeen = false;
        m_block = false;
        m_declarePending = false;
        m_depth = 0;
    }

    std::vector<SqlToken> m_tokens;
    std::vector<ScriptStatement> m_statements;
    QString m_text;
    int m_line = 1;
    int m_startLine = 1;
    bool m_hasCode = false;
    bool m_firstWordSeen = false;
    bool m_block = false;
    bool m_declarePending = false;
    int m_depth = 0;
};

} // namespace

std::vector<ScriptStatement> splitScript(const QString &script)
{
    return Splitter(script).run();
}

} // namespace hostdb
