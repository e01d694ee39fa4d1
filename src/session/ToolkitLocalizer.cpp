/*
 * Supplies translations to Qt from a text file with one [language] section per language and lines
 * of the form Context|Text=Translation. A load replaces all languages and clears the choice, so
 * setLanguageIndex has to follow it; setActive then registers the object with the application, and
 * Qt calls translate for each text it looks up.
 */
#include "ToolkitLocalizer.h"

#include <QCoreApplication>
#include <QFile>
#include <stdexcept>

namespace session {

namespace {

[[noreturn]] void badFile(const QString &path, int line, const QString &what)
{
    throw std::runtime_error(QStringLiteral("Arquivo de tradução %1, linha %2: %3")
                                 .arg(path)
                                 .arg(line)
                                 .arg(what)
                                 .toStdString());
}

// \n, \t and \\ in a translation; any other backslash stays as written.
QString unescape(QStringView value)
{
    // Turns the two characters \n into a line break, while \q keeps its backslash. The test for a
    // next character also leaves a lone backslash at the end as it is.
    QString out;
    out.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value.at(i);
        if (c == u'\\' && i + 1 < value.size()) {
            const QChar next = value.at(i + 1);
            if (next == u'n' || next == u't' || next == u'\\') {
                out += next == u'n' ? u'\n' : next == u't' ? u'\t' : u'\\';
                ++i;
                continue;
            }
        }
        out += c;
    }
    return out;
}

} // namespace

ToolkitLocalizer::ToolkitLocalizer(QObject *parent) : QTranslator(parent) {}

ToolkitLocalizer::~ToolkitLocalizer()
{
    setActive(false);
}

void ToolkitLocalizer::loadFromFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        badFile(path, 0, file.errorString());
    loadFromText(QString::fromUtf8(file.readAll()), path);
}

void ToolkitLocalizer::loadFromText(const QString &content, const QString &path)
{
    // Filled apart from m_languages, so a malformed line throws and leaves the languages loaded
    // before untouched.
    std::vector<Language> languages;
    const QStringList lines = content.split(u'\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const int lineNo = int(i + 1);
        QStringView line = QStringView(lines.at(i)).trimmed();
        // A byte order mark would otherwise hide the bracket or comment sign that opens the first
        // line.
        if (i == 0 && line.startsWith(QChar(0xfeff)))
            line = line.mid(1).trimmed();
        if (line.isEmpty() || line.startsWith(u';') || line.startsWith(u'#'))
            continue;
        if (line.startsWith(u'[')) {
            // The shortest valid header is three characters, such as [x]; [] is refused.
            if (!line.endsWith(u']') || line.size() < 3)
                badFile(path, lineNo, QStringLiteral("seção mal formada"));
            languages.push_back(Language{line.mid(1, line.size() - 2).trimmed().toString(), {}});
            continue;
        }
        // The first equals sign divides the line, so a translation may contain more of them but a
        // key may not.
        const qsizetype eq = line.indexOf(u'=');
        if (eq < 0)
            badFile(path, lineNo, QStringLiteral("falta '='"));
        if (languages.empty())
            badFile(path, lineNo, QStringLiteral("texto fora de uma seção de idioma"));
        const QStringView key = line.left(eq).trimmed();
        const qsizetype bar = key.indexOf(u'|');
        // Covers a missing bar (-1), an empty context (0) and an empty text after the bar.
        if (bar <= 0 || bar == key.size() - 1)
            badFile(path, lineNo, QStringLiteral("a chave deve ser Contexto|Texto"));
        // Trimmed before unescaping, so a line break or tab written as an escape at either end
        // survives.
        languages.back().texts.insert(key.toString(), unescape(line.mid(eq + 1).trimmed()));
    }
    m_languages = std::move(languages);
    // An index into the old list could mean another language or none in the new one.
    m_index = -1;
}

QStringList ToolkitLocalizer::languages() const
{
    QStringList names;
    for (const Language &l : m_languages)
        names.append(l.name);
    return names;
}

void ToolkitLocalizer::setLanguageIndex(int index)
{
    // An index out of range means no language, which makes translate return nothing.
    m_index = index >= 0 && index < int(m_languages.size()) ? index : -1;
}

void ToolkitLocalizer::setActive(bool on)
{
    // Without an application object nothing can be registered, and m_active keeps its value so
    // that a later call can still do the work.
    if (on == m_active || !QCoreApplication::instance())
        return;
    m_active = on;
    if (on)
        QCoreApplication::installTranslator(this);
    else
        QCoreApplication::removeTranslator(this);
}

QString ToolkitLocalizer::translate(const char *context, const char *sourceText, const char *,
                                    int) const
{
    // A null string tells Qt that this translator has no answer; the same holds for a key that is
    // not found below.
    if (m_index < 0 || !context || !sourceText)
        return {};
    const QString key = QString::fromUtf8(context) + u'|' + QString::fromUtf8(sourceText);
    return m_languages[m_index].texts.value(key);
}

bool ToolkitLocalizer::isEmpty() const
{
    // The index is tested first, as -1 must not reach the vector.
    return m_index < 0 || m_languages[m_index].texts.isEmpty();
}

} // namespace session
