/*
 * Builds the parts that search dialogs have in common and turns what the user typed into a filter.
 * fillFields stores a column kind beside each field name, and wordPanel stores the Portuguese
 * operator beside each caption. searchLine reads both back and hands them to whereLine. openSearch
 * then runs the query, turning one known database error into a message for the user. Clicks made
 * in code go through clickControl to the bound handlers, so okCancelButtons must have run before
 * clickOk or clickCancela is used.
 */
#include "SearchForm.h"

#include "base/LanguageDispatch.h"
#include "db/DbError.h"
#include "db/Query.h"
#include "forms/AppExceptions.h"
#include "forms/DataGrid.h"
#include "forms/QueryModel.h"
#include "forms/Toolbar.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QScopeGuard>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>
#include <stdexcept>

namespace search {

namespace {

// Sorts the database types into the three kinds a search tells apart. A type without a case of its
// own counts as Text, so its value is compared under the case rule.
ColumnKind columnKind(db::FieldType type)
{
    switch (type) {
    case db::FieldType::Date:
    case db::FieldType::DateTime:
        return ColumnKind::Date;
    case db::FieldType::Integer:
    case db::FieldType::Float:
        return ColumnKind::Number;
    default:
        return ColumnKind::Text;
    }
}

// Reads back the number that fillFields stored with the item. With no item selected the data is an
// invalid QVariant, which toInt turns into 0, that is ColumnKind::Text.
ColumnKind chosenKind(const QComboBox *fields)
{
    return static_cast<ColumnKind>(fields->currentData().toInt());
}

// A search that cannot run as typed: said in the user's language, then the action ends.
[[noreturn]] void refuseSearch(const QStringList &texts, const QString &column,
                               const QString &value)
{
    // Said while the search's hourglass may still be up.
    QApplication::setOverrideCursor(Qt::ArrowCursor);
    // Override cursors form a stack, so this pops the arrow and brings back whatever cursor was up
    // before. The guard also runs when Abort leaves the function by an exception.
    const auto restore = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
    // The two-argument form of arg fills %1 and %2 in one pass, so a column name or value that
    // itself contains "%2" is shown as it stands.
    forms::messageBox({base::translated({QStringLiteral("Aviso"), QStringLiteral("Aviso"),
                                         QStringLiteral("Notice")}),
                       base::translated(texts).arg(column, value.trimmed()), QMessageBox::Warning,
                       QMessageBox::Ok});
    forms::Abort();
}

} // namespace

// Creates siLang before a subclass constructor body runs, because wordPanel, listMenu and
// okCancelButtons register their captions with it while the dialog is being built.
SearchForm::SearchForm(QWidget *owner) : TForm(owner)
{
    siLang = new base::WindowTranslation(this, base::mainLanguageDispatcher());
    siLang->setObjectName(QStringLiteral("siLang"));
    siLang->addCaption(this, {QStringLiteral("Pesquisa "), QStringLiteral("Búsqueda "),
                              QStringLiteral("Search ")});
}

// The dialogs are made at start-up, before the dispatcher that DBSync sets; they take its
// language whenever they show.
void SearchForm::showEvent(QShowEvent *event)
{
    // Set before the base class handles the event, so that whatever runs from there already finds
    // the current dispatcher.
    siLang->setDispatcher(base::mainLanguageDispatcher());
    forms::TForm::showEvent(event);
}

// Reads the item's data, not its caption, which changes with the language. Empty when no operator
// is selected.
QString SearchForm::operador(const QComboBox *operators)
{
    return operators->currentData().toString();
}

// Returns the row, not the strip. A caller that needs the strip as a parent for its buttons gets
// it with parentWidget() on the row.
QHBoxLayout *SearchForm::buttonStrip(QVBoxLayout *layout)
{
    auto *toolBar = new QWidget(this);
    toolBar->setObjectName(QStringLiteral("ToolBar1"));
    // A child widget paints its own Window colour only with this set; without it the white palette
    // below would not show.
    toolBar->setAutoFillBackground(true);
    QPalette white = toolBar->palette();
    white.setColor(QPalette::Window, Qt::white);
    toolBar->setPalette(white);
    auto *buttons = new QHBoxLayout(toolBar);
    buttons->setContentsMargins(4, 3, 4, 3);
    buttons->setSpacing(0);
    layout->addWidget(toolBar);
    return buttons;
}

QToolButton *SearchForm::toolButton(QWidget *parent, const QString &name, const QString &caption,
                                    const QIcon &icon)
{
    return forms::frameworkButton(parent, name, caption, {}, icon, QSize(65, 40));
}

// Creates the two buttons and remembers them for clickOk and clickCancela, but leaves placing them
// in the row and binding their handlers to the dialog. Only Cancela is registered for translation,
// since "OK" reads the same in the three languages.
void SearchForm::okCancelButtons(QWidget *toolBar, QToolButton *&ok, QToolButton *&cancel)
{
    ok = toolButton(toolBar, QStringLiteral("B_OK"), QStringLiteral("&OK"),
                    style()->standardIcon(QStyle::SP_DialogOkButton));
    cancel = toolButton(toolBar, QStringLiteral("B_Cancela"), QStringLiteral("&Cancela"),
                        style()->standardIcon(QStyle::SP_DialogCancelButton));
    siLang->addCaption(cancel, {QStringLiteral("&Cancela"), QStringLiteral("&Cancelar"),
                                QStringLiteral("&Cancel")});
    m_ok = ok;
    m_cancela = cancel;
}

// The three actions come back through the reference parameters so that the dialog can bind a
// handler to each; the menu itself is connected to nothing here. searchCaption should be one of
// the Portuguese captions known to searchTexts, or it stays the same in every language.
QMenu *SearchForm::listMenu(const QString &searchCaption, QAction *&search, QAction *&ok,
                            QAction *&cancel)
{
    auto *menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("PopupMenu1"));
    search = menuItem(menu, QStringLiteral("Pesquisar1"), searchCaption, Qt::Key_F3);
    menu->addSeparator();
    ok = menuItem(menu, QStringLiteral("OK1"), QStringLiteral("OK"), Qt::Key_Enter);
    cancel = menuItem(menu, QStringLiteral("Cancela1"), QStringLiteral("Cancela"), Qt::Key_Escape);
    siLang->addCaption(search, searchTexts(searchCaption));
    siLang->addCaption(
        cancel, {QStringLiteral("Cancela"), QStringLiteral("Cancelar"), QStringLiteral("Cancel")});
    return menu;
}

QAction *SearchForm::menuItem(QMenu *menu, const QString &name, const QString &caption, Qt::Key key)
{
    QAction *action = menu->addAction(caption);
    action->setObjectName(name);
    action->setShortcut(QKeySequence(key));
    // Shown in the menu; the form dispatches the keys itself, innermost menu first.
    action->setShortcutContext(Qt::WidgetShortcut);
    return action;
}

// Looks a caption up by its exact Portuguese text, ampersand included: "&Localizar" gives "&Find"
// in English while "Localizar" gives "Find". An unknown caption is repeated three times, so
// callers get one text per language in any case.
QStringList SearchForm::searchTexts(const QString &caption)
{
    static const QStringList texts[] = {
        {QStringLiteral("&Pesquisar"), QStringLiteral("&Buscar"), QStringLiteral("&Search")},
        {QStringLiteral("&Localizar"), QStringLiteral("&Localizar"), QStringLiteral("&Find")},
        {QStringLiteral("Localizar"), QStringLiteral("Localizar"), QStringLiteral("Find")},
    };
    for (const QStringList &t : texts)
        if (t.first() == caption)
            return t;
    return QStringList(3, caption);
}

// Builds the controls under one parent widget, which also makes the three radio buttons exclude
// each other. The field list starts empty and is filled later by fillFields.
SearchForm::WordPanel SearchForm::wordPanel(QWidget *parent, OperatorOrder order)
{
    // The statement is built from the Portuguese operator, kept beside each item's caption.
    QList<QStringList> operators{
        {QStringLiteral("Iniciado"), QStringLiteral("Iniciado"), QStringLiteral("Starts with")},
        {QStringLiteral("Finalizado"), QStringLiteral("Finalizado"), QStringLiteral("Ends with")},
        {QStringLiteral("Contendo"), QStringLiteral("Conteniendo"), QStringLiteral("Contains")}};
    // A sign is its own caption in the three languages. These strings must match the ones
    // comparesValues knows, or a date column would be searched as text.
    for (const char *sign : {"=", "<", "<=", ">", ">=", "<>"})
        operators.append(QStringList(3, QString::fromLatin1(sign)));
    // Contendo moves from third to first place and the others keep their order: Contendo,
    // Iniciado, Finalizado, then the signs.
    if (order == OperatorOrder::ContendoFirst)
        operators.move(2, 0);
    WordPanel p;
    p.panel = new QWidget(parent);
    p.panel->setObjectName(QStringLiteral("Panel1"));
    p.layout = new QGridLayout(p.panel);
    p.layout->setContentsMargins(6, 6, 6, 6);
    p.fields = new QComboBox(p.panel);
    p.fields->setObjectName(QStringLiteral("ComboBox1"));
    p.operators = new QComboBox(p.panel);
    p.operators->setObjectName(QStringLiteral("ComboBox2"));
    // The first argument is the caption, which the handler below rewrites; the second is the data
    // that operador returns and that stays Portuguese.
    for (const QStringList &o : operators)
        p.operators->addItem(o.first(), o.first());
    // The handler keeps its own copy of the texts and pairs them with the items by position, so
    // items must not be added or reordered afterwards without changing both. Languages count from
    // 1: language 3 reads entry 2, so "Contendo" becomes "Contains". Only the caption is set, so
    // the operator stored as data survives a change of language.
    siLang->addHandler(p.operators, [list = p.operators, operators](int language) {
        for (int i = 0; i < list->count(); ++i)
            list->setItemText(i, operators[i].value(language - 1));
    });
    p.word = new QLineEdit(p.panel);
    p.word->setObjectName(QStringLiteral("Word_Search"));
    p.upper = new QRadioButton(QStringLiteral("&Maiúsculas"), p.panel);
    p.upper->setObjectName(QStringLiteral("RadioMaiuscula"));
    p.upper->setChecked(true);
    p.lower = new QRadioButton(QStringLiteral("Mi&núsculas"), p.panel);
    p.lower->setObjectName(QStringLiteral("RadioMinuscula"));
    p.identical = new QRadioButton(QStringLiteral("&Idêntico"), p.panel);
    p.identical->setObjectName(QStringLiteral("RadioIdentico"));
    siLang->addCaption(p.upper, {QStringLiteral("&Maiúsculas"), QStringLiteral("&Mayúsculas"),
                                 QStringLiteral("&Upper case")});
    siLang->addCaption(p.lower, {QStringLiteral("Mi&núsculas"), QStringLiteral("Mi&núsculas"),
                                 QStringLiteral("&Lower case")});
    siLang->addCaption(p.identical, {QStringLiteral("&Idêntico"), QStringLiteral("&Idéntico"),
                                     QStringLiteral("&Exact")});
    p.layout->addWidget(p.fields, 0, 0);
    p.layout->addWidget(p.operators, 0, 1);
    p.layout->addWidget(p.word, 0, 2);
    auto *cases = new QHBoxLayout;
    cases->addWidget(p.upper);
    cases->addWidget(p.lower);
    cases->addWidget(p.identical);
    cases->addStretch();
    p.layout->addLayout(cases, 1, 0, 1, 3);
    p.layout->setColumnStretch(0, 3);
    p.layout->setColumnStretch(1, 2);
    p.layout->setColumnStretch(2, 4);
    return p;
}

// With neither of the first two buttons checked, the text is taken as typed.
CaseRule SearchForm::caseRule(const WordPanel &panel)
{
    if (panel.upper->isChecked())
        return CaseRule::Maiuscula;
    if (panel.lower->isChecked())
        return CaseRule::Minuscula;
    return CaseRule::Identico;
}

// The kind is settled here, from the query's field types, and travels as an int in the item's data
// until chosenKind casts it back. A name for which the query has no field is listed all the same
// and searched as Text.
void SearchForm::fillFields(QComboBox *list, db::Query &query, const QStringList &names)
{
    list->clear();
    for (const QString &name : names) {
        const db::Field *field = query.findField(name);
        list->addItem(name, int(field ? columnKind(field->dataType()) : ColumnKind::Text));
    }
}

// Checks the date before building the line, because whereLine throws on a date it cannot read and
// the user should get a message instead. On a date column, "=" with "31/02/2024" is refused here,
// while "Contendo" with "02" passes and becomes a text match.
QString SearchForm::searchLine(const WordPanel &panel)
{
    const QString column = panel.fields->currentText();
    const QString operador = SearchForm::operador(panel.operators);
    const QString texto = panel.word->text();
    const ColumnKind kind = chosenKind(panel.fields);
    if (kind == ColumnKind::Date && comparesValues(operador) && !typedDate(texto).isValid()) {
        refuseSearch({QStringLiteral("A coluna \"%1\" é uma data: \"%2\" não é uma data válida. "
                                     "Digite a data como 15/04/2024."),
                      QStringLiteral("La columna \"%1\" es una fecha: \"%2\" no es una fecha "
                                     "válida. Escriba la fecha como 15/04/2024."),
                      QStringLiteral("The column \"%1\" holds dates: \"%2\" is not a valid "
                                     "date. Type the date as 15/04/2024.")},
                     column, texto);
    }
    return whereLine(column, operador, texto, caseRule(panel), kind);
}

// Only a Number column failing with ORA-01722, Oracle's "invalid number", is explained to the
// user, for example "=" with "abc". Any other database error is rethrown unchanged. By then
// openList has already refreshed the grid, so the message appears over the list as the failed
// opening left it.
void SearchForm::openSearch(db::Query &query, forms::DataGrid *grid, const WordPanel &panel)
{
    try {
        openList(query, grid);
    } catch (const db::DatabaseError &e) {
        if (chosenKind(panel.fields) != ColumnKind::Number ||
            !e.message().contains(QLatin1String("ORA-01722")))
            throw;
        refuseSearch({QStringLiteral("A coluna \"%1\" aceita somente números: \"%2\" não é um "
                                     "número."),
                      QStringLiteral("La columna \"%1\" acepta solo números: \"%2\" no es un "
                                     "número."),
                      QStringLiteral("The column \"%1\" takes a number: \"%2\" is not one.")},
                     panel.fields->currentText(), panel.word->text());
    }
}

// Looks the handler up at the moment of the click, so it follows the current binding. A control
// without an OnClick handler is passed over silently.
void SearchForm::clickControl(QObject *control)
{
    const Binding *b = binding(control, Event::OnClick);
    if (!b || !b->notify)
        return;
    // Called through a copy, so the running function stays alive even if it changes the control's
    // binding.
    const NotifyEvent handler = b->notify;
    handler(control);
}

void SearchForm::closeAccepted()
{
    done(QDialog::Accepted);
}

void SearchForm::closeRejected()
{
    done(QDialog::Rejected);
}

// Runs whatever handler the dialog bound to the OK button, so any check made there also applies to
// a double click or a menu choice.
void SearchForm::clickOk()
{
    clickControl(m_ok);
}

void SearchForm::clickCancela()
{
    clickControl(m_cancela);
}

// Turns the 1-based position into Qt's 0-based index: in a list of three, 3 selects index 2, while
// 0 and 4 give -1, which clears the selection.
void SearchForm::pick(QComboBox *list, int position)
{
    list->setCurrentIndex(position >= 1 && position <= list->count() ? position - 1 : -1);
}

// The row is tested first, so with no current row the answer is null even for a bad column number.
// Otherwise resultField 3 reads the grid's column 2, and a number outside 1 to the field count
// throws std::out_of_range.
QVariant SearchForm::chosenValue(const forms::DataGrid *grid, int resultField)
{
    if (grid->currentRow() < 0)
        return {};
    const int fields = grid->queryModel()->fieldCount();
    if (resultField < 1 || resultField > fields) {
        throw std::out_of_range(QStringLiteral("ResultField %1 is not a column of the search "
                                               "statement, which has %2")
                                    .arg(resultField)
                                    .arg(fields)
                                    .toStdString());
    }
    return grid->currentValue(resultField - 1);
}

void openList(db::Query &query, forms::DataGrid *grid)
{
    try {
        query.open();
    } catch (...) {
        // The grid must read the query again after a failure too, or it would go on showing rows
        // of the earlier search. The error then travels on to the caller.
        grid->refresh();
        throw;
    }
    grid->refresh();
}

} // namespace search
