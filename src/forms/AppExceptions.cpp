#include "AppExceptions.h"

#include "Dialogs.h"
#include "db/DbError.h"

#include <QCoreApplication>
#include <cstdio>

namespace forms {

namespace {
ExceptionHandler &installedHandler()
{
    static ExceptionHandler handler;
    return handler;
}

void plainErrorBox(const std::exception_ptr &error)
{
    MessageRequest request;
    request.caption = QCoreApplication::applicationName();
    request.text = exceptionText(error);
    request.icon = QMessageBox::Critical;
    messageBox(request);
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
    installedHandler() = std::move(handler);
}

void handleException(const std::exception_ptr &error) noexcept
{
    try {
        try {
            std::rethrow_exception(error);
        } catch (const EAbort &) {
            return;
        } catch (...) {
        }
        if (installedHandler()) {
            try {
                installedHandler()(error);
                return;
            } catch (...) {
                // A failing handler must not hide the original error.
            }
        }
        plainErrorBox(error);
    } catch (...) {
        std::fputs("unhandled error while reporting an error\n", stderr);
    }
}

} // namespace forms
