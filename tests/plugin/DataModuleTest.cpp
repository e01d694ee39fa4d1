/*
 * Checks what the shared data module does with a connection handed over by the host and with a
 * login of its own. For a hand-over, rows go into the host's session table and DBSync, or
 * LerParametrosSessao alone, turns them into parameter lines and the active language. For an own
 * login, Database1 starts closed and EmpresaAtual brings it up, which runs the role and company
 * steps. The toolkit tests build separate modules and look at the translations these install and
 * take away again.
 */
#include "PluginFixture.h"
#include "TestSupport.h"
#include "base/FormatSettings.h"
#include "db/DbError.h"
#include "plugin/PluginLibrary.h"
#include "session/InstallationSettings.h"
#include "session/U_Datamodule_Library.h"
#include "session/U_QUELA.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <gtest/gtest.h>
#include <memory>
#include <sqlite3.h>

using namespace plugin;
using namespace session;
using plugintest::DialogRecorder;
using plugintest::HostDatabase;

namespace {

// One hand-over row as the host leaves it. The position, not the order of insertion, decides where
// its line ends up.
struct Row
{
    QString name;
    double position;
    QVariant value;
};

// The shared data module as start-up makes it, for one test.
class ModuleTest : public ::testing::Test
{
protected:
    void addRows(const std::vector<Row> &rows)
    {
        for (const Row &row : rows)
            host.addRow(row.name, row.position, row.value);
    }

    // Order matters from here on: the plug-in needs the host's path, and module copies a global
    // pointer that is read after the plug-in has started. Destruction runs the other way, so the
    // host's database goes last.
    HostDatabase host;
    plugintest::StartedPlugin plugin{host.path()};
    DialogRecorder dialogs;
    TDataModule_Library *module = DataModule_Library;
};

TEST_F(ModuleTest, HandOverRowsBecomeLinesAndGo)
{
    // Each case gives the rows, the text read from them and the names that must remain in the
    // table. For "*BDE*X*BDE*Y" both markers go and the line is "XY=v".
    const struct
    {
        const char *name;
        std::vector<Row> rows;
        QString text;
        QStringList left;
    } cases[] = {
        {"in n_value order",
         {{"*BDE*LANGUAGE", 2, "2"}, {"*BDE*DEFAULT COMPANY", 1, "5"}},
         "DEFAULT COMPANY=5\r\nLANGUAGE=2\r\n",
         {}},
        {"no rows", {}, "", {}},
        {"every marker occurrence removed", {{"*BDE*X*BDE*Y", 1, "v"}}, "XY=v\r\n", {}},
        {"null value is empty",
         {{"*BDE*SCHEMA CACHE DIR", 1, QVariant()}},
         "SCHEMA CACHE DIR=\r\n",
         {}},
        {"duplicate keys both kept",
         {{"*BDE*LANGUAGE", 2, "3"}, {"*BDE*LANGUAGE", 1, "2"}},
         "LANGUAGE=2\r\nLANGUAGE=3\r\n",
         {}},
        {"rows not starting with the marker untouched",
         {{"BDE*X", 1, "a"}, {"X*BDE*Y", 2, "b"}, {"*bde*Z", 3, "c"}, {"*BDE*W", 4, "d"}},
         "W=d\r\n",
         {"BDE*X", "X*BDE*Y", "*bde*Z"}},
    };
    for (const auto &c : cases) {
        // Rows without the leading marker survive a reading, so the table is emptied to keep the
        // cases independent.
        host.exec(QStringLiteral("DELETE FROM QUELA__QUELA_SESSION"));
        addRows(c.rows);
        // LerParametrosSessao is called here without DBSync, so the test makes the connection
        // itself.
        module->Database1.attach(host.handle());
        EXPECT_EQ(module->LerParametrosSessao(), c.text) << c.name;
        // Reading also consumes: rows that became lines are gone from the table afterwards.
        EXPECT_EQ(host.sessionNames(), c.left) << c.name;
    }
}

TEST_F(ModuleTest, SyncReplacesParametersAndSetsLanguage)
{
    // Inserted against their positions, so the expected order of params can only come from the
    // sort.
    addRows({{"*BDE*LANGUAGE", 2, "2"}, {"*BDE*DEFAULT COMPANY", 1, "5"}});
    DBSync(host.handle());
    EXPECT_EQ(module->Database1.params,
              (QStringList{QStringLiteral("DEFAULT COMPANY=5"), QStringLiteral("LANGUAGE=2")}));
    EXPECT_EQ(module->siLangDispatcher_Main.activeLanguage(), 2);
    EXPECT_EQ(module->Database1.state(), db::Database::State::Attached);
    EXPECT_TRUE(host.sessionNames().isEmpty());

    // The host left nothing this time: the list goes empty and the language back to 1.
    DBSync(host.handle());
    EXPECT_TRUE(module->Database1.params.isEmpty());
    EXPECT_EQ(module->siLangDispatcher_Main.activeLanguage(), 1);
    EXPECT_EQ(module->Database1.state(), db::Database::State::Attached);
}

TEST_F(ModuleTest, LanguageFromTheHandOver)
{
    QWidget window;
    auto *button = new QPushButton(QStringLiteral("Sair"), &window);
    // The texts of a caption stand in language order: the first is language 1, the second 2 and
    // the third 3.
    base::WindowTranslation translation(&window, &module->siLangDispatcher_Main);
    translation.addCaption(
        button, {QStringLiteral("Sair"), QStringLiteral("Salir"), QStringLiteral("Exit")});
    const struct
    {
        const char *name;
        std::vector<Row> rows;
        int language;
        QString caption;
    } cases[] = {
        {"Spanish", {{"*BDE*LANGUAGE", 1, "2"}}, 2, "Salir"},
        {"English", {{"*BDE*LANGUAGE", 1, "3"}}, 3, "Exit"},
        {"not a number", {{"*BDE*LANGUAGE", 1, "x"}}, 1, "Sair"},
        {"absent", {{"*BDE*DEFAULT COMPANY", 1, "5"}}, 1, "Sair"},
        {"lower position wins", {{"*BDE*LANGUAGE", 2, "2"}, {"*BDE*LANGUAGE", 1, "3"}}, 3, "Exit"},
        // Stored, but no window has a seventh language: texts stay as the last case left them.
        {"outside 1 to 3", {{"*BDE*LANGUAGE", 1, "7"}}, 7, "Exit"},
    };
    // The table needs no clearing because each sync consumes its marked rows. The order of the
    // cases does count: the last one expects the "Exit" left by the case before it.
    for (const auto &c : cases) {
        addRows(c.rows);
        DBSync(host.handle());
        EXPECT_EQ(module->siLangDispatcher_Main.activeLanguage(), c.language) << c.name;
        EXPECT_EQ(button->text(), c.caption) << c.name;
    }
}

// What was done before a failing step stays done.
TEST_F(ModuleTest, SyncFailureWhileReadingKeepsTheConnectionAndLanguage)
{
    // A good sync first, so that language 3 and its parameter line are there to be kept when the
    // next one fails.
    addRows({{"*BDE*LANGUAGE", 1, "3"}});
    DBSync(host.handle());
    // Attaching still works without the table; the reading that follows it is what throws.
    host.exec(QStringLiteral("ALTER TABLE QUELA__QUELA_SESSION RENAME TO SOMETHING_ELSE"));
    EXPECT_THROW(DBSync(host.handle()), db::DatabaseError);
    EXPECT_EQ(module->Database1.state(), db::Database::State::Attached);
    EXPECT_EQ(module->Database1.params, QStringList{QStringLiteral("LANGUAGE=3")});
    EXPECT_EQ(module->siLangDispatcher_Main.activeLanguage(), 3);
}

TEST_F(ModuleTest, AttachingNeverRunsTheAfterConnectSteps)
{
    context().installation.rolePassword = QStringLiteral("wrong");
    addRows({{"*BDE*DEFAULT COMPANY", 1, "5"}});
    DBSync(host.handle()); // a role step would fail with the wrong password
    // The row asks for company 5, but only the steps after a login set the company. Database1 is
    // already attached, so asking for it does not start a login and the value stays 0.
    EXPECT_EQ(EmpresaAtual().toInt(), 0);
}

TEST_F(ModuleTest, OwnLoginEnablesTheRoleAndSetsTheCompany)
{
    // The format settings are global to the process, so they are copied here and put back at the
    // end. With pt_BR the comma is the decimal separator and the point groups thousands: "12,0"
    // reads as 12, while "1.000" is refused and falls back to 1.
    const base::FormatSettings saved = base::formatSettings();
    base::useLocaleSeparators(QStringLiteral("pt_BR"));
    const struct
    {
        const char *name;
        QString defaultCompany; // null: no such line
        int company;
    } cases[] = {
        {"design-time default", "1", 1},
        {"a number", "5", 5},
        {"decimal comma of the settings", "12,0", 12},
        {"absent", QString(), 1},
        {"not a number", "abc", 1},
        {"empty", "", 1},
        {"thousands separator is not a number", "1.000", 1},
    };
    for (const auto &c : cases) {
        // Closed again for each case, so that EmpresaAtual has to log in with the new params.
        module->Database1.close();
        QStringList params = designTimeParams();
        // Depends on the company line being the last of the design-time list.
        params.removeLast(); // DEFAULT COMPANY
        // Null and empty differ: a null string leaves the line out, an empty one writes "DEFAULT
        // COMPANY=" with nothing after it. Both end at company 1.
        if (!c.defaultCompany.isNull())
            params.append(QStringLiteral("DEFAULT COMPANY=") + c.defaultCompany);
        module->Database1.params = params;
        EXPECT_EQ(EmpresaAtual().toInt(), c.company) << c.name;
        EXPECT_EQ(module->Database1.state(), db::Database::State::LoggedIn) << c.name;
    }
    base::formatSettings() = saved;
}

TEST_F(ModuleTest, WrongRolePasswordFailsWithoutShowingIt)
{
    // Contains both kinds of quote, which SQL text may double. The checks therefore look for the
    // plain pieces on either side, "S3cr" and "Word", which would show up however the quotes were
    // written.
    const QString secret = QStringLiteral("S3cr\"et'Word");
    context().installation.rolePassword = secret;
    try {
        // The login happens inside this call, so the role error comes out of it.
        EmpresaAtual();
        FAIL() << "the login should fail";
    } catch (const db::DatabaseError &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("ORA-01979"))) << e.message().toStdString();
        for (const QString &text : {e.message(), e.statement(), QString::fromUtf8(e.what())}) {
            EXPECT_FALSE(text.contains(QStringLiteral("S3cr"))) << text.toStdString();
            EXPECT_FALSE(text.contains(QStringLiteral("Word"))) << text.toStdString();
        }
    }
    // A step that fails after the connection was made closes it again, so no session without the
    // role is left open.
    EXPECT_EQ(module->Database1.state(), db::Database::State::Closed);
}

// A database whose error text quotes the statement, password and all.
TEST_F(ModuleTest, RoleErrorTextNeverCarriesThePassword)
{
    const QString secret = QStringLiteral("S3cr\"et'Word");
    context().installation.rolePassword = secret;
    // The function below is registered on the host's handle, so Database1 has to run its
    // statements there.
    module->Database1.attach(host.handle());
    // The argument count of -1 accepts any number of arguments; the callback takes the last one as
    // the password.
    sqlite3_create_function_v2(
        host.handle(), "ORA_SET_ROLE", -1, SQLITE_UTF8, nullptr,
        [](sqlite3_context *ctx, int argc, sqlite3_value **argv) {
            const QString password = QString::fromUtf8(
                reinterpret_cast<const char *>(sqlite3_value_text(argv[argc - 1])));
            QString doubled = password;
            // The message quotes the password twice, as it is and with its double quote doubled,
            // so masking the plain form alone would leave the second one readable.
            doubled.replace(u'"', QStringLiteral("\"\""));
            const QByteArray text = QStringLiteral("ORA-28000: [%1] near \"%2\"\nin SET ROLE")
                                        .arg(password, doubled)
                                        .toUtf8();
            // SQLite copies the text, so the local buffer may go when the callback returns.
            sqlite3_result_error(ctx, text.constData(), int(text.size()));
        },
        nullptr, nullptr, nullptr);
    try {
        // Called directly because attaching does not run this step.
        module->Database1AfterConnect(module->Database1);
        FAIL() << "the role step should fail";
    } catch (const db::DatabaseError &e) {
        // Eight stars replace a password of twelve characters, so the mask does not give away its
        // length.
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("ORA-28000: [********]")))
            << e.message().toStdString();
        for (const QString &text : {e.message(), e.statement(), QString::fromUtf8(e.what())}) {
            EXPECT_FALSE(text.contains(QStringLiteral("S3cr"))) << text.toStdString();
            EXPECT_FALSE(text.contains(QStringLiteral("Word"))) << text.toStdString();
        }
    }
}

// The toolkit's own texts follow the language from Qt's translations; the translation file's
// texts, where it has them, win in every language.
TEST_F(ModuleTest, ToolkitTextsFollowTheLanguageAndTheFileWins)
{
    const auto toolkit = [](const char *context, const char *text) {
        return QCoreApplication::translate(context, text);
    };
    // The cases run in this order on one module. Spanish and Portuguese have the same words here,
    // so English between them shows that the texts really change, and language 9 must keep what
    // language 1 left.
    const struct
    {
        int language;
        const char *cancel; // QPlatformTheme, not in the file
        const char *copy;   // QLineEdit, in the file when there is one
    } cases[] = {
        {2, "Cancelar", "&Copiar"},
        {3, "Cancel", "&Copy"},
        {1, "Cancelar", "&Copiar"},
        {9, "Cancelar", "&Copiar"}, // no language: the texts stay
    };
    for (const bool withFile : {false, true}) {
        SCOPED_TRACE(withFile ? "with the file" : "without the file");
        // Made anew for each pass and destroyed at its end, which takes its translations away
        // before the next pass and before the check after the loop.
        TDataModule_Library created;
        created.translationFile =
            testsupport::tempDir() + QStringLiteral("/traducaodevexpress.ini");
        if (withFile) {
            QFile file(created.translationFile);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            // The texts sit under the second language of the file. Just one key is given, so
            // "Cancel" still has to come from Qt's own translations.
            file.write("[English]\n[Mine]\nQLineEdit|&Copy=C&opiar daqui\n");
        }
        created.create();
        for (const auto &c : cases) {
            created.siLangDispatcher_Main.setActiveLanguage(c.language);
            EXPECT_EQ(toolkit("QPlatformTheme", "Cancel"), QString::fromUtf8(c.cancel))
                << c.language;
            EXPECT_EQ(toolkit("QLineEdit", "&Copy"),
                      withFile ? QStringLiteral("C&opiar daqui") : QString::fromUtf8(c.copy))
                << c.language;
        }
    }
    // With both modules gone, the source text comes back untranslated.
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Cancel"));
}

TEST_F(ModuleTest, ToolkitTranslationFile)
{
    const QString header = QStringLiteral("; toolkit texts\n");
    const QString english = QStringLiteral("[English]\nQPlatformTheme|Cancel=Cancel\n");
    const QString portuguese =
        QStringLiteral("[Português]\nQPlatformTheme|Cancel=Cancelar\nQPlatformTheme|OK = Ok!\n");
    const QString spanish = QStringLiteral("[Español]\nQPlatformTheme|Cancel=Cancelar (es)\n");
    // The line numbers count from the top of the file. The English part takes two lines, so the
    // bad line after it is the third; in the last case [Pt] is the third and its key the fourth. A
    // faulty file gives no texts at all, even where a good section follows the fault.
    const struct
    {
        const char *name;
        QString content; // null: no file
        QString cancel;
        QString errorAt; // empty: no error
    } cases[] = {
        {"no file", QString(), "Cancel", {}},
        {"second language of several", header + english + portuguese + spanish, "Cancelar", {}},
        {"the only language", header + portuguese, "Cancelar", {}},
        {"no language", header, "Cancel", {}},
        {"bad line", english + QStringLiteral("just text\n") + portuguese, "Cancel", "linha 3"},
        {"key without context", english + QStringLiteral("[Pt]\nCancel=Cancelar\n"), "Cancel",
         "linha 4"},
    };
    const QString dir = testsupport::tempDir();
    int n = 0;
    for (const auto &c : cases) {
        // The recorder serves all the cases, so it is emptied for the count below to belong to
        // this one.
        dialogs.messages.clear();
        TDataModule_Library created;
        // A folder of its own for each case, so the case without a file cannot find one written by
        // another.
        created.translationFile = dir + QStringLiteral("/%1/traducaodevexpress.ini").arg(++n);
        if (!c.content.isNull()) {
            QDir().mkpath(QFileInfo(created.translationFile).path());
            // The file closes at the end of this block, which puts its content on disk before
            // create() reads it.
            QFile file(created.translationFile);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(c.content.toUtf8());
        }
        created.create();
        EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), c.cancel) << c.name;
        // A real button as well as the lookup: its caption passes through the platform theme when
        // the box is built.
        QMessageBox box(QMessageBox::Question, QString(), QString(), QMessageBox::Cancel);
        EXPECT_EQ(box.button(QMessageBox::Cancel)->text(), c.cancel) << c.name;
        // Must stop the test on a mismatch, because messages[0] is read next.
        ASSERT_EQ(dialogs.messages.size(), c.errorAt.isEmpty() ? 0u : 1u) << c.name;
        if (!c.errorAt.isEmpty()) {
            EXPECT_EQ(dialogs.messages[0].icon, QMessageBox::Critical);
            EXPECT_TRUE(dialogs.messages[0].text.contains(c.errorAt))
                << dialogs.messages[0].text.toStdString();
        }
    }
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Cancel"));
}

} // namespace
