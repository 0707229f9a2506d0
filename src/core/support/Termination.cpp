/*
 * Keeps a process-wide termination flag and queues the application's quit when requested.
 */
#include "core/support/Termination.h"

#include <QCoreApplication>
#include <QMetaObject>

namespace {
bool GRequested = false;
}

void RequestTermination() {
    GRequested = true;
    // A queued call waits for the event loop, even one not yet started.
    if (auto* app = QCoreApplication::instance())
        QMetaObject::invokeMethod(app, &QCoreApplication::quit, Qt::QueuedConnection);
}

bool TerminationRequested() {
    return GRequested;
}

void ResetTerminationRequest() {
    GRequested = false;
}
