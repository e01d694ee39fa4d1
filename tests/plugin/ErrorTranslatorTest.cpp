/*
 * Follows a database error from the exception handler to the window the user sees. Texts with the
 * marker CTB_ONLINE take the accounting path, which lists recorded inconsistencies and clears
 * them; others take the message path, which looks the ORA code up in the host's table. The fixture
 * syncs with a host database and installs a dialog script that copies what each window shows into
 * a list, so a test calls fail() and then inspects that list. Further tests print the listing to
 * PDF and measure it.
 */
#include "PdfTools.h"
#include "PluginFixture.h"
#include "TestSupport.h"
#include "db/DbError.h"
#include "forms/AppExceptions.h"
#include "forms/Dialogs.h"
#include "forms/GridFooter.h"
#include "forms/QueryModel.h"
#include "forms/TableGrid.h"
#include "plugin/PluginLibrary.h"
#include "reports/inventory_summary/U_RSumarioInventarioFisico.h"
#include "session/errors/U_Erro.h"
#include "session/errors/U_ProcessarContabilizacaoInconsistencia.h"

#include <QApplication>
#include <QClipboard>
#include <QDate>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>
#include <sqlite3.h>

using errors::F_Erro;
using errors::TF_ProcessarContabilizacaoInconsistencia;
using plugintest::DialogRecorder;
using plugintest::HostDatabase;
using plugintest::StartedPlugin;

namespace {

// Six times 54 characters plus 17 make 341, well past the grid's cut at 250. The closing sentence
// therefore appears only where the whole text is shown.
const QString kLongDescription =
    QStringLiteral("Período contábil fechado para lançamentos de estoque. ").repeated(6) +
    QStringLiteral("Fim da descrição.");

// What a modal window showed when it came up.
struct Shown
{
    QString title;
    QString text;     // the message window's
    QStringList grid; // the listing's rows: key and the description as the grid shows it
    QString footer;   // the listing's count
    QString empresa;  // the listing's header values
    QString periodo;
};

// The plug-in started on the host's database and synchronised, as the host does it; every
// modal window is recorded and closed at once.
class TranslatorTest : public ::testing::Test
{
protected:
    TranslatorTest()
    {
        // The members are ready by now, so the sync can use the host's handle; it also installs
        // the translator under test.
        plugin::DBSync(host.handle());
        // One plain message, one of two lines and one that is NULL, for the three ways a stored
        // text can turn out.
        host.exec(QStringLiteral("INSERT INTO QUELA__ERRO_MENSAGEM VALUES"
                                 " ('ORA-00001', 'Registro já cadastrado!'),"
                                 " ('ORA-01403', 'Linha um\nLinha dois'), ('ORA-01400', NULL)"));
        // Runs instead of the modal loop. Values are copied out at once, since the listing is
        // released after it closes and the message window is used again for the next error.
        forms::setDialogScript([this](QDialog &dialog) -> std::optional<int> {
            Shown s{dialog.windowTitle(), {}, {}, {}, {}, {}};
            // There is one message window, known by its address; the listing is made for each use
            // and so is recognised by its type.
            if (&dialog == F_Erro)
                s.text = F_Erro->Memo1->toPlainText();
            if (auto *listing = qobject_cast<TF_ProcessarContabilizacaoInconsistencia *>(&dialog)) {
                for (int row = 0; row < listing->DS_Inconsistencia->rowCount(); ++row)
                    s.grid.append(listing->cxGrid1->cellText(row, QStringLiteral("CHAVE")) + u' ' +
                                  listing->cxGrid1->cellText(row, QStringLiteral("DESCRICAO")));
                s.footer = listing->cxGrid1->footer()->text(
                    listing->cxGrid1->columnOf(QStringLiteral("CODIGO_EMPRESA")));
                s.empresa = listing->empresaContabil();
                s.periodo = listing->periodoContabil();
                // The listing exists only while it is being shown, so a test that wants to print
                // it has to do so from here.
                if (onListing)
                    onListing(*listing);
            }
            shown.push_back(s);
            return QDialog::Accepted;
        });
    }

    void fail(const QString &text)
    {
        // Hands the error over as a caught exception, the form in which one leaves an event
        // handler.
        forms::handleException(std::make_exception_ptr(db::DatabaseError(text)));
    }

    // Inserted out of order on purpose. The day 45352 is 1 March 2024, and the fractions .25 and
    // .5 are 06:00 and 12:00, so key 30 comes first here but last in the listing. The description
    // goes into the SQL as it is, which works because it holds no quote.
    void addPending()
    {
        host.exec(QStringLiteral("INSERT INTO QUELA_FIS__INCONSISTENCIA_PENDENTE VALUES"
                                 " (1, 45352.5, 30, 'NF Saída', 'NF 2', '%1'),"
                                 " (1, 45352.25, 10, 'Ajuste', 'INV 6', 'Sem centro de custo'),"
                                 " (2, 45352.25, 20, 'NF Entrada', 'NF 1', 'Sem conta')")
                      .arg(kLongDescription));
    }

    // The listing, once shown, prints itself to `file` without a question.
    void printListingTo(const QString &file)
    {
        // The file name is captured by value because the callback runs long after this function
        // has returned.
        onListing = [file](TF_ProcessarContabilizacaoInconsistencia &listing) {
            listing.Relatorio.setDeviceType(report::Device::PDFFile);
            listing.Relatorio.setOutputFileName(file);
            listing.Relatorio.setShowCancelDialog(false);
            listing.Relatorio.print();
        };
    }

    // Counts through SQLite directly, so the result does not depend on the query layer under test.
    int rows(const char *table)
    {
        sqlite3_stmt *stmt = nullptr;
        sqlite3_prepare_v2(host.handle(),
                           QByteArray("SELECT COUNT(*) FROM ").append(table).constData(), -1, &stmt,
                           nullptr);
        sqlite3_step(stmt);
        const int n = sqlite3_column_int(stmt, 0);
        sqlite3_finalize(stmt);
        return n;
    }

    HostDatabase host;
    // This path leads nowhere, so the data the tests see can only come through the handle given to
    // DBSync.
    StartedPlugin plugin{QStringLiteral("/no/such/folder/host.db"), QStringLiteral("not used")};
    DialogRecorder dialogs;
    std::vector<Shown> shown;
    // Empty unless a test sets it; the script checks before calling.
    std::function<void(TF_ProcessarContabilizacaoInconsistencia &)> onListing;
};

TEST_F(TranslatorTest, MessagePathShowsTheDatabasesTextAndKeepsTheRawOne)
{
    const QString raw = QStringLiteral("ORA-00001: unique constraint (QUELA.PK_X) violated");
    fail(raw);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].title, QStringLiteral("Mensagem"));
    EXPECT_EQ(shown[0].text, QStringLiteral("Registro já cadastrado!"));
    // The user reads the translation while the untouched database text stays available as the
    // technical one.
    EXPECT_EQ(F_Erro->mensagemTecnica(), raw);
    EXPECT_TRUE(dialogs.messages.empty());

    // The next error replaces both texts.
    fail(QStringLiteral("ORA-01400: cannot insert NULL"));
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[1].text, QString()); // a null message shows an empty area
    EXPECT_EQ(F_Erro->mensagemTecnica(), QStringLiteral("ORA-01400: cannot insert NULL"));
}

TEST_F(TranslatorTest, CopyGivesBothTextsLineByLineWithCrLf)
{
    // Two codes in one error: the first one picks the message, and the second stays in the
    // technical text.
    fail(QStringLiteral("ORA-01403: no data found\nORA-06512: at line 3"));
    F_Erro->Copiarinformaestcnicas1->trigger();
    // Single line feeds in both texts come out as CR LF, and the last line is ended too.
    EXPECT_EQ(QGuiApplication::clipboard()->text(),
              QStringLiteral("****** Mensagem Exibida ******\r\nLinha um\r\nLinha dois\r\n\r\n"
                             "****** Mensagem Técnica ******\r\nORA-01403: no data found\r\n"
                             "ORA-06512: at line 3\r\n"));
}

TEST_F(TranslatorTest, EnterClosesTheMessageWindow)
{
    forms::setDialogScript({}); // the window really runs
    bool closedByEnter = false;
    // Fires inside the modal loop that fail() starts below, so it has to be set up first.
    QTimer::singleShot(100, F_Erro, [&] {
        QTest::keyClick(F_Erro->Memo1, Qt::Key_Return);
        closedByEnter = !F_Erro->isVisible();
        // Ends the loop if Enter did not, so that a failure is reported instead of the test
        // hanging.
        if (!closedByEnter)
            F_Erro->reject();
    });
    fail(QStringLiteral("ORA-00001: unique constraint"));
    EXPECT_TRUE(closedByEnter);
    // Accepted can only come from Enter, because the fallback above rejects.
    EXPECT_EQ(F_Erro->result(), QDialog::Accepted);
}

TEST_F(TranslatorTest, MarkerInSmallLettersTakesTheMessagePath)
{
    addPending();
    fail(QStringLiteral("ORA-20010: ctb_online"));
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].title, QStringLiteral("Mensagem"));
    // The marker is matched by case, so the accounting path did not run and its three rows are
    // still there.
    EXPECT_EQ(rows("QUELA_FIS__INCONSISTENCIA_PENDENTE"), 3);
}

TEST_F(TranslatorTest, AccountingPathListsTheRecordedRowsThenClearsThem)
{
    // Leaves a known technical text, which the accounting path must not overwrite, as checked
    // further down.
    fail(QStringLiteral("ORA-00001: unique constraint")); // the technical text before
    shown.clear();
    addPending();
    const QString printed = testsupport::tempDir() + QStringLiteral("/inconsistencias.pdf");
    printListingTo(printed);

    // The marker stands on the second line, so the whole text has to be searched and not just its
    // start.
    fail(QStringLiteral("ORA-20010: erro ao contabilizar\nORA-06512: CTB_ONLINE linha 2"));
    ASSERT_EQ(shown.size(), 1u);
    const Shown &listing = shown[0];
    EXPECT_EQ(listing.title, QStringLiteral("Inconsistências Contábeis"));
    // In date order, then by kind; the grid cuts the description at 250 characters.
    ASSERT_EQ(listing.grid.size(), 3);
    EXPECT_EQ(listing.grid[0], QStringLiteral("10 Sem centro de custo"));
    EXPECT_EQ(listing.grid[1], QStringLiteral("20 Sem conta"));
    EXPECT_EQ(listing.grid[2], QStringLiteral("30 ") + kLongDescription.left(250));
    EXPECT_EQ(listing.footer, QStringLiteral("Total:3"));
    EXPECT_EQ(listing.empresa, QStringLiteral("<Todas>"));
    const QString today = QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"));
    EXPECT_EQ(listing.periodo, today + QStringLiteral(" a ") + today);

    // Both the gathered rows and the pending ones they came from are cleared once the listing has
    // closed.
    EXPECT_EQ(rows("QUELA_FIS__INCONSISTENCIA_CONTABILIZACAO"), 0);
    EXPECT_EQ(rows("QUELA_FIS__INCONSISTENCIA_PENDENTE"), 0);
    EXPECT_EQ(F_Erro->mensagemTecnica(), QStringLiteral("ORA-00001: unique constraint"));
    EXPECT_EQ(errors::F_ProcessarContabilizacaoInconsistencia, nullptr); // released

    // The printed page carries the header values and the whole description, wrapped.
    const QString text = testsupport::pdfText(printed);
    for (const QString &expected :
         {QStringLiteral("Relação Inconsistências Contabilização"), QStringLiteral("Empresa:"),
          QStringLiteral("<Todas>"), today + QStringLiteral(" a ") + today,
          QStringLiteral("Fim da descrição."), QStringLiteral("Quela - Sistemas Corporativos - RB"),
          QStringLiteral("Pag.:")})
        EXPECT_TRUE(text.contains(expected)) << expected.toStdString() << "\n"
                                             << text.toStdString();
    EXPECT_TRUE(testsupport::pdfProblems(printed).isEmpty());
}

// Where each word of a PDF's first page starts and ends, in points, as pdftotext reads it.
QHash<QString, std::pair<double, double>> wordSpans(const QString &pdf)
{
    const testsupport::ToolRun run =
        testsupport::runTool(QStringLiteral("pdftotext"),
                             {QStringLiteral("-bbox"), QStringLiteral("-f"), QStringLiteral("1"),
                              QStringLiteral("-l"), QStringLiteral("1"), pdf, QStringLiteral("-")});
    QHash<QString, std::pair<double, double>> spans;
    // Captures the left edge, the right edge and the text of a word; the vertical position is
    // matched but dropped.
    static const QRegularExpression word(QStringLiteral(
        "<word xMin=\"([\\d.]+)\" yMin=\"[\\d.]+\" xMax=\"([\\d.]+)\"[^>]*>([^<]*)<"));
    for (auto m = word.globalMatch(run.output); m.hasNext();) {
        const QRegularExpressionMatch w = m.next();
        // A word that occurs again replaces the earlier entry, so this suits words that stand once
        // on the page.
        spans.insert(w.captured(3), {w.captured(1).toDouble(), w.captured(2).toDouble()});
    }
    return spans;
}

// On the printed listing a six-figure key, set to the right of its column, stands apart from
// the date before it and the kind after it.
TEST_F(TranslatorTest, PrintedKeyAndKindStandApart)
{
    // A single row, so that the date, the key and the kind each appear in one place. The kind has
    // two words, of which the first marks its left edge.
    host.exec(QStringLiteral("INSERT INTO QUELA_FIS__INCONSISTENCIA_PENDENTE VALUES"
                             " (1, 45352.5, 184230, 'Ajuste Inventário', 'INV 6', 'Sem conta')"));
    const QString printed = testsupport::tempDir() + QStringLiteral("/chave.pdf");
    printListingTo(printed);
    fail(QStringLiteral("ORA-20010: erro ao contabilizar\nORA-06512: CTB_ONLINE linha 2"));
    const QString text = testsupport::pdfText(printed);
    const auto spans = wordSpans(printed);
    // The date, the key and the kind, each a word of its own with room between them.
    const QStringList words{QStringLiteral("01/03/2024"), QStringLiteral("184230"),
                            QStringLiteral("Ajuste")};
    // Stops here if a word is missing, for instance because two columns ran together into one. The
    // lookup below would otherwise measure from zeros.
    for (const QString &w : words)
        ASSERT_TRUE(spans.contains(w))
            << w.toStdString() << "\n"
            << text.toStdString() << QStringList(spans.keys()).join(u'|').toStdString();
    // Start of a word less the end of the one before it. At 72 points to the inch, 1.6 mm is about
    // 4.54 points, taken as 4.5.
    for (int i = 1; i < words.size(); ++i)
        EXPECT_GE(spans[words[i]].first - spans[words[i - 1]].second, 4.5) // 1.6 mm
            << words[i - 1].toStdString() << " and " << words[i].toStdString();
}

TEST_F(TranslatorTest, AccountingPathWithoutRowsShowsNothingAndStillClears)
{
    QStringList statements;
    // Collects the text of the statements as they start on the host's connection, since an empty
    // table cannot show whether it was cleared.
    sqlite3_trace_v2(
        host.handle(), SQLITE_TRACE_STMT,
        [](unsigned, void *list, void *, void *sql) {
            static_cast<QStringList *>(list)->append(QString::fromUtf8(static_cast<char *>(sql)));
            return 0;
        },
        &statements);
    fail(QStringLiteral("falhou: CTB_ONLINE"));
    // Switched off before the list goes out of scope, because the connection outlives it.
    sqlite3_trace_v2(host.handle(), 0, nullptr, nullptr);
    EXPECT_TRUE(shown.empty());
    EXPECT_TRUE(dialogs.messages.empty());
    EXPECT_TRUE(
        statements.join(u'\n').contains(QStringLiteral("ZERA_INCONSISTENCIA"), Qt::CaseInsensitive))
        << statements.join(u'\n').toStdString();
}

// When the database cannot translate, the user still sees what failed, and the technical
// details say why the translation did not come; the handler runs once.
TEST_F(TranslatorTest, FailedTranslationShowsTheOriginalTextOnce)
{
    // Without this table the lookup of the message itself raises a database error.
    host.exec(QStringLiteral("DROP TABLE QUELA__ERRO_MENSAGEM"));
    const QString raw = QStringLiteral("ORA-00001: unique constraint");
    fail(raw);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].title, QStringLiteral("Mensagem"));
    EXPECT_EQ(shown[0].text, raw);
    // The original text comes first and the reason for the failed lookup on the next line, where
    // the name of the dropped table shows up.
    EXPECT_TRUE(F_Erro->mensagemTecnica().startsWith(
        raw + QStringLiteral("\nFalha ao traduzir a mensagem: ")))
        << F_Erro->mensagemTecnica().toStdString();
    EXPECT_TRUE(F_Erro->mensagemTecnica().contains(QStringLiteral("QUELA__ERRO_MENSAGEM")))
        << F_Erro->mensagemTecnica().toStdString();
    EXPECT_TRUE(dialogs.messages.empty());

    // The accounting path's gathering fails: no listing, the original text instead.
    host.exec(QStringLiteral("DROP TABLE QUELA_FIS__INCONSISTENCIA_PENDENTE"));
    fail(QStringLiteral("CTB_ONLINE"));
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[1].text, QStringLiteral("CTB_ONLINE"));
    EXPECT_TRUE(F_Erro->mensagemTecnica().contains(QStringLiteral("Falha ao traduzir")));
}

// A database error in the report window's Visualiza reaches the translator that DBSync
// installed, not the host and not the plain error box.
TEST_F(TranslatorTest, DBSyncRoutesAReportHandlersErrorToTheTranslator)
{
    host.exec(QStringLiteral("INSERT INTO QUELA__ERRO_MENSAGEM VALUES ('ORA-00054', 'Em uso.')"));
    host.exec(QStringLiteral("INSERT INTO QUELA_MAT__ALMOXARIFADO VALUES (1, 'Câmara', 1)"));
    host.exec(QStringLiteral("INSERT INTO QUELA_PCP__INVENTARIO VALUES (7, 45404, 45404, NULL, "
                             "NULL, 1, 1)"));
    // The row for inventory 7 in this table is what the test relies on to make Visualiza fail with
    // ORA-00054.
    host.exec(QStringLiteral("INSERT INTO QUELA_PCP__INVENTARIO_BLOQUEIO VALUES (7)"));
    plugin::Ex_F_RSumarioInventarioFisico(false);
    inventory_summary::TF_RSumarioInventarioFisico *form =
        inventory_summary::F_RSumarioInventarioFisico;
    ASSERT_NE(form, nullptr);
    form->edtInventario->setText(QStringLiteral("7"));
    // The click returns after the error has been handled and the window recorded, so the checks
    // can follow at once.
    form->B_Visualiza->click();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].title, QStringLiteral("Mensagem"));
    EXPECT_EQ(shown[0].text, QStringLiteral("Em uso."));
    EXPECT_TRUE(F_Erro->mensagemTecnica().startsWith(QStringLiteral("ORA-00054")));
    EXPECT_TRUE(dialogs.messages.empty());
    form->close();
}

} // namespace
