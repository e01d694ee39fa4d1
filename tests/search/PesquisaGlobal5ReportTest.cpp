/*
 * Tests a search dialog that returns a list of strings and can let the user tick several rows. A
 * test fills parametrosPesquisa, which Open reads and sets back to its defaults, and acts while
 * the dialog is up. Open gives a null pointer when the user cancels or the statement fails, and
 * otherwise a list, possibly an empty one. A SEL column holds the ticks and an ATIVO column feeds
 * the status boxes. The first search runs by itself once the dialog shows, and a single row found
 * confirms at once.
 */
#include "search/U_PesquisaGlobal5Report.h"

#include "SearchFixture.h"
#include "forms/DataGrid.h"
#include "forms/GridRowModel.h"
#include "forms/QueryModel.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QToolButton>

namespace {

// SEL is the tick column and starts at 0; ATIVO is 0 for the group OUTROS and 1 for the rest. On
// the test data that makes codes 1, 2 and 6 active and 3, 4 and 7 inactive.
const QString kSelectable =
    QStringLiteral("SELECT 0 SEL, ID \"Código\", NOME \"Descrição\", "
                   "CASE WHEN GRUPO = 'OUTROS' THEN 0 ELSE 1 END ATIVO FROM ITEM ORDER BY ID");
const QString kStatus =
    QStringLiteral("SELECT ID \"Código\", NOME \"Descrição\", "
                   "CASE WHEN GRUPO = 'OUTROS' THEN 0 ELSE 1 END ATIVO FROM ITEM ORDER BY ID");
const QString kWhere = QStringLiteral("/* Clausula WHERE */");
const QString kOrderBy = QStringLiteral("/* Clausula ORDER BY */");

class PesquisaGlobal5ReportTest : public searchtest::StartedOnItems
{
protected:
    search::TF_PesquisaGlobal5Report *f = nullptr;

    void SetUp() override
    {
        StartedOnItems::SetUp();
        f = search::F_PesquisaGlobal5Report;
        ASSERT_NE(f, nullptr);
    }

    // The parameters are set anew for each call because Open resets them. The other ones, such as
    // the default field and operator, stay at the values expectDefaults checks.
    std::unique_ptr<QStringList> lookup(const std::function<void()> &user, const QString &sql,
                                        bool multi, int resultField = 1)
    {
        f->parametrosPesquisa.Sql = sql;
        f->parametrosPesquisa.utilizaMultiplasSelecao = multi;
        f->parametrosPesquisa.ResultField = resultField;
        whileShown([&] {
            QTest::qWait(20); // the first search runs once the dialog shows
            user();
        });
        return f->Open();
    }

    // A lookup whose first search may close the dialog by itself.
    std::unique_ptr<QStringList> unattended(const QString &sql, bool multi)
    {
        f->parametrosPesquisa.Sql = sql;
        f->parametrosPesquisa.utilizaMultiplasSelecao = multi;
        // No user acts here. The wait gives the first search time to run and accept the dialog,
        // and the result it left is handed back as the outcome.
        forms::setDialogScript([this](QDialog &d) -> std::optional<int> {
            ++shown;
            d.show();
            QTest::qWait(50);
            const int result = d.result();
            d.hide();
            return result;
        });
        return f->Open();
    }

    forms::GridRowModel *grid() const { return f->cxGrid1DBTableView1; }
    QStringList lines() const { return f->Query.sql().lines(); }

    QVariantList ids(int field = 1)
    {
        // Loading goes through the data source; the grid's own model is then read, since it is
        // what the list shows.
        f->DataSource1->fetchTo(1000);
        QVariantList values;
        for (int r = 0; r < grid()->rowCount(); ++r)
            values.append(grid()->value(r, field).toInt());
        return values;
    }
    QVariantList ticks()
    {
        QVariantList values;
        for (int r = 0; r < grid()->rowCount(); ++r)
            values.append(grid()->value(r, 0).toInt());
        return values;
    }
    QStringList titles() const
    {
        QStringList names;
        for (int c = 0; c < grid()->columnCount(); ++c)
            names.append(grid()->headerData(c, Qt::Horizontal).toString());
        return names;
    }
    void tick(int row)
    {
        const QRect cell = f->cxGrid1->visualRect(grid()->index(row, 0));
        QTest::mouseClick(f->cxGrid1->viewport(), Qt::LeftButton, {}, cell.center());
    }

    // Checked after accepted, cancelled and failed calls alike, as a leftover value would leak
    // into the next lookup.
    void expectDefaults()
    {
        const search::TParametrosPesquisa &p = f->parametrosPesquisa;
        EXPECT_EQ(p.Sql, QString());
        EXPECT_EQ(p.ResultField, QVariant(1));
        EXPECT_EQ(p.DefaultField, QVariant(2));
        EXPECT_EQ(p.DefaultOperator, QVariant(3));
        EXPECT_EQ(p.nomeCampoAtivo, QString());
        EXPECT_EQ(p.Style, search::pgWordSearch);
        EXPECT_FALSE(p.utilizaMultiplasSelecao);
    }
};

TEST_F(PesquisaGlobal5ReportTest, MultipleSelectionReturnsTheTickedRowsInRowOrder)
{
    const auto chosen = lookup(
        [&] {
            // The status condition sits after the ORDER BY marker and still belongs to the WHERE
            // clause, because the marker is only an SQL comment. The empty word gives '%%', which
            // matches any text but not NULL.
            EXPECT_EQ(lines(), (QStringList{"SELECT T.*  FROM (", kSelectable, ") T ", kWhere,
                                            "WHERE Upper(\"Descrição\") LIKE '%%' ", kOrderBy,
                                            " AND ATIVO = 1 "}));
            EXPECT_TRUE(f->pnlAtivo->isVisible());
            EXPECT_TRUE(f->pnlMultiplasSelecao->isVisible());
            // SEL is shown under a blank title, and ATIVO is left out of the grid.
            EXPECT_EQ(titles(), (QStringList{"", "Código", "Descrição"}));
            EXPECT_EQ(f->ComboBox1->count(), 2); // neither SEL nor the flag is offered
            EXPECT_EQ(f->ComboBox1->currentText(), QStringLiteral("Descrição"));
            EXPECT_EQ(f->ComboBox2->currentText(), QStringLiteral("Contendo"));
            EXPECT_EQ(ids(), (QVariantList{1, 2, 6}));

            tick(2);
            EXPECT_EQ(ticks(), (QVariantList{0, 0, 1}));
            f->cxGrid1->setCurrentIndex(grid()->index(1, 1));
            f->b_InverterSelecao->click();
            EXPECT_EQ(ticks(), (QVariantList{1, 1, 0}));
            EXPECT_EQ(f->cxGrid1->currentRow(), 1); // back on the row it was on
            f->b_SelecionarTodos->click();
            EXPECT_EQ(ticks(), (QVariantList{1, 1, 1}));
            f->b_DesmarcarTodos->click();
            EXPECT_EQ(ticks(), (QVariantList{0, 0, 0}));
            tick(0);
            tick(2);
            QTest::keyClick(f->cxGrid1, Qt::Key_Return);
        },
        kSelectable, true);
    ASSERT_TRUE(chosen);
    EXPECT_EQ(*chosen, (QStringList{"1", "6"}));
    expectDefaults();
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();

    // A new search drops the ticks; a double click ticks its row and confirms.
    const auto second = lookup(
        [&] {
            // Ticks the first row just to show that the search started by the status box loses it.
            tick(0);
            f->chkInativos->click();
            EXPECT_EQ(ticks(), (QVariantList{0, 0, 0, 0, 0, 0}));
            tick(1);
            // With inactive rows included the list is 1, 2, 3, 4, 6, 7, so rows 1 and 4 are codes
            // 2 and 6. The single click goes before the double click, as a mouse sends them.
            const QPoint at = f->cxGrid1->visualRect(grid()->index(4, 2)).center();
            QTest::mouseClick(f->cxGrid1->viewport(), Qt::LeftButton, {}, at);
            QTest::mouseDClick(f->cxGrid1->viewport(), Qt::LeftButton, {}, at);
        },
        kSelectable, true, 2);
    ASSERT_TRUE(second);
    EXPECT_EQ(*second, (QStringList{"Picanha suína", "Cupim"}));

    // Confirming with nothing ticked gives an empty list, while Escape gives no list at all;
    // callers can tell the two apart.
    const auto none = lookup([&] { f->B_OK->click(); }, kSelectable, true);
    ASSERT_TRUE(none);
    EXPECT_TRUE(none->isEmpty());
    EXPECT_FALSE(lookup([&] { QTest::keyClick(f->cxGrid1, Qt::Key_Escape); }, kSelectable, true));
    expectDefaults();
}

TEST_F(PesquisaGlobal5ReportTest, TheStatusPanelFiltersAndColoursTheRows)
{
    lookup(
        [&] {
            f->chkInativos->click();
            EXPECT_EQ(lines().last(), QString()); // both: no condition
            EXPECT_EQ(ids(0), (QVariantList{1, 2, 3, 4, 6, 7}));
            // Row 2 is code 3, an inactive item: red, unless selected, when the selection colours
            // win.
            const auto paint = [&](int row, bool selected) {
                return grid()->cellPaint(row, 1, selected);
            };
            EXPECT_EQ(paint(0, false).text, QColor(Qt::black));
            EXPECT_EQ(paint(2, false).text, QColor(Qt::red));
            EXPECT_EQ(paint(2, true).text, QColor(Qt::white));
            EXPECT_EQ(paint(2, true).background, QColor(10, 36, 106));

            f->chkAtivos->click();
            EXPECT_EQ(lines().last(), QStringLiteral(" AND ATIVO = 0 "));
            EXPECT_EQ(ids(0), (QVariantList{3, 4, 7}));
            // Clearing the last box is refused with a message, and neither the statement nor the
            // rows change.
            const QStringList before = lines();
            f->chkInativos->click(); // both cleared
            EXPECT_EQ(messages,
                      QStringList{"Informe uma das situações, \"Ativo\" ou \"Inativo\" !"});
            EXPECT_EQ(lines(), before);
            EXPECT_EQ(ids(0), (QVariantList{3, 4, 7}));
            EXPECT_TRUE(errors.isEmpty());
        },
        kStatus, false);

    // Shown again, the boxes start from Ativos alone.
    lookup(
        [&] {
            EXPECT_TRUE(f->chkAtivos->isChecked());
            EXPECT_FALSE(f->chkInativos->isChecked());
            EXPECT_FALSE(f->pnlMultiplasSelecao->isVisible());
            EXPECT_EQ(titles(), (QStringList{"Código", "Descrição"}));
        },
        kStatus, false);
}

TEST_F(PesquisaGlobal5ReportTest, OneRowConfirmsByItselfWithEveryColumn)
{
    const QString items =
        QStringLiteral("SELECT ID \"Código\", NOME \"Descrição\", GRUPO FROM ITEM ORDER BY ID");
    // D'AGUA is the one match, so Enter closes the dialog, and the list holds all fields of that
    // row although ResultField is 1.
    const auto quoted = lookup(
        [&] {
            EXPECT_FALSE(f->pnlAtivo->isVisible());
            EXPECT_EQ(titles(), (QStringList{"Código", "Descrição", "GRUPO"}));
            f->ComboBox2->setCurrentText(QStringLiteral("="));
            f->Word_Search->setText(QStringLiteral("d'agua"));
            QTest::keyClick(f->Word_Search, Qt::Key_Return);
            EXPECT_FALSE(f->isVisible());
        },
        items, false);
    ASSERT_TRUE(quoted);
    EXPECT_EQ(*quoted, (QStringList{"3", "D'AGUA", "OUTROS"}));

    f->Word_Search->clear(); // the word of the last call stays otherwise
    // With the word gone the first search finds Cupim and confirms unaided. The list includes SEL
    // and ATIVO too, and SEL is still 0 because nobody ticked the row.
    const auto single =
        unattended(QStringLiteral("SELECT 0 SEL, ID, NOME, 1 ATIVO FROM ITEM WHERE ID = 6"), true);
    ASSERT_TRUE(single);
    EXPECT_EQ(*single, (QStringList{"0", "6", "Cupim", "1"}));
    expectDefaults();
}

TEST_F(PesquisaGlobal5ReportTest, FailuresEndQuietlyWithTheDefaultsBack)
{
    EXPECT_FALSE(unattended(QStringLiteral("SELECT NOPE FROM ITEM"), false));
    expectDefaults();
    // Builds SEL plus the columns C1 to C11, twelve in all; arg replaces both %1 of a piece, so
    // the first one adds 1 C1.
    QString wide = QStringLiteral("SELECT 0 SEL");
    for (int i = 1; i <= 11; ++i)
        wide += QStringLiteral(", %1 C%1").arg(i);
    EXPECT_FALSE(unattended(wide + QStringLiteral(" FROM ITEM"), true));
    expectDefaults();
    EXPECT_EQ(shown, 0);
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_FALSE(f->Query.active());

    // Several rows ticked without a SEL column: the list ends empty.
    const auto noSel = lookup(
        [&] {
            // Without a SEL column there is nowhere to put the ticks, so the click ends in one
            // error; confirming still works and yields an empty list.
            f->b_SelecionarTodos->click();
            EXPECT_EQ(errors.size(), 1);
            f->B_OK->click();
        },
        QStringLiteral("SELECT ID, NOME FROM ITEM"), true);
    ASSERT_TRUE(noSel);
    EXPECT_TRUE(noSel->isEmpty());
}

} // namespace
