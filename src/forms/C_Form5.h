#pragma once

#include "C_Global_Form5.h"

class QAction;
class QMenu;
class QToolButton;

namespace forms {

// The single window of the framework: the toolbar with B_Sair, Esc clicking B_Sair through the
// form's menu, and Enter moving to the next field.
class TF_Single_Form5 : public TF_Global_Form5
{
    Q_OBJECT
public:
    explicit TF_Single_Form5(QWidget *owner = nullptr);
    ~TF_Single_Form5() override;

    QToolButton *B_Sair = nullptr;
    QMenu *PopupMenu3 = nullptr;
    QAction *Sair1 = nullptr;

    // Published handlers. A descendant that binds its own create, show or destroy handler
    // calls these first.
    void FormCreate(QObject *Sender);
    void FormShow(QObject *Sender);
    void FormDestroy(QObject *Sender);
    void FormKeyPress(QObject *Sender, int &Key, Qt::KeyboardModifiers Shift);
    void B_SairClick(QObject *Sender);
    void Sair1Click(QObject *Sender);
};

} // namespace forms
