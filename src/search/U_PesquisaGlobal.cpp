/*
 * Shows a caller's query in a modal dialog and returns a value from the row the user accepts. Open
 * shows the window, FormShow runs the query for the first time, and B_PesquisaClick runs it again
 * with a new WordSearch parameter. On acceptance the whole current row is copied into Results
 * before the query is closed, so GetResults can still be asked for other columns afterwards.
 * Clicking a column title hands the grid to OrdenaPorColuna, which rewrites the statement's
 * ordering and restores the old statement if the new one fails.
 */
#include "U_PesquisaGlobal.h"
#include "base/LanguageDispatch.h"

#include "base/WaitCursor.h"
#include "forms/AppExceptions.h"
#include "forms/DataGrid.h"
#include "forms/Dialogs.h"
#include "forms/QueryModel.h"

#include <QAction>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QScreen>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>
#include <utility>
#include <vector>

namespace search {

// Null until assigned. The constructor does not set it and the destructor does not clear it, so
// both fall to whoever owns the dialog.
TF_PesquisaGlobal *F_PesquisaGlobal = nullptr;

// The order matters: bindHandlers uses the controls that buildControls creates, and the centring
// needs the final size. At 426 by 336, rect().center() is (212, 167), which is taken off the
// screen's centre to find the top left corner.
TF_PesquisaGlobal::TF_PesquisaGlobal(QWidget *owner) : SearchForm(owner)
{
    setObjectName(QStringLiteral("F_PesquisaGlobal"));
    setWindowTitle(QStringLiteral("Pesquisa "));
    buildControls();
    bindHandlers();
    resize(426, 336);
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

TF_PesquisaGlobal::~TF_PesquisaGlobal()
{
    // The model outlives Query as a child object; it must not reach for it any more.
    DataSource1->setQuery(nullptr);
}

// Creates the controls with their Portuguese texts and registers the translations last. The strip,
// the panel and the grid are stacked in that order, and the grid takes the spare height.
void TF_PesquisaGlobal::buildControls()
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    QHBoxLayout *buttons = buttonStrip(layout);
    QWidget *toolBar = buttons->parentWidget();
    okCancelButtons(toolBar, B_OK, B_Cancela);
    buttons->addWidget(B_OK);
    buttons->addWidget(B_Cancela);
    buttons->addStretch();

    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    auto *panel = new QVBoxLayout(Panel1);
    panel->setContentsMargins(6, 6, 6, 6);
    auto *modes = new QHBoxLayout;
    Label1 = new QLabel(QStringLiteral("Modo de Pesquisa:"), Panel1);
    Label1->setObjectName(QStringLiteral("Label1"));
    // The buttons share Panel1 as their parent, so Qt keeps just one of them checked;
    // setWordSearch relies on that when it takes the third mode as the remaining case.
    const auto mode = [this](const char *name, const QString &caption, const QString &hint) {
        auto *radio = new QRadioButton(caption, Panel1);
        radio->setObjectName(QLatin1String(name));
        radio->setToolTip(hint);
        return radio;
    };
    RadioButton1 = mode("RadioButton1", QStringLiteral("Conteúdo"),
                        QStringLiteral("Considera o conteúdo do campo para executar a pesquisa"));
    RadioButton2 = mode("RadioButton2", QStringLiteral("Iniciado por"),
                        QStringLiteral("Considera o início do campo para executar a pesquisa"));
    RadioButton3 = mode("RadioButton3", QStringLiteral("Finalizado por"),
                        QStringLiteral("Considera o final do campo para executar a pesquisa"));
    RadioButton1->setChecked(true);
    modes->addWidget(Label1);
    modes->addWidget(RadioButton1);
    modes->addWidget(RadioButton2);
    modes->addWidget(RadioButton3);
    modes->addStretch();
    panel->addLayout(modes);
    auto *word = new QHBoxLayout;
    // This initial text is not what the user meets, as FormShow clears the field at each showing.
    Word_Search = new QLineEdit(QStringLiteral("%"), Panel1);
    Word_Search->setObjectName(QStringLiteral("Word_Search"));
    B_Pesquisa = new QPushButton(QStringLiteral("&Pesquisar"), Panel1);
    B_Pesquisa->setObjectName(QStringLiteral("B_Pesquisa"));
    // An auto-default button in a dialog answers Enter by itself. Here Enter belongs to the menus:
    // Pesquisar2 in the panel and OK1 in the grid.
    B_Pesquisa->setAutoDefault(false);
    word->addWidget(Word_Search, 1);
    word->addWidget(B_Pesquisa);
    panel->addLayout(word);
    layout->addWidget(Panel1);

    // The model keeps a pointer to the member Query and does not own it, hence the detaching in
    // the destructor.
    DataSource1 = new forms::QueryModel(&Query, this);
    DataSource1->setObjectName(QStringLiteral("DataSource1"));
    DBGrid1 = new forms::DataGrid(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setModel(DataSource1);
    layout->addWidget(DBGrid1, 1);

    PopupMenu1 = listMenu(QStringLiteral("&Pesquisar"), Pesquisar1, OK1, Cancela1);
    PopupMenu2 = new QMenu(this);
    PopupMenu2->setObjectName(QStringLiteral("PopupMenu2"));
    Pesquisar2 = menuItem(PopupMenu2, QStringLiteral("Pesquisar2"), QStringLiteral("&Localizar"),
                          Qt::Key_Enter);
    // The caption is read back while it is still the Portuguese text just given, because
    // searchTexts looks it up by that text.
    siLang->addCaption(Pesquisar2, searchTexts(Pesquisar2->text()));
    siLang->addCaption(B_Pesquisa, searchTexts(B_Pesquisa->text()));
    siLang->addCaption(Label1,
                       {QStringLiteral("Modo de Pesquisa:"), QStringLiteral("Modo de Búsqueda:"),
                        QStringLiteral("Search Mode:")});
    siLang->addCaption(RadioButton1, {QStringLiteral("Conteúdo"), QStringLiteral("Contenido"),
                                      QStringLiteral("Contents")});
    siLang->addHint(RadioButton1,
                    {QStringLiteral("Considera o conteúdo do campo para executar a pesquisa"),
                     QStringLiteral("Considera el contenido del campo para ejecutar la búsqueda"),
                     QStringLiteral("Searches the whole field")});
    siLang->addCaption(RadioButton2,
                       {QStringLiteral("Iniciado por"), QStringLiteral("Iniciado por"),
                        QStringLiteral("Starts with")});
    siLang->addHint(RadioButton2,
                    {QStringLiteral("Considera o início do campo para executar a pesquisa"),
                     QStringLiteral("Considera el inicio del campo para ejecutar la búsqueda"),
                     QStringLiteral("Searches the start of the field")});
    siLang->addCaption(RadioButton3,
                       {QStringLiteral("Finalizado por"), QStringLiteral("Finalizado por"),
                        QStringLiteral("Ends with")});
    siLang->addHint(RadioButton3,
                    {QStringLiteral("Considera o final do campo para executar a pesquisa"),
                     QStringLiteral("Considera el final del campo para ejecutar la búsqueda"),
                     QStringLiteral("Searches the end of the field")});

    // Both menus use Enter, and the focus decides which one answers: in the grid it accepts the
    // row, in the panel it starts the search.
    setPopupMenu(DBGrid1, PopupMenu1);
    setPopupMenu(Panel1, PopupMenu2);
}

// Ties each control to its method under a name. The menu actions have handlers of their own, which
// pass the click on to the matching button through clickControl, so the button's handler is where
// the work is done.
void TF_PesquisaGlobal::bindHandlers()
{
    bindEvent(B_OK, Event::OnClick, QStringLiteral("B_OKClick"),
              [this](QObject *s) { B_OKClick(s); });
    bindEvent(B_Cancela, Event::OnClick, QStringLiteral("B_CancelaClick"),
              [this](QObject *s) { B_CancelaClick(s); });
    bindEvent(B_Pesquisa, Event::OnClick, QStringLiteral("B_PesquisaClick"),
              [this](QObject *s) { B_PesquisaClick(s); });
    bindEvent(DBGrid1, Event::OnDblClick, QStringLiteral("DBGrid1DblClick"),
              [this](QObject *s) { DBGrid1DblClick(s); });
    bindEvent(OK1, Event::OnClick, QStringLiteral("OK1Click"), [this](QObject *s) { OK1Click(s); });
    bindEvent(Cancela1, Event::OnClick, QStringLiteral("Cancela1Click"),
              [this](QObject *s) { Cancela1Click(s); });
    bindEvent(Pesquisar1, Event::OnClick, QStringLiteral("Pesquisar1Click"),
              [this](QObject *s) { Pesquisar1Click(s); });
    bindEvent(Pesquisar2, Event::OnClick, QStringLiteral("Pesquisar2Click"),
              [this](QObject *s) { Pesquisar2Click(s); });
    bindEvent(this, Event::OnShow, QStringLiteral("FormShow"), [this](QObject *s) { FormShow(s); });
    // A title click carries a column name, which a NotifyEvent has no place for, so it is
    // connected as a plain signal. The handler can end in Abort, and therefore runs inside
    // runGuarded.
    connect(DBGrid1, &forms::DataGrid::titleClicked, this, [this](const QString &column) {
        forms::runGuarded([&] { DBGrid1TitleClick(column); });
    });
}

// Returns column ResultField of the accepted row, or null when the user cancels, when the query is
// not open or when the number is out of range. Results is replaced only on acceptance, so after a
// cancelled search it still holds the earlier row.
QVariant TF_PesquisaGlobal::Open()
{
    Query.close();
    DBGrid1->refresh();
    // Runs on every way out, exceptions included, so the query is not left open behind a closed
    // dialog. The return value is already made by then, from the copies in Results.
    const auto closeList = qScopeGuard([this] {
        Query.close();
        DBGrid1->refresh();
    });
    // The dialog can be shown many times, so an Accepted left from the previous showing is reset
    // before the new one starts.
    setResult(QDialog::Rejected);
    if (showModal() != QDialog::Accepted)
        return {};
    Results.clear();
    // The user can press OK after the statement failed to open; there is then no row to copy.
    if (!Query.active())
        return {};
    for (int f = 0; f < DataSource1->fieldCount(); ++f)
        Results.append(DBGrid1->currentValue(f)); // all null on an empty list
    return GetResults(ResultField);
}

// Columns count from 1, as ResultField does. An index outside the row gives null here, where
// chosenValue would throw.
QVariant TF_PesquisaGlobal::GetResults(int index) const
{
    return index >= 1 && index <= Results.size() ? Results[index - 1] : QVariant();
}

// Puts the typed word into the query's parameter as a LIKE pattern. "ana " becomes %ANA% for
// Conteúdo, ANA% for Iniciado por and %ANA for Finalizado por. The text is upper-cased, so the
// caller's statement has to compare it with an upper-cased column.
void TF_PesquisaGlobal::setWordSearch()
{
    const QString text = Word_Search->text().toUpper().trimmed();
    QString pattern;
    if (RadioButton1->isChecked())
        pattern = u'%' + text + u'%';
    else if (RadioButton2->isChecked())
        pattern = text + u'%';
    else
        pattern = u'%' + text;
    Query.paramByName(QStringLiteral("WordSearch")).setAsString(pattern);
}

// Runs at each showing and opens the query afresh. The word is cleared before setWordSearch reads
// it, so the first list is fetched with nothing but wildcards. Without WordSearch the parameter is
// left alone, since such a statement need not have one.
void TF_PesquisaGlobal::FormShow(QObject *)
{
    Pesquisar1->setEnabled(WordSearch);
    Word_Search->clear();
    // The panel is made visible before its field is given the focus below.
    Panel1->setVisible(WordSearch);
    if (WordSearch) {
        Word_Search->setFocus();
        setWordSearch();
    } else {
        DBGrid1->setFocus();
    }
    Query.close();
    openList(Query, DBGrid1);
}

// The parameter is set before the query is reopened, so the new rows are fetched with the new
// pattern. If the opening fails, openList refreshes the grid and passes the error on.
void TF_PesquisaGlobal::B_PesquisaClick(QObject *)
{
    setWordSearch();
    Query.close();
    openList(Query, DBGrid1);
}

void TF_PesquisaGlobal::B_OKClick(QObject *)
{
    closeAccepted();
}

void TF_PesquisaGlobal::B_CancelaClick(QObject *)
{
    closeRejected();
}

// Goes through the OK button's handler instead of closing directly, as OK1Click does, so the ways
// of accepting a row cannot drift apart.
void TF_PesquisaGlobal::DBGrid1DblClick(QObject *)
{
    clickOk();
}

void TF_PesquisaGlobal::OK1Click(QObject *)
{
    clickOk();
}

void TF_PesquisaGlobal::Cancela1Click(QObject *)
{
    clickCancela();
}

void TF_PesquisaGlobal::Pesquisar1Click(QObject *)
{
    clickControl(B_Pesquisa);
}

// Moves on to the grid after the search, so a second Enter accepts the row through OK1. If the
// search throws, setFocus is not reached and the user stays where the word can be corrected.
void TF_PesquisaGlobal::Pesquisar2Click(QObject *)
{
    clickControl(B_Pesquisa);
    DBGrid1->setFocus();
}

void TF_PesquisaGlobal::DBGrid1TitleClick(const QString &Column)
{
    OrdenaPorColuna(*DBGrid1, Column);
}

// Splits the statement at its first "where" and first "order by", joins the parts again with a new
// ordering and reopens the query. Whatever followed the old "order by" is dropped, so a single
// ordering remains. On failure the former text and parameter values come back and the action ends
// with Abort.
void OrdenaPorColuna(forms::DataGrid &Grid, const QString &Column)
{
    const base::WaitCursor wait;
    forms::QueryModel *rows = Grid.queryModel();
    db::Query *query = rows ? rows->query() : nullptr;
    if (!query)
        return;

    // Kept line by line, because a failed ordering must put back the statement exactly as it was,
    // while the rewritten one is a single entry.
    const QStringList before = query->sql().lines();
    QString S;
    for (const QString &line : before)
        S += line + u'\n';
    // The values are saved by name, since they have to be assigned again once the text has
    // changed.
    std::vector<std::pair<QString, QVariant>> params;
    for (int i = 0; i < query->paramCount(); ++i)
        params.emplace_back(query->param(i).name(), query->param(i).value());
    const auto giveParamsBack = [&] {
        query->paramCount(); // parses the new text
        for (const auto &[name, value] : params) {
            // A name that no longer occurs in the text is skipped, for instance when the parameter
            // stood in the ordering that was replaced.
            if (db::Param *p = query->findParam(name))
                p->setValue(value);
        }
    };

    // Only the first "where" and the first "order by" count: the routine serves flat statements.
    const QString lower = S.toLower();
    const int w = lower.indexOf(QLatin1String("where"));
    const int o = lower.indexOf(QLatin1String("order by"));
    QString head = S;
    QString whereText;
    if (w >= 0) {
        head = S.left(w);
        const int from = w + 6; // past "where" and the character after it
        // Without an ordering the text ends in the newline added above, which is left out. For
        // "select * from t where a = 1" w is 16, from is 22 and to is 27, which yields "a = 1".
        const int to = o >= 0 ? o : S.size() - 1;
        // QString::mid takes a negative length to mean the rest of the text, so the length is held
        // at 0 when "order by" stands before the filter or nothing follows "where".
        whereText = S.mid(from, qMax(0, to - from));
    } else if (o >= 0) {
        head = S.left(o);
    }
    QString text = head;
    whereText = whereText.trimmed();
    if (!whereText.isEmpty())
        text += QStringLiteral(" where ") + whereText;
    const QString q = quoteColumn(Column);
    // The direction is remembered only in the statement itself, through the trailing comment. The
    // first click on a column sorts ascending, the second finds that mark and sorts descending,
    // the third ascending again; another column starts ascending. The text looked for must stay
    // identical to the one written below, down to the blanks.
    const bool ascending =
        S.contains(QStringLiteral(" order by ") + q + QStringLiteral(" ASC /* ORDER ASC */"));
    text += QStringLiteral(" order by ") + q +
            (ascending ? QStringLiteral(" DESC /* ORDER DESC */")
                       : QStringLiteral(" ASC /* ORDER ASC */"));

    query->sql().clear();
    query->sql().add(text);
    // Has to follow the change of text and come before the opening, which needs the values; the
    // catch block keeps the same order.
    giveParamsBack();
    try {
        query->close();
        openList(*query, &Grid);
    } catch (...) {
        forms::messageBox({base::translated({QStringLiteral("Erro"), QStringLiteral("Error"),
                                             QStringLiteral("Error")}),
                           base::translated({QStringLiteral("Erro no filtro!"),
                                             QStringLiteral("¡Error en el filtro!"),
                                             QStringLiteral("Error in the filter!")}),
                           QMessageBox::Critical, QMessageBox::Ok});
        // Puts back the old lines and values and reopens the list, so the user sees the rows from
        // before the click. Should this opening fail as well, its own error leaves the function in
        // place of Abort.
        query->sql().clear();
        for (const QString &line : before)
            query->sql().add(line);
        giveParamsBack();
        query->close();
        openList(*query, &Grid);
        forms::Abort();
    }
}

} // namespace search
