/*
 * Runs the inventory summary form with nobody at the window. batchRequestFromEnvironment() decides
 * whether there is a request, and runBatch() has fill() check it, enter it through the form's own
 * event handlers and start the output. Messages are redirected to standard error and set a flag
 * that turns the run into a failure. The outcome is left in SUMARIO_BATCH_STATUS.
 */
#include "BatchSummary.h"

#include "U_RSumarioInventarioFisico.h"
#include "forms/AppExceptions.h"
#include "forms/Dialogs.h"
#include "forms/controls/RadioGroup.h"
#include "report/OutputFile.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QToolButton>
#include <cstdio>
#include <stdexcept>

namespace inventory_summary {

namespace {

QString environment(const char *name)
{
    return qEnvironmentVariable(name).trimmed();
}

void tell(const QString &text)
{
    std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
    std::fflush(stderr);
}

bool isWholeNumber(const QString &text)
{
    if (text.isEmpty())
        return false;
    for (const QChar c : text) {
        if (c < u'0' || c > u'9')
            return false;
    }
    return true;
}

// Runs one request; any message the form shows counts as a failure.
bool fill(TF_RSumarioInventarioFisico &form, const BatchRequest &request, bool &warned)
{
    if (!isWholeNumber(request.inventory)) {
        tell(QStringLiteral("Inventário inválido: '%1'. Informe o código do inventário.")
                 .arg(request.inventory));
        return false;
    }
    // The host's rules for its options: digits only, no sign, no exponent.
    const bool numeric = isWholeNumber(request.basis) && request.basis.size() == 1;
    // An empty basis means NaoListar. Otherwise toInt() is only trusted together with `numeric`,
    // which allows a single digit: "12" or "+1" is refused below whatever it converts to.
    const int basis = request.basis.isEmpty() ? int(NaoListar) : request.basis.toInt();
    if (!request.basis.isEmpty() && (!numeric || basis > NaoListar)) {
        tell(QStringLiteral("Base de valor inválida: '%1'. Use 0 (Custo Produto), 1 (Custo "
                            "Médio Ponderado), 2 (Tabela Preço Estoque), 3 (Última Entrada) "
                            "ou 4 (Não Listar).")
                 .arg(request.basis));
        return false;
    }
    // Nine digits at most keep the number within an int: 999999999 is below 2147483647.
    if (!request.table.isEmpty() && (!isWholeNumber(request.table) || request.table.size() > 9)) {
        tell(QStringLiteral("Tabela de preço inválida: '%1'. Informe o número da tabela.")
                 .arg(request.table));
        return false;
    }
    if (!request.table.isEmpty() && basis != TabelaPrecoEstoque) {
        tell(QStringLiteral("A tabela de preço só vale para a base 2 (Tabela Preço Estoque)."));
        return false;
    }

    form.edtInventario->setText(request.inventory);
    // The exit handler is called by hand, as leaving the field would do, and Q_Inventario is
    // looked at only afterwards to see whether the inventory was found.
    form.edtInventarioExit(form.edtInventario);
    if (!form.Q_Inventario.active() || form.Q_Inventario.isEmpty()) {
        tell(inventarioNaoEncontrado(request.inventory));
        return false;
    }
    // The basis goes in before the table, in the order a user would follow, since the table only
    // applies to one basis.
    form.RadioGroup1->setItemIndex(basis);
    form.RadioGroup1Click(form.RadioGroup1);
    if (!request.table.isEmpty()) {
        form.Ed_TabelaPreco->setText(request.table);
        form.Ed_TabelaPrecoExit(form.Ed_TabelaPreco);
    }
    form.cbCaixas->setChecked(request.labels);
    // The handlers above may have shown a message, which set the flag through the sink in
    // runBatch(). Stopping here keeps a half-filled form from producing a file.
    if (warned)
        return false;

    // The file names are set only now, right before the output is started; runBatch() clears them
    // again afterwards.
    form.ArquivoPDF = request.pdfFile;
    form.ArquivoPlanilha = request.xlsxFile;
    form.VisualizaImprime(form.B_Visualiza);
    return !warned;
}

} // namespace

std::optional<BatchRequest> batchRequestFromEnvironment()
{
    if (!qEnvironmentVariableIsSet("SUMARIO_BATCH_PDF") &&
        !qEnvironmentVariableIsSet("SUMARIO_BATCH_XLSX"))
        return std::nullopt;
    // Made by a host for itself: one started from a shell or a program that holds the variables
    // has inherited them, and its user expects the window.
    bool numeric = false;
    // The conversion on the left runs first and sets `numeric`, which is then tested. A missing or
    // malformed id gives 0 and false, so there is no request.
    if (environment("SUMARIO_BATCH_PROCESS").toLongLong(&numeric) !=
            QCoreApplication::applicationPid() ||
        !numeric)
        return std::nullopt;
    BatchRequest request;
    // Paths are taken untrimmed, because a blank may be part of a file name; the other values go
    // through environment().
    request.pdfFile = qEnvironmentVariable("SUMARIO_BATCH_PDF");
    request.xlsxFile = qEnvironmentVariable("SUMARIO_BATCH_XLSX");
    request.inventory = environment("SUMARIO_BATCH_INVENTORY");
    request.basis = environment("SUMARIO_BATCH_BASIS");
    request.table = environment("SUMARIO_BATCH_TABLE");
    request.labels = environment("SUMARIO_BATCH_LABELS") == QLatin1String("1");
    return request;
}

bool runBatch(TF_RSumarioInventarioFisico &form, const BatchRequest &request) noexcept
{
    bool written = false;
    bool warned = false;
    // Nobody is there to answer: each message is written out and ends the request.
    const forms::RedirectMessages toStandardError([&warned](const forms::MessageRequest &message) {
        tell(message.caption.isEmpty() ? message.text
                                       : message.caption + QLatin1Char(' ') + message.text);
        if (!message.detail.isEmpty())
            tell(message.detail);
        warned = true;
    });
    try {
        // A scheduler stops a run with a signal: the partial file goes with it.
        const report::InterruptCleanup interrupts;
        // Equal means both names are empty or both are given; neither says which single file to
        // write.
        if (request.pdfFile.isEmpty() == request.xlsxFile.isEmpty())
            tell(QStringLiteral("Informe o arquivo PDF ou a planilha do relatório, um dos dois."));
        else
            written = fill(form, request, warned);
    } catch (const forms::EAbort &) {
        // The form has said why.
    } catch (...) {
        // As at the window: the application's handler says it, here through the sink.
        forms::handleException(std::current_exception());
    }
    // Cleared on success and failure alike, so a later use of the form does not write to these
    // files again.
    form.ArquivoPDF.clear();
    form.ArquivoPlanilha.clear();
    qputenv("SUMARIO_BATCH_STATUS", written ? "ok" : "failed");
    return written;
}

void refuseBatch(const QString &reason) noexcept
{
    // An exception leaving a noexcept function would end the process, so a failed message is
    // dropped and the status is still set.
    try {
        tell(reason);
    } catch (...) {
    }
    qputenv("SUMARIO_BATCH_STATUS", "failed");
}

void reportBatchError(const std::exception_ptr &error) noexcept
{
    try {
        const forms::RedirectMessages toStandardError(
            [](const forms::MessageRequest &message) { tell(message.text); });
        forms::showErrorBox(error);
    } catch (...) {
        // A fixed text through the C library needs no conversion or allocation, which may be what
        // has just failed.
        std::fputs("unhandled error while reporting an error\n", stderr);
    }
}

} // namespace inventory_summary
