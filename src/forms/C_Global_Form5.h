#pragma once

#include "Form.h"
#include "Toolbar.h"

namespace forms {

// The ordinary window of the framework: only the white toolbar strip at its top.
class TF_Global_Form5 : public TForm
{
    Q_OBJECT
public:
    explicit TF_Global_Form5(QWidget *owner = nullptr);

    QWidget *Panel_ToolBar = nullptr;
    QWidget *Panel_TopToolBar = nullptr;
    QToolBar *ToolBar1 = nullptr;
    QFrame *Bevel_Panel = nullptr;
    QWidget *Panel_Separator_1 = nullptr;

    // Descendants place their controls in the form's described coordinates, below the toolbar.
    void place(QWidget *control, int left, int top, int width, int height);
    // The described client area (toolbar included); a fixed size unless the form is sizeable.
    void setClientSize(int width, int height);

    bool sizeable() const { return m_sizeable; }
    void setSizeable(bool on);

    // The area below the toolbar, for a control that fills the rest of the window.
    QRect clientRect() const;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    ToolbarStrip m_toolbar;
    bool m_sizeable = false;
};

} // namespace forms
