#pragma once

#include "InventoryReportLayouts.h"
#include "LabelRows.h"
#include "db/Query.h"
#include "forms/C_Print_Form5.h"
#include "reports/QueryDataSource.h"
#include "summary/ReportQueries.h"

#include <QPointer>
#include <QStringList>
#include <QVariant>
#include <memory>

class QCheckBox;
class QLabel;
class QLineEdit;
class QToolButton;

namespace forms {
class RadioGroup;
}

namespace inventory_summary {

// The inventory header: every column of the inventory, its store as "code - name", its state as
// text and the company that owns the store. Parameter id_inventario (floating point).
inline const QStringList kInventarioSql = {
    QStringLiteral("select /*PRG #8266*/"),
    QStringLiteral("       i.*,"),
    QStringLiteral("       (a.codigo_almoxarifado ||' - '||a.nome) almoxarifado,"),
    QStringLiteral("       decode(i.situacao,0,'Pendente',1,'Iniciado',2,'Finalizado') "
                   "descricao_situacao,"),
    QStringLiteral("       a.codigo_empresa"),
    QStringLiteral("  from quela_pcp.inventario i,"),
    QStringLiteral("       quela_mat.almoxarifado a"),
    QStringLiteral(" where i.codigo_almoxarifado = a.codigo_almoxarifado"),
    QStringLiteral("   and i.id_inventario       = :id_inventario"),
};

// The inventory lookup: date, code (the value returned) and store, newest first.
inline const QString kPesquisaInventarioSql =
    QStringLiteral("Select /*PRG #8266*/ DATA \"Data\",ID_INVENTARIO \"Código Inventário\", "
                   "CODIGO_ALMOXARIFADO \"Código Almoxarifado\"   from Quela_Pcp.Inventario I  "
                   "order by DATA desc");

// The price table lookup: number (the value returned) and description of the active tables.
inline const QString kPesquisaTabelaPrecoSql = QStringLiteral(
    "SELECT /*PRG# 6089*/ Numero_Tabela \"Número Tabela\", descricao \"Descrição\" FROM "
    "quela_ven.tabela_preco where cancelado = 0");

// The same lookups with their column titles in Spanish and English.
inline const QStringList kPesquisaInventarioSqlIdiomas = {
    kPesquisaInventarioSql,
    QStringLiteral("Select /*PRG #8266*/ DATA \"Fecha\",ID_INVENTARIO \"Código Inventario\", "
                   "CODIGO_ALMOXARIFADO \"Código Almacén\"   from Quela_Pcp.Inventario I  "
                   "order by DATA desc"),
    QStringLiteral("Select /*PRG #8266*/ DATA \"Date\",ID_INVENTARIO \"Inventory Code\", "
                   "CODIGO_ALMOXARIFADO \"Store Code\"   from Quela_Pcp.Inventario I  "
                   "order by DATA desc"),
};
inline const QStringList kPesquisaTabelaPrecoSqlIdiomas = {
    kPesquisaTabelaPrecoSql,
    QStringLiteral("SELECT /*PRG# 6089*/ Numero_Tabela \"Número Tabla\", descricao \"Descripción\" "
                   "FROM quela_ven.tabela_preco where cancelado = 0"),
    QStringLiteral("SELECT /*PRG# 6089*/ Numero_Tabela \"Table Number\", descricao \"Description\" "
                   "FROM quela_ven.tabela_preco where cancelado = 0"),
};

// The window of the physical inventory summary report: which inventory, on which price basis,
// and whether the labels read are listed under each product.
class TF_RSumarioInventarioFisico : public forms::TF_Print_Form5
{
    Q_OBJECT
public:
    explicit TF_RSumarioInventarioFisico(QWidget *owner = nullptr);
    ~TF_RSumarioInventarioFisico() override;

    QLabel *Label1 = nullptr;
    QLineEdit *edtInventario = nullptr;
    QToolButton *bPsqInventario = nullptr;
    QLabel *lbl1 = nullptr;
    QLabel *lblAlmoxarifado = nullptr;
    QLabel *lbl2 = nullptr;
    QLabel *lblData = nullptr;
    QLabel *Label6 = nullptr;
    forms::RadioGroup *RadioGroup1 = nullptr;
    QLineEdit *Ed_TabelaPreco = nullptr;
    QToolButton *Btn_TabelaPreco = nullptr;
    QLabel *L_DescricaoTabela = nullptr;
    QCheckBox *cbCaixas = nullptr;

    // Stays open after each lookup on the last inventory looked up.
    db::Query Q_Inventario{QStringLiteral("Data_Base")};

    // The report's rows and the labels read in the inventory, handed out product line by product
    // line as the layouts ask.
    db::Query Q_Relatorio{QStringLiteral("Data_Base")};
    db::Query Q_Caixas{QStringLiteral("Data_Base")};
    report::QueryDataSource DS_Relatorio{Q_Relatorio};
    LabelRows DS_Caixas{Q_Caixas};
    // ppReport and ppReportValor with their pipelines and band handlers.
    std::unique_ptr<InventoryReportLayouts> Layouts;

    // When set, Visualiza writes the report to this PDF file instead of showing it (the batch
    // mode of scheduled jobs).
    QString ArquivoPDF;
    // When set, Visualiza writes the report's rows to this spreadsheet file instead (batch mode).
    QString ArquivoPlanilha;

    // SEQUENCIAL_TABELA_PRECO of the chosen stock price table: null until a table is looked up,
    // 0 while no valid table is chosen.
    QVariant nSeq_TabelaPreco;

    // Published handlers.
    void edtInventarioExit(QObject *Sender);
    void edtInventarioKeyDown(QObject *Sender, int &Key, Qt::KeyboardModifiers Shift);
    void edtInventarioKeyPress(QObject *Sender, int &Key, Qt::KeyboardModifiers Shift);
    void bPsqInventarioClick(QObject *Sender);
    void RadioGroup1Click(QObject *Sender);
    void Ed_TabelaPrecoExit(QObject *Sender);
    void Ed_TabelaPrecoKeyDown(QObject *Sender, int &Key, Qt::KeyboardModifiers Shift);
    void Btn_TabelaPrecoClick(QObject *Sender);
    // Visualiza and Imprime: tells them apart by the sender (B_Imprime prints).
    void VisualizaImprime(QObject *Sender);
    // The labels that the report's rows of one product group counted (the product footers'
    // request).
    void AbreCaixas(double idInventarioProduto, const std::vector<CountedRow> &linhas);

private:
    void buildControls();
    void addTranslations();
    void bindHandlers();
    void setTabelaPrecoVisible(bool visible);
    // Moves the focus; ends the action when the control left behind refuses to let it go.
    void focusOrAbort(QWidget *control);
};

// The report window most recently opened by the library's entry point.
extern QPointer<TF_RSumarioInventarioFisico> F_RSumarioInventarioFisico;

// The warning for a code that names no inventory, at the window and in batch runs.
QString inventarioNaoEncontrado(const QString &codigo);

} // namespace inventory_summary
