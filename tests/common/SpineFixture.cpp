/*
 * Test scaffolding around the program's windows. DialogScript watches one dialog and, whenever it
 * shows, runs a scripted action from inside that dialog's event loop. SpineFixture builds the
 * temporary profile, points the fake platform's folders into it, clears any termination request
 * and creates the windows; its destructor undoes this in reverse.
 */
#include "common/SpineFixture.h"

#include "core/support/DebugLog.h"
#include "core/support/Termination.h"
#include "core/support/TextFile.h"
#include "ui/catalogue/ConfigSelectU.h"
#include "ui/catalogue/CountryU.h"
#include "ui/editor/MainFormU.h"
#include "ui/editor/Windows.h"
#include "ui/support/DebugU.h"
#include "ui/support/HelpU.h"
#include "ui/support/IconU.h"
#include "ui/support/InfoBox2U.h"

#include <QDialog>
#include <QEvent>
#include <QFile>
#include <QTimer>

DialogScript::DialogScript(QDialog* dialog) : FDialog(dialog) {
    // Rejecting is the default, so a dialog with no script never blocks the test.
    Action = [](QDialog* d) { d->reject(); };
    dialog->installEventFilter(this);
}

bool DialogScript::eventFilter(QObject* watched, QEvent* event) {
    if (watched == FDialog && event->type() == QEvent::Show) {
        ++Shown;
        // The zero timer defers the action until the dialog's exec loop runs; with the dialog as
        // context the call is dropped if the dialog is destroyed first, and the visibility check
        // skips it if the dialog has closed meanwhile.
        QTimer::singleShot(0, FDialog, [this] {
            if (FDialog->isVisible())
                Action(FDialog);
        });
    }
    return QObject::eventFilter(watched, event);
}

SpineFixture::SpineFixture(bool seedDemo, Dialogs dialogs) {
    // The profile is seeded and the fake folders are set before any window exists, so windows read
    // the test's folders at creation.
    if (seedDemo)
        Profile.SeedFromDemo();
    Platform.Fake.Documents = Profile.Documents();
    Platform.Fake.AppData = Profile.Config();
    // Clears a termination request a previous test may have left behind.
    ResetTerminationRequest();
    if (dialogs == Dialogs::Later) {
        Main = CreateMainWindows(S);
        return;
    }
    Main = CreateWindows(S);
    CountryDialog = std::make_unique<DialogScript>(CountryForm);
    SelectionDialog = std::make_unique<DialogScript>(ConfigSelectForm);
}

SpineFixture::~SpineFixture() {
    // The scripts go before the windows, because they filter dialogs those windows own.
    CountryDialog.reset();
    SelectionDialog.reset();
    DestroyWindows(Main);
    DebugLogFilename.clear();
    ResetTerminationRequest();
}

void SpineFixture::Show() {
    Main->show();
}

QStringList SpineFixture::LogLines() const {
    // An absent log file gives an empty list.
    QFile f(S.FormsFolder + "FormDesigner-debug.txt");
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return SplitLines(QString::fromUtf8(f.readAll()));
}
