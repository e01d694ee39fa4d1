#pragma once

#include "SearchForm.h"
#include "db/Query.h"

#include <QVariant>

class QAction;
class QComboBox;
class QLineEdit;
class QMenu;
class QRadioButton;
class QToolButton;

namespace forms {
class DataGrid;
class QueryModel;
} // namespace forms

namespace search {

// The shared lookup dialog: wraps a caller's SELECT as an inline view, lets the user filter it
// by one column and order it by a column title, and returns one column of the chosen row.
// One instance serves every lookup; what the user typed and chose survives between calls.
class TF_PesquisaGlobal5 : public SearchForm
{
    Q_OBJECT
public:
    explicit TF_PesquisaGlobal5(QWidget *owner = nullptr);
    ~TF_PesquisaGlobal5() override;

    // What one lookup returns and offers. ResultField (1-based, over every column of the
    // statement, ROWID included) is the column returned; DefaultField and DefaultOperator
    // (1-based) preselect the search column and operator; OrderField, when given, orders the
    // list at first.
    struct OpenArgs
    {
        int ResultField = 1;
        int DefaultField = 1;
        int DefaultOperator = 1;
        pgStyle Style = pgSingle;
        QString OrderField;
    };

    // Runs one lookup on SQL. Returns null when nothing was chosen. A statement the database
    // rejects raises its error before the dialog shows.
    QVariant Open(const QString &SQL, const OpenArgs &args);

    QString Predicado(const QString &operador, const QString &valor) const;

    db::Query Query{QStringLiteral("Data_Base")};
    forms::QueryModel *DataSource1 = nullptr;
    forms::DataGrid *DBGrid1 = nullptr;
    QWidget *Panel1 = nullptr;
    QComboBox *ComboBox1 = nullptr;
    QComboBox *ComboBox2 = nullptr;
    QLineEdit *Word_Search = nullptr;
    QRadioButton *RadioMaiuscula = nullptr;
    QRadioButton *RadioMinuscula = nullptr;
    QRadioButton *RadioIdentico = nullptr;
    QToolButton *B_OK = nullptr;
    QToolButton *B_Cancela = nullptr;
    QToolButton *B_Localiza = nullptr;
    QMenu *PopupMenu1 = nullptr;
    QAction *Pesquisar1 = nullptr;
    QAction *OK1 = nullptr;
    QAction *Cancela1 = nullptr;
    QMenu *PopupMenu2 = nullptr;
    QAction *Localizar1 = nullptr;

    // 1 while the search panel is offered, else 0; decides where the focus starts.
    int Tag = 0;

    // Published handlers.
    void B_OKClick(QObject *Sender);
    void B_CancelaClick(QObject *Sender);
    void DBGrid1DblClick(QObject *Sender);
    void OK1Click(QObject *Sender);
    void Cancela1Click(QObject *Sender);
    void Pesquisar1Click(QObject *Sender);
    void Localizar1Click(QObject *Sender);
    void Word_SearchKeyDown(QObject *Sender, int &Key, Qt::KeyboardModifiers Shift);
    void Word_SearchChange(QObject *Sender);
    void B_LocalizaClick(QObject *Sender);
    void DBGrid1TitleClick(const QString &Column);
    void QueryAfterOpen(db::Query &DataSet);
    void FormShow(QObject *Sender);

private:
    void buildControls();
    void bindHandlers();
    void openQuery();

    WordPanel m_panel;
};

// The shared instance, created at start-up and freed by LibExit; nullptr outside that span.
extern TF_PesquisaGlobal5 *F_PesquisaGlobal5;

} // namespace search
