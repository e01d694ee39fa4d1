/*
 * Builds a window that closes through a single button, adding a popup menu and key handling to the
 * toolbar window of TF_Global_Form5. The constructor makes the controls first and then binds named
 * handlers to the form, the button and the menu action. The menu action does not close the window
 * itself but clicks B_Sair, so both ways out end in the same handler.
 */
#include "C_Form5.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>

namespace forms {

TF_Single_Form5::TF_Single_Form5(QWidget *owner) : TF_Global_Form5(owner)
{
    setObjectName(QStringLiteral("F_Single_Form5"));
    // The base constructor has already fixed the size. This lifts the limits and keeps the
    // dimensions it set.
    setSizeable(true);
    setWindowFlag(Qt::WindowMinimizeButtonHint, true);
    QPalette black = palette();
    black.setColor(QPalette::WindowText, Qt::black);
    setPalette(black);
    setKeyPreview(true);

    B_Sair = addToolButton(ToolBar1, QStringLiteral("B_Sair"), QStringLiteral("&Sair"),
                           QStringLiteral("Fechar a tela"), Glyph::Exit);

    PopupMenu3 = new QMenu(this);
    PopupMenu3->setObjectName(QStringLiteral("PopupMenu3"));
    Sair1 = PopupMenu3->addAction(QStringLiteral("&Sair"));
    Sair1->setObjectName(QStringLiteral("Sair1"));
    Sair1->setShortcut(QKeySequence(Qt::Key_Escape));
    // Shown in the menu; the form dispatches the key itself.
    Sair1->setShortcutContext(Qt::WidgetShortcut);
    setPopupMenu(this, PopupMenu3);

    bindEvent(this, Event::OnCreate, QStringLiteral("FormCreate"),
              [this](QObject *s) { FormCreate(s); });
    bindEvent(this, Event::OnShow, QStringLiteral("FormShow"), [this](QObject *s) { FormShow(s); });
    bindEvent(this, Event::OnDestroy, QStringLiteral("FormDestroy"),
              [this](QObject *s) { FormDestroy(s); });
    bindKeyEvent(
        this, Event::OnKeyPress, QStringLiteral("FormKeyPress"),
        [this](QObject *s, int &key, Qt::KeyboardModifiers shift) { FormKeyPress(s, key, shift); });
    bindEvent(B_Sair, Event::OnClick, QStringLiteral("B_SairClick"),
              [this](QObject *s) { B_SairClick(s); });
    bindEvent(Sair1, Event::OnClick, QStringLiteral("Sair1Click"),
              [this](QObject *s) { Sair1Click(s); });
}

// The screen repaints before the new form is built.
void TF_Single_Form5::FormCreate(QObject *)
{
    QCoreApplication::processEvents();
}

TF_Single_Form5::~TF_Single_Form5()
{
    // By now the destructor of a derived class has finished and its members are gone, so a handler
    // run from here must not use them.
    fireOnDestroy();
}

void TF_Single_Form5::FormShow(QObject *) {}

void TF_Single_Form5::FormDestroy(QObject *) {}

// A table grid keeps the Enter as well.
void TF_Single_Form5::FormKeyPress(QObject *, int &Key, Qt::KeyboardModifiers)
{
    enterNavigation(Key, true);
}

void TF_Single_Form5::B_SairClick(QObject *)
{
    close();
}

// Esc does whatever B_Sair is bound to in the descendant.
void TF_Single_Form5::Sair1Click(QObject *)
{
    // QAbstractButton::click() does nothing on a disabled button, so disabling B_Sair also
    // disables this action.
    B_Sair->click();
}

} // namespace forms
