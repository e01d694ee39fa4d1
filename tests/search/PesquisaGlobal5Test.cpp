/*
 * Exercises the search dialog F_PesquisaGlobal5 inside a started plug-in, from the statement it
 * builds to the value Open returns. The dialog wraps the caller's statement as a subquery,
 * followed by marker comments, and keeps at most one WHERE line and one ORDER BY line, which
 * searches and title clicks replace. Tests act through lookup, which plays the user while the
 * dialog is shown, except one that lets Open run its own modal loop. A search that finds a single
 * row closes the dialog with that row's result field; cancelling returns an invalid value.
 */
#include "search/U_PesquisaGlobal5.h"

#include "SearchFixture.h"
#include "db/DbError.h"
#include "forms/AppExceptions.h"
#include "forms/DataGrid.h"
#include "forms/Dialogs.h"
#include "forms/QueryModel.h"
#include "hostdb/SampleData.h"
#include "plugin/PluginLibrary.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <optional>

namespace {

using search::pgSingle;
using search::pgWordSearch;

// The tests below rely on the data behind this: codes start at 1, code 5 has no name, and codes 3,
// 4 and 7 belong to OUTROS.
const QString kItems =
    QStringLiteral("Select ID \"Código\", NOME \"Descrição\", GRUPO from ITEM order by ID");
// Fixed marks in the built statement. As SQL comments they change nothing for the database, but
// they show where the WHERE and ORDER BY lines go.
const QString kWhere = QStringLiteral("/* Clausula WHERE */");
const QString kOrderBy = QStringLiteral("/* Clausula ORDER BY */");

// The offscreen platform never deactivates a hidden window, so showing the same dialog again
// does not make it active by itself.
void activate(QWidget &window)
{
    QApplication::setActiveWindow(&window);
    EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
}

class PesquisaTest : public ::testing::Test
{
protected:
    // Members are destroyed after TearDown has unloaded the plug-in, so both databases outlive its
    // use of them.
    searchtest::ItemFile host{true};
    std::optional<RawDb> sample; // a second host database, outliving the plug-in's use of it
    search::TF_PesquisaGlobal5 *f = nullptr;
    QStringList errors;
    int shown = 0;

    // The plug-in started on the host's database as the host starts it; the search dialog is the
    // one start-up created.
    void SetUp() override
    {
        // The dialog exists only after startUp(), which is why the pointer is fetched here for
        // each test.
        plugin::startUp();
        plugin::DBSync(host.db);
        f = search::F_PesquisaGlobal5;
        ASSERT_NE(f, nullptr);
        forms::setExceptionHandler(
            [this](const std::exception_ptr &e) { errors.append(forms::exceptionText(e)); });
    }
    void TearDown() override
    {
        // The exception handler captures this test and the last script captures locals of lookup,
        // so both are removed before the object goes away.
        forms::setDialogScript({});
        forms::setExceptionHandler({});
        plugin::LibExit();
        plugin::unload();
    }

    // Runs one lookup; `user` acts while the dialog shows, as the user would.
    QVariant lookup(const std::function<void()> &user, int resultField = 1, int defaultField = 2,
                    int defaultOperator = 3, search::pgStyle style = pgWordSearch,
                    const QString &orderField = {}, const QString &sql = kItems)
    {
        // The script runs inside Open, while the parameters of lookup are still alive. It returns
        // the dialog's own result, so a test that neither confirms nor cancels ends as if
        // cancelled.
        forms::setDialogScript([&](QDialog &d) -> std::optional<int> {
            ++shown;
            d.show();
            activate(d);
            user();
            const int result = d.result();
            d.hide();
            return result;
        });
        return f->Open(sql, {resultField, defaultField, defaultOperator, style, orderField});
    }

    QStringList lines() const { return f->Query.sql().lines(); }

    // The first field of every row the list holds.
    QVariantList firstFields()
    {
        // Rows load on demand; without this the count would cover just those loaded so far.
        f->DataSource1->fetchTo(1000);
        QVariantList values;
        for (int r = 0; r < f->DataSource1->rowCount(); ++r)
            values.append(f->DataSource1->value(r, 0));
        return values;
    }

    // Fills the panel and presses Enter in the search box.
    void search(const QString &field, const QString &operador, const QString &text,
                QRadioButton *caseRule)
    {
        f->ComboBox1->setCurrentText(field);
        f->ComboBox2->setCurrentText(operador);
        caseRule->setChecked(true);
        f->Word_Search->setText(text);
        QTest::keyClick(f->Word_Search, Qt::Key_Return);
    }

    void clickTitle(const QString &field)
    {
        QHeaderView *titles = f->DBGrid1->horizontalHeader();
        for (int c = 0; c < f->DataSource1->columnCount(); ++c) {
            if (f->DataSource1->fieldName(c) == field) {
                // Aims at the middle of the title. Section positions are relative to the viewport,
                // so the column has to be in view for the click to land.
                const QPoint at(titles->sectionViewportPosition(c) + titles->sectionSize(c) / 2,
                                titles->height() / 2);
                QTest::mouseClick(titles->viewport(), Qt::LeftButton, {}, at);
                return;
            }
        }
        ADD_FAILURE() << "no title " << field.toStdString();
    }

    QStringList gridTitles() const
    {
        QStringList titles;
        for (int c = 0; c < f->DataSource1->columnCount(); ++c)
            titles.append(f->DataSource1->fieldName(c));
        return titles;
    }
};

QVariantList ids(std::initializer_list<qlonglong> values)
{
    QVariantList list;
    for (qlonglong v : values)
        list.append(v);
    return list;
}

TEST_F(PesquisaTest, OpenWrapsTheStatementAndPreparesThePanel)
{
    // The word left from before must come back selected, so that typing replaces it.
    f->Word_Search->setText(QStringLiteral("velho"));
    QStringList seen;
    const QVariant chosen = lookup(
        [&] {
            seen = lines();
            EXPECT_EQ(f->windowTitle(), QStringLiteral("Pesquisa "));
            EXPECT_EQ(f->ComboBox1->count(), 3);
            EXPECT_EQ(f->ComboBox1->itemText(2), QStringLiteral("GRUPO"));
            EXPECT_EQ(f->ComboBox1->currentText(), QStringLiteral("Descrição"));
            EXPECT_EQ(f->ComboBox2->currentText(), QStringLiteral("Contendo"));
            EXPECT_EQ(f->Tag, 1);
            EXPECT_TRUE(f->Panel1->isVisible());
            EXPECT_TRUE(f->B_Localiza->isVisible());
            EXPECT_TRUE(f->Pesquisar1->isEnabled());
            EXPECT_EQ(QApplication::focusWidget(), f->Word_Search);
            EXPECT_EQ(f->Word_Search->selectedText(), QStringLiteral("velho"));
            EXPECT_EQ(gridTitles(), (QStringList{"Código", "Descrição", "GRUPO"}));
            EXPECT_EQ(f->DBGrid1->currentRow(), 0);
            f->Word_Search->clear();
            EXPECT_FALSE(f->B_Localiza->isEnabled());
            // A blank counts as a word: the button is disabled only for an empty box.
            f->Word_Search->setText(QStringLiteral(" "));
            EXPECT_TRUE(f->B_Localiza->isEnabled());
        },
        1, 2, 3, pgWordSearch, QStringLiteral(" Descrição "));
    // The order field was passed with spaces around it and is used trimmed and quoted.
    EXPECT_EQ(seen, (QStringList{"SELECT * FROM (", kItems, ")", kWhere, kOrderBy,
                                 "ORDER BY \"Descrição\""}));
    EXPECT_FALSE(chosen.isValid());
    EXPECT_FALSE(f->Query.active());
    EXPECT_EQ(f->DataSource1->rowCount(), 0);

    lookup(
        [&] {
            seen = lines();
            EXPECT_EQ(f->ComboBox1->currentText(), QStringLiteral("Código"));
            EXPECT_EQ(f->ComboBox2->currentText(), QStringLiteral("Iniciado"));
        },
        1, 1, 1);
    EXPECT_EQ(seen, (QStringList{"SELECT * FROM (", kItems, ")", kWhere, kOrderBy}));
}

TEST_F(PesquisaTest, SearchesAndTitleClicksEachRewriteOnlyTheirOwnLines)
{
    const QStringList wrapped{"SELECT * FROM (", kItems, ")", kWhere};
    // With the Maiúscula rule the column goes through Upper and the word is put in capitals, so
    // the letter a finds names in either case. Cupim has no a and code 5 no name, which leaves 1,
    // 2, 3, 4 and 7.
    const QString containsA = QStringLiteral("WHERE Upper(\"Descrição\") LIKE '%A%' ");
    const QString startsD = QStringLiteral("WHERE Upper(\"Descrição\") LIKE 'D%' ");
    const auto with = [&](const QStringList &tail) { return wrapped + tail; };
    lookup([&] {
        search("Descrição", "Contendo", "a", f->RadioMaiuscula);
        EXPECT_TRUE(f->isVisible());
        EXPECT_EQ(lines(), with({containsA, kOrderBy}));
        EXPECT_EQ(firstFields(), ids({1, 2, 3, 4, 7}));

        clickTitle("Descrição"); // the filter stays
        EXPECT_EQ(lines(), with({containsA, kOrderBy, "ORDER BY \"Descrição\""}));
        EXPECT_EQ(firstFields(), ids({4, 3, 7, 1, 2}));
        clickTitle("Descrição");
        // Four wrapper lines, the filter, the marker and one order line: a second click on the
        // same title adds nothing.
        EXPECT_EQ(lines().size(), 7);

        search("Descrição", "Iniciado", "d", f->RadioMaiuscula); // the order stays
        EXPECT_EQ(lines(), with({startsD, kOrderBy, "ORDER BY \"Descrição\""}));
        EXPECT_EQ(firstFields(), ids({3, 7}));
        // Repeating the search must not pile up WHERE lines.
        for (int i = 0; i < 3; ++i)
            search("Descrição", "Iniciado", "d", f->RadioMaiuscula);
        EXPECT_EQ(lines(), with({startsD, kOrderBy, "ORDER BY \"Descrição\""}));

        clickTitle("Código");
        EXPECT_EQ(lines(), with({startsD, kOrderBy, "ORDER BY \"Código\""}));
        EXPECT_EQ(errors, QStringList());
    });
}

// A search expected to find exactly one row, with the field to return and its value. The name
// becomes part of the test name, where googletest allows only letters, digits and underscores.
struct SingleRowCase
{
    const char *name;
    const char *field;
    const char *operador;
    const char *text;
    int caseRule; // 0 Maiúsculas, 1 Minúsculas, 2 Idêntico
    int resultField;
    QVariant expected;
};

// googletest finds this through the type of its argument and prints the name when a case fails, in
// place of the bytes of the struct.
void PrintTo(const SingleRowCase &c, std::ostream *os)
{
    *os << c.name;
}

class SingleRowTest : public PesquisaTest, public ::testing::WithParamInterface<SingleRowCase>
{
};

TEST_P(SingleRowTest, ClosesWithOkAndReturnsTheResultField)
{
    const SingleRowCase &c = GetParam();
    QRadioButton *rules[] = {f->RadioMaiuscula, f->RadioMinuscula, f->RadioIdentico};
    const QVariant chosen = lookup(
        [&] {
            search(c.field, c.operador, c.text, rules[c.caseRule]);
            EXPECT_FALSE(f->isVisible());
        },
        c.resultField);
    EXPECT_EQ(chosen, c.expected);
    EXPECT_EQ(errors, QStringList());
}

// CUP is turned to small letters and still finds Cupim, and ação finds its row only if the
// database's Upper handles accented letters. Field 3 is GRUPO, hence SUINO. The blanks around 4 do
// not keep it from matching the number.
INSTANTIATE_TEST_SUITE_P(
    Cases, SingleRowTest,
    ::testing::Values(
        SingleRowCase{"QuoteComparedAsItself", "Descrição", "=", "D'AGUA", 2, 1, qlonglong(3)},
        SingleRowCase{"AccentedWordInCapitals", "Descrição", "Contendo", "ação", 0, 2,
                      QStringLiteral("Ação especial")},
        SingleRowCase{"LowerCase", "Descrição", "Iniciado", "CUP", 1, 1, qlonglong(6)},
        SingleRowCase{"IdenticalKeepsCase", "Descrição", "Finalizado", "suína", 2, 3,
                      QStringLiteral("SUINO")},
        SingleRowCase{"NumberColumn", "Código", "=", " 4 ", 2, 2, QStringLiteral("Ação especial")}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(PesquisaTest, EmptyContendoMatchesEveryTextButNeverNull)
{
    lookup([&] {
        f->ComboBox1->setCurrentText(QStringLiteral("Descrição"));
        f->RadioIdentico->setChecked(true);
        f->Word_Search->clear();
        ASSERT_FALSE(f->B_Localiza->isEnabled());
        QTest::keyClick(f->Word_Search, Qt::Key_F3); // runs even with the button disabled
        // Idêntico leaves out Upper. LIKE on a NULL is not true even for '%%', so code 5, whose
        // name is null, drops out.
        EXPECT_EQ(lines()[4], QStringLiteral("WHERE \"Descrição\" LIKE '%%' "));
        EXPECT_EQ(firstFields(), ids({1, 2, 3, 4, 6, 7}));
    });
}

TEST_F(PesquisaTest, SeveralRowsLeaveTheFirstCurrentAndTheFocusWhereItWas)
{
    const QVariant chosen = lookup([&] {
        // Moves off the first row beforehand, so that row 0 below is the work of the search.
        f->DBGrid1->setCurrentIndex(f->DataSource1->index(3, 1));
        search("GRUPO", "=", "outros", f->RadioMaiuscula);
        EXPECT_TRUE(f->isVisible());
        EXPECT_EQ(f->DBGrid1->currentRow(), 0);
        EXPECT_EQ(QApplication::focusWidget(), f->Word_Search);
        // OUTROS holds codes 3, 4 and 7, so one step down is code 4. The keys go straight to the
        // grid, although the focus stays in the search box.
        QTest::keyClick(f->DBGrid1, Qt::Key_Down);
        QTest::keyClick(f->DBGrid1, Qt::Key_Return);
    });
    EXPECT_EQ(chosen, QVariant(qlonglong(4)));
}

TEST_F(PesquisaTest, NoRowMovesTheFocusToTheEmptyListAndOkReturnsNull)
{
    const QVariant chosen = lookup([&] {
        search("Descrição", "Contendo", "picanha", f->RadioIdentico); // LIKE keeps case
        EXPECT_TRUE(f->isVisible());
        EXPECT_EQ(f->DataSource1->rowCount(), 0);
        EXPECT_EQ(QApplication::focusWidget(), f->DBGrid1);
        // Enter confirms even with no row to take a value from, and the result is then invalid
        // rather than an error.
        QTest::keyClick(f->DBGrid1, Qt::Key_Return);
        EXPECT_FALSE(f->isVisible());
    });
    EXPECT_FALSE(chosen.isValid());
}

TEST_F(PesquisaTest, RowIdIsHiddenButCounted)
{
    // ID * 10 makes the row id and the code differ, so the test can see which of them was
    // returned.
    const QString sql = QStringLiteral(
        "Select ROWID, ID * 10 \"Código\", NOME \"Descrição\" from ITEM order by ID");
    // Field numbers count ROWID as 1 though it is not listed, so 2 is Código, the first entry.
    // Number 1 points at the hidden column and 9 past the end, and both leave nothing selected.
    const std::pair<int, QString> defaults[] = {
        {1, QString()}, {2, "Código"}, {3, "Descrição"}, {9, QString()}};
    for (const auto &[defaultField, selected] : defaults) {
        lookup(
            [&] {
                EXPECT_EQ(f->ComboBox1->count(), 2);
                EXPECT_EQ(f->ComboBox1->itemText(0), QStringLiteral("Código"));
                EXPECT_EQ(f->ComboBox1->currentText(), selected) << defaultField;
                EXPECT_EQ(gridTitles(), (QStringList{"Código", "Descrição"}));
            },
            1, defaultField, 1, pgWordSearch, {}, sql);
    }
    // The small a, matched exactly, finds code 2 first and code 4 second. The second row therefore
    // gives 4 as row id and 40 as Código.
    for (const auto &[resultField, expected] : {std::pair{1, 4}, std::pair{2, 40}}) {
        const QVariant chosen = lookup(
            [&] {
                search("Descrição", "Contendo", "a", f->RadioIdentico);
                EXPECT_EQ(gridTitles(), (QStringList{"Código", "Descrição"}));
                f->DBGrid1->setCurrentIndex(f->DataSource1->index(1, 0));
                QTest::keyClick(f->DBGrid1, Qt::Key_Return);
            },
            resultField, 3, 3, pgWordSearch, {}, sql);
        EXPECT_EQ(chosen.toLongLong(), expected) << resultField;
    }
}

TEST_F(PesquisaTest, ColumnNamesWithQuotesCannotBreakTheStatement)
{
    // Inside a quoted SQL name a doubled quote stands for one, so the column is called Nome
    // "popular". The dialog has to double the quotes again when it writes the name back.
    const QString sql =
        QStringLiteral("Select ID, NOME \"Nome \"\"popular\"\"\" from ITEM order by ID");
    const QVariant chosen = lookup(
        [&] {
            ASSERT_EQ(f->ComboBox1->itemText(1), QStringLiteral("Nome \"popular\""));
            clickTitle(QStringLiteral("Nome \"popular\""));
            EXPECT_EQ(lines().last(), QStringLiteral("ORDER BY \"Nome \"\"popular\"\"\""));
            search("Nome \"popular\"", "=", "Cupim", f->RadioIdentico);
        },
        1, 2, 4, pgWordSearch, {}, sql);
    EXPECT_EQ(chosen, QVariant(qlonglong(6)));
    EXPECT_EQ(errors, QStringList());

    lookup([&] { EXPECT_EQ(lines().last(), QStringLiteral("ORDER BY \"A\"\"B\"")); }, 1, 1, 1,
           pgWordSearch, QStringLiteral("A\"B"), QStringLiteral("Select ID \"A\"\"B\" from ITEM"));
    EXPECT_EQ(errors, QStringList());
}

TEST_F(PesquisaTest, SingleStyleHasNoPanelAndF3DoesNothing)
{
    lookup([] {}); // a word search first: its field list stays untouched below
    const QVariant chosen = lookup(
        [&] {
            EXPECT_FALSE(f->Panel1->isVisible());
            EXPECT_FALSE(f->B_Localiza->isVisible());
            EXPECT_FALSE(f->Pesquisar1->isEnabled());
            EXPECT_EQ(f->Tag, 0);
            // Still the three fields of the first lookup, though this statement has two: the
            // single style does not refill the list.
            EXPECT_EQ(f->ComboBox1->count(), 3);
            EXPECT_EQ(QApplication::focusWidget(), f->DBGrid1);
            const QStringList before = lines();
            QTest::keyClick(f->DBGrid1, Qt::Key_F3);
            EXPECT_EQ(lines(), before);
            EXPECT_TRUE(f->isVisible());
            QTest::keyClick(f->DBGrid1, Qt::Key_Down);
            // Key_Enter is the key on the number pad, which must confirm as Key_Return does.
            QTest::keyClick(f->DBGrid1, Qt::Key_Enter);
        },
        2, 1, 1, pgSingle, {}, QStringLiteral("Select ID, NOME from ITEM order by ID"));
    EXPECT_EQ(chosen, QVariant(QStringLiteral("Picanha suína")));
}

TEST_F(PesquisaTest, ARejectedSearchKeepsTheDialogOpenAndOkReturnsNull)
{
    const QVariant chosen = lookup([&] {
        f->ComboBox1->setCurrentIndex(-1); // no field: an empty column name
        f->Word_Search->setText(QStringLiteral("x"));
        QTest::keyClick(f->Word_Search, Qt::Key_Return);
        ASSERT_EQ(errors.size(), 1);
        EXPECT_TRUE(f->isVisible());
        EXPECT_FALSE(f->Query.active());
        EXPECT_EQ(f->DataSource1->rowCount(), 0);
        EXPECT_EQ(f->DataSource1->columnCount(), 0);
        // The rejected line stays in the statement, which is why the title click below fails as
        // well.
        EXPECT_EQ(lines()[4], QStringLiteral("WHERE Upper(\"\") LIKE '%X%' "));
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
        EXPECT_EQ(QApplication::focusWidget(), f->Word_Search);

        // Called directly, the title click would throw into the test; runGuarded passes the error
        // to the exception handler instead.
        forms::runGuarded([&] { f->DBGrid1TitleClick(QStringLiteral("Código")); });
        EXPECT_EQ(errors.size(), 2);
        EXPECT_EQ(lines().last(), QStringLiteral("ORDER BY \"Código\""));
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
        EXPECT_TRUE(f->isVisible());
        QTest::keyClick(f->DBGrid1, Qt::Key_Return);
        EXPECT_FALSE(f->isVisible());
    });
    EXPECT_FALSE(chosen.isValid());

    // The next call starts from a statement of its own.
    EXPECT_THROW(f->Open(QStringLiteral("Select NOPE from ITEM"), {1, 1, 1, pgWordSearch, {}}),
                 db::DatabaseError);
    // Still 1 from the lookup above: a statement that fails in Open does not get as far as showing
    // the dialog.
    EXPECT_EQ(shown, 1);
    EXPECT_FALSE(f->Query.active());
    const QVariant again = lookup([&] { search("Código", "=", "7", f->RadioIdentico); });
    EXPECT_EQ(again, QVariant(qlonglong(7)));
}

TEST_F(PesquisaTest, EscEnterAndTheCloseBoxInARealModalLoop)
{
    QTimer failsafe;
    failsafe.setSingleShot(true);
    QObject::connect(&failsafe, &QTimer::timeout, f, &QDialog::reject);

    // No dialog script is set, so Open blocks in a real event loop. The zero timer must be started
    // first; it fires once that loop runs and then acts as the user. If the dialog does not react
    // within five seconds, failsafe rejects it so the run cannot hang, and is then no longer
    // active, which the check after Open looks for.
    const auto modal = [&](const std::function<void()> &user, search::pgStyle style) {
        failsafe.start(5000);
        QTimer::singleShot(0, f, [&] {
            activate(*f);
            user();
        });
        const QVariant v = f->Open(kItems, {2, 2, 3, style, {}});
        EXPECT_TRUE(failsafe.isActive()) << "the dialog did not react";
        failsafe.stop();
        return v;
    };
    EXPECT_FALSE(
        modal([&] { QTest::keyClick(f->Word_Search, Qt::Key_Escape); }, pgWordSearch).isValid());
    EXPECT_FALSE(modal([&] { f->close(); }, pgSingle).isValid());
    EXPECT_EQ(modal([&] { QTest::keyClick(f->DBGrid1, Qt::Key_Return); }, pgSingle),
              QVariant(QStringLiteral("PICANHA")));
    EXPECT_EQ(modal(
                  [&] {
                      const QModelIndex cell = f->DataSource1->index(5, 0);
                      const QPoint at = f->DBGrid1->visualRect(cell).center();
                      QTest::mouseClick(f->DBGrid1->viewport(), Qt::LeftButton, {}, at);
                      QTest::mouseDClick(f->DBGrid1->viewport(), Qt::LeftButton, {}, at);
                  },
                  pgSingle),
              QVariant(QStringLiteral("Cupim")));
}

TEST_F(PesquisaTest, AHundredThousandRowsOpenWithoutReadingThemAll)
{
    host.addBigTable(100000);
    // The counter runs on across lookups, so the limits below are on the difference.
    const qint64 before = f->Query.rowsFetched();
    const QVariant chosen = lookup(
        [&] {
            QTest::qWait(50); // the view asks for what fills it
            const qint64 shownRows = f->DataSource1->rowCount();
            EXPECT_GT(shownRows, 10);
            EXPECT_LT(f->Query.rowsFetched() - before, 500);

            // Scrolling to the end loads a further batch, not the whole table.
            f->DBGrid1->scrollToBottom();
            QTest::qWait(50);
            EXPECT_GT(f->DataSource1->rowCount(), shownRows);
            EXPECT_LT(f->Query.rowsFetched() - before, 1000);

            const qint64 beforeSearch = f->Query.rowsFetched();
            // Many numbers contain a 7, so the dialog stays open, and it has to find that out
            // without reading every match. The first match is 7 itself, which Enter returns.
            search("N", "Contendo", "7", f->RadioIdentico);
            EXPECT_TRUE(f->isVisible());
            EXPECT_LT(f->Query.rowsFetched() - beforeSearch, 500);
            QTest::keyClick(f->DBGrid1, Qt::Key_Return);
        },
        1, 1, 1, pgWordSearch, {}, QStringLiteral("Select N from BIG order by N"));
    EXPECT_EQ(chosen, QVariant(qlonglong(7)));
}

// The report form's price-table lookup on the sample host database, as a user works it.
TEST_F(PesquisaTest, PriceTableLookupOnTheSampleDatabase)
{
    const QString path = testsupport::tempDir() + QStringLiteral("/sample.db");
    hostdb::createSampleDatabase(path, QStringLiteral("senha"), {20, 100, 1});
    // Kept in the fixture rather than in the test, since the plug-in uses this session until
    // TearDown unloads it.
    sample.emplace(path);
    plugin::DBSync(sample->handle()); // the host hands over its session on the sample

    // This statement already has a comment and a WHERE of its own; as a subquery it can take a
    // second WHERE around it.
    const QString sql = QStringLiteral(
        "SELECT /*PRG# 6089*/ Numero_Tabela \"Número Tabela\", descricao \"Descrição\" "
        "FROM quela_ven.tabela_preco where cancelado = 0");
    const QVariant chosen = lookup(
        [&] {
            EXPECT_EQ(f->ComboBox1->currentText(), QStringLiteral("Descrição"));
            search("Descrição", "Contendo", "estoque", f->RadioMaiuscula);
            clickTitle(QStringLiteral("Número Tabela"));
            EXPECT_EQ(lines(), (QStringList{"SELECT * FROM (", sql, ")", kWhere,
                                            "WHERE Upper(\"Descrição\") LIKE '%ESTOQUE%' ",
                                            kOrderBy, "ORDER BY \"Número Tabela\""}));
            EXPECT_EQ(firstFields(), ids({10, 40})); // the cancelled table is not offered
            // Only table 40 matches, so the dialog closes with it.
            search("Descrição", "Contendo", "congel", f->RadioMaiuscula);
        },
        1, 2, 3, pgWordSearch, {}, sql);
    EXPECT_EQ(chosen.toLongLong(), 40);
    EXPECT_EQ(errors, QStringList());
}

} // namespace
