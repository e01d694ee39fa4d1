#include "C_Print_Form5.h"

#include "AppExceptions.h"
#include "Dialogs.h"
#include "U_Preview.h"
#include "base/LanguageDispatch.h"

#include <QApplication>
#include <QPrintDialog>
#include <QPrinter>
#include <QToolBar>
#include <QToolButton>

namespace forms {

TF_Print_Form5::TF_Print_Form5(QWidget *owner)
    : TForm(owner), m_printer(std::make_unique<QPrinter>())
{
    setObjectName(QStringLiteral("F_Print_Form5"));
    setWindowTitle(QStringLiteral("Relatorio"));
    setWindowFlag(Qt::WindowMinMaxButtonsHint, false);
    setFont(QFont(QStringLiteral("MS Sans Serif"), 8));
    setKeyPreview(true);

    m_toolbar = buildToolbar(this);
    QToolBar *bar = m_toolbar.toolBar;
    B_Visualiza = addToolButton(bar, QStringLiteral("B_Visualiza"), QStringLiteral("&Visualiza"),
                                QStringLiteral("Exibir o relatório em vídeo"), Glyph::View);
    B_Imprime = addToolButton(bar, QStringLiteral("B_Imprime"), QStringLiteral("&Imprime"),
                              QStringLiteral("Imprimir o relatório"), Glyph::Print);
    B_Exportar = addToolButton(bar, QStringLiteral("B_Exportar"), QStringLiteral("E&xportar"),
                               QStringLiteral("Exportar"), Glyph::Export);
    setToolButtonVisible(B_Exportar, false);
    B_Sair = addToolButton(bar, QStringLiteral("B_Sair"), QStringLiteral("&Sair"),
                           QStringLiteral("Fechar a janela"), Glyph::Exit);
    ToolButton1 = addDivider(bar, QStringLiteral("ToolButton1"), 8);

    PrintDialog1 = new QPrintDialog(m_printer.get(), this);
    PrintDialog1->setObjectName(QStringLiteral("PrintDialog1"));
    PrintDialog1->setOption(QAbstractPrintDialog::PrintPageRange, true);

    setClientSize(481, 199);

    // Captions and hints follow the language of the shared data module's dispatcher.
    siLang_F_Print_Form5 = new base::WindowTranslation(this, base::mainLanguageDispatcher());
    siLang_F_Print_Form5->setObjectName(QStringLiteral("siLang_F_Print_Form5"));
    siLang_F_Print_Form5->addCaption(
        this, {QStringLiteral("Relatorio"), QStringLiteral("Reporte"), QStringLiteral("Report")});
    siLang_F_Print_Form5->addCaption(
        B_Visualiza,
        {QStringLiteral("&Visualiza"), QStringLiteral("&Ver"), QStringLiteral("&View")});
    siLang_F_Print_Form5->addCaption(
        B_Imprime,
        {QStringLiteral("&Imprime"), QStringLiteral("&Imprime"), QStringLiteral("&Print")});
    siLang_F_Print_Form5->addCaption(
        B_Sair, {QStringLiteral("&Sair"), QStringLiteral("&Salir"), QStringLiteral("E&xit")});
    siLang_F_Print_Form5->addHint(B_Visualiza, {QStringLiteral("Exibir o relatório em vídeo"),
                                                QStringLiteral("Vea el informe en video"),
                                                QStringLiteral("View the report on video")});
    siLang_F_Print_Form5->addHint(B_Imprime, {QStringLiteral("Imprimir o relatório"),
                                              QStringLiteral("Imprimir el informe"),
                                              QStringLiteral("Print the report")});
    siLang_F_Print_Form5->addHint(B_Sair, {QStringLiteral("Fechar a janela"),
                                           QStringLiteral("Cierre la ventana"),
                                           QStringLiteral("Close the window")});

    bindEvent(this, QStringLiteral("OnCreate"), QStringLiteral("FormCreate"),
              [this](QObject *s) { FormCreate(s); });
    bindEvent(this, QStringLiteral("OnShow"), QStringLiteral("FormShow"),
              [this](QObject *s) { FormShow(s); });
    bindKeyEvent(
        this, QStringLiteral("OnKeyPress"), QStringLiteral("FormKeyPress"),
        [this](QObject *s, int &key, Qt::KeyboardModifiers shift) { FormKeyPress(s, key, shift); });
    bindEvent(B_Visualiza, QStringLiteral("OnClick"), QStringLiteral("B_VisualizaClick"),
              [this](QObject *s) { B_VisualizaClick(s); });
    bindEvent(B_Imprime, QStringLiteral("OnClick"), QStringLiteral("B_ImprimeClick"),
              [this](QObject *s) { B_ImprimeClick(s); });
    bindEvent(B_Sair, QStringLiteral("OnClick"), QStringLiteral("B_SairClick"),
              [this](QObject *s) { B_SairClick(s); });
}

TF_Print_Form5::~TF_Print_Form5() = default;

void TF_Print_Form5::place(QWidget *control, int left, int top, int width, int height)
{
    placeBelowToolbar(control, left, top, width, height);
}

void TF_Print_Form5::setClientSize(int width, int height)
{
    setFixedSize(describedClientSize(width, height));
}

void TF_Print_Form5::resizeEvent(QResizeEvent *event)
{
    TForm::resizeEvent(event);
    placeToolbar(m_toolbar, width());
}

// Takes over the click handlers the description bound (the descendant's, else the empty ones of
// this class) and puts the guard in their place.
void TF_Print_Form5::FormCreate(QObject *)
{
    QCoreApplication::processEvents();
    if (const Binding *b = binding(B_Visualiza, QStringLiteral("OnClick")))
        EventoVisualizaFilho = *b;
    if (const Binding *b = binding(B_Imprime, QStringLiteral("OnClick")))
        EventoImprimeFilho = *b;
    bindEvent(B_Visualiza, QStringLiteral("OnClick"), QStringLiteral("ExecutaVisualiza"),
              [this](QObject *s) { ExecutaVisualiza(s); });
    bindEvent(B_Imprime, QStringLiteral("OnClick"), QStringLiteral("ExecutaImprime"),
              [this](QObject *s) { ExecutaImprime(s); });
    BotaoClicado = false;
}

void TF_Print_Form5::FormShow(QObject *) {}

void TF_Print_Form5::ExecutaVisualiza(QObject *Sender)
{
    executaGuardado(EventoVisualizaFilho, Sender);
}

void TF_Print_Form5::ExecutaImprime(QObject *Sender)
{
    executaGuardado(EventoImprimeFilho, Sender);
}

void TF_Print_Form5::executaGuardado(const Binding &evento, QObject *Sender)
{
    // The field being edited runs its exit handling first; if that fails or keeps the focus,
    // its own message has been shown and the click ends here.
    clearActiveControl();
    if (BotaoClicado)
        Abort();
    BotaoClicado = true;
    struct Reset
    {
        bool &flag;
        ~Reset() { flag = false; }
    } reset{BotaoClicado};
    if (evento.notify)
        evento.notify(Sender);
}

// The data grid and the memo keep the Enter; other grids do not.
void TF_Print_Form5::FormKeyPress(QObject *, int &Key, Qt::KeyboardModifiers)
{
    enterNavigation(Key, false);
}

void TF_Print_Form5::Preview(QObject *, report::Report &Report)
{
    // Owned by the application, not this form; released on every way out.
    const std::unique_ptr<TF_Preview> window(createForm<TF_Preview>());
    F_Preview = window.get();
    window->Execute(Report);
}

void TF_Print_Form5::B_VisualizaClick(QObject *) {}

void TF_Print_Form5::B_ImprimeClick(QObject *) {}

void TF_Print_Form5::B_SairClick(QObject *)
{
    close();
}

void TF_Print_Form5::ToolButton6Click(QObject *)
{
    close();
}

void TF_Print_Form5::B_ConfiguraClick(QObject *)
{
    execDialog(*PrintDialog1);
}

} // namespace forms
