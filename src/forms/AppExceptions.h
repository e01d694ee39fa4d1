#pragma once

#include <QString>
#include <exception>
#include <functional>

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

using ExceptionHandler = std::function<void(const std::exception_ptr &)>;

// Installs the application's handler; an empty one restores the plain error box.
void setExceptionHandler(ExceptionHandler handler);

// Routes one error: silent abort ignored, else the installed handler, else a plain error box.
// Never throws.
void handleException(const std::exception_ptr &error) noexcept;

// Runs an event handler so that nothing it throws reaches the event loop.
template <class F> void runGuarded(F &&handler) noexcept
{
    try {
        handler();
    } catch (...) {
        handleException(std::current_exception());
    }
}

} // namespace forms
