#include "U_PesquisaGlobal5.h"

#include "base/WaitCursor.h"
#include "forms/AppExceptions.h"
#include "forms/DataGrid.h"
#include "forms/QueryModel.h"
#include "forms/Toolbar.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QScopeGuard>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>
#include <stdexcept>

namespace search {

TF_PesquisaGlobal5 *F_PesquisaGlobal5 = nullptr;

namespace {

QToolButton *toolButton(QWidget *parent, const QString &name, const QString &caption,
                        const QIcon &icon)
{
    return forms::frameworkButton(parent, name, caption, {}, icon, QSize(65, 40));
}

QAction *menuItem(QMenu *menu, const QString &name, const QString &caption, Qt::Key key)
{
    QAction *action = menu->addAction(caption);
    action->setObjectName(name);
    action->setShortcut(QKeySequence(key));
    // Shown in the menu; the form dispatches the keys itself, innermost menu first.
    action->setShortcutContext(Qt::WidgetShortcut);
    return action;
}

} // namespace

TF_PesquisaGlobal5::TF_PesquisaGlobal5(QWidget *owner) : TForm(owner)
{
    setObjectName(QStringLiteral("F_PesquisaGlobal5"));
    setWindowTitle(QStringLiteral("Pesquisa "));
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

    auto *toolBar = new QWidget(this);
    toolBar->setObjectName(QStringLiteral("ToolBar1"));
    toolBar->setAutoFillBackground(true);
    QPalette white = toolBar->palette();
    white.setColor(QPalette::Window, Qt::white);
    toolBar->setPalette(white);
    auto *buttons = new QHBoxLayout(toolBar);
    buttons->setContentsMargins(4, 3, 4, 3);
    buttons->setSpacing(0);
    B_OK = toolButton(toolBar, QStringLiteral("B_OK"), QStringLiteral("&OK"),
                      style()->standardIcon(QStyle::SP_DialogOkButton));
    B_Cancela = toolButton(toolBar, QStringLiteral("B_Cancela"), QStringLiteral("&Cancela"),
                           style()->standardIcon(QStyle::SP_DialogCancelButton));
    B_Localiza = toolButton(toolBar, QStringLiteral("B_Localiza"), QStringLiteral("&Localizar"),
                            forms::glyphIcon(forms::Glyph::Search));
    B_Localiza->setToolTip(QStringLiteral("Localiza um registro"));
    B_Localiza->setEnabled(false);
    buttons->addWidget(B_OK);
    buttons->addWidget(B_Cancela);
    buttons->addWidget(B_Localiza);
    buttons->addStretch();
    layout->addWidget(toolBar);

    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    auto *panel = new QGridLayout(Panel1);
    panel->setContentsMargins(6, 6, 6, 6);
    ComboBox1 = new QComboBox(Panel1);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox2 = new QComboBox(Panel1);
    ComboBox2->setObjectName(QStringLiteral("ComboBox2"));
    ComboBox2->addItems({QStringLiteral("Iniciado"), QStringLiteral("Finalizado"),
                         QStringLiteral("Contendo"), QStringLiteral("="), QStringLiteral("<"),
                         QStringLiteral("<="), QStringLiteral(">"), QStringLiteral(">="),
                         QStringLiteral("<>")});
    Word_Search = new QLineEdit(Panel1);
    Word_Search->setObjectName(QStringLiteral("Word_Search"));
    RadioMaiuscula = new QRadioButton(QStringLiteral("&Maiúsculas"), Panel1);
    RadioMaiuscula->setObjectName(QStringLiteral("RadioMaiuscula"));
    RadioMaiuscula->setChecked(true);
    RadioMinuscula = new QRadioButton(QStringLiteral("Mi&núsculas"), Panel1);
    RadioMinuscula->setObjectName(QStringLiteral("RadioMinuscula"));
    RadioIdentico = new QRadioButton(QStringLiteral("&Idêntico"), Panel1);
    RadioIdentico->setObjectName(QStringLiteral("RadioIdentico"));
    panel->addWidget(ComboBox1, 0, 0);
    panel->addWidget(ComboBox2, 0, 1);
    panel->addWidget(Word_Search, 0, 2);
    auto *cases = new QHBoxLayout;
    cases->addWidget(RadioMaiuscula);
    cases->addWidget(RadioMinuscula);
    cases->addWidget(RadioIdentico);
    cases->addStretch();
    panel->addLayout(cases, 1, 0, 1, 3);
    panel->setColumnStretch(0, 3);
    panel->setColumnStretch(1, 2);
    panel->setColumnStretch(2, 4);
    layout->addWidget(Panel1);

    DataSource1 = new forms::QueryModel(&Query, this);
    DataSource1->setObjectName(QStringLiteral("DataSource1"));
    DBGrid1 = new forms::DataGrid(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setModel(DataSource1);
    layout->addWidget(DBGrid1, 1);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    Pesquisar1 = menuItem(PopupMenu1, QStringLiteral("Pesquisar1"), QStringLiteral("&Localizar"),
                          Qt::Key_F3);
    PopupMenu1->addSeparator();
    OK1 = menuItem(PopupMenu1, QStringLiteral("OK1"), QStringLiteral("OK"), Qt::Key_Return);
    Cancela1 =
        menuItem(PopupMenu1, QStringLiteral("Cancela1"), QStringLiteral("Cancela"), Qt::Key_Escape);
    PopupMenu2 = new QMenu(this);
    PopupMenu2->setObjectName(QStringLiteral("PopupMenu2"));
    Localizar1 = menuItem(PopupMenu2, QStringLiteral("Localizar1"), QStringLiteral("Localizar"),
                          Qt::Key_Return);

    // Controls without a menu of their own pass a right click on to the form's.
    auto attachMenu = [this](QWidget *control, QWidget *area, QMenu *menu) {
        m_popupMenus.insert(control, menu);
        control->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(control, &QWidget::customContextMenuRequested, menu,
                [area, menu](const QPoint &pos) { menu->popup(area->mapToGlobal(pos)); });
    };
    attachMenu(this, this, PopupMenu1);
    attachMenu(DBGrid1, DBGrid1->viewport(), PopupMenu1);
    attachMenu(Word_Search, Word_Search, PopupMenu2);

    installEventFilter(this);
    for (QWidget *w : findChildren<QWidget *>())
        w->installEventFilter(this);
}

void TF_PesquisaGlobal5::bindHandlers()
{
    const QString onClick = QStringLiteral("OnClick");
    bindEvent(B_OK, onClick, QStringLiteral("B_OKClick"), [this](QObject *s) { B_OKClick(s); });
    bindEvent(B_Cancela, onClick, QStringLiteral("B_CancelaClick"),
              [this](QObject *s) { B_CancelaClick(s); });
    bindEvent(B_Localiza, onClick, QStringLiteral("B_LocalizaClick"),
              [this](QObject *s) { B_LocalizaClick(s); });
    bindEvent(DBGrid1, QStringLiteral("OnDblClick"), QStringLiteral("DBGrid1DblClick"),
              [this](QObject *s) { DBGrid1DblClick(s); });
    bindEvent(OK1, onClick, QStringLiteral("OK1Click"), [this](QObject *s) { OK1Click(s); });
    bindEvent(Cancela1, onClick, QStringLiteral("Cancela1Click"),
              [this](QObject *s) { Cancela1Click(s); });
    bindEvent(Pesquisar1, onClick, QStringLiteral("Pesquisar1Click"),
              [this](QObject *s) { Pesquisar1Click(s); });
    bindEvent(Localizar1, onClick, QStringLiteral("Localizar1Click"),
              [this](QObject *s) { Localizar1Click(s); });
    bindKeyEvent(Word_Search, QStringLiteral("OnKeyDown"), QStringLiteral("Word_SearchKeyDown"),
                 [this](QObject *s, int &key, Qt::KeyboardModifiers shift) {
                     Word_SearchKeyDown(s, key, shift);
                 });
    bindEvent(Word_Search, QStringLiteral("OnChange"), QStringLiteral("Word_SearchChange"),
              [this](QObject *s) { Word_SearchChange(s); });
    bindEvent(this, QStringLiteral("OnShow"), QStringLiteral("FormShow"),
              [this](QObject *s) { FormShow(s); });
    connect(DBGrid1, &forms::DataGrid::titleClicked, this, [this](const QString &column) {
        forms::runGuarded([&] { DBGrid1TitleClick(column); });
    });
    Query.afterOpen = [this](db::Query &dataSet) { QueryAfterOpen(dataSet); };
}

QVariant TF_PesquisaGlobal5::Open(const QString &SQL, const OpenArgs &args)
{
    const auto &[ResultField, DefaultField, DefaultOperator, Style, OrderField] = args;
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
        ComboBox1->clear();
        ComboBox1->addItems(fields);
        int rowId = -1;
        for (int i = 0; i < fields.size(); ++i) {
            if (fields[i].toUpper() == u"ROWID")
                rowId = i;
        }
        int selected = DefaultField >= 1 && DefaultField <= fields.size() ? DefaultField - 1 : -1;
        if (rowId >= 0) {
            ComboBox1->removeItem(rowId);
            if (selected == rowId)
                selected = -1;
            else if (selected > rowId)
                --selected;
        }
        ComboBox1->setCurrentIndex(selected);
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

    setResult(QDialog::Rejected);
    if (showModal() != QDialog::Accepted || DBGrid1->currentRow() < 0)
        return {};
    if (ResultField < 1 || ResultField > DataSource1->fieldCount()) {
        throw std::out_of_range(QStringLiteral("ResultField %1 is not a column of the search "
                                               "statement, which has %2")
                                    .arg(ResultField)
                                    .arg(DataSource1->fieldCount())
                                    .toStdString());
    }
    return DBGrid1->currentValue(ResultField - 1);
}

QString TF_PesquisaGlobal5::Predicado(const QString &operador, const QString &valor) const
{
    return search::Predicado(operador, valor);
}

// Opens Query and shows its rows; a rejected statement leaves an empty, closed list.
void TF_PesquisaGlobal5::openQuery()
{
    try {
        Query.open();
    } catch (...) {
        DBGrid1->refresh();
        throw;
    }
    DBGrid1->refresh();
}

// A click in code runs the button's handler even when the button is disabled, and lets its
// errors and aborts travel on to whoever started the action.
void TF_PesquisaGlobal5::clickControl(QObject *control)
{
    const Binding *b = binding(control, QStringLiteral("OnClick"));
    if (!b || !b->notify)
        return;
    const NotifyEvent handler = b->notify;
    handler(control);
}

CaseRule TF_PesquisaGlobal5::caseRule() const
{
    if (RadioMaiuscula->isChecked())
        return CaseRule::Maiuscula;
    if (RadioMinuscula->isChecked())
        return CaseRule::Minuscula;
    return CaseRule::Identico;
}

void TF_PesquisaGlobal5::B_OKClick(QObject *)
{
    done(QDialog::Accepted);
}

void TF_PesquisaGlobal5::B_CancelaClick(QObject *)
{
    done(QDialog::Rejected);
}

void TF_PesquisaGlobal5::DBGrid1DblClick(QObject *)
{
    clickControl(B_OK);
}

void TF_PesquisaGlobal5::OK1Click(QObject *)
{
    clickControl(B_OK);
}

void TF_PesquisaGlobal5::Cancela1Click(QObject *)
{
    clickControl(B_Cancela);
}

void TF_PesquisaGlobal5::Pesquisar1Click(QObject *)
{
    clickControl(B_Localiza);
}

void TF_PesquisaGlobal5::Localizar1Click(QObject *)
{
    clickControl(B_Localiza);
    DBGrid1->setFocus();
}

void TF_PesquisaGlobal5::Word_SearchKeyDown(QObject *, int &Key, Qt::KeyboardModifiers)
{
    if (Key == Qt::Key_Return || Key == Qt::Key_Enter)
        clickControl(B_Localiza);
}

void TF_PesquisaGlobal5::Word_SearchChange(QObject *)
{
    B_Localiza->setEnabled(!Word_Search->text().isEmpty());
}

void TF_PesquisaGlobal5::B_LocalizaClick(QObject *)
{
    {
        const base::WaitCursor wait;
        setWhereLine(Query.sql(), whereLine(ComboBox1->currentText(), ComboBox2->currentText(),
                                            Word_Search->text(), caseRule()));
        openQuery();
    }
    if (DataSource1->rowCount() == 0)
        return;
    // Stops reading at the second row: one row is the answer, more leave the choice to the user.
    if (DataSource1->fetchTo(2)) {
        DBGrid1->setCurrentIndex(DataSource1->index(0, 0));
        forms::Abort();
    }
    clickControl(B_OK);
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
        if (field.fieldName().toUpper() == u"ROWID")
            field.setVisible(false);
    }
}

void TF_PesquisaGlobal5::FormShow(QObject *)
{
    if (Tag == 1) {
        Word_Search->setFocus();
        Word_Search->selectAll();
    } else {
        DBGrid1->setFocus();
    }
}

bool TF_PesquisaGlobal5::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        auto *widget = qobject_cast<QWidget *>(watched);
        if (widget && widget->window() == this) {
            const auto *key = static_cast<QKeyEvent *>(event);
            if (popupShortCut(widget, key->key(), key->modifiers()))
                return true;
        }
    }
    return TForm::eventFilter(watched, event);
}

// The menus' shortcuts, looked up from the control that got the key outwards to the form; an
// enabled item with that shortcut is clicked and the key goes no further.
bool TF_PesquisaGlobal5::popupShortCut(QWidget *target, int key, Qt::KeyboardModifiers modifiers)
{
    if (key == Qt::Key_Enter)
        key = Qt::Key_Return;
    const QKeySequence pressed(QKeyCombination(modifiers & ~Qt::KeypadModifier, Qt::Key(key)));
    for (QWidget *w = target; w; w = w == this ? nullptr : w->parentWidget()) {
        QMenu *menu = m_popupMenus.value(w);
        if (!menu)
            continue;
        const QList<QAction *> items = menu->actions();
        for (QAction *item : items) {
            if (!item->isSeparator() && item->isEnabled() && item->shortcut() == pressed) {
                item->trigger();
                return true;
            }
        }
    }
    return false;
}

} // namespace search
