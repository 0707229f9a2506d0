/*
 * Checks that an exception thrown inside a handler wrapped by Guarded is shown as one error box
 * with only an OK button while the next handler on the same signal still runs. It also checks that
 * a termination requested before the event loop starts makes exec return zero straight away.
 */
#include "common/FakePlatform.h"
#include "core/support/Exception.h"
#include "core/support/GeneralError.h"
#include "core/support/Termination.h"

#include <QCoreApplication>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

TEST(GeneralError, AnErrorEscapingAHandlerIsShownAndTheProgramRunsOn) {
    ScopedFakePlatform platform;
    bool after = false;
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout,
                     Guarded([] { throw Exception("Cannot write file \"x\". Disk full"); }));
    QObject::connect(&timer, &QTimer::timeout, [&] { after = true; });
    timer.start(0);
    QCoreApplication::processEvents();
    ASSERT_EQ(platform.Fake.Boxes.size(), 1u);
    EXPECT_EQ(platform.Fake.Boxes[0].Kind, BoxKind::Error);
    EXPECT_EQ(platform.Fake.Boxes[0].Text, "Cannot write file \"x\". Disk full");
    EXPECT_EQ(platform.Fake.Boxes[0].Buttons, BtnOk);
    EXPECT_TRUE(after);
}

TEST(Termination, ARequestBeforeTheLoopEndsItAsSoonAsItRuns) {
    ResetTerminationRequest();
    RequestTermination();
    EXPECT_TRUE(TerminationRequested());
    // A safety net so that a broken request cannot hang the suite.
    QTimer::singleShot(5000, [] { QCoreApplication::exit(7); });
    // Exit code 7 would mean the safety timer fired, so zero shows that the earlier request ended
    // the loop.
    EXPECT_EQ(QCoreApplication::exec(), 0);
    ResetTerminationRequest();
}

} // namespace
