#include "ui/editor/Windows.h"

#include "ui/catalogue/ConfigSelectU.h"
#include "ui/catalogue/CountryU.h"
#include "ui/editor/MainFormU.h"
#include "ui/localisation/LanguageU.h"
#include "ui/support/DebugU.h"
#include "ui/support/HelpU.h"
#include "ui/support/IconU.h"
#include "ui/support/InfoBox2U.h"

namespace {
template <class T> void Destroy(T*& window) {
    delete window;
    window = nullptr;
}

void MakeDialogs(Session& session) {
    DebugForm = new TDebugForm;
    CountryForm = new TCountryForm(session);
    ConfigSelectForm = new TConfigSelectForm(session);
    InfoForm2 = new TInfoForm2;
    ICONForm = new TICONForm; // before the help window, whose toolbar uses its images
    HelpForm = new THelpForm(session);
    AddLanguageWindow(CountryForm);
    AddLanguageWindow(HelpForm);
}
} // namespace

TMainForm* CreateMainWindows(Session& session) {
    auto* mainForm = new TMainForm(session);
    mainForm->SetDialogMaker([&session] { CreateDialogs(session); });
    // The debug window shows the lines from here on, though it is made later.
    KeepLinesForDebugWindow();
    // The windows translated at start-up, in their order; the dialogs among
    // them join when they are made.
    SetLanguageWindows({mainForm});
    return mainForm;
}

void CreateDialogs(Session& session) {
    // Made together, so one test tells whether they exist.
    if (!CountryForm)
        MakeDialogs(session);
}

TMainForm* CreateWindows(Session& session) {
    TMainForm* mainForm = CreateMainWindows(session);
    MakeDialogs(session);
    return mainForm;
}

void DestroyWindows(TMainForm* mainForm) {
    SetLanguageWindows({});
    delete mainForm;
    Destroy(ConfigSelectForm);
    Destroy(CountryForm);
    Destroy(HelpForm);
    Destroy(ICONForm);
    Destroy(InfoForm2);
    Destroy(DebugForm);
    DropKeptDebugLines();
}
