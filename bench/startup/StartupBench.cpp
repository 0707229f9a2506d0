// Start-up of the designer with German on, against the start of a bare Qt
// window program: whole processes in a private X server, each timed from its
// start until its first window is mapped, run side by side in one run.
#include "BenchRatios.h"

#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <X11/Xlib.h>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/select.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

// The target: the designer's start at most this many times the bare window's.
constexpr double MaxRatio = 1.5;

pid_t Spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env) {
    std::vector<char*> a, e;
    for (const std::string& s : argv)
        a.push_back(const_cast<char*>(s.c_str()));
    a.push_back(nullptr);
    for (const std::string& s : env)
        e.push_back(const_cast<char*>(s.c_str()));
    e.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The programs' own messages would only get in the way of the report.
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    if (posix_spawn(&pid, a[0], &actions, nullptr, a.data(), e.data()) != 0)
        pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

void End(pid_t pid) {
    if (pid <= 0)
        return;
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
}

// Ends a server that leaves files behind (the X server's lock and socket, the
// bus's socket): asked to stop, it removes them; killed, it would not, and
// every later run would find one display fewer.
void Stop(pid_t pid) {
    if (pid <= 0)
        return;
    kill(pid, SIGTERM);
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    int status = 0;
    while (std::chrono::steady_clock::now() < end) {
        if (waitpid(pid, &status, WNOHANG) == pid)
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    End(pid);
}

// Whether display n is taken: its lock file names a running process. A lock
// left by a server that was killed names none; the X server replaces such a
// lock and its socket itself.
bool DisplayTaken(int n) {
    QFile lock(QStringLiteral("/tmp/.X%1-lock").arg(n));
    if (!lock.exists())
        return QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(n));
    if (!lock.open(QIODevice::ReadOnly))
        return true;
    bool ok = false;
    const qint64 pid = lock.read(32).trimmed().toLongLong(&ok);
    if (!ok || pid <= 0 || pid > INT_MAX)
        return true; // not a lock we can judge: leave the display alone
    return kill(pid_t(pid), 0) == 0 || errno != ESRCH;
}

struct Session {
    pid_t Server = -1;
    pid_t Bus = -1;
    std::string Display;
    std::string BusAddress;
    ::Display* Connection = nullptr;
    QTemporaryDir Home;
    QTemporaryDir EnglishHome;
    std::vector<std::string> DesignerEnv, EnglishEnv, BareEnv;
};
Session* S = nullptr;

bool StartServer(Session& s) {
    for (int n = 140; n < 200; ++n) {
        if (DisplayTaken(n))
            continue;
        s.Display = QStringLiteral(":%1").arg(n).toStdString();
        s.Server = Spawn(
            {"/usr/bin/Xvfb", s.Display, "-screen", "0", "1920x1080x24", "-nolisten", "tcp"}, {});
        for (int i = 0; i < 100 && !s.Connection; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            s.Connection = XOpenDisplay(s.Display.c_str());
        }
        if (s.Connection)
            return true;
        Stop(s.Server);
    }
    return false;
}

// Every desktop session has a session bus, and Qt's accessibility layer
// connects to it as the first widget asks whether accessibility is on. Without
// one, D-Bus tries to launch one for the X display, and the program that asks
// before its window shows (the designer, whose windows are built with their
// texts) would pay for that while the bare one only pays after it is timed.
// So one bus, started here, serves both programs alike, as a desktop's would.
bool StartBus(Session& s) {
    int out[2];
    if (pipe(out) != 0)
        return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const std::string display = "DISPLAY=" + s.Display;
    char* argv[] = {const_cast<char*>("/usr/bin/dbus-daemon"), const_cast<char*>("--session"),
                    const_cast<char*>("--nofork"), const_cast<char*>("--print-address=1"), nullptr};
    char* env[] = {const_cast<char*>("PATH=/usr/bin:/bin"), const_cast<char*>(display.c_str()),
                   nullptr};
    if (posix_spawn(&s.Bus, argv[0], &actions, nullptr, argv, env) != 0)
        s.Bus = -1;
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    // The address is the first line the bus prints, once it listens.
    std::string address;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (s.Bus > 0 && std::chrono::steady_clock::now() < end) {
        fd_set set;
        FD_ZERO(&set);
        FD_SET(out[0], &set);
        timeval tv{0, 100000};
        if (select(out[0] + 1, &set, nullptr, nullptr, &tv) <= 0)
            continue;
        char c = 0;
        if (read(out[0], &c, 1) != 1 || c == '\n')
            break;
        address += c;
    }
    close(out[0]);
    if (address.empty()) {
        Stop(s.Bus);
        s.Bus = -1;
        return false;
    }
    s.BusAddress = address;
    return true;
}

// A demo profile in Home with Language set to Code in the companion's settings.
bool SeedProfile(const QString& home, const QByteArray& code) {
    if (QProcess::execute(QStringLiteral("bash"),
                          {QStringLiteral(KFD_SOURCE_DIR "/scripts/seed-profile.sh"), home}) != 0)
        return false;
    QFile ini(home + QStringLiteral("/.config/Kestrova/Kestrova.ini"));
    if (!ini.open(QIODevice::ReadOnly))
        return false;
    QByteArray text = ini.readAll();
    ini.close();
    text.replace("Language=en", "Language=" + code);
    if (!text.contains("Language=" + code) || !ini.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    ini.write(text);
    ini.close();
    const QString run = home + QStringLiteral("/run");
    QDir().mkpath(run);
    chmod(run.toLocal8Bit().constData(), 0700);
    return true;
}

std::vector<std::string> Environment(const Session& s, const QString& home) {
    return {"DISPLAY=" + s.Display,
            "QT_QPA_PLATFORM=xcb",
            "QT_ENABLE_HIGHDPI_SCALING=0",
            "XDG_RUNTIME_DIR=" + home.toStdString() + "/run",
            "PATH=/usr/bin:/bin",
            "HOME=" + home.toStdString(),
            "XDG_CONFIG_HOME=" + home.toStdString() + "/.config",
            "DBUS_SESSION_BUS_ADDRESS=" + s.BusAddress};
}

bool SeedProfiles(Session& s) {
    if (!SeedProfile(s.Home.path(), "de") || !SeedProfile(s.EnglishHome.path(), "en"))
        return false;
    s.DesignerEnv = Environment(s, s.Home.path());
    s.EnglishEnv = Environment(s, s.EnglishHome.path());
    s.BareEnv = s.DesignerEnv;
    return true;
}

// Waits for the first top-level window to be mapped; false after 30 seconds.
bool WaitForWindow(::Display* d) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    const int fd = ConnectionNumber(d);
    while (std::chrono::steady_clock::now() < end) {
        while (XPending(d)) {
            XEvent ev;
            XNextEvent(d, &ev);
            if (ev.type == MapNotify)
                return true;
        }
        fd_set set;
        FD_ZERO(&set);
        FD_SET(fd, &set);
        timeval tv{0, 20000};
        select(fd + 1, &set, nullptr, nullptr, &tv);
    }
    return false;
}

// Starts program and waits for its window: the seconds until it showed, or a
// negative number when it did not show.
double StartOnce(const char* program, const std::vector<std::string>& env) {
    ::Display* d = S->Connection;
    XSync(d, True); // nothing left over from the start before
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = Spawn({program}, env);
    const bool shown = pid > 0 && WaitForWindow(d);
    const auto stop = std::chrono::steady_clock::now();
    End(pid);
    return shown ? std::chrono::duration<double>(stop - start).count() : -1.0;
}

enum Program { Bare, German, English, BareText, ProgramCount };
const char* const ProgramNames[ProgramCount] = {
    "bare Qt window", "designer in German", "designer in English (for information)",
    "bare Qt window with one line of text (for information)"};
// The seconds of every start, per program, in round order.
std::vector<double> Starts[ProgramCount];

double Median(std::vector<double> v) {
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// The median over the rounds of a's start time divided by b's.
double MedianRatio(Program a, Program b) {
    std::vector<double> ratios;
    for (size_t i = 0; i < Starts[a].size() && i < Starts[b].size(); ++i)
        ratios.push_back(Starts[a][i] / Starts[b][i]);
    return Median(ratios);
}

// One round starts each program once, one right after the other, so that the
// starts compared meet the same load: on a shared machine the load changes
// within a second, and blocks of starts of one program would meet bursts the
// other never sees. The order turns with every round, so that no program is
// always the first after a pause or the last after the others.
void BM_StartRound(benchmark::State& state) {
    XSelectInput(S->Connection, DefaultRootWindow(S->Connection), SubstructureNotifyMask);
    const char* const programs[ProgramCount] = {KFD_BARE_WINDOW, KFD_DESIGNER, KFD_DESIGNER,
                                                KFD_BARE_TEXT_WINDOW};
    const std::vector<std::string>* const envs[ProgramCount] = {&S->BareEnv, &S->DesignerEnv,
                                                                &S->EnglishEnv, &S->BareEnv};
    for (auto& v : Starts)
        v.clear();
    int round = 0;
    for (auto _ : state) {
        double seconds[ProgramCount];
        double total = 0;
        for (int k = 0; k < ProgramCount; ++k) {
            const int p = (round + k) % ProgramCount;
            seconds[p] = StartOnce(programs[p], *envs[p]);
            if (seconds[p] < 0) {
                state.SkipWithError("a window did not show");
                for (auto& v : Starts)
                    v.clear();
                return;
            }
            total += seconds[p];
        }
        for (int p = 0; p < ProgramCount; ++p)
            Starts[p].push_back(seconds[p]);
        state.SetIterationTime(total);
        ++round;
    }
}

BENCHMARK(BM_StartRound)->UseManualTime()->Iterations(15)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    Session session;
    S = &session;
    if (!StartServer(session) || !StartBus(session) || !SeedProfiles(session)) {
        std::fprintf(stderr, "cannot start Xvfb, the session bus or seed the profile\n");
        Stop(session.Bus);
        Stop(session.Server);
        return NotMeasured;
    }
    benchmark::RunSpecifiedBenchmarks();
    XCloseDisplay(session.Connection);
    Stop(session.Bus);
    Stop(session.Server);

    std::printf("\n");
    if (Starts[Bare].empty() || Starts[German].empty()) {
        std::printf("designer start-up in German vs a bare Qt window: not measured\n");
        return NotMeasured;
    }
    for (int p = 0; p < ProgramCount; ++p)
        std::printf("%s: median start %.1f ms over %zu rounds\n", ProgramNames[p],
                    Median(Starts[p]) * 1000, Starts[p].size());
    std::printf("designer start-up in German vs in English: ratio %.2f (for information, no "
                "target)\n",
                MedianRatio(German, English));
    std::printf("designer start-up in German vs a bare Qt window showing one line of text: "
                "ratio %.2f (for information, no target)\n",
                MedianRatio(German, BareText));
    const double ratio = MedianRatio(German, Bare);
    const bool ok = ratio <= MaxRatio;
    std::printf("designer start-up in German (until its window shows) vs a bare Qt window "
                "program: ratio %.2f (target <= %.2f; the median of the rounds' ratios): %s\n",
                ratio, MaxRatio, ok ? "meets the target" : "DOES NOT meet the target");
    return ok ? TargetsMet : TargetMissed;
}
