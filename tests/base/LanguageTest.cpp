/*
 * Checks that the title, group title, label and tooltip of a window, and texts fetched on demand,
 * follow the language number held by a dispatcher. TranslatedWindow builds Portuguese widgets and
 * registers three wordings for each text. The tests then move the dispatcher and compare texts()
 * with one of the expected lists below. They also cover numbers outside 1 to 3, windows created
 * late, and either side being destroyed first.
 */
#include "base/LanguageDispatch.h"

#include <QGroupBox>
#include <QLabel>
#include <QWidget>
#include <gtest/gtest.h>
#include <memory>

using namespace base;

namespace {

// A window with one text of each kind the translation handles.
struct TranslatedWindow
{
    explicit TranslatedWindow(LanguageDispatcher *dispatcher)
    {
        window.setWindowTitle(QStringLiteral("Relatório"));
        group = new QGroupBox(QStringLiteral("Período"), &window);
        label = new QLabel(QStringLiteral("Data"), &window);
        translation = new WindowTranslation(&window, dispatcher);
        translation->addCaption(&window, {"Relatório", "Informe", "Report"});
        translation->addCaption(group, {"Período", "Período (es)", "Period"});
        translation->addCaption(label, {"Data", "Fecha", "Date"});
        translation->addHint(label,
                             {"Data do inventário", "Fecha del inventario", "Inventory date"});
    }

    QStringList texts() const
    {
        // The order must match the expected lists below, which are compared element by element.
        return {window.windowTitle(), group->title(), label->text(), label->toolTip()};
    }

    // Held by value: its destructor also deletes group and label, which are its child widgets.
    QWidget window;
    QGroupBox *group;
    QLabel *label;
    WindowTranslation *translation;
};

const QStringList kPortuguese{"Relatório", "Período", "Data", "Data do inventário"};
// The "(es)" suffix makes the Spanish group title differ from the Portuguese one, so a group left
// untranslated fails the comparison.
const QStringList kSpanish{"Informe", "Período (es)", "Fecha", "Fecha del inventario"};
const QStringList kEnglish{"Report", "Period", "Date", "Inventory date"};

TEST(LanguageDispatch, SwitchesLanguagesOneToThreeAndIgnoresOthers)
{
    LanguageDispatcher dispatcher;
    EXPECT_EQ(dispatcher.activeLanguage(), 1);
    EXPECT_EQ(LanguageDispatcher::languageNames(),
              (QStringList{"Portuguese", "Spanish", "English"}));
    TranslatedWindow w(&dispatcher);
    EXPECT_EQ(w.texts(), kPortuguese);
    const struct
    {
        int language;
        // Each row starts from the texts the previous row left: 0 after 3 must keep English, and 4
        // and -1 after 2 must keep Spanish.
        QStringList texts;
    } steps[] = {
        {3, kEnglish},  {0, kEnglish},    {2, kSpanish},    {4, kSpanish},
        {-1, kSpanish}, {1, kPortuguese}, {7, kPortuguese},
    };
    for (const auto &step : steps) {
        dispatcher.setActiveLanguage(step.language);
        // The dispatcher reports even an unknown number as given; only the window's texts ignore
        // it.
        EXPECT_EQ(dispatcher.activeLanguage(), step.language);
        EXPECT_EQ(w.texts(), step.texts) << "language " << step.language;
    }
}

TEST(LanguageDispatch, WindowCreatedLaterStartsInTheActiveLanguage)
{
    LanguageDispatcher dispatcher;
    // Set before the window exists, so English can't come from a later change of language.
    dispatcher.setActiveLanguage(3);
    TranslatedWindow w(&dispatcher);
    EXPECT_EQ(w.texts(), kEnglish);
    EXPECT_EQ(w.translation->language(), 3);
}

TEST(LanguageDispatch, EitherSideMayGoFirst)
{
    auto dispatcher = std::make_unique<LanguageDispatcher>();
    auto first = std::make_unique<TranslatedWindow>(dispatcher.get());
    TranslatedWindow second(dispatcher.get());
    // The dispatcher outlives this window, so the next change must cope with a registered window
    // that has gone.
    first.reset();
    dispatcher->setActiveLanguage(2);
    EXPECT_EQ(second.texts(), kSpanish);
    dispatcher.reset();
    EXPECT_EQ(second.translation->dispatcher(), nullptr);
    EXPECT_EQ(second.texts(), kSpanish);
}

} // namespace

namespace {

// A text worded when shown follows the main dispatcher; a number that is no language, or no
// dispatcher at all, gives the Portuguese text. Lists follow through their handler, which gets
// only the three languages.
TEST(LanguageDispatch, TextsWordedWhenShownAndListsFollowTheDispatcher)
{
    const QStringList texts{"Fechar", "Cerrar", "Close"};
    // Kept so the last line can put it back; otherwise the global would point at the local
    // dispatcher after the test ends.
    LanguageDispatcher *before = mainLanguageDispatcher();
    setMainLanguageDispatcher(nullptr);
    EXPECT_EQ(translated(texts), QStringLiteral("Fechar"));
    LanguageDispatcher dispatcher;
    setMainLanguageDispatcher(&dispatcher);
    QWidget window;
    QStringList handled;
    WindowTranslation translation(&window, &dispatcher);
    translation.addHandler(&window, [&](int language) { handled.append(texts[language - 1]); });
    const struct
    {
        int language;
        const char *text;
    } cases[] = {{2, "Cerrar"}, {3, "Close"}, {0, "Fechar"}, {7, "Fechar"}, {1, "Fechar"}};
    for (const auto &c : cases) {
        dispatcher.setActiveLanguage(c.language);
        EXPECT_EQ(translated(texts), QString::fromUtf8(c.text)) << c.language;
    }
    // The first "Fechar" comes from registering the handler while language 1 is active. The loop
    // then adds entries for 2, 3 and 1, and none for 0 and 7.
    EXPECT_EQ(handled, (QStringList{"Fechar", "Cerrar", "Close", "Fechar"}));
    setMainLanguageDispatcher(before);
}

} // namespace
