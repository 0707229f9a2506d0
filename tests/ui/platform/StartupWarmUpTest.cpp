#include "ui/platform/StartupWarmUp.h"

#include <QFont>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sched.h>
#include <string>

namespace {

TEST(StartupWarmUp, RunsWhereQtsFontLibraryIsInTheProcess) {
    const StartupWarmUp warmUp;
    EXPECT_TRUE(warmUp.Started());
}

// A process held to one processor has no other to give the warm-up: it
// still runs, beside the main thread.
TEST(StartupWarmUp, RunsWhereTheProcessHasOneProcessor) {
    cpu_set_t all;
    ASSERT_EQ(sched_getaffinity(0, sizeof all, &all), 0);
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(sched_getcpu(), &one);
    ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
    bool started = false;
    {
        const StartupWarmUp warmUp;
        started = warmUp.Started();
    }
    sched_setaffinity(0, sizeof all, &all);
    EXPECT_TRUE(started);
}

// The warm-up may still be loading while the window layer measures its first
// texts: both go on and the texts are measured as usual.
TEST(StartupWarmUp, TextsMeasuredMeanwhileAreMeasuredAsWithout) {
    QFont tahoma(QStringLiteral("Tahoma"), 8);
    const int before = QFontMetrics(tahoma).horizontalAdvance(QStringLiteral("Bild laden"));
    ASSERT_GT(before, 0);
    for (int i = 0; i < 5; ++i) {
        const StartupWarmUp warmUp;
        EXPECT_FALSE(QFontDatabase::families().isEmpty());
        EXPECT_EQ(QFontMetrics(tahoma).horizontalAdvance(QStringLiteral("Bild laden")), before);
    }
}

// Runs the probe program, which starts as the designer does, with the given
// bus address (none when empty) and runtime folder; returns its report.
std::string RunProbe(const QString& busAddress, const QString& runtimeFolder) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    if (!busAddress.isEmpty())
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), busAddress);
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeFolder);
    QProcess probe;
    probe.setProcessEnvironment(env);
    probe.start(QStringLiteral(KFD_WARMUP_PROBE), {});
    if (!probe.waitForFinished(30000) || probe.exitStatus() != QProcess::NormalExit ||
        probe.exitCode() != 0)
        return "probe failed: " + probe.readAllStandardError().toStdString();
    return probe.readAllStandardOutput().trimmed().toStdString();
}

// A private session bus listening where Listen says, ended with the object.
struct PrivateBus {
    explicit PrivateBus(const QString& listen) {
        const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
        if (daemon.isEmpty())
            return;
        Daemon.start(daemon,
                     {QStringLiteral("--session"), QStringLiteral("--nofork"),
                      QStringLiteral("--address=") + listen, QStringLiteral("--print-address=1")});
        while (!Daemon.canReadLine() && Daemon.waitForReadyRead(10000)) {
        }
        Address = QString::fromLatin1(Daemon.readLine()).trimmed();
    }
    ~PrivateBus() {
        Daemon.terminate();
        Daemon.waitForFinished(5000);
    }
    QProcess Daemon;
    QString Address;
};

// The warm-up connects the bus the session names, by its address or by the
// socket in the runtime folder, before the application exists, and Qt keeps
// the program's main thread; with neither it connects nothing, so that it
// never makes D-Bus launch a bus.
TEST(StartupWarmUp, ConnectsTheBusTheSessionNamesAndOnlyThat) {
    if (QStandardPaths::findExecutable(QStringLiteral("dbus-daemon")).isEmpty())
        GTEST_SKIP() << "dbus-daemon is not installed";
    QTemporaryDir busRuntime, emptyRuntime, otherRuntime;
    ASSERT_TRUE(busRuntime.isValid() && emptyRuntime.isValid() && otherRuntime.isValid());
    {
        PrivateBus bus(QStringLiteral("unix:tmpdir=") + otherRuntime.path());
        ASSERT_FALSE(bus.Address.isEmpty());
        EXPECT_EQ(RunProbe(bus.Address, emptyRuntime.path()), "bus=1 warnings=0");
    }
    {
        PrivateBus bus(QStringLiteral("unix:path=") + busRuntime.path() + QStringLiteral("/bus"));
        ASSERT_FALSE(bus.Address.isEmpty());
        EXPECT_EQ(RunProbe(QString(), busRuntime.path()), "bus=1 warnings=0");
    }
    EXPECT_EQ(RunProbe(QString(), emptyRuntime.path()), "bus=0 warnings=0");
}

} // namespace
