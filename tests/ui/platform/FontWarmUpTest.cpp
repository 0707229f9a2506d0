#include "ui/platform/FontWarmUp.h"

#include <QFont>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QStringList>
#include <gtest/gtest.h>
#include <sched.h>

namespace {

TEST(FontWarmUp, RunsWhereQtsFontLibraryIsInTheProcess) {
    const FontWarmUp warmUp;
    EXPECT_TRUE(warmUp.Started());
}

// A process held to one processor has no other to give the warm-up: it
// still runs, beside the main thread.
TEST(FontWarmUp, RunsWhereTheProcessHasOneProcessor) {
    cpu_set_t all;
    ASSERT_EQ(sched_getaffinity(0, sizeof all, &all), 0);
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(sched_getcpu(), &one);
    ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
    bool started = false;
    {
        const FontWarmUp warmUp;
        started = warmUp.Started();
    }
    sched_setaffinity(0, sizeof all, &all);
    EXPECT_TRUE(started);
}

// The warm-up may still be loading while the window layer measures its first
// texts: both go on and the texts are measured as usual.
TEST(FontWarmUp, TextsMeasuredMeanwhileAreMeasuredAsWithout) {
    QFont tahoma(QStringLiteral("Tahoma"), 8);
    const int before = QFontMetrics(tahoma).horizontalAdvance(QStringLiteral("Bild laden"));
    ASSERT_GT(before, 0);
    for (int i = 0; i < 5; ++i) {
        const FontWarmUp warmUp;
        EXPECT_FALSE(QFontDatabase::families().isEmpty());
        EXPECT_EQ(QFontMetrics(tahoma).horizontalAdvance(QStringLiteral("Bild laden")), before);
    }
}

} // namespace
