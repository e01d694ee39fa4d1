#pragma once

#include <QHash>
#include <QTranslator>
#include <vector>

namespace session {

// Translates the user-interface toolkit's own texts (standard buttons, context menus, standard
// dialogs) from an INI file: one section per language, in file order, each line
// "Context|Source text=Translation". The plug-in-readme documents the format.
class ToolkitLocalizer : public QTranslator
{
    Q_OBJECT
public:
    explicit ToolkitLocalizer(QObject *parent = nullptr);
    ~ToolkitLocalizer() override;

    // Replaces the languages by those of the file. A file that cannot be read or holds a bad line
    // raises std::runtime_error naming the line, and nothing of it is kept.
    void loadFromFile(const QString &path);
    // The same from text in that format; origin names it in an error.
    void loadFromText(const QString &content, const QString &origin);

    QStringList languages() const; // in file order
    int languageIndex() const { return m_index; }
    void setLanguageIndex(int index); // -1: none

    bool active() const { return m_active; }
    // Installs the translator on the application, or removes it.
    void setActive(bool on);

    QString translate(const char *context, const char *sourceText,
                      const char *disambiguation = nullptr, int n = -1) const override;
    bool isEmpty() const override;

private:
    struct Language
    {
        QString name;
        QHash<QString, QString> texts; // "Context|Source text" -> translation
    };

    std::vector<Language> m_languages;
    int m_index = -1;
    bool m_active = false;
};

} // namespace session
