/*
 * Lays out a window with a toolbar strip on top and switches it between a fixed and a resizable
 * frame. The constructor builds the strip, and each resize event fits it to the new width.
 */
#include "C_Global_Form5.h"

#include <QFrame>
#include <QResizeEvent>
#include <QToolBar>

namespace forms {

TF_Global_Form5::TF_Global_Form5(QWidget *owner) : TForm(owner)
{
    setObjectName(QStringLiteral("F_Global_Form5"));
    setWindowTitle(QStringLiteral("<Inserir um Título>"));
    setWindowFlag(Qt::WindowMinMaxButtonsHint, false);
    setFont(QFont(QStringLiteral("MS Sans Serif"), 8));

    m_toolbar = buildToolbar(this);
    Panel_ToolBar = m_toolbar.panel;
    Panel_TopToolBar = m_toolbar.topStrip;
    ToolBar1 = m_toolbar.toolBar;
    Bevel_Panel = m_toolbar.bevel;
    Panel_Separator_1 = addDivider(ToolBar1, QStringLiteral("Panel_Separator_1"), 1);

    // m_sizeable is still false here, so this size is fixed until setSizeable(true) is called.
    setClientSize(398, 210);
}

void TF_Global_Form5::place(QWidget *control, int left, int top, int width, int height)
{
    placeBelowToolbar(control, left, top, width, height);
}

void TF_Global_Form5::setClientSize(int width, int height)
{
    const QSize size = describedClientSize(width, height);
    if (m_sizeable)
        resize(size);
    else
        setFixedSize(size);
}

void TF_Global_Form5::setSizeable(bool on)
{
    if (on == m_sizeable)
        return;
    m_sizeable = on;
    // Read before the limits change, so that switching modes keeps the present dimensions.
    const QSize size = this->size();
    if (on) {
        setMinimumSize(0, 0);
        setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        resize(size);
    } else {
        setFixedSize(size);
    }
}

QRect TF_Global_Form5::clientRect() const
{
    // A window lower than the toolbar gives a height of 0, not a negative one.
    return QRect(0, kToolbarHeight, width(), qMax(0, height() - kToolbarHeight));
}

void TF_Global_Form5::resizeEvent(QResizeEvent *event)
{
    TForm::resizeEvent(event);
    placeToolbar(m_toolbar, width());
}

} // namespace forms
