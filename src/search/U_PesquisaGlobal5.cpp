/*
 * Runs a modal lookup that can confirm itself when a search finds a single row. Open has the
 * caller's SELECT built into Query's text, opens it, prepares the search panel if the style asks
 * for one, and returns one column of the confirmed row. Searches and title clicks then edit that
 * same text and reopen the query. Tag carries the chosen style from Open to FormShow, and ROWID
 * columns are hidden from the user yet still count in the caller's column numbers.
 */
#include "U_PesquisaGlobal5.h"
#include "base/LanguageDispatch.h"

#include "base/WaitCursor.h"
#include "forms/AppExceptions.h"
#include "forms/DataGrid.h"
#include "forms/QueryModel.h"
#include "forms/Toolbar.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QScopeGuard>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace search {

TF_PesquisaGlobal5 *F_PesquisaGlobal5 = nullptr;

TF_PesquisaGlobal5::TF_PesquisaGlobal5(QWidget *owner) : SearchForm(owner)
{
    setObjectName(QStringLiteral("F_PesquisaGlobal5"));
    setWindowTitle(QStringLiteral("Pesquisa "));
    // bindHandlers attaches to the pointers that buildControls sets, so this order is required.
    buildControls();
    bindHandlers();
    resize(540, 438);
}

TF_PesquisaGlobal5::~TF_PesquisaGlobal5()
{
    // The model outlives Query as a child object; it must not reach for it any more.
    DataSource1->setQuery(nullptr);
}

void TF_PesquisaGlobal5::buildControls()
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    QHBoxLayout *buttons = buttonStrip(layout);
    QWidget *toolBar = buttons->parentWidget();
    okCancelButtons(toolBar, B_OK, B_Cancela);
    B_Localiza = toolButton(toolBar, QStringLiteral("B_Localiza"), QStringLiteral("&Localizar"),
                            forms::glyphIcon(forms::Glyph::Search));
    B_Localiza->setToolTip(QStringLiteral("Localiza um registro"));
    // The search box starts empty, so the button starts disabled; Word_SearchChange keeps the two
    // in step from then on.
    B_Localiza->setEnabled(false);
    siLang->addCaption(B_Localiza, searchTexts(B_Localiza->text()));
    siLang->addHint(B_Localiza,
                    {QStringLiteral("Localiza um registro"), QStringLiteral("Busca un registro"),
                     QStringLiteral("Finds a record")});
    buttons->addWidget(B_OK);
    buttons->addWidget(B_Cancela);
    buttons->addWidget(B_Localiza);
    buttons->addStretch();

    // The operator order given here decides what DefaultOperator means in Open, since that number
    // is a position in ComboBox2. The public pointers below are aliases to the widgets in m_panel,
    // which the searches read.
    m_panel = wordPanel(this, OperatorOrder::IniciadoFirst);
    Panel1 = m_panel.panel;
    ComboBox1 = m_panel.fields;
    ComboBox2 = m_panel.operators;
    Word_Search = m_panel.word;
    RadioMaiuscula = m_panel.upper;
    RadioMinuscula = m_panel.lower;
    RadioIdentico = m_panel.identical;
    layout->addWidget(Panel1);

    DataSource1 = new forms::QueryModel(&Query, this);
    DataSource1->setObjectName(QStringLiteral("DataSource1"));
    DBGrid1 = new forms::DataGrid(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setModel(DataSource1);
    layout->addWidget(DBGrid1, 1);

    PopupMenu1 = listMenu(QStringLiteral("&Localizar"), Pesquisar1, OK1, Cancela1);
    PopupMenu2 = new QMenu(this);
    PopupMenu2->setObjectName(QStringLiteral("PopupMenu2"));
    Localizar1 = menuItem(PopupMenu2, QStringLiteral("Localizar1"), QStringLiteral("Localizar"),
                          Qt::Key_Enter);
    siLang->addCaption(Localizar1, searchTexts(Localizar1->text()));

    // Controls without a menu of their own pass a right click on to the form's.
    setPopupMenu(this, PopupMenu1);
    setPopupMenu(DBGrid1, PopupMenu1);
    setPopupMenu(Word_Search, PopupMenu2);
}

void TF_PesquisaGlobal5::bindHandlers()
{
    bindEvent(B_OK, Event::OnClick, QStringLiteral("B_OKClick"),
              [this](QObject *s) { B_OKClick(s); });
    bindEvent(B_Cancela, Event::OnClick, QStringLiteral("B_CancelaClick"),
              [this](QObject *s) { B_CancelaClick(s); });
    bindEvent(B_Localiza, Event::OnClick, QStringLiteral("B_LocalizaClick"),
              [this](QObject *s) { B_LocalizaClick(s); });
    bindEvent(DBGrid1, Event::OnDblClick, QStringLiteral("DBGrid1DblClick"),
              [this](QObject *s) { DBGrid1DblClick(s); });
    bindEvent(OK1, Event::OnClick, QStringLiteral("OK1Click"), [this](QObject *s) { OK1Click(s); });
    bindEvent(Cancela1, Event::OnClick, QStringLiteral("Cancela1Click"),
              [this](QObject *s) { Cancela1Click(s); });
    bindEvent(Pesquisar1, Event::OnClick, QStringLiteral("Pesquisar1Click"),
              [this](QObject *s) { Pesquisar1Click(s); });
    bindEvent(Localizar1, Event::OnClick, QStringLiteral("Localizar1Click"),
              [this](QObject *s) { Localizar1Click(s); });
    bindKeyEvent(Word_Search, Event::OnKeyDown, QStringLiteral("Word_SearchKeyDown"),
                 [this](QObject *s, int &key, Qt::KeyboardModifiers shift) {
                     Word_SearchKeyDown(s, key, shift);
                 });
    bindEvent(Word_Search, Event::OnChange, QStringLiteral("Word_SearchChange"),
              [this](QObject *s) { Word_SearchChange(s); });
    bindEvent(this, Event::OnShow, QStringLiteral("FormShow"), [this](QObject *s) { FormShow(s); });
    connect(DBGrid1, &forms::DataGrid::titleClicked, this, [this](const QString &column) {
        forms::runGuarded([&] { DBGrid1TitleClick(column); });
    });
    // The hook is set once, and reopening after a search or a title click goes through the same
    // Query, so ROWID gets hidden again on the fresh fields. Query is a member, so the captured
    // this stays valid as long as the hook can be called.
    Query.afterOpen = [this](db::Query &dataSet) { QueryAfterOpen(dataSet); };
}

QVariant TF_PesquisaGlobal5::Open(const QString &SQL, const OpenArgs &args)
{
    const auto &[ResultField, DefaultField, DefaultOperator, Style, OrderField] = args;
    // The previous list is closed and the grid refreshed before the statement text is replaced.
    Query.close();
    DBGrid1->refresh();
    buildStatement(Query.sql(), SQL, OrderField);
    // Between calls the list stays closed, whatever way this one ends.
    const auto closeList = qScopeGuard([this] {
        Query.closeCursor();
        DBGrid1->refresh();
    });
    openQuery();

    if (Style == pgWordSearch) {
        B_Localiza->setVisible(true);
        Panel1->setVisible(true);
        Pesquisar1->setEnabled(true);

        const QStringList fields = Query.fieldNames();
        // The combo box is filled with the full field list first, so that positions in it match
        // positions in fields when ROWID is taken out below.
        fillFields(ComboBox1, Query, fields);
        int rowId = -1;
        for (int i = 0; i < fields.size(); ++i) {
            // The comparison ignores case. If several columns carry this name, the last one is
            // kept in rowId.
            if (fields[i].toUpper() == u"ROWID")
                rowId = i;
        }
        // Turns the 1-based DefaultField into a 0-based index, or -1 when it is out of range. With
        // fields ROWID, NOME, CODIGO and DefaultField 2, selected is 1 and rowId is 0; removing
        // ROWID shifts the rest up, so selected drops to 0, which is NOME again. DefaultField 1
        // would name ROWID itself and ends as -1.
        int selected = DefaultField >= 1 && DefaultField <= fields.size() ? DefaultField - 1 : -1;
        if (rowId >= 0) {
            ComboBox1->removeItem(rowId);
            if (selected == rowId)
                selected = -1;
            else if (selected > rowId)
                --selected;
        }
        // An index of -1 leaves the combo box with no selection.
        ComboBox1->setCurrentIndex(selected);
        // Same rule for the operator: 1 becomes index 0, while 0 or a number beyond the list
        // becomes -1.
        ComboBox2->setCurrentIndex(DefaultOperator >= 1 && DefaultOperator <= ComboBox2->count()
                                       ? DefaultOperator - 1
                                       : -1);
        Tag = 1;
    } else {
        B_Localiza->setVisible(false);
        Panel1->setVisible(false);
        Pesquisar1->setEnabled(false);
        Tag = 0;
    }

    // Clears the result left by the previous lookup on this shared instance.
    setResult(QDialog::Rejected);
    if (showModal() != QDialog::Accepted)
        return {};
    // The value is read before closeList runs on return, while the list is still open.
    return chosenValue(DBGrid1, ResultField);
}

QString TF_PesquisaGlobal5::Predicado(const QString &operador, const QString &valor) const
{
    // Without the search:: qualifier the call would resolve to this method and never end.
    return search::Predicado(operador, valor);
}

// Opens Query and shows its rows; a rejected statement leaves an empty, closed list.
void TF_PesquisaGlobal5::openQuery()
{
    openList(Query, DBGrid1);
}

void TF_PesquisaGlobal5::B_OKClick(QObject *)
{
    closeAccepted();
}

void TF_PesquisaGlobal5::B_CancelaClick(QObject *)
{
    closeRejected();
}

void TF_PesquisaGlobal5::DBGrid1DblClick(QObject *)
{
    clickOk();
}

void TF_PesquisaGlobal5::OK1Click(QObject *)
{
    clickOk();
}

void TF_PesquisaGlobal5::Cancela1Click(QObject *)
{
    clickCancela();
}

void TF_PesquisaGlobal5::Pesquisar1Click(QObject *)
{
    // The menu item acts through the button, so a search from the menu and one from the toolbar
    // share one handler.
    clickControl(B_Localiza);
}

void TF_PesquisaGlobal5::Localizar1Click(QObject *)
{
    clickControl(B_Localiza);
    // Moves on to the list so the user can pick a row with the keyboard.
    DBGrid1->setFocus();
}

void TF_PesquisaGlobal5::Word_SearchKeyDown(QObject *, int &Key, Qt::KeyboardModifiers)
{
    if (Key == Qt::Key_Return || Key == Qt::Key_Enter)
        clickControl(B_Localiza);
}

void TF_PesquisaGlobal5::Word_SearchChange(QObject *)
{
    // The text is not trimmed, so a single space is enough to enable the button.
    B_Localiza->setEnabled(!Word_Search->text().isEmpty());
}

void TF_PesquisaGlobal5::B_LocalizaClick(QObject *)
{
    {
        // The block ends the wait cursor before the result is judged, so it is gone by the time
        // clickOk or Abort takes over.
        const base::WaitCursor wait;
        setWhereLine(Query.sql(), searchLine(m_panel));
        openSearch(Query, DBGrid1, m_panel);
    }
    // An empty result must leave here: it has no second row either, so it would fall through to
    // clickOk below with nothing to confirm.
    if (DataSource1->rowCount() == 0)
        return;
    // Stops reading at the second row: one row is the answer, more leave the choice to the user.
    if (DataSource1->fetchTo(2)) {
        // With two or more rows the first becomes current, as a starting point for the user's
        // choice.
        DBGrid1->setCurrentIndex(DataSource1->index(0, 0));
        // Abort leaves the handler by an exception; if it returned, the clickOk below would
        // confirm the first row unasked.
        forms::Abort();
    }
    // Reached with exactly one row, which is confirmed without asking.
    clickOk();
}

void TF_PesquisaGlobal5::DBGrid1TitleClick(const QString &Column)
{
    const base::WaitCursor wait;
    setOrderBy(Query.sql(), Column);
    openQuery();
}

void TF_PesquisaGlobal5::QueryAfterOpen(db::Query &DataSet)
{
    for (int i = 0; i < DataSet.fieldCount(); ++i) {
        db::Field &field = DataSet.field(i);
        // The field is hidden, not removed, so the column numbers that ResultField counts do not
        // shift.
        if (field.fieldName().toUpper() == u"ROWID")
            field.setVisible(false);
    }
}

void TF_PesquisaGlobal5::FormShow(QObject *)
{
    if (Tag == 1) {
        Word_Search->setFocus();
        // The word of the last lookup is still in the box; selecting it lets the user overwrite it
        // by typing.
        Word_Search->selectAll();
    } else {
        DBGrid1->setFocus();
    }
}

} // namespace search
