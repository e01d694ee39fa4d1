/*
 * Drives the search dialog with simulated key presses and mouse clicks, then checks the statement,
 * the bound word, the rows listed and the values handed back. A test calls lookup(), which loads
 * the form's settings, arms the fixture's dialog script and enters Open(); the script runs the
 * test's steps while the dialog is showing. Checks on the live list belong inside those steps,
 * since an accepted lookup is expected to leave the query closed. One form serves every lookup of
 * a test, so the radio buttons and the last confirmed row carry over between calls.
 */
#include "search/U_PesquisaGlobal.h"

#include "SearchFixture.h"
#include "forms/DataGrid.h"
#include "forms/QueryModel.h"

#include <QAction>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>

namespace {

const QString kItems =
    QStringLiteral("SELECT ID, NOME FROM ITEM WHERE UPPER(NOME) LIKE :WordSearch ORDER BY ID");

class PesquisaGlobalTest : public searchtest::StartedOnItems
{
protected:
    search::TF_PesquisaGlobal *f = nullptr;

    void SetUp() override
    {
        // The base set-up has to come first, because the form pointer is read once the plug-in has
        // started. If it is null, the ASSERT below makes GoogleTest skip the test body, so tests
        // can use f unchecked.
        StartedOnItems::SetUp();
        f = search::F_PesquisaGlobal;
        ASSERT_NE(f, nullptr);
    }

    // The settings and the script must be in place before Open(), because `user` runs inside that
    // call. Result fields count from 1: the default 2 returns NOME from kItems, and 3 would return
    // GRUPO from a three-column statement. An invalid QVariant stands for a cancelled dialog or an
    // empty list.
    QVariant lookup(const std::function<void()> &user, const QString &sql = kItems,
                    bool wordSearch = true, int resultField = 2)
    {
        f->Query.sql().setText(sql);
        f->WordSearch = wordSearch;
        f->ResultField = resultField;
        whileShown(user);
        return f->Open();
    }

    QString pattern()
    {
        return f->Query.paramByName(QStringLiteral("WordSearch")).value().toString();
    }
    QStringList lines() const { return f->Query.sql().lines(); }

    QVariantList ids()
    {
        // Rows are requested before rowCount() is read, so the loop covers the whole small item
        // list. The ids become ints to match the int literals in the expected lists.
        f->DataSource1->fetchTo(1000);
        QVariantList values;
        for (int r = 0; r < f->DataSource1->rowCount(); ++r)
            values.append(f->DataSource1->value(r, 0).toInt());
        return values;
    }

    // Clicks the middle of a title, because a press near a section's edge can start a column
    // resize instead. Columns count from 0 here, unlike result fields. The event goes to the
    // viewport, which is the widget that receives mouse input in a Qt header.
    void clickTitle(int column)
    {
        QHeaderView *titles = f->DBGrid1->horizontalHeader();
        const QPoint at(titles->sectionViewportPosition(column) + titles->sectionSize(column) / 2,
                        titles->height() / 2);
        QTest::mouseClick(titles->viewport(), Qt::LeftButton, {}, at);
    }
};

// One typed word and the parameter value it must become: trimmed, upper-cased, then given a % on
// the open side or sides. In mode 1 " agua " becomes "%AGUA%". An apostrophe stays single, since
// the value is bound and not written into the SQL.
struct ModeCase
{
    const char *name;
    int mode; // 1 Conteúdo, 2 Iniciado por, 3 Finalizado por
    const char *typed;
    const char *bound;
    QVariantList rows;
};

void PrintTo(const ModeCase &c, std::ostream *os)
{
    *os << c.name;
}

class WordSearchModeTest : public PesquisaGlobalTest, public ::testing::WithParamInterface<ModeCase>
{
};

TEST_P(WordSearchModeTest, TheWordIsBoundByMode)
{
    const ModeCase &c = GetParam();
    // Modes count from 1 and the array from 0, hence the minus one below.
    QRadioButton *modes[] = {f->RadioButton1, f->RadioButton2, f->RadioButton3};
    lookup([&] {
        modes[c.mode - 1]->setChecked(true);
        f->Word_Search->setText(QString::fromUtf8(c.typed));
        QTest::keyClick(f->Word_Search, Qt::Key_Return);
        EXPECT_EQ(pattern(), QString::fromUtf8(c.bound));
        EXPECT_EQ(ids(), c.rows);
        EXPECT_EQ(lines(), QStringList{kItems}); // the word never enters the statement
        EXPECT_EQ(QApplication::focusWidget(), f->DBGrid1);
    });
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
}

// The lambda turns each case's name into the test's suffix, so names must be unique and hold only
// characters GoogleTest accepts there. Row 5 is missing even for "%%": LIKE cannot match a null
// NOME.
INSTANTIATE_TEST_SUITE_P(
    Modes, WordSearchModeTest,
    ::testing::Values(ModeCase{"Conteudo", 1, " agua ", "%AGUA%", {3, 7}},
                      ModeCase{"IniciadoPorWithAQuote", 2, "d'ag", "D'AG%", {3}},
                      ModeCase{"FinalizadoPor", 3, "nha", "%NHA", {1}},
                      ModeCase{"EmptyConteudo", 1, "", "%%", {1, 2, 3, 4, 6, 7}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(PesquisaGlobalTest, ShowingEmptiesTheBoxAndListsEveryRow)
{
    f->RadioButton2->setChecked(true); // the mode survives between calls
    lookup([&] {
        EXPECT_EQ(f->windowTitle(), QStringLiteral("Pesquisa "));
        EXPECT_EQ(f->Word_Search->text(), QString());
        // An empty word in the "starts with" mode leaves only the trailing %, where mode 1 would
        // give "%%". This shows that the radio button set before Open() was used.
        EXPECT_EQ(pattern(), QStringLiteral("%"));
        EXPECT_EQ(ids(), (QVariantList{1, 2, 3, 4, 6, 7}));
        EXPECT_TRUE(f->Panel1->isVisible());
        EXPECT_TRUE(f->Pesquisar1->isEnabled());
        EXPECT_EQ(QApplication::focusWidget(), f->Word_Search);
        // F3 in the grid searches, Enter there confirms.
        f->Word_Search->setText(QStringLiteral("cupim"));
        QTest::keyClick(f->DBGrid1, Qt::Key_F3);
        EXPECT_EQ(ids(), (QVariantList{6}));
        EXPECT_TRUE(f->isVisible());
    });
    EXPECT_TRUE(f->RadioButton2->isChecked());

    // The same form is now opened without a word. The search panel and its action must be off, and
    // row 5 appears because no LIKE filters it out.
    const QVariant chosen = lookup(
        [&] {
            EXPECT_FALSE(f->Panel1->isVisible());
            EXPECT_FALSE(f->Pesquisar1->isEnabled());
            EXPECT_EQ(ids(), (QVariantList{1, 2, 3, 4, 5, 6, 7}));
            QTest::keyClick(f->DBGrid1, Qt::Key_F3); // nothing without the search box
            EXPECT_TRUE(f->isVisible());
            // The cursor starts on ID 1, so one step down confirms ID 2, whose third field is
            // returned.
            QTest::keyClick(f->DBGrid1, Qt::Key_Down);
            QTest::keyClick(f->DBGrid1, Qt::Key_Return);
        },
        QStringLiteral("SELECT ID, NOME, GRUPO FROM ITEM ORDER BY ID"), false, 3);
    EXPECT_EQ(chosen, QVariant(QStringLiteral("SUINO")));
    // GetResults() also counts from 1. With three columns, 0 and 4 fall outside the range and give
    // an invalid value rather than a neighbouring field. These reads work although the query is
    // closed, so the confirmed row is kept apart from it.
    EXPECT_EQ(f->GetResults(1), QVariant(qlonglong(2)));
    EXPECT_EQ(f->GetResults(2), QVariant(QStringLiteral("Picanha suína")));
    EXPECT_FALSE(f->GetResults(0).isValid());
    EXPECT_FALSE(f->GetResults(4).isValid());
    EXPECT_FALSE(f->Query.active());
}

TEST_F(PesquisaGlobalTest, CancelKeepsTheRowOfTheLastOkAndAnEmptyListGivesNulls)
{
    const QVariant chosen = lookup([&] {
        f->Word_Search->setText(QStringLiteral("D'AGUA"));
        // The first Return searches and moves the focus to the grid; the second, sent to the grid,
        // confirms the row.
        QTest::keyClick(f->Word_Search, Qt::Key_Return);
        QTest::keyClick(f->DBGrid1, Qt::Key_Return);
    });
    EXPECT_EQ(chosen, QVariant(QStringLiteral("D'AGUA")));
    // Cancelling returns nothing but must not touch the kept row, so GetResults(1) still gives 3
    // from the lookup before.
    EXPECT_FALSE(lookup([&] { QTest::keyClick(f->DBGrid1, Qt::Key_Escape); }).isValid());
    EXPECT_EQ(f->GetResults(1), QVariant(qlonglong(3)));

    EXPECT_FALSE(lookup([&] {
                     f->Word_Search->setText(QStringLiteral("nada disso"));
                     QTest::keyClick(f->Word_Search, Qt::Key_Return);
                     EXPECT_EQ(f->DataSource1->rowCount(), 0);
                     // OK on an empty list differs from cancelling: it replaces the kept row with
                     // nulls, so no stale values remain.
                     f->B_OK->click();
                 }).isValid());
    EXPECT_FALSE(f->GetResults(1).isValid());
    EXPECT_FALSE(f->GetResults(2).isValid());
}

TEST_F(PesquisaGlobalTest, TitleClicksToggleTheDirectionAndKeepTheWord)
{
    const QString flat =
        QStringLiteral("SELECT ID, NOME FROM ITEM WHERE UPPER(NOME) LIKE :WordSearch");
    lookup(
        [&] {
            f->Word_Search->setText(QStringLiteral("a"));
            QTest::keyClick(f->Word_Search, Qt::Key_Return);
            clickTitle(1);
            // The statement has no ORDER BY, so the first click adds one. Its trailing comment
            // records the direction, and each rewrite puts one more space before "where", which is
            // why the next expected text is wider.
            EXPECT_EQ(lines(), QStringList{"SELECT ID, NOME FROM ITEM  where UPPER(NOME) LIKE "
                                           ":WordSearch order by \"NOME\" ASC /* ORDER ASC */"});
            EXPECT_EQ(ids(), (QVariantList{4, 3, 7, 1, 2}));
            clickTitle(1);
            EXPECT_EQ(lines(), QStringList{"SELECT ID, NOME FROM ITEM   where UPPER(NOME) LIKE "
                                           ":WordSearch order by \"NOME\" DESC /* ORDER DESC */"});
            EXPECT_EQ(ids(), (QVariantList{2, 1, 7, 3, 4}));
            EXPECT_EQ(pattern(), QStringLiteral("%A%"));
            clickTitle(1);
            EXPECT_TRUE(lines()[0].endsWith(QStringLiteral("\"NOME\" ASC /* ORDER ASC */")));
            // Leaves NOME descending on purpose, so that the ascending order on ID below cannot be
            // a direction carried over.
            clickTitle(1);
            clickTitle(0); // another title starts ascending
            EXPECT_TRUE(lines()[0].endsWith(QStringLiteral("order by \"ID\" ASC /* ORDER ASC */")));
            EXPECT_EQ(ids(), (QVariantList{1, 2, 3, 4, 7}));

            f->Word_Search->setText(QStringLiteral("agua")); // a search keeps the order
            QTest::keyClick(f->Word_Search, Qt::Key_Return);
            EXPECT_EQ(ids(), (QVariantList{3, 7}));
        },
        flat);
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(PesquisaGlobalTest, StatementsWithoutWhereOrOrderBy)
{
    // The clause is appended after a line break when the statement has neither WHERE nor ORDER BY,
    // and replaces an existing ORDER BY otherwise. The break stays inside a single entry of
    // lines(), so a one-element list is expected in both cases.
    const std::pair<QString, QString> cases[] = {
        {"SELECT ID, NOME FROM ITEM", "SELECT ID, NOME FROM ITEM\n order by \"NOME\" ASC /* ORDER "
                                      "ASC */"},
        {"SELECT ID, NOME FROM ITEM ORDER BY ID",
         "SELECT ID, NOME FROM ITEM  order by \"NOME\" ASC /* ORDER ASC */"}};
    for (const auto &[sql, expected] : cases) {
        lookup(
            [&] {
                clickTitle(1);
                EXPECT_EQ(lines(), QStringList{expected});
                // Row 5 leads because its null NOME sorts before any text here.
                EXPECT_EQ(ids(), (QVariantList{5, 4, 6, 3, 7, 1, 2}));
            },
            sql, false);
    }
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
}

TEST_F(PesquisaGlobalTest, ARejectedOrderIsAnsweredAndThePreviousStatementComesBack)
{
    lookup([&] {
        f->Word_Search->setText(QStringLiteral("agua"));
        QTest::keyClick(f->Word_Search, Qt::Key_Return);
        // Calls the sort directly with a column that does not exist, which no title click could
        // produce. runGuarded stands in for the event handler around it, so an exception that
        // escaped as an error would land in `errors`.
        forms::runGuarded([&] { search::OrdenaPorColuna(*f->DBGrid1, QStringLiteral("NOPE")); });
        EXPECT_EQ(messages, QStringList{"Erro no filtro!"});
        EXPECT_TRUE(errors.isEmpty()); // the action ended silently
        EXPECT_EQ(lines(), QStringList{kItems});
        // Restoring the text alone would not do: the bound word and the rows must come back too,
        // and no busy cursor may be left behind.
        EXPECT_EQ(pattern(), QStringLiteral("%AGUA%"));
        EXPECT_EQ(ids(), (QVariantList{3, 7}));
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
        EXPECT_TRUE(f->isVisible());
    });
}

TEST_F(PesquisaGlobalTest, RejectedStatementsLeaveAnEmptyListAndOkReturnsNull)
{
    const std::pair<QString, bool> cases[] = {
        {"SELECT ID, NOME FROM ITEM", true}, // no :WordSearch to fill
        {"SELECT NOPE FROM ITEM WHERE NOME LIKE :WordSearch", true},
    };
    for (const auto &[sql, wordSearch] : cases) {
        // Cleared for each case, so the count of one below belongs to this statement alone.
        errors.clear();
        const QVariant chosen = lookup(
            [&] {
                // The error has already been recorded when the steps begin, so the statement fails
                // while the dialog is opening, and the dialog still stays up.
                EXPECT_EQ(errors.size(), 1) << sql.toStdString();
                EXPECT_TRUE(f->isVisible());
                EXPECT_EQ(f->DataSource1->rowCount(), 0);
                QTest::keyClick(f->DBGrid1, Qt::Key_Return);
            },
            sql, wordSearch);
        EXPECT_FALSE(chosen.isValid());
        EXPECT_FALSE(f->GetResults(1).isValid());
    }
}

} // namespace
