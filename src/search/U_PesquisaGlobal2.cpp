/*
 * Runs a modal lookup over a caller's SELECT. Open has the statement built in Query's text, opens
 * it into the grid, shows the dialog and hands back one column of the confirmed row. While the
 * dialog is up, a search replaces the condition in that same text and a title click its order, and
 * each reopens the query, so both act on the statement the last Open built. Buttons, menu items,
 * keys and double clicks end in a few shared click and close helpers, so one action has one path.
 */
#include "U_PesquisaGlobal2.h"
#include "base/LanguageDispatch.h"

#include "base/WaitCursor.h"
#include "forms/AppExceptions.h"
#include "forms/DataGrid.h"
#include "forms/QueryModel.h"

#include <QAction>
#include <QComboBox>
#include <QFont>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace search {

TF_PesquisaGlobal2 *F_PesquisaGlobal2 = nullptr;

TF_PesquisaGlobal2::TF_PesquisaGlobal2(QWidget *owner) : SearchForm(owner)
{
    setObjectName(QStringLiteral("F_PesquisaGlobal2"));
    setWindowTitle(QStringLiteral("Pesquisa "));
    // The controls must exist before bindHandlers, which attaches handlers to the pointers set
    // here.
    buildControls();
    bindHandlers();
    // The size is set before the move because the centring uses rect(). At 705 x 440 the centre is
    // (352, 219), so on an available area of 1920 x 1040 starting at (0, 0), with centre (959,
    // 519), the dialog goes to (607, 300). With no primary screen the position is left alone.
    resize(705, 440);
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

TF_PesquisaGlobal2::~TF_PesquisaGlobal2()
{
    // The model outlives Query as a child object; it must not reach for it any more.
    DataSource1->setQuery(nullptr);
}

void TF_PesquisaGlobal2::buildControls()
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    QHBoxLayout *buttons = buttonStrip(layout);
    // The buttons are created on the strip's own widget, which is reached through its layout.
    QWidget *toolBar = buttons->parentWidget();
    okCancelButtons(toolBar, B_OK, B_Cancela);
    buttons->addWidget(B_OK);
    buttons->addWidget(B_Cancela);
    buttons->addStretch();

    // The panel's widgets are reachable twice: m_panel is what the searches read, and the public
    // pointers below are aliases to the same objects. Replacing a widget means changing both.
    m_panel = wordPanel(this, OperatorOrder::ContendoFirst);
    Panel1 = m_panel.panel;
    ComboBox1 = m_panel.fields;
    ComboBox2 = m_panel.operators;
    // font() gives a read-only reference, so the bold setting goes on a copy that is then set
    // back.
    QFont bold = ComboBox2->font();
    bold.setBold(true);
    ComboBox2->setFont(bold);
    Word_Search = m_panel.word;
    RadioMaiuscula = m_panel.upper;
    RadioMinuscula = m_panel.lower;
    RadioIdentico = m_panel.identical;
    B_Pesquisa = new QPushButton(QStringLiteral("&Pesquisar"), Panel1);
    B_Pesquisa->setObjectName(QStringLiteral("B_Pesquisa"));
    // A push button in a QDialog is auto-default unless told otherwise, and Enter in another
    // control could then start a search instead of confirming.
    B_Pesquisa->setAutoDefault(false);
    m_panel.layout->addWidget(B_Pesquisa, 0, 3);
    layout->addWidget(Panel1);

    DataSource1 = new forms::QueryModel(&Query, this);
    DataSource1->setObjectName(QStringLiteral("DataSource1"));
    DBGrid1 = new forms::DataGrid(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setModel(DataSource1);
    // The stretch factor of 1 gives the grid the spare height when the dialog grows.
    layout->addWidget(DBGrid1, 1);

    PopupMenu1 = listMenu(QStringLiteral("&Pesquisar"), Pesquisar1, OK1, Cancela1);
    PopupMenu2 = new QMenu(this);
    PopupMenu2->setObjectName(QStringLiteral("PopupMenu2"));
    Localizar1 = menuItem(PopupMenu2, QStringLiteral("Localizar1"), QStringLiteral("&Localizar"),
                          Qt::Key_Enter);
    siLang->addCaption(Localizar1, searchTexts(Localizar1->text()));
    siLang->addCaption(B_Pesquisa, searchTexts(B_Pesquisa->text()));

    // Enter anywhere in the search panel searches; elsewhere it confirms.
    setPopupMenu(this, PopupMenu1);
    setPopupMenu(DBGrid1, PopupMenu1);
    setPopupMenu(Panel1, PopupMenu2);
}

void TF_PesquisaGlobal2::bindHandlers()
{
    bindEvent(B_OK, Event::OnClick, QStringLiteral("B_OKClick"),
              [this](QObject *s) { B_OKClick(s); });
    bindEvent(B_Cancela, Event::OnClick, QStringLiteral("B_CancelaClick"),
              [this](QObject *s) { B_CancelaClick(s); });
    bindEvent(B_Pesquisa, Event::OnClick, QStringLiteral("B_PesquisaClick"),
              [this](QObject *s) { B_PesquisaClick(s); });
    bindEvent(DBGrid1, Event::OnDblClick, QStringLiteral("DBGrid1DblClick"),
              [this](QObject *s) { DBGrid1DblClick(s); });
    bindKeyEvent(DBGrid1, Event::OnKeyDown, QStringLiteral("DBGrid1KeyDown"),
                 [this](QObject *s, int &key, Qt::KeyboardModifiers shift) {
                     DBGrid1KeyDown(s, key, shift);
                 });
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
    bindEvent(this, Event::OnShow, QStringLiteral("FormShow"), [this](QObject *s) { FormShow(s); });
    // The title click is a plain Qt signal, connected directly; it runs inside runGuarded because
    // an exception must not escape from a slot into Qt's event loop.
    connect(DBGrid1, &forms::DataGrid::titleClicked, this, [this](const QString &column) {
        forms::runGuarded([&] { DBGrid1TitleClick(column); });
    });
}

QVariant TF_PesquisaGlobal2::Open(const QString &SQL, const OpenArgs &args)
{
    const auto &[ResultField, DefaultField, DefaultOperator, Style] = args;
    Query.close();
    DBGrid1->refresh();
    buildStatement(Query.sql(), SQL, {});
    // Set up before the query opens, so a rejected statement also leaves the list closed. On
    // success the return value is built before the guard runs, so chosenValue still reads an open
    // list.
    const auto closeList = qScopeGuard([this] {
        Query.close();
        DBGrid1->refresh();
    });
    openList(Query, DBGrid1);

    const bool panel = Style == pgWordSearch;
    B_Pesquisa->setVisible(panel);
    Panel1->setVisible(panel);
    Pesquisar1->setEnabled(panel);
    // The field names come from the query just opened, so this cannot move above openList.
    if (panel) {
        fillFields(ComboBox1, Query, Query.fieldNames());
        pick(ComboBox1, DefaultField);
        pick(ComboBox2, DefaultOperator);
    }

    // The instance is reused, so the result of the previous lookup is reset first.
    setResult(QDialog::Rejected);
    if (showModal() != QDialog::Accepted)
        return {};
    return chosenValue(DBGrid1, ResultField);
}

QString TF_PesquisaGlobal2::Predicado(const QString &operador, const QString &valor) const
{
    // The search:: qualifier is needed: the bare name would find this method and recurse without
    // end.
    return search::Predicado(operador, valor);
}

void TF_PesquisaGlobal2::B_PesquisaClick(QObject *)
{
    const base::WaitCursor wait;
    // The condition is changed in the text first, then the query is reopened with the panel as it
    // stands now.
    setWhereLine(Query.sql(), searchLine(m_panel));
    openSearch(Query, DBGrid1, m_panel);
}

void TF_PesquisaGlobal2::DBGrid1TitleClick(const QString &Column)
{
    const base::WaitCursor wait;
    setOrderBy(Query.sql(), Column);
    openList(Query, DBGrid1);
}

void TF_PesquisaGlobal2::FormShow(QObject *)
{
    // isHidden reflects the setVisible call made in Open. isVisible would also depend on the
    // dialog itself being on screen already.
    if (!Panel1->isHidden())
        Word_Search->setFocus();
    else
        DBGrid1->setFocus();
}

void TF_PesquisaGlobal2::B_OKClick(QObject *)
{
    closeAccepted();
}

void TF_PesquisaGlobal2::B_CancelaClick(QObject *)
{
    closeRejected();
}

void TF_PesquisaGlobal2::DBGrid1DblClick(QObject *)
{
    clickOk();
}

void TF_PesquisaGlobal2::OK1Click(QObject *)
{
    clickOk();
}

void TF_PesquisaGlobal2::DBGrid1KeyDown(QObject *, int &Key, Qt::KeyboardModifiers)
{
    // Qt reports the main Enter key as Key_Return and the keypad one as Key_Enter, so both are
    // tested.
    if (Key == Qt::Key_Return || Key == Qt::Key_Enter)
        clickOk();
}

void TF_PesquisaGlobal2::Cancela1Click(QObject *)
{
    clickCancela();
}

void TF_PesquisaGlobal2::Pesquisar1Click(QObject *)
{
    clickControl(B_Pesquisa);
}

void TF_PesquisaGlobal2::Localizar1Click(QObject *)
{
    clickControl(B_Pesquisa);
    // With the focus on the grid, the next Enter goes to DBGrid1KeyDown and confirms the current
    // row.
    DBGrid1->setFocus();
}

void TF_PesquisaGlobal2::Word_SearchKeyDown(QObject *, int &Key, Qt::KeyboardModifiers)
{
    // Unlike Localizar1Click, this does not move the focus, so the word can be corrected and
    // searched again.
    if (Key == Qt::Key_Return || Key == Qt::Key_Enter)
        clickControl(B_Pesquisa);
}

} // namespace search
