#pragma once

#include <QMessageBox>
#include <QString>
#include <exception>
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
    // Not shown in the box: the technical reason behind a message worded for the user, which a
    // run that nobody watches writes out with it.
    QString detail = {};
};

// Shows a message box and returns the button pressed.
QMessageBox::StandardButton messageBox(const MessageRequest &request);

// Runs a modal dialog and returns its result code.
int execDialog(QDialog &dialog);

// Test hooks. A message script answers every box instead of showing it. A dialog script sees
// every modal dialog first; returning a value skips the nested loop, nullopt runs it for real.
using MessageScript = std::function<QMessageBox::StandardButton(const MessageRequest &)>;
using DialogScript = std::function<std::optional<int>(QDialog &)>;
// Where the messages of a run that nobody watches go instead of a box.
using MessageSink = std::function<void(const MessageRequest &)>;
using ExceptionHandler = std::function<void(const std::exception_ptr &)>;

// What stands between the plug-in's windows and a person: the application's exception handler,
// a run's message sink and the scripts only tests install. The running plug-in keeps its own
// set; without one the process has a set of its own.
struct Seams
{
    ExceptionHandler exceptionHandler;
    MessageSink messageSink;
    MessageScript messageScript;
    DialogScript dialogScript;
};

// The set in force; useSeams(nullptr) goes back to the process's own set.
Seams &seams();
void useSeams(Seams *seams);

// Whether message boxes go to a sink: nobody is there to answer or to look at a result.
bool nobodyWatches();

void setMessageScript(MessageScript script);
void setDialogScript(DialogScript script);

// While it lives, every message box goes to the sink and is answered with its default button
// (OK when it has none).
class RedirectMessages
{
public:
    explicit RedirectMessages(MessageSink sink);
    ~RedirectMessages();
    RedirectMessages(const RedirectMessages &) = delete;
    RedirectMessages &operator=(const RedirectMessages &) = delete;

private:
    MessageSink m_previous;
};

} // namespace forms
