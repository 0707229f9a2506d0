// The designer's entry: one instance per user, the windows created once in a
// fixed order, the localisation runtime around everything.
#include "core/catalogue/Session.h"
#include "core/localisation/GNUGetTextU.h"
#include "core/localisation/ResourceStrings.h"
#include "ui/editor/MainFormU.h"
#include "ui/editor/Windows.h"
#include "ui/platform/QtPlatform.h"
#include "ui/platform/StartupWarmUp.h"
#include "ui/support/Application.h"
#include "ui/support/DesignerStyle.h"
#include "ui/support/WebBrowser.h"

#include <QScreen>

int main(int argc, char** argv) {
    const StartupWarmUp warmUp;
    // The localisation runtime starts before any window exists and ends last.
    GnuGettext::TRuntimeGuard localisation;
    GnuGettext::TP_GlobalIgnoreClassProperty(&TWebBrowser::staticMetaObject,
                                             QStringLiteral("StatusText"));

    QtPlatform platform;
    SetPlatform(&platform);
    if (!platform.AcquireSingleInstance(QStringLiteral("DralFormDesigner")))
        return 0; // another instance runs: end silently

    TApplication app(argc, argv);
    // Qt's own texts (box buttons, the file dialog) through the catalogues,
    // from now until just before the application object goes.
    GnuGettext::TResourceStringRouting qtTexts(app);
    TApplication::setApplicationName(QStringLiteral("Kestrova Form Designer"));
    // Lets a Wayland desktop give the window the menu entry's name and icon.
    TApplication::setDesktopFileName(QStringLiteral("org.kestrova.FormDesigner"));
    // Before any window, so that none is polished twice when the main window
    // later switches the hint timings on.
    InstallDesignerStyle();
    // The windows' default font, for the windows and Qt's own boxes and
    // dialogs alike. It is also what a line edit lays out its first text
    // with: with another default, the first edit box loaded a font of its
    // own before any window showed.
    TApplication::setFont(QFont(QStringLiteral("Tahoma"), 8));

    // The run's folders, settings and catalogue, for every window.
    Session session;
    TMainForm* mainForm = CreateMainWindows(session);
    platform.SetOwnerWindow(mainForm);
    if (QScreen* s = QGuiApplication::primaryScreen())
        mainForm->move(s->availableGeometry().center() - mainForm->rect().center());
    mainForm->show();
    // A termination requested during start-up is a queued quit: the loop
    // starts and ends at once.
    const int result = app.exec();
    platform.SetOwnerWindow(nullptr);
    DestroyWindows(mainForm);
    SetPlatform(nullptr);
    return result;
}
