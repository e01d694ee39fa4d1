#pragma once

#include "SearchForm.h"
#include "db/Query.h"

#include <QVariant>

class QAction;
class QComboBox;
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

// The word-search dialog: wraps a caller's SELECT as an inline view like the query-wrapping
// dialog, but shows every column (ROWID too), never confirms by itself and searches with Enter
// anywhere in its search panel. The word and the case rule survive between calls.
class TF_PesquisaGlobal2 : public SearchForm
{
    Q_OBJECT
public:
    explicit TF_PesquisaGlobal2(QWidget *owner = nullptr);
    ~TF_PesquisaGlobal2() override;

    // ResultField (1-based, over every column) is the column returned; DefaultField and
    // DefaultOperator (1-based, 1 = "Contendo") preselect the search column and operator.
    struct OpenArgs
    {
        int ResultField = 1;
        int DefaultField = 1;
        int DefaultOperator = 1;
        pgStyle Style = pgSingle;
    };

    // Runs one lookup on SQL; null when nothing was chosen. A statement the database rejects
    // raises its error before the dialog shows.
    QVariant Open(const QString &SQL, const OpenArgs &args);

    QString Predicado(const QString &operador, const QString &valor) const;

    db::Query Query{QStringLiteral("Data_Base")};
    forms::QueryModel *DataSource1 = nullptr;
    forms::DataGrid *DBGrid1 = nullptr;
    QWidget *Panel1 = nullptr;
    QComboBox *ComboBox1 = nullptr;
    QComboBox *ComboBox2 = nullptr;
    QLineEdit *Word_Search = nullptr;
    QPushButton *B_Pesquisa = nullptr;
    QRadioButton *RadioMaiuscula = nullptr;
    QRadioButton *RadioMinuscula = nullptr;
    QRadioButton *RadioIdentico = nullptr;
    QToolButton *B_OK = nullptr;
    QToolButton *B_Cancela = nullptr;
    QMenu *PopupMenu1 = nullptr;
    QAction *Pesquisar1 = nullptr;
    QAction *OK1 = nullptr;
    QAction *Cancela1 = nullptr;
    QMenu *PopupMenu2 = nullptr;
    QAction *Localizar1 = nullptr;

    // Published handlers.
    void B_PesquisaClick(QObject *Sender);
    void DBGrid1TitleClick(const QString &Column);
    void FormShow(QObject *Sender);
    void B_OKClick(QObject *Sender);
    void B_CancelaClick(QObject *Sender);
    void DBGrid1DblClick(QObject *Sender);
    void OK1Click(QObject *Sender);
    void DBGrid1KeyDown(QObject *Sender, int &Key, Qt::KeyboardModifiers Shift);
    void Cancela1Click(QObject *Sender);
    void Pesquisar1Click(QObject *Sender);
    void Localizar1Click(QObject *Sender);
    void Word_SearchKeyDown(QObject *Sender, int &Key, Qt::KeyboardModifiers Shift);

private:
    void buildControls();
    void bindHandlers();

    WordPanel m_panel;
};

// The shared instance, created at start-up and freed by LibExit; nullptr outside that span.
extern TF_PesquisaGlobal2 *F_PesquisaGlobal2;

} // namespace search
