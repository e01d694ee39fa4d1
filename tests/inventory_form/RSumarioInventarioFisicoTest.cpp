/*
 * Drives the inventory summary form with keys, clicks and focus changes and compares its fields,
 * labels, message boxes and searches with the rows HostFixture inserted. Leaving the inventory
 * edit looks the code up, choosing item 2 of the price basis proposes the default price table of
 * that inventory's company, and leaving the table edit checks the number typed. Messages, searches
 * and errors pile up in the fixture's lists during a test, so a loop that counts messages clears
 * them first.
 */
#include "InventoryFormFixture.h"

#include "base/LanguageDispatch.h"
#include "forms/controls/RadioGroup.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>

namespace inventoryform {

namespace {

using inventory_summary::TF_RSumarioInventarioFisico;

// The host's own statements, as the database expects them.
const QStringList kInventario = {
    QStringLiteral("select /*PRG #8266*/"),
    QStringLiteral("       i.*,"),
    QStringLiteral("       (a.codigo_almoxarifado ||' - '||a.nome) almoxarifado,"),
    QStringLiteral("       decode(i.situacao,0,'Pendente',1,'Iniciado',2,'Finalizado') "
                   "descricao_situacao,"),
    QStringLiteral("       a.codigo_empresa"),
    QStringLiteral("  from quela_pcp.inventario i,"),
    QStringLiteral("       quela_mat.almoxarifado a"),
    QStringLiteral(" where i.codigo_almoxarifado = a.codigo_almoxarifado"),
    QStringLiteral("   and i.id_inventario       = :id_inventario"),
};
// The column order matters as much as the text: the form takes the code from the second column of
// the chosen row. The descending date decides which inventory a row number means in the search
// tests.
const QString kPesquisaInventario = QStringLiteral(
    R"(Select /*PRG #8266*/ DATA "Data",ID_INVENTARIO "Código Inventário", CODIGO_ALMOXARIFADO )"
    R"("Código Almoxarifado"   from Quela_Pcp.Inventario I  order by DATA desc)");
const QString kPesquisaTabela = QStringLiteral(
    R"(SELECT /*PRG# 6089*/ Numero_Tabela "Número Tabela", descricao "Descrição" FROM )"
    R"(quela_ven.tabela_preco where cancelado = 0)");

// What the search dialog makes of a statement: the statement becomes an inner query on a line of
// its own, followed by two comment lines that mark the places for a WHERE and an ORDER BY clause.
QStringList wrapped(const QString &sql)
{
    return {QStringLiteral("SELECT * FROM ("), sql, QStringLiteral(")"),
            QStringLiteral("/* Clausula WHERE */"), QStringLiteral("/* Clausula ORDER BY */")};
}

// The same text is expected whether the cancelled table came from the company's default or was
// typed.
const QString kTabelaInvalida = QStringLiteral("Tabela de Preço não cadastrada ou está cancelada!");

} // namespace

TEST_F(InventoryFormTest, CreatedStateAndTheHostsStatements)
{
    EXPECT_EQ(form->objectName(), QStringLiteral("F_RSumarioInventarioFisico"));
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Relatório - Sumário de Inventário"));
    EXPECT_TRUE(form->edtInventario->hasFocus());
    EXPECT_EQ(form->edtInventario->text(), QString());
    EXPECT_EQ(form->lblAlmoxarifado->text(), QStringLiteral("Almoxarifado"));
    EXPECT_EQ(form->lblData->text(), QStringLiteral("Data"));
    EXPECT_EQ(form->Label6->text(), QStringLiteral("Valor Unitário Baseado em"));
    EXPECT_EQ(form->RadioGroup1->items(),
              QStringList({QStringLiteral("Custo Produto"), QStringLiteral("Custo Médio Ponderado"),
                           QStringLiteral("Tabela Preço Estoque"), QStringLiteral("Última Entrada"),
                           QStringLiteral("Não Listar")}));
    // Item 4 is "Não Listar", the last of the five, so a new form starts without unit values and
    // with the table controls hidden.
    EXPECT_EQ(form->RadioGroup1->itemIndex(), 4);
    EXPECT_TRUE(form->Ed_TabelaPreco->isHidden());
    EXPECT_TRUE(form->Btn_TabelaPreco->isHidden());
    EXPECT_TRUE(form->L_DescricaoTabela->isHidden());
    EXPECT_EQ(form->L_DescricaoTabela->text(), QStringLiteral("<Todos>"));
    EXPECT_FALSE(form->cbCaixas->isChecked());
    EXPECT_EQ(form->cbCaixas->text(), QStringLiteral("Exibir detalhes das etiquetas lidas"));
    // Asking for null sets the untouched state apart from one where a key has been stored.
    EXPECT_TRUE(form->nSeq_TabelaPreco.isNull());
    // The statement is in place but not run; the first exit of the inventory edit opens it.
    EXPECT_FALSE(form->Q_Inventario.active());

    EXPECT_EQ(form->Q_Inventario.databaseName(), QStringLiteral("Data_Base"));
    // Compared line by line, so blanks, comments and line breaks count too.
    EXPECT_EQ(form->Q_Inventario.sql().lines(), kInventario);
    EXPECT_EQ(inventory_summary::kPesquisaInventarioSql, kPesquisaInventario);
    EXPECT_EQ(inventory_summary::kPesquisaTabelaPrecoSql, kPesquisaTabela);
}

// Handlers are attached to an event under a text name, so a wrong or forgotten name would not stop
// the build. The table lists the control, the event and the name expected there.
TEST_F(InventoryFormTest, HandlersAreBoundByTheirNames)
{
    struct Row
    {
        QObject *control;
        forms::TForm::Event event;
        const char *handler;
    };
    const Row rows[] = {
        {form->edtInventario, forms::TForm::Event::OnExit, "edtInventarioExit"},
        {form->edtInventario, forms::TForm::Event::OnKeyDown, "edtInventarioKeyDown"},
        {form->edtInventario, forms::TForm::Event::OnKeyPress, "edtInventarioKeyPress"},
        {form->bPsqInventario, forms::TForm::Event::OnClick, "bPsqInventarioClick"},
        {form->RadioGroup1, forms::TForm::Event::OnClick, "RadioGroup1Click"},
        {form->Ed_TabelaPreco, forms::TForm::Event::OnExit, "Ed_TabelaPrecoExit"},
        {form->Ed_TabelaPreco, forms::TForm::Event::OnKeyDown, "Ed_TabelaPrecoKeyDown"},
        {form->Btn_TabelaPreco, forms::TForm::Event::OnClick, "Btn_TabelaPrecoClick"},
    };
    for (const Row &row : rows) {
        const auto *b = form->binding(row.control, row.event);
        // Stops here when nothing is bound, since the next line reads through the pointer.
        ASSERT_NE(b, nullptr) << row.handler;
        EXPECT_EQ(b->handlerName, QString::fromLatin1(row.handler));
    }
}

// Keys sent as the windowing system sends them: the key code and the text it produces.
struct KeyStroke
{
    // Key and text are kept apart because one key can arrive with different texts: Ctrl+V comes as
    // the control character in one row and as the letter "v" in another.
    int key;
    Qt::KeyboardModifiers modifiers;
    QString text;
};

struct TypingRow
{
    const char *name;
    QList<KeyStroke> strokes;
    QString expected; // starting from "12" with the cursor at the end
};

// Only digits and Backspace are typed: every other character goes, the clipboard's control keys
// included. Text pasted through the edit's context menu is not held back.
TEST_F(InventoryFormTest, InventoryEditTakesDigitsAndBackspaceOnly)
{
    // A paste that got past the key filter would show at once, as "12999" instead of "12".
    QApplication::clipboard()->setText(QStringLiteral("999"));
    const Qt::KeyboardModifiers none = Qt::NoModifier;
    const TypingRow rows[] = {
        {"digits are typed", {{Qt::Key_3, none, "3"}, {Qt::Key_4, none, "4"}}, "1234"},
        {"letters are refused",
         {{Qt::Key_A, none, "a"}, {Qt::Key_Z, Qt::ShiftModifier, "Z"}},
         "12"},
        {"signs and separators are refused",
         {{Qt::Key_Minus, none, "-"},
          {Qt::Key_Comma, none, ","},
          {Qt::Key_Period, none, "."},
          {Qt::Key_Space, none, " "}},
         "12"},
        {"accented letters are refused", {{Qt::Key_unknown, none, "ç"}}, "12"},
        {"Backspace deletes", {{Qt::Key_Backspace, none, "\b"}}, "1"},
        {"Ctrl+V with the control character X11 sends",
         {{Qt::Key_V, Qt::ControlModifier, "\x16"}},
         "12"},
        {"Ctrl+V with the letter", {{Qt::Key_V, Qt::ControlModifier, "v"}}, "12"},
        {"Ctrl+A selects nothing, a digit is added",
         {{Qt::Key_A, Qt::ControlModifier, "\x01"}, {Qt::Key_7, none, "7"}},
         "127"},
        {"Ctrl+X cuts nothing",
         {{Qt::Key_A, Qt::ControlModifier, "\x01"}, {Qt::Key_X, Qt::ControlModifier, "\x18"}},
         "12"},
        {"Delete still deletes", {{Qt::Key_Home, none, ""}, {Qt::Key_Delete, none, "\x7f"}}, "2"},
    };
    for (const TypingRow &row : rows) {
        SCOPED_TRACE(row.name);
        form->edtInventario->setFocus();
        // setText leaves the cursor at the end with nothing selected, so typing 3 and 4 gives
        // "1234". It also undoes what the previous row did.
        form->edtInventario->setText(QStringLiteral("12"));
        for (const KeyStroke &k : row.strokes) {
            // Built by hand so that the text is exactly the one in the row; QTest would derive a
            // text from the key itself.
            QKeyEvent press(QEvent::KeyPress, k.key, k.modifiers, k.text);
            QApplication::sendEvent(form->edtInventario, &press);
            QKeyEvent release(QEvent::KeyRelease, k.key, k.modifiers, k.text);
            QApplication::sendEvent(form->edtInventario, &release);
        }
        // Two results tell more than they seem to. Had Ctrl+A selected the text, the 7 would have
        // replaced it and left "7", not "127". In the last row Home puts the cursor before the 1,
        // so Delete leaves "2".
        EXPECT_EQ(form->edtInventario->text(), row.expected);
    }
    // The toolkit's own Ctrl+V, shortcut handling included.
    QApplication::clipboard()->setText(QStringLiteral("999"));
    // The last row left "2" in the edit, so the starting text is put back.
    form->edtInventario->setText(QStringLiteral("12"));
    QTest::keyClick(form->edtInventario, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(form->edtInventario->text(), QStringLiteral("12"));
    // The context menu's Paste takes the clipboard as it is, letters too.
    QApplication::clipboard()->setText(QStringLiteral("9x"));
    form->edtInventario->paste();
    EXPECT_EQ(form->edtInventario->text(), QStringLiteral("129x"));
    // Leaving the edit runs the lookup, and "129x" would fail as a number and land in errors. A
    // valid code keeps the Tab step about focus alone.
    form->edtInventario->setText(QStringLiteral("12"));
    // Tab is no character: it still leaves the edit.
    QTest::keyClick(form->edtInventario, Qt::Key_Tab);
    // The exit has looked up 12, a code no inventory has; that is silent, so errors stays empty.
    EXPECT_FALSE(form->edtInventario->hasFocus());
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
}

TEST_F(InventoryFormTest, EnterMovesOnAndLooksTheInventoryUp)
{
    QTest::keyClicks(form->edtInventario, QStringLiteral("7"));
    QTest::keyClick(form->edtInventario, Qt::Key_Return);
    EXPECT_TRUE(form->cbCaixas->hasFocus()); // the hidden table edit and the group are passed
    // The store appears without any further step: moving the focus on was enough to run the exit
    // and its lookup.
    EXPECT_EQ(form->lblAlmoxarifado->text(), QStringLiteral("11 - Câmara Fria Central"));

    // Item 2 shows the table edit, so the same Enter that passed it before must now stop there.
    clickBasis(2);
    form->edtInventario->setFocus();
    QTest::keyClick(form->edtInventario, Qt::Key_Return);
    EXPECT_TRUE(form->Ed_TabelaPreco->hasFocus());
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
}

// typed is what goes into the edit; code, store and date are what the edit and the two labels read
// after it is left.
struct LookupRow
{
    const char *name;
    QString typed;
    QString code;
    QString store;
    QString date;
};

TEST_F(InventoryFormTest, LeavingTheInventoryEditLooksTheInventoryUp)
{
    // The order helps the test: the unknown code follows a successful lookup, so its empty labels
    // prove that the old texts were cleared. In the same way, the first row has to clear the
    // captions the form was created with.
    const LookupRow rows[] = {
        {"empty becomes 0 and clears the labels", "", "0", "", ""},
        {"blanks count as empty", "   ", "0", "", ""},
        {"date at midnight shows the date only", "7", "7", "11 - Câmara Fria Central",
         "01/03/2024"},
        {"date with a time of day shows the time", "8", "8", "12 - Depósito Sul",
         "15/03/2024 14:30:00"},
        {"unknown code clears the labels silently", "99", "99", "", ""},
    };
    for (const LookupRow &row : rows) {
        SCOPED_TRACE(row.name);
        form->edtInventario->setFocus();
        // setText bypasses the key filter, which is how blanks get into an edit that takes only
        // digits from the keyboard.
        form->edtInventario->setText(row.typed);
        QTest::keyClick(form->edtInventario, Qt::Key_Tab);
        EXPECT_EQ(form->edtInventario->text(), row.code);
        EXPECT_EQ(form->lblAlmoxarifado->text(), row.store);
        EXPECT_EQ(form->lblData->text(), row.date);
        // Active says only that the query was opened: it holds for 0 and 99 too, where no
        // inventory is found.
        EXPECT_TRUE(form->Q_Inventario.active());
    }
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
}

TEST_F(InventoryFormTest, PastedTextThatIsNoNumberReportsTheConversion)
{
    // A good lookup first, so that the query is open. Only then does the inactive query at the end
    // show that the failed conversion closed it.
    lookUpInventory(QStringLiteral("7"));
    form->edtInventario->setFocus();
    form->edtInventario->setText(QStringLiteral("7x")); // as the context menu pastes it
    leaveTo(form->cbCaixas);
    // One failed conversion, one report; the assertion also guards the access to the first
    // element.
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].contains(QStringLiteral("7x"))) << errors[0].toStdString();
    EXPECT_FALSE(form->Q_Inventario.active());
}

// number is what the user sees and types, key is what the form keeps. For inventory 7 they are 10
// and 1, so taking one for the other fails.
struct DefaultRow
{
    const char *name;
    QString inventory;
    QString number;
    QString description;
    QVariant key;
    QStringList errorBoxes;
};

TEST_F(InventoryFormTest, StockPriceTableProposesTheCompanyDefault)
{
    // The default is reached in steps. Inventory 7 lies in store 11, which belongs to company 1,
    // whose parameter holds key 1, which is table number 10. The next three rows break that chain
    // at the parameter row, its value and the inventory, and give "<Nenhuma>" without a box. Only
    // a table that is found but cancelled, as for 15, is reported.
    const DefaultRow rows[] = {
        {"company with a default table", "7", "10", "Tabela Estoque Matriz", 1, {}},
        {"company without a parameter row", "8", "", "<Nenhuma>", 0, {}},
        {"company whose parameter is empty", "9", "", "<Nenhuma>", 0, {}},
        {"no inventory with that code", "99", "", "<Nenhuma>", 0, {}},
        {"company whose default table is cancelled", "15", "", "", 0, {kTabelaInvalida}},
    };
    for (const DefaultRow &row : rows) {
        SCOPED_TRACE(row.name);
        // Going back to item 4 empties and hides the table edit, so the next choice of item 2
        // starts without the previous row's number.
        clickBasis(4);
        messages.clear();
        lookUpInventory(row.inventory);
        clickBasis(2);
        EXPECT_EQ(form->RadioGroup1->itemIndex(), 2);
        EXPECT_FALSE(form->Ed_TabelaPreco->isHidden());
        EXPECT_FALSE(form->Btn_TabelaPreco->isHidden());
        EXPECT_FALSE(form->L_DescricaoTabela->isHidden());
        EXPECT_EQ(form->Ed_TabelaPreco->text(), row.number);
        EXPECT_EQ(form->L_DescricaoTabela->text(), row.description);
        EXPECT_EQ(form->nSeq_TabelaPreco.toInt(), row.key.toInt());
        // Texts are gathered in a list, so one comparison covers both the number of boxes and
        // their wording, including none.
        QStringList boxes;
        for (const forms::MessageRequest &m : messages) {
            boxes.append(m.text);
            EXPECT_EQ(m.icon, QMessageBox::Critical);
            EXPECT_EQ(m.buttons, QMessageBox::Ok);
        }
        EXPECT_EQ(boxes, row.errorBoxes);
    }
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
}

// The button is pressed with click(), which does not move the focus as a mouse click would.
// Otherwise the inventory edit would be left, its exit would turn the empty text into 0, and the
// warning's case would be gone.
TEST_F(InventoryFormTest, StockPriceTableWithoutAnInventoryWarns)
{
    // The edit keeps the focus, so nothing has filled it in.
    form->RadioGroup1->button(2)->click();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0].text, QStringLiteral("Atenção! Selecione o inventário!"));
    EXPECT_EQ(messages[0].icon, QMessageBox::Warning);
    EXPECT_EQ(messages[0].buttons, QMessageBox::Ok);
    // The warning does not undo the choice: the table controls are shown, though empty.
    EXPECT_FALSE(form->Ed_TabelaPreco->isHidden());
    EXPECT_FALSE(form->Btn_TabelaPreco->isHidden());
    EXPECT_FALSE(form->L_DescricaoTabela->isHidden());
    EXPECT_EQ(form->Ed_TabelaPreco->text(), QString());
    // Still the text from creation. "<Nenhuma>" would mean that a default had been looked for and
    // not found.
    EXPECT_EQ(form->L_DescricaoTabela->text(), QStringLiteral("<Todos>"));
    EXPECT_TRUE(form->nSeq_TabelaPreco.isNull());
}

TEST_F(InventoryFormTest, SwitchingAwayAndBackProposesTheDefaultAgain)
{
    lookUpInventory(QStringLiteral("7"));
    clickBasis(2);
    form->Ed_TabelaPreco->setFocus();
    // Replaces the proposed table 10 (key 1) by table 20 (key 3), so the proposal made at the end
    // can be told from the user's own choice.
    form->Ed_TabelaPreco->setText(QStringLiteral("20"));
    leaveTo(form->cbCaixas);
    EXPECT_EQ(form->L_DescricaoTabela->text(), QStringLiteral("Tabela Atacado"));
    EXPECT_EQ(form->nSeq_TabelaPreco.toInt(), 3);

    // The four other items in turn; each must hide the three table controls and empty the edit.
    for (int other : {0, 1, 3, 4}) {
        SCOPED_TRACE(other);
        clickBasis(other);
        EXPECT_EQ(form->RadioGroup1->itemIndex(), other);
        EXPECT_EQ(form->Ed_TabelaPreco->text(), QString());
        EXPECT_TRUE(form->Ed_TabelaPreco->isHidden());
        EXPECT_TRUE(form->Btn_TabelaPreco->isHidden());
        EXPECT_TRUE(form->L_DescricaoTabela->isHidden());
        EXPECT_EQ(form->nSeq_TabelaPreco.toInt(), 3); // kept, unused away from index 2
    }
    // The 20 typed earlier is not restored: coming back to item 2 looks the company's default up
    // afresh, which gives 10 and key 1.
    clickBasis(2);
    EXPECT_EQ(form->Ed_TabelaPreco->text(), QStringLiteral("10"));
    EXPECT_EQ(form->L_DescricaoTabela->text(), QStringLiteral("Tabela Estoque Matriz"));
    EXPECT_EQ(form->nSeq_TabelaPreco.toInt(), 1);
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
}

// refused means one error box and the focus back in the table edit; otherwise the focus moves on
// and no box appears.
struct TableExitRow
{
    const char *name;
    QString typed;
    QString number;
    QString description;
    int key;
    bool refused;
};

TEST_F(InventoryFormTest, LeavingThePriceTableEditChecksTheTable)
{
    lookUpInventory(QStringLiteral("8")); // no default: the edit starts empty
    clickBasis(2);
    // A refused number leaves the description blank, while an edit left empty gives "<Nenhuma>", a
    // valid answer. Numbers 30 and 99 end alike: a cancelled table counts as not registered.
    const TableExitRow rows[] = {
        {"active table", "20", "20", "Tabela Atacado", 3, false},
        {"only a cancelled table has the number", "30", "", "", 0, true},
        {"no table has the number", "99", "", "", 0, true},
        {"empty means none", "", "", "<Nenhuma>", 0, false},
    };
    for (const TableExitRow &row : rows) {
        SCOPED_TRACE(row.name);
        messages.clear();
        form->Ed_TabelaPreco->setFocus();
        form->Ed_TabelaPreco->setText(row.typed);
        // The exit runs inside this call, so the box has been answered and the focus has settled
        // before the checks begin.
        leaveTo(form->cbCaixas);
        EXPECT_EQ(form->Ed_TabelaPreco->text(), row.number);
        EXPECT_EQ(form->L_DescricaoTabela->text(), row.description);
        EXPECT_EQ(form->nSeq_TabelaPreco.toInt(), row.key);
        if (row.refused) {
            ASSERT_EQ(messages.size(), 1);
            EXPECT_EQ(messages[0].text, kTabelaInvalida);
            EXPECT_EQ(messages[0].icon, QMessageBox::Critical);
            EXPECT_EQ(messages[0].buttons, QMessageBox::Ok);
            // The focus was sent to the check box, so finding it here shows that the exit brought
            // it back.
            EXPECT_TRUE(form->Ed_TabelaPreco->hasFocus());
        } else {
            EXPECT_TRUE(messages.isEmpty());
            EXPECT_TRUE(form->cbCaixas->hasFocus());
        }
    }
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
}

TEST_F(InventoryFormTest, F3OpensTheInventorySearch)
{
    answerSearch(1); // newest first: 9, 8, 7, 15
    form->edtInventario->setFocus();
    QTest::keyClick(form->edtInventario, Qt::Key_F3);
    // Asserted because the next lines read the first entry, which exists only if the search dialog
    // was shown.
    ASSERT_EQ(searches.size(), 1);
    EXPECT_EQ(searches[0].lines, wrapped(kPesquisaInventario));
    EXPECT_EQ(searches[0].defaultField, QStringLiteral("Data"));
    EXPECT_EQ(searches[0].defaultOperator, QStringLiteral("Iniciado"));
    EXPECT_TRUE(searches[0].searchPanel);
    // The second column of the row chosen, then the exit's lookup.
    EXPECT_EQ(form->edtInventario->text(), QStringLiteral("8"));
    EXPECT_EQ(form->lblAlmoxarifado->text(), QStringLiteral("12 - Depósito Sul"));
    EXPECT_EQ(form->lblData->text(), QStringLiteral("15/03/2024 14:30:00"));
    // The lookup has run although the user is still in the edit, so the labels match the new code
    // without a Tab.
    EXPECT_TRUE(form->edtInventario->hasFocus());
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
}

TEST_F(InventoryFormTest, F3OpensThePriceTableSearch)
{
    lookUpInventory(QStringLiteral("7"));
    clickBasis(2);
    answerSearch(1); // the active tables: 10, 20
    form->Ed_TabelaPreco->setFocus();
    QTest::keyClick(form->Ed_TabelaPreco, Qt::Key_F3);
    ASSERT_EQ(searches.size(), 1);
    // This search shows the number first, so the form reads column one here and not column two as
    // in the inventory search.
    EXPECT_EQ(searches[0].lines, wrapped(kPesquisaTabela));
    EXPECT_EQ(searches[0].defaultField, QStringLiteral("Descrição"));
    EXPECT_EQ(searches[0].defaultOperator, QStringLiteral("Contendo"));
    EXPECT_TRUE(searches[0].searchPanel);
    // The first column of the row chosen, then the exit's check.
    EXPECT_EQ(form->Ed_TabelaPreco->text(), QStringLiteral("20"));
    EXPECT_EQ(form->L_DescricaoTabela->text(), QStringLiteral("Tabela Atacado"));
    // The search returns only the number 20; key 3 comes from the check that follows it.
    EXPECT_EQ(form->nSeq_TabelaPreco.toInt(), 3);
    EXPECT_TRUE(form->Ed_TabelaPreco->hasFocus());
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
}

TEST_F(InventoryFormTest, CancellingASearchChangesNothing)
{
    lookUpInventory(QStringLiteral("7"));
    clickBasis(2);
    // The fixture already starts with this answer; it is repeated because the test depends on it.
    answerSearch(-1);
    for (QToolButton *button : {form->bPsqInventario, form->Btn_TabelaPreco}) {
        SCOPED_TRACE(button->objectName().toStdString());
        // Each click also takes the focus to another control, so exits may run as well; the values
        // below must survive them too.
        QTest::mouseClick(button, Qt::LeftButton);
        EXPECT_EQ(form->edtInventario->text(), QStringLiteral("7"));
        EXPECT_EQ(form->lblAlmoxarifado->text(), QStringLiteral("11 - Câmara Fria Central"));
        EXPECT_EQ(form->lblData->text(), QStringLiteral("01/03/2024"));
        EXPECT_EQ(form->Ed_TabelaPreco->text(), QStringLiteral("10"));
        EXPECT_EQ(form->L_DescricaoTabela->text(), QStringLiteral("Tabela Estoque Matriz"));
        EXPECT_EQ(form->nSeq_TabelaPreco.toInt(), 1);
    }
    // Both searches were really opened, in the order of the buttons. Without this, unchanged
    // fields could just mean that no dialog came up.
    ASSERT_EQ(searches.size(), 2);
    EXPECT_EQ(searches[0].lines, wrapped(kPesquisaInventario));
    EXPECT_EQ(searches[1].lines, wrapped(kPesquisaTabela));
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
}

TEST_F(InventoryFormTest, SearchIsNotOpenedWhenTheFieldLeftRefusesTheFocus)
{
    lookUpInventory(QStringLiteral("8"));
    clickBasis(2);
    form->Ed_TabelaPreco->setFocus();
    form->Ed_TabelaPreco->setText(QStringLiteral("30"));
    // A row is chosen on purpose: if the search did open, it would be accepted and put inventory
    // 9, the newest, in the edit.
    answerSearch(0);
    // The click first takes the focus from the table edit, whose exit refuses the cancelled table
    // 30 and calls the focus back. One box appears, and the click must not go on to the search.
    QTest::mouseClick(form->bPsqInventario, Qt::LeftButton);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0].text, kTabelaInvalida);
    EXPECT_TRUE(searches.isEmpty());
    EXPECT_TRUE(form->Ed_TabelaPreco->hasFocus());
    EXPECT_EQ(form->edtInventario->text(), QStringLiteral("8"));
}

// setUp is a function because the steps act on the live form and have to be repeated for each
// button.
struct RequestRow
{
    const char *name;
    std::function<void()> setUp;
    QString warning; // empty: the checks pass
};

TEST_F(InventoryFormTest, BothCommandsCheckTheParameters)
{
    const RequestRow rows[] = {
        {"empty inventory that never had the focus",
         [this] {
             // The focus goes elsewhere before the text is cleared, so no exit runs afterwards and
             // the edit is still empty, not 0, when the button is clicked.
             form->cbCaixas->setFocus();
             form->edtInventario->clear();
         },
         QStringLiteral("Informe o inventário para poder continuar!")},
        {"empty inventory being edited becomes 0, which is no inventory either",
         [this] {
             // Here the edit still has the focus, so the click on the button leaves it and its
             // exit writes 0 before the check is made.
             form->edtInventario->setFocus();
             form->edtInventario->clear();
         },
         QStringLiteral("Informe o inventário para poder continuar!")},
        {"stock price table without a table",
         [this] {
             // Company 3 has no default, so item 2 leaves the table edit empty.
             lookUpInventory(QStringLiteral("8"));
             clickBasis(2);
         },
         QStringLiteral("Informe a Tabela de Preço!")},
        {"stock price table with a table",
         [this] {
             // The default table 10 is filled in by choosing item 2, so nothing has to be typed.
             lookUpInventory(QStringLiteral("7"));
             clickBasis(2);
         },
         {}},
        {"another basis needs no table",
         [this] {
             // The same inventory as in the refused row, so what lets it pass is the basis alone.
             lookUpInventory(QStringLiteral("8"));
             clickBasis(0);
         },
         {}},
    };
    for (const RequestRow &row : rows) {
        // Preview and print have to apply the same checks, so the five rows make ten runs.
        for (QToolButton *button : {form->B_Visualiza, form->B_Imprime}) {
            SCOPED_TRACE(row.name + (" / " + button->objectName().toStdString()));
            // Takes away the table left by the run before, so every set-up starts from the basis
            // without a price table.
            clickBasis(4);
            row.setUp();
            // Cleared after the set-up, so that only boxes caused by the button are counted.
            messages.clear();
            QTest::mouseClick(button, Qt::LeftButton);
            // A request that passes goes on to the preview or the print dialog, which the
            // fixture's dialog script closes; that leaves no message box behind.
            if (row.warning.isEmpty()) {
                EXPECT_TRUE(messages.isEmpty());
            } else {
                ASSERT_EQ(messages.size(), 1);
                EXPECT_EQ(messages[0].caption, QStringLiteral(".:: Advertência ::."));
                EXPECT_EQ(messages[0].text, row.warning);
                EXPECT_EQ(messages[0].icon, QMessageBox::Warning);
                EXPECT_EQ(messages[0].buttons, QMessageBox::Ok);
            }
            // Expected after a refusal as well as after a request that went through, so the form
            // is ready for the next click.
            EXPECT_FALSE(form->botaoClicado());
        }
    }
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
}

} // namespace inventoryform

namespace inventoryform {
// The dispatcher is attached before the language is changed, so that the change reaches the form.
// The toolbar text then follows it, while the caption keeps the Portuguese title it was created
// with. The ampersand in "&View" marks the shortcut letter.
TEST_F(InventoryFormTest, LanguagesChangeTheToolbarButNotTheWindowCaption)
{
    base::LanguageDispatcher dispatcher;
    form->siLang_F_Print_Form5->setDispatcher(&dispatcher);
    dispatcher.setActiveLanguage(3);
    EXPECT_EQ(form->B_Visualiza->text(), QStringLiteral("&View"));
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Relatório - Sumário de Inventário"));
}
} // namespace inventoryform
