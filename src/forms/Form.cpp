#include "Form.h"

#include "AppExceptions.h"
#include "DataGrid.h"
#include "Dialogs.h"
#include "TableGrid.h"
#include "controls/NumEdit.h"
#include "controls/RadioGroup.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <stdexcept>

namespace forms {

namespace {
// Controls that validate on leaving (the numeric edit) announce a completed enter and exit.
bool announcesFocus(const QObject *control)
{
    return qobject_cast<const TNumEdit *>(control) != nullptr;
}

// Composite controls (the radio group) announce their own click.
bool announcesClick(const QObject *control)
{
    return qobject_cast<const RadioGroup *>(control) != nullptr;
}
} // namespace

TForm::TForm(QWidget *owner) : QDialog(owner)
{
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setWindowFlag(Qt::WindowMinMaxButtonsHint, true);
}

TForm::~TForm()
{
    fireOnDestroy();
}

void TForm::fireOnDestroy()
{
    if (const Binding *b = binding(this, Event::OnDestroy); b && b->notify) {
        const NotifyEvent handler = b->notify;
        unbindEvent(this, Event::OnDestroy);
        runGuarded([&] { handler(this); });
    }
}

void TForm::bindEvent(QObject *control, Event event, const QString &handlerName,
                      NotifyEvent handler)
{
    connectSource(control, event);
    m_bindings[control][event] = Binding{handlerName, std::move(handler), {}};
}

void TForm::bindKeyEvent(QObject *control, Event event, const QString &handlerName,
                         KeyEvent handler)
{
    connectSource(control, event);
    m_bindings[control][event] = Binding{handlerName, {}, std::move(handler)};
}

void TForm::unbindEvent(QObject *control, Event event)
{
    m_bindings[control].remove(event);
}

const TForm::Binding *TForm::binding(QObject *control, Event event) const
{
    const auto c = m_bindings.constFind(control);
    if (c == m_bindings.constEnd())
        return nullptr;
    const auto e = c->constFind(event);
    return e == c->constEnd() ? nullptr : &*e;
}

void TForm::fireEvent(QObject *control, Event event)
{
    // Copied: the handler may rebind or unbind its own event.
    const Binding *b = binding(control, event);
    if (!b || !b->notify)
        return;
    const NotifyEvent handler = b->notify;
    try {
        handler(control);
    } catch (...) {
        ++m_failedHandlers;
        handleException(std::current_exception());
    }
}

int TForm::fireKeyEvent(QObject *control, Event event, int key, Qt::KeyboardModifiers shift)
{
    const Binding *b = binding(control, event);
    if (!b || !b->key)
        return key;
    const KeyEvent handler = b->key;
    try {
        handler(control, key, shift);
    } catch (...) {
        ++m_failedHandlers;
        handleException(std::current_exception());
    }
    return key;
}

void TForm::setKeyPreview(bool on)
{
    if (on == m_keyPreview)
        return;
    m_keyPreview = on;
    if (on)
        watchDescendants();
}

// Key preview needs every key of the window; the filter is installed once per widget.
void TForm::watchDescendants()
{
    installEventFilter(this);
    for (QWidget *w : findChildren<QWidget *>())
        w->installEventFilter(this);
}

void TForm::create()
{
    if (m_created)
        return;
    m_created = true;
    fireEvent(this, Event::OnCreate);
}

int TForm::showModal()
{
    return execDialog(*this);
}

void TForm::clearActiveControl()
{
    QWidget *focused = focusWidget();
    if (!focused)
        return;
    const int failures = failedHandlers();
    focused->clearFocus();
    if (failedHandlers() != failures || focused->hasFocus())
        Abort();
}

void TForm::setPopupMenu(QWidget *control, QMenu *menu)
{
    m_popupMenus.insert(control, menu);
    // A scroll area reports the position in its viewport.
    auto *area = qobject_cast<QAbstractScrollArea *>(control);
    QWidget *origin = area ? area->viewport() : control;
    control->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(control, &QWidget::customContextMenuRequested, menu,
            [origin, menu](const QPoint &pos) { menu->popup(origin->mapToGlobal(pos)); });
    control->installEventFilter(this);
    for (QWidget *w : control->findChildren<QWidget *>())
        w->installEventFilter(this);
}

// The menus' shortcuts, looked up from the control that got the key outwards to the form; an
// enabled item with that shortcut is clicked and the key goes no further. The menus name the
// Enter key as people call it, Key_Enter, which the main keyboard's Return key presses too.
bool TForm::popupShortCut(QWidget *target, const QKeyEvent *event)
{
    if (m_popupMenus.isEmpty())
        return false;
    const int key = event->key() == Qt::Key_Return ? Qt::Key_Enter : event->key();
    const QKeySequence pressed(
        QKeyCombination(event->modifiers() & ~Qt::KeypadModifier, Qt::Key(key)));
    for (QWidget *w = target; w; w = w == this ? nullptr : w->parentWidget()) {
        const QMenu *menu = m_popupMenus.value(w);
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

void TForm::enterNavigation(int &key, bool tableGridKeepsEnter)
{
    if (key != '\r')
        return;
    QWidget *focused = QApplication::focusWidget();
    for (QWidget *w = focused; w && w != this; w = w->parentWidget()) {
        if (qobject_cast<TableGrid *>(w) && tableGridKeepsEnter)
            return;
    }
    if (auto *grid = qobject_cast<DataGrid *>(focused)) {
        QAbstractItemModel *model = grid->model();
        const QModelIndex current = grid->currentIndex();
        if (model && current.isValid()) {
            const int columns = model->columnCount(current.parent());
            const int next = current.column() >= columns - 1 ? 0 : current.column() + 1;
            grid->setCurrentIndex(model->index(current.row(), next, current.parent()));
        }
        return;
    }
    if (qobject_cast<QTextEdit *>(focused) || qobject_cast<QPlainTextEdit *>(focused))
        return;
    key = 0;
    focusNextChild();
}

// Connects the control's own signal (or this form's event filter) once per control and event;
// the dispatch then looks the binding up, so rebinding later needs no reconnection.
void TForm::connectSource(QObject *control, Event event)
{
    QSet<Event> &done = m_connected[control];
    if (done.contains(event))
        return;
    done.insert(event);
    if (control == this)
        return; // form events are raised by the form itself

    auto fire = [this, control, event] { fireEvent(control, event); };
    if (event == Event::OnClick) {
        if (auto *button = qobject_cast<QAbstractButton *>(control))
            connect(button, &QAbstractButton::clicked, this, fire);
        else if (auto *action = qobject_cast<QAction *>(control))
            connect(action, &QAction::triggered, this, fire);
        else if (auto *group = qobject_cast<RadioGroup *>(control))
            connect(group, &RadioGroup::clicked, this, fire);
        else
            control->installEventFilter(this);
    } else if (event == Event::OnDblClick) {
        if (auto *view = qobject_cast<QAbstractItemView *>(control))
            connect(view, &QAbstractItemView::doubleClicked, this, fire);
        else
            control->installEventFilter(this);
    } else if (event == Event::OnChange) {
        if (auto *edit = qobject_cast<QLineEdit *>(control))
            connect(edit, &QLineEdit::textChanged, this, fire);
        else if (auto *combo = qobject_cast<QComboBox *>(control))
            connect(combo, &QComboBox::currentIndexChanged, this, fire);
        else if (auto *button = qobject_cast<QAbstractButton *>(control))
            connect(button, &QAbstractButton::toggled, this, fire);
        else
            throw std::logic_error("OnChange is not available on this control");
    } else if (auto *edit = qobject_cast<TNumEdit *>(control); edit && event == Event::OnExit) {
        connect(edit, &TNumEdit::exited, this, fire);
    } else if (edit && event == Event::OnEnter) {
        // Announced once the edit's own focus handling is done.
        connect(edit, &TNumEdit::entered, this, fire);
    } else {
        control->installEventFilter(this);
    }
}

bool TForm::handleKey(QObject *target, QKeyEvent *event)
{
    const Qt::KeyboardModifiers shift = event->modifiers();
    int key = event->key();
    if (m_keyPreview && target != this)
        key = fireKeyEvent(this, Event::OnKeyDown, key, shift);
    if (key != 0)
        key = fireKeyEvent(target, Event::OnKeyDown, key, shift);
    if (key == 0)
        return true;
    const QString text = event->text();
    if (text.isEmpty())
        return false;
    int ch = text.at(0).unicode();
    if (m_keyPreview && target != this)
        ch = fireKeyEvent(this, Event::OnKeyPress, ch, shift);
    if (ch != 0)
        ch = fireKeyEvent(target, Event::OnKeyPress, ch, shift);
    return ch == 0;
}

bool TForm::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::KeyPress: {
        auto *widget = qobject_cast<QWidget *>(watched);
        const bool mine = widget && widget->window() == this;
        if (!mine)
            break;
        // The menus' shortcuts count from whichever control gets the key.
        if (popupShortCut(widget, static_cast<QKeyEvent *>(event)))
            return true;
        // A key the focus widget ignores travels up to its parents, the form included; handle
        // it only once, at the focus widget (at the form when nothing inside has the focus).
        const QWidget *focus = QApplication::focusWidget();
        if (watched != focus && (watched != this || (focus && focus->window() == this)))
            break;
        if (!m_keyPreview && !m_bindings.contains(watched))
            break;
        return handleKey(watched, static_cast<QKeyEvent *>(event));
    }
    case QEvent::FocusIn:
        if (m_bindings.contains(watched)) {
            m_entered.insert(watched);
            if (!announcesFocus(watched))
                fireEvent(watched, Event::OnEnter);
        }
        break;
    case QEvent::FocusOut: {
        const auto reason = static_cast<QFocusEvent *>(event)->reason();
        // Leaving the window or opening a popup is not leaving the control.
        // A control that never got the focus (a numeric edit refused to let it go) has not
        // been entered, so it is not left either.
        if (m_bindings.contains(watched) && reason != Qt::ActiveWindowFocusReason &&
            reason != Qt::PopupFocusReason && m_entered.remove(watched) && !announcesFocus(watched))
            fireEvent(watched, Event::OnExit);
        break;
    }
    case QEvent::MouseButtonRelease:
        if (binding(watched, Event::OnClick) && !qobject_cast<QAbstractButton *>(watched) &&
            !announcesClick(watched))
            fireEvent(watched, Event::OnClick);
        break;
    case QEvent::MouseButtonDblClick:
        if (binding(watched, Event::OnDblClick) && !qobject_cast<QAbstractItemView *>(watched))
            fireEvent(watched, Event::OnDblClick);
        break;
    default:
        break;
    }
    return QDialog::eventFilter(watched, event);
}

void TForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (m_keyPreview || !m_popupMenus.isEmpty())
        watchDescendants();
    if (!event->spontaneous())
        fireEvent(this, Event::OnShow);
}

void TForm::closeEvent(QCloseEvent *event)
{
    fireEvent(this, Event::OnClose);
    QDialog::closeEvent(event);
}

} // namespace forms
