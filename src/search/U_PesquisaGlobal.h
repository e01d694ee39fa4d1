#pragma once

#include "SearchForm.h"
#include "db/Query.h"

#include <QVariant>

class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QRadioButton;
class QToolButton;

namespace forms {
class DataGrid;
class QueryModel;
} // namespace forms

namespace search {

// The lookup dialog whose caller prepares the statement itself. The search word is bound to the
// statement's text parameter WordSearch, upper-cased, with wildcards by the chosen mode; a title
// click orders the statement by that column, a second click on it the other way round. The whole
// confirmed row stays readable through GetResults.
class TF_PesquisaGlobal : public SearchForm
{
    Q_OBJECT
public:
    explicit TF_PesquisaGlobal(QWidget *owner = nullptr);
    ~TF_PesquisaGlobal() override;

    // The caller's statement; with WordSearch it compares an upper-cased column with :WordSearch
    // by LIKE. Title clicks rewrite it; the caller writes its own text again when it needs it.
    db::Query Query{QStringLiteral("Data_Base")};
    int ResultField = 1; // 1-based column whose value Open returns
    bool WordSearch = false;

    // Shows the list; on OK returns column ResultField of the current row and keeps every column
    // of it for GetResults, else returns null and keeps what an earlier OK kept.
    QVariant Open();
    // Column index (1-based) of the row confirmed at the last OK; null outside.
    QVariant GetResults(int index) const;

    forms::QueryModel *DataSource1 = nullptr;
    forms::DataGrid *DBGrid1 = nullptr;
    QWidget *Panel1 = nullptr;
    QLabel *Label1 = nullptr;
    QLineEdit *Word_Search = nullptr;
    QRadioButton *RadioButton1 = nullptr; // Conteúdo
    QRadioButton *RadioButton2 = nullptr; // Iniciado por
    QRadioButton *RadioButton3 = nullptr; // Finalizado por
    QPushButton *B_Pesquisa = nullptr;
    QToolButton *B_OK = nullptr;
    QToolButton *B_Cancela = nullptr;
    QMenu *PopupMenu1 = nullptr;
    QAction *Pesquisar1 = nullptr;
    QAction *OK1 = nullptr;
    QAction *Cancela1 = nullptr;
    QMenu *PopupMenu2 = nullptr;
    QAction *Pesquisar2 = nullptr;

    // Published handlers.
    void FormShow(QObject *Sender);
    void B_PesquisaClick(QObject *Sender);
    void B_OKClick(QObject *Sender);
    void B_CancelaClick(QObject *Sender);
    void DBGrid1DblClick(QObject *Sender);
    void OK1Click(QObject *Sender);
    void Cancela1Click(QObject *Sender);
    void Pesquisar1Click(QObject *Sender);
    void Pesquisar2Click(QObject *Sender);
    void DBGrid1TitleClick(const QString &Column);

private:
    void buildControls();
    void bindHandlers();
    // Fills :WordSearch from the search box by the chosen mode.
    void setWordSearch();

    QVariantList Results;
};

// Orders the query behind a grid by one of its columns: the statement is rewritten as one line
// ending in an ORDER BY on the quoted column, ascending, or descending when it was ascending on
// that column already; the parameter values stay. A statement the database then rejects is
// answered by "Erro no filtro!", put back and reopened, and the action ends silently. Does
// nothing when the grid shows no query.
void OrdenaPorColuna(forms::DataGrid &Grid, const QString &Column);

// The shared instance, created at start-up and freed by LibExit; nullptr outside that span.
extern TF_PesquisaGlobal *F_PesquisaGlobal;

} // namespace search
