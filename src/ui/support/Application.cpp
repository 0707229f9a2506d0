/*
 * Runs each event delivery inside a try block, so an exception escaping a handler goes to
 * ShowGeneralError instead of leaving the event loop.
 */
#include "ui/support/Application.h"

#include "core/localisation/Translate.h"
#include "core/support/GeneralError.h"

TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool TApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
        ShowGeneralError(ExceptionMessage(e));
    } catch (...) {
        ShowGeneralError(QStringLiteral(N_("Unknown error")));
    }
    // Reached only after a caught exception; it reports the event as unhandled.
    return false;
}
