/*
 * Builds a window that lists the rows of quela_fis.inconsistencia_contabilizacao and prints them.
 * The constructor sets up the query, the model over it, the grid, the memo and the report layout;
 * FormCreate then opens the query and fixes the company and period texts, and FormShow picks a
 * current row. The grid shows a shortened description, while the memo, the cell hint, the text
 * lines and the printout take the full field by name. For printing, RelatorioBeforePrint copies
 * the model's rows into Q_RelatorioRows, which feeds the report through Q_Relatorio.
 */
#include "U_ProcessarContabilizacaoInconsistencia.h"

#include "base/FormatSettings.h"
#include "base/LanguageDispatch.h"
#include "forms/QueryModel.h"
#include "forms/TableGrid.h"
#include "report/DisplayFormat.h"
#include "report/Element.h"
#include "session/U_QUELA.h"

#include <QHelpEvent>
#include <QItemSelectionModel>
#include <QPlainTextEdit>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QToolTip>
#include <climits>

namespace errors {

TF_ProcessarContabilizacaoInconsistencia *F_ProcessarContabilizacaoInconsistencia = nullptr;

namespace {

using report::Align;
using report::Band;
using report::Font;
using report::LineElement;
using report::TextElement;

const Font kTitle{QStringLiteral("Arial"), 14, Font::Bold};
const Font kItalic9{QStringLiteral("Arial"), 9, Font::Italic};
const Font kRegular9{QStringLiteral("Arial"), 9};
const Font kRegular8{QStringLiteral("Arial"), 8};
constexpr double kLinePt = 0.75;

// A text box from left to right (mm), its height fitted to the font.
QRectF span(double left, double right, double top, double points)
{
    // The heights leave some air around the type: 8 points are about 2.8 mm and get 3.4, 9 points
    // are about 3.2 mm and get 3.8, and anything larger gets 5.8, enough for the 14 point title at
    // about 4.9 mm.
    return QRectF(left, top, right - left, points <= 8 ? 3.4 : points <= 9 ? 3.8 : 5.8);
}

void addRule(Band &band, double y, double width)
{
    // The line lies on the top edge of the rectangle, so y is where it is drawn and the 0.3 mm of
    // height only give the element a body.
    band.addLine(QRectF(0, y, width, 0.3), LineElement::Edge::Top, kLinePt);
}

} // namespace

TF_ProcessarContabilizacaoInconsistencia::TF_ProcessarContabilizacaoInconsistencia(QWidget *owner)
    : TF_Single_Form5(owner)
{
    setObjectName(QStringLiteral("F_ProcessarContabilizacaoInconsistencia"));
    setWindowTitle(QStringLiteral("Inconsistências Contábeis"));
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);

    ToolButton2 = forms::addDivider(ToolBar1, QStringLiteral("ToolButton2"), 8);
    B_Imprime =
        forms::addToolButton(ToolBar1, QStringLiteral("B_Imprime"), QStringLiteral("&Imprime"),
                             QStringLiteral("Imprimir o relatório"), forms::Glyph::Print);

    // i.* keeps the full descricao_erro beside the cut alias descricao: the grid column uses the
    // alias, the memo, hint and report the full field. There is no condition and no parameter, so
    // the list holds the whole table.
    Q_Inconsistencia.sql().add(QStringLiteral("select i.*,"));
    Q_Inconsistencia.sql().add(QStringLiteral("       substr(i.descricao_erro, 1, 250) descricao"));
    Q_Inconsistencia.sql().add(QStringLiteral("  from quela_fis.inconsistencia_contabilizacao i"));
    Q_Inconsistencia.sql().add(QStringLiteral("order by i.data,"));
    Q_Inconsistencia.sql().add(QStringLiteral("         i.especie"));
    DS_Inconsistencia = new forms::QueryModel(&Q_Inconsistencia, this);
    DS_Inconsistencia->setObjectName(QStringLiteral("DS_Inconsistencia"));

    cxGrid1 = new forms::TableGrid(this);
    cxGrid1->setObjectName(QStringLiteral("cxGrid1"));
    cxGrid1->setModel(DS_Inconsistencia);
    const struct
    {
        const char *field;
        const char *caption;
        int width;
    } columns[] = {{"CODIGO_EMPRESA", "Empresa", 76},
                   {"DATA", "Data", 74},
                   {"CHAVE", "Chave", 69},
                   {"ESPECIE", "Espécie", 126},
                   {"DOCUMENTO", "Documento", 146},
                   {"DESCRICAO", "Descrição", 0}};
    for (const auto &c : columns) {
        const QString field = QString::fromLatin1(c.field);
        // Captions go through UTF-8 because some carry accents (Espécie); the field names are
        // plain ASCII. The field name also ends the column's object name, as in
        // cxGrid1DBTableView1DATA.
        cxGrid1->addColumn(QStringLiteral("cxGrid1DBTableView1") + field,
                           QString::fromUtf8(c.caption), field, c.width);
    }
    cxGrid1->addFooterCount(QStringLiteral("CODIGO_EMPRESA"), QStringLiteral("Total:,0"));
    // Hint events of an item view arrive at its viewport, not at the view, so the filter has to
    // sit there for eventFilter to see them.
    cxGrid1->view()->viewport()->installEventFilter(this);

    Memo_Descricao = new QPlainTextEdit(this);
    Memo_Descricao->setObjectName(QStringLiteral("Memo_Descricao"));
    Memo_Descricao->setReadOnly(true);
    // Tab passes the memo by, but a click still gives it the focus, so its text can be selected
    // and copied.
    Memo_Descricao->setFocusPolicy(Qt::ClickFocus);
    Memo_Descricao->setLineWrapMode(QPlainTextEdit::WidgetWidth);

    // Sized only once the grid and the memo exist, because resizeEvent lays out both without
    // testing the pointers.
    setClientSize(885, 560);
    buildReport();
    addTranslations();

    bindEvent(this, Event::OnCreate, QStringLiteral("FormCreate"),
              [this](QObject *s) { FormCreate(s); });
    bindEvent(this, Event::OnShow, QStringLiteral("FormShow"), [this](QObject *s) { FormShow(s); });
    bindEvent(B_Imprime, Event::OnClick, QStringLiteral("B_ImprimeClick"),
              [this](QObject *s) { B_ImprimeClick(s); });
    // The report hands over a report::Report reference while the published handler takes a
    // QObject, so the lambda passes the window's own Relatorio. Through this hook print() gets its
    // header texts and rows.
    Relatorio.beforePrint = [this](report::Report &) { RelatorioBeforePrint(&Relatorio); };
}

TF_ProcessarContabilizacaoInconsistencia::~TF_ProcessarContabilizacaoInconsistencia()
{
    // The model outlives the query as a child object; it must not reach for it any more.
    DS_Inconsistencia->setQuery(nullptr);
    // Another window may have taken the global since, and its pointer must survive the end of this
    // one.
    if (F_ProcessarContabilizacaoInconsistencia == this)
        F_ProcessarContabilizacaoInconsistencia = nullptr;
}

void TF_ProcessarContabilizacaoInconsistencia::Reabre()
{
    // Closing first makes open() run the statement again. If open() raises, the refresh below is
    // skipped and the error goes to the caller.
    Q_Inconsistencia.close();
    Q_Inconsistencia.open();
    cxGrid1->refresh();
}

QStringList TF_ProcessarContabilizacaoInconsistencia::Linhas() const
{
    // DESCRICAO_ERRO and not DESCRICAO, so a line carries the whole description. The order here is
    // the order of the text: six values joined by five separators.
    static const char *const fields[] = {"CODIGO_EMPRESA", "DATA",      "CHAVE",
                                         "ESPECIE",        "DOCUMENTO", "DESCRICAO_ERRO"};
    const QStringList names = Q_Inconsistencia.fieldNames();
    QStringList lines;
    for (int row = 0; row < DS_Inconsistencia->rowCount(); ++row) {
        QStringList values;
        for (const char *field : fields) {
            int index = -1;
            // The search ignores case, as the names come from the query, and ends at the first
            // match, so of two fields with one name the earlier counts.
            for (int i = 0; i < names.size() && index < 0; ++i) {
                if (names[i].compare(QLatin1String(field), Qt::CaseInsensitive) == 0)
                    index = i;
            }
            values.append(forms::QueryModel::displayText(DS_Inconsistencia->value(row, index)));
        }
        lines.append(values.join(QStringLiteral(" | ")));
    }
    return lines;
}

void TF_ProcessarContabilizacaoInconsistencia::resizeEvent(QResizeEvent *event)
{
    TF_Single_Form5::resizeEvent(event);
    QRect area = clientRect();
    // Five lines of the description; the grid takes the rest.
    const int memo = Memo_Descricao->fontMetrics().lineSpacing() * 5 + 10;
    // QRect::bottom() is the last row inside the area, hence the + 1. With a line spacing of 16
    // the memo is 16 * 5 + 10 = 90 high; in an area 560 high from 0, bottom() is 559, the memo
    // starts at 470 and the grid keeps rows 0 to 469.
    Memo_Descricao->setGeometry(area.left(), area.bottom() + 1 - memo, area.width(), memo);
    area.setBottom(area.bottom() - memo);
    cxGrid1->setGeometry(area);
}

// Finds the field by name and uses its position in the query as the model's column, so both must
// keep the same field order. The callers pass row numbers of the view, which must therefore show
// the model's rows unsorted and unfiltered. Without such a field the result is an empty string.
QString TF_ProcessarContabilizacaoInconsistencia::descricaoCompleta(int row) const
{
    const QStringList names = Q_Inconsistencia.fieldNames();
    for (int i = 0; i < names.size(); ++i) {
        if (names[i].compare(QLatin1String("DESCRICAO_ERRO"), Qt::CaseInsensitive) == 0)
            return forms::QueryModel::displayText(DS_Inconsistencia->value(row, i));
    }
    return {};
}

void TF_ProcessarContabilizacaoInconsistencia::showDescricao()
{
    const QModelIndex current = cxGrid1->view()->currentIndex();
    // With no current row the memo is emptied rather than left with the text of an earlier one.
    Memo_Descricao->setPlainText(current.isValid() ? descricaoCompleta(current.row()) : QString());
}

bool TF_ProcessarContabilizacaoInconsistencia::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::ToolTip && watched == cxGrid1->view()->viewport()) {
        const auto *help = static_cast<QHelpEvent *>(event);
        const QModelIndex at = cxGrid1->view()->indexAt(help->pos());
        // Only the description column has a hint; over another cell or the empty part of the grid
        // a hint still on screen is hidden. The position in the event is relative to the viewport,
        // which is what indexAt expects.
        if (at.isValid() && at.column() == cxGrid1->columnOf(QStringLiteral("DESCRICAO")))
            QToolTip::showText(help->globalPos(), descricaoCompleta(at.row()),
                               cxGrid1->view()->viewport());
        else
            QToolTip::hideText();
        // Swallows the event, so the view's own hint handling does not run after this one and
        // replace the text.
        return true;
    }
    return TF_Single_Form5::eventFilter(watched, event);
}

void TF_ProcessarContabilizacaoInconsistencia::addTranslations()
{
    auto *t = new base::WindowTranslation(this, base::mainLanguageDispatcher());
    t->setObjectName(QStringLiteral("siLang_F_ProcessarContabilizacaoInconsistencia"));
    t->addCaption(this, {QStringLiteral("Inconsistências Contábeis"),
                         QStringLiteral("Inconsistencias Contables"),
                         QStringLiteral("Accounting Inconsistencies")});
    t->addCaption(B_Sair,
                  {QStringLiteral("&Sair"), QStringLiteral("&Salir"), QStringLiteral("E&xit")});
    t->addHint(B_Sair, {QStringLiteral("Fechar a tela"), QStringLiteral("Cierre la pantalla"),
                        QStringLiteral("Close the screen")});
    t->addCaption(B_Imprime, {QStringLiteral("&Imprime"), QStringLiteral("&Imprime"),
                              QStringLiteral("&Print")});
    t->addHint(B_Imprime,
               {QStringLiteral("Imprimir o relatório"), QStringLiteral("Imprimir el informe"),
                QStringLiteral("Print the report")});
    // Static because the handler below runs after this function has returned and uses the table
    // without capturing it.
    static const struct
    {
        const char *field;
        QStringList captions;
    } columns[] = {
        {"CODIGO_EMPRESA",
         {QStringLiteral("Empresa"), QStringLiteral("Empresa"), QStringLiteral("Company")}},
        {"DATA", {QStringLiteral("Data"), QStringLiteral("Fecha"), QStringLiteral("Date")}},
        {"CHAVE", {QStringLiteral("Chave"), QStringLiteral("Clave"), QStringLiteral("Key")}},
        {"ESPECIE", {QStringLiteral("Espécie"), QStringLiteral("Especie"), QStringLiteral("Kind")}},
        {"DOCUMENTO",
         {QStringLiteral("Documento"), QStringLiteral("Documento"), QStringLiteral("Document")}},
        {"DESCRICAO",
         {QStringLiteral("Descrição"), QStringLiteral("Descripción"),
          QStringLiteral("Description")}},
    };
    // Grid headings are not widgets of their own, so they are set through a handler. Languages
    // count from 1 and the captions from 0: language 2 takes captions[1], the Spanish one. A
    // number outside 1 to 3 yields an empty caption.
    t->addHandler(cxGrid1, [this](int language) {
        for (const auto &c : columns)
            cxGrid1->setCaption(QLatin1String(c.field), c.captions.value(language - 1));
    });
}

void TF_ProcessarContabilizacaoInconsistencia::FormCreate(QObject *Sender)
{
    TF_Single_Form5::FormCreate(Sender);
    // Opens the list before the header texts are fetched; if the query raises, neither text is
    // set.
    Reabre();
    sEmpresaContabil = session::BuscaNomeEmpresa(session::EmpresaAtual().toDouble());
    const report::DisplayFormat date(base::formatSettings().shortDateFormat);
    // Both ends of the period are the current day, written in the short date format and joined by
    // " a ". The text is made once here, so Reabre leaves it as it is and each printout of this
    // window repeats it.
    const QString from = date.formatDateTime(session::DataHoraServidor());
    const QString to = date.formatDateTime(session::DataHoraServidor());
    sPeriodoContabil = from + QStringLiteral(" a ") + to;
}

void TF_ProcessarContabilizacaoInconsistencia::FormShow(QObject *Sender)
{
    TF_Single_Form5::FormShow(Sender);
    // The view gets its selection model together with its data model, so there is one to connect
    // to by now. The form can be shown more than once, and UniqueConnection keeps a second show
    // from connecting the slot twice.
    if (QItemSelectionModel *selection = cxGrid1->view()->selectionModel()) {
        connect(selection, &QItemSelectionModel::currentRowChanged, this,
                &TF_ProcessarContabilizacaoInconsistencia::showDescricao, Qt::UniqueConnection);
    }
    // A row chosen before the window was hidden stays current; the first row is taken only when
    // there is none and the list is not empty.
    if (!cxGrid1->view()->currentIndex().isValid() && DS_Inconsistencia->rowCount() > 0)
        cxGrid1->view()->setCurrentIndex(cxGrid1->view()->model()->index(0, 0));
    // Needed besides the signal: when the current row did not change, or the list is empty, no
    // signal fills or clears the memo.
    showDescricao();
}

// The report engine shows its print dialog first; cancelling it prints nothing.
void TF_ProcessarContabilizacaoInconsistencia::B_ImprimeClick(QObject *)
{
    Relatorio.setDeviceType(report::Device::Printer);
    Relatorio.print();
}

// The header's company and period, and the rows of the list in its order, all of them.
void TF_ProcessarContabilizacaoInconsistencia::RelatorioBeforePrint(QObject *)
{
    pplbEmpresa->setText(sEmpresaContabil);
    pplbPeriodo->setText(sPeriodoContabil);

    // The rows of the previous run go first, or a second printing would list them twice. A closed
    // query leaves the source without field names.
    Q_RelatorioRows.clear();
    Q_RelatorioRows.setFieldNames(Q_Inconsistencia.active() ? Q_Inconsistencia.fieldNames()
                                                            : QStringList());
    // Loads the remaining rows before rowCount() is read; the loop would otherwise stop at those
    // the grid has needed so far.
    DS_Inconsistencia->fetchTo(INT_MAX);
    const int fields = DS_Inconsistencia->fieldCount();
    for (int row = 0; row < DS_Inconsistencia->rowCount(); ++row) {
        std::vector<QVariant> values;
        values.reserve(fields);
        // The values are added in field order, the same order as the names set above, which is how
        // the report finds a value by field name.
        for (int f = 0; f < fields; ++f)
            values.push_back(DS_Inconsistencia->value(row, f));
        Q_RelatorioRows.addRow(std::move(values));
    }
}

void TF_ProcessarContabilizacaoInconsistencia::buildReport()
{
    Relatorio.setObjectName(QStringLiteral("Relatorio"));
    Relatorio.setPaperSize(QSizeF(210.079, 296.863));
    Relatorio.setOrientation(report::Orientation::Portrait);
    Relatorio.setMargins({6.35, 19.05, 6.35, 6.35});
    Relatorio.printerSettings().jobName = QStringLiteral("Report");
    Relatorio.setAllowPrintToFile(true);
    Relatorio.setPipeline(&Q_Relatorio);
    // The rules follow the printable width, but the text boxes have fixed edges up to 196.9 mm.
    // Another paper size or margin moves the rules only, and the boxes have to be adapted by hand.
    const double width = Relatorio.printableWidth();

    Band &header = Relatorio.pageHeader();
    header.setHeight(38.1);
    header.addLabel(QStringLiteral("Relação Inconsistências Contabilização"),
                    span(76.9, 196.9, 11.4, 14), kTitle, Align::Right);
    addRule(header, 18.3, width);
    header.addLabel(QStringLiteral("Empresa:"), span(0, 15.4, 20.6, 9), kItalic9);
    // The dash holds the place until RelatorioBeforePrint writes the company; the pointers to this
    // label and the period's are kept for that.
    pplbEmpresa = &header.addLabel(QStringLiteral("-"), span(15.6, 196.9, 20.6, 9), kItalic9);
    pplbEmpresa->setName(QStringLiteral("pplbEmpresa"));
    header.addLabel(QStringLiteral("Período:"), span(0, 15.4, 25.4, 9), kItalic9);
    pplbPeriodo = &header.addLabel(QStringLiteral("-"), span(15.6, 196.9, 25.4, 9), kItalic9);
    pplbPeriodo->setName(QStringLiteral("pplbPeriodo"));
    addRule(header, 32.8, width);
    const struct
    {
        const char *heading;
        double x;
    } headings[] = {{"Empresa", 0.8},  {"Data", 13.2},      {"Chave", 40.2},
                    {"Espécie", 49.5}, {"Documento", 86.5}, {"Descrição", 108.0}};
    // Each heading gets 20 mm even where the next one starts sooner: Chave runs from 40.2 to 60.2
    // past Espécie at 49.5, which works while the captions stay short. In height they take 33.3 to
    // 36.7, between the rules at 32.8 and 37.3.
    for (const auto &h : headings)
        header.addLabel(QString::fromUtf8(h.heading), span(h.x, h.x + 20, 33.3, 8), kRegular8);
    addRule(header, 37.3, width);

    Band &detail = Relatorio.detail();
    // Just above the 3.4 mm of an 8 point box, so the lines of the list stay close together.
    detail.setHeight(3.7);
    detail.addField(QStringLiteral("CODIGO_EMPRESA"), span(0.5, 11.6, 0, 8), kRegular8,
                    Align::Right);
    // The day only: a time of day as well would run into the key.
    detail.addField(QStringLiteral("DATA"), span(13.2, 30.2, 0, 8), kRegular8)
        .setDisplayFormat(base::formatSettings().shortDateFormat);
    // A gap of 2 mm between the key, set to the right, and the kind, as under their headings.
    detail.addField(QStringLiteral("CHAVE"), span(31.0, 47.4, 0, 8), kRegular8, Align::Right);
    detail.addField(QStringLiteral("ESPECIE"), span(49.5, 85.2, 0, 8), kRegular8);
    detail.addField(QStringLiteral("DOCUMENTO"), span(86.5, 107.2, 0, 8), kRegular8);
    detail.addMemo(QStringLiteral("DESCRICAO_ERRO"), span(108.0, 193.4, 0, 8), kRegular8);

    Band &footer = Relatorio.pageFooter();
    // The 9 point texts run from 0.5 to 4.3 mm and fit below the rule at the top of the band.
    footer.setHeight(5.0);
    addRule(footer, 0, width);
    footer.addLabel(QStringLiteral("Quela - Sistemas Corporativos - RB"), span(0, 80, 0.5, 9),
                    kRegular9);
    footer.addLabel(QStringLiteral("Emissão:"), span(138.4, 153.4, 0.5, 9), kRegular9);
    footer.addSystemVariable(TextElement::Source::PrintDate, span(153.7, 175, 0.5, 9), kRegular9);
    footer.addLabel(QStringLiteral("Pag.:"), span(178.9, 188, 0.5, 9), kRegular9);
    // This box starts 1.2 mm before the end of the label's box; set to the right, a short page
    // number stays clear of the label.
    footer.addSystemVariable(TextElement::Source::PageNumber, span(186.8, 196.8, 0.5, 9), kRegular9,
                             Align::Right);
}

} // namespace errors
