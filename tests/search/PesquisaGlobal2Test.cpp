/*
 * Drives the search dialog F_PesquisaGlobal2 on the ITEM table the way a user would: a test passes
 * its actions to lookup, which has them run while Open shows the dialog and then returns what Open
 * gave back. The checks look at the statement lines the dialog has built, the rows it lists, the
 * focus and the value returned. Errors and the number of times shown come from the base fixture.
 */
#include "search/U_PesquisaGlobal2.h"

#include "SearchFixture.h"
#include "db/DbError.h"
#include "forms/DataGrid.h"
#include "forms/QueryModel.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace {

using search::pgSingle;
using search::pgWordSearch;

// ROWID comes first and counts as field 1, so the defaults of lookup, 2 and 3, mean Código and
// Descrição. The text has to stay on one line, as the tests find the WHERE line at index 4.
const QString kItems =
    QStringLiteral("Select ROWID, ID \"Código\", NOME \"Descrição\" from ITEM order by ID");
const QString kWhere = QStringLiteral("/* Clausula WHERE */");
const QString kOrderBy = QStringLiteral("/* Clausula ORDER BY */");

class PesquisaGlobal2Test : public searchtest::StartedOnItems
{
protected:
    search::TF_PesquisaGlobal2 *f = nullptr;

    void SetUp() override
    {
        StartedOnItems::SetUp();
        f = search::F_PesquisaGlobal2;
        ASSERT_NE(f, nullptr);
    }

    QVariant lookup(const std::function<void()> &user, int resultField = 2, int defaultField = 3,
                    int defaultOperator = 1, search::pgStyle style = pgWordSearch,
                    const QString &sql = kItems)
    {
        whileShown(user);
        return f->Open(sql, {resultField, defaultField, defaultOperator, style});
    }

    QStringList lines() const { return f->Query.sql().lines(); }

    QVariantList ids()
    {
        // The model loads rows as they are needed, so it is told to load them before they are
        // counted. Column 1 is the code, after ROWID.
        f->DataSource1->fetchTo(1000);
        QVariantList values;
        for (int r = 0; r < f->DataSource1->rowCount(); ++r)
            values.append(f->DataSource1->value(r, 1).toInt());
        return values;
    }

    // Fills the panel and presses Enter where the focus is.
    void search(const QString &text, const QString &operador, QWidget *enterIn)
    {
        f->ComboBox1->setCurrentText(QStringLiteral("Descrição"));
        f->ComboBox2->setCurrentText(operador);
        f->Word_Search->setText(text);
        QTest::keyClick(enterIn, Qt::Key_Return);
    }
};

TEST_F(PesquisaGlobal2Test, OpenShowsEveryColumnAndPreselectsContendo)
{
    lookup([&] {
        EXPECT_EQ(lines(), (QStringList{"SELECT * FROM (", kItems, ")", kWhere, kOrderBy}));
        EXPECT_EQ(f->ComboBox1->count(), 3);
        EXPECT_EQ(f->ComboBox1->itemText(0).toUpper(), QStringLiteral("ROWID"));
        EXPECT_EQ(f->DataSource1->columnCount(), 3); // ROWID shows too
        EXPECT_EQ(f->ComboBox1->currentText(), QStringLiteral("Descrição"));
        EXPECT_EQ(f->ComboBox2->currentText(), QStringLiteral("Contendo"));
        // Operator 1 gave Contendo, yet index 1 holds Iniciado: the parameter is not a zero-based
        // index into this list.
        EXPECT_EQ(f->ComboBox2->itemText(1), QStringLiteral("Iniciado"));
        EXPECT_TRUE(f->ComboBox2->font().bold());
        EXPECT_TRUE(f->B_Pesquisa->isEnabled());
        EXPECT_EQ(QApplication::focusWidget(), f->Word_Search);
    });
    lookup(
        [&] {
            EXPECT_FALSE(f->Panel1->isVisible());
            EXPECT_FALSE(f->Pesquisar1->isEnabled());
            EXPECT_EQ(QApplication::focusWidget(), f->DBGrid1);
        },
        1, 1, 1, pgSingle);
}

TEST_F(PesquisaGlobal2Test, SearchesNeverConfirmAndEnterInThePanelSearches)
{
    const QVariant chosen = lookup([&] {
        search(QStringLiteral("d'agua"), QStringLiteral("="), f->ComboBox1);
        EXPECT_TRUE(f->isVisible()); // one row, still open
        // Both sides are put in capitals and the quote is doubled, so d'agua becomes 'D''AGUA' and
        // stays inside its literal.
        EXPECT_EQ(lines()[4], QStringLiteral("WHERE Upper(\"Descrição\") = 'D''AGUA' "));
        EXPECT_EQ(ids(), (QVariantList{3}));
        EXPECT_EQ(QApplication::focusWidget(), f->DBGrid1);

        f->DBGrid1TitleClick(QStringLiteral("Descrição"));
        search(QStringLiteral("agua"), QStringLiteral("Contendo"), f->ComboBox2);
        // The same search again, from another control: the WHERE line is replaced, not added a
        // second time.
        search(QStringLiteral("agua"), QStringLiteral("Contendo"), f->Word_Search);
        EXPECT_EQ(lines(), (QStringList{"SELECT * FROM (", kItems, ")", kWhere,
                                        "WHERE Upper(\"Descrição\") LIKE '%AGUA%' ", kOrderBy,
                                        "ORDER BY \"Descrição\""}));
        EXPECT_EQ(ids(), (QVariantList{3, 7}));
        // Moves from code 3 to code 7, the second of the two rows; field 2 of that row is the
        // result.
        QTest::keyClick(f->DBGrid1, Qt::Key_Down);
        QTest::keyClick(f->DBGrid1, Qt::Key_Return);
    });
    EXPECT_EQ(chosen, QVariant(qlonglong(7)));
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();

    // The word and the case rule stay for the next call.
    f->RadioIdentico->setChecked(true);
    lookup([&] {
        EXPECT_EQ(f->Word_Search->text(), QStringLiteral("agua"));
        EXPECT_TRUE(f->RadioIdentico->isChecked());
        QTest::keyClick(f->Word_Search, Qt::Key_F3);
        EXPECT_EQ(ids(), QVariantList()); // LIKE keeps case
        QTest::keyClick(f->Word_Search, Qt::Key_Escape);
    });
}

TEST_F(PesquisaGlobal2Test, RejectedStatements)
{
    const QVariant chosen = lookup([&] {
        f->ComboBox1->setCurrentIndex(-1); // no field: an empty column name
        f->Word_Search->setText(QStringLiteral("x"));
        QTest::keyClick(f->Word_Search, Qt::Key_Return);
        ASSERT_EQ(errors.size(), 1);
        EXPECT_TRUE(f->isVisible());
        EXPECT_FALSE(f->Query.active());
        // No override cursor may be left behind by the failed search.
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
        QTest::keyClick(f->DBGrid1, Qt::Key_Return);
    });
    EXPECT_FALSE(chosen.isValid());
    // Here the statement fails inside Open itself, so the exception reaches the caller and the
    // dialog is not shown: the count below stays at 1 from the lookup above.
    EXPECT_THROW(f->Open(QStringLiteral("Select NOPE from ITEM"), {1, 1, 1, pgWordSearch}),
                 db::DatabaseError);
    EXPECT_EQ(shown, 1);
}

} // namespace
