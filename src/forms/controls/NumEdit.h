#pragma once

#include "NumEditCore.h"

#include <QLineEdit>
#include <functional>

namespace forms {

// Single-line edit for a number with a fixed count of decimals. The text is the only store of
// the value. While typing, a keystroke filter keeps the text a number; while the control does not
// have the focus it draws the value with thousands separators (the text itself never holds them).
// Leaving it with a value outside MinValue..MaxValue keeps the focus here.
//
// Events of the control, for a form to bind (keys are seen through an event filter):
// - entered(): the focus came in from elsewhere and the text has been rewritten from the value;
//   taking the focus back after a failed range check or from another window is no new entry;
// - exited(): the focus left and the range check passed; never emitted while it fails, so a
//   form binds its exit handler here and not to focus-out or QLineEdit::editingFinished;
// - outOfRange(): the range check failed; without a receiver the control beeps instead.
class TNumEdit : public QLineEdit
{
    Q_OBJECT
    Q_PROPERTY(Qt::Alignment Alignment READ alignment WRITE setAlignment)
    Q_PROPERTY(int Decimals READ decimals WRITE setDecimals)
    Q_PROPERTY(double MaxValue READ maxValue WRITE setMaxValue)
    Q_PROPERTY(double MinValue READ minValue WRITE setMinValue)
    Q_PROPERTY(bool ShowSeparator READ showSeparator WRITE setShowSeparator)
    Q_PROPERTY(double Value READ value WRITE setValue STORED false)

public:
    explicit TNumEdit(QWidget *parent = nullptr);

    // Hides QLineEdit's to select all text after a change while focused.
    void setAlignment(Qt::Alignment alignment);
    int decimals() const { return m_core.decimals(); }
    void setDecimals(int decimals);
    double maxValue() const { return m_core.maxValue(); }
    void setMaxValue(double value) { m_core.setMaxValue(value); }
    double minValue() const { return m_core.minValue(); }
    void setMinValue(double value) { m_core.setMinValue(value); }
    bool showSeparator() const { return m_showSeparator; }
    void setShowSeparator(bool show);
    double value() const;
    void setValue(double value);

    // What the control draws while it does not have the focus.
    QString paintedText() const;

    // Every refusal sounds through this; an empty handler restores QApplication::beep().
    // Returns the handler it replaced, so tests can count beeps and put the old one back.
    static std::function<void()> setBeepHandler(std::function<void()> handler);

signals:
    void entered();
    void exited();
    void outOfRange();

protected:
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    bool focusNextPrevChild(bool next) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    EditState editState() const;
    void applyEditState(const EditState &before, const EditState &after);
    QRect textArea() const;
    bool fitsWidth(const QString &text) const;
    bool mayLeave() const;
    void reportOutOfRange(bool takeFocusBack);

    NumEditCore m_core;
    bool m_showSeparator = true;
    bool m_entered = false;          // between a real focus-in and the completed leave
    bool m_refocusing = false;       // taking the focus back after a failed range check
    bool m_reportingRange = false;   // inside the out-of-range handling
    bool m_selectAllOnPress = false; // the focus came with a mouse press
};

} // namespace forms
