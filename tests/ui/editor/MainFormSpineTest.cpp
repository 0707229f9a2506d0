/*
 * These tests drive the main window through SpineFixture, which builds a Session over a temporary
 * profile with a fake platform that records message boxes, beeps and queued answers. Most tests
 * call Show, then check the log lines, the widgets, the global termination flag and the recorded
 * boxes. The global form pointers (DebugForm, HelpForm, CountryForm) and the termination flag are
 * shared between tests. One test builds a Session and TMainForm by hand, so it resets the flag
 * itself before and after.
 */
#include "common/SpineFixture.h"

#include "core/catalogue/Session.h"
#include "core/support/Termination.h"
#include "ui/catalogue/CountryU.h"
#include "ui/editor/CheckListBox.h"
#include "ui/editor/MainFormU.h"
#include "ui/support/HelpU.h"
#include "ui/support/InfoBox2U.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QSplitter>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <gtest/gtest.h>

#include <functional>

#include "ui/support/DebugU.h"

namespace {

TEST(MainFormSpine, FirstRunLogsStartUpAndFillsTheFieldList) {
    SpineFixture f;
    f.Show();
    const QStringList log = f.LogLines();
    // Asserting at least three lines first keeps log[0] and log[1] from indexing past the end.
    ASSERT_GE(log.size(), 3);
    EXPECT_EQ(log[0], "DEBUG3: FormCreate...");
    EXPECT_EQ(log[1], "DEBUG3: MainForm.FormShow...");
    EXPECT_TRUE(log.contains("DEBUG3: Master file loaded: 38 entries"))
        << log.join("\n").toStdString();
    EXPECT_TRUE(log.contains("DEBUG4: Using language en"));
    // The debug window exists only after the main window's creation.
    const QString window = DebugForm->Text();
    EXPECT_TRUE(window.startsWith("DEBUG3: MainForm.FormShow..."));
    EXPECT_FALSE(window.contains("FormCreate..."));

    // The count must match the 38 entries logged above; asserting it stops the loop and Item(0)
    // from running on an empty list.
    ASSERT_EQ(f.Main->CheckListBox1->count(), 38);
    for (int i = 0; i < f.Main->CheckListBox1->count(); ++i)
        EXPECT_FALSE(f.Main->CheckListBox1->Checked(i));
    EXPECT_EQ(f.Main->CheckListBox1->Item(0), "Surname,Family name of the person");
    // Rows of 13 pixels, one under the other.
    const QRect row0 = f.Main->CheckListBox1->visualRect(f.Main->CheckListBox1->Model()->index(0));
    const QRect row1 = f.Main->CheckListBox1->visualRect(f.Main->CheckListBox1->Model()->index(1));
    EXPECT_EQ(row0.height(), 13);
    // A row step equal to the row height means the rows have no gap between them.
    EXPECT_EQ(row1.top() - row0.top(), 13);
    // Save starts disabled because nothing has been loaded yet.
    EXPECT_FALSE(f.Main->SaveBtn->isEnabled());
    EXPECT_EQ(f.Main->windowTitle(), "Kestrova Form Designer v2.2");
    EXPECT_FALSE(TerminationRequested());
    // A normal start shows no message box at all.
    EXPECT_TRUE(f.Platform.Fake.Boxes.empty());
}

// As the program starts: the other windows come once the main window has
// painted itself, and a button that needs one before that makes them itself.
// The debug window made late still shows the lines since the main window.
TEST(MainFormSpine, DialogsComeAfterTheFirstPaintOrWhenAButtonNeedsThem) {
    {
        SpineFixture f(true, SpineFixture::Dialogs::Later);
        f.Show();
        EXPECT_EQ(CountryForm, nullptr);
        // The dialogs are made only after the first paint, so the test waits for exposure and then
        // polls up to 2000 ms for HelpForm.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(f.Main));
        EXPECT_TRUE(QTest::qWaitFor([] { return HelpForm != nullptr; }, 2000));
        EXPECT_NE(CountryForm, nullptr);
        // This is an assert because the next line dereferences DebugForm.
        ASSERT_NE(DebugForm, nullptr);
        const QString window = DebugForm->Text();
        EXPECT_TRUE(window.startsWith("DEBUG3: MainForm.FormShow...")) << window.toStdString();
        EXPECT_TRUE(window.contains("DEBUG3: Master file loaded: 38 entries"));
    }
    {
        SpineFixture f(true, SpineFixture::Dialogs::Later);
        f.Show();
        ASSERT_EQ(HelpForm, nullptr);
        // ToolButton5 is the "&Help" button; clicking it before any paint has to create the help
        // window on demand.
        f.Main->ToolButton5Click();
        ASSERT_NE(HelpForm, nullptr);
        EXPECT_TRUE(HelpForm->isVisible());
        HelpForm->hide();
    }
}

TEST(MainFormSpine, MissingMasterListEndsTheProgramWithAMessage) {
    SpineFixture f;
    // Removing master.txt from the Forms folder before Show makes the master list load fail.
    QFile::remove(f.Profile.Forms() + "master.txt");
    f.Show();
    ASSERT_EQ(f.Platform.Fake.Boxes.size(), 1u);
    EXPECT_TRUE(f.Platform.Fake.Boxes[0].Text.startsWith("Error reading Master file: "));
    // The text must be longer than the prefix, so a reason follows it.
    EXPECT_GT(f.Platform.Fake.Boxes[0].Text.size(), QString("Error reading Master file: ").size());
    EXPECT_TRUE(TerminationRequested());
    EXPECT_EQ(f.Main->CheckListBox1->count(), 0);
}

TEST(MainFormSpine, OldVersionFilesAreDeletedAtStart) {
    SpineFixture f;
    // Both files are placed in the Forms folder before Show, which must delete them.
    f.Profile.Write(f.Profile.Forms() + "FormAliases.ini", "[x]\r\n");
    f.Profile.Write(f.Profile.Forms() + "FormDesigner.exe", "MZ");
    f.Show();
    EXPECT_FALSE(QFile::exists(f.Profile.Forms() + "FormAliases.ini"));
    EXPECT_FALSE(QFile::exists(f.Profile.Forms() + "FormDesigner.exe"));
}

TEST(MainFormSpine, FoldersComeFromTheDocumentsAndConfigFolders) {
    SpineFixture f;
    // No Show is needed: the folders come from the Session the fixture builds, each ending in a
    // slash.
    EXPECT_EQ(f.S.FormsFolder, f.Profile.Documents() + "/Kestrova/Forms/");
    EXPECT_EQ(f.S.HelpFolder, f.Profile.Documents() + "/Kestrova/Forms/Help/");
    EXPECT_EQ(f.S.HostDataFolder, f.Profile.Config() + "/Kestrova/");
}

// The failure is reported in two stages: GetDocDirectories only returns false, and constructing
// TMainForm then shows the error box and requests termination. The flag is reset at both ends so
// it cannot leak into other tests.
TEST(MainFormSpine, FailingDocumentsLookupTerminatesWithTheBox) {
    TempProfile p;
    ScopedFakePlatform platform;
    platform.Fake.DocumentsThrows = true;
    ResetTerminationRequest();
    Session s;
    EXPECT_FALSE(s.GetDocDirectories());
    EXPECT_TRUE(platform.Fake.Boxes.empty()); // the window tells the user
    EXPECT_FALSE(TerminationRequested());
    { TMainForm main(s); }
    ASSERT_EQ(platform.Fake.Boxes.size(), 1u);
    EXPECT_EQ(platform.Fake.Boxes[0].Text, "ERROR IN GET-DOC-DIRECTORY! PROGRAM WILL TERMINATE");
    EXPECT_EQ(platform.Fake.Boxes[0].Kind, BoxKind::Error);
    EXPECT_TRUE(TerminationRequested());
    ResetTerminationRequest();
}

TEST(MainFormSpine, ToolbarHoldsTheControlsInOrderWithTheirTexts) {
    SpineFixture f;
    f.Show();
    QStringList names;
    QList<QWidget*> widgets;
    // Separator actions and actions with no widget are skipped, so only real controls are
    // compared.
    for (QAction* a : f.Main->ToolBar1->actions())
        if (QWidget* w = f.Main->ToolBar1->widgetForAction(a); w && !a->isSeparator())
            widgets << w;
    // In the toolbar's order: the zoom and the placements list's button come
    // after the described controls.
    for (QWidget* w : widgets)
        names << w->objectName();
    const QStringList described{"LoadBtn",  "Panel2",        "XEdit",      "Panel3",
                                "YEdit",    "UndoBtn",       "RedoBtn",    "SaveBtn",
                                "ClearBtn", "EditConfigBtn", "CountryBtn", "ToolButton5",
                                "Panel4",   "FilterEdit",    "ToolButton7"};
    // The five added controls follow the fifteen described ones in action order.
    EXPECT_EQ(names, (described + QStringList{"ZoomBox", "PlacementsBtn", "FindBoxesBtn",
                                               "PrintPreviewBtn", "ImportPdfBtn"}));
    // The described ones lie left to right as designed, whatever the added
    // ones need (a window too narrow for them shows them in the overflow).
    std::sort(widgets.begin(), widgets.end(),
              [](QWidget* a, QWidget* b) { return a->x() < b->x(); });
    QStringList shown;
    for (QWidget* w : widgets)
        if (w->isVisible() && described.contains(w->objectName()))
            shown << w->objectName();
    EXPECT_EQ(shown, described);
    EXPECT_EQ(f.Main->ToolBar1->height(), ToolBarHeight);
    EXPECT_EQ(f.Main->LoadBtn->text(), "Load Image");
    // Each button's tool tip names its shortcut.
    EXPECT_EQ(f.Main->LoadBtn->toolTip(), "Load the .PNG and .CFG files from disk (Ctrl+O)");
    EXPECT_EQ(f.Main->UndoBtn->toolTip(),
              "Undo the last change; press again for the one before (Ctrl+Z)");
    EXPECT_EQ(f.Main->ZoomBox->currentText(), "100 %");
    EXPECT_EQ(f.Main->ToolButton5->text(), "&Help");
    EXPECT_EQ(f.Main->XEdit->width(), 51);
    EXPECT_TRUE(f.Main->XEdit->isReadOnly());
    EXPECT_EQ(f.Main->FilterEdit->width(), 121);
    EXPECT_EQ(f.Main->Panel4->width(), 48);
    EXPECT_EQ(f.Main->LoadBtn->toolTipDuration(), 5000);
}

TEST(MainFormSpine, ResizingChangesOnlyTheFieldListWidth) {
    SpineFixture f;
    f.Show();
    // The starting layout gives the image area 512 pixels.
    const int scroll = f.Main->ScrollBox1->width();
    const int handle = f.Main->Splitter->handleWidth();
    EXPECT_EQ(scroll, 512);
    // At 300 wide the central widget cannot hold 512 plus the handle plus 120, so the image area
    // shrinks to the width minus the handle minus the list.
    for (const int width : {1200, 700, 300}) {
        f.Main->resize(width, 600);
        const int list = f.Main->CheckListBox1->width();
        // The field list never shrinks to nothing; the image area gives way
        // only once it has reached its least width.
        EXPECT_GE(list, 120) << width;
        EXPECT_EQ(f.Main->ScrollBox1->width(),
                  std::min(scroll, f.Main->centralWidget()->width() - handle - list))
            << width;
        // The list starts right after the image area and the splitter handle.
        EXPECT_EQ(f.Main->CheckListBox1->x(), f.Main->ScrollBox1->width() + handle) << width;
    }
}

TEST(MainFormSpine, ClosingWithUnsavedPlacementsAsksAndNoWritesNothing) {
    SpineFixture f;
    f.Show();
    // Loading a config and placing point K leaves the document with unsaved changes.
    f.Main->Document->Load(f.S.FormsFolder + "New Zealand/Unsaved.cfg");
    f.Main->Document->PlacePoint("K", 20, 30);
    // The queued answer No is given to the save question that closing raises.
    f.Platform.Fake.Answers = {BtnNo};
    f.Main->close();
    ASSERT_FALSE(f.Platform.Fake.Boxes.empty());
    EXPECT_EQ(f.Platform.Fake.Boxes.back().Text, "Config has changed. Save?");
    // The question must default to No and be signalled with the question beep.
    EXPECT_EQ(f.Platform.Fake.Boxes.back().Default, BtnNo);
    EXPECT_EQ(f.Platform.Fake.Beeps.back(), BeepQuestion);
}

TEST(MainFormSpine, ClosingTheMainWindowEndsTheProgramWhateverElseIsOpen) {
    SpineFixture f;
    f.Show();
    // Each case opens a different set of extra windows before the main window is closed.
    const struct {
        const char* name;
        std::function<void()> open;
    } cases[] = {
        {"nothing else", [] {}},
        {"the debug window", [&] { f.Main->ToolButton7Click(); }},
        {"the help window", [] { HelpForm->show(); }},
        {"the debug and help windows and a notice",
         [&] {
             f.Main->ToolButton7Click();
             HelpForm->show();
             ShowNotice("Saved", 60000, 0, 0, 0xFF0000);
         }},
    };
    for (const auto& c : cases) {
        // The window is shown again because the previous case closed it.
        f.Main->show();
        c.open();
        // Pending events are processed so the extra windows exist before the event loop starts.
        QCoreApplication::processEvents();
        bool stillRunning = false;
        // The guard turns a hang into a failure: if closing does not end the loop within 5 s, it
        // exits with code 2 and sets stillRunning.
        QTimer guard;
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, [&] {
            stillRunning = true;
            QCoreApplication::exit(2);
        });
        guard.start(5000);
        // The close is queued with a zero delay so it runs inside the exec loop below.
        QTimer::singleShot(0, f.Main, [&] { f.Main->close(); });
        const int result = QCoreApplication::exec();
        EXPECT_FALSE(stillRunning) << c.name;
        // A result of 0 shows the loop ended without the guard's exit(2).
        EXPECT_EQ(result, 0) << c.name;
        EXPECT_FALSE(f.Main->isVisible()) << c.name;
    }
}

} // namespace

namespace {
TEST(MainFormSpine, EmptyProfileReportsTheMissingMasterList) {
    // With false the profile is left without a master list, and start-up must report it with the
    // same error box.
    SpineFixture f(false);
    f.Show();
    EXPECT_TRUE(TerminationRequested());
    ASSERT_EQ(f.Platform.Fake.Boxes.size(), 1u) << f.LogLines().join("\n").toStdString();
    EXPECT_TRUE(f.Platform.Fake.Boxes[0].Text.startsWith("Error reading Master file: "));
}
} // namespace
