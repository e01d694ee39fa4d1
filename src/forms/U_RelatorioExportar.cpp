/*
 * Builds a dialog that asks for a format and a path, then hands the export to the form held in
 * F_Print_Form5. The constructor lays out the fields and binds the handlers; FormCreate makes the
 * writing form and FormDestroy deletes it, so an export has to run between the two.
 * B_LocalizaClick reads both fields at the moment of the click and passes on either the query or
 * the report.
 */
#include "U_RelatorioExportar.h"

#include "C_Print_Form5.h"
#include "Dialogs.h"

#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QToolButton>
#include <utility>

namespace forms {

TF_RelatorioExportar *F_RelatorioExportar = nullptr;

TF_RelatorioExportar::TF_RelatorioExportar(QWidget *owner) : TF_Consult_Form5(owner)
{
    setObjectName(QStringLiteral("F_RelatorioExportar"));
    setWindowTitle(QStringLiteral("Exportar"));
    setClientSize(489, 168);

    // The inherited button serves as the save button here; its click is bound below to this
    // class's B_LocalizaClick.
    B_Localiza->setText(QStringLiteral("&Salvar"));
    B_Localiza->setToolTip(QStringLiteral("Salvar"));
    B_Localiza->setStatusTip(B_Localiza->toolTip());
    setToolButtonVisible(b_detalhe, false);
    setToolButtonVisible(b_imprime, false);

    // A caption right-aligned to the left of its field.
    const auto rotulo = [this](const QString &nome, const QString &texto, int top) {
        auto *label = new QLabel(texto, this);
        label->setObjectName(nome);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        place(label, 20, top, 50, 21);
        return label;
    };
    Label1 = rotulo(QStringLiteral("Label1"), QStringLiteral("Formato"), 74);
    cxComboFormaExportar = new QComboBox(this);
    cxComboFormaExportar->setObjectName(QStringLiteral("cxComboFormaExportar"));
    // The order matters: B_LocalizaClick tests the position, not the text, and takes index 0 as
    // Excel.
    cxComboFormaExportar->addItems({QStringLiteral("Excel"), QStringLiteral("PDF")});
    place(cxComboFormaExportar, 75, 74, 219, 21);

    Label11 = rotulo(QStringLiteral("Label11"), QStringLiteral("Caminho"), 104);
    caminho = new QLineEdit(this);
    caminho->setObjectName(QStringLiteral("caminho"));
    place(caminho, 75, 104, 331, 21);
    QWidget::setTabOrder(cxComboFormaExportar, caminho);

    b_arquivo = new QToolButton(this);
    b_arquivo->setObjectName(QStringLiteral("b_arquivo"));
    b_arquivo->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
    b_arquivo->setAutoRaise(true);
    b_arquivo->setFocusPolicy(Qt::NoFocus); // a speed button never takes the focus
    place(b_arquivo, 412, 103, 20, 22);

    // One dialog object, owned by the form through its parent, serves each browse click.
    SaveDialog1 = new QFileDialog(this);
    SaveDialog1->setObjectName(QStringLiteral("SaveDialog1"));
    SaveDialog1->setAcceptMode(QFileDialog::AcceptSave);
    SaveDialog1->setOption(QFileDialog::DontUseNativeDialog);
    // A name typed without an extension gets this one, so vendas comes back as vendas.xlsx.
    SaveDialog1->setDefaultSuffix(QStringLiteral("xlsx"));

    bindEvent(this, Event::OnCreate, QStringLiteral("FormCreate"),
              [this](QObject *s) { FormCreate(s); });
    bindEvent(this, Event::OnShow, QStringLiteral("FormShow"), [this](QObject *s) { FormShow(s); });
    bindEvent(this, Event::OnDestroy, QStringLiteral("FormDestroy"),
              [this](QObject *s) { FormDestroy(s); });
    bindEvent(b_arquivo, Event::OnClick, QStringLiteral("b_arquivoClick"),
              [this](QObject *s) { b_arquivoClick(s); });
    bindEvent(B_Localiza, Event::OnClick, QStringLiteral("B_LocalizaClick"),
              [this](QObject *s) { B_LocalizaClick(s); });
}

// The printable form that writes the files, never shown; all exports of a showing share it,
// and so its workbook.
void TF_RelatorioExportar::FormCreate(QObject *Sender)
{
    TF_Consult_Form5::FormCreate(Sender);
    F_Print_Form5 = createForm<TF_Print_Form5>();
}

void TF_RelatorioExportar::FormShow(QObject *Sender)
{
    TF_Consult_Form5::FormShow(Sender);
    // Each showing starts again at Excel, while the path field is not reset here.
    cxComboFormaExportar->setCurrentIndex(0);
}

TF_RelatorioExportar::~TF_RelatorioExportar()
{
    // Fired from this destructor because FormDestroy belongs to this class; by the time the base
    // destructor runs, this part of the object is gone.
    fireOnDestroy();
}

void TF_RelatorioExportar::FormDestroy(QObject *Sender)
{
    TF_Consult_Form5::FormDestroy(Sender);
    // The global is cleared before the deletion starts, so code running during it finds null and
    // not a half-destroyed form.
    delete std::exchange(F_Print_Form5, nullptr);
}

void TF_RelatorioExportar::b_arquivoClick(QObject *)
{
    // Cancelling leaves the path already in the field untouched.
    if (execDialog(*SaveDialog1) != QDialog::Accepted)
        return;
    const QStringList escolhidos = SaveDialog1->selectedFiles();
    if (!escolhidos.isEmpty())
        caminho->setText(escolhidos.first());
}

void TF_RelatorioExportar::B_LocalizaClick(QObject *Sender)
{
    // The inherited handling runs first, even when the empty path then stops the export.
    TF_Consult_Form5::B_LocalizaClick(Sender);
    if (caminho->text().isEmpty()) {
        messageBox({QStringLiteral("Informação"),
                    QStringLiteral("Não foi informado o caminho para salvar o arquivo. Por favor, "
                                   "verifique!"),
                    QMessageBox::Information, QMessageBox::Ok});
        caminho->setFocus();
        return;
    }
    // The Excel branch needs Q_Registro and the other one ppRelatorio, each dereferenced without a
    // null test.
    if (cxComboFormaExportar->currentIndex() != 0)
        F_Print_Form5->exportar_pdf(*ppRelatorio, caminho->text() + QStringLiteral(".pdf"));
    else
        F_Print_Form5->exportar_excel2(*Q_Registro, caminho->text());
}

} // namespace forms
