/*
 * Checks how the two base form classes treat Enter, Esc, their buttons and clicks on grid titles,
 * with simulated input on a shown window. The connection named Data_Base must exist before the
 * window is built, because the window's constructor opens a query on it. Rows then go from the
 * query through the model to the data grid, and errors from event handlers end in a list the
 * fixture keeps. Title clicks rewrite the query's text and run it again, so those tests compare
 * both text and row order.
 */
#include "RawDb.h"
#include "db/Query.h"
#include "forms/AppExceptions.h"
#include "forms/C_Consult_Form5.h"
#include "forms/DataGrid.h"
#include "forms/Dialogs.h"
#include "forms/QueryModel.h"
#include "forms/TableGrid.h"
#include "hostdb/OracleDialect.h"

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>
#include <memory>
#include <stdexcept>

namespace {

// Three items; unknown quoted names are refused, as Oracle refuses them.
class ItemDatabase
{
public:
    ItemDatabase()
    {
        // Without this SQLite would take an unknown double-quoted name for a string literal, so
        // ORDER BY "NAO_EXISTE" would sort by a constant and succeed.
        sqlite3_db_config(file.handle(), SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
        file.exec(QStringLiteral("CREATE TABLE ITEM(ID INTEGER, NOME VARCHAR2(40))"));
        file.exec(
            QStringLiteral("INSERT INTO ITEM VALUES (1, 'Picanha'), (2, 'Alcatra'), (3, 'Cupim')"));
        database.attach(file.handle());
    }
    // The connection works on a handle that file opened, so it is closed first; file is declared
    // first and therefore destroyed last.
    ~ItemDatabase() { database.close(); }

    RawDb file;
    hostdb::HostConnection database{QStringLiteral("Data_Base"), db::BackendKind::Sqlite};
};

// A window as a descendant describes it: two edits, a memo and a data grid over ITEM, and its
// own Sair and Localizar actions counted.
template <class Base> class Window : public Base
{
public:
    Window()
    {
        // Qt's default focus chain follows the order of creation, so memo has to come right after
        // first for Enter to move between them.
        first = new QLineEdit(this);
        this->place(first, 8, 48, 100, 21);
        memo = new QPlainTextEdit(this);
        this->place(memo, 8, 72, 200, 40);
        grid = new forms::DataGrid(this);
        this->place(grid, 8, 116, 300, 60);
        table = new forms::TableGrid(this);
        this->place(table, 320, 116, 200, 60);
        last = new QLineEdit(this);
        this->place(last, 8, 180, 100, 21);
        model = new forms::QueryModel(&query, this);
        grid->setModel(model);
        query.sql().add(QStringLiteral("SELECT ID, NOME FROM ITEM"));
        query.open();
        grid->refresh();
        this->bindEvent(first, forms::TForm::Event::OnExit, QStringLiteral("firstExit"),
                        [this](QObject *) {
                            ++exits;
                            if (failExit)
                                throw std::runtime_error("campo inválido");
                        });
    }
    // query is a member and dies before the base class destructor deletes the child model, so the
    // model must let go of it here or it would keep a pointer to a destroyed query.
    ~Window() override { model->setQuery(nullptr); }

    db::Query query{QStringLiteral("Data_Base")};
    forms::QueryModel *model;
    QLineEdit *first;
    QPlainTextEdit *memo;
    forms::DataGrid *grid;
    forms::TableGrid *table;
    QLineEdit *last;
    int exits = 0;
    bool failExit = false;
};

template <class Base> class BaseFormTest : public ::testing::Test
{
protected:
    ItemDatabase items;
    QStringList errors;
    std::unique_ptr<Window<Base>> form;

    void SetUp() override
    {
        forms::setExceptionHandler(
            [this](const std::exception_ptr &e) { errors.append(forms::exceptionText(e)); });
        form.reset(forms::createForm<Window<Base>>());
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
        form->activateWindow();
    }
    void TearDown() override
    {
        // The form goes first, while the handler and the connection still exist; the handler is
        // then cleared because it captures this fixture.
        form.reset();
        forms::setExceptionHandler({});
    }
};

using BaseForms = ::testing::Types<forms::TF_Single_Form5, forms::TF_Consult_Form5>;
TYPED_TEST_SUITE(BaseFormTest, BaseForms);

TYPED_TEST(BaseFormTest, EnterInAnEditMovesOnAndTypesNothing)
{
    auto &f = *this->form;
    f.first->setFocus();
    QTest::keyClick(f.first, Qt::Key_Return);
    EXPECT_TRUE(f.memo->hasFocus());
    EXPECT_EQ(f.first->text(), QString());
}

TYPED_TEST(BaseFormTest, EnterInAMemoBreaksTheLine)
{
    auto &f = *this->form;
    f.memo->setFocus();
    QTest::keyClicks(f.memo, QStringLiteral("a"));
    QTest::keyClick(f.memo, Qt::Key_Return);
    QTest::keyClicks(f.memo, QStringLiteral("b"));
    EXPECT_EQ(f.memo->toPlainText(), QStringLiteral("a\nb"));
    EXPECT_TRUE(f.memo->hasFocus());
}

// Starts at row 1, column 0: the first Enter goes to column 1, the last one, and the second wraps
// to column 0 of the same row instead of going down to row 2.
TYPED_TEST(BaseFormTest, EnterInADataGridMovesTheColumnAndWraps)
{
    auto &f = *this->form;
    f.grid->setFocus();
    f.grid->setCurrentIndex(f.model->index(1, 0));
    QTest::keyClick(f.grid, Qt::Key_Return);
    EXPECT_EQ(f.grid->currentIndex().column(), 1);
    QTest::keyClick(f.grid, Qt::Key_Return);
    EXPECT_EQ(f.grid->currentIndex().column(), 0);
    EXPECT_EQ(f.grid->currentIndex().row(), 1);
    EXPECT_TRUE(f.grid->hasFocus());
}

TYPED_TEST(BaseFormTest, EnterIsLeftToATableGrid)
{
    auto &f = *this->form;
    f.table->setFocus();
    // The key is sent to the inner view, the widget that holds the focus once the table is given
    // it.
    QTest::keyClick(f.table->view(), Qt::Key_Return);
    EXPECT_TRUE(f.table->view()->hasFocus());
}

TYPED_TEST(BaseFormTest, EscClicksSairWhereverTheFocusIs)
{
    auto &f = *this->form;
    int clicks = 0;
    // Takes the place of the inherited click handler, which is why the window is still visible
    // after three Esc presses; the next test keeps the inherited one and the window closes.
    f.bindEvent(f.B_Sair, forms::TForm::Event::OnClick, QStringLiteral("mySair"),
                [&](QObject *sender) {
                    EXPECT_EQ(sender, f.B_Sair);
                    ++clicks;
                });
    for (QWidget *w : {static_cast<QWidget *>(f.first), static_cast<QWidget *>(f.memo),
                       static_cast<QWidget *>(f.grid)}) {
        w->setFocus();
        QTest::keyClick(w, Qt::Key_Escape);
    }
    EXPECT_EQ(clicks, 3);
    EXPECT_TRUE(f.isVisible());
    EXPECT_EQ(f.memo->toPlainText(), QString());
}

TYPED_TEST(BaseFormTest, EscClosesThroughTheInheritedSair)
{
    auto &f = *this->form;
    f.last->setFocus();
    QTest::keyClick(f.last, Qt::Key_Escape);
    EXPECT_FALSE(f.isVisible());
    EXPECT_EQ(f.Sair1->shortcut(), QKeySequence(Qt::Key_Escape));
    EXPECT_EQ(f.popupMenu(&f), f.PopupMenu3);
}

class ConsultFormTest : public BaseFormTest<forms::TF_Consult_Form5>
{
};

TEST_F(ConsultFormTest, LocalizarRunsTheFieldExitFirstAndItsFailureEndsTheClick)
{
    auto &f = *form;
    int searches = 0;
    f.bindEvent(f.B_Localiza, forms::TForm::Event::OnClick, QStringLiteral("B_LocalizaClick"),
                [&](QObject *sender) {
                    f.TF_Consult_Form5::B_LocalizaClick(sender);
                    ++searches;
                });
    f.first->setFocus();
    // click() on a Qt button does not move the focus by itself, so the exit counted below is the
    // work of the form's click handling.
    f.B_Localiza->click();
    EXPECT_EQ(f.exits, 1);
    EXPECT_EQ(searches, 1);
    EXPECT_FALSE(f.first->hasFocus());

    // Now the exit handler throws: the click handler does not complete, searches stays at 1, and
    // the error reaches the fixture's list exactly once.
    f.failExit = true;
    f.first->setFocus();
    f.B_Localiza->click();
    EXPECT_EQ(searches, 1);
    EXPECT_EQ(errors, QStringList{QStringLiteral("campo inválido")});
}

TEST_F(ConsultFormTest, ButtonsAndHints)
{
    auto &f = *form;
    EXPECT_EQ(f.B_Sair->toolTip(), QStringLiteral("Fechar a janela"));
    EXPECT_EQ(f.B_Localiza->text(), QStringLiteral("&Localizar"));
    EXPECT_EQ(f.b_detalhe->toolTip(), QStringLiteral("Exibir detalhes do item selecionado"));
    EXPECT_EQ(f.b_imprime->toolTip(), QStringLiteral("Imprimir os dados da consulta"));
    EXPECT_TRUE(f.b_imprime->isVisible());
    EXPECT_FALSE(f.b_grafico->isVisible());
    EXPECT_TRUE(f.windowFlags() & Qt::WindowMaximizeButtonHint);
}

struct TitleCase
{
    const char *name;
    QStringList before;
    QString field;
    QStringList after;
    QList<qlonglong> ids; // the rows' order afterwards
};

// googletest finds this overload by argument-dependent lookup; without it a failure would print
// the struct's raw bytes instead of the case name.
void PrintTo(const TitleCase &c, std::ostream *os)
{
    *os << c.name;
}

// The alias is a quoted SQL name with a doubled quote inside, so the field is called NO"ME.
// Sorting by it gives Alcatra, Cupim, Picanha, that is IDs 2, 3, 1.
const QString kSelect = QStringLiteral("SELECT ID, NOME AS \"NO\"\"ME\" FROM ITEM");
const QString kWhere = QStringLiteral("/* Clausula WHERE */");
const QString kOrder = QStringLiteral("/* Clausula ORDER BY */");

class TitleClickTest : public ConsultFormTest, public ::testing::WithParamInterface<TitleCase>
{
};

TEST_P(TitleClickTest, OrdersTheQueryByTheClickedTitle)
{
    const TitleCase &c = GetParam();
    auto &f = *form;
    f.query.close();
    f.query.sql().setText(c.before.join(u'\n'));
    f.query.open();
    f.grid->refresh();

    f.CliqueTitulo(f.grid, c.field);
    EXPECT_EQ(f.query.sql().lines(), c.after);
    EXPECT_TRUE(f.query.active());
    QList<qlonglong> ids;
    for (int row = 0; row < f.model->rowCount(); ++row)
        ids.append(f.model->value(row, 0).toLongLong());
    EXPECT_EQ(ids, c.ids);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TitleClickTest,
    ::testing::Values(
        TitleCase{"WithoutMarkerAppendsThreeLines",
                  {kSelect},
                  QStringLiteral("ID"),
                  {kSelect, kWhere, kOrder, QStringLiteral("ORDER BY \"ID\"")},
                  {1, 2, 3}},
        TitleCase{"MarkerCutsTheTextThere",
                  {kSelect, kWhere, QStringLiteral("WHERE ID > 1"), kOrder,
                   QStringLiteral("ORDER BY ID DESC")},
                  QStringLiteral("ID"),
                  {kSelect, kWhere, QStringLiteral("WHERE ID > 1"), kOrder,
                   QStringLiteral("ORDER BY \"ID\"")},
                  {2, 3}},
        TitleCase{"TwoMarkersCutAtTheLast",
                  {kSelect, QStringLiteral("  ") + kOrder, QStringLiteral("WHERE ID <> 3"),
                   QStringLiteral("  ") + kOrder + QStringLiteral(" -- ordem"),
                   QStringLiteral("ORDER BY ID DESC")},
                  QStringLiteral("ID"),
                  {kSelect, QStringLiteral("  ") + kOrder, QStringLiteral("WHERE ID <> 3"), kOrder,
                   QStringLiteral("ORDER BY \"ID\"")},
                  {1, 2}},
        TitleCase{"MarkerOnTheFirstLineIsNotRecognised",
                  {kOrder + QStringLiteral(" SELECT ID, NOME AS \"NO\"\"ME\" FROM ITEM")},
                  QStringLiteral("ID"),
                  {kOrder + QStringLiteral(" SELECT ID, NOME AS \"NO\"\"ME\" FROM ITEM"), kWhere,
                   kOrder, QStringLiteral("ORDER BY \"ID\"")},
                  {1, 2, 3}},
        TitleCase{"QuoteInTheFieldNameIsDoubled",
                  {kSelect},
                  QStringLiteral("NO\"ME"),
                  {kSelect, kWhere, kOrder, QStringLiteral("ORDER BY \"NO\"\"ME\"")},
                  {2, 3, 1}}),
    [](const ::testing::TestParamInfo<TitleCase> &info) { return info.param.name; });

TEST_F(ConsultFormTest, TitleClicksOnTheGridReplaceTheOrderWithoutGrowingTheText)
{
    auto &f = *form;
    f.bindTitleClick(f.grid);
    QHeaderView *titles = f.grid->horizontalHeader();
    const auto clickTitle = [&](int section) {
        // The header's viewport receives the mouse, so the position is in viewport coordinates, 5
        // pixels inside the section.
        QTest::mouseClick(titles->viewport(), Qt::LeftButton, {},
                          QPoint(titles->sectionViewportPosition(section) + 5, 5));
    };
    clickTitle(1);
    EXPECT_EQ(f.model->value(0, 0).toLongLong(), 2); // Alcatra first
    const int lines = f.query.sql().count();
    clickTitle(0);
    EXPECT_EQ(f.query.sql().count(), lines);
    EXPECT_EQ(f.query.sql().lines().last(), QStringLiteral("ORDER BY \"ID\""));
    EXPECT_EQ(f.model->value(0, 0).toLongLong(), 1);
    EXPECT_TRUE(errors.isEmpty());
}

TEST_F(ConsultFormTest, RefusedOrderKeepsTheTextClosesTheQueryAndRestoresTheCursor)
{
    auto &f = *form;
    f.bindTitleClick(f.grid);
    // No column has this name, so the signal is emitted directly instead of clicking a title; the
    // error from the bound slot goes to the exception handler.
    emit f.grid->titleClicked(QStringLiteral("NAO_EXISTE"));
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors.first().contains(QStringLiteral("NAO_EXISTE")))
        << errors.first().toStdString();
    // The rewritten text stays in the query although the database refused it; the query is closed
    // and the model is left without rows.
    EXPECT_EQ(f.query.sql().lines().last(), QStringLiteral("ORDER BY \"NAO_EXISTE\""));
    EXPECT_FALSE(f.query.active());
    EXPECT_EQ(f.model->rowCount(), 0);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

} // namespace
