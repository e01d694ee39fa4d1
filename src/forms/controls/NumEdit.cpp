#include "NumEdit.h"

#include <QApplication>
#include <QClipboard>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMetaMethod>
#include <QMouseEvent>
#include <QPainter>
#include <QScopedValueRollback>
#include <QStyle>
#include <QStyleOptionFrame>
#include <utility>

namespace forms {

namespace {

std::function<void()> &beepHandler()
{
    static std::function<void()> handler;
    return handler;
}

void beep()
{
    if (beepHandler())
        beepHandler()();
    else
        QApplication::beep();
}

// The character a key types, as the keystroke filter expects it: Backspace and Ctrl+letter give
// their control characters; a key that types nothing (arrows, Delete, Esc, Tab) gives a null one
// and keeps the line edit's own handling.
QChar typedCharacter(const QKeyEvent *event)
{
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    const bool control = (modifiers & Qt::ControlModifier) && !(modifiers & Qt::AltModifier);
    const int key = event->key();
    if (key == Qt::Key_Backspace)
        return QChar(control ? char16_t(0x7f) : numkey::Backspace);
    if (key == Qt::Key_Return || key == Qt::Key_Enter)
        return QChar(numkey::Enter);
    if (control) {
        if (key >= Qt::Key_A && key <= Qt::Key_Z)
            return QChar(char16_t(key - Qt::Key_A + 1));
        return QChar();
    }
    const QString text = event->text();
    if (text.isEmpty() || !text.front().isPrint())
        return QChar();
    return text.front();
}

} // namespace

TNumEdit::TNumEdit(QWidget *parent) : QLineEdit(parent)
{
    QLineEdit::setAlignment(Qt::AlignRight | Qt::AlignVCenter);
}

std::function<void()> TNumEdit::setBeepHandler(std::function<void()> handler)
{
    return std::exchange(beepHandler(), std::move(handler));
}

void TNumEdit::setAlignment(Qt::Alignment alignment)
{
    if (alignment == this->alignment())
        return;
    QLineEdit::setAlignment(alignment);
    if (hasFocus())
        selectAll();
}

void TNumEdit::setDecimals(int decimals)
{
    const double current = value();
    m_core.setDecimals(decimals);
    setValue(current);
}

void TNumEdit::setShowSeparator(bool show)
{
    if (show == m_showSeparator)
        return;
    m_showSeparator = show;
    update();
}

double TNumEdit::value() const
{
    return NumEditCore::textToValue(text());
}

void TNumEdit::setValue(double value)
{
    setText(m_core.valueToText(value));
    if (hasFocus())
        selectAll();
    update();
}

QString TNumEdit::paintedText() const
{
    return m_core.displayText(text(), m_showSeparator);
}

EditState TNumEdit::editState() const
{
    if (hasSelectedText())
        return {text(), selectionStart(), selectionLength()};
    return {text(), cursorPosition(), 0};
}

void TNumEdit::applyEditState(const EditState &before, const EditState &after)
{
    if (after == before)
        return;
    if (after.text != before.text) {
        setText(after.text);
        emit textEdited(after.text);
    }
    if (after.selLength > 0)
        setSelection(after.selStart, after.selLength);
    else
        setCursorPosition(after.selStart);
}

void TNumEdit::keyPressEvent(QKeyEvent *event)
{
    // A read-only control keeps the line edit's handling (moving, selecting, copying): the
    // filter's own rewrites of the text would change it.
    const QChar typed = isReadOnly() ? QChar() : typedCharacter(event);
    if (typed.isNull()) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    event->accept();

    const EditState before = editState();
    EditState state = before;
    bool refused = false;
    const QChar key = m_core.filterKeystroke(state, typed, refused);
    if (!key.isNull()) {
        QClipboard *clipboard = QGuiApplication::clipboard();
        const QString clipboardBefore = clipboard->text();
        QString clipboardText = clipboardBefore;
        EditState typedState = state;
        NumEditCore::typeKey(typedState, key, clipboardText, maxLength());
        // The text may not grow beyond what the control shows.
        if (typedState.text.size() > state.text.size() && !fitsWidth(typedState.text)) {
            refused = true;
        } else {
            state = typedState;
            if (clipboardText != clipboardBefore)
                clipboard->setText(clipboardText);
        }
    }
    applyEditState(before, state);
    if (refused)
        beep();
}

void TNumEdit::focusInEvent(QFocusEvent *event)
{
    const Qt::FocusReason reason = event->reason();
    // Coming back from another window or a popup, or taking the focus back after a failed
    // range check, is no new visit.
    const bool returning =
        m_refocusing ||
        (m_entered && (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason));
    if (!returning) {
        m_entered = true;
        m_selectAllOnPress = reason == Qt::MouseFocusReason;
        setValue(value());
    }
    QLineEdit::focusInEvent(event);
    if (returning)
        return;
    emit entered();
    selectAll();
}

bool TNumEdit::mayLeave() const
{
    // A hidden control cannot be corrected, and a handler that moves the focus away from
    // the failed control has the last word.
    return m_reportingRange || !isVisible() || m_core.inRange(value());
}

void TNumEdit::reportOutOfRange(bool takeFocusBack)
{
    const QScopedValueRollback reporting(m_reportingRange, true);
    if (takeFocusBack) {
        const QScopedValueRollback refocusing(m_refocusing, true);
        setFocus(Qt::OtherFocusReason);
    }
    selectAll();
    if (isSignalConnected(QMetaMethod::fromSignal(&TNumEdit::outOfRange)))
        emit outOfRange();
    else
        beep();
}

bool TNumEdit::focusNextPrevChild(bool next)
{
    // Tab is stopped here, before the focus moves, so no other control sees it come and go.
    if (m_entered && hasFocus() && !mayLeave()) {
        reportOutOfRange(false);
        return true;
    }
    return QLineEdit::focusNextPrevChild(next);
}

void TNumEdit::focusOutEvent(QFocusEvent *event)
{
    const Qt::FocusReason reason = event->reason();
    m_selectAllOnPress = false;
    // Another window or a popup taking the focus is no leave; neither is a focus-out that
    // follows no focus-in (another control took its focus back before this one got it).
    if (!m_entered || reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason) {
        QLineEdit::focusOutEvent(event);
        return;
    }
    if (!mayLeave()) {
        // The focus has already moved (a click or a focus change in code); take it back. The
        // control that was to receive it gets a focus-out without a focus-in.
        QLineEdit::focusOutEvent(event);
        reportOutOfRange(true);
        return;
    }
    const bool withheld = m_reportingRange;
    m_entered = false;
    QLineEdit::focusOutEvent(event);
    update();
    if (!withheld)
        emit exited();
}

void TNumEdit::mousePressEvent(QMouseEvent *event)
{
    const bool selectAllAfter =
        std::exchange(m_selectAllOnPress, false) && event->button() == Qt::LeftButton;
    QLineEdit::mousePressEvent(event);
    if (selectAllAfter)
        selectAll();
}

QRect TNumEdit::textArea() const
{
    QStyleOptionFrame panel;
    initStyleOption(&panel);
    const QRect contents = style()->subElementRect(QStyle::SE_LineEditContents, &panel, this);
    // The line edit keeps two pixels beside its text and one above and below.
    return contents.marginsRemoved(textMargins()).adjusted(2, 1, -2, -1);
}

bool TNumEdit::fitsWidth(const QString &text) const
{
    // One pixel more for the caret.
    return fontMetrics().horizontalAdvance(text) + 1 <= textArea().width();
}

void TNumEdit::paintEvent(QPaintEvent *event)
{
    if (hasFocus()) {
        QLineEdit::paintEvent(event);
        return;
    }
    QPainter painter(this);
    QStyleOptionFrame panel;
    initStyleOption(&panel);
    style()->drawPrimitive(QStyle::PE_PanelLineEdit, &panel, &painter, this);

    const QRect area = textArea();
    painter.setClipRect(area);
    painter.setFont(font());
    painter.setPen(palette().color(QPalette::Text)); // the disabled group greys it
    painter.drawText(area, int(QStyle::visualAlignment(layoutDirection(), alignment())),
                     paintedText());
}

} // namespace forms
