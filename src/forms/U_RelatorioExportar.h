#pragma once

#include "C_Consult_Form5.h"

class QComboBox;
class QFileDialog;
class QLabel;
class QLineEdit;
class QToolButton;

namespace db {
class Query;
}

namespace report {
class Report;
}

namespace forms {

// The export dialog: the format (spreadsheet or PDF) and the file of an export, started with
// Salvar as often as the user likes. The writing is done by a hidden printable form that lives
// as long as the dialog.
class TF_RelatorioExportar : public TF_Consult_Form5
{
    Q_OBJECT
public:
    explicit TF_RelatorioExportar(QWidget *owner = nullptr);
    ~TF_RelatorioExportar() override;

    // Set by exportar_relatorio before the dialog shows.
    db::Query *Q_Registro = nullptr;
    report::Report *ppRelatorio = nullptr;
    int NumeroTotalColunas = 0; // kept as the caller gave it; no export uses it

    QLabel *Label1 = nullptr;
    QComboBox *cxComboFormaExportar = nullptr;
    QLabel *Label11 = nullptr;
    QLineEdit *caminho = nullptr;
    QToolButton *b_arquivo = nullptr;
    QFileDialog *SaveDialog1 = nullptr;

    // Published handlers.
    void FormCreate(QObject *Sender);
    void FormShow(QObject *Sender);
    void FormDestroy(QObject *Sender);
    void b_arquivoClick(QObject *Sender);
    void B_LocalizaClick(QObject *Sender);
};

extern TF_RelatorioExportar *F_RelatorioExportar;

} // namespace forms
