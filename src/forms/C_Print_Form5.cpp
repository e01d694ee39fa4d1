/*
 * Runs report commands from a small toolbar window and exports query rows or reports to
 * spreadsheet and PDF files. FormCreate saves the click handlers bound to the view and print
 * buttons and puts guarded ones in their place, so each click passes through executaGuardado and
 * its shared BotaoClicado flag. The exports walk the query from its first row and leave it at the
 * end. Cells are written by field type in exportar_excel2 and by what their text reads as in
 * exportar_excel. Only exportar_excel2 catches its own failures; the other exports let exceptions
 * reach the caller.
 */
#include "C_Print_Form5.h"

#include "AppExceptions.h"
#include "Dialogs.h"
#include "QueryModel.h"
#include "U_Preview.h"
#include "U_RelatorioExportar.h"
#include "base/FormatSettings.h"
#include "base/LanguageDispatch.h"
#include "base/WaitCursor.h"
#include "db/Query.h"
#include "report/Report.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QToolBar>
#include <QToolButton>
#include <algorithm>
#include <stdexcept>

namespace forms {

TF_Print_Form5 *F_Print_Form5 = nullptr;

namespace {

QString informacao()
{
    return base::translated({QStringLiteral("Informação"), QStringLiteral("Información"),
                             QStringLiteral("Information")});
}

QString exportado()
{
    return base::translated({QStringLiteral("Relatório exportado com sucesso"),
                             QStringLiteral("Informe exportado con éxito"),
                             QStringLiteral("Report exported successfully")});
}

void informa(const QString &texto)
{
    messageBox({informacao(), texto, QMessageBox::Information, QMessageBox::Ok});
}

// Asks before an existing file is replaced; true to go on.
bool podeGravar(const QString &caminho)
{
    if (!QFileInfo::exists(caminho))
        return true;
    // Only a Yes lets the caller go on; any other answer leaves the existing file alone.
    return messageBox(
               {base::translated(
                    {QStringLiteral("Aviso"), QStringLiteral("Aviso"), QStringLiteral("Notice")}),
                base::translated({QStringLiteral("O Arquivo informado já existe. \n"
                                                 "Deseja sobrescrever o arquivo existente?"),
                                  QStringLiteral("El archivo informado ya existe. \n"
                                                 "¿Desea sobrescribir el archivo existente?"),
                                  QStringLiteral("The file given already exists. \n"
                                                 "Do you want to overwrite it?")}),
                QMessageBox::Warning, QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes}) ==
           QMessageBox::Yes;
}

// A field's value as text, as a grid shows it: numbers with the decimal separator in force.
QString textoDoCampo(const db::Field &campo)
{
    return QueryModel::displayText(campo.asVariant());
}

// A date in the short date format, alone or followed by a time; invalid when the text is not.
QDateTime textoParaData(const QString &texto)
{
    // Turns the setting into a Qt date pattern, in which months are a capital M: "dd/mm/yyyy"
    // becomes "d/M/yyyy". The single letters take one digit or two, so 5/3/2024 is read as well as
    // 05/03/2024. The last replacement serves formats that already have a single m.
    QString formato = base::formatSettings().shortDateFormat;
    formato.replace(QStringLiteral("dd"), QStringLiteral("d"))
        .replace(QStringLiteral("mm"), QStringLiteral("M"))
        .replace(u'm', u'M');
    const QString t = texto.trimmed();
    // The first space parts the date from the time, so a short date format that itself contains a
    // space would not be read here.
    const qsizetype espaco = t.indexOf(u' ');
    const QDate data = QDate::fromString(espaco < 0 ? t : t.left(espaco), formato);
    if (!data.isValid())
        return {};
    if (espaco < 0)
        return db::calendarDateTime(data);
    const QString hora = t.mid(espaco + 1).trimmed();
    // Seconds are optional: "10:30" fails the first pattern and passes the second.
    QTime tempo = QTime::fromString(hora, QStringLiteral("h:mm:ss"));
    if (!tempo.isValid())
        tempo = QTime::fromString(hora, QStringLiteral("h:mm"));
    // A valid date followed by something that is not a time makes the whole text invalid, so
    // escreveTexto keeps it as text instead of dropping the remainder.
    return tempo.isValid() ? db::calendarDateTime(data, tempo) : QDateTime();
}

// A cell by the field's type: numbers and dates typed, the rest as text. A null number is 0 and
// a null text an empty cell; a null date is an empty cell too, since a date 0 would show a day
// that never was (00/01/1900).
void escreveCampo(report::Worksheet &folha, int coluna, int linha, const db::Field &campo)
{
    switch (campo.dataType()) {
    case db::FieldType::Float:
        folha.writeNumber(coluna, linha, campo.isNull() ? 0.0 : campo.asFloat());
        break;
    case db::FieldType::Integer:
        // A computed column takes its type from its first row: a later row may hold a fraction,
        // which an integer cell would cut off.
        if (campo.asVariant().typeId() == QMetaType::Double)
            folha.writeNumber(coluna, linha, campo.asFloat());
        else
            folha.writeInteger(coluna, linha, campo.isNull() ? 0 : campo.asInteger());
        break;
    case db::FieldType::Date:
    case db::FieldType::DateTime:
        if (campo.isNull())
            folha.writeText(coluna, linha, QString());
        else
            folha.writeDateTime(coluna, linha, campo.asDateTime());
        break;
    default:
        folha.writeText(coluna, linha, textoDoCampo(campo));
        break;
    }
}

// A cell by what its text reads as: a number, else a date, else the text.
void escreveTexto(report::Worksheet &folha, int coluna, int linha, const QString &texto)
{
    double numero = 0;
    // The number test comes first, so a text that would pass both tests is stored as a number. The
    // field's own type plays no part here, unlike in escreveCampo.
    if (base::textToFloat(texto, numero)) {
        folha.writeNumber(coluna, linha, numero);
        return;
    }
    if (const QDateTime data = textoParaData(texto); data.isValid())
        folha.writeDateTime(coluna, linha, data);
    else
        folha.writeText(coluna, linha, texto);
}

} // namespace

// The printer is created in the initializer list because PrintDialog1 takes a plain pointer to it
// in the body.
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
    // Hidden until a derived window shows it. Neither a click handler nor translated texts are
    // registered for this button here.
    setToolButtonVisible(B_Exportar, false);
    B_Sair = addToolButton(bar, QStringLiteral("B_Sair"), QStringLiteral("&Sair"),
                           QStringLiteral("Fechar a janela"), Glyph::Exit);
    ToolButton1 = addDivider(bar, QStringLiteral("ToolButton1"), 8);

    PrintDialog1 = new QPrintDialog(m_printer.get(), this);
    PrintDialog1->setObjectName(QStringLiteral("PrintDialog1"));
    // Lets the user enter a range of pages in the dialog.
    PrintDialog1->setOption(QAbstractPrintDialog::PrintPageRange, true);

    setClientSize(481, 199);

    // Captions and hints follow the language of the shared data module's dispatcher.
    siLang_F_Print_Form5 = new base::WindowTranslation(this, base::mainLanguageDispatcher());
    siLang_F_Print_Form5->setObjectName(QStringLiteral("siLang_F_Print_Form5"));
    // The texts go in the order Portuguese, Spanish, English, the same order that base::translated
    // receives in this file. A swapped pair would show the wrong language without any error.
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

    bindEvent(this, Event::OnCreate, QStringLiteral("FormCreate"),
              [this](QObject *s) { FormCreate(s); });
    bindEvent(this, Event::OnShow, QStringLiteral("FormShow"), [this](QObject *s) { FormShow(s); });
    bindKeyEvent(
        this, Event::OnKeyPress, QStringLiteral("FormKeyPress"),
        [this](QObject *s, int &key, Qt::KeyboardModifiers shift) { FormKeyPress(s, key, shift); });
    // The two report buttons get empty handlers as defaults. A derived window binds its own over
    // them before FormCreate runs; a handler bound after that would replace the guard and run
    // without it.
    bindEvent(B_Visualiza, Event::OnClick, QStringLiteral("B_VisualizaClick"),
              [this](QObject *s) { B_VisualizaClick(s); });
    bindEvent(B_Imprime, Event::OnClick, QStringLiteral("B_ImprimeClick"),
              [this](QObject *s) { B_ImprimeClick(s); });
    bindEvent(B_Sair, Event::OnClick, QStringLiteral("B_SairClick"),
              [this](QObject *s) { B_SairClick(s); });
}

// Defined here and not in the header, because unique_ptr needs the complete QPrinter type to
// delete it and the header only declares the class.
TF_Print_Form5::~TF_Print_Form5() = default;

void TF_Print_Form5::place(QWidget *control, int left, int top, int width, int height)
{
    placeBelowToolbar(control, left, top, width, height);
}

void TF_Print_Form5::setClientSize(int width, int height)
{
    // This window has no resizable mode, so each call fixes the size anew.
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
    // This must run only once for a form. A second run would save ExecutaVisualiza as its own
    // inner handler; a click would then enter the guard twice, find BotaoClicado already set and
    // abort without running the report.
    if (const Binding *b = binding(B_Visualiza, Event::OnClick))
        EventoVisualizaFilho = *b;
    if (const Binding *b = binding(B_Imprime, Event::OnClick))
        EventoImprimeFilho = *b;
    bindEvent(B_Visualiza, Event::OnClick, QStringLiteral("ExecutaVisualiza"),
              [this](QObject *s) { ExecutaVisualiza(s); });
    bindEvent(B_Imprime, Event::OnClick, QStringLiteral("ExecutaImprime"),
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
    // Both buttons share this flag, so a print click is also refused while a preview is still
    // running. The test stands before the Reset object exists; otherwise the refused click would
    // clear the flag that belongs to the running command.
    if (BotaoClicado)
        Abort();
    BotaoClicado = true;
    // Clears the flag on a normal return and on an exception alike. Without it, one failing report
    // would leave both buttons refusing every later click.
    struct Reset
    {
        bool &flag;
        ~Reset() { flag = false; }
    } reset{BotaoClicado};
    // With no handler saved, notify is empty and the click ends quietly.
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
    // This has to block until the user has finished with the window, since the unique_ptr destroys
    // it when the function returns.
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
    // The dialog puts the accepted settings into m_printer itself, so its result needs no handling
    // here.
    execDialog(*PrintDialog1);
}

// Replaces the file without asking, unlike exportar_pdf and exportar_excel, and writes into the
// form's shared XLS workbook.
void TF_Print_Form5::exportar_excel2(db::Query &Q_Registro, const QString &caminho)
{
    try {
        {
            // The inner block ends the wait cursor before the closing question appears, and also
            // before the catch block shows its message.
            const base::WaitCursor ampulheta;
            report::Worksheet &relatorio = XLS.sheet(0);
            // XLS keeps its cells between exports. Without this, a run of 10 rows after one of 50
            // would still carry the old rows 11 to 50.
            relatorio.clear();
            XLS.setFileName(caminho);
            XLS.addSheet();
            relatorio.setName(QStringLiteral("Relatório"));
            // Rewinds the query, so the export starts at the first row wherever the caller had
            // left it.
            Q_Registro.first();
            const int campos = Q_Registro.fieldCount();
            // Titles take row 0 and data starts at row 1, so 2 records fill rows 0 to 2. The
            // titles are written before the loop, so an empty query still gives a sheet with its
            // titles.
            for (int c = 0; c < campos; ++c)
                relatorio.writeText(c, 0, Q_Registro.field(c).displayLabel());
            for (int linha = 1; !Q_Registro.eof(); ++linha, Q_Registro.next()) {
                for (int c = 0; c < campos; ++c)
                    escreveCampo(relatorio, c, linha, Q_Registro.field(c));
            }
            XLS.save();
        }
        if (nobodyWatches())
            return;
        const auto resposta = messageBox(
            {base::translated({QStringLiteral(".:: Processo Concluído ::."),
                               QStringLiteral(".:: Proceso Concluido ::."),
                               QStringLiteral(".:: Process Completed ::.")}),
             base::translated(
                 {QStringLiteral("Exportação concluída! \nDeseja visualizar a planilha?"),
                  QStringLiteral("¡Exportación concluida! \n¿Desea ver la planilla?"),
                  QStringLiteral("Export completed! \nDo you want to view the "
                                 "spreadsheet?")}),
             QMessageBox::Question, QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes});
        // AbrePlanilha swallows its own failures, so trouble opening the finished file is not
        // reported below as a failed export.
        if (resposta == QMessageBox::Yes)
            AbrePlanilha(XLS.fileName());
    } catch (...) {
        MessageRequest falha{
            informacao(),
            base::translated({QStringLiteral("Erro ao Gerar Arquivo! Por favor verifique se esta "
                                             "instalado o programa: Office ou OpenOffice."),
                              QStringLiteral("¡Error al Generar Archivo! Por favor verifique si "
                                             "está instalado el programa: Office u OpenOffice."),
                              QStringLiteral("Error Creating the File! Please check that Office "
                                             "or OpenOffice is installed.")}),
            QMessageBox::Information, QMessageBox::Ok};
        // The cause goes into the detail, beside the general text. current_exception() has a value
        // only while the exception is being handled, so this must stay inside the catch block.
        falha.detail = exceptionText(std::current_exception());
        // The office suite has nothing to do with a folder that is not there.
        const QDir pasta = QFileInfo(caminho).absoluteDir();
        // Replaces the advice about the office program, while the detail set above stays. For
        // /tmp/x/rel.xls with no folder /tmp/x, the message names /tmp/x.
        if (!pasta.exists()) {
            falha.text = base::translated({QStringLiteral("Erro ao Gerar Arquivo! A pasta \"%1\" "
                                                          "não existe."),
                                           QStringLiteral("¡Error al Generar Archivo! La carpeta "
                                                          "\"%1\" no existe."),
                                           QStringLiteral("Error Creating the File! The folder "
                                                          "\"%1\" does not exist.")})
                             .arg(QDir::toNativeSeparators(pasta.path()));
        }
        messageBox(falha);
    }
}

void TF_Print_Form5::exportar_pdf(report::Report &ppRelatorio, const QString &caminho)
{
    if (!podeGravar(caminho))
        return;
    // The target has to be chosen before print() runs. These settings stay on the caller's report
    // after the export, since nothing here puts the earlier ones back.
    ppRelatorio.setDeviceType(report::Device::PDFFile);
    ppRelatorio.setOutputFileName(caminho);
    ppRelatorio.setShowPrintDialog(false);
    // Cancelled in the progress window: nothing was written, so nothing to announce.
    if (!ppRelatorio.print())
        return;
    informa(exportado());
}

void TF_Print_Form5::exportar_excel(db::Query &Q_Registro, const QString &caminho,
                                    int NumeroTotalColunas)
{
    if (!podeGravar(caminho))
        return;
    report::Workbook planilha; // a workbook of its own, never the form's XLS
    report::Worksheet &folha = planilha.sheet(0);
    // With 8 fields in the query, 0 gives all 8, 3 gives the first 3, and 20 is cut to 8 so that
    // no missing field is asked for.
    const int colunas = NumeroTotalColunas == 0
                            ? Q_Registro.fieldCount()
                            : std::min(NumeroTotalColunas, Q_Registro.fieldCount());
    Q_Registro.first();
    {
        const base::WaitCursor ampulheta;
        for (int linha = 1; !Q_Registro.eof(); ++linha, Q_Registro.next()) {
            for (int c = 0; c < colunas; ++c) {
                const db::Field &campo = Q_Registro.field(c);
                // Titles are written during the first record's pass, so a query without rows
                // yields a sheet without titles, unlike in exportar_excel2.
                if (linha == 1) {
                    const QString rotulo = campo.displayLabel();
                    // Columns only grow here, never shrink. A title of 12 characters in a column
                    // of width 10 sets the width to 15.
                    if (folha.columnWidth(c) < rotulo.size())
                        folha.setColumnWidth(c, double(rotulo.size() + 3));
                    folha.writeText(c, 0, rotulo);
                }
                const QString texto = textoDoCampo(campo);
                // The wider margin saves repeated changes: a value of 20 characters in a column of
                // 15 sets it to 30, and a later one of 28 then fits. Null fields do not affect the
                // width.
                if (!campo.isNull() && folha.columnWidth(c) < texto.size())
                    folha.setColumnWidth(c, double(texto.size() + 10));
                // Numbers make a round trip through text here, so displayText and textToFloat must
                // agree on the decimal separator; otherwise a fraction could not be read back as
                // the same number.
                escreveTexto(folha, c, linha, texto);
            }
        }
    }
    // An exception from saving skips the success message and goes to the caller.
    planilha.save(caminho);
    informa(exportado());
}

void TF_Print_Form5::exportar_relatorio(db::Query &Q_Registro, report::Report &ppRelatorio,
                                        int NumeroTotalColunas)
{
    const std::unique_ptr<TF_RelatorioExportar> dialogo(createForm<TF_RelatorioExportar>());
    F_RelatorioExportar = dialogo.get();
    // Declared after dialogo and so run before it is destroyed, which means the global pointer is
    // cleared while the dialog still exists, also when an exception leaves the function.
    const auto esquece = qScopeGuard([] { F_RelatorioExportar = nullptr; });
    // The dialog gets plain pointers to the caller's objects. They stay valid because showModal()
    // holds this function until the dialog closes.
    dialogo->Q_Registro = &Q_Registro;
    dialogo->ppRelatorio = &ppRelatorio;
    dialogo->NumeroTotalColunas = NumeroTotalColunas;
    dialogo->showModal();
}

void TF_Print_Form5::AbrePlanilha(const QString &arquivo)
{
    // Each attempt reports failure by throwing, and the empty catch simply moves on to the next.
    // The warning appears only when both have failed.
    try {
        AbrePlanilhaExcel(arquivo);
        return;
    } catch (...) {
    }
    try {
        AbrePlanilhaOpenOffice(arquivo);
        return;
    } catch (...) {
    }
    // No catch follows this last step, so runGuarded wraps the message box itself.
    runGuarded([] {
        messageBox({base::translated({QStringLiteral(".:: Advertência ::."),
                                      QStringLiteral(".:: Advertencia ::."),
                                      QStringLiteral(".:: Warning ::.")}),
                    base::translated(
                        {QStringLiteral("Não foi possível iniciar o Microsoft Excel ou o "
                                        "OpenOffice.\nVerifique se algum destes softwares estão "
                                        "instalado!"),
                         QStringLiteral("No fue posible iniciar Microsoft Excel u OpenOffice.\n"
                                        "¡Verifique si alguno de estos programas está instalado!"),
                         QStringLiteral("Microsoft Excel or OpenOffice could not be started.\n"
                                        "Check that one of them is installed!")}),
                    QMessageBox::Warning, QMessageBox::Ok});
    });
}

void TF_Print_Form5::AbrePlanilhaExcel(const QString &arquivo)
{
    const QUrl documento = QUrl::fromLocalFile(QFileInfo(arquivo).absoluteFilePath());
    // A true result means only that the desktop took the request, not that the file is on screen.
    // A false one becomes an exception, which sends AbrePlanilha on to the office program.
    if (!QDesktopServices::openUrl(documento))
        throw std::runtime_error("no desktop application opens the spreadsheet");
    ExcelApp = documento;
}

void TF_Print_Form5::AbrePlanilhaOpenOffice(const QString &arquivo)
{
    QString programa;
    // findExecutable returns an empty string for a name that is not on the PATH. The first name
    // found wins, and programa stays empty only if both are missing.
    for (const QString &nome : {QStringLiteral("soffice"), QStringLiteral("libreoffice")}) {
        programa = QStandardPaths::findExecutable(nome);
        if (!programa.isEmpty())
            break;
    }
    if (programa.isEmpty())
        throw std::runtime_error("LibreOffice is not on the PATH");
    // One argument, no shell, and an absolute name, which no program takes for an option.
    qint64 processo = 0;
    // The program is detached, so it goes on running after this application closes.
    if (!QProcess::startDetached(programa, {QFileInfo(arquivo).absoluteFilePath()}, QString(),
                                 &processo))
        throw std::runtime_error("LibreOffice did not start");
    // Recorded only after a successful start, so a failed attempt leaves the earlier values in
    // place.
    OpenOffice = programa;
    DocOpenOffice = processo;
}

} // namespace forms
