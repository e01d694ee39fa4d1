#include "HostProcess.h"
#include "RawDb.h"
#include "TestSupport.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>

// What the plug-in's windows show, read from the real library in quela-host under Xvfb through
// the widget probe, with real keys, clicks and wheel turns.
namespace {

using namespace hostprocess;

const QString kReport = QStringLiteral("^Relat.*Invent");

// The windows each language's walk meets, by their titles.
struct Language
{
    const char *number;
    QString search;
    QString warning;
    QString preview;
    QString listing;
    QString message;
};

const Language kLanguages[] = {
    {"1", "^Pesquisa", "Advert", "^Visualiza", "^Inconsist", "^Mensagem$"},
    {"2", "^B.*squeda", "Advert", "^Visualiza", "^Inconsist", "^Mensaje$"},
    {"3", "^Search", "Warning", "^Preview$", "^Accounting", "^Message$"},
};

// Texts that read the same in two or three of the languages: the report's own name, numbers,
// signs and words the languages share.
const QSet<QString> kShared = {
    QStringLiteral("Relatório - Sumário de Inventário"),
    QStringLiteral("&OK"),
    QStringLiteral("OK"),
    QStringLiteral("Zoom"),
    QStringLiteral("Aviso"),
    QStringLiteral("&Imprime"),
    QStringLiteral("Imprime"),
    QStringLiteral("Página anterior"),
    QStringLiteral("Última página"),
    QStringLiteral("Última Entrada"),
    QStringLiteral("Iniciado"),
    QStringLiteral("Finalizado"),
    QStringLiteral("Mi&núsculas"),
    QStringLiteral("&Localizar"),
    QStringLiteral("Localizar"),
    QStringLiteral("<Todos>"),
    QStringLiteral("Empresa"),
    QStringLiteral("Documento"),
    QStringLiteral("Error"),
    QStringLiteral("Cancelar"),
    QStringLiteral("&Cancelar"),
};

// Controls whose text is data (from the database or typed), not a text of the window.
const QSet<QString> kData = {
    QStringLiteral("edtInventario"), QStringLiteral("lblAlmoxarifado"),
    QStringLiteral("lblData"),       QStringLiteral("L_DescricaoTabela"),
    QStringLiteral("Word_Search"),   QStringLiteral("NumEdit1"),
    QStringLiteral("Memo1"),         QStringLiteral("Memo_Descricao"),
    QStringLiteral("L_Status"), // "Página 1 de 24": its words are checked below
};

// How many texts each window shows at least, data left aside.
const QHash<QString, int> kTextsAtLeast = {
    {QStringLiteral("report"), 15},  {QStringLiteral("search"), 20},
    {QStringLiteral("warning"), 3},  {QStringLiteral("preview"), 20},
    {QStringLiteral("listing"), 10}, {QStringLiteral("message"), 2},
};

bool sharedText(const QString &text)
{
    static const QRegularExpression neutral(QStringLiteral("^[\\d\\s%<>=.,:/()+-]*$"));
    return kShared.contains(text) || neutral.match(text).hasMatch();
}

class WindowTexts : public ProbedHost
{
protected:
    void SetUp() override
    {
        ProbedHost::SetUp();
        if (!IsSkipped())
            m_db = sampleDatabase({200, 2000});
    }

    ProcessResult walk(const QStringList &steps, const QStringList &hostOptions = {})
    {
        return runProbed(QStringList{QStringLiteral("--db"), m_db} + hostOptions, steps);
    }

    QString m_db;
};

// Each text a window shows, by where it stands: the window, the control, its kind and its place
// among the control's texts of that kind.
QHash<QString, QString> textsByPlace(const QList<ProbedText> &dump)
{
    QHash<QString, QString> byPlace;
    QHash<QString, int> seen;
    for (const ProbedText &t : dump) {
        if (t.kind == u"geometry" || t.kind == u"selected" || t.kind == u"row" ||
            t.kind == u"current" || kData.contains(t.object))
            continue;
        QString place = t.className + u'/' + t.object + u'/' + t.kind;
        // The window's title changes with the language: the window is the one the walk met
        // at that step, so the place is the control's.
        place += u'#' + QString::number(seen[place]++);
        byPlace.insert(place, t.text);
    }
    return byPlace;
}

// Every window of the plug-in in each language: the report window, the lookup, a warning, the
// preview, the inconsistency listing and the message window. No text of one language stands
// where another language has its own.
TEST_F(WindowTexts, EveryWindowShowsOnlyItsLanguage)
{
    const QStringList windows{"report", "search", "warning", "preview", "listing", "message"};
    QHash<QString, QHash<QString, QString>> texts[3];
    for (int l = 0; l < 3; ++l) {
        const Language &language = kLanguages[l];
        SCOPED_TRACE(language.number);
        const QString n = QString::fromLatin1(language.number);
        auto dump = [&](const QString &window) {
            return QStringLiteral("texts:") + textsFile(window + n);
        };
        // The field keeps what was typed before, and takes digits and Backspace only: Backspace
        // clears it for the next code.
        const QStringList steps{QStringLiteral("wait:") + kReport,
                                dump("report"),
                                QStringLiteral("key:F3"),
                                QStringLiteral("wait:") + language.search,
                                dump("search"),
                                language.search,
                                QStringLiteral("wait:") + kReport,
                                QStringLiteral("key:alt+v"),
                                QStringLiteral("wait:") + language.warning,
                                dump("warning"),
                                language.warning,
                                QStringLiteral("wait:") + kReport,
                                QStringLiteral("click:60,91"),
                                QStringLiteral("type:1"),
                                QStringLiteral("key:Tab alt+v"),
                                QStringLiteral("wait:") + language.preview,
                                dump("preview"),
                                language.preview,
                                QStringLiteral("wait:") + kReport,
                                QStringLiteral("click:60,91"),
                                QStringLiteral("key:End BackSpace BackSpace BackSpace"),
                                QStringLiteral("type:6"),
                                QStringLiteral("key:Tab alt+v"),
                                QStringLiteral("wait:") + language.listing,
                                dump("listing"),
                                language.listing,
                                QStringLiteral("wait:") + kReport,
                                QStringLiteral("click:60,91"),
                                QStringLiteral("key:End BackSpace BackSpace BackSpace"),
                                QStringLiteral("type:7"),
                                QStringLiteral("key:Tab alt+v"),
                                QStringLiteral("wait:") + language.message,
                                dump("message"),
                                QStringLiteral("key:Return"),
                                QStringLiteral("gone:") + language.message,
                                kReport};
        const ProcessResult run = walk(steps, {QStringLiteral("--language"), n});
        const std::string output = run.output.toStdString();
        ASSERT_TRUE(run.output.contains(QStringLiteral("e2e: host exit 0"))) << output;
        for (const QString &window : windows) {
            const QList<ProbedText> dump = this->texts(window + n);
            ASSERT_FALSE(dump.isEmpty()) << window.toStdString() << "\n" << output;
            // Only the window met, without the report window behind it.
            QList<ProbedText> own;
            for (const ProbedText &t : dump) {
                if (window == u"report" || !t.window.contains(QStringLiteral("Sumário")))
                    own.append(t);
            }
            texts[l].insert(window, textsByPlace(own));
        }
        const QString status =
            textOf(this->texts(QStringLiteral("preview") + n), QStringLiteral("L_Status"));
        EXPECT_TRUE(status.startsWith(QStringList{"Página ", "Página ", "Page "}[l]))
            << status.toStdString();
    }

    for (const QString &window : windows) {
        SCOPED_TRACE(window.toStdString());
        const QHash<QString, QString> &portuguese = texts[0][window];
        // As many texts as the window shows: the probe read it whole.
        EXPECT_GE(portuguese.size(), kTextsAtLeast.value(window));
        for (auto it = portuguese.cbegin(); it != portuguese.cend(); ++it) {
            const QString spanish = texts[1][window].value(it.key());
            const QString english = texts[2][window].value(it.key());
            EXPECT_FALSE(spanish.isEmpty() || english.isEmpty())
                << it.key().toStdString()
                << " shows only in Portuguese: " << it.value().toStdString();
            const QString words[] = {it.value(), spanish, english};
            for (int a = 0; a < 3; ++a) {
                for (int b = a + 1; b < 3; ++b) {
                    if (words[a] == words[b] && !sharedText(words[a]))
                        ADD_FAILURE()
                            << it.key().toStdString() << " reads '" << words[a].toStdString()
                            << "' in languages " << a + 1 << " and " << b + 1;
                }
            }
        }
    }
}

// The context menus name the Enter key as people call it, never "Return" ("Retorno"), and the
// technical details copied from the message window carry headings in the user's language, as the
// database's message above them does. Menus
// opened with the keyboard's menu key, the first item chosen with Down and Enter.
TEST_F(WindowTexts, MenusAndCopiedDetailsSpeakTheLanguage)
{
    const QStringList headings[] = {
        {"****** Mensagem Exibida ******", "****** Mensagem Técnica ******"},
        {"****** Mensaje Mostrado ******", "****** Mensaje Técnico ******"},
        {"****** Message Shown ******", "****** Technical Message ******"},
    };
    for (int l = 0; l < 3; ++l) {
        const Language &language = kLanguages[l];
        SCOPED_TRACE(language.number);
        const QString n = QString::fromLatin1(language.number);
        auto dump = [&](const QString &name) {
            return QStringLiteral("texts:") + textsFile(name + n);
        };
        const QStringList steps{QStringLiteral("wait:") + kReport,
                                QStringLiteral("key:F3"),
                                QStringLiteral("wait:") + language.search,
                                QStringLiteral("key:Menu"),
                                dump("word-menu"),
                                QStringLiteral("press:Escape"),
                                QStringLiteral("key:Tab Menu"),
                                dump("list-menu"),
                                QStringLiteral("press:Escape"),
                                language.search,
                                QStringLiteral("wait:") + kReport,
                                QStringLiteral("click:60,91"),
                                QStringLiteral("key:ctrl+a"),
                                QStringLiteral("type:7"),
                                QStringLiteral("key:Tab alt+v"),
                                QStringLiteral("wait:") + language.message,
                                QStringLiteral("key:Menu"),
                                dump("message-menu"),
                                QStringLiteral("press:Down Return"),
                                dump("copied"),
                                QStringLiteral("key:Return"),
                                QStringLiteral("gone:") + language.message,
                                kReport};
        const ProcessResult run = walk(steps, {QStringLiteral("--language"), n});
        const std::string output = run.output.toStdString();
        ASSERT_TRUE(run.output.contains(QStringLiteral("e2e: host exit 0"))) << output;
        int enterKeys = 0;
        for (const char *menu : {"word-menu", "list-menu", "message-menu"}) {
            const QList<ProbedText> dump = texts(QString::fromLatin1(menu) + n);
            ASSERT_FALSE(dump.isEmpty()) << menu << "\n" << output;
            for (const ProbedText &t : dump) {
                if (t.kind != u"shortcut")
                    continue;
                EXPECT_FALSE(t.text.contains(QStringLiteral("Return")) ||
                             t.text.contains(QStringLiteral("Retorno")))
                    << menu << ": " << t.text.toStdString();
                enterKeys += t.text == QStringList{"Enter", "Intro", "Enter"}[l];
            }
        }
        // Localizar in the search text's menu, OK in the list's, Fechar in the message's.
        EXPECT_EQ(enterKeys, 3) << output;
        // Inventory 7 is held by another session: the database's message for it, in the
        // session's language, read from the raw tables.
        RawDb raw(m_db);
        const QString message =
            raw.value(l == 0 ? QStringLiteral("SELECT MENSAGEM FROM QUELA__ERRO_MENSAGEM "
                                              "WHERE CODIGO = 'ORA-00054'")
                             : QStringLiteral("SELECT MENSAGEM FROM QUELA__ERRO_MENSAGEM_IDIOMA "
                                              "WHERE CODIGO = 'ORA-00054' AND IDIOMA = %1")
                                   .arg(l + 1))
                .toString();
        ASSERT_FALSE(message.isEmpty());
        EXPECT_EQ(textOf(texts(QStringLiteral("message-menu") + n), QStringLiteral("Memo1")),
                  message);
        const QString copied =
            textOf(texts(QStringLiteral("copied") + n), QStringLiteral("clipboard"));
        EXPECT_TRUE(copied.startsWith(headings[l][0] + QStringLiteral("\r\n")))
            << copied.toStdString();
        EXPECT_TRUE(
            copied.contains(QStringLiteral("\r\n") + headings[l][1] + QStringLiteral("\r\n")))
            << copied.toStdString();
    }
}

// The print dialog in Spanish: what the toolkit's own Spanish translation leaves in English,
// the page range, double-sided printing and the printer properties' "Advanced" tab, reads in
// Spanish too. A first walk finds where the print options' second tab is, the second opens it.
// Its screenshot goes to SUMARIO_SCREENSHOT_DIR (docs/screenshots) when that is set.
TEST_F(WindowTexts, SpanishPrintDialogHasNoEnglishLeft)
{
    const QString shots = qEnvironmentVariable("SUMARIO_SCREENSHOT_DIR");
    const QString screen = testsupport::tempDir() + QStringLiteral("/screen.png");
    const QStringList toTheDialog{
        QStringLiteral("wait:") + kReport, QStringLiteral("click:60,91"),
        QStringLiteral("type:1"),          QStringLiteral("key:Tab alt+v"),
        QStringLiteral("wait:^Visualiza"), QStringLiteral("key:ctrl+p"),
        QStringLiteral("wait:^Imprimir$"), QStringLiteral("key:alt+o")};
    const QStringList closeAll{QStringLiteral("^Imprimir$"), QStringLiteral("^Visualiza"), kReport};
    const QStringList spanish{QStringLiteral("--language"), QStringLiteral("2")};
    ProcessResult run = walk(
        toTheDialog + QStringList{QStringLiteral("texts:") + textsFile(QStringLiteral("print"))} +
            closeAll,
        spanish);
    ASSERT_TRUE(run.output.contains(QStringLiteral("e2e: host exit 0")))
        << run.output.toStdString();
    // The options' tabs, "Copias" and "Opciones": the second is in the right half of the bar.
    const QList<ProbedText> print = texts(QStringLiteral("print"));
    QRect dialog;
    QRect tabs;
    for (const ProbedText &t : print) {
        if (t.kind == u"title" && t.text == u"Imprimir")
            dialog = t.place;
        if (t.className == u"QTabBar" && t.kind == u"item" && t.text == u"Opciones")
            tabs = t.place;
    }
    ASSERT_TRUE(dialog.isValid() && tabs.isValid()) << run.output.toStdString();
    const QPoint options = tabs.center() + QPoint(tabs.width() / 4, 0) - dialog.topLeft();

    run = walk(toTheDialog +
                   QStringList{QStringLiteral("click:%1,%2").arg(options.x()).arg(options.y()),
                               QStringLiteral("texts:") + textsFile(QStringLiteral("options")),
                               QStringLiteral("shot:") + screen, QStringLiteral("key:alt+r"),
                               QStringLiteral("wait:^Propiedades"), QStringLiteral("key:ctrl+Tab"),
                               QStringLiteral("texts:") + textsFile(QStringLiteral("properties")),
                               QStringLiteral("^Propiedades"), QStringLiteral("wait:^Imprimir$")} +
                   closeAll,
               spanish);
    const std::string output = run.output.toStdString();
    ASSERT_TRUE(run.output.contains(QStringLiteral("e2e: host exit 0"))) << output;
    if (!shots.isEmpty()) {
        EXPECT_TRUE(saveWindowShot(run, 0, screen, shots + QStringLiteral("/print_dialog_es.png")));
    }
    QStringList shown;
    for (const char *dump : {"print", "options", "properties"}) {
        const QList<ProbedText> texts = this->texts(QString::fromLatin1(dump));
        ASSERT_FALSE(texts.isEmpty()) << dump << "\n" << output;
        for (const ProbedText &t : texts) {
            if (t.kind != u"geometry")
                shown << t.text;
        }
    }
    for (const char *english : {"Pages", "Double Sided Printing", "Off", "Long side binding",
                                "Short side binding", "Advanced"})
        EXPECT_FALSE(shown.contains(QString::fromLatin1(english))) << english;
    for (const char *spanish :
         {"Páginas", "Impresión a doble cara", "Desactivada", "Encuadernación por el lado largo",
          "Encuadernación por el lado corto", "Avanzado"})
        EXPECT_TRUE(shown.contains(QString::fromUtf8(spanish))) << spanish << "\n" << output;
}

} // namespace
