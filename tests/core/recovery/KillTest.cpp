// A real process editing a layout with the recovery journal, killed with
// SIGKILL at random moments, again and again in the same folders. After every
// kill the layout that would be restored (the recovery file when there is
// one, else the layout file) must be one the document held at most one second
// before the kill, and the layout file must be the last saved one or the one
// being saved, never a mix. Each new run restores what the last one left.
//
// KFD_KILL_ROUNDS sets the number of kills (default 200).
#include "core/recovery/RecoveryFile.h"
#include "core/support/TextFile.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <vector>

namespace {

constexpr long long Second = 1'000'000'000LL;

long long Now() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec * Second + ts.tv_nsec;
}

QByteArray Hash(const QStringList& lines) {
    return QCryptographicHash::hash(JoinLinesCrLf(lines).toUtf8(), QCryptographicHash::Sha1)
        .toHex()
        .left(16);
}

struct Event {
    long long At;
    char Kind;
    QByteArray Hash;
};

std::vector<Event> ReadLog(const QString& path) {
    std::vector<Event> events;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return events;
    for (const QByteArray& line : f.readAll().split('\n')) {
        const QList<QByteArray> parts = line.split(' ');
        if (parts.size() < 2)
            continue;
        events.push_back({parts[0].toLongLong(), parts[1].at(0), parts.value(2)});
    }
    return events;
}

TEST(RecoveryKillTest, AfterEveryKillTheRestoredLayoutIsAtMostOneSecondOld) {
    const int rounds = qEnvironmentVariableIsSet("KFD_KILL_ROUNDS")
                           ? qEnvironmentVariableIntValue("KFD_KILL_ROUNDS")
                           : 200;
    QTemporaryDir work;
    ASSERT_TRUE(work.isValid());
    const QString layout = work.path() + "/Forms/Kill/Form.cfg";
    const QString recovery =
        work.path() + "/state/recovery/" + RecoveryFileName(NormalLayoutPath(layout));
    QRandomGenerator random(20261213);

    int fromRecovery = 0, fromLayout = 0, duringSave = 0, afterScript = 0;
    long long worstAge = 0, totalAge = 0, totalRun = 0;
    QByteArray expectedStart; // what the next run must start from
    for (int round = 0; round < rounds; ++round) {
        // A driver killed before it opens its log must not leave the last
        // run's log to be read as its own.
        QFile::remove(work.path() + "/states.log");
        QProcess driver;
        driver.setProgram(QStringLiteral(KFD_KILL_DRIVER));
        driver.setArguments({work.path(), QString::number(round + 1)});
        driver.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        driver.start();
        ASSERT_TRUE(driver.waitForStarted(10'000));
        // Killed anywhere from its start-up to a little after its script ends.
        const long long started = Now();
        const long long wait = 5'000'000 + random.bounded(1'700'000'000LL);
        QThread::usleep(static_cast<unsigned long>(wait / 1000));
        ::kill(pid_t(driver.processId()), SIGKILL);
        const long long killed = Now();
        ASSERT_TRUE(driver.waitForFinished(10'000));
        ASSERT_EQ(driver.exitStatus(), QProcess::CrashExit) << "round " << round;
        totalRun += killed - started;

        const std::vector<Event> log = ReadLog(work.path() + "/states.log");
        // Killed before it logged anything: nothing changed on disk.
        QByteArray lastSaved, saving;
        std::vector<Event> states;
        for (const Event& e : log) {
            if (e.Kind == 'D') {
                lastSaved = e.Hash;
                if (!expectedStart.isEmpty()) {
                    EXPECT_EQ(e.Hash, expectedStart.split('/').first()) << "round " << round;
                }
            } else if (e.Kind == 'S') {
                if (states.empty() && !expectedStart.isEmpty()) {
                    EXPECT_EQ(e.Hash, expectedStart.split('/').last())
                        << "round " << round << ": the run did not restore what was left";
                }
                states.push_back(e);
            } else if (e.Kind == 'V') {
                saving = e.Hash;
            } else if (e.Kind == 'W') {
                lastSaved = e.Hash;
                saving.clear();
            } else if (e.Kind == 'E') {
                ++afterScript;
            }
        }

        // The layout file: the last saved lines, or the ones being saved.
        QStringList onDisk;
        if (QFile::exists(layout))
            onDisk = ReadTextLines(layout);
        const QByteArray diskHash = Hash(onDisk);
        if (!log.empty()) {
            EXPECT_TRUE(diskHash == lastSaved || (!saving.isEmpty() && diskHash == saving))
                << "round " << round << ": the layout file is neither saved state";
            if (!saving.isEmpty() && diskHash == saving)
                ++duringSave;
        }

        // What would be restored.
        const std::optional<RecoveryRecord> r = ReadRecoveryFile(recovery);
        ASSERT_FALSE(QFile::exists(recovery + ".bad")) << "round " << round;
        const QByteArray restored = r ? Hash(r->Lines) : diskHash;
        (r ? fromRecovery : fromLayout)++;
        if (!states.empty()) {
            // The states the document held at some time in the last second.
            long long newest = -1; // the latest time the restored state was held
            for (size_t i = 0; i < states.size(); ++i) {
                const long long from = states[i].At;
                const long long until = i + 1 < states.size() ? states[i + 1].At : killed;
                if (states[i].Hash == restored && until >= killed - Second)
                    newest = std::max(newest, std::min(until, killed));
                (void)from;
            }
            ASSERT_GE(newest, 0) << "round " << round
                                 << ": the restored layout is older than a second, or never was";
            const long long age = killed - newest;
            worstAge = std::max(worstAge, age);
            totalAge += age;
        }
        // The next run starts from the file on disk and restores this.
        expectedStart = diskHash + '/' + restored;
    }
    std::printf("Kill test: %d kills with SIGKILL during a script of 1,000 placements, moves, "
                "deletes and saves (one every 1.5 ms)\n",
                rounds);
    std::printf("  restored from the recovery file: %d, from the layout file: %d; killed "
                "during a save: %d, after the script: %d\n",
                fromRecovery, fromLayout, duringSave, afterScript);
    std::printf("  age of the restored layout at the kill: worst %.0f ms, mean %.0f ms (limit "
                "1000 ms); mean run before the kill %.0f ms\n",
                worstAge / 1e6, rounds ? totalAge / 1e6 / rounds : 0.0,
                rounds ? totalRun / 1e6 / rounds : 0.0);
    std::fflush(stdout);
    EXPECT_GT(fromRecovery, 0);
}

} // namespace
