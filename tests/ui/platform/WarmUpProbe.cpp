// Starts the way the designer does, the warm-up before any application
// object, and reports what a test inside a process that already has one
// cannot see: whether the warm-up connected the session bus, and whether Qt
// complained about the thread the application was then made on.
#include "ui/platform/StartupWarmUp.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QString>

#include <cstdio>

namespace {
int Warnings = 0;
void Count(QtMsgType type, const QMessageLogContext&, const QString& text) {
    if (type != QtDebugMsg && type != QtInfoMsg) {
        ++Warnings;
        std::fprintf(stderr, "%s\n", qPrintable(text));
    }
}
} // namespace

int main(int argc, char** argv) {
    qInstallMessageHandler(Count);
    bool bus = false;
    {
        // In the designer's order: the application is made while the warm-up
        // may still run.
        const StartupWarmUp warmUp;
        QCoreApplication app(argc, argv);
        QCoreApplication::processEvents();
    }
    // Looked up by the name Qt gives the session bus, so that asking does not
    // connect it.
    bus = QDBusConnection(QStringLiteral("qt_default_session_bus")).isConnected();
    std::printf("bus=%d warnings=%d\n", bus ? 1 : 0, Warnings);
    return 0;
}
