#pragma once

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <functional>
#include <vector>

class QWidget;

namespace base {

class WindowTranslation;

// The plug-in's language switch: 1 Portuguese, 2 Spanish, 3 English. Setting the active language
// stores the number, whatever it is, and passes it to every linked translation component.
class LanguageDispatcher : public QObject
{
    Q_OBJECT
public:
    explicit LanguageDispatcher(QObject *parent = nullptr);
    ~LanguageDispatcher() override;

    static QStringList languageNames(); // by number, from 1

    int activeLanguage() const { return m_active; }
    void setActiveLanguage(int language);

signals:
    // After every setting, for what is translated outside the windows (the toolkit's texts).
    void languageChanged(int language);

private:
    friend class WindowTranslation;
    void link(WindowTranslation *translation);
    void unlink(WindowTranslation *translation);

    int m_active = 1;
    std::vector<WindowTranslation *> m_links;
};

// The dispatcher windows link their translation to: the shared data module's while it lives.
LanguageDispatcher *mainLanguageDispatcher();
void setMainLanguageDispatcher(LanguageDispatcher *dispatcher);

// One of texts (Portuguese, Spanish, English) in the main dispatcher's language, for what is
// worded when it is shown (messages, status texts); Portuguese without a dispatcher or when its
// language is none of the three.
QString translated(const QStringList &texts);

// The captions and hints of one window in every language, owned by the window. It switches the
// window's texts to languages 1 to 3 and ignores any other number.
class WindowTranslation : public QObject
{
    Q_OBJECT
public:
    static constexpr int kLanguageCount = 3;

    // Linked to a dispatcher, a window starts in the dispatcher's language.
    explicit WindowTranslation(QWidget *window, LanguageDispatcher *dispatcher = nullptr);
    ~WindowTranslation() override;

    // texts: Portuguese, Spanish, English. A window's caption is its title, a group box's its
    // title, any other control's its text.
    void addCaption(QObject *control, const QStringList &texts);
    void addHint(QWidget *control, const QStringList &texts);
    void addProperty(QObject *control, const char *property, const QStringList &texts);
    // For texts no property holds (the items of a list): apply gets the language, 1 to 3, now
    // and at every switch while control lives.
    void addHandler(QObject *control, std::function<void(int language)> apply);

    int language() const { return m_language; }
    void setLanguage(int language);

    LanguageDispatcher *dispatcher() const { return m_dispatcher; }
    void setDispatcher(LanguageDispatcher *dispatcher);

private:
    struct Entry
    {
        QPointer<QObject> control;
        QByteArray property;
        QStringList texts;
        std::function<void(int)> handler;
    };
    void apply(const Entry &entry) const;

    std::vector<Entry> m_entries;
    QPointer<LanguageDispatcher> m_dispatcher;
    int m_language = 1;
};

} // namespace base
