/*
 * Exercises the guards that wrap slots and timer callbacks: an exception must arrive at the
 * installed handler as text, while the silent abort must leave nothing behind. The fixture's
 * handler collects the texts, and the tests compare that list after firing the events.
 */
#include "PluginFixture.h"
#include "forms/AppExceptions.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QPushButton>
#include <gtest/gtest.h>
#include <stdexcept>

using plugintest::DialogRecorder;

namespace {

struct GuardTest : ::testing::Test
{
    GuardTest()
    {
        forms::setExceptionHandler([this](const std::exception_ptr &error) {
            handled.append(forms::exceptionText(error));
        });
    }

    DialogRecorder dialogs; // resets the handler when the test ends
    QStringList handled;
};

TEST_F(GuardTest, GuardedSlotsReportWhatTheyThrow)
{
    QPushButton button;
    QObject::connect(&button, &QPushButton::clicked,
                     forms::guarded([](bool) { throw std::runtime_error("clicked badly"); }));
    QObject::connect(&button, &QPushButton::clicked, forms::guarded([] { forms::Abort(); }));
    // One click runs both slots in connection order, so the abort slot runs only if the first
    // exception stopped at its guard.
    button.click();
    EXPECT_EQ(handled, QStringList{"clicked badly"});
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(GuardTest, GuardedTimerCallbacksReportWhatTheyThrow)
{
    QObject context;
    int ran = 0;
    forms::singleShotGuarded(0, &context, [&] {
        // Counted before the throw, so the loop below can end even though neither callback returns
        // normally.
        ++ran;
        throw std::runtime_error("timer failed");
    });
    forms::singleShotGuarded(0, &context, [&] {
        ++ran;
        forms::Abort();
    });
    const QDeadlineTimer deadline(5000);
    while (ran < 2 && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_EQ(ran, 2);
    EXPECT_EQ(handled, QStringList{"timer failed"});
}

} // namespace
