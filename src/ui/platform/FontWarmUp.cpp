#include "ui/platform/FontWarmUp.h"

#include <dlfcn.h>
#include <sched.h>

namespace {

using InitFunction = int (*)();

void* LoadConfiguration(void* init) {
    reinterpret_cast<InitFunction>(init)();
    return nullptr;
}

} // namespace

FontWarmUp::FontWarmUp() {
    // Looked up rather than linked: the font library comes with Qt's own
    // libraries, and a build without it simply skips the warm-up. Loading the
    // default configuration is safe to race with Qt's own first use: the
    // library installs the first one made.
    auto init = reinterpret_cast<InitFunction>(dlsym(RTLD_DEFAULT, "FcInit"));
    if (!init)
        return;
    pthread_attr_t attr;
    if (pthread_attr_init(&attr) != 0)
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
    FStarted =
        pthread_create(&FThread, &attr, LoadConfiguration, reinterpret_cast<void*>(init)) == 0;
    pthread_attr_destroy(&attr);
}

FontWarmUp::~FontWarmUp() {
    if (FStarted)
        pthread_join(FThread, nullptr);
}
