/*
 * Checks the recovery file format and the helpers around it. FormatRecoveryFile turns a record
 * into bytes, and ParseRecoveryFile must give back the same lines, paths, load stamp and write
 * time, or refuse with a reason. Parsing is always told the file name the bytes would be stored
 * under, and that name comes from RecoveryFileName of the layout path, so a record and its name
 * must belong to the same layout. Further tests cover counting changed lines, spotting a layout
 * changed on disk, the recovery folder's location and mode, scanning a folder, and comparing file
 * times across a clock change.
 */
#include "core/recovery/RecoveryFile.h"

#include "common/TempProfile.h"
#include "core/platform/FileTime.h"
#include "core/support/DebugLog.h"
#include "core/support/TextFile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimeZone>
#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// Each test gets a fresh TempProfile, so files written under its Home and Forms folders do not
// leak into other tests.
class RecoveryFileTest : public ::testing::Test {
protected:
    // The country defaults to New Zealand; passing another country gives a layout of the same name
    // in a different folder, which the name and mismatch tests rely on.
    QString Layout(const QString& country = "New Zealand", const QString& name = "Scan") const {
        return Profile.Forms() + country + "/" + name + ".cfg";
    }
    // Fixed stamp and write time, so every round-trip test can compare against the same constants
    // whatever the lines are.
    RecoveryRecord Record(const QStringList& lines) const {
        RecoveryRecord r;
        r.LayoutPath = NormalLayoutPath(Layout());
        r.ImagePath = Profile.Forms() + "New Zealand/Scan.png";
        r.Loaded = {1'700'000'000'123, 42};
        r.WrittenUtcMs = 1'700'000'999'000;
        r.Lines = lines;
        return r;
    }
    // The name the parser is told the bytes came from; it must match the record's layout, as the
    // "made for another layout file" case shows.
    QString FileName() const { return RecoveryFileName(Layout()); }
    TempProfile Profile;
};

TEST_F(RecoveryFileTest, LinesComeBackAsSaveWouldWriteThem) {
    struct Case {
        QStringList Lines;
        TextEncoding Remembered;
    } cases[] = {
        {{"K,1,2", "Größe,30,40,300,40"}, TextEncoding::Ansi},
        {{"K,1,2", "Größe,30,40"}, TextEncoding::Utf8},
        {{"Ключ,5,6"}, TextEncoding::Utf16LE},
        {{"Ключ,5,6", ""}, TextEncoding::Utf16BE},
        // Not in the ANSI page: UTF-8 with its mark, as Save does.
        {{"Ключ,5,6"}, TextEncoding::Ansi},
        {{}, TextEncoding::Ansi}, // every line deleted is a change too
        {{"", "odd, line ,", "K,1,2,"}, TextEncoding::Ansi},
    };
    for (const Case& c : cases) {
        // The remembered encoding decides how the body is encoded, so each case pairs lines with
        // the encoding a save would use.
        const QByteArray bytes = FormatRecoveryFile(Record(c.Lines), c.Remembered);
        QString why;
        const auto back = ParseRecoveryFile(bytes, FileName(), &why);
        ASSERT_TRUE(back) << why.toStdString();
        EXPECT_EQ(back->Lines, c.Lines);
        EXPECT_EQ(back->LayoutPath, NormalLayoutPath(Layout()));
        EXPECT_EQ(back->ImagePath, Record({}).ImagePath);
        EXPECT_EQ(back->Loaded, (LayoutFileStamp{1'700'000'000'123, 42}));
        EXPECT_EQ(back->WrittenUtcMs, 1'700'000'999'000);

        // The body is byte for byte what saving the layout writes.
        const QString saved = Profile.Home() + "/saved.cfg";
        WriteTextLines(saved, c.Lines, c.Remembered);
        // The saved file must be the tail of the recovery bytes. An empty layout is exempt from
        // this check.
        EXPECT_TRUE(bytes.endsWith(Profile.Read(saved)) || c.Lines.isEmpty());
    }
}

TEST_F(RecoveryFileTest, PathsWithAnyCharacterSurvive) {
    RecoveryRecord r = Record({"K,1,2"});
    // A newline, '=', '%20' and non-ASCII text in the path must not break the header's key=value
    // lines or be decoded twice.
    r.LayoutPath = NormalLayoutPath(Profile.Forms() + "Côte d'Ivoire/a=b\nc%20.cfg");
    r.ImagePath = Profile.Forms() + "Côte d'Ivoire/a=b\nc%20.png";
    const auto back = ParseRecoveryFile(FormatRecoveryFile(r, TextEncoding::Ansi),
                                        RecoveryFileName(r.LayoutPath));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->LayoutPath, r.LayoutPath);
    EXPECT_EQ(back->ImagePath, r.ImagePath);
}

TEST_F(RecoveryFileTest, AnythingDamagedIsRefused) {
    const QByteArray good = FormatRecoveryFile(Record({"K,1,2", "K2,3,4"}), TextEncoding::Ansi);
    ASSERT_TRUE(ParseRecoveryFile(good, FileName()));
    // Checks that the text to replace is present, so a change to the header layout fails loudly
    // here instead of letting a case pass with unchanged bytes.
    auto replaced = [&good](const QByteArray& from, const QByteArray& to) {
        QByteArray b = good;
        EXPECT_TRUE(b.contains(from)) << from.constData();
        return b.replace(from, to);
    };
    // A file made for a layout of the same name in another country.
    RecoveryRecord other = Record({"K,1,2"});
    // Same file name, other country: the parser must refuse it under the New Zealand name.
    other.LayoutPath = NormalLayoutPath(Layout("Ireland"));
    const QByteArray elsewhere = FormatRecoveryFile(other, TextEncoding::Ansi);

    // Each case changes one thing in otherwise good bytes. The "relative layout path" case shows
    // the stored path is percent-encoded, with its leading slash written as %2F.
    const struct {
        const char* What;
        QByteArray Bytes;
    } cases[] = {
        {"empty", {}},
        {"truncated body", good.left(good.size() - 3)},
        {"truncated header", good.left(40)},
        {"longer body", good + "X"},
        {"a changed byte", replaced("K2,3,4", "K2,3,5")},
        {"future version", replaced("version=1", "version=2")},
        {"no version", replaced("version=1\n", "")},
        {"a bad version", replaced("version=1", "version=1x")},
        {"another program's file", replaced("KestrovaFormDesigner recovery", "Something else")},
        {"an unknown header line", replaced("version=1\n", "version=1\ncolour=red\n")},
        {"a header line twice", replaced("version=1\n", "version=1\nversion=1\n")},
        {"a negative length", replaced("bytes=", "bytes=-")},
        {"a wrong line count", replaced("lines=2", "lines=3")},
        {"a relative layout path", replaced("layout=%2F", "layout=")},
        {"made for another layout file", elsewhere},
        {"garbage", QByteArray(5000, '\x01')},
    };
    for (const auto& c : cases) {
        QString why;
        // A refusal must also give a reason, not just an empty result.
        EXPECT_FALSE(ParseRecoveryFile(c.Bytes, FileName(), &why)) << c.What;
        EXPECT_FALSE(why.isEmpty()) << c.What;
    }
    QString why;
    // A higher version must be reported as newer, so it can be told apart from damage.
    EXPECT_FALSE(ParseRecoveryFile(replaced("version=1", "version=7"), FileName(), &why));
    EXPECT_TRUE(why.contains("newer")) << why.toStdString();
}

TEST_F(RecoveryFileTest, FilesOfThisVersionWrittenEarlierStillRead) {
    // The fuzz target's seeds, made outside the program.
    const QString seeds = SourceDir() + "/fuzz/core/recovery/seeds/fuzz_recovery_file/";
    // The seeds were made for this fixed path, not for the profile, so the expected name is built
    // from it directly.
    const QString name = RecoveryFileName("/forms/New Zealand/Scan.cfg");
    const struct {
        const char* File;
        QStringList Lines;
    } cases[] = {{"ansi", {"K,20,30", "Größe,1,2,300,40"}},
                 {"utf8", {"K,20,30", "Ключ,5,6"}},
                 {"utf16", {"Ключ,5,6", ""}},
                 {"empty-layout", {}}};
    for (const auto& c : cases) {
        QString why;
        const auto r = ParseRecoveryFile(Profile.Read(seeds + c.File), name, &why);
        ASSERT_TRUE(r) << c.File << ": " << why.toStdString();
        EXPECT_EQ(r->Lines, c.Lines) << c.File;
        EXPECT_EQ(r->ImagePath, "/forms/New Zealand/Scan.png");
        // The seeds carry the same stamp as Record, so they check that files written outside the
        // program still parse to the same values.
        EXPECT_EQ(r->Loaded, (LayoutFileStamp{1'700'000'000'123, 42}));
    }
}

TEST_F(RecoveryFileTest, NamesKeepFormsOfOneNameInTwoCountriesApart) {
    EXPECT_NE(RecoveryFileName(Layout("New Zealand")), RecoveryFileName(Layout("Ireland")));
    // The name is taken from the normalised path: "Ireland/.." and "./" resolve to the same layout
    // and so to the same name.
    EXPECT_EQ(RecoveryFileName(Layout()),
              RecoveryFileName(Profile.Forms() + "Ireland/../New Zealand/./Scan.cfg"));
    EXPECT_TRUE(RecoveryFileName(Layout()).startsWith("Scan-"));
    EXPECT_TRUE(RecoveryFileName(Layout()).endsWith(".kfdrecovery"));
    // Characters a file name should not carry are replaced; the digest
    // still tells the paths apart.
    const QString odd = RecoveryFileName(Profile.Forms() + "X/a:b*c?.cfg");
    EXPECT_FALSE(odd.contains(':') || odd.contains('*') || odd.contains('?'));
    // A 300-character base name is shortened so the whole name stays within 100 characters.
    EXPECT_LE(RecoveryFileName(Profile.Forms() + "X/" + QString(300, 'n') + ".cfg").size(), 100);
}

// Reordering counts as one change, not one per line. For example, {B,2,2; A,9,9} against {A,1,1;
// B,2,2} is 1: B is unchanged and A moved and went to the end, which together make one edit.
TEST_F(RecoveryFileTest, ChangedLinesAreCountedAsAPersonWould) {
    const struct {
        QStringList Recovered, OnDisk;
        int Expected;
    } cases[] = {
        {{"A,1,1"}, {"A,1,1"}, 0},
        {{"A,1,1", "B,2,2"}, {"A,1,1"}, 1},                   // a placement
        {{"A,1,1", "B,2,2", "C,3,3", "D,4,4"}, {"A,1,1"}, 3}, // three
        {{"A,5,5"}, {"A,1,1"}, 1},                            // a move
        {{"B,2,2", "A,9,9"}, {"A,1,1", "B,2,2"}, 1},          // re-placed, moved to the end
        {{}, {"A,1,1", "B,2,2"}, 2},                          // two deleted
        {{"B,2,2", "A,1,1"}, {"A,1,1", "B,2,2"}, 1},          // only the order
        {{"A,1,1", "A,1,1"}, {"A,1,1"}, 1},                   // a doubled line
        {{"A,1,1"}, {}, 1},                                   // no layout file yet
    };
    for (const auto& c : cases)
        EXPECT_EQ(CountChangedLines(c.Recovered, c.OnDisk), c.Expected)
            << c.Recovered.join('|').toStdString() << " vs " << c.OnDisk.join('|').toStdString();
}

TEST_F(RecoveryFileTest, AChangeOnDiskIsSeenByTimeOrSize) {
    // "K,1,2\r\n" is 7 bytes, which is the size in the expected stamp.
    Profile.Write(Layout(), "K,1,2\r\n");
    QFile f(Layout());
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    const QDateTime t = QDateTime::fromMSecsSinceEpoch(1'700'000'000'000, Qt::UTC);
    // Pins the modification time, so the stamp's first field is known exactly.
    ASSERT_TRUE(f.setFileTime(t, QFileDevice::FileModificationTime));
    f.close();
    RecoveryRecord r = Record({"K,5,6"});
    r.Loaded = StampOf(Layout());
    // A stamp is the modification time in milliseconds plus the size in bytes.
    EXPECT_EQ(r.Loaded, (LayoutFileStamp{1'700'000'000'000, 7}));
    EXPECT_FALSE(LayoutChangedOnDisk(r));

    // The size stays 7, so only the later time can reveal the change.
    Profile.Write(Layout(), "K,9,9\r\n"); // same size, later time
    EXPECT_TRUE(LayoutChangedOnDisk(r));
    QFile::remove(Layout());
    // A layout that is gone counts as changed while the record holds a stamp.
    EXPECT_TRUE(LayoutChangedOnDisk(r));
    // An empty stamp with no file on disk matches, so a form that was never saved is not reported
    // as changed.
    r.Loaded = {}; // there was no layout file, and there is none
    EXPECT_FALSE(LayoutChangedOnDisk(r));
}

TEST_F(RecoveryFileTest, TheFolderFollowsTheXdgRuleAndIsPrivate) {
    // XDG_STATE_HOME is saved and put back at the end, so other tests see the environment as it
    // was.
    const QByteArray saved = qgetenv("XDG_STATE_HOME");
    qputenv("XDG_STATE_HOME", QFile::encodeName(Profile.Home() + "/state"));
    EXPECT_EQ(DefaultRecoveryFolder(), Profile.Home() + "/state/kestrova-form-designer/recovery/");
    qunsetenv("XDG_STATE_HOME");
    EXPECT_EQ(DefaultRecoveryFolder(),
              QDir::homePath() + "/.local/state/kestrova-form-designer/recovery/");
    // An XDG_STATE_HOME that is not absolute falls back to ~/.local/state, as if it were unset.
    qputenv("XDG_STATE_HOME", "relative/state"); // not absolute: ignored
    EXPECT_EQ(DefaultRecoveryFolder(),
              QDir::homePath() + "/.local/state/kestrova-form-designer/recovery/");
    qputenv("XDG_STATE_HOME", saved);

    const QString folder = Profile.Home() + "/state/kestrova-form-designer/recovery/";
    ASSERT_TRUE(EnsureRecoveryFolder(folder));
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(folder).constData(), &st), 0);
    // Only the owner may read, write or enter the folder.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_FALSE(folder.startsWith(Profile.Forms()));
}

TEST_F(RecoveryFileTest, ABadFileIsLoggedOnceAndMovedAside) {
    QStringList log;
    SetDebugLogLineSink([&log](const QString& line) { log << line; });
    const QString folder = Profile.Home() + "/recovery/";
    const QString bad = folder + FileName();
    const QString good = folder + RecoveryFileName(Layout("Ireland"));
    // Only the first 50 bytes are written, so this file is truncated and must be refused.
    Profile.Write(bad, FormatRecoveryFile(Record({"K,1,2"}), TextEncoding::Ansi).left(50));
    RecoveryRecord r = Record({"K,1,2"});
    r.LayoutPath = NormalLayoutPath(Layout("Ireland"));
    Profile.Write(good, FormatRecoveryFile(r, TextEncoding::Ansi));
    // A file without a recovery name is neither read, moved nor logged.
    Profile.Write(folder + "notes.txt", "not ours");

    const QList<FoundRecovery> found = ReadRecoveryFolder(folder);
    ASSERT_EQ(found.size(), 1);
    EXPECT_EQ(found[0].Path, good);
    EXPECT_FALSE(QFile::exists(bad));
    EXPECT_TRUE(QFile::exists(bad + ".bad"));
    EXPECT_TRUE(QFile::exists(folder + "notes.txt"));
    // Exactly one log line for the bad file.
    ASSERT_EQ(log.size(), 1);
    EXPECT_TRUE(log[0].startsWith("ERROR: Recovery file ")) << log[0].toStdString();

    // Set aside: not read, nor logged, again; a missing file is no event.
    EXPECT_EQ(ReadRecoveryFolder(folder).size(), 1);
    // A missing file returns nothing and adds no log line.
    EXPECT_FALSE(ReadRecoveryFile(folder + "missing.kfdrecovery"));
    EXPECT_EQ(log.size(), 1);
    SetDebugLogLineSink({});
}

TEST_F(RecoveryFileTest, TheNewestComesFirst) {
    const QString folder = Profile.Home() + "/recovery/";
    for (const char* country : {"A", "B", "C"}) {
        RecoveryRecord r = Record({"K,1,2"});
        r.LayoutPath = NormalLayoutPath(Layout(country));
        // Written in the order A, B, C, with times 2000, 3000 and 1000, so neither write order nor
        // name order gives B, A, C; only WrittenUtcMs does.
        r.WrittenUtcMs = country[0] == 'B' ? 3000 : country[0] == 'A' ? 2000 : 1000;
        Profile.Write(folder + RecoveryFileName(r.LayoutPath),
                      FormatRecoveryFile(r, TextEncoding::Ansi));
    }
    const QList<FoundRecovery> found = ReadRecoveryFolder(folder);
    ASSERT_EQ(found.size(), 3);
    EXPECT_EQ(found[0].Record.WrittenUtcMs, 3000);
    EXPECT_EQ(found[2].Record.WrittenUtcMs, 1000);
}

TEST(FileTimeTest, TheWatchComparesUtcAcrossTheAutumnClockChange) {
    // 02:30 local summer time, then half an hour later 02:00 local winter
    // time (Berlin, 27 October 2024): the second write is later, though its
    // local day count is smaller.
    const QTimeZone berlin("Europe/Berlin");
    ASSERT_TRUE(berlin.isValid());
    const QDateTime first = QDateTime::fromMSecsSinceEpoch(1729989000000, berlin); // 00:30 UTC
    const QDateTime second = first.addSecs(1800);                                  // 01:00 UTC
    ASSERT_EQ(first.time().hour(), 2);
    ASSERT_EQ(second.time().hour(), 2);
    // Both times share the same day count, so only the local time of day differs: 02:30 for the
    // first and 02:00 for the second.
    const double firstLocal = 45592 + first.time().msecsSinceStartOfDay() / 86400000.0;
    const double secondLocal = 45592 + second.time().msecsSinceStartOfDay() / 86400000.0;
    // Local day counts alone make the second write look earlier.
    ASSERT_FALSE(LaterToTheMillisecond(secondLocal, firstLocal));
    // When both UTC times are given, they decide, and the second write is later.
    EXPECT_TRUE(FileTimeLater(secondLocal, second.toMSecsSinceEpoch(), firstLocal,
                              first.toMSecsSinceEpoch()));
    EXPECT_FALSE(FileTimeLater(firstLocal, first.toMSecsSinceEpoch(), secondLocal,
                               second.toMSecsSinceEpoch()));
    // Without UTC times (a file time given only as a day count) the day
    // counts decide, as they always have.
    EXPECT_TRUE(FileTimeLater(2.0, -1, 1.0, 5));
    EXPECT_FALSE(FileTimeLater(1.0, 5, 2.0, -1));
}

} // namespace
