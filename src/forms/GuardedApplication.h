#pragma once

#include <QApplication>

namespace forms {

// The widget application the library creates when its host has none. Whatever an event handler
// throws past its own guard stops here and goes to the exception hook: nothing escapes into
// the event loop, and so into a host that knows nothing of C++ exceptions.
class GuardedApplication : public QApplication
{
    Q_OBJECT
public:
    GuardedApplication(int &argc, char **argv);

    bool notify(QObject *receiver, QEvent *event) override;
};

} // namespace forms
