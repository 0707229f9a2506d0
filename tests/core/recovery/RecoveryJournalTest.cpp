#include "core/recovery/RecoveryJournal.h"

#include "common/TempProfile.h"
#include "core/editor/LayoutDocument.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QTest>
#include <QUndoStack>
#include <gtest/gtest.h>

#include <memory>

namespace {

class RecoveryJournalTest : public ::testing::Test {
protected:
    void SetUp() override {
        Layout = Profile.Forms() + "New Zealand/Scan.cfg";
        Profile.Write(Layout, "K,20,30\r\n");
        Folder = Profile.Home() + "/state/recovery/";
        Journal = std::make_unique<RecoveryJournal>(&Doc, Folder);
        Journal->SetWriteDelay(30);
        ASSERT_TRUE(Doc.Load(Layout));
        Journal->Attach(Profile.Forms() + "New Zealand/Scan.png");
    }
    // Runs the event loop until the journal's delay has passed and its writes are done.
    void Settle() {
        QTest::qWait(40); // at least the delay, also when nothing waits
        EXPECT_TRUE(QTest::qWaitFor([this] { return !Journal->WriteWaiting(); }, 5000));
        Journal->Flush();
    }
    bool FileThere() const { return QFile::exists(Journal->FilePath()); }

    TempProfile Profile;
    LayoutDocument Doc;
    QString Layout, Folder;
    std::unique_ptr<RecoveryJournal> Journal;
};

TEST_F(RecoveryJournalTest, AChangeIsOnDiskAfterTheDelayWithWhatToRestore) {
    Doc.PlacePoint("K2", 40, 50);
    EXPECT_FALSE(FileThere()); // not on the pointer path
    Settle();
    ASSERT_TRUE(FileThere());
    EXPECT_TRUE(Journal->FilePath().startsWith(Folder));
    const auto r = Journal->Pending();
    ASSERT_TRUE(r);
    EXPECT_EQ(r->Lines, (QStringList{"K,20,30", "K2,40,50"}));
    EXPECT_EQ(r->LayoutPath, Layout);
    EXPECT_EQ(r->ImagePath, Profile.Forms() + "New Zealand/Scan.png");
    EXPECT_EQ(r->Loaded, StampOf(Layout));
    EXPECT_FALSE(LayoutChangedOnDisk(*r));
    EXPECT_EQ(Profile.Read(Layout), "K,20,30\r\n"); // the layout file is not touched
}

TEST_F(RecoveryJournalTest, ABurstOfEditsIsOneWrite) {
    Doc.PlacePoint("K2", 40, 50);
    const int row = Doc.Count() - 1;
    for (int i = 0; i < 500; ++i)
        Doc.MoveEntry(row, 40 + i, 50, 1); // a drag: one move per pointer event
    Settle();
    EXPECT_EQ(Journal->WritesQueued(), 1);
    EXPECT_EQ(Journal->Pending()->Lines.last(), "K2,539,50");
}

TEST_F(RecoveryJournalTest, EditsGoingOnAreWrittenWithinTheDelayOfEachChange) {
    Journal->SetWriteDelay(100);
    QElapsedTimer clock;
    clock.start();
    Doc.PlacePoint("K2", 40, 50);
    // Steady edits for 450 ms: a write every delay, never a write per edit,
    // and never one that waits for the edits to stop.
    int i = 0;
    while (clock.elapsed() < 450) {
        Doc.MoveEntry(Doc.Count() - 1, 41 + (i++ % 50), 50, 1);
        QTest::qWait(5);
    }
    EXPECT_GE(Journal->WritesQueued(), 2);
    EXPECT_LE(Journal->WritesQueued(), 6);
    EXPECT_LT(Journal->WritesQueued(), i / 4);
}

TEST_F(RecoveryJournalTest, SavingUndoingToTheSavedStateOrDiscardingRemovesIt) {
    // Saved.
    Doc.PlacePoint("K2", 40, 50);
    Settle();
    ASSERT_TRUE(FileThere());
    Doc.Save();
    Journal->Flush();
    EXPECT_FALSE(FileThere());

    // Undone back to the saved lines.
    Doc.PlacePoint("Surname", 60, 70);
    Settle();
    ASSERT_TRUE(FileThere());
    Doc.UndoStack()->undo();
    Journal->Flush();
    EXPECT_FALSE(FileThere());
    // Redone: a change again, and written again.
    Doc.UndoStack()->redo();
    Settle();
    EXPECT_TRUE(FileThere());

    // Dropped by the user.
    Journal->Discard();
    Journal->Flush();
    EXPECT_FALSE(FileThere());

    // An undo before the write: nothing is written at all.
    Doc.UndoStack()->undo();
    Doc.UndoStack()->redo();
    Doc.UndoStack()->undo();
    Settle();
    EXPECT_FALSE(FileThere());
}

TEST_F(RecoveryJournalTest, TheSavedFileIsTheNewBase) {
    Doc.PlacePoint("K2", 40, 50);
    Doc.Save();
    Doc.PlacePoint("Surname", 60, 70);
    Settle();
    const auto r = Journal->Pending();
    ASSERT_TRUE(r);
    EXPECT_EQ(r->Loaded, StampOf(Layout));
}

TEST_F(RecoveryJournalTest, LoadingOrClearingLeavesTheFileToTheWindow) {
    Doc.PlacePoint("K2", 40, 50);
    Settle();
    ASSERT_TRUE(FileThere());
    const QString first = Journal->FilePath();
    // Another form is loaded: the first form's file is the window's to drop.
    const QString other = Profile.Forms() + "Ireland/Scan.cfg";
    Doc.Load(other);
    Journal->Attach(Profile.Forms() + "Ireland/Scan.png");
    Settle();
    EXPECT_TRUE(QFile::exists(first));
    EXPECT_NE(Journal->FilePath(), first);
    EXPECT_FALSE(Journal->Pending());

    // Back to the first form: its changes are there to be offered.
    Doc.Load(Layout);
    Journal->Attach(Profile.Forms() + "New Zealand/Scan.png");
    const auto r = Journal->Pending();
    ASSERT_TRUE(r);
    EXPECT_EQ(r->Lines, (QStringList{"K,20,30", "K2,40,50"}));
    // Restored as one step, and kept on disk from then on.
    Doc.ReplaceAllLines(r->Lines, "Restore");
    Doc.PlacePoint("Surname", 1, 2);
    Settle();
    EXPECT_EQ(Journal->Pending()->Lines, (QStringList{"K,20,30", "K2,40,50", "Surname,1,2"}));
    // Undoing the restore back to the layout file's lines removes it.
    Doc.UndoStack()->undo();
    Doc.UndoStack()->undo();
    Journal->Flush();
    EXPECT_FALSE(FileThere());
}

TEST_F(RecoveryJournalTest, WriteNowWritesAtOnceAndOffWritesNothing) {
    Journal->SetWriteDelay(60'000);
    Doc.PlacePoint("K2", 40, 50);
    Journal->WriteNow();
    Journal->Flush();
    EXPECT_TRUE(FileThere());

    Journal->Discard();
    Journal->SetEnabled(false);
    Journal->SetWriteDelay(10);
    Doc.PlacePoint("Surname", 60, 70);
    Settle();
    EXPECT_FALSE(FileThere());
}

TEST_F(RecoveryJournalTest, AFolderThatCannotBeMadeIsLoggedAndNothingBreaks) {
    Profile.Write(Profile.Home() + "/blocked", "a file where the folder should be");
    LayoutDocument doc;
    RecoveryJournal journal(&doc, Profile.Home() + "/blocked/recovery");
    journal.SetWriteDelay(10);
    QStringList failures;
    QObject::connect(&journal, &RecoveryJournal::WriteFailed,
                     [&failures](const QString& m) { failures << m; });
    doc.Load(Layout);
    journal.Attach("Scan.png");
    doc.PlacePoint("K2", 1, 2);
    // The report comes through the event loop once the write has failed.
    ASSERT_TRUE(QTest::qWaitFor([&failures] { return !failures.isEmpty(); }, 5000));
    QTest::qWait(50);
    ASSERT_EQ(failures.size(), 1);
    EXPECT_TRUE(failures[0].contains("blocked")) << failures[0].toStdString();
    EXPECT_TRUE(doc.ConfigHasChanged());
}

} // namespace
