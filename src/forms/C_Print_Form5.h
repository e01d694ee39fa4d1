#pragma once

#include "Form.h"
#include "Toolbar.h"
#include "report/Workbook.h"

#include <QUrl>
#include <memory>

class QPrinter;
class QPrintDialog;
class QToolButton;

namespace base {
class WindowTranslation;
}

namespace db {
class Query;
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

    // Exports, each reporting to the user with message boxes.
    // All rows of an open query into the spreadsheet file `caminho`, replacing it, then offers
    // to open it (not when nobody watches). Every failure ends in one message.
    void exportar_excel2(db::Query &Q_Registro, const QString &caminho);
    // The report printed anew into the PDF file `caminho`, after asking before replacing it.
    void exportar_pdf(report::Report &ppRelatorio, const QString &caminho);
    // The first NumeroTotalColunas fields (0: all) of every row into a new workbook saved as
    // `caminho`, each cell a number or a date when its text reads as one, columns widened to
    // their texts; asks before replacing the file.
    void exportar_excel(db::Query &Q_Registro, const QString &caminho, int NumeroTotalColunas);
    // The export dialog, modally, on these data; released when it closes.
    void exportar_relatorio(db::Query &Q_Registro, report::Report &ppRelatorio,
                            int NumeroTotalColunas);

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

    // Shows a written spreadsheet: in the desktop's application for it, else in LibreOffice,
    // else a warning. Never fails.
    void AbrePlanilha(const QString &arquivo);
    void AbrePlanilhaExcel(const QString &arquivo);
    void AbrePlanilhaOpenOffice(const QString &arquivo);

    bool BotaoClicado = false;
    Binding EventoVisualizaFilho;
    Binding EventoImprimeFilho;
    // The spreadsheet file of exportar_excel2; it keeps its sheets between exports.
    report::Workbook XLS;
    // The spreadsheet handed to the desktop's application for it.
    QUrl ExcelApp;
    // The office program found on the PATH and the process showing the document.
    QString OpenOffice;
    qint64 DocOpenOffice = 0;
    ToolbarStrip m_toolbar;
    std::unique_ptr<QPrinter> m_printer;
};

// The hidden printable form of the export dialog, while the dialog lives.
extern TF_Print_Form5 *F_Print_Form5;

} // namespace forms
