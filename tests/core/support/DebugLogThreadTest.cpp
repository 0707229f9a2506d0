// The debug log called from several threads at once, while its file name and
// sinks change: every line arrives whole, once, in the file and in the sinks.
// Run under ThreadSanitizer by scripts/run-tests.sh.
#include "core/support/DebugLog.h"

#include "common/TempProfile.h"
#include "core/support/TextFile.h"

#include <QFile>
#include <QSet>
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

namespace {

constexpr int Threads = 4;
constexpr int LinesEach = 300;

QString Line(int thread, int i) {
    return QStringLiteral("thread %1 line %2 ").arg(thread).arg(i) + QString(40, u'x');
}

TEST(DebugLogThreadTest, LinesFromSeveralThreadsArriveWholeAndOnce) {
    TempProfile profile;
    const QString path = profile.Forms() + "FormDesigner-debug.txt";
    DebugLogFilename = path;
    std::mutex seenLock;
    QStringList window, lines;
    SetDebugLogWindowSink([&](const QString& l) {
        std::lock_guard lock(seenLock);
        window << l;
    });
    SetDebugLogLineSink([&](const QString& l) {
        std::lock_guard lock(seenLock);
        lines << l;
    });

    std::atomic<bool> go{false};
    std::vector<std::thread> threads;
    for (int t = 0; t < Threads; ++t)
        threads.emplace_back([t, &go] {
            while (!go)
                std::this_thread::yield();
            for (int i = 0; i < LinesEach; ++i)
                DebugLog(Line(t, i), 3);
        });
    // Meanwhile the sinks are set again and the name is read and set again,
    // as the windows do when they come and go.
    std::thread changer([&] {
        while (!go)
            std::this_thread::yield();
        for (int i = 0; i < 50; ++i) {
            SetDebugLogWindowSink([&](const QString& l) {
                std::lock_guard lock(seenLock);
                window << l;
            });
            DebugLogFilename = QString(DebugLogFilename);
            (void)DebugLogFilename.isEmpty();
        }
    });
    go = true;
    for (auto& t : threads)
        t.join();
    changer.join();
    SetDebugLogWindowSink({});
    SetDebugLogLineSink({});
    DebugLogFilename.clear();

    QSet<QString> expected;
    for (int t = 0; t < Threads; ++t)
        for (int i = 0; i < LinesEach; ++i)
            expected << QStringLiteral("DEBUG3: ") + Line(t, i);
    const QStringList inFile = ReadTextLines(path);
    EXPECT_EQ(inFile.size(), Threads * LinesEach);
    EXPECT_EQ(QSet<QString>(inFile.begin(), inFile.end()), expected);
    EXPECT_EQ(window.size(), Threads * LinesEach);
    EXPECT_EQ(QSet<QString>(window.begin(), window.end()), expected);
    EXPECT_EQ(QSet<QString>(lines.begin(), lines.end()), expected);
    // Each line is followed by CR LF in the file, nothing cut or run together.
    EXPECT_EQ(profile.Read(path).count("\r\n"), Threads * LinesEach);
}

TEST(DebugLogThreadTest, AnEmptyNameTurnsTheFileOff) {
    TempProfile profile;
    DebugLogFilename = profile.Forms() + "log.txt";
    EXPECT_FALSE(DebugLogFilename.isEmpty());
    DebugLog("kept", 0);
    DebugLogFilename.clear();
    EXPECT_TRUE(DebugLogFilename.isEmpty());
    DebugLog("dropped", 0);
    EXPECT_EQ(profile.Read(profile.Forms() + "log.txt"), "ERROR: kept\r\n");
}

} // namespace
