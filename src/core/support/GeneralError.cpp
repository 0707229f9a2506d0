/*
 * Shows an error box titled with the application's name, with only an OK button.
 */
#include "core/support/GeneralError.h"

#include "core/platform/Platform.h"

#include <QCoreApplication>

void ShowGeneralError(const QString& message) {
    CurrentPlatform().MessageBox(BoxKind::Error, QCoreApplication::applicationName(), message,
                                 BtnOk, BtnOk);
}
