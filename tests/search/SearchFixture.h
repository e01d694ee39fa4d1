#pragma once

#include "ItemFile.h"
#include "TestSupport.h"
#include "forms/AppExceptions.h"
#include "forms/Dialogs.h"
#include "plugin/PluginLibrary.h"

#include <QApplication>
#include <QDialog>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

namespace searchtest {

using testsupport::HostFile;
using testsupport::ItemFile;

// The plug-in started on the item file as the host starts it, its errors and messages recorded.
class StartedOnItems : public ::testing::Test
{
protected:
    ItemFile host{true};
    QStringList errors;
    QStringList messages;
    int shown = 0;

    void SetUp() override
    {
        plugin::startUp();
        plugin::DBSync(host.db);
        forms::setExceptionHandler(
            [this](const std::exception_ptr &e) { errors.append(forms::exceptionText(e)); });
        forms::setMessageScript([this](const forms::MessageRequest &request) {
            messages.append(request.text);
            return QMessageBox::Ok;
        });
    }
    void TearDown() override
    {
        forms::setDialogScript({});
        forms::setMessageScript({});
        forms::setExceptionHandler({});
        plugin::LibExit();
        plugin::unload();
    }

    // While the next modal dialog shows, `user` acts on it as a person would; its result is
    // what the dialog was left with.
    void whileShown(const std::function<void()> &user)
    {
        forms::setDialogScript([this, user](QDialog &d) -> std::optional<int> {
            ++shown;
            d.show();
            // The offscreen platform never deactivates a hidden window, so showing the same
            // dialog again does not make it active by itself.
            QApplication::setActiveWindow(&d);
            EXPECT_TRUE(QTest::qWaitForWindowActive(&d));
            user();
            const int result = d.result();
            d.hide();
            return result;
        });
    }
};

} // namespace searchtest
