/*
 * Lets the user search the rows of a caller-supplied SQL statement in a modal window and hands the
 * chosen values back as strings. Open drives one run: it fits the grid to the statement's fields,
 * shows the window and reads the rows picked or ticked. While the window is up, the search box,
 * the status boxes and the search menu items lead to B_LocalizaClick, which rebuilds the statement
 * with its filters and accepts by itself when one row is left. parametrosPesquisa carries the
 * request throughout, so a caller fills it before Open, which resets it at the end.
 */
#include "U_PesquisaGlobal5Report.h"
#include "base/LanguageDispatch.h"

#include "base/WaitCursor.h"
#include "db/DbError.h"
#include "forms/AppExceptions.h"
#include "forms/DataGrid.h"
#include "forms/Dialogs.h"
#include "forms/GridRowModel.h"
#include "forms/QueryModel.h"
#include "forms/Toolbar.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QSignalBlocker>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>
#include <climits>
#include <stdexcept>

namespace search {

TF_PesquisaGlobal5Report *F_PesquisaGlobal5Report = nullptr;

namespace {
const QColor kSelectedBackground(10, 36, 106);
constexpr int kCheckWidth = 41;

// Finds a field by name without regard to the case of the names in the list; upperName itself must
// already be in capitals, as it is compared unchanged. The scan runs backwards, so the last of
// several equal names wins: {"ID", "SEL", "sel"} with "SEL" gives 2. No match gives -1.
int lastNamed(const QStringList &names, const QString &upperName)
{
    for (int i = names.size() - 1; i >= 0; --i) {
        if (names[i].toUpper() == upperName)
            return i;
    }
    return -1;
}
} // namespace

TF_PesquisaGlobal5Report::TF_PesquisaGlobal5Report(QWidget *owner) : SearchForm(owner)
{
    setObjectName(QStringLiteral("F_PesquisaGlobal5Report"));
    setWindowTitle(QStringLiteral("Pesquisa "));
    buildControls();
    bindHandlers();
    resize(526, 380);
}

TF_PesquisaGlobal5Report::~TF_PesquisaGlobal5Report()
{
    // The model outlives Query as a child object; it must not reach for it any more.
    DataSource1->setQuery(nullptr);
}

void TF_PesquisaGlobal5Report::buildControls()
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
    // Stays disabled until Word_SearchChange sees some text in the search box.
    B_Localiza->setEnabled(false);
    siLang->addCaption(B_Localiza, searchTexts(B_Localiza->text()));
    siLang->addHint(B_Localiza,
                    {QStringLiteral("Localiza um registro"), QStringLiteral("Busca un registro"),
                     QStringLiteral("Finds a record")});
    buttons->addWidget(B_OK);
    buttons->addWidget(B_Cancela);
    buttons->addWidget(B_Localiza);
    buttons->addStretch();

    // The panel's controls are created by wordPanel; the members below are further pointers to the
    // same widgets, while m_panel as a whole goes to searchLine and openSearch.
    m_panel = wordPanel(this, OperatorOrder::IniciadoFirst);
    Panel1 = m_panel.panel;
    ComboBox1 = m_panel.fields;
    ComboBox2 = m_panel.operators;
    Word_Search = m_panel.word;
    RadioMaiuscula = m_panel.upper;
    RadioMinuscula = m_panel.lower;
    RadioIdentico = m_panel.identical;
    pnlAtivo = new QWidget(Panel1);
    pnlAtivo->setObjectName(QStringLiteral("pnlAtivo"));
    auto *status = new QHBoxLayout(pnlAtivo);
    status->setContentsMargins(0, 0, 0, 0);
    chkAtivos = new QCheckBox(QStringLiteral("Ativos"), pnlAtivo);
    chkAtivos->setObjectName(QStringLiteral("chkAtivos"));
    chkAtivos->setChecked(true);
    chkInativos = new QCheckBox(QStringLiteral("Inativos"), pnlAtivo);
    chkInativos->setObjectName(QStringLiteral("chkInativos"));
    status->addStretch();
    status->addWidget(chkAtivos);
    status->addWidget(chkInativos);
    m_panel.layout->addWidget(pnlAtivo, 1, 2);
    layout->addWidget(Panel1);

    // Data reaches the grid in a chain: Query feeds DataSource1, which feeds cxGrid1DBTableView1,
    // which is the model of cxGrid1. Each link takes the one before it, so they are built in this
    // order.
    DataSource1 = new forms::QueryModel(&Query, this);
    DataSource1->setObjectName(QStringLiteral("DataSource1"));
    cxGrid1DBTableView1 = new forms::GridRowModel(DataSource1, this);
    cxGrid1DBTableView1->setObjectName(QStringLiteral("cxGrid1DBTableView1"));
    // The order of the pushes fixes the column positions and must agree with kCheckColumn (0),
    // kDataColumns (9) and kActiveColumn (10). The fields are bound later by Open, once the
    // statement is known.
    std::vector<forms::GridColumn> columns;
    forms::GridColumn check;
    check.name = QStringLiteral("grdColunSelecionado");
    check.checkBox = true;
    check.editable = true;
    columns.push_back(check);
    // The names run one ahead of the positions: c goes from 2 to 10, so Column2 lands at position
    // 1 and Column10 at position 9.
    for (int c = 2; c <= kDataColumns + 1; ++c) {
        forms::GridColumn data;
        data.name = QStringLiteral("cxGrid1DBTableView1Column%1").arg(c);
        columns.push_back(data);
    }
    forms::GridColumn active;
    active.name = QStringLiteral("grdAtivo");
    // Never shown as a column of its own; its field binding tells the cell drawing where to find
    // the active flag.
    active.visible = false;
    columns.push_back(active);
    cxGrid1DBTableView1->setColumns(std::move(columns));
    cxGrid1 = new forms::DataGrid(this);
    cxGrid1->setObjectName(QStringLiteral("cxGrid1"));
    cxGrid1->setModel(cxGrid1DBTableView1);
    cxGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    layout->addWidget(cxGrid1, 1);

    pnlMultiplasSelecao = new QWidget(this);
    pnlMultiplasSelecao->setObjectName(QStringLiteral("pnlMultiplasSelecao"));
    auto *bottom = new QHBoxLayout(pnlMultiplasSelecao);
    bottom->setContentsMargins(4, 2, 4, 2);
    const auto selectionButton = [this](const char *name, const QString &hint,
                                        QStyle::StandardPixmap icon) {
        auto *button = new QToolButton(pnlMultiplasSelecao);
        button->setObjectName(QLatin1String(name));
        button->setToolTip(hint);
        button->setIcon(style()->standardIcon(icon));
        button->setAutoRaise(true);
        return button;
    };
    b_SelecionarTodos = selectionButton("b_SelecionarTodos", QStringLiteral("Selecionar Todos"),
                                        QStyle::SP_DialogApplyButton);
    b_DesmarcarTodos = selectionButton("b_DesmarcarTodos", QStringLiteral("Desmarcar Todos"),
                                       QStyle::SP_DialogResetButton);
    b_InverterSelecao = selectionButton("b_InverterSelecao", QStringLiteral("Inverter Seleção"),
                                        QStyle::SP_BrowserReload);
    bottom->addWidget(b_SelecionarTodos);
    bottom->addWidget(b_DesmarcarTodos);
    bottom->addWidget(b_InverterSelecao);
    bottom->addStretch();
    layout->addWidget(pnlMultiplasSelecao);

    PopupMenu1 = listMenu(QStringLiteral("&Localizar"), Pesquisar1, OK1, Cancela1);
    PopupMenu2 = new QMenu(this);
    PopupMenu2->setObjectName(QStringLiteral("PopupMenu2"));
    Localizar1 = menuItem(PopupMenu2, QStringLiteral("Localizar1"), QStringLiteral("Localizar"),
                          Qt::Key_Enter);
    siLang->addCaption(Localizar1, searchTexts(Localizar1->text()));
    siLang->addCaption(
        chkAtivos, {QStringLiteral("Ativos"), QStringLiteral("Activos"), QStringLiteral("Active")});
    siLang->addCaption(chkInativos, {QStringLiteral("Inativos"), QStringLiteral("Inactivos"),
                                     QStringLiteral("Inactive")});
    siLang->addHint(b_SelecionarTodos,
                    {QStringLiteral("Selecionar Todos"), QStringLiteral("Seleccionar Todos"),
                     QStringLiteral("Select All")});
    siLang->addHint(b_DesmarcarTodos,
                    {QStringLiteral("Desmarcar Todos"), QStringLiteral("Desmarcar Todos"),
                     QStringLiteral("Clear All")});
    siLang->addHint(b_InverterSelecao,
                    {QStringLiteral("Inverter Seleção"), QStringLiteral("Invertir Selección"),
                     QStringLiteral("Invert Selection")});

    setPopupMenu(this, PopupMenu1);
    setPopupMenu(cxGrid1, PopupMenu1);
    setPopupMenu(Word_Search, PopupMenu2);
}

void TF_PesquisaGlobal5Report::bindHandlers()
{
    // Wraps a member handler as the callback bindEvent expects. The inner lambda copies the
    // handler pointer, because it is called long after this local helper is gone.
    const auto click = [this](QObject *control, const char *name,
                              void (TF_PesquisaGlobal5Report::*handler)(QObject *)) {
        bindEvent(control, Event::OnClick, QLatin1String(name),
                  [this, handler](QObject *s) { (this->*handler)(s); });
    };
    click(B_OK, "B_OKClick", &TF_PesquisaGlobal5Report::B_OKClick);
    click(B_Cancela, "B_CancelaClick", &TF_PesquisaGlobal5Report::B_CancelaClick);
    click(B_Localiza, "B_LocalizaClick", &TF_PesquisaGlobal5Report::B_LocalizaClick);
    click(chkAtivos, "chkAtivosClick", &TF_PesquisaGlobal5Report::chkAtivosClick);
    click(chkInativos, "chkInativosClick", &TF_PesquisaGlobal5Report::chkInativosClick);
    click(b_SelecionarTodos, "b_SelecionarTodosClick",
          &TF_PesquisaGlobal5Report::b_SelecionarTodosClick);
    click(b_DesmarcarTodos, "b_DesmarcarTodosClick",
          &TF_PesquisaGlobal5Report::b_DesmarcarTodosClick);
    click(b_InverterSelecao, "b_InverterSelecaoClick",
          &TF_PesquisaGlobal5Report::b_InverterSelecaoClick);
    click(Pesquisar1, "Pesquisar1Click", &TF_PesquisaGlobal5Report::Pesquisar1Click);
    click(Localizar1, "Localizar1Click", &TF_PesquisaGlobal5Report::Localizar1Click);
    click(OK1, "OK1Click", &TF_PesquisaGlobal5Report::OK1Click);
    click(Cancela1, "Cancela1Click", &TF_PesquisaGlobal5Report::Cancela1Click);
    bindEvent(cxGrid1, Event::OnDblClick, QStringLiteral("cxGrid1DBTableView1DblClick"),
              [this](QObject *s) { cxGrid1DBTableView1DblClick(s); });
    bindEvent(Word_Search, Event::OnChange, QStringLiteral("Word_SearchChange"),
              [this](QObject *s) { Word_SearchChange(s); });
    bindKeyEvent(Word_Search, Event::OnKeyDown, QStringLiteral("Word_SearchKeyDown"),
                 [this](QObject *s, int &key, Qt::KeyboardModifiers shift) {
                     Word_SearchKeyDown(s, key, shift);
                 });
    bindEvent(this, Event::OnCreate, QStringLiteral("FormCreate"),
              [this](QObject *s) { FormCreate(s); });
    bindEvent(this, Event::OnShow, QStringLiteral("FormShow"), [this](QObject *s) { FormShow(s); });
    // The done flag set by the handler is dropped here; the handler works through the colours it
    // writes into the cell.
    cxGrid1DBTableView1->customDrawCell = [this](forms::CellPaint &cell) {
        bool done = false;
        cxGrid1DBTableView1CustomDrawCell(cxGrid1DBTableView1, cell, done);
    };
}

// Prepares the grid, shows the window and collects the answer, with one exit for every outcome.
// The list is created only after the window was accepted, so a failure before that gives null,
// while one during collection gives the list as far as it was filled. The clean-up after the catch
// block runs in both cases.
std::unique_ptr<QStringList> TF_PesquisaGlobal5Report::Open()
{
    std::unique_ptr<QStringList> result;
    TParametrosPesquisa &p = parametrosPesquisa;
    try {
        const bool multi = p.utilizaMultiplasSelecao;
        pnlMultiplasSelecao->setVisible(multi);
        cxGrid1DBTableView1->setColumnVisible(kCheckColumn, multi);
        // A plain substring test on the capitalised statement, so "select t.ativo from t" is
        // enough to turn the status filter on. A name given by the caller is kept and must be in
        // capitals, since the comparisons below capitalise the field names only.
        if (p.nomeCampoAtivo.isEmpty() && p.Sql.toUpper().contains(u"ATIVO"))
            p.nomeCampoAtivo = QStringLiteral("ATIVO");
        const bool status = !p.nomeCampoAtivo.isEmpty();
        pnlAtivo->setVisible(status);
        // Must run before the field names are read: they come from the opened query and decide
        // every binding below.
        MontaSQL();
        const QStringList names = Query.fieldNames();
        // Without a status filter, or without a field of that name, the flag column is bound to
        // -1.
        cxGrid1DBTableView1->bindField(kActiveColumn,
                                       status ? lastNamed(names, p.nomeCampoAtivo) : -1);

        B_Localiza->setVisible(true);
        Panel1->setVisible(true);
        Pesquisar1->setEnabled(true);
        fillFields(ComboBox1, Query, names);
        int activeEntry = -1;
        for (int i = 0; i < names.size(); ++i) {
            if (status && names[i].toUpper() == p.nomeCampoAtivo)
                activeEntry = i;
            // In multiple selection the statement's first field belongs under the tick box, so
            // field i goes to position i. In single selection the tick column is hidden and the
            // fields move one to the right, field 0 to position 1.
            const int column = multi ? i : i + 1;
            // Position 10 is the last one, which leaves room for 11 fields in multiple selection
            // and 10 in single selection. One more throws, and Open then returns null without
            // showing the window.
            if (column > kActiveColumn)
                throw std::runtime_error("the statement has more fields than the grid columns");
            cxGrid1DBTableView1->bindField(column, i);
        }
        // Removed after the loop and by index, which works while the entries still match the field
        // order; the flag is filtered by the check boxes, not by a typed word.
        if (activeEntry >= 0)
            ComboBox1->removeItem(activeEntry);
        // Positions below this number are visible. With three data fields and a trailing flag,
        // single selection has 3 entries and shown = 4; multiple selection has a leading SEL as
        // well, 4 entries and again shown = 4. Both show positions 1 to 3.
        const int shown = ComboBox1->count() + (multi ? 0 : 1);
        for (int position = 1; position <= kDataColumns; ++position)
            cxGrid1DBTableView1->setColumnVisible(position, position < shown);
        if (multi)
            cxGrid1DBTableView1->setColumnTitle(kCheckColumn, {});
        // Few columns share the grid's width; more keep the width of their content.
        if (ComboBox1->count() > 3) {
            // SEL still counts here in multiple selection, so three data fields already take this
            // branch there, while single selection needs four.
            cxGrid1->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
            cxGrid1->resizeColumnsToContents();
        } else {
            cxGrid1->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
        }
        if (multi) {
            // Comes after the call for the whole header, which sets the mode of all sections and
            // would undo this one. The tick box column then keeps its width whichever branch ran.
            cxGrid1->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Fixed);
            cxGrid1->setColumnWidth(0, kCheckWidth);
        }
        if (multi) {
            QStringList entries;
            for (int i = 0; i < ComboBox1->count(); ++i)
                entries.append(ComboBox1->itemText(i));
            // SEL leaves the field list only now, because the column count above needed it, and
            // before the defaults are picked, because DefaultField counts the data columns alone.
            if (const int sel = lastNamed(entries, QStringLiteral("SEL")); sel >= 0)
                ComboBox1->removeItem(sel);
        }
        pick(ComboBox1, p.DefaultField.toInt());
        pick(ComboBox2, p.DefaultOperator.toInt());
        Tag = 1;

        // The form object serves one search after another, so an acceptance left from the last run
        // must not stand when the window opens again.
        setResult(QDialog::Rejected);
        if (showModal() == QDialog::Accepted) {
            result = std::make_unique<QStringList>();
            if (!multi) {
                // Accepting without a current row gives an empty list, not null.
                if (cxGrid1->currentRow() >= 0)
                    *result = rowTexts(cxGrid1->currentRow());
            } else if (cxGrid1DBTableView1->rowCount() > 0) {
                cxGrid1->setCurrentIndex(cxGrid1DBTableView1->index(0, 0));
                // Asks whether a second row exists. If not, the one row is returned with all its
                // columns whether it is ticked or not, so the user need not tick the only choice.
                if (!DataSource1->fetchTo(2)) {
                    *result = rowTexts(0);
                } else {
                    // Throws when the statement has no SEL field; the caller then receives the
                    // empty list created above.
                    const int sel = selField();
                    // Counts fields from 0 with a leading SEL included, so the default 1 is the
                    // field right after it. FormCloseQuery keeps the parameters on acceptance
                    // because this value is read after the window has closed.
                    const int resultField = p.ResultField.toInt();
                    // Rows are fetched as needed, so the rest is loaded before the loop; otherwise
                    // rowCount could stop short of the last row.
                    DataSource1->fetchTo(INT_MAX);
                    for (int r = 0; r < cxGrid1DBTableView1->rowCount(); ++r) {
                        if (cxGrid1DBTableView1->value(r, sel).toInt() == 1) {
                            result->append(forms::QueryModel::displayText(
                                cxGrid1DBTableView1->value(r, resultField)));
                        }
                    }
                }
            }
        }
    } catch (...) {
        // Ends quietly: the caller gets what was gathered.
    }
    // Reached after success, cancel and failure alike, so the next caller starts from default
    // parameters and a closed query.
    LimpaParametros();
    Query.close();
    cxGrid1->refresh();
    return result;
}

QString TF_PesquisaGlobal5Report::Predicado(const QString &operador, const QString &valor) const
{
    // The qualification is needed: the bare name would find this member again and recurse without
    // end.
    return search::Predicado(operador, valor);
}

// Walks the fields of the query, not the visible columns, so SEL and the active flag are part of
// the list when the statement has them.
QStringList TF_PesquisaGlobal5Report::rowTexts(int row) const
{
    QStringList texts;
    for (int f = 0; f < DataSource1->fieldCount(); ++f)
        texts.append(forms::QueryModel::displayText(cxGrid1DBTableView1->value(row, f)));
    return texts;
}

// Throws when the query is closed or has no SEL field instead of returning -1, so callers use the
// index without a check of their own.
int TF_PesquisaGlobal5Report::selField() const
{
    const int sel = Query.active() ? lastNamed(Query.fieldNames(), QStringLiteral("SEL")) : -1;
    if (sel < 0)
        throw db::DatabaseError(QStringLiteral("Field 'SEL' not found"));
    return sel;
}

// Opens the caller's statement before any word or status filter is added, which gives Open the
// field names it binds the columns to. The query is closed first because its text is about to
// change.
void TF_PesquisaGlobal5Report::MontaSQL()
{
    Query.close();
    buildReportStatement(Query.sql(), parametrosPesquisa.Sql);
    openList(Query, cxGrid1);
}

void TF_PesquisaGlobal5Report::LimpaParametros()
{
    parametrosPesquisa = TParametrosPesquisa();
}

void TF_PesquisaGlobal5Report::FormCreate(QObject *)
{
    LimpaParametros();
}

void TF_PesquisaGlobal5Report::FormShow(QObject *)
{
    Word_Search->setFocus();
    Word_Search->selectAll();
    {
        // Setting the boxes by code must not act like a click: their handlers start a search, and
        // one is already queued below. Both blockers end with this scope, before the user can
        // touch the boxes.
        const QSignalBlocker quietInativos(chkInativos);
        const QSignalBlocker quietAtivos(chkAtivos);
        chkInativos->setChecked(false);
        chkAtivos->setChecked(true);
    }
    // The first search runs once the modal loop is up, so that a single row can close it.
    forms::singleShotGuarded(0, this, [this] { clickControl(B_Localiza); });
}

// Not bound in bindHandlers; done calls it directly. Parameters are dropped on any result but
// acceptance, as Open still needs them to collect an accepted answer.
void TF_PesquisaGlobal5Report::FormCloseQuery(QObject *, bool &CanClose)
{
    if (result() != QDialog::Accepted)
        LimpaParametros();
    CanClose = true;
}

void TF_PesquisaGlobal5Report::done(int r)
{
    // Set ahead of the query handler, which reads result() to tell acceptance from cancel.
    setResult(r);
    bool canClose = true;
    FormCloseQuery(this, canClose);
    if (canClose)
        SearchForm::done(r);
}

void TF_PesquisaGlobal5Report::B_OKClick(QObject *)
{
    closeAccepted();
}

void TF_PesquisaGlobal5Report::B_CancelaClick(QObject *)
{
    closeRejected();
}

// Runs a search from the current controls and then decides by the number of rows: none leaves the
// window open, exactly one is accepted at once, and two or more select the first row and wait for
// the user. The automatic accept also applies to the first search started by FormShow.
void TF_PesquisaGlobal5Report::B_LocalizaClick(QObject *)
{
    // isHidden reports the panel's own setting made in Open. isVisible would also depend on the
    // window around it being shown.
    const bool status = !pnlAtivo->isHidden();
    if (status && !chkAtivos->isChecked() && !chkInativos->isChecked()) {
        forms::messageBox(
            {base::translated({QStringLiteral("Informação"), QStringLiteral("Información"),
                               QStringLiteral("Information")}),
             base::translated(
                 {QStringLiteral("Informe uma das situações, \"Ativo\" ou \"Inativo\" !"),
                  QStringLiteral("¡Informe una de las situaciones, \"Activo\" o \"Inactivo\"!"),
                  QStringLiteral("Choose one of the states, \"Active\" or \"Inactive\"!")}),
             QMessageBox::Information, QMessageBox::Ok});
        // Leaves the handler here, so the query and the rows on screen stay untouched.
        forms::Abort();
    }
    {
        const base::WaitCursor wait;
        // A value refused here leaves the list as it was.
        const QString line = searchLine(m_panel);
        // A new search starts from the caller's statement: every tick goes.
        Query.close();
        buildReportStatement(Query.sql(), parametrosPesquisa.Sql);
        setWhereLine(Query.sql(), line);
        if (status) {
            // The condition begins with AND, so it has to follow the line set by setWhereLine.
            // With the flag ATIVO and just the first box ticked, the statement gains " AND ATIVO =
            // 1 "; with both boxes ticked an empty line is added and the flag does not restrict
            // the rows, not even those where it is NULL.
            const QString flag = parametrosPesquisa.nomeCampoAtivo;
            if (chkAtivos->isChecked() && !chkInativos->isChecked())
                Query.sql().add(QStringLiteral(" AND ") + flag + QStringLiteral(" = 1 "));
            else if (chkInativos->isChecked() && !chkAtivos->isChecked())
                Query.sql().add(QStringLiteral(" AND ") + flag + QStringLiteral(" = 0 "));
            else
                Query.sql().add(QString());
        }
        openSearch(Query, cxGrid1, m_panel);
    }
    if (cxGrid1DBTableView1->rowCount() == 0)
        return;
    // True when there is a second row. Abort then skips the accept below, which would otherwise
    // close the window on an arbitrary row.
    if (DataSource1->fetchTo(2)) {
        cxGrid1->setCurrentIndex(cxGrid1DBTableView1->index(0, 0));
        forms::Abort();
    }
    clickOk();
}

void TF_PesquisaGlobal5Report::chkAtivosClick(QObject *)
{
    // Changing a box searches again at once; clearing the last ticked box therefore brings up the
    // message in B_LocalizaClick.
    clickControl(B_Localiza);
}

void TF_PesquisaGlobal5Report::chkInativosClick(QObject *)
{
    clickControl(B_Localiza);
}

void TF_PesquisaGlobal5Report::cxGrid1DBTableView1DblClick(QObject *)
{
    if (cxGrid1DBTableView1->rowCount() == 0)
        return;
    // In multiple selection the row is ticked before accepting, because Open collects by ticks,
    // not by the current row. Ticks set earlier remain, so the double-clicked row joins them.
    if (parametrosPesquisa.utilizaMultiplasSelecao && cxGrid1->currentRow() >= 0)
        cxGrid1DBTableView1->setValue(cxGrid1->currentRow(), selField(), qlonglong(1));
    clickOk();
}

void TF_PesquisaGlobal5Report::cxGrid1DBTableView1CustomDrawCell(QObject *,
                                                                 forms::CellPaint &AViewInfo,
                                                                 bool &ADone)
{
    if (AViewInfo.selected) {
        AViewInfo.text = Qt::white;
        AViewInfo.background = kSelectedBackground;
    } else {
        // The hidden flag column supplies the field number. It may be -1 without a status filter,
        // but the test for the hidden panel comes first and the value is then not read.
        const int field = cxGrid1DBTableView1->column(kActiveColumn).field;
        const bool active =
            pnlAtivo->isHidden() || forms::QueryModel::displayText(
                                        cxGrid1DBTableView1->value(AViewInfo.row, field)) == u"1";
        // Any flag text other than "1" counts as inactive and is drawn in red.
        AViewInfo.text = active ? Qt::black : Qt::red;
        AViewInfo.background = Qt::white;
    }
    ADone = false;
}

// Applies one change to the SEL value of every row; the three selection buttons differ only in the
// function they pass. An empty grid returns early, before selField could throw. The current cell
// is put back afterwards, so a mass change leaves the user in place.
void TF_PesquisaGlobal5Report::setTicks(const std::function<QVariant(const QVariant &)> &change)
{
    if (cxGrid1DBTableView1->rowCount() == 0)
        return;
    const QModelIndex current = cxGrid1->currentIndex();
    cxGrid1DBTableView1->setOnEveryRow(selField(), change);
    cxGrid1->setCurrentIndex(current);
}

void TF_PesquisaGlobal5Report::b_SelecionarTodosClick(QObject *)
{
    setTicks([](const QVariant &) { return QVariant(qlonglong(1)); });
}

void TF_PesquisaGlobal5Report::b_DesmarcarTodosClick(QObject *)
{
    setTicks([](const QVariant &) { return QVariant(qlonglong(0)); });
}

void TF_PesquisaGlobal5Report::b_InverterSelecaoClick(QObject *)
{
    // A SEL value that is NULL or not a number converts to 0 and so becomes ticked; any non-zero
    // value becomes 0.
    setTicks([](const QVariant &v) { return QVariant(qlonglong(v.toInt() == 0 ? 1 : 0)); });
}

void TF_PesquisaGlobal5Report::Word_SearchChange(QObject *)
{
    B_Localiza->setEnabled(!Word_Search->text().isEmpty());
}

void TF_PesquisaGlobal5Report::Word_SearchKeyDown(QObject *, int &Key, Qt::KeyboardModifiers)
{
    // Return is the main key and Enter the one on the keypad; Qt reports them as different codes.
    if (Key == Qt::Key_Return || Key == Qt::Key_Enter)
        clickControl(B_Localiza);
}

void TF_PesquisaGlobal5Report::Pesquisar1Click(QObject *)
{
    clickControl(B_Localiza);
}

void TF_PesquisaGlobal5Report::Localizar1Click(QObject *)
{
    clickControl(B_Localiza);
    // Moves the focus to the rows found, which the other search commands do not do.
    cxGrid1->setFocus();
}

void TF_PesquisaGlobal5Report::OK1Click(QObject *)
{
    clickOk();
}

void TF_PesquisaGlobal5Report::Cancela1Click(QObject *)
{
    clickCancela();
}

} // namespace search
