#pragma once

#include <QChar>
#include <QString>

namespace forms {

// Characters as the keystroke filter sees them: the printable ones plus the control characters
// that a keyboard sends for Backspace and the clipboard shortcuts.
namespace numkey {
inline constexpr char16_t CtrlC = 0x03;
inline constexpr char16_t Backspace = 0x08;
inline constexpr char16_t Enter = 0x0d;
inline constexpr char16_t CtrlV = 0x16;
inline constexpr char16_t CtrlX = 0x18;
} // namespace numkey

// The text of a numeric edit with its selection. Without a selection selStart is the caret.
struct EditState
{
    QString text;
    int selStart = 0;
    int selLength = 0;

    // An empty text counts as wholly selected.
    bool allSelected() const { return selLength == text.size(); }
    bool operator==(const EditState &) const = default;
};

// Number text written with exactly `decimals` digits after the point, rounded half away from
// zero on the shortest decimal form of the value, so 2.675 gives 2,68 as a user expects. A group
// separator, when given, is put between the thousands. A value that rounds to zero has no sign.
QString fixedText(double value, int decimals, QChar decimalSeparator,
                  QChar groupSeparator = QChar());

// The keystroke logic of the numeric edit, free of any widget so it can be checked in tables.
// The text is the only store of the value; this class holds the settings that interpret it.
// Separators come from the plug-in's number settings at each call.
class NumEditCore
{
public:
    int decimals() const { return m_decimals; }
    void setDecimals(int decimals); // clamped to 0..255
    double minValue() const { return m_minValue; }
    void setMinValue(double value) { m_minValue = value; }
    double maxValue() const { return m_maxValue; }
    void setMaxValue(double value) { m_maxValue = value; }

    static QChar decimalSeparator();

    // Keeps the digits and the first decimal separator and ignores everything else, so any
    // pasted text reads as some number; a leading '-' makes it negative.
    static double textToValue(const QString &text);
    // The text that a write of the value puts into the edit: fixed point, no group separators.
    QString valueToText(double value) const;
    // What the edit shows while it does not have the focus.
    QString displayText(const QString &text, bool withThousands) const;
    // Both bounds zero means no range check.
    bool inRange(double value) const;

    // Runs the four steps of a typed character. They may rewrite the text and move the caret;
    // the result is the character still to be typed, or a null one when it was refused or
    // consumed. `beep` is set when a refusal should be heard.
    QChar filterKeystroke(EditState &state, QChar key, bool &beep) const;

    // The edit's own handling of a character that passed the steps: typing replaces the
    // selection, Backspace deletes, Ctrl+C/X/V go through `clipboard`. The pasted text is not
    // filtered. Inserted text is cut to keep the text within maxLength.
    static void typeKey(EditState &state, QChar key, QString &clipboard, int maxLength);

private:
    QChar filterKey(const EditState &state, QChar key, bool &beep) const;
    QChar toggleSign(EditState &state, QChar key) const;
    QChar handleDecimalSeparator(EditState &state, QChar key) const;
    QChar limitDecimals(EditState &state, QChar key, bool &beep) const;

    int m_decimals = 2;
    double m_minValue = 0;
    double m_maxValue = 0;
};

} // namespace forms
