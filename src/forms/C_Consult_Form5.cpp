/*
 * Adds the consultation window's toolbar buttons and print dialog, and re-sorts a grid's query
 * when a column title is clicked. A click bound by bindTitleClick passes through guarded to
 * CliqueTitulo, which closes the query, edits its SQL lines in place and opens it again. The
 * marker lines stay in the SQL, so the next click finds the earlier ordering and replaces it.
 */
#include "C_Consult_Form5.h"

#include "AppExceptions.h"
#include "DataGrid.h"
#include "QueryModel.h"
#include "base/WaitCursor.h"
#include "db/Query.h"

#include <QPrintDialog>
#include <QPrinter>
#include <QToolBar>
#include <QToolButton>

namespace forms {

namespace {
const QString kWhereMarker = QStringLiteral("/* Clausula WHERE */");
const QString kOrderByMarker = QStringLiteral("/* Clausula ORDER BY */");
} // namespace

TF_Consult_Form5::TF_Consult_Form5(QWidget *owner)
    : TF_Single_Form5(owner), m_printer(std::make_unique<QPrinter>())
{
    setObjectName(QStringLiteral("F_Consult_Form5"));
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    B_Sair->setToolTip(QStringLiteral("Fechar a janela"));
    B_Sair->setStatusTip(B_Sair->toolTip());

    ToolButton1 = addDivider(ToolBar1, QStringLiteral("ToolButton1"), 8);
    B_Localiza = addToolButton(ToolBar1, QStringLiteral("B_Localiza"), QStringLiteral("&Localizar"),
                               QStringLiteral("Localiza um registro"), Glyph::Search);
    b_detalhe =
        addToolButton(ToolBar1, QStringLiteral("b_detalhe"), QStringLiteral("&Detalhes"),
                      QStringLiteral("Exibir detalhes do item selecionado"), Glyph::Details);
    b_imprime = addToolButton(ToolBar1, QStringLiteral("b_imprime"), QStringLiteral("&Imprime"),
                              QStringLiteral("Imprimir os dados da consulta"), Glyph::Print);
    b_grafico = addToolButton(ToolBar1, QStringLiteral("b_grafico"), QStringLiteral("&Gráfico"),
                              QStringLiteral("Exibir o gráfico da consulta"), Glyph::Chart);
    setToolButtonVisible(b_grafico, false);

    PrintDialog1 = new QPrintDialog(m_printer.get(), this);
    PrintDialog1->setObjectName(QStringLiteral("PrintDialog1"));

    bindEvent(B_Localiza, Event::OnClick, QStringLiteral("B_LocalizaClick"),
              [this](QObject *s) { B_LocalizaClick(s); });
}

// Defined here, where QPrinter is a complete type: the header only forward-declares it, and
// unique_ptr needs the full type to delete it.
TF_Consult_Form5::~TF_Consult_Form5() = default;

// The focused control runs its exit handling before the descendant's search or save action.
void TF_Consult_Form5::B_LocalizaClick(QObject *)
{
    clearActiveControl();
}

void TF_Consult_Form5::CliqueTitulo(DataGrid *Grid, const QString &FieldName)
{
    const base::WaitCursor hourglass;
    QueryModel *model = Grid->queryModel();
    db::Query *query = model ? model->query() : nullptr;
    if (!query)
        return;
    query->close();
    // Refreshed here as well as after open, so that when open throws the grid has already been
    // refreshed for the closed query.
    Grid->refresh();

    db::SqlLines &sql = query->sql();
    // Index 0 stands for "not found": a marker on the first line is not recognised.
    int marker = 0;
    for (int i = 0; i < sql.count(); ++i) {
        if (sql[i].contains(kOrderByMarker))
            marker = i;
    }
    if (marker > 0) {
        while (sql.count() > marker)
            sql.remove(sql.count() - 1);
    } else {
        sql.add(kWhereMarker);
    }
    sql.add(kOrderByMarker);
    QString quoted = FieldName;
    // Doubled quotes keep the name a single SQL identifier: a"b is sent as "a""b".
    quoted.replace(u'"', QStringLiteral("\"\""));
    sql.add(QStringLiteral("ORDER BY \"") + quoted + u'"');

    query->open();
    Grid->refresh();
}

void TF_Consult_Form5::bindTitleClick(DataGrid *grid)
{
    // With this as the receiver, Qt drops the connection when the form or the grid is destroyed,
    // so the captured pointers are not used afterwards.
    connect(grid, &DataGrid::titleClicked, this,
            guarded([this, grid](const QString &field) { CliqueTitulo(grid, field); }));
}

} // namespace forms
