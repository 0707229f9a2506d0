/*
 * Tests DebugLog, which adds each line with a prefix for its level to the file named by the global
 * DebugLogFilename, as UTF-8 lines ended by CR LF, and to an open TDebugForm window. The fixture
 * points DebugLogFilename into a temporary profile before each test and clears it afterward. An
 * empty name makes DebugLog drop lines for both the file and the window. Lines logged on another
 * thread reach the file at once but reach the window only when its thread's event loop runs.
 */
#include "core/support/DebugLog.h"
#include "common/TempProfile.h"
#include "ui/support/DebugU.h"

#include <QCoreApplication>
#include <QPlainTextEdit>
#include <QTextDocument>
#include <gtest/gtest.h>
#include <thread>

namespace {

class DebugLogTest : public ::testing::Test {
protected:
    void SetUp() override { DebugLogFilename = Profile.Forms() + "FormDesigner-debug.txt"; }
    void TearDown() override { DebugLogFilename.clear(); }
    TempProfile Profile;
};

TEST_F(DebugLogTest, PrefixesInFileAndWindow) {
    TDebugForm window;
    // Levels 0 to 6 get a prefix each, while 7 and -1 get none. Only level 0 shows differently in
    // the window, where the prefix appears twice.
    struct Case {
        int level;
        const char* file;
        const char* shown;
    } cases[] = {
        {0, "ERROR: x", "ERROR: ERROR: x"},
        {1, "DATA: x", "DATA: x"},
        {2, "INFO: x", "INFO: x"},
        {3, "DEBUG3: x", "DEBUG3: x"},
        {4, "DEBUG4: x", "DEBUG4: x"},
        {5, "DEBUG5: x", "DEBUG5: x"},
        {6, "WARNING: x", "WARNING: x"},
        {7, "x", "x"},
        {-1, "x", "x"},
    };
    QByteArray expectedFile;
    QStringList expectedWindow;
    // Expectations are built in call order, since both the file and the window keep that order.
    for (const auto& c : cases) {
        DebugLog("x", c.level);
        expectedFile += QByteArray(c.file) + "\r\n";
        expectedWindow << c.shown;
    }
    EXPECT_EQ(Profile.Read(DebugLogFilename), expectedFile);
    EXPECT_EQ(window.Text(), expectedWindow.join("\n"));
}

TEST_F(DebugLogTest, ALevelThreeErrorTextKeepsItsOwnPrefix) {
    // The level's prefix is added even when the text already starts with one of its own.
    DebugLog("ERROR: Invalid With or Height", 3);
    EXPECT_EQ(Profile.Read(DebugLogFilename),
              QByteArray("DEBUG3: ERROR: Invalid With or Height\r\n"));
}

TEST_F(DebugLogTest, LinesAccumulateAcrossCallsAsUtf8) {
    // The one non-ASCII letter is written as its two UTF-8 bytes, C4 81.
    DebugLog(QString::fromUtf8("Māori"), 3);
    DebugLog("second", 3);
    EXPECT_EQ(Profile.Read(DebugLogFilename),
              QByteArray("DEBUG3: M\xC4\x81ori\r\nDEBUG3: second\r\n"));
}

TEST_F(DebugLogTest, UnwritableFileStillReachesTheWindow) {
    TDebugForm window;
    // The folder does not exist, so the file cannot be written, yet the window still gets the
    // line.
    DebugLogFilename = Profile.Forms() + "missing-folder/log.txt";
    DebugLog("kept", 3);
    EXPECT_EQ(window.Text(), "DEBUG3: kept");
}

// Lines that arrive while the window is hidden are added when it shows, in
// order and split into the same paragraphs as lines added one by one.
TEST_F(DebugLogTest, HiddenWindowGetsItsLinesWhenShown) {
    TDebugForm window;
    // An unhidden QPlainTextEdit given the same lines sets the expected text and paragraph count.
    // The empty line must still make a paragraph.
    QPlainTextEdit reference;
    auto log = [&](const QString& text) {
        DebugLog(text, 3);
        reference.appendPlainText("DEBUG3: " + text);
    };
    log("first");
    log("two\nparagraphs");
    log("windows\r\nbreak");
    log("");
    EXPECT_TRUE(window.Memo1->toPlainText().isEmpty()); // nothing laid out while hidden
    window.show();
    EXPECT_EQ(window.Memo1->toPlainText(), reference.toPlainText());
    EXPECT_EQ(window.Memo1->document()->blockCount(), reference.document()->blockCount());
    log("while shown");
    EXPECT_EQ(window.Memo1->toPlainText(), reference.toPlainText());
    window.hide();
    log("hidden again");
    EXPECT_EQ(window.Text(), reference.toPlainText());
    EXPECT_EQ(window.Memo1->document()->blockCount(), reference.document()->blockCount());
}

// A line logged on another thread reaches the window on the window's thread,
// after the lines logged before it there.
TEST_F(DebugLogTest, LinesFromOtherThreadsReachTheWindowOnItsThread) {
    TDebugForm window;
    DebugLog("before", 3);
    // join makes sure the worker has logged before the checks. Its line is already in the file in
    // call order but reaches the window only after processEvents.
    std::thread([] { DebugLog("from a worker", 3); }).join();
    EXPECT_EQ(window.Text(), "DEBUG3: before"); // not yet handed over
    QCoreApplication::processEvents();
    EXPECT_EQ(window.Text(), "DEBUG3: before\nDEBUG3: from a worker");
    EXPECT_EQ(Profile.Read(DebugLogFilename),
              QByteArray("DEBUG3: before\r\nDEBUG3: from a worker\r\n"));
}

TEST_F(DebugLogTest, NothingAnywhereWhileTheFileNameIsEmpty) {
    TDebugForm window;
    const QString path = DebugLogFilename;
    DebugLogFilename.clear();
    DebugLog("dropped", 0);
    EXPECT_TRUE(window.Text().isEmpty());
    EXPECT_TRUE(Profile.Read(path).isEmpty());
}

} // namespace
