#pragma once

#include "Form.h"
#include "Toolbar.h"

#include <memory>

class QPrinter;
class QPrintDialog;
class QToolButton;

namespace base {
class WindowTranslation;
}

namespace report {
class Report;
}

namespace forms {

// Base of every report parameter window: toolbar with Visualiza / Imprime / Sair, the guard
// that keeps a report command from running twice at once, and the Enter rule.
class TF_Print_Form5 : public TForm
{
    Q_OBJECT
public:
    explicit TF_Print_Form5(QWidget *owner = nullptr);
    ~TF_Print_Form5() override;

    // Shows a report in the preview window, modally; the window is released afterwards.
    void Preview(QObject *Sender, report::Report &Report);

    bool botaoClicado() const { return BotaoClicado; }

    QToolButton *B_Visualiza = nullptr;
    QToolButton *B_Imprime = nullptr;
    QToolButton *B_Exportar = nullptr;
    QToolButton *B_Sair = nullptr;
    QWidget *ToolButton1 = nullptr;
    QPrintDialog *PrintDialog1 = nullptr;
    base::WindowTranslation *siLang_F_Print_Form5 = nullptr;

    // Descendants place their controls in the form's coordinates, below the toolbar.
    void place(QWidget *control, int left, int top, int width, int height);
    // Sets the client area size in the form's coordinates (toolbar included).
    void setClientSize(int width, int height);

    // Published handlers.
    void FormCreate(QObject *Sender);
    void FormShow(QObject *Sender);
    void FormKeyPress(QObject *Sender, int &Key, Qt::KeyboardModifiers Shift);
    void B_VisualizaClick(QObject *Sender);
    void B_ImprimeClick(QObject *Sender);
    void B_SairClick(QObject *Sender);
    void ToolButton6Click(QObject *Sender);
    void B_ConfiguraClick(QObject *Sender);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void ExecutaVisualiza(QObject *Sender);
    void ExecutaImprime(QObject *Sender);
    void executaGuardado(const Binding &evento, QObject *Sender);

    bool BotaoClicado = false;
    Binding EventoVisualizaFilho;
    Binding EventoImprimeFilho;
    ToolbarStrip m_toolbar;
    std::unique_ptr<QPrinter> m_printer;
};

} // namespace forms
