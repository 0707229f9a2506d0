/*
 * Drives the help window (THelpForm) through its tree, its buttons, its history list and plain
 * mouse clicks, and checks the page the browser shows afterwards. Each test gets a fresh profile
 * seeded from the demo data, with a Session whose help folder points into it. Most checks read two
 * things: the shown location with the help folder cut off, and the texts of the history entries.
 * HistoryPos is the index of the current entry, and the tests trace how back, forward, top and the
 * list move it.
 */
#include "common/TempProfile.h"

#include "core/catalogue/Session.h"
#include "core/support/DebugLog.h"
#include "ui/support/HelpU.h"
#include "ui/support/IconU.h"
#include "ui/support/WebBrowser.h"

#include <QAction>
#include <QMenu>
#include <QTest>
#include <QTreeWidget>
#include <functional>
#include <gtest/gtest.h>

namespace {

class HelpTest : public ::testing::Test {
protected:
    void SetUp() override {
        Profile.SeedFromDemo();
        // Shown() cuts exactly this many characters from the location, so the location must begin
        // with this folder; a folder of "/p/Forms/Help/" turns
        // "/p/Forms/Help/forms-help.html#main" into "forms-help.html#main".
        S.HelpFolder = Profile.Forms() + "Help/";
        // Sends the debug log into the profile so that the missing-page test can read it; TearDown
        // clears it again so the setting does not outlive this fixture's profile.
        DebugLogFilename = Profile.Forms() + "log.txt";
    }
    void TearDown() override { DebugLogFilename.clear(); }
    // Any test that changes S.HelpFolder must keep the new folder a prefix of the location, or
    // this cut lands in the wrong place.
    QString Shown() const { return Help.WebBrowser1->LocationURL().mid(S.HelpFolder.size()); }
    QStringList Entries() const {
        QStringList out;
        for (QAction* a : Help.History())
            out << a->text();
        return out;
    }
    // Members are built in the order they are declared: the profile first, then the Session, then
    // the form that holds a reference to the Session.
    TempProfile Profile;
    Session S;
    THelpForm Help{S};
};

TEST_F(HelpTest, TagsFromTopicNames) {
    // Tags are lower case with spaces turned into underscores; tabs and non-ASCII letters pass
    // through unchanged, and an empty name gives an empty tag.
    const std::pair<const char*, const char*> cases[] = {
        {"Main", "main"},
        {"Selecting Country", "selecting_country"},
        {"How it works", "how_it_works"},
        {"Making PNG Forms", "making_png_forms"},
        {"Compiling the Form", "compiling_the_form"},
        {"Printing Forms", "printing_forms"},
        {"", ""},
        {"\xC3\x84rger\tX", "\xC3\x84rger\tx"},
    };
    for (const auto& [name, tag] : cases)
        EXPECT_EQ(ConvertNameToTag(QString::fromUtf8(name)), QString::fromUtf8(tag));
    // Every ampersand is removed, doubled ones included.
    EXPECT_EQ(StripAmpersands("a&b&&c"), "abc");
}

TEST_F(HelpTest, HelpButtonOpensTheTopOfTheFormsPage) {
    // An empty topic opens the forms page at an empty anchor and records that as the one entry.
    Help.DoHelp("");
    EXPECT_TRUE(Help.isVisible());
    EXPECT_EQ(Shown(), "forms-help.html#");
    EXPECT_EQ(Entries(), QStringList{"forms-help.html#"});
    EXPECT_EQ(Help.History()[0]->objectName(), "Line0");
}

TEST_F(HelpTest, TreeClickOpensTheTopicAndRecordsIt) {
    // The second child of the first top-level node.
    QTreeWidgetItem* node = Help.TreeView1->topLevelItem(0)->child(1);
    ASSERT_EQ(node->text(0), "How it works");
    Help.TreeView1->setCurrentItem(node);
    Help.TreeView1Click();
    // A second click on the same node adds a second, identical entry, so HistoryPos moves to 1.
    Help.TreeView1Click();
    EXPECT_EQ(Shown(), "forms-help.html#how_it_works");
    EXPECT_EQ(Entries(),
              (QStringList{"forms-help.html#how_it_works", "forms-help.html#how_it_works"}));
    EXPECT_EQ(Help.HistoryPos, 1);
}

// Trace: A, B and C leave HistoryPos at 2. Back stops at 0 and A, and does not move below it. At
// the point of the list click, forward has taken HistoryPos back to 2. Up shows the top page and
// sets HistoryPos to 0, so the next forward lands on entry 1, which is B. Clear empties the list,
// and back or forward on an empty list leaves HistoryPos at 0.
TEST_F(HelpTest, BackForwardListTopAndClear) {
    Help.DoHelp("A");
    Help.DoHelp("B");
    Help.DoHelp("C");
    ASSERT_EQ(Help.HistoryPos, 2);
    Help.BackBtnClick();
    EXPECT_EQ(Shown(), "forms-help.html#B");
    Help.BackBtnClick();
    EXPECT_EQ(Shown(), "forms-help.html#A");
    Help.BackBtnClick();
    EXPECT_EQ(Help.HistoryPos, 0);
    EXPECT_EQ(Shown(), "forms-help.html#A");
    Help.ForwardBtnClick();
    EXPECT_EQ(Shown(), "forms-help.html#B");
    Help.ForwardBtnClick();
    Help.MenuClick(Help.History()[0]); // moves nothing
    EXPECT_EQ(Shown(), "forms-help.html#A");
    EXPECT_EQ(Help.HistoryPos, 2);
    Help.BackBtnClick();
    EXPECT_EQ(Shown(), "forms-help.html#B");
    Help.UpBtnClick();
    EXPECT_EQ(Shown(), "kestrova-help.html#");
    EXPECT_EQ(Help.HistoryPos, 0);
    Help.ForwardBtnClick();
    EXPECT_EQ(Shown(), "forms-help.html#B");
    Help.ClearBtnClick();
    EXPECT_TRUE(Entries().isEmpty());
    Help.BackBtnClick();
    Help.ForwardBtnClick();
    EXPECT_EQ(Help.HistoryPos, 0);
}

TEST_F(HelpTest, AmpersandsAreDroppedWhenAnEntryIsReachedAgain) {
    // The first visit shows the topic as given.
    Help.DoHelp("a&b");
    EXPECT_EQ(Shown(), "forms-help.html#a&b");
    Help.DoHelp("x");
    // Reaching the entry again through the history opens it without its ampersand.
    Help.BackBtnClick();
    EXPECT_EQ(Shown(), "forms-help.html#ab");
}

// A missing page or anchor is the browser's business: a short page naming
// the file, nothing raised, the window shown, the history kept as usual.
TEST_F(HelpTest, AMissingPageShowsAShortPageNamingTheFile) {
    // No help pages are written under this folder.
    const QString missing = Profile.Forms() + "NoHelp/";
    S.HelpFolder = missing;
    Help.DoHelp("main");
    EXPECT_TRUE(Help.isVisible());
    EXPECT_EQ(Entries(), QStringList{"forms-help.html#main"});
    // The browser shows the error, and the debug log holds no "Opening WebBrowser" line.
    EXPECT_FALSE(Profile.Read(DebugLogFilename).contains("Opening WebBrowser"));
    const QString notFound = "The file " + missing + "forms-help.html was not found.";
    EXPECT_TRUE(Help.WebBrowser1->toPlainText().contains(notFound))
        << Help.WebBrowser1->toPlainText().toStdString();

    // Back, forward, top of help and the list raise nothing either.
    Help.DoHelp("how_it_works");
    struct Step {
        const char* What;
        std::function<void()> Do;
        const char* File;
    };
    const Step steps[] = {
        {"back", [&] { Help.BackBtnClick(); }, "forms-help.html"},
        {"forward", [&] { Help.ForwardBtnClick(); }, "forms-help.html"},
        {"list", [&] { Help.MenuClick(Help.History()[0]); }, "forms-help.html"},
        {"top", [&] { Help.UpBtnClick(); }, "kestrova-help.html"},
    };
    for (const Step& step : steps) {
        // Clearing first means the not-found text must come from this step, not from an earlier
        // one.
        Help.WebBrowser1->clear();
        EXPECT_NO_THROW(step.Do()) << step.What;
        EXPECT_TRUE(Help.WebBrowser1->toPlainText().contains("The file " + missing + step.File +
                                                             " was not found."))
            << step.What;
    }

    // Once the page is there, the same page is read again.
    S.HelpFolder = Profile.Forms() + "Help/";
    Help.DoHelp("main");
    EXPECT_FALSE(Help.WebBrowser1->toPlainText().contains("was not found"));
}

TEST_F(HelpTest, AMissingAnchorShowsThePageAtItsTop) {
    // The anchor stays in the location even though the page has no such target.
    Help.DoHelp("no_such_topic");
    EXPECT_TRUE(Help.isVisible());
    EXPECT_EQ(Shown(), "forms-help.html#no_such_topic");
    EXPECT_FALSE(Help.WebBrowser1->toPlainText().isEmpty());
    EXPECT_FALSE(Help.WebBrowser1->toPlainText().contains("was not found"));
}

TEST_F(HelpTest, ADocumentsFolderHoldingAHashOpensItsPages) {
    // Each folder name holds a '#', so a location split at its first '#' would cut the path short;
    // the checks compare the file path and the fragment separately.
    for (const char* folder : {"My#Docs/Help/", "#/Help#/", "a#b#c/Help/"}) {
        const QString help = Profile.Forms() + folder;
        for (const char* page : {"forms-help.html", "kestrova-help.html"})
            Profile.Write(help + page, Profile.Read(Profile.Forms() + "Help/" + page));
        S.HelpFolder = help;
        Help.DoHelp("how_it_works");
        EXPECT_EQ(Help.WebBrowser1->source().toLocalFile(), help + "forms-help.html") << folder;
        EXPECT_EQ(Help.WebBrowser1->source().fragment(), "how_it_works") << folder;
        EXPECT_FALSE(Help.WebBrowser1->toPlainText().contains("was not found")) << folder;
        Help.UpBtnClick();
        EXPECT_EQ(Help.WebBrowser1->source().toLocalFile(), help + "kestrova-help.html") << folder;
        EXPECT_FALSE(Help.WebBrowser1->toPlainText().contains("was not found")) << folder;
    }
}

// The tree's click opens the selected node wherever in the tree it lands.
TEST_F(HelpTest, AClickBesideTheSelectedNodeOpensIt) {
    Help.show();
    QTreeWidgetItem* node = Help.TreeView1->topLevelItem(0)->child(1);
    const QPoint onNode = Help.TreeView1->visualItemRect(node).center();
    // Points at the middle of the viewport, 5 pixels above its bottom edge, where the assert
    // confirms that no node lies.
    const QPoint beside(Help.TreeView1->viewport()->width() / 2,
                        Help.TreeView1->viewport()->height() - 5);
    ASSERT_EQ(Help.TreeView1->itemAt(beside), nullptr);

    // Nothing selected: a click beside the nodes does nothing.
    Help.TreeView1->clearSelection();
    QTest::mouseClick(Help.TreeView1->viewport(), Qt::LeftButton, {}, beside);
    EXPECT_TRUE(Entries().isEmpty());

    QTest::mouseClick(Help.TreeView1->viewport(), Qt::LeftButton, {}, onNode);
    EXPECT_EQ(Entries(), QStringList{"forms-help.html#how_it_works"});
    // With the node now selected, a click on empty space opens it again and adds a duplicate
    // entry.
    QTest::mouseClick(Help.TreeView1->viewport(), Qt::LeftButton, {}, beside);
    EXPECT_EQ(Entries(),
              (QStringList{"forms-help.html#how_it_works", "forms-help.html#how_it_works"}));
    EXPECT_EQ(Shown(), "forms-help.html#how_it_works");
    // The right button is not a click of the tree.
    QTest::mouseClick(Help.TreeView1->viewport(), Qt::RightButton, {}, beside);
    EXPECT_EQ(Entries().size(), 2);
}

} // namespace
