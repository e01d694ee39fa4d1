/*
 * Switches window texts between languages at run time. A WindowTranslation records texts or
 * handlers per control and applies each one as it is added; a LanguageDispatcher holds raw
 * pointers to the linked translations and pushes each new language to them. Both ends undo the
 * link when destroyed, so neither keeps a pointer to a dead partner.
 */
#include "LanguageDispatch.h"

#include <QGroupBox>
#include <QWidget>
#include <algorithm>

namespace base {

namespace {
// QPointer turns null when the dispatcher is destroyed, so translated then falls back to the first
// text.
QPointer<LanguageDispatcher> &mainDispatcher()
{
    static QPointer<LanguageDispatcher> dispatcher;
    return dispatcher;
}
} // namespace

LanguageDispatcher *mainLanguageDispatcher()
{
    return mainDispatcher().data();
}

void setMainLanguageDispatcher(LanguageDispatcher *dispatcher)
{
    mainDispatcher() = dispatcher;
}

QString translated(const QStringList &texts)
{
    const LanguageDispatcher *dispatcher = mainLanguageDispatcher();
    const int language = dispatcher ? dispatcher->activeLanguage() : 1;
    const bool known = language >= 1 && language <= WindowTranslation::kLanguageCount;
    // A list too short for the language also gives its first text, and an empty list an empty
    // string.
    const qsizetype index = known && language <= texts.size() ? language - 1 : 0;
    return texts.value(index);
}

// --- LanguageDispatcher ---

LanguageDispatcher::LanguageDispatcher(QObject *parent) : QObject(parent) {}

// Loops over a copy because setDispatcher(nullptr) calls unlink, which erases from m_links.
LanguageDispatcher::~LanguageDispatcher()
{
    // Windows may outlive the dispatcher; they keep their texts and forget it.
    for (WindowTranslation *t : std::vector<WindowTranslation *>(m_links))
        t->setDispatcher(nullptr);
}

QStringList LanguageDispatcher::languageNames()
{
    return {QStringLiteral("Portuguese"), QStringLiteral("Spanish"), QStringLiteral("English")};
}

void LanguageDispatcher::setActiveLanguage(int language)
{
    // Stored before the loop, so a handler that calls translated already gets the new language if
    // this is the main dispatcher.
    m_active = language;
    for (WindowTranslation *t : std::vector<WindowTranslation *>(m_links))
        t->setLanguage(language);
    emit languageChanged(language);
}

void LanguageDispatcher::link(WindowTranslation *translation)
{
    if (std::find(m_links.begin(), m_links.end(), translation) == m_links.end())
        m_links.push_back(translation);
}

void LanguageDispatcher::unlink(WindowTranslation *translation)
{
    m_links.erase(std::remove(m_links.begin(), m_links.end(), translation), m_links.end());
}

// --- WindowTranslation ---

WindowTranslation::WindowTranslation(QWidget *window, LanguageDispatcher *dispatcher)
    : QObject(window)
{
    setDispatcher(dispatcher);
}

WindowTranslation::~WindowTranslation()
{
    setDispatcher(nullptr);
}

void WindowTranslation::setDispatcher(LanguageDispatcher *dispatcher)
{
    // Setting the same dispatcher again neither relinks nor reapplies texts.
    if (m_dispatcher == dispatcher)
        return;
    if (m_dispatcher)
        m_dispatcher->unlink(this);
    m_dispatcher = dispatcher;
    if (dispatcher) {
        dispatcher->link(this);
        // An active language outside 1 to 3 is ignored here, so the window keeps the one it had.
        setLanguage(dispatcher->activeLanguage());
    }
}

void WindowTranslation::addCaption(QObject *control, const QStringList &texts)
{
    // The choice is made once, now: a widget that is a window at this moment stays bound to
    // windowTitle.
    const auto *widget = qobject_cast<QWidget *>(control);
    if (widget && widget->isWindow())
        addProperty(control, "windowTitle", texts);
    else if (qobject_cast<QGroupBox *>(control))
        addProperty(control, "title", texts);
    else
        addProperty(control, "text", texts);
}

void WindowTranslation::addHint(QWidget *control, const QStringList &texts)
{
    addProperty(control, "toolTip", texts);
}

void WindowTranslation::addProperty(QObject *control, const char *property,
                                    const QStringList &texts)
{
    m_entries.push_back(Entry{control, property, texts, {}});
    apply(m_entries.back());
}

// The parameter hides the method apply, hence this->apply below. A handler must not add entries to
// this same translation, since setLanguage is iterating over m_entries when it calls it.
void WindowTranslation::addHandler(QObject *control, std::function<void(int)> apply)
{
    m_entries.push_back(Entry{control, {}, {}, std::move(apply)});
    this->apply(m_entries.back());
}

void WindowTranslation::setLanguage(int language)
{
    if (language < 1 || language > kLanguageCount)
        return;
    m_language = language;
    for (const Entry &entry : m_entries)
        apply(entry);
}

void WindowTranslation::apply(const Entry &entry) const
{
    // Entries of destroyed controls stay in the list but are skipped. With two texts and language
    // 3 the property keeps its current value.
    if (entry.control && entry.handler)
        entry.handler(m_language);
    else if (entry.control && m_language <= entry.texts.size())
        entry.control->setProperty(entry.property.constData(), entry.texts.at(m_language - 1));
}

} // namespace base
