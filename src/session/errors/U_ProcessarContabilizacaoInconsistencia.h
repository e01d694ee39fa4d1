#pragma once

#include "db/Query.h"
#include "forms/C_Form5.h"
#include "report/Pipeline.h"
#include "report/Report.h"

class QPlainTextEdit;
class QToolButton;

namespace forms {
class QueryModel;
class TableGrid;
} // namespace forms

namespace report {
class TextElement;
}

namespace errors {

// The accounting inconsistencies recorded in the database, listed and printable with the current
// company and the day. The window only reads them: recording and clearing them is its creator's
// business.
class TF_ProcessarContabilizacaoInconsistencia : public forms::TF_Single_Form5
{
    Q_OBJECT
public:
    explicit TF_ProcessarContabilizacaoInconsistencia(QWidget *owner = nullptr);
    ~TF_ProcessarContabilizacaoInconsistencia() override;

    QWidget *ToolButton2 = nullptr;
    QToolButton *B_Imprime = nullptr;
    forms::TableGrid *cxGrid1 = nullptr;
    db::Query Q_Inconsistencia{QStringLiteral("Data_Base")};
    forms::QueryModel *DS_Inconsistencia = nullptr;
    // The whole description of the current row, wrapped, under the grid (the grid's column is
    // cut at 250 characters); the description cells show it as their hint too.
    QPlainTextEdit *Memo_Descricao = nullptr;

    report::Report Relatorio;
    report::MemoryDataSource Q_RelatorioRows; // the rows the grid holds, read for each run
    report::Pipeline Q_Relatorio{&Q_RelatorioRows, QStringLiteral("Q_Relatorio")};
    report::TextElement *pplbEmpresa = nullptr;
    report::TextElement *pplbPeriodo = nullptr;

    // Closes and opens the list again; the grid and its footer follow. Raises what the query
    // raises.
    void Reabre();

    const QString &empresaContabil() const { return sEmpresaContabil; }
    const QString &periodoContabil() const { return sPeriodoContabil; }

    // The rows as lines of text (company, date, key, kind, document, whole description), for a
    // run that nobody watches.
    QStringList Linhas() const;

    // Published handlers.
    void FormCreate(QObject *Sender);
    void FormShow(QObject *Sender);
    void B_ImprimeClick(QObject *Sender);
    void RelatorioBeforePrint(QObject *Sender);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void buildReport();
    void addTranslations();
    // The whole description of a row of the grid.
    QString descricaoCompleta(int row) const;
    void showDescricao();
    bool eventFilter(QObject *watched, QEvent *event) override;

    QString sEmpresaContabil;
    QString sPeriodoContabil;
};

// The listing of the current failure; nullptr while none is shown.
extern TF_ProcessarContabilizacaoInconsistencia *F_ProcessarContabilizacaoInconsistencia;

} // namespace errors
