/*
 * Routes message boxes and modal dialogs through one replaceable set of hooks. messageBox() tries
 * the sink first, then the message script, and only then builds a real box, which goes through
 * execDialog() and so can still be answered by the dialog script.
 */
#include "Dialogs.h"

#include <QDialog>
#include <utility>

namespace forms {

namespace {
Seams *&installedSeams()
{
    static Seams *installed = nullptr;
    return installed;
}
} // namespace

Seams &seams()
{
    static Seams processSeams;
    Seams *installed = installedSeams();
    return installed ? *installed : processSeams;
}

// Keeps only the pointer, so the set must outlive its use here. Hooks set earlier stay in the set
// they were put in.
void useSeams(Seams *seams)
{
    installedSeams() = seams;
}

QMessageBox::StandardButton messageBox(const MessageRequest &request)
{
    if (seams().messageSink) {
        seams().messageSink(request);
        return request.defaultButton != QMessageBox::NoButton ? request.defaultButton
                                                              : QMessageBox::Ok;
    }
    if (seams().messageScript)
        return seams().messageScript(request);
    QMessageBox box(request.icon, request.caption, request.text, request.buttons);
    if (request.defaultButton != QMessageBox::NoButton)
        box.setDefaultButton(request.defaultButton);
    return QMessageBox::StandardButton(execDialog(box));
}

int execDialog(QDialog &dialog)
{
    if (seams().dialogScript) {
        if (const std::optional<int> result = seams().dialogScript(dialog))
            return *result;
    }
    return dialog.exec();
}

bool nobodyWatches()
{
    return bool(seams().messageSink);
}

void setMessageScript(MessageScript script)
{
    seams().messageScript = std::move(script);
}

void setDialogScript(DialogScript script)
{
    seams().dialogScript = std::move(script);
}

RedirectMessages::RedirectMessages(MessageSink sink)
    : m_previous(std::exchange(seams().messageSink, std::move(sink)))
{}

// Puts back the sink found at construction, so nested redirections must end in reverse order.
RedirectMessages::~RedirectMessages()
{
    seams().messageSink = std::move(m_previous);
}

} // namespace forms
