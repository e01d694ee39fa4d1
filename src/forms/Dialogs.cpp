#include "Dialogs.h"

#include <QDialog>

namespace forms {

namespace {
MessageScript &messageScript()
{
    static MessageScript script;
    return script;
}

DialogScript &dialogScript()
{
    static DialogScript script;
    return script;
}
} // namespace

QMessageBox::StandardButton messageBox(const MessageRequest &request)
{
    if (messageScript())
        return messageScript()(request);
    QMessageBox box(request.icon, request.caption, request.text, request.buttons);
    if (request.defaultButton != QMessageBox::NoButton)
        box.setDefaultButton(request.defaultButton);
    return QMessageBox::StandardButton(execDialog(box));
}

int execDialog(QDialog &dialog)
{
    if (dialogScript()) {
        if (const std::optional<int> result = dialogScript()(dialog))
            return *result;
    }
    return dialog.exec();
}

void setMessageScript(MessageScript script)
{
    messageScript() = std::move(script);
}

void setDialogScript(DialogScript script)
{
    dialogScript() = std::move(script);
}

} // namespace forms
