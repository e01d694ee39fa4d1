#pragma once

#include "forms/Form.h"

#include <exception>

class QAction;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QToolButton;

namespace base {
class WindowTranslation;
}

namespace errors {

// The plug-in's application-wide exception handler and the window that shows its result. The
// database turns the raw error text into the message shown; the raw text stays available for
// copying. Errors of the host's online accounting instead list the inconsistencies the database
// gathers, which are cleared afterwards.
class TF_Erro : public forms::TForm
{
    Q_OBJECT
public:
    explicit TF_Erro(QWidget *owner = nullptr);
    ~TF_Erro() override;

    QLabel *Image1 = nullptr;
    QToolButton *SpeedButton1 = nullptr;
    QLabel *Image2 = nullptr;
    QPlainTextEdit *Memo1 = nullptr;
    QMenu *PopupMenu1 = nullptr;
    QAction *Copiarinformaestcnicas1 = nullptr;
    QAction *Fechar1 = nullptr;

    // The raw text of the last error shown through the message window.
    const QString &mensagemTecnica() const { return sMensagemTecnica; }

    // The exception handler: returns once the message window or the listing has been closed.
    // When the translation itself fails, the error's own text is shown and the failure joins
    // the technical details; nothing leaves the handler, so it never runs for its own failure.
    // In a run that nobody watches, what would be shown goes to the message sink instead.
    void Translate(QObject *Sender, const std::exception_ptr &E) noexcept;

    // Published handlers.
    void SpeedButton1Click(QObject *Sender);
    void Copiarinformaestcnicas1Click(QObject *Sender);

protected:
    void showEvent(QShowEvent *event) override;

private:
    QString MensagemExibida(const QString &texto);
    void ProcessaInconsistencias();
    void Exibe(const QString &detalhes);

    QString sMensagemTecnica;
    base::WindowTranslation *siLang_F_Erro = nullptr;
};

// The shared instance, created at start-up and freed by LibExit; nullptr outside that span.
extern TF_Erro *F_Erro;

} // namespace errors
