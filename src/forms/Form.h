#pragma once

#include <QDialog>
#include <QHash>
#include <QSet>
#include <functional>

class QMenu;

namespace forms {

// The platform form class. A window class describes its controls, their properties and the
// bindings of their events to its published methods in its constructor; a descendant's
// constructor adds or changes only what it adds. create() then completes the form (OnCreate),
// so a base class's creation handler sees every binding its descendants made.
class TForm : public QDialog
{
    Q_OBJECT
public:
    using NotifyEvent = std::function<void(QObject *sender)>;
    // key: for OnKeyDown a Qt::Key code, for OnKeyPress the character; set it to 0 to swallow it.
    using KeyEvent = std::function<void(QObject *sender, int &key, Qt::KeyboardModifiers shift)>;

    // The events a form binds; OnCreate, OnShow, OnClose and OnDestroy belong to the form itself.
    enum class Event {
        OnClick,
        OnDblClick,
        OnChange,
        OnEnter,
        OnExit,
        OnKeyDown,
        OnKeyPress,
        OnCreate,
        OnShow,
        OnClose,
        OnDestroy,
    };

    struct Binding
    {
        QString handlerName;
        NotifyEvent notify;
        KeyEvent key;
    };

    explicit TForm(QWidget *owner = nullptr);
    ~TForm() override;

    // Binding again replaces the handler; key handlers go to OnKeyDown and OnKeyPress.
    void bindEvent(QObject *control, Event event, const QString &handlerName, NotifyEvent handler);
    void bindKeyEvent(QObject *control, Event event, const QString &handlerName, KeyEvent handler);
    void unbindEvent(QObject *control, Event event);
    // The current binding, or nullptr.
    const Binding *binding(QObject *control, Event event) const;

    // Raises an event as the control would, through the application's exception hook.
    void fireEvent(QObject *control, Event event);
    // Returns the key as left by the handlers (0 when swallowed).
    int fireKeyEvent(QObject *control, Event event, int key, Qt::KeyboardModifiers shift);

    // With key preview the form's own OnKeyDown / OnKeyPress see every key before the control.
    bool keyPreview() const { return m_keyPreview; }
    void setKeyPreview(bool on);

    template <class T = QObject> T *control(const QString &name) const
    {
        return findChild<T *>(name);
    }

    // Completes creation once the whole class chain is described: runs OnCreate.
    void create();
    bool created() const { return m_created; }

    // How many bound handlers of this form ended in an error so far (the error was reported).
    int failedHandlers() const { return m_failedHandlers; }

    // Shows the form modally through the dialog seam.
    int showModal();

    // As setting the active control to none: the focused control loses the focus and runs its
    // exit handling. When that fails (its message has been shown) or the control keeps the
    // focus, the user's action ends here with the silent abort.
    void clearActiveControl();

    // The context menu of a control, or of the form itself. Its items' shortcuts work while the
    // focus is in that control or inside it, the innermost menu first, before any key handler.
    void setPopupMenu(QWidget *control, QMenu *menu);
    QMenu *popupMenu(QWidget *control) const { return m_popupMenus.value(control); }

protected:
    // Runs OnDestroy once. A form whose destruction handler is a member of its own class calls
    // this from its destructor, while that class is still alive; TForm's destructor is too late.
    void fireOnDestroy();

    // The framework's Enter rule, for a form's key handler: Enter moves to the next control in
    // tab order and is consumed, except in a memo, which keeps it, and in a data grid, whose
    // selected column moves one to the right (from the last to the first) and which gets the
    // Enter as well. A table grid keeps it only when the form says so.
    void enterNavigation(int &key, bool tableGridKeepsEnter);

    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void connectSource(QObject *control, Event event);
    void watchDescendants();
    bool handleKey(QObject *target, QKeyEvent *event);
    bool popupShortCut(QWidget *target, const QKeyEvent *event);

    QHash<QObject *, QHash<Event, Binding>> m_bindings;
    QHash<QObject *, QSet<Event>> m_connected;
    QSet<QObject *> m_entered; // bound controls that got the focus and have not lost it
    QHash<QWidget *, QMenu *> m_popupMenus;
    bool m_keyPreview = false;
    bool m_created = false;
    int m_failedHandlers = 0;
};

// Builds a form of class T and completes its creation.
template <class T, class... Args> T *createForm(Args &&...args)
{
    auto *form = new T(std::forward<Args>(args)...);
    form->create();
    return form;
}

} // namespace forms
