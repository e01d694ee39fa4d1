#include "U_RSumarioInventarioFisico.h"

#include "base/LanguageDispatch.h"
#include "base/WaitCursor.h"
#include "db/DbTypes.h"
#include "forms/AppExceptions.h"
#include "forms/Dialogs.h"
#include "forms/Toolbar.h"
#include "forms/controls/RadioGroup.h"
#include "report/DisplayFormat.h"
#include "report/Pipeline.h"
#include "report/Report.h"
#include "search/U_PesquisaGlobal5.h"
#include "session/U_QUELA.h"
#include "summary/ReportQueries.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QScopeGuard>
#include <QToolButton>
#include <algorithm>
#include <cstdio>
#include <stdexcept>

namespace inventory_summary {

QPointer<TF_RSumarioInventarioFisico> F_RSumarioInventarioFisico;

QString inventarioNaoEncontrado(const QString &codigo)
{
    return ::base::translated({QStringLiteral("Inventário %1 não encontrado."),
                               QStringLiteral("Inventario %1 no encontrado."),
                               QStringLiteral("Inventory %1 not found.")})
        .arg(codigo);
}

namespace {

// A page holds at most this many product lines with labels: the body of 145.1 mm between the
// page header and footer over the 11.7 mm of a line with one row of labels under it.
constexpr int kLinhasPrimeiraPagina = 12;

QLabel *captionLabel(QWidget *form, const QString &name, const QString &caption)
{
    auto *label = new QLabel(caption, form);
    label->setObjectName(name);
    // Captions such as "<Todos>" are text, never markup.
    label->setTextFormat(Qt::PlainText);
    return label;
}

QLabel *valueLabel(QWidget *form, const QString &name, const QString &caption)
{
    QLabel *label = captionLabel(form, name, caption);
    forms::setBoldNavy(label, QPalette::WindowText);
    return label;
}

QToolButton *searchButton(QWidget *form, const QString &name)
{
    auto *button = new QToolButton(form);
    button->setObjectName(name);
    button->setAutoRaise(true);
    button->setIcon(forms::glyphIcon(forms::Glyph::Search));
    // A flat button never takes the focus, so the edit beside it keeps its text being edited.
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

using ::base::translated;

void warning(const QString &caption, const QString &text)
{
    forms::messageBox({caption, text, QMessageBox::Warning, QMessageBox::Ok});
}

QString advertencia()
{
    return translated({QStringLiteral(".:: Advertência ::."), QStringLiteral(".:: Advertencia ::."),
                       QStringLiteral(".:: Warning ::.")});
}

// Inventory code 0 is the window's "no inventory": leaving the field empty turns it into "0".
bool semInventario(const QString &texto)
{
    const QString codigo = texto.trimmed();
    return std::all_of(codigo.cbegin(), codigo.cend(), [](QChar c) { return c == u'0'; });
}

// The inventory code as a number. Only pasted text can hold anything else: typing lets digits
// through and nothing else.
double numeroInventario(const QString &texto)
{
    const QString codigo = texto.trimmed();
    bool numero = false;
    const double idInventario = codigo.toDouble(&numero);
    if (!numero) {
        throw std::invalid_argument(translated({QStringLiteral("'%1' não é um número válido"),
                                                QStringLiteral("'%1' no es un número válido"),
                                                QStringLiteral("'%1' is not a valid number")})
                                        .arg(codigo)
                                        .toStdString());
    }
    return idInventario;
}

// Nobody sees the batch PDF being made: what a person would notice on the page is written to
// standard error, in the user's language.
void contaAoOperador(const QString &texto)
{
    std::fprintf(stderr, "%s\n", texto.toLocal8Bit().constData());
    std::fflush(stderr);
}

// Each number printed as the overflow mark is named with its line (the product, or the box of a
// label) and its column, by the caption the page prints over it.
void contaEstouro(const report::Overflow &estouro)
{
    QString linha = QStringLiteral("total"); // the same word in the three languages
    if (!estouro.total && estouro.rows) {
        const struct
        {
            const char *campo;
            QStringList nome;
        } linhas[] = {
            {"CODIGO_PRODUTO",
             {QStringLiteral("produto %1"), QStringLiteral("producto %1"),
              QStringLiteral("product %1")}},
            {"NUMERO_CAIXA",
             {QStringLiteral("caixa %1"), QStringLiteral("caja %1"), QStringLiteral("box %1")}},
        };
        for (const auto &l : linhas) {
            const int indice = estouro.rows->fieldIndex(QLatin1String(l.campo));
            if (indice >= 0) {
                linha = translated(l.nome).arg(db::valueText(estouro.rows->value(indice)));
                break;
            }
        }
    }
    contaAoOperador(
        translated({QStringLiteral("Página %1, %2, coluna \"%3\": o número %4 não cabe na "
                                   "coluna; impresso %5."),
                    QStringLiteral("Página %1, %2, columna \"%3\": el número %4 no cabe en la "
                                   "columna; impreso %5."),
                    QStringLiteral("Page %1, %2, column \"%3\": the number %4 does not fit in the "
                                   "column; printed %5.")})
            .arg(estouro.pageNumber)
            .arg(linha, InventoryReportLayouts::columnCaption(estouro.field), estouro.text,
                 report::TextElement::overflowMark()));
}

search::TF_PesquisaGlobal5 &pesquisa()
{
    if (!search::F_PesquisaGlobal5)
        throw std::logic_error("The shared search dialog has not been created");
    return *search::F_PesquisaGlobal5;
}

} // namespace

TF_RSumarioInventarioFisico::TF_RSumarioInventarioFisico(QWidget *owner)
    : forms::TF_Print_Form5(owner)
{
    setObjectName(QStringLiteral("F_RSumarioInventarioFisico"));
    setWindowTitle(QStringLiteral("Relatório - Sumário de Inventário"));
    // The window's own caption has no translation; the base's "Report" must not replace it.
    siLang_F_Print_Form5->addCaption(this, QStringList(3, windowTitle()));
    buildControls();
    addTranslations();
    for (const QString &line : kInventarioSql)
        Q_Inventario.sql().add(line);
    for (const QString &line : kRelatorioSql)
        Q_Relatorio.sql().add(line);
    for (const QString &line : kCaixasSql)
        Q_Caixas.sql().add(line);
    // The labels of a whole inventory stream through once (numbers only, 24 bytes a label): in
    // blocks of 512 KB a plant's 220,000 labels cross the network in 11 round trips, not 81.
    Q_Caixas.setFetchBlockBytes(512 * 1024);
    InventoryReportLayouts::Labels labels;
    // Read at each footer: the box's state while the pages are produced decides.
    labels.wanted = [this] { return cbCaixas->isChecked(); };
    labels.select = [this](double line, const std::vector<CountedRow> &rows) {
        AbreCaixas(line, rows);
    };
    Layouts = std::make_unique<InventoryReportLayouts>(DS_Relatorio, DS_Caixas, labels);
    bindHandlers();
}

TF_RSumarioInventarioFisico::~TF_RSumarioInventarioFisico() = default;

void TF_RSumarioInventarioFisico::buildControls()
{
    setClientSize(611, 350);

    Label1 = captionLabel(this, QStringLiteral("Label1"), QStringLiteral("Inventário"));
    place(Label1, 16, 50, 60, 13);
    edtInventario = new QLineEdit(this);
    edtInventario->setObjectName(QStringLiteral("edtInventario"));
    place(edtInventario, 16, 66, 97, 21);
    bPsqInventario = searchButton(this, QStringLiteral("bPsqInventario"));
    place(bPsqInventario, 115, 65, 23, 23);

    lbl1 = captionLabel(this, QStringLiteral("lbl1"), QStringLiteral("Almoxarifado"));
    place(lbl1, 16, 98, 80, 13);
    // The value labels show their caption until a lookup fills them, in the language the
    // window opens in: a later switch must not replace what was looked up.
    lblAlmoxarifado = valueLabel(this, QStringLiteral("lblAlmoxarifado"),
                                 translated({QStringLiteral("Almoxarifado"),
                                             QStringLiteral("Almacén"), QStringLiteral("Store")}));
    place(lblAlmoxarifado, 100, 98, 495, 13);
    lbl2 = captionLabel(this, QStringLiteral("lbl2"), QStringLiteral("Data"));
    place(lbl2, 16, 118, 80, 13);
    lblData = valueLabel(
        this, QStringLiteral("lblData"),
        translated({QStringLiteral("Data"), QStringLiteral("Fecha"), QStringLiteral("Date")}));
    place(lblData, 100, 118, 300, 13);

    Label6 =
        captionLabel(this, QStringLiteral("Label6"), QStringLiteral("Valor Unitário Baseado em"));
    place(Label6, 16, 146, 200, 13);
    RadioGroup1 = new forms::RadioGroup(this);
    RadioGroup1->setObjectName(QStringLiteral("RadioGroup1"));
    RadioGroup1->setItems({QStringLiteral("Custo Produto"), QStringLiteral("Custo Médio Ponderado"),
                           QStringLiteral("Tabela Preço Estoque"), QStringLiteral("Última Entrada"),
                           QStringLiteral("Não Listar")});
    RadioGroup1->setItemIndex(NaoListar);
    place(RadioGroup1, 16, 162, 170, 110); // five items 22 high; item 2 from top 206

    Ed_TabelaPreco = new QLineEdit(this);
    Ed_TabelaPreco->setObjectName(QStringLiteral("Ed_TabelaPreco"));
    place(Ed_TabelaPreco, 190, 206, 65, 21);
    Btn_TabelaPreco = searchButton(this, QStringLiteral("Btn_TabelaPreco"));
    place(Btn_TabelaPreco, 257, 205, 23, 23);
    L_DescricaoTabela = valueLabel(this, QStringLiteral("L_DescricaoTabela"),
                                   translated({QStringLiteral("<Todos>"), QStringLiteral("<Todos>"),
                                               QStringLiteral("<All>")}));
    place(L_DescricaoTabela, 286, 210, 310, 13);
    setTabelaPrecoVisible(false);

    cbCaixas = new QCheckBox(QStringLiteral("Exibir detalhes das etiquetas lidas"), this);
    cbCaixas->setObjectName(QStringLiteral("cbCaixas"));
    place(cbCaixas, 16, 284, 400, 17); // room for the longest translation

    // Tab order: the inventory, the price basis, the price table, the check box. The group
    // itself is no tab stop, but Enter or Tab from a clicked item goes on from its place.
    QWidget *anterior = edtInventario;
    for (int i = 0; i < RadioGroup1->count(); ++i) {
        setTabOrder(anterior, RadioGroup1->button(i));
        anterior = RadioGroup1->button(i);
    }
    setTabOrder(anterior, Ed_TabelaPreco);
    setTabOrder(Ed_TabelaPreco, cbCaixas);
    edtInventario->setFocus();
}

void TF_RSumarioInventarioFisico::addTranslations()
{
    base::WindowTranslation &t = *siLang_F_Print_Form5;
    t.addCaption(Label1, {QStringLiteral("Inventário"), QStringLiteral("Inventario"),
                          QStringLiteral("Inventory")});
    t.addCaption(
        lbl1, {QStringLiteral("Almoxarifado"), QStringLiteral("Almacén"), QStringLiteral("Store")});
    t.addCaption(lbl2, {QStringLiteral("Data"), QStringLiteral("Fecha"), QStringLiteral("Date")});
    t.addCaption(Label6, {QStringLiteral("Valor Unitário Baseado em"),
                          QStringLiteral("Valor Unitario Basado en"),
                          QStringLiteral("Unit Value Based on")});
    t.addCaption(cbCaixas, {QStringLiteral("Exibir detalhes das etiquetas lidas"),
                            QStringLiteral("Mostrar detalles de las etiquetas leídas"),
                            QStringLiteral("Show details of the labels read")});
    static const QStringList bases[] = {
        {QStringLiteral("Custo Produto"), QStringLiteral("Custo Médio Ponderado"),
         QStringLiteral("Tabela Preço Estoque"), QStringLiteral("Última Entrada"),
         QStringLiteral("Não Listar")},
        {QStringLiteral("Costo Producto"), QStringLiteral("Costo Promedio Ponderado"),
         QStringLiteral("Tabla Precio Existencias"), QStringLiteral("Última Entrada"),
         QStringLiteral("No Listar")},
        {QStringLiteral("Product Cost"), QStringLiteral("Weighted Average Cost"),
         QStringLiteral("Stock Price Table"), QStringLiteral("Last Entry"),
         QStringLiteral("Do Not List")},
    };
    // The captions change; the chosen basis stays.
    t.addHandler(RadioGroup1, [this](int language) {
        for (int i = 0; i < RadioGroup1->count(); ++i)
            RadioGroup1->button(i)->setText(bases[language - 1].value(i));
    });
}

void TF_RSumarioInventarioFisico::bindHandlers()
{
    bindEvent(edtInventario, Event::OnExit, QStringLiteral("edtInventarioExit"),
              [this](QObject *s) { edtInventarioExit(s); });
    bindKeyEvent(edtInventario, Event::OnKeyDown, QStringLiteral("edtInventarioKeyDown"),
                 [this](QObject *s, int &key, Qt::KeyboardModifiers shift) {
                     edtInventarioKeyDown(s, key, shift);
                 });
    bindKeyEvent(edtInventario, Event::OnKeyPress, QStringLiteral("edtInventarioKeyPress"),
                 [this](QObject *s, int &key, Qt::KeyboardModifiers shift) {
                     edtInventarioKeyPress(s, key, shift);
                 });
    bindEvent(bPsqInventario, Event::OnClick, QStringLiteral("bPsqInventarioClick"),
              [this](QObject *s) { bPsqInventarioClick(s); });
    bindEvent(RadioGroup1, Event::OnClick, QStringLiteral("RadioGroup1Click"),
              [this](QObject *s) { RadioGroup1Click(s); });
    bindEvent(Ed_TabelaPreco, Event::OnExit, QStringLiteral("Ed_TabelaPrecoExit"),
              [this](QObject *s) { Ed_TabelaPrecoExit(s); });
    bindKeyEvent(Ed_TabelaPreco, Event::OnKeyDown, QStringLiteral("Ed_TabelaPrecoKeyDown"),
                 [this](QObject *s, int &key, Qt::KeyboardModifiers shift) {
                     Ed_TabelaPrecoKeyDown(s, key, shift);
                 });
    bindEvent(Btn_TabelaPreco, Event::OnClick, QStringLiteral("Btn_TabelaPrecoClick"),
              [this](QObject *s) { Btn_TabelaPrecoClick(s); });
    // Both commands run one handler; the base form guards it once created.
    bindEvent(B_Visualiza, Event::OnClick, QStringLiteral("VisualizaImprime"),
              [this](QObject *s) { VisualizaImprime(s); });
    bindEvent(B_Imprime, Event::OnClick, QStringLiteral("VisualizaImprime"),
              [this](QObject *s) { VisualizaImprime(s); });
}

void TF_RSumarioInventarioFisico::setTabelaPrecoVisible(bool visible)
{
    Ed_TabelaPreco->setVisible(visible);
    Btn_TabelaPreco->setVisible(visible);
    L_DescricaoTabela->setVisible(visible);
}

void TF_RSumarioInventarioFisico::focusOrAbort(QWidget *control)
{
    const int failures = failedHandlers();
    control->setFocus();
    if (failedHandlers() != failures)
        forms::Abort();
}

void TF_RSumarioInventarioFisico::edtInventarioExit(QObject *)
{
    if (edtInventario->text().trimmed().isEmpty())
        edtInventario->setText(QStringLiteral("0"));

    Q_Inventario.close();
    Q_Inventario.paramByName(QStringLiteral("id_inventario"))
        .setAsFloat(numeroInventario(edtInventario->text()));
    Q_Inventario.open();

    if (Q_Inventario.eof()) {
        lblAlmoxarifado->clear();
        lblData->clear();
        return;
    }
    lblAlmoxarifado->setText(Q_Inventario.fieldByName(QStringLiteral("almoxarifado")).asString());
    const db::Field &data = Q_Inventario.fieldByName(QStringLiteral("data"));
    // The short date, with the time of day when there is one.
    lblData->setText(data.isNull() ? QString()
                                   : report::DisplayFormat().formatDateTime(data.asDateTime()));
}

void TF_RSumarioInventarioFisico::edtInventarioKeyDown(QObject *, int &Key, Qt::KeyboardModifiers)
{
    if (Key == Qt::Key_F3 && bPsqInventario->isEnabled() && !bPsqInventario->isHidden())
        bPsqInventarioClick(nullptr);
}

void TF_RSumarioInventarioFisico::edtInventarioKeyPress(QObject *, int &Key, Qt::KeyboardModifiers)
{
    const bool digit = Key >= '0' && Key <= '9';
    // Tab, Esc and Delete move the focus, close the form or delete: keys, not typed characters.
    const bool navigation = Key == '\t' || Key == 0x1b || Key == 0x7f;
    // Every other character goes, the clipboard's control keys included (Ctrl+V as its control
    // character or as the letter); text pasted through the context menu is checked when the
    // field is left.
    if (!digit && Key != '\b' && !navigation)
        Key = 0;
}

void TF_RSumarioInventarioFisico::bPsqInventarioClick(QObject *)
{
    focusOrAbort(edtInventario);
    const QVariant codigo =
        pesquisa().Open(translated(kPesquisaInventarioSqlIdiomas), {.ResultField = 2,
                                                                    .DefaultField = 1,
                                                                    .DefaultOperator = 1,
                                                                    .Style = search::pgWordSearch,
                                                                    .OrderField = {}});
    if (codigo.isNull())
        return;
    edtInventario->setText(db::valueText(codigo));
    edtInventarioExit(nullptr);
}

void TF_RSumarioInventarioFisico::RadioGroup1Click(QObject *Sender)
{
    if (RadioGroup1->itemIndex() != TabelaPrecoEstoque) {
        // Only the stock price table uses nSeq_TabelaPreco; it keeps its value meanwhile.
        Ed_TabelaPreco->clear();
        setTabelaPrecoVisible(false);
        return;
    }

    setTabelaPrecoVisible(true);
    if (semInventario(edtInventario->text())) {
        warning(translated(
                    {QStringLiteral("Aviso"), QStringLiteral("Aviso"), QStringLiteral("Notice")}),
                translated({QStringLiteral("Atenção! Selecione o inventário!"),
                            QStringLiteral("¡Atención! ¡Seleccione el inventario!"),
                            QStringLiteral("Attention! Select the inventory!")}));
        return;
    }

    // The default stock price table of the company that owns the inventory's store.
    const db::Field &empresa = Q_Inventario.fieldByName(QStringLiteral("codigo_empresa"));
    const double codigoEmpresa = Q_Inventario.eof() ? 0 : empresa.asFloat();
    nSeq_TabelaPreco = session::BuscaValorCampo(
        QStringLiteral("QUELA_VEN.PARAMETROS"), QStringLiteral("tabela_preco_estoque"),
        QStringLiteral("codigo_empresa"), QString(), db::numberText(codigoEmpresa));

    if (Ed_TabelaPreco->text().isEmpty()) {
        Ed_TabelaPreco->setText(db::valueText(session::BuscaValorCampo(
            QStringLiteral("QUELA_VEN.TABELA_PRECO"), QStringLiteral("NUMERO_TABELA"),
            QStringLiteral("SEQUENCIAL_TABELA_PRECO"), QString(), nSeq_TabelaPreco)));
        Ed_TabelaPrecoExit(Sender);
    }
}

void TF_RSumarioInventarioFisico::Ed_TabelaPrecoExit(QObject *)
{
    const QString numero = Ed_TabelaPreco->text();
    if (numero.isEmpty()) {
        L_DescricaoTabela->setText(translated(
            {QStringLiteral("<Nenhuma>"), QStringLiteral("<Ninguna>"), QStringLiteral("<None>")}));
        nSeq_TabelaPreco = 0;
        return;
    }

    const QString tabela = QStringLiteral("QUELA_VEN.TABELA_PRECO");
    const QString chave = QStringLiteral("NUMERO_TABELA");
    const QString ativa = QStringLiteral("CANCELADO = 0");
    L_DescricaoTabela->setText(db::valueText(
        session::BuscaValorCampo(tabela, QStringLiteral("DESCRICAO"), chave, ativa, numero)));
    nSeq_TabelaPreco = session::BuscaValorCampo(tabela, QStringLiteral("SEQUENCIAL_TABELA_PRECO"),
                                                chave, ativa, numero);

    if (L_DescricaoTabela->text().isEmpty()) {
        forms::messageBox(
            {translated({QStringLiteral("Erro"), QStringLiteral("Error"), QStringLiteral("Error")}),
             translated({QStringLiteral("Tabela de Preço não cadastrada ou está cancelada!"),
                         QStringLiteral("¡Tabla de precios no registrada o cancelada!"),
                         QStringLiteral("Price table not registered or cancelled!")}),
             QMessageBox::Critical, QMessageBox::Ok});
        Ed_TabelaPreco->clear();
        nSeq_TabelaPreco = 0;
        Ed_TabelaPreco->setFocus();
        forms::Abort();
    }
}

void TF_RSumarioInventarioFisico::Ed_TabelaPrecoKeyDown(QObject *, int &Key, Qt::KeyboardModifiers)
{
    if (Key == Qt::Key_F3)
        Btn_TabelaPrecoClick(Btn_TabelaPreco);
}

void TF_RSumarioInventarioFisico::Btn_TabelaPrecoClick(QObject *Sender)
{
    focusOrAbort(Ed_TabelaPreco);
    const QVariant numero =
        pesquisa().Open(translated(kPesquisaTabelaPrecoSqlIdiomas), {.ResultField = 1,
                                                                     .DefaultField = 2,
                                                                     .DefaultOperator = 3,
                                                                     .Style = search::pgWordSearch,
                                                                     .OrderField = {}});
    if (numero.isNull())
        return;
    Ed_TabelaPreco->setText(db::valueText(numero));
    Ed_TabelaPrecoExit(Sender);
}

// Checks the parameters, prepares the inventory's current stock, opens the report data and
// sends the layout of the price basis to the printer, the preview or the batch PDF file, or the
// report data to the batch spreadsheet file.
void TF_RSumarioInventarioFisico::VisualizaImprime(QObject *Sender)
{
    if (semInventario(edtInventario->text())) {
        warning(advertencia(),
                translated({QStringLiteral("Informe o inventário para poder continuar!"),
                            QStringLiteral("¡Informe el inventario para continuar!"),
                            QStringLiteral("Enter the inventory to continue!")}));
        forms::Abort();
    }
    // Looked up again for the code as it stands: an empty summary under a code that names no
    // inventory would pass for that inventory's.
    edtInventarioExit(edtInventario);
    if (Q_Inventario.eof()) {
        warning(advertencia(), inventarioNaoEncontrado(edtInventario->text().trimmed()));
        forms::Abort();
    }
    if (RadioGroup1->itemIndex() == TabelaPrecoEstoque && Ed_TabelaPreco->text().isEmpty()) {
        warning(advertencia(), translated({QStringLiteral("Informe a Tabela de Preço!"),
                                           QStringLiteral("¡Informe la tabla de precios!"),
                                           QStringLiteral("Enter the price table!")}));
        forms::Abort();
    }

    const auto base = PriceBasis(RadioGroup1->itemIndex());
    // The report and label queries go when the pages are done or at the first failure, which
    // stays the one reported; pages that are complete stand whatever the close says.
    auto fechaRelatorio = qScopeGuard([this] {
        Q_Relatorio.closeCursor();
        Q_Caixas.closeCursor();
    });
    {
        const ::base::WaitCursor ampulheta;
        // A table key that was never looked up reads as 0.
        const double idInventario = numeroInventario(edtInventario->text());
        abreRelatorio(Q_Relatorio, idInventario, base, nSeq_TabelaPreco.toDouble());

        // One run over the inventory's labels, which the product footers take line by line;
        // it starts now when the labels are wanted, so that its errors come before any page.
        // The preview reads the lines of its first page each on its own instead, so that the
        // page does not wait for the run's sort of the whole inventory.
        DS_Caixas.setInventory(idInventario);
        const bool naTela =
            Sender != B_Imprime && ArquivoPlanilha.isEmpty() && ArquivoPDF.isEmpty();
        if (cbCaixas->isChecked() && naTela)
            DS_Caixas.readFirstLinesApart(kLinhasPrimeiraPagina);
        else if (cbCaixas->isChecked())
            DS_Caixas.open();
    }

    report::Report &relatorio = Layouts->layoutFor(base);
    relatorio.setAllowPrintToFile(true);
    if (Sender == B_Imprime) {
        // The print dialog comes first; cancelling it prints nothing and says nothing.
        relatorio.setDeviceType(report::Device::Printer);
        relatorio.print();
        fechaRelatorio.dismiss(); // open until the next request
        return;
    }

    // The pages are produced from the open data; afterwards the report query is let go.
    if (!ArquivoPlanilha.isEmpty()) {
        exportar_excel2(Q_Relatorio, ArquivoPlanilha);
        return;
    }
    if (!ArquivoPDF.isEmpty()) {
        // The page comes out blank, as the window shows it; the run says why.
        const bool semLinhas = Q_Relatorio.isEmpty();
        relatorio.setDeviceType(report::Device::PDFFile);
        relatorio.setOutputFileName(ArquivoPDF);
        relatorio.setShowCancelDialog(false); // nobody is at the window
        relatorio.onOverflow = contaEstouro;
        const auto semAviso = qScopeGuard([&relatorio] { relatorio.onOverflow = nullptr; });
        relatorio.print();
        if (semLinhas) {
            contaAoOperador(translated({QStringLiteral("Inventário %1 sem linhas."),
                                        QStringLiteral("Inventario %1 sin líneas."),
                                        QStringLiteral("Inventory %1 has no lines.")})
                                .arg(edtInventario->text().trimmed()));
        }
    } else {
        relatorio.setDeviceType(report::Device::Screen);
        Preview(Sender, relatorio);
    }
}

void TF_RSumarioInventarioFisico::AbreCaixas(double idInventarioProduto,
                                             const std::vector<CountedRow> &linhas)
{
    DS_Caixas.selectGroup(idInventarioProduto, linhas);
}

} // namespace inventory_summary
