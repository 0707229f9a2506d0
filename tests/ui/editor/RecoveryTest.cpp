// Changes left behind by a designer that ended without saving: offered back
// when their form is loaded and at start-up, removed when they are saved,
// cleared, undone or dropped; and closing after a failed save.
#include "EditorFixture.h"

#include "core/recovery/RecoveryJournal.h"
#include "core/support/TextFile.h"

#include <QDateTime>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTimer>

namespace {

// What a designer that was killed leaves: a recovery file for the layout.
void LeaveRecoveryFile(const QString& layout, const QString& image, const QStringList& lines,
                       LayoutFileStamp loaded) {
    RecoveryRecord r;
    r.LayoutPath = NormalLayoutPath(layout);
    r.ImagePath = image;
    r.Loaded = loaded;
    r.WrittenUtcMs = QDateTime::currentMSecsSinceEpoch();
    r.Lines = lines;
    const QString folder = DefaultRecoveryFolder();
    QDir().mkpath(folder);
    QFile f(folder + RecoveryFileName(layout));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(FormatRecoveryFile(r, TextEncoding::Ansi));
}

class RecoveryTest : public EditorTest {
protected:
    void SetUp() override {
        EditorTest::SetUp();
        Image = MakeImage("Scan.png", {400, 300});
        Layout = FormPath("Scan.cfg");
        WriteLayout("Scan.cfg", "K,20,30\r\n");
        M->Journal->SetWriteDelay(20);
    }
    QString RecoveryPath() const { return DefaultRecoveryFolder() + RecoveryFileName(Layout); }
    void Leave(const QStringList& lines) {
        LeaveRecoveryFile(Layout, Image, lines, StampOf(Layout));
    }
    // Lets the journal's delay pass and its writes finish.
    void Settle() {
        EXPECT_TRUE(QTest::qWaitFor([this] { return !M->Journal->WriteWaiting(); }, 5000));
        M->Journal->Flush();
    }
    QString Image, Layout;
};

TEST_F(RecoveryTest, YesRestoresTheChangesAsOneStepWithoutWritingTheLayout) {
    Leave({"K,20,30", "K2,113,94", "Surname,60,70"});
    F->Platform.Fake.Answers = {BtnYes};
    Load(Image);
    ASSERT_EQ(F->Platform.Fake.Boxes.size(), 1u);
    EXPECT_EQ(F->Platform.Fake.Boxes[0].Text, "The designer ended before the changes to Scan "
                                              "were saved. Restore 2 unsaved changes?");
    EXPECT_EQ(F->Platform.Fake.Boxes[0].Default, BtnYes);
    EXPECT_EQ(F->Platform.Fake.Boxes[0].Buttons, BtnYes | BtnNo);
    EXPECT_EQ(M->ConfigList(), (QStringList{"K,20,30", "K2,113,94", "Surname,60,70"}));
    EXPECT_TRUE(M->ConfigHasChanged());
    EXPECT_TRUE(M->CheckListBox1->Checked(1)); // K2
    EXPECT_TRUE(M->CheckListBox1->Checked(2)); // Surname
    // The picture shows the restored keys.
    EXPECT_FALSE(PixelBounds(Picture().copy(100, 80, 80, 40), IsBlueish).isNull());
    EXPECT_EQ(F->Profile.Read(Layout), "K,20,30\r\n");

    // One undo takes the whole restore back, and the file with it.
    M->UndoBtnClick();
    EXPECT_EQ(M->ConfigList(), QStringList{"K,20,30"});
    EXPECT_FALSE(M->ConfigHasChanged());
    EXPECT_FALSE(M->CheckListBox1->Checked(1));
    M->Journal->Flush();
    EXPECT_FALSE(QFile::exists(RecoveryPath()));
}

TEST_F(RecoveryTest, NoDeletesTheRecoveryFileAndKeepsTheLayoutFromDisk) {
    Leave({"K,20,30", "K2,113,94"});
    F->Platform.Fake.Answers = {BtnNo};
    Load(Image);
    ASSERT_EQ(F->Platform.Fake.Boxes.size(), 1u);
    EXPECT_EQ(M->ConfigList(), QStringList{"K,20,30"});
    EXPECT_FALSE(M->ConfigHasChanged());
    M->Journal->Flush();
    EXPECT_FALSE(QFile::exists(RecoveryPath()));
    // Not offered again.
    Load(Image);
    EXPECT_EQ(F->Platform.Fake.Boxes.size(), 1u);
}

TEST_F(RecoveryTest, ALayoutChangedOnDiskSinceIsSaidAndYesStillRestores) {
    const LayoutFileStamp before = StampOf(Layout);
    WriteLayout("Scan.cfg", "K,25,35\r\nOther,5,5\r\n");
    LeaveRecoveryFile(Layout, Image, {"K,20,30", "K2,113,94"}, before);
    F->Platform.Fake.Answers = {BtnYes};
    Load(Image);
    ASSERT_EQ(F->Platform.Fake.Boxes.size(), 1u);
    EXPECT_EQ(F->Platform.Fake.Boxes[0].Text,
              "The designer ended before the changes to Scan were saved. Restore 2 unsaved "
              "changes?\r\nThe layout file has changed on disk since then.");
    EXPECT_EQ(M->ConfigList(), (QStringList{"K,20,30", "K2,113,94"}));
    M->UndoBtnClick(); // the user can go back to the file's lines
    EXPECT_EQ(M->ConfigList(), (QStringList{"K,25,35", "Other,5,5"}));
}

TEST_F(RecoveryTest, ADamagedFileIsSetAsideWithoutAQuestion) {
    const struct {
        const char* What;
        QByteArray Bytes;
    } cases[] = {{"empty", {}},
                 {"garbage", "\x00\x01 not a recovery file"},
                 {"future", "KestrovaFormDesigner recovery\nversion=99\n\n"}};
    for (const auto& c : cases) {
        F->Profile.Write(RecoveryPath(), c.Bytes);
        Load(Image);
        EXPECT_TRUE(F->Platform.Fake.Boxes.empty()) << c.What;
        EXPECT_FALSE(QFile::exists(RecoveryPath())) << c.What;
        EXPECT_TRUE(QFile::exists(RecoveryPath() + ".bad")) << c.What;
        EXPECT_EQ(M->ConfigList(), QStringList{"K,20,30"});
    }
    // Each logged once, at level 0.
    EXPECT_EQ(F->LogLines().filter(QRegularExpression("^ERROR: Recovery file .* ignored: ")).size(),
              3);
}

TEST_F(RecoveryTest, PlacementsAreKeptUntilSavedClearedUndoneOrDropped) {
    Load(Image);
    int at = 100;
    auto place = [this, &at] {
        ChooseKey("K2,a second key");
        at += 10; // never where the key already stands, which is no change
        Click({at, 100});
        ASSERT_TRUE(M->ConfigHasChanged());
        Settle();
        ASSERT_TRUE(QFile::exists(RecoveryPath()));
        EXPECT_EQ(M->Journal->Pending()->Lines.last(), QStringLiteral("K2,%1,94").arg(at + 13));
    };
    place();
    F->SelectionDialog->Action = [](QDialog* d) { d->reject(); };
    M->SaveConfig();
    M->Journal->Flush();
    EXPECT_FALSE(QFile::exists(RecoveryPath())) << "saved";

    ChooseKey("Surname,Family name of the person");
    Click({150, 150});
    Settle();
    ASSERT_TRUE(QFile::exists(RecoveryPath()));
    M->UndoBtnClick();
    M->Journal->Flush();
    EXPECT_FALSE(QFile::exists(RecoveryPath())) << "undone";

    place();
    F->Platform.Fake.Boxes.clear();
    F->Platform.Fake.Answers = {BtnYes};
    M->ClearBtnClick();
    M->Journal->Flush();
    EXPECT_FALSE(QFile::exists(RecoveryPath())) << "cleared";
    EXPECT_EQ(F->Platform.Fake.Boxes.size(), 1u); // the clear question only, no offer

    place();
    const QString other = MakeImage("Other.png", {300, 200});
    F->Platform.Fake.Boxes.clear();
    F->Platform.Fake.Answers = {BtnNo}; // "Config has changed. Save?"
    Load(other);
    M->Journal->Flush();
    EXPECT_FALSE(QFile::exists(RecoveryPath())) << "dropped";
    EXPECT_EQ(F->Platform.Fake.BoxTexts(), QStringList{"Config has changed. Save?"});
}

TEST_F(RecoveryTest, ClosingAfterAFailedSaveAsksAndNoKeepsTheWindowOpen) {
    Load(Image);
    ChooseKey("K2,a second key");
    Click({100, 100});
    // The layout file cannot be written: a folder stands in its place.
    QFile::remove(Layout);
    QDir().mkpath(Layout);
    F->Platform.Fake.Boxes.clear();
    F->Platform.Fake.Answers = {BtnYes, BtnOk, BtnNo};
    EXPECT_FALSE(M->close());
    EXPECT_TRUE(M->isVisible());
    const QStringList texts = F->Platform.Fake.BoxTexts();
    ASSERT_EQ(texts.size(), 3);
    EXPECT_EQ(texts[0], "Config has changed. Save?");
    EXPECT_TRUE(texts[1].startsWith("Error saving Config file: Scan.cfg ; "));
    EXPECT_EQ(texts[2], "Saving failed. Close anyway and lose the unsaved changes?");
    EXPECT_EQ(F->Platform.Fake.Boxes[2].Default, BtnNo);
    EXPECT_TRUE(M->ConfigHasChanged());
    EXPECT_TRUE(M->CheckFileTimer->isActive()); // the window goes on as before

    // Yes closes, and the changes stay on disk for the next start.
    M->Journal->SetWriteDelay(60'000);
    ChooseKey("Surname,Family name of the person");
    Click({150, 150});
    F->Platform.Fake.Answers = {BtnYes, BtnOk, BtnYes};
    EXPECT_TRUE(M->close());
    const auto kept = ReadRecoveryFile(RecoveryPath());
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->Lines, (QStringList{"K,20,30", "K2,113,94", "Surname,163,144"}));
}

TEST_F(RecoveryTest, NoToTheCloseQuestionDropsTheChanges) {
    Load(Image);
    ChooseKey("K2,a second key");
    Click({100, 100});
    Settle();
    ASSERT_TRUE(QFile::exists(RecoveryPath()));
    F->Platform.Fake.Answers = {BtnNo};
    EXPECT_TRUE(M->close());
    EXPECT_FALSE(QFile::exists(RecoveryPath()));
    EXPECT_EQ(F->Profile.Read(Layout), "K,20,30\r\n");
}

TEST_F(RecoveryTest, TheWatchGoesOnAfterAReloadWhoseImageCannotBeRead) {
    Load(Image);
    ChooseKey("K2,a second key");
    Click({100, 100});
    Settle();
    F->Profile.Write(Image, "no longer a PNG");
    M->LastFileTime = 1;
    M->LastFileTimeUtc = -1;
    F->Platform.Fake.Times[Layout] = FileTimes{0, 2, 0};
    F->Platform.Fake.Boxes.clear();
    F->Platform.Fake.Answers = {BtnYes, BtnOk};
    M->CheckFileTimerTimer();
    ASSERT_EQ(F->Platform.Fake.Boxes.size(), 2u);
    EXPECT_TRUE(F->Platform.Fake.Boxes[1].Text.startsWith("Error reading PNG file: "));
    EXPECT_TRUE(M->CheckFileTimer->isActive());
    EXPECT_EQ(M->LastFileTime, 2); // not asked again for the same change
    M->CheckFileTimerTimer();
    EXPECT_EQ(F->Platform.Fake.Boxes.size(), 2u);
    // The unsaved placement stays, and stays kept on disk.
    EXPECT_TRUE(M->ConfigHasChanged());
    Settle();
    EXPECT_TRUE(QFile::exists(RecoveryPath()));
}

TEST_F(RecoveryTest, AnUnreadableLayoutStillGivesTheWatchThatFilesTime) {
    Load(Image); // the previous form's time was 0 or another file's
    M->LastFileTime = 99999;
    M->LastFileTimeUtc = -1;
    const QString other = MakeImage("Broken.png", {300, 200});
    QDir().mkpath(FormPath("Broken.cfg")); // there, but no file to read
    M->CheckFileTimer->stop();
    Load(other);
    ASSERT_EQ(F->Platform.Fake.Boxes.size(), 1u);
    EXPECT_TRUE(F->Platform.Fake.Boxes[0].Text.startsWith("Error loding Config file: "));
    EXPECT_TRUE(M->CheckFileTimer->isActive());
    EXPECT_EQ(M->LastFileTime, 0); // not the previous form's
    // A form without a layout file: a file that appears later is seen.
    const QString third = MakeImage("Third.png", {300, 200});
    Load(third);
    EXPECT_EQ(M->LastFileTime, 0);
    WriteLayout("Third.cfg", "K,1,1\r\n");
    EXPECT_TRUE(M->FileHasChanged());
}

// The start-up offer, with the recovery file there before the designer starts.
class StartupRecoveryTest : public ::testing::Test {
protected:
    void SetUp() override {
        F = std::make_unique<SpineFixture>();
        F->Profile.Write(F->Profile.Forms() + "master.txt", EditorMaster);
        Folder = F->Profile.Forms() + "New Zealand/";
        QImage img(400, 300, QImage::Format_RGB32);
        img.fill(Qt::white);
        ASSERT_TRUE(img.save(Folder + "Scan.png", "PNG"));
        Layout = Folder + "Scan.cfg";
        F->Profile.Write(Layout, "K,20,30\r\n");
    }
    void Start() {
        F->Show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(F->Main));
        QTest::qWait(50); // the offer comes from the event loop
    }
    std::unique_ptr<SpineFixture> F;
    QString Folder, Layout;
};

TEST_F(StartupRecoveryTest, YesOpensTheFormAndRestoresWithoutAskingTwice) {
    LeaveRecoveryFile(Layout, Folder + "Scan.png", {"K,20,30", "K2,113,94", "Other,5,5"},
                      StampOf(Layout));
    F->Platform.Fake.Answers = {BtnYes};
    Start();
    TMainForm* m = F->Main;
    ASSERT_EQ(F->Platform.Fake.BoxTexts(),
              QStringList{"The designer ended before the changes to Scan were saved. Open it and "
                          "restore 2 unsaved changes?"});
    EXPECT_EQ(F->Platform.Fake.Boxes[0].Default, BtnYes);
    EXPECT_EQ(m->AliasName, "Scan");
    EXPECT_EQ(m->CFGFilename(), Layout);
    EXPECT_EQ(m->ConfigList(), (QStringList{"K,20,30", "K2,113,94", "Other,5,5"}));
    EXPECT_TRUE(m->ConfigHasChanged());
    EXPECT_TRUE(m->SaveBtn->isEnabled());
    EXPECT_EQ(F->Profile.Read(Layout), "K,20,30\r\n");
    // Saved by the user: the file holds the restored lines, and the
    // recovery file is gone.
    F->SelectionDialog->Action = [](QDialog* d) { d->reject(); };
    m->SaveConfig();
    EXPECT_EQ(F->Profile.Read(Layout), "K,20,30\r\nK2,113,94\r\nOther,5,5\r\n");
    m->Journal->Flush();
    EXPECT_FALSE(QFile::exists(DefaultRecoveryFolder() + RecoveryFileName(Layout)));
}

TEST_F(StartupRecoveryTest, NoLeavesTheFileForTheNextLoad) {
    LeaveRecoveryFile(Layout, Folder + "Scan.png", {"K,20,30", "K2,113,94"}, StampOf(Layout));
    F->Platform.Fake.Answers = {BtnNo};
    Start();
    EXPECT_EQ(F->Platform.Fake.Boxes.size(), 1u);
    EXPECT_TRUE(F->Main->ImageFilename.isEmpty());
    EXPECT_TRUE(QFile::exists(DefaultRecoveryFolder() + RecoveryFileName(Layout)));
}

TEST_F(StartupRecoveryTest, FilesWhoseImageIsGoneOrThatChangeNothingAreNotOffered) {
    // The newest: its image is gone.
    LeaveRecoveryFile(Folder + "Gone.cfg", Folder + "Gone.png", {"K,1,1"}, {});
    // Same lines as the layout file (saved, then ended before the removal).
    LeaveRecoveryFile(Layout, Folder + "Scan.png", {"K,20,30"}, StampOf(Layout));
    Start();
    EXPECT_TRUE(F->Platform.Fake.Boxes.empty());
    EXPECT_TRUE(F->Main->ImageFilename.isEmpty());
    EXPECT_FALSE(QFile::exists(DefaultRecoveryFolder() + RecoveryFileName(Layout)));
    EXPECT_TRUE(QFile::exists(DefaultRecoveryFolder() + RecoveryFileName(Folder + "Gone.cfg")));
}

} // namespace
