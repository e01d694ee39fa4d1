#include "GuardedApplication.h"

#include "AppExceptions.h"
#include "base/FloatingPointGuard.h"

namespace forms {

GuardedApplication::GuardedApplication(int &argc, char **argv) : QApplication(argc, argv) {}

// A window shown without waiting gets its events from the host's own message loop, outside the
// exports and their floating-point settings.
bool GuardedApplication::notify(QObject *receiver, QEvent *event)
{
    const base::FloatingPointGuard floatingPoint;
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        handleException(std::current_exception());
        return true;
    }
}

} // namespace forms
