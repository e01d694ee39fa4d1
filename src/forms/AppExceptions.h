#pragma once

#include "Dialogs.h"

#include <QString>
#include <QTimer>
#include <exception>
#include <functional>
#include <type_traits>
#include <utility>

// The application object's exception hook: every error that escapes an event handler of a
// plug-in window ends here, except the silent abort, which ends the user's action quietly.
namespace forms {

class EAbort : public std::exception
{
public:
    const char *what() const noexcept override { return "Operation aborted"; }
};

// Ends the current user action without any message.
[[noreturn]] void Abort();

// The error's own text: a database error's message, an exception's what().
QString exceptionText(const std::exception_ptr &error);

// Installs the application's handler; an empty one restores the plain error box.
void setExceptionHandler(ExceptionHandler handler);

// Routes one error: silent abort ignored, else the installed handler, else a plain error box.
// Never throws.
void handleException(const std::exception_ptr &error) noexcept;

// The plain error box with the error's text, whatever handler is installed; the silent abort
// shows nothing. Without a widget application the text goes to standard error. Never throws.
void showErrorBox(const std::exception_ptr &error) noexcept;

// Runs an event handler so that nothing it throws reaches the event loop.
template <class F> void runGuarded(F &&handler) noexcept
{
    try {
        handler();
    } catch (...) {
        handleException(std::current_exception());
    }
}

// A slot that runs through the exception hook; connect it where a lambda would go. The handler
// takes all of the signal's arguments or none.
template <class F> auto guarded(F handler)
{
    return [handler = std::move(handler)](auto &&...args) mutable {
        runGuarded([&] {
            if constexpr (std::is_invocable_v<F &, decltype(args)...>)
                handler(std::forward<decltype(args)>(args)...);
            else
                handler();
        });
    };
}

// A timer callback that runs through the exception hook; dropped when context goes first.
template <class F> void singleShotGuarded(int msec, const QObject *context, F callback)
{
    QTimer::singleShot(msec, context,
                       [callback = std::move(callback)]() mutable { runGuarded(callback); });
}

} // namespace forms
