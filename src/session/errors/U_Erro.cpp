/*
 * Turns an exception into something the user can read: a message window drawn in code, or a
 * listing of accounting inconsistencies. Translate is the way in. It looks for a marker in the
 * error's text, then either has the inconsistencies gathered and listed, or asks the database for
 * a friendlier wording and shows that. Memo1 keeps the text shown and sMensagemTecnica the raw
 * one; both are filled before the window opens, because its copy command reads them. Where a
 * message sink is set, the output goes there instead of opening a modal window.
 */
#include "U_Erro.h"

#include "U_ProcessarContabilizacaoInconsistencia.h"
#include "base/LanguageDispatch.h"
#include "db/Query.h"
#include "forms/AppExceptions.h"
#include "forms/Dialogs.h"
#include "forms/QueryModel.h"
#include "forms/Toolbar.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QToolButton>
#include <memory>

namespace errors {

TF_Erro *F_Erro = nullptr;

namespace {

// Found anywhere in an error's text, in exactly this case, it sends Translate down the accounting
// path.
const QString kMarcaContabil = QStringLiteral("CTB_ONLINE");
const QColor kBlue(0, 51, 153);
const QColor kNavy(0, 0, 128);

// The window's background: a white panel framed by a thin blue line, with a blue band along its
// left edge carrying the logo in white lettering.
QPixmap fundo()
{
    QPixmap pixmap(479, 209);
    pixmap.fill(Qt::white);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(QRect(0, 0, 152, 209), kBlue);
    p.setPen(QPen(kBlue, 1));
    p.setBrush(Qt::NoBrush);
    // The half-pixel offset centres the one-pixel pen on whole pixels (0.5 is the middle of column
    // 0, 478.5 that of column 478), so antialiasing does not blur the frame over two columns.
    p.drawRect(QRectF(0.5, 0.5, 478, 208));
    QFont logo(QStringLiteral("DejaVu Sans"));
    logo.setPixelSize(34);
    logo.setBold(true);
    p.setFont(logo);
    p.setPen(Qt::white);
    p.drawText(QRect(0, 60, 152, 50), Qt::AlignCenter, QStringLiteral("Quela"));
    QFont motto = logo;
    motto.setPixelSize(10);
    motto.setBold(false);
    p.setFont(motto);
    p.drawText(QRect(0, 108, 152, 20), Qt::AlignCenter, QStringLiteral("Sistemas Corporativos"));
    return pixmap;
}

// The icon: a dark blue disc with a white exclamation mark.
QPixmap icone()
{
    QPixmap pixmap(48, 48);
    // A new pixmap has undefined contents, so it is cleared before the disc is drawn; the corners
    // stay transparent.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(kNavy);
    p.drawEllipse(QRectF(1, 1, 46, 46));
    p.setBrush(Qt::white);
    // Bar and dot share the disc's vertical axis at 24: 21 plus half of 6, and 20.5 plus half of
    // 7.
    p.drawRoundedRect(QRectF(21, 9, 6, 21), 3, 3);
    p.drawEllipse(QRectF(20.5, 33, 7, 7));
    return pixmap;
}

// Runs an anonymous block of the host's packages on a query object of its own.
void executa(const QString &bloco)
{
    db::Query query(QStringLiteral("Data_Base"));
    query.sql().add(bloco);
    query.execSql();
}

} // namespace

TF_Erro::TF_Erro(QWidget *owner) : TForm(owner)
{
    setObjectName(QStringLiteral("F_Erro"));
    // The frameless window has no title bar to show this, but Exibe uses it as the caption of what
    // it sends to the message sink.
    setWindowTitle(QStringLiteral("Mensagem"));
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setFont(QFont(QStringLiteral("MS Sans Serif"), 8));
    setFixedSize(479, 208);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);
    setAutoFillBackground(true);

    // Created first, because later siblings are stacked above earlier ones: the button, icon and
    // memo have to lie over this background.
    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(rect());
    Image1->setPixmap(fundo());
    // The label covers the whole window, so mouse events have to pass through it to the form.
    Image1->setAttribute(Qt::WA_TransparentForMouseEvents);

    SpeedButton1 = forms::frameworkButton(this, QStringLiteral("SpeedButton1"),
                                          QStringLiteral("&OK"), {}, {}, QSize(100, 25));
    SpeedButton1->move(270, 169);
    SpeedButton1->setToolButtonStyle(Qt::ToolButtonTextOnly);
    SpeedButton1->setCursor(Qt::PointingHandCursor);

    Image2 = new QLabel(this);
    Image2->setObjectName(QStringLiteral("Image2"));
    Image2->setGeometry(164, 14, 53, 57);
    Image2->setAlignment(Qt::AlignCenter);
    Image2->setPixmap(icone());

    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setGeometry(159, 71, 305, 90);
    Memo1->setReadOnly(true);
    Memo1->setFrameShape(QFrame::NoFrame);
    Memo1->setPlainText(QString());
    QPalette navy = Memo1->palette();
    navy.setColor(QPalette::Text, kNavy);
    navy.setColor(QPalette::Base, Qt::white);
    Memo1->setPalette(navy);
    Memo1->setFocus();

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    Copiarinformaestcnicas1 = PopupMenu1->addAction(QStringLiteral("Copiar informações técnicas"));
    Copiarinformaestcnicas1->setObjectName(QStringLiteral("Copiarinformaestcnicas1"));
    Fechar1 = PopupMenu1->addAction(QStringLiteral("Fechar"));
    Fechar1->setObjectName(QStringLiteral("Fechar1"));
    Fechar1->setShortcut(QKeySequence(Qt::Key_Enter));
    // Shown in the menu; the form dispatches the key itself.
    Fechar1->setShortcutContext(Qt::WidgetShortcut);
    setPopupMenu(Memo1, PopupMenu1);

    // The dispatcher may still be null at this point; showEvent sets it again each time the window
    // appears.
    siLang_F_Erro = new base::WindowTranslation(this, base::mainLanguageDispatcher());
    siLang_F_Erro->setObjectName(QStringLiteral("siLang_F_Erro"));
    // Captions are given in the order of the language numbers: Portuguese, Spanish, English.
    siLang_F_Erro->addCaption(
        this, {QStringLiteral("Mensagem"), QStringLiteral("Mensaje"), QStringLiteral("Message")});
    siLang_F_Erro->addCaption(Copiarinformaestcnicas1,
                              {QStringLiteral("Copiar informações técnicas"),
                               QStringLiteral("Copiar información técnica"),
                               QStringLiteral("Copy technical details")});
    siLang_F_Erro->addCaption(
        Fechar1, {QStringLiteral("Fechar"), QStringLiteral("Cerrar"), QStringLiteral("Close")});

    bindEvent(SpeedButton1, Event::OnClick, QStringLiteral("SpeedButton1Click"),
              [this](QObject *s) { SpeedButton1Click(s); });
    bindEvent(Copiarinformaestcnicas1, Event::OnClick,
              QStringLiteral("Copiarinformaestcnicas1Click"),
              [this](QObject *s) { Copiarinformaestcnicas1Click(s); });
    // The menu entry shares the button's handler, so both ways of closing end the window alike.
    bindEvent(Fechar1, Event::OnClick, QStringLiteral("SpeedButton1Click"),
              [this](QObject *s) { SpeedButton1Click(s); });
}

TF_Erro::~TF_Erro() = default;

// Two nested try blocks share the work. The inner one covers translating and listing, and falls
// back to the error's own text; the outer one covers all the rest, such as showing the window, and
// falls back to a plain error box. An exception that left this noexcept function would end the
// process.
void TF_Erro::Translate(QObject *, const std::exception_ptr &E) noexcept
{
    try {
        // Fetched ahead of the inner try, because its catch block needs the text for the fallback.
        const QString texto = forms::exceptionText(E);
        QString detalhes; // shown besides the message only where nobody can copy them
        try {
            // On success this path returns before Exibe, so the message window does not open. If
            // the processing throws, the catch block below takes over and the window shows the
            // error's own text after all.
            if (texto.contains(kMarcaContabil)) {
                // The error's own text is not shown, and the technical text stays as it was.
                ProcessaInconsistencias();
                return;
            }
            sMensagemTecnica = texto;
            Memo1->setPlainText(MensagemExibida(texto));
        } catch (...) {
            // The user still learns what failed; why the translation did not come goes with
            // the technical details.
            const QString falha = forms::exceptionText(std::current_exception());
            // The window shows only the error's text; this addition reaches the user through the
            // copy command, or through the message sink by way of Exibe.
            detalhes = QStringLiteral("Falha ao traduzir a mensagem: ") + falha;
            sMensagemTecnica = texto + u'\n' + detalhes;
            Memo1->setPlainText(texto);
        }
        Exibe(detalhes);
    } catch (...) {
        // Shows the error that was handed in, not the later failure that led here.
        forms::showErrorBox(E);
    }
}

// The text is bound as a parameter, so quotes in it need no escaping. If the connection itself is
// what failed, this query is likely to fail too, and Translate then falls back to the raw text. No
// row gives an empty message.
QString TF_Erro::MensagemExibida(const QString &texto)
{
    db::Query query(QStringLiteral("Data_Base"));
    query.sql().add(QStringLiteral("select quela.pkg_erro.mensagem_erro(:1) mensagem from dual"));
    query.paramByName(QStringLiteral("1")).setAsString(texto);
    query.open();
    return query.eof() ? QString() : query.fieldByName(QStringLiteral("mensagem")).asString();
}

// The database gathers the pending inconsistencies; the listing shows them when there are any.
// Whatever happens once the listing is being created, the database's record of them is cleared.
void TF_Erro::ProcessaInconsistencias()
{
    // Stands outside the try block: when gathering fails, the clearing step is not run and the
    // error goes straight to Translate. The pieces are joined without line breaks, so the leading
    // blanks are what separates BEGIN from the next word.
    executa(QStringLiteral("BEGIN") +
            QStringLiteral("  QUELA_FIS.PKG_INCONSISTENCIA_CONTABIL.grava_inconsistencia;") +
            QStringLiteral("END;"));
    // Holds a failure of the listing until the records have been cleared; it is rethrown at the
    // end.
    std::exception_ptr falha;
    try {
        const std::unique_ptr<TF_ProcessarContabilizacaoInconsistencia> listagem(
            forms::createForm<TF_ProcessarContabilizacaoInconsistencia>());
        F_ProcessarContabilizacaoInconsistencia = listagem.get();
        listagem->Reabre();
        if (listagem->DS_Inconsistencia->rowCount() > 0) {
            // With a sink the rows go out as one warning, a line for each, because a modal listing
            // would wait for someone to close it.
            if (forms::seams().messageSink) {
                forms::MessageRequest aviso;
                aviso.caption = listagem->windowTitle();
                aviso.text = listagem->Linhas().join(u'\n');
                aviso.icon = QMessageBox::Warning;
                forms::messageBox(aviso);
            } else {
                listagem->showModal();
            }
        }
    } catch (...) {
        falha = std::current_exception();
    }
    // Runs whether or not the listing succeeded, so the next accounting error does not list these
    // rows again. If this block fails as well, its error leaves the method in place of the one
    // held in falha.
    executa(QStringLiteral("BEGIN") +
            QStringLiteral("  QUELA_FIS.PKG_INCONSISTENCIA_CONTABIL.zera_inconsistencia;") +
            QStringLiteral("  DELETE QUELA_FIS.INCONSISTENCIA_CONTABILIZACAO;") +
            QStringLiteral("END;"));
    if (falha)
        std::rethrow_exception(falha);
}

// Modally, or to the message sink of a run that nobody watches.
void TF_Erro::Exibe(const QString &detalhes)
{
    if (forms::seams().messageSink) {
        forms::MessageRequest mensagem;
        mensagem.caption = windowTitle();
        mensagem.text = Memo1->toPlainText();
        // Nobody can use the copy command here, so the details have to be part of the message.
        if (!detalhes.isEmpty())
            mensagem.text += u'\n' + detalhes;
        mensagem.icon = QMessageBox::Critical;
        forms::messageBox(mensagem);
        return;
    }
    // The same window serves one error after another, so the focus is put back on the text at each
    // showing.
    Memo1->setFocus();
    showModal();
}

void TF_Erro::SpeedButton1Click(QObject *)
{
    // Ends the modal loop started in Exibe, which lets Translate return to its caller.
    done(QDialog::Accepted);
}

// Puts the shown message and the technical one on the clipboard, each under a heading in the
// current language with an empty line between them. Both texts are split at line feeds and joined
// again with CR LF, so the whole has uniform line ends, the last line included.
void TF_Erro::Copiarinformaestcnicas1Click(QObject *)
{
    QStringList linhas;
    linhas << base::translated({QStringLiteral("****** Mensagem Exibida ******"),
                                QStringLiteral("****** Mensaje Mostrado ******"),
                                QStringLiteral("****** Message Shown ******")});
    linhas << Memo1->toPlainText().split(u'\n');
    linhas << QString()
           << base::translated({QStringLiteral("****** Mensagem Técnica ******"),
                                QStringLiteral("****** Mensaje Técnico ******"),
                                QStringLiteral("****** Technical Message ******")});
    linhas << sMensagemTecnica.split(u'\n');
    QGuiApplication::clipboard()->setText(linhas.join(QStringLiteral("\r\n")) +
                                          QStringLiteral("\r\n"));
}

// Made at start-up, before the dispatcher that DBSync sets: the window takes its language
// whenever it shows.
void TF_Erro::showEvent(QShowEvent *event)
{
    // Renewed at each showing, because the data module registers its dispatcher when it is
    // constructed and withdraws it when destroyed, either of which may happen between two
    // showings.
    siLang_F_Erro->setDispatcher(base::mainLanguageDispatcher());
    forms::TForm::showEvent(event);
}

} // namespace errors
