/*
 * Turns a caught exception into text and shows it in a message box, or writes it to standard error
 * when there is no widget application. Errors travel as std::exception_ptr, and a helper that
 * needs the type rethrows the pointer inside its own try block. handleException tries the handler
 * kept in seams() before the plain box, while showErrorBox goes straight to the box.
 */
#include "AppExceptions.h"

#include "Dialogs.h"
#include "db/DbError.h"

#include <QApplication>
#include <cstdio>

namespace forms {

namespace {
void plainErrorBox(const std::exception_ptr &error)
{
    const QString text = exceptionText(error);
    // A message box needs a widget application; the library's entry points may run without one.
    if (!qobject_cast<QApplication *>(QCoreApplication::instance())) {
        std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
        return;
    }
    MessageRequest request;
    request.caption = QCoreApplication::applicationName();
    request.text = text;
    request.icon = QMessageBox::Critical;
    messageBox(request);
}

bool isAbort(const std::exception_ptr &error)
{
    // error must hold an exception: std::rethrow_exception has no defined behaviour for a null
    // pointer.
    try {
        std::rethrow_exception(error);
    } catch (const EAbort &) {
        return true;
    } catch (...) {
        return false;
    }
}
} // namespace

void Abort()
{
    throw EAbort();
}

QString exceptionText(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const db::DatabaseError &e) {
        return e.message();
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("Unknown error");
    }
}

void setExceptionHandler(ExceptionHandler handler)
{
    seams().exceptionHandler = std::move(handler);
}

void handleException(const std::exception_ptr &error) noexcept
{
    try {
        if (isAbort(error))
            return;
        // Calls a local copy, so a handler that installs another one while it runs does not
        // replace the object being executed.
        if (const ExceptionHandler handler = seams().exceptionHandler) {
            try {
                handler(error);
                return;
            } catch (...) {
                // A failing handler must not hide the original error.
            }
        }
        plainErrorBox(error);
    } catch (...) {
        // Anything thrown out of a noexcept function ends the process, so a failure of the box
        // itself stops here.
        std::fputs("unhandled error while reporting an error\n", stderr);
    }
}

void showErrorBox(const std::exception_ptr &error) noexcept
{
    try {
        if (!isAbort(error))
            plainErrorBox(error);
    } catch (...) {
        std::fputs("unhandled error while reporting an error\n", stderr);
    }
}

} // namespace forms
