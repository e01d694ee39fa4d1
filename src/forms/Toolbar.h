#pragma once

#include <QIcon>
#include <QPalette>
#include <QString>

class QFrame;
class QToolBar;
class QToolButton;
class QWidget;

namespace forms {

// The glyphs of the framework's toolbar buttons, drawn in code.
enum class Glyph { View, Print, Export, Exit, Search, First, Prior, Next, Last, Details, Chart };

QIcon glyphIcon(Glyph glyph);

// The white toolbar strip every framework window carries at its top: Panel_ToolBar holding the
// 5-pixel Panel_TopToolBar, ToolBar1 and the Bevel_Panel bottom line.
struct ToolbarStrip
{
    QWidget *panel = nullptr;
    QWidget *topStrip = nullptr;
    QToolBar *toolBar = nullptr;
    QFrame *bevel = nullptr;
};

inline constexpr int kToolbarHeight = 52;
// Toolbar height of the original layouts: descriptions give coordinates from the form's top
// with a toolbar this high.
inline constexpr int kDescribedToolbarHeight = 37;

// A control at its described place in the form's coordinates, below the taller toolbar.
void placeBelowToolbar(QWidget *control, int left, int top, int width, int height);
// The window size of a described client area (toolbar included).
QSize describedClientSize(int width, int height);

// Builds the strip as a child of form, spanning its width (keep it so with placeToolbar).
ToolbarStrip buildToolbar(QWidget *form);
void placeToolbar(const ToolbarStrip &strip, int formWidth);

// A flat framework button: bold navy caption under its glyph, hint shown as tool tip.
QToolButton *addToolButton(QToolBar *bar, const QString &objectName, const QString &caption,
                           const QString &hint, Glyph glyph);
// The same button, outside a tool bar; an invalid iconSize keeps the style's own.
QToolButton *frameworkButton(QWidget *parent, const QString &objectName, const QString &caption,
                             const QString &hint, const QIcon &icon, QSize size,
                             QSize iconSize = {});
// The framework's emphasis: bold text in navy, in the given colour role.
void setBoldNavy(QWidget *widget, QPalette::ColorRole role);
// A divider of the given width.
QWidget *addDivider(QToolBar *bar, const QString &objectName, int width);

} // namespace forms

namespace forms {
// A widget inside a tool bar is shown or hidden through its tool bar action.
void setToolButtonVisible(QToolButton *button, bool visible);
} // namespace forms
