#include "ui/platform/StartupWarmUp.h"

#include <QByteArray>
#include <QDBusConnection>
#include <QFileInfo>
#include <QString>
#include <QThread>

#include <dlfcn.h>
#include <memory>
#include <sched.h>

namespace {

using InitFunction = int (*)();

struct Work {
    InitFunction FontInit = nullptr;
    bool Bus = false;
};

void* Run(void* arg) {
    const std::unique_ptr<Work> work(static_cast<Work*>(arg));
    if (work->FontInit)
        work->FontInit();
    // Qt keeps the connection as the process's session bus; it is what the
    // accessibility layer finds when the first window asks for it.
    if (work->Bus)
        QDBusConnection::sessionBus();
    return nullptr;
}

// Whether the session names a bus to connect to: its address, or the bus
// socket in the user's runtime folder. Without one nothing is connected here,
// since D-Bus would then try to launch a bus of its own for the display, a
// choice left to Qt.
bool SessionHasBus() {
    if (!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        return true;
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    return !runtime.isEmpty() &&
           QFileInfo::exists(QString::fromLocal8Bit(runtime) + QStringLiteral("/bus"));
}

} // namespace

StartupWarmUp::StartupWarmUp() {
    auto work = std::make_unique<Work>();
    // Looked up rather than linked: the font library comes with Qt's own
    // libraries, and a build without it simply skips that part. Loading the
    // default configuration is safe to race with Qt's own first use: the
    // library installs the first one made.
    work->FontInit = reinterpret_cast<InitFunction>(dlsym(RTLD_DEFAULT, "FcInit"));
    work->Bus = SessionHasBus();
    if (work->Bus) {
        // Qt takes the first thread that makes a Qt object for the program's
        // main thread; this one claims it before the bus connection makes one
        // on the warm-up thread.
        QThread::currentThread();
    }
    pthread_attr_t attr;
    if ((!work->FontInit && !work->Bus) || pthread_attr_init(&attr) != 0)
        return;
    // Kept off the main thread's processor: started beside it, the loading
    // often took turns with the application's own start on one processor
    // while the other waited for the display server, which undid the gain.
    cpu_set_t others;
    CPU_ZERO(&others);
    const int here = sched_getcpu();
    if (here >= 0 && here < CPU_SETSIZE && sched_getaffinity(0, sizeof others, &others) == 0) {
        CPU_CLR(here, &others);
        if (CPU_COUNT(&others) > 0)
            pthread_attr_setaffinity_np(&attr, sizeof others, &others);
    }
    FStarted = pthread_create(&FThread, &attr, Run, work.get()) == 0;
    if (FStarted)
        work.release(); // the thread's now
    pthread_attr_destroy(&attr);
}

StartupWarmUp::~StartupWarmUp() {
    if (FStarted)
        pthread_join(FThread, nullptr);
}
