#pragma once

#include "C_Form5.h"

#include <memory>

class QPrinter;
class QPrintDialog;

namespace forms {

class DataGrid;

// The consultation window of the framework: Localizar, Detalhes, Imprime and the hidden
// Gráfico after B_Sair, and the ordering of a query grid by a clicked column title.
class TF_Consult_Form5 : public TF_Single_Form5
{
    Q_OBJECT
public:
    explicit TF_Consult_Form5(QWidget *owner = nullptr);
    ~TF_Consult_Form5() override;

    QWidget *ToolButton1 = nullptr;
    QToolButton *B_Localiza = nullptr;
    QToolButton *b_detalhe = nullptr;
    QToolButton *b_imprime = nullptr;
    QToolButton *b_grafico = nullptr;
    QPrintDialog *PrintDialog1 = nullptr;

    // Published handlers. A descendant's own Localizar handler calls B_LocalizaClick first.
    void B_LocalizaClick(QObject *Sender);
    // Orders the grid's query by the column titled FieldName: the statement is cut at its last
    // ORDER BY marker line (or gets a WHERE marker line when it has none) and ends with the
    // marker and an ORDER BY on the quoted field. The query runs again; an error it raises is
    // passed on with the new text kept and the query closed.
    void CliqueTitulo(DataGrid *Grid, const QString &FieldName);

    // Binds a data grid's title clicks to CliqueTitulo, through the application's exception
    // handling.
    void bindTitleClick(DataGrid *grid);

private:
    std::unique_ptr<QPrinter> m_printer;
};

} // namespace forms
