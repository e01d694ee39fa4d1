#include "HostProcess.h"
#include "RawDb.h"
#include "TestSupport.h"

#include <QDate>
#include <algorithm>
#include <cmath>

// The inventory lookup (F3) searched as a user searches it: quela-host with the real library on
// a sample database, real keys under Xvfb, what the dialog lists read through the widget probe.
namespace {

using namespace hostprocess;

const QString kReport = QStringLiteral("^Relat.*Invent");

struct Language
{
    const char *number;
    QString search; // the dialog's title
    QString notice; // the title of a field's warning
    QString exact;  // the key of the "Idêntico" case button
};

const Language kLanguages[] = {
    {"1", "^Pesquisa", "^Aviso$", "alt+i"},
    {"2", "^B.*squeda", "^Aviso$", "alt+i"},
    {"3", "^Search", "^Notice$", "alt+e"},
};

// The operator list's items from its first: "Iniciado", "Finalizado", "Contendo", "=", "<",
// "<=", ">", ...
QString chooseOperator(const QString &sign)
{
    const int position =
        QStringList{"Iniciado", "Finalizado", "Contendo", "=", "<", "<=", ">"}.indexOf(sign);
    // From the search text back to the operator list, and on to the search text again.
    return QStringLiteral("key:shift+Tab Home") + QStringLiteral(" Down").repeated(position) +
           QStringLiteral(" Tab ctrl+a");
}

class SearchDialog : public ProbedHost
{
protected:
    void SetUp() override
    {
        ProbedHost::SetUp();
        if (!IsSkipped())
            m_db = sampleDatabase();
    }

    ProcessResult walk(const QStringList &steps, const char *language)
    {
        return runProbed({QStringLiteral("--db"), m_db, QStringLiteral("--language"),
                          QString::fromLatin1(language)},
                         steps);
    }

    // The inventory codes the lookup lists, in the order shown.
    QStringList listed(const QString &dump) const
    {
        QStringList codes;
        for (const ProbedText &t : texts(dump)) {
            if (t.object == u"DBGrid1" && t.kind == u"row")
                codes << t.text.split(u'\t').value(1);
        }
        return codes;
    }

    // The inventories dated before, on and after a day, from the raw table.
    QStringList inventories(const QDate &day, int sign) const
    {
        RawDb raw(m_db);
        const double number = double(QDate(1899, 12, 30).daysTo(day));
        sqlite3_stmt *stmt = nullptr;
        sqlite3_prepare_v2(raw.handle(), "SELECT ID_INVENTARIO, DATA FROM QUELA_PCP__INVENTARIO",
                           -1, &stmt, nullptr);
        QStringList codes;
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            const double dated = std::floor(sqlite3_column_double(stmt, 1));
            if ((dated > number) - (dated < number) == sign)
                codes << QString::number(sqlite3_column_int64(stmt, 0));
        }
        sqlite3_finalize(stmt);
        return codes;
    }

    QString m_db;
};

QStringList sorted(QStringList list)
{
    std::sort(list.begin(), list.end());
    return list;
}

// "<", ">" and "=" on the column "Data" compare dates, however the date is typed and whatever the
// case rule (the dialog starts with Maiúsculas): exactly the inventories before, after and on
// 15/04/2024. "=" finds one, which the dialog returns by itself.
TEST_F(SearchDialog, DatesCompareAsDatesHoweverTyped)
{
    const QDate day(2024, 4, 15);
    const QStringList before = inventories(day, -1);
    const QStringList on = inventories(day, 0);
    const QStringList after = inventories(day, 1);
    ASSERT_EQ(on.size(), 1);
    ASSERT_GE(before.size(), 2);
    ASSERT_GE(after.size(), 2);
    const QStringList forms{"15/04/2024", "15/4/24", "15-04-2024"};
    // The first search's dialog goes to SUMARIO_SCREENSHOT_DIR (docs/screenshots) when set.
    const QString shots = qEnvironmentVariable("SUMARIO_SCREENSHOT_DIR");
    const QString screen = testsupport::tempDir() + QStringLiteral("/screen.png");

    for (const Language &language : kLanguages) {
        SCOPED_TRACE(language.number);
        auto dump = [&](int form, const QString &sign) {
            return QStringLiteral("%1-%2-%3")
                .arg(language.number)
                .arg(form)
                .arg(sign == u"<"   ? "before"
                     : sign == u">" ? "after"
                                    : "on");
        };
        QStringList steps{QStringLiteral("wait:") + kReport};
        for (int f = 0; f < forms.size(); ++f) {
            steps << QStringLiteral("click:60,91") << QStringLiteral("key:F3")
                  << QStringLiteral("wait:") + language.search;
            for (const QString &sign : {QStringLiteral("<"), QStringLiteral(">")}) {
                steps << chooseOperator(sign) << QStringLiteral("type:") + forms[f]
                      << QStringLiteral("key:Return")
                      << QStringLiteral("texts:") + textsFile(dump(f, sign));
                if (f == 0 && sign == u"<")
                    steps << QStringLiteral("shot:") + screen;
            }
            steps << chooseOperator(QStringLiteral("=")) << QStringLiteral("type:") + forms[f]
                  << QStringLiteral("key:Return") << QStringLiteral("gone:") + language.search
                  << QStringLiteral("wait:") + kReport
                  << QStringLiteral("texts:") + textsFile(dump(f, QStringLiteral("=")));
        }
        steps << kReport;
        const ProcessResult run = walk(steps, language.number);
        const std::string output = run.output.toStdString();
        ASSERT_TRUE(run.output.contains(QStringLiteral("e2e: host exit 0"))) << output;
        if (!shots.isEmpty()) {
            EXPECT_TRUE(saveWindowShot(run, 0, screen,
                                       shots + QStringLiteral("/search_dates_before_%1.png")
                                                   .arg(QLatin1String(language.number))));
        }
        for (int f = 0; f < forms.size(); ++f) {
            SCOPED_TRACE(forms[f].toStdString());
            EXPECT_EQ(sorted(listed(dump(f, QStringLiteral("<")))), sorted(before)) << output;
            EXPECT_EQ(sorted(listed(dump(f, QStringLiteral(">")))), sorted(after)) << output;
            EXPECT_EQ(textOf(texts(dump(f, QStringLiteral("="))), QStringLiteral("edtInventario")),
                      on.first())
                << output;
        }
    }
}

// A text that is no date, compared with the date column, and a text that is no number,
// compared exactly with a number column: the dialog says so in the user's language, and the
// list stays as the last search left it.
TEST_F(SearchDialog, AValueTheColumnCannotTakeIsSaidPlainly)
{
    const QStringList expected[] = {
        {"A coluna \"Data\" é uma data: \"2024\" não é uma data válida.",
         "A coluna \"Código Inventário\" aceita somente números: \"abc\" não é um número."},
        {"La columna \"Fecha\" es una fecha: \"2024\" no es una fecha válida.",
         "La columna \"Código Inventario\" acepta solo números: \"abc\" no es un número."},
        {"The column \"Date\" holds dates: \"2024\" is not a valid date.",
         "The column \"Inventory Code\" takes a number: \"abc\" is not one."},
    };
    for (int l = 0; l < 3; ++l) {
        const Language &language = kLanguages[l];
        SCOPED_TRACE(language.number);
        const QString n = QString::fromLatin1(language.number);
        const QStringList steps{
            QStringLiteral("wait:") + kReport, QStringLiteral("key:F3"),
            QStringLiteral("wait:") + language.search, chooseOperator(QStringLiteral(">")),
            QStringLiteral("type:2024"), QStringLiteral("key:Return"),
            QStringLiteral("wait:") + language.notice,
            QStringLiteral("texts:") + textsFile(n + QStringLiteral("-date")), language.notice,
            QStringLiteral("wait:") + language.search,
            // Compared exactly, back to the search text, and on to the code column.
            QStringLiteral("key:") + language.exact,
            QStringLiteral("key:shift+Tab shift+Tab shift+Tab Home Down Tab Tab"),
            chooseOperator(QStringLiteral("<")), QStringLiteral("type:abc"),
            QStringLiteral("key:Return"), QStringLiteral("wait:") + language.notice,
            QStringLiteral("texts:") + textsFile(n + QStringLiteral("-number")), language.notice,
            QStringLiteral("wait:") + language.search,
            QStringLiteral("texts:") + textsFile(n + QStringLiteral("-list")), language.search,
            kReport};
        const ProcessResult run = walk(steps, language.number);
        const std::string output = run.output.toStdString();
        ASSERT_TRUE(run.output.contains(QStringLiteral("e2e: host exit 0"))) << output;
        for (int i = 0; i < 2; ++i) {
            const QString said = textOf(texts(n + (i == 0 ? "-date" : "-number")),
                                        QStringLiteral("qt_msgbox_label"));
            EXPECT_TRUE(said.startsWith(expected[l][i])) << said.toStdString() << "\n" << output;
        }
        // No list of every row: the refused search shows none.
        EXPECT_TRUE(listed(n + QStringLiteral("-list")).isEmpty()) << output;
    }
}

} // namespace
