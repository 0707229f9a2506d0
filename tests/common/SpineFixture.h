#pragma once

#include "common/FakePlatform.h"
#include "common/TempProfile.h"
#include "core/catalogue/Session.h"

#include <QObject>
#include <QStringList>
#include <functional>
#include <memory>

class QDialog;

// Answers a modal dialog of the program as soon as it shows: the test's
// action runs from the dialog's own event loop.
class DialogScript : public QObject {
public:
    explicit DialogScript(QDialog* dialog);
    // Default: cancel, as a person closing the dialog would.
    std::function<void(QDialog*)> Action;
    int Shown = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QDialog* FDialog;
};

class TMainForm;

// A temporary profile seeded from the demo, the scripted platform, and the
// program's windows created in start-up order (the main window not yet shown).
class SpineFixture {
public:
    // AtOnce: every window before the test starts. Later: the main window
    // only, as the program starts; the others come with CreateDialogs (after
    // the first paint or when the test calls it), and there are no dialog
    // scripts.
    enum class Dialogs { AtOnce, Later };
    explicit SpineFixture(bool seedDemo = true, Dialogs dialogs = Dialogs::AtOnce);
    ~SpineFixture();

    // Shows the main window, which runs the start-up sequence.
    void Show();
    QStringList LogLines() const;

    TempProfile Profile;
    ScopedFakePlatform Platform;
    // The run's session; it outlives the windows that hold it.
    Session S;
    TMainForm* Main = nullptr;
    std::unique_ptr<DialogScript> CountryDialog;
    std::unique_ptr<DialogScript> SelectionDialog;
};
