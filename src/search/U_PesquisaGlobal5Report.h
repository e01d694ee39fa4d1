#pragma once

#include "SearchForm.h"
#include "db/Query.h"

#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>

class QAction;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QMenu;
class QRadioButton;
class QToolButton;

namespace forms {
class DataGrid;
class GridRowModel;
class QueryModel;
struct CellPaint;
} // namespace forms

namespace search {

// What a report parameter form asks of the multi-select search; LimpaParametros gives every
// field its default again.
struct TParametrosPesquisa
{
    QString Sql;
    // Multiple selection: the column collected from every ticked row, SEL counting as 0.
    QVariant ResultField = 1;
    QVariant DefaultField = 2;    // 1-based over the data columns
    QVariant DefaultOperator = 3; // 1-based, 1 = "Iniciado"
    QString nomeCampoAtivo;       // the active-flag column in capitals; empty: looked for
    pgStyle Style = pgWordSearch;
    bool utilizaMultiplasSelecao = false;
};

// The search for report parameters: the caller's statement as an inline view named T, filtered
// like the query-wrapping dialog and, when it carries an active flag, by active and inactive
// rows. In multiple selection the user ticks rows through the SEL column; the ticks live in the
// grid's local cache and never reach the database.
class TF_PesquisaGlobal5Report : public SearchForm
{
    Q_OBJECT
public:
    // Positions of the grid's columns: the tick box, nine data columns, the hidden active flag.
    static constexpr int kCheckColumn = 0;
    static constexpr int kDataColumns = 9;
    static constexpr int kActiveColumn = 10;

    explicit TF_PesquisaGlobal5Report(QWidget *owner = nullptr);
    ~TF_PesquisaGlobal5Report() override;

    TParametrosPesquisa parametrosPesquisa;

    // Runs one search as parametrosPesquisa describes it, then resets it. On OK: in single
    // selection every column of the current row; in multiple selection every column of the one
    // row there is, or column ResultField of every ticked row. Null when not confirmed; a failure
    // ends it quietly with what was gathered.
    std::unique_ptr<QStringList> Open();

    QString Predicado(const QString &operador, const QString &valor) const;

    db::Query Query{QStringLiteral("Data_Base")};
    forms::QueryModel *DataSource1 = nullptr;
    forms::GridRowModel *cxGrid1DBTableView1 = nullptr;
    forms::DataGrid *cxGrid1 = nullptr;
    QWidget *Panel1 = nullptr;
    QComboBox *ComboBox1 = nullptr;
    QComboBox *ComboBox2 = nullptr;
    QLineEdit *Word_Search = nullptr;
    QWidget *pnlAtivo = nullptr;
    QCheckBox *chkAtivos = nullptr;
    QCheckBox *chkInativos = nullptr;
    QRadioButton *RadioMaiuscula = nullptr;
    QRadioButton *RadioMinuscula = nullptr;
    QRadioButton *RadioIdentico = nullptr;
    QWidget *pnlMultiplasSelecao = nullptr;
    QToolButton *b_SelecionarTodos = nullptr;
    QToolButton *b_DesmarcarTodos = nullptr;
    QToolButton *b_InverterSelecao = nullptr;
    QToolButton *B_OK = nullptr;
    QToolButton *B_Cancela = nullptr;
    QToolButton *B_Localiza = nullptr;
    QMenu *PopupMenu1 = nullptr;
    QAction *Pesquisar1 = nullptr;
    QAction *OK1 = nullptr;
    QAction *Cancela1 = nullptr;
    QMenu *PopupMenu2 = nullptr;
    QAction *Localizar1 = nullptr;

    int Tag = 0;

    // Published handlers.
    void FormCreate(QObject *Sender);
    void FormShow(QObject *Sender);
    void FormCloseQuery(QObject *Sender, bool &CanClose);
    void B_OKClick(QObject *Sender);
    void B_CancelaClick(QObject *Sender);
    void B_LocalizaClick(QObject *Sender);
    void chkAtivosClick(QObject *Sender);
    void chkInativosClick(QObject *Sender);
    void cxGrid1DBTableView1DblClick(QObject *Sender);
    void cxGrid1DBTableView1CustomDrawCell(QObject *Sender, forms::CellPaint &AViewInfo,
                                           bool &ADone);
    void b_SelecionarTodosClick(QObject *Sender);
    void b_DesmarcarTodosClick(QObject *Sender);
    void b_InverterSelecaoClick(QObject *Sender);
    void Word_SearchChange(QObject *Sender);
    void Word_SearchKeyDown(QObject *Sender, int &Key, Qt::KeyboardModifiers Shift);
    void Pesquisar1Click(QObject *Sender);
    void Localizar1Click(QObject *Sender);
    void OK1Click(QObject *Sender);
    void Cancela1Click(QObject *Sender);

    void done(int result) override;

private:
    void buildControls();
    void bindHandlers();
    void MontaSQL();
    void LimpaParametros();
    // The SEL field, -1 without one.
    int selField() const;
    void setTicks(const std::function<QVariant(const QVariant &)> &change);
    QStringList rowTexts(int row) const;

    WordPanel m_panel;
};

// The shared instance, created at start-up and freed by LibExit; nullptr outside that span.
extern TF_PesquisaGlobal5Report *F_PesquisaGlobal5Report;

} // namespace search
