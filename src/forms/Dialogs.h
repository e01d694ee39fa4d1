#pragma once

#include <QMessageBox>
#include <QString>
#include <functional>
#include <optional>

class QDialog;

// The one seam every message box and modal dialog of the plug-in goes through, so tests can
// answer them without a nested event loop ever waiting for a user.
namespace forms {

struct MessageRequest
{
    QString caption;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons = QMessageBox::Ok;
    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
};

// Shows a message box and returns the button pressed.
QMessageBox::StandardButton messageBox(const MessageRequest &request);

// Runs a modal dialog and returns its result code.
int execDialog(QDialog &dialog);

// Test hooks. A message script answers every box instead of showing it. A dialog script sees
// every modal dialog first; returning a value skips the nested loop, nullopt runs it for real.
using MessageScript = std::function<QMessageBox::StandardButton(const MessageRequest &)>;
using DialogScript = std::function<std::optional<int>(QDialog &)>;
void setMessageScript(MessageScript script);
void setDialogScript(DialogScript script);

} // namespace forms
