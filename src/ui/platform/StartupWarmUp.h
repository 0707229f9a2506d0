#pragma once

#include <pthread.h>

// Starts, on a thread of its own while the application connects to the
// display, two pieces of work that Qt would otherwise do on the main thread
// before the first window shows: loading the system's font configuration,
// which the first text waits for, and connecting to the session bus, which
// the accessibility layer does at the first widget text. Both results are
// process-wide, so what is done here is what Qt then uses. The thread is
// joined when this object goes.
class StartupWarmUp {
public:
    StartupWarmUp();
    ~StartupWarmUp();
    StartupWarmUp(const StartupWarmUp&) = delete;
    StartupWarmUp& operator=(const StartupWarmUp&) = delete;

    // Whether the warm-up thread is running or has run.
    bool Started() const { return FStarted; }

private:
    pthread_t FThread{};
    bool FStarted = false;
};
