/*
 * Exercises LayoutDocument, which holds the lines of a form's layout file, parses each into an
 * optional entry, and turns each edit (place, move, resize, remove, replace all) into a step on
 * its own QUndoStack. The tests write a file into a throw-away profile, load it, and attach a
 * Recorder that turns each signal into a short text. After each edit they compare the lines, the
 * signals, the changed flag and the undo history, often undoing and redoing to see each step
 * reverse exactly. Save is checked byte for byte against the list helpers, and Load, Reload and
 * Clear must each start a fresh history.
 */
#include "core/editor/LayoutDocument.h"
#include "common/TempProfile.h"
#include "core/editor/LayoutFile.h"
#include "core/support/Exception.h"
#include "core/support/TextFile.h"

#include <QDir>
#include <QFile>
#include <QUndoStack>
#include <gtest/gtest.h>

#include <functional>

namespace {

// Every signal of a document, in order, as short texts.
struct Recorder {
    // Signals collected since the last Take, oldest first.
    QStringList Seen;
    // The lambdas hold the document by reference, so a Recorder must not outlive the document it
    // watches.
    explicit Recorder(LayoutDocument& d) {
        // An insert is recorded as +index:line, read back from the document, so it shows the text
        // as stored after the insert.
        QObject::connect(&d, &LayoutDocument::EntryInserted, [this, &d](int i) {
            Seen << QStringLiteral("+%1:%2").arg(i).arg(d.ConfigList().at(i));
        });
        // A removal passes the text that was taken out, since the list no longer holds it.
        QObject::connect(&d, &LayoutDocument::EntryRemoved, [this](int i, const QString& line) {
            Seen << QStringLiteral("-%1:%2").arg(i).arg(line);
        });
        // A change in place is recorded as ~index:old>new, with the new text read from the
        // document.
        QObject::connect(&d, &LayoutDocument::EntryChanged, [this, &d](int i, const QString& old) {
            Seen << QStringLiteral("~%1:%2>%3").arg(i).arg(old, d.ConfigList().at(i));
        });
        QObject::connect(&d, &LayoutDocument::DocumentReset, [this] { Seen << "reset"; });
        QObject::connect(&d, &LayoutDocument::ModifiedChanged,
                         [this](bool m) { Seen << (m ? "modified" : "unmodified"); });
    }
    // Returns what was seen and empties the list, so each check sees only the signals since the
    // previous one.
    QStringList Take() { return std::exchange(Seen, {}); }
};

// Builds file bytes the way the editor writes them: lines joined with CR LF and encoded,
// Windows-1252 unless told otherwise.
QByteArray CrLf(const QStringList& lines, TextEncoding encoding = TextEncoding::Ansi) {
    return EncodeText(JoinLinesCrLf(lines), encoding);
}

// A layout file in a country folder of a throw-away profile.
struct Form {
    // Declared before Cfg because members are initialized in declaration order, and Cfg's
    // initializer uses the profile's forms folder.
    TempProfile Profile;
    QString Cfg = Profile.Forms() + "Dral/form.cfg";
    // Only the folder is made, so a bare Form stands for a form with no layout file yet.
    Form() { QDir().mkpath(Profile.Forms() + "Dral"); }
    void Write(const QByteArray& bytes) const { Profile.Write(Cfg, bytes); }
    QByteArray Read() const { return Profile.Read(Cfg); }
};

// Each case places one key into an empty document and expects one line, an insert followed by
// modified, and one undo step. The rows show that a box needs both sides wider than 10: 11 by 56
// is a box, while 10 wide, 10 high or a drag with negative sizes is stored as a point at the given
// corner.
TEST(LayoutDocument, PlacesPointsAndBoxesAsTheEditorWritesThem) {
    struct Case {
        const char* what;
        std::function<bool(LayoutDocument&)> place;
        bool box;
        QString line;
    } cases[] = {
        {"point",
         [](LayoutDocument& d) {
             d.PlacePoint("K", 113, 44);
             return false;
         },
         false, "K,113,44"},
        {"box", [](LayoutDocument& d) { return d.PlaceBox("K", 113, 44, 287, 76); }, true,
         "K,113,44,287,76"},
        {"11 wide is a box", [](LayoutDocument& d) { return d.PlaceBox("K", 113, 44, 11, 56); },
         true, "K,113,44,11,56"},
        {"10 wide is a point", [](LayoutDocument& d) { return d.PlaceBox("K", 113, 44, 10, 56); },
         false, "K,113,44"},
        {"10 high is a point", [](LayoutDocument& d) { return d.PlaceBox("K", 113, 44, 50, 10); },
         false, "K,113,44"},
        {"dragged up and left", [](LayoutDocument& d) { return d.PlaceBox("K", 9, 9, -40, -40); },
         false, "K,9,9"},
        {"above the top edge",
         [](LayoutDocument& d) {
             d.PlacePoint("K", 113, -3);
             return false;
         },
         false, "K,113,-3"},
        {"key kept as given",
         [](LayoutDocument& d) {
             d.PlacePoint("a K", 1, 2);
             return false;
         },
         false, "a K,1,2"},
    };
    for (const Case& c : cases) {
        LayoutDocument d;
        Recorder r(d);
        // PlaceBox returns whether a box was stored; the point rows return false by hand so that
        // all rows share this check.
        EXPECT_EQ(c.place(d), c.box) << c.what;
        EXPECT_EQ(d.ConfigList(), QStringList{c.line}) << c.what;
        EXPECT_EQ(r.Take(), (QStringList{"+0:" + c.line, "modified"})) << c.what;
        ASSERT_TRUE(d.Entry(0).has_value()) << c.what;
        EXPECT_EQ(d.Entry(0)->IsBox, c.box) << c.what;
        EXPECT_TRUE(d.ConfigHasChanged()) << c.what;
        EXPECT_EQ(d.UndoStack()->count(), 1) << c.what;
    }
}

TEST(LayoutDocument, RefusesKeysThatWouldNotReadBack) {
    // Empty keys and keys with a comma, CR or LF would split differently when read back. Both
    // placing calls must throw and leave the document empty and unchanged.
    for (const QString key : {"", "K,L", "K\r\nL,1,1", "K\n", "\rK"}) {
        LayoutDocument d;
        EXPECT_THROW(d.PlacePoint(key, 1, 1), Exception) << key.toStdString();
        EXPECT_THROW(d.PlaceBox(key, 1, 1, 50, 50), Exception) << key.toStdString();
        EXPECT_TRUE(d.ConfigList().isEmpty()) << key.toStdString();
        EXPECT_FALSE(d.ConfigHasChanged()) << key.toStdString();
    }
}

// Placing an existing key takes out the first line with that key and appends the new line; any
// later line with the same key stays.
TEST(LayoutDocument, ReplacingMovesTheKeysFirstLineToTheEndAndUndoPutsItBack) {
    Form f;
    const QStringList original{"K,1,1", "A,2,2", "K,3,3"};
    f.Write(CrLf(original));
    LayoutDocument d;
    ASSERT_TRUE(d.Load(f.Cfg));
    Recorder r(d);

    QStringList expected = original;
    // PlaceEntry on a plain list is the reference: K,1,1 at row 0 goes, and the new line lands
    // after A,2,2 and K,3,3.
    PlaceEntry(expected, "K", "K,9,9,20,20");
    EXPECT_TRUE(d.PlaceBox("K", 9, 9, 20, 20));
    EXPECT_EQ(d.ConfigList(), expected);
    EXPECT_EQ(d.ConfigList(), (QStringList{"A,2,2", "K,3,3", "K,9,9,20,20"}));
    // The first remaining K is now the old third line, at row 1.
    EXPECT_EQ(d.FindConfigEntry("K"), 1);
    // The removal is signalled before the insert, and row 2 is counted after the removal.
    EXPECT_EQ(r.Take(), (QStringList{"-0:K,1,1", "+2:K,9,9,20,20", "modified"}));

    d.UndoStack()->undo();
    EXPECT_EQ(d.ConfigList(), original);
    // Undo reverses the two changes in the opposite order and, being back at the loaded state,
    // flips to unmodified.
    EXPECT_EQ(r.Take(), (QStringList{"-2:K,9,9,20,20", "+0:K,1,1", "unmodified"}));
    d.UndoStack()->redo();
    EXPECT_EQ(d.ConfigList(), expected);
}

// Lines that do not parse as entries keep their rows and are saved untouched; new lines are only
// appended.
TEST(LayoutDocument, UnreadableLinesStayWhereTheyAreAndAreWrittenBackUnchanged) {
    Form f;
    const QStringList lines{"K,0,45",       "K,120,0",    "K",         ",120,45",
                            "K,120,45,300", "K,120 ,45",  "",          "  ",
                            "A,1,2",        "X, 120, 45", "B,120,45,", "Z,1,2,30,40,note"};
    f.Write(CrLf(lines));
    LayoutDocument d;
    ASSERT_TRUE(d.Load(f.Cfg));
    EXPECT_EQ(d.ConfigList(), lines);
    // These give no entry: a zero coordinate, a missing or empty key, three numbers, a space after
    // a number, and blank lines. A space before a number, a trailing comma and extra fields after
    // a box still parse.
    for (int i = 0; i < 8; ++i)
        EXPECT_FALSE(d.Entry(i).has_value()) << lines.at(i).toStdString();
    for (int i = 8; i < lines.size(); ++i)
        EXPECT_TRUE(d.Entry(i).has_value()) << lines.at(i).toStdString();
    // Rows outside the list yield no entry rather than failing.
    EXPECT_FALSE(d.Entry(-1).has_value());
    EXPECT_FALSE(d.Entry(int(lines.size())).has_value());

    d.PlacePoint("N", 5, 6);
    d.Save();
    // Every original line, readable or not, comes back byte for byte, followed by the new one.
    EXPECT_EQ(f.Read(), CrLf(lines + QStringList{"N,5,6"}));
}

TEST(LayoutDocument, UndoTakesBackStepAfterStepAndRedoReplaysThem) {
    LayoutDocument d;
    d.PlacePoint("A", 1, 1);
    d.PlaceBox("B", 2, 2, 30, 30);
    d.PlacePoint("A", 3, 3);
    // The list after each of the three placings, index 0 being the empty start; re-placing A moves
    // it behind B.
    const QStringList states[] = {
        {}, {"A,1,1"}, {"A,1,1", "B,2,2,30,30"}, {"B,2,2,30,30", "A,3,3"}};
    EXPECT_EQ(d.ConfigList(), states[3]);
    EXPECT_EQ(d.UndoStack()->undoText(), "Place A");
    // Each undo returns exactly one state, from the last back to the empty start, which counts as
    // unchanged.
    for (int step = 2; step >= 0; --step) {
        ASSERT_TRUE(d.UndoStack()->canUndo());
        d.UndoStack()->undo();
        EXPECT_EQ(d.ConfigList(), states[step]) << step;
    }
    EXPECT_FALSE(d.UndoStack()->canUndo());
    EXPECT_FALSE(d.ConfigHasChanged());
    for (int step = 1; step <= 2; ++step) {
        d.UndoStack()->redo();
        EXPECT_EQ(d.ConfigList(), states[step]) << step;
    }
    // A new edit after undoing drops the steps that were undone.
    d.PlacePoint("C", 4, 4);
    // Pushing C dropped the redo of the third placing.
    EXPECT_FALSE(d.UndoStack()->canRedo());
    EXPECT_EQ(d.ConfigList(), (QStringList{"A,1,1", "B,2,2,30,30", "C,4,4"}));
    d.UndoStack()->undo();
    EXPECT_EQ(d.ConfigList(), states[2]);
}

// For each kind of file, Save must write the same bytes as this sequence: read the lines with
// ReadTextLines, apply PlaceEntry with the Format helpers, then write with WriteTextLines in the
// encoding that was read.
TEST(LayoutDocument, SaveWritesTheBytesOfTheCurrentWriter) {
    const QString maori = QString::fromUtf8("M\u0101ori");
    struct Case {
        const char* what;
        QByteArray file; // empty: no layout file yet
    } cases[] = {
        {"no file", {}},
        {"Windows-1252", CrLf({"K,1,1", QString::fromUtf8("Caf\u00e9,5,5"), "bad"})},
        {"UTF-8 with mark", CrLf({"K,1,1", "A,2,2"}, TextEncoding::Utf8)},
        {"UTF-16 little-endian", CrLf({"K,1,1", "A,2,2"}, TextEncoding::Utf16LE)},
        {"lone CR and LF breaks", QByteArray("K,1,1\rA,2,2\nB,3,3")},
    };
    for (const Case& c : cases) {
        Form f;
        TextEncoding encoding = TextEncoding::Ansi;
        QStringList list;
        // Without a file, the reference list stays empty and the encoding stays Windows-1252.
        if (!c.file.isEmpty()) {
            f.Write(c.file);
            list = ReadTextLines(f.Cfg, &encoding);
        }
        LayoutDocument d;
        d.Load(f.Cfg);

        // The same placements through the list helpers the window uses today.
        PlaceEntry(list, "K", FormatPointEntry("K", 113, 44));
        d.PlacePoint("K", 113, 44);
        PlaceEntry(list, "B", FormatBoxEntry("B", 20, 30, 287, 76));
        d.PlaceBox("B", 20, 30, 287, 76);
        PlaceEntry(list, QString::fromUtf8("Caf\u00e9"),
                   FormatPointEntry(QString::fromUtf8("Caf\u00e9"), 7, -3));
        d.PlacePoint(QString::fromUtf8("Caf\u00e9"), 7, -3);
        PlaceEntry(list, "K", FormatPointEntry("K", 1, 2));
        d.PlacePoint("K", 1, 2);
        d.Save();
        // The reference file sits outside the country folder, so writing it never touches the file
        // under test.
        const QString reference = f.Profile.Forms() + "reference.cfg";
        WriteTextLines(reference, list, encoding);
        EXPECT_EQ(f.Read(), f.Profile.Read(reference)) << c.what;

        // A key the remembered encoding cannot hold.
        PlaceEntry(list, maori, FormatPointEntry(maori, 8, 8));
        d.PlacePoint(maori, 8, 8);
        d.Save();
        WriteTextLines(reference, list, encoding);
        EXPECT_EQ(f.Read(), f.Profile.Read(reference)) << c.what;
    }
    // And in plain bytes for the first case.
    Form f;
    LayoutDocument d;
    d.Load(f.Cfg);
    d.PlacePoint(QString::fromUtf8("Caf\u00e9"), 113, 44);
    d.PlaceBox("K", 1, -2, 300, 40);
    d.Save();
    // Each line, the last one too, ends with CR LF; é is the single byte E9 and the negative y is
    // kept.
    EXPECT_EQ(f.Read(), QByteArray("Caf\xE9,113,44\r\nK,1,-2,300,40\r\n"));
}

// The changed flag compares the current undo position with the one of the last load or save, not
// the number of edits.
TEST(LayoutDocument, ChangedExactlyWhenItDiffersFromTheLastLoadOrSave) {
    Form f;
    f.Write(CrLf({"A,1,1"}));
    LayoutDocument d;
    d.Load(f.Cfg);
    Recorder r(d);
    auto undo = [&] { d.UndoStack()->undo(); };
    auto redo = [&] { d.UndoStack()->redo(); };

    EXPECT_FALSE(d.ConfigHasChanged());
    d.PlacePoint("B", 2, 2);
    EXPECT_TRUE(d.ConfigHasChanged());
    undo(); // back to what was loaded
    EXPECT_FALSE(d.ConfigHasChanged());
    redo();
    EXPECT_TRUE(d.ConfigHasChanged());
    d.PlacePoint("C", 3, 3);
    undo();
    // Saving with C undone makes B's state the saved one, while C stays on the stack to redo.
    d.Save(); // saved with B, C undone
    EXPECT_FALSE(d.ConfigHasChanged());
    redo();
    EXPECT_TRUE(d.ConfigHasChanged());
    undo();
    EXPECT_FALSE(d.ConfigHasChanged());
    // Undoing below the saved state counts as changed as well, since the lines differ from the
    // file.
    undo(); // before the saved state
    EXPECT_TRUE(d.ConfigHasChanged());
    redo();
    EXPECT_FALSE(d.ConfigHasChanged());
    // filter keeps every text containing modified, so unmodified stays in and only the insert
    // records drop out. The eight flips show ModifiedChanged fires at each crossing of the saved
    // state and not when C was placed, because the flag was already set.
    EXPECT_EQ(r.Take().filter("modified"),
              (QStringList{"modified", "unmodified", "modified", "unmodified", "modified",
                           "unmodified", "modified", "unmodified"}));

    // Placing a key where its line already stands, last, is no change and no step.
    d.PlacePoint("B", 2, 2);
    EXPECT_FALSE(d.ConfigHasChanged());
    EXPECT_TRUE(d.UndoStack()->canRedo()); // a pushed step would have dropped C's redo
    // Index 1 is still B's step, one below C's.
    EXPECT_EQ(d.UndoStack()->index(), 1);
    EXPECT_TRUE(r.Take().isEmpty());
    // After undoing past the saved state, a new edit cannot lead back to it.
    undo();
    // D's step drops the redo branch that held the saved state.
    d.PlacePoint("D", 4, 4);
    undo();
    // Back at index 0 the lines are A alone, which differs from the saved A and B.
    EXPECT_TRUE(d.ConfigHasChanged());
}

// Each action follows a saved B and an unsaved C. It must leave no undo or redo, a clear flag, the
// unmodified then reset signals, and the lines named in the row.
TEST(LayoutDocument, LoadingClearingAndReloadingStartANewHistory) {
    struct Case {
        const char* what;
        std::function<void(LayoutDocument&, const Form&)> action;
        QStringList lines;
        bool fileLeft;
    } cases[] = {
        {"load",
         [](LayoutDocument& d, const Form& f) { EXPECT_TRUE(d.Load(f.Cfg)); },
         {"A,1,1", "B,2,2"},
         true},
        {"reload",
         [](LayoutDocument& d, const Form&) { EXPECT_TRUE(d.Reload()); },
         {"A,1,1", "B,2,2"},
         true},
        {"load another form without a file",
         [](LayoutDocument& d, const Form& f) {
             // Load returns false for a path with no file and leaves no lines.
             EXPECT_FALSE(d.Load(f.Profile.Forms() + "Dral/other.cfg"));
         },
         {},
         true},
        {"clear", [](LayoutDocument& d, const Form&) { d.Clear(); }, {}, false},
    };
    for (const Case& c : cases) {
        Form f;
        f.Write(CrLf({"A,1,1"}));
        LayoutDocument d;
        d.Load(f.Cfg);
        d.PlacePoint("B", 2, 2);
        d.Save();
        d.PlacePoint("C", 3, 3);
        // Attached only now, so the Recorder sees just the signals of the action.
        Recorder r(d);
        c.action(d, f);
        EXPECT_EQ(d.ConfigList(), c.lines) << c.what;
        EXPECT_FALSE(d.ConfigHasChanged()) << c.what;
        EXPECT_FALSE(d.UndoStack()->canUndo()) << c.what;
        EXPECT_FALSE(d.UndoStack()->canRedo()) << c.what;
        EXPECT_EQ(r.Take(), (QStringList{"unmodified", "reset"})) << c.what;
        // Of the four actions, only Clear deletes the layout file.
        EXPECT_EQ(QFile::exists(f.Cfg), c.fileLeft) << c.what;
        // Undo has nothing to take back across the new start.
        d.UndoStack()->undo();
        EXPECT_EQ(d.ConfigList(), c.lines) << c.what;
    }
}

// ConfigEncoding comes from the last file read and serves as the encoding for later saves.
TEST(LayoutDocument, KeepsTheEncodingOfTheLayoutFileLastRead) {
    const QString maori = QString::fromUtf8("M\u0101ori");
    const QString cafe = QString::fromUtf8("Caf\u00e9");
    Form f;
    const QString other = f.Profile.Forms() + "Dral/other.cfg";
    LayoutDocument d;
    EXPECT_EQ(d.ConfigEncoding(), TextEncoding::Ansi);

    // Until a file is read: Windows-1252, without a mark.
    d.Load(other);
    d.PlacePoint(cafe, 1, 1);
    d.Save();
    // Windows-1252 stores é as the single byte E9, with no byte order mark.
    EXPECT_EQ(f.Profile.Read(other), QByteArray("Caf\xE9,1,1\r\n"));

    // A key that Windows-1252 cannot hold: UTF-8 with its mark for this
    // write; the remembered encoding stays.
    d.PlacePoint(maori, 2, 2);
    d.Save();
    EXPECT_EQ(f.Profile.Read(other), CrLf({cafe + ",1,1", maori + ",2,2"}, TextEncoding::Utf8));
    // The switch to UTF-8 applied to that write only.
    EXPECT_EQ(d.ConfigEncoding(), TextEncoding::Ansi);
    d.RemoveEntry(1);
    d.Save();
    // With the line removed, the next save is back to Windows-1252.
    EXPECT_EQ(f.Profile.Read(other), QByteArray("Caf\xE9,1,1\r\n"));

    // A file read with a UTF-8 mark is written with one, and so is another
    // form without a file of its own.
    f.Write(CrLf({"A,1,1"}, TextEncoding::Utf8));
    d.Load(f.Cfg);
    EXPECT_EQ(d.ConfigEncoding(), TextEncoding::Utf8);
    QFile::remove(other);
    EXPECT_FALSE(d.Load(other));
    // Loading a path with no file keeps the encoding of the file read before.
    EXPECT_EQ(d.ConfigEncoding(), TextEncoding::Utf8);
    d.PlacePoint(cafe, 1, 1);
    d.Save();
    EXPECT_EQ(f.Profile.Read(other), CrLf({cafe + ",1,1"}, TextEncoding::Utf8));

    // A file that cannot be read changes nothing of it.
    QDir().mkpath(f.Profile.Forms() + "Dral/folder.cfg");
    // A folder where the file should be makes Load throw, and the encoding read earlier stays.
    EXPECT_THROW(d.Load(f.Profile.Forms() + "Dral/folder.cfg"), Exception);
    EXPECT_EQ(d.ConfigEncoding(), TextEncoding::Utf8);
}

// Save throws for each path, and the document keeps its lines, its changed flag and its history,
// so undo still reaches the loaded state.
TEST(LayoutDocument, AFailedSaveLeavesTheDocumentChanged) {
    struct Case {
        const char* what;
        QString cfg; // below the profile's forms folder; empty: no form loaded
    } cases[] = {
        {"no form loaded", {}},
        {"missing folder", "no/such/folder/form.cfg"},
        {"path through a regular file", "plain/form.cfg"},
    };
    for (const Case& c : cases) {
        TempProfile p;
        // A regular file named plain makes plain/form.cfg a path through a file.
        p.Write(p.Forms() + "plain", "x");
        LayoutDocument d;
        // An empty name stands for no form loaded.
        d.Load(c.cfg.isEmpty() ? QString() : p.Forms() + c.cfg);
        d.PlacePoint("K", 1, 1);
        EXPECT_THROW(d.Save(), Exception) << c.what;
        EXPECT_TRUE(d.ConfigHasChanged()) << c.what;
        EXPECT_EQ(d.ConfigList(), QStringList{"K,1,1"}) << c.what;
        // The history is whole: undo still leads back to what was loaded.
        d.UndoStack()->undo();
        EXPECT_FALSE(d.ConfigHasChanged()) << c.what;
    }
    // With no file name, Save throws with exactly this message.
    LayoutDocument d;
    try {
        d.Save();
        ADD_FAILURE() << "saved without a file name";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "No form image is loaded.");
    }
}

// A Load that throws still resets the document: the lines are empty, the new name is kept, the
// flag is clear and the history is gone.
TEST(LayoutDocument, AFailedReadLeavesAnEmptyDocumentUnderTheNewName) {
    Form f;
    f.Write(CrLf({"A,1,1"}));
    LayoutDocument d;
    d.Load(f.Cfg);
    d.PlacePoint("B", 2, 2);
    const QString folder = f.Profile.Forms() + "Dral/folder.cfg";
    QDir().mkpath(folder);
    Recorder r(d);
    EXPECT_THROW(d.Load(folder), Exception);
    EXPECT_TRUE(d.ConfigList().isEmpty());
    EXPECT_EQ(d.CFGFilename(), folder);
    EXPECT_FALSE(d.ConfigHasChanged());
    EXPECT_FALSE(d.UndoStack()->canUndo());
    // Unmodified is signalled before reset, as for a successful load.
    EXPECT_EQ(r.Take(), (QStringList{"unmodified", "reset"}));
}

// When the layout file cannot be deleted, Clear throws and keeps the lines, the changed flag and
// the history.
TEST(LayoutDocument, AFileThatCannotBeDeletedLeavesClearUndone) {
    Form f;
    f.Write(CrLf({"A,1,1"}));
    LayoutDocument d;
    d.Load(f.Cfg);
    d.PlacePoint("B", 2, 2);
    // A folder with something in it stands where the layout file was.
    QFile::remove(f.Cfg);
    f.Profile.Write(f.Cfg + "/inside", "x");
    EXPECT_THROW(d.Clear(), Exception);
    EXPECT_EQ(d.ConfigList(), (QStringList{"A,1,1", "B,2,2"}));
    EXPECT_TRUE(d.ConfigHasChanged());
    EXPECT_TRUE(d.UndoStack()->canUndo());
}

// MoveEntry rewrites only x and y in the line's own row, keeping the box size and any fields after
// it. Spaces before numbers and a trailing empty field are dropped from the rewritten line.
TEST(LayoutDocument, MovingKeepsTheLinesPlaceItsBoxAndWhatFollows) {
    struct Case {
        QString line;
        bool moves;
        QString moved; // to (7, 8)
    } cases[] = {
        {"K,1,2", true, "K,7,8"},
        {"K,1,2,30,40", true, "K,7,8,30,40"},
        {"K, 1, 2", true, "K,7,8"},
        {"K,1,2,", true, "K,7,8"},
        {"K,1,2,30,40,note,more", true, "K,7,8,30,40,note,more"},
        {"K,0,2", false, "K,0,2"}, // no entry to move
        {"K,1,2,30", false, "K,1,2,30"},
        {"junk", false, "junk"},
    };
    for (const Case& c : cases) {
        Form f;
        const QStringList lines{"A,1,1", c.line, "B,2,2"};
        f.Write(CrLf(lines));
        LayoutDocument d;
        d.Load(f.Cfg);
        Recorder r(d);
        // Lines that are not entries return false and stay as they are.
        EXPECT_EQ(d.MoveEntry(1, 7, 8), c.moves) << c.line.toStdString();
        EXPECT_EQ(d.ConfigList(), (QStringList{"A,1,1", c.moved, "B,2,2"})) << c.line.toStdString();
        EXPECT_EQ(d.ConfigHasChanged(), c.moves) << c.line.toStdString();
        if (!c.moves)
            continue;
        // A move is one change in place, signalled with the old and new text.
        EXPECT_EQ(r.Take(), (QStringList{"~1:" + c.line + ">" + c.moved, "modified"}));
        EXPECT_EQ(d.UndoStack()->undoText(), "Move K");
        ASSERT_TRUE(d.Entry(1).has_value());
        EXPECT_EQ(d.Entry(1)->X, 7);
        d.UndoStack()->undo();
        EXPECT_EQ(d.ConfigList(), lines);
        EXPECT_EQ(r.Take(), (QStringList{"~1:" + c.moved + ">" + c.line, "unmodified"}));
        d.UndoStack()->redo();
        EXPECT_EQ(d.ConfigList().at(1), c.moved);
    }
    LayoutDocument d;
    d.PlacePoint("K", 7, 8);
    EXPECT_FALSE(d.MoveEntry(-1, 1, 1));
    // Row 1 is past the single line, so there is nothing to move.
    EXPECT_FALSE(d.MoveEntry(1, 1, 1));
    // Moving to where it is already is no step.
    EXPECT_TRUE(d.MoveEntry(0, 7, 8));
    EXPECT_EQ(d.UndoStack()->count(), 1);
}

// A stored 0 means "no position": the line would be kept but never drawn,
// here and by the companion. Every edit stores 1 instead; negatives stay.
TEST(LayoutDocument, NoEditStoresACoordinateOfZero) {
    struct Case {
        const char* what;
        std::function<void(LayoutDocument&)> edit;
        QString line;
    } cases[] = {
        {"point", [](LayoutDocument& d) { d.PlacePoint("K", 113, 0); }, "K,113,1"},
        {"box", [](LayoutDocument& d) { d.PlaceBox("K", 0, 0, 40, 40); }, "K,1,1,40,40"},
        {"negative stays", [](LayoutDocument& d) { d.PlacePoint("K", -3, -1); }, "K,-3,-1"},
        {"move",
         [](LayoutDocument& d) {
             d.PlacePoint("K", 5, 5);
             d.MoveEntry(0, 0, 8);
         },
         "K,1,8"},
        {"resize",
         [](LayoutDocument& d) {
             d.PlaceBox("K", 5, 5, 40, 40);
             d.SetEntryGeometry(0, 7, 0, 50, 60);
         },
         "K,7,1,50,60"},
    };
    for (const Case& c : cases) {
        LayoutDocument d;
        c.edit(d);
        EXPECT_EQ(d.ConfigList(), QStringList{c.line}) << c.what;
        // With 1 stored, the line still parses as an entry.
        EXPECT_TRUE(d.Entry(0).has_value()) << c.what;
    }
}

// SetEntryGeometry raises each side of a box to at least 11. For a point it uses only x and y and
// names the step Move.
TEST(LayoutDocument, ResizingKeepsTheBoxMinimumAndOnlyMovesAPoint) {
    LayoutDocument d;
    d.PlaceBox("B", 10, 20, 100, 50);
    d.PlacePoint("P", 30, 40);
    // Width 3 and height -9 both become 11, the smallest box.
    EXPECT_TRUE(d.SetEntryGeometry(0, 12, 22, 3, -9));
    EXPECT_EQ(d.ConfigList().at(0), "B,12,22,11,11");
    EXPECT_EQ(d.UndoStack()->undoText(), "Resize B");
    // A point stays a point however large the size given.
    EXPECT_TRUE(d.SetEntryGeometry(1, 31, 41, 500, 500));
    EXPECT_EQ(d.ConfigList().at(1), "P,31,41");
    EXPECT_EQ(d.UndoStack()->undoText(), "Move P");
    d.UndoStack()->undo();
    d.UndoStack()->undo();
    EXPECT_EQ(d.ConfigList(), (QStringList{"B,10,20,100,50", "P,30,40"}));
}

// A drag or a run of arrow presses is one step; another run, another line or
// a save in between starts a new one.
TEST(LayoutDocument, ChangesOfOneRunMergeIntoOneStep) {
    Form f;
    LayoutDocument d;
    d.Load(f.Cfg);
    d.PlacePoint("A", 10, 10);
    d.PlaceBox("B", 50, 50, 30, 30);
    // Steps from here on are counted from base, which covers the two placings.
    const int base = d.UndoStack()->count();
    // Five moves of row 0 under run 7 merge into one step ending at x 15.
    for (int i = 1; i <= 5; ++i)
        d.MoveEntry(0, 10 + i, 10, 7);
    EXPECT_EQ(d.UndoStack()->count(), base + 1);
    EXPECT_EQ(d.ConfigList().at(0), "A,15,10");
    d.UndoStack()->undo();
    EXPECT_EQ(d.ConfigList().at(0), "A,10,10");
    d.UndoStack()->redo();
    EXPECT_EQ(d.ConfigList().at(0), "A,15,10");

    // Another line under run 7 starts a new step, and so does run 8. Run 0 never merges, so the
    // last two moves are two steps: 1 + 4 = 5 above base.
    d.SetEntryGeometry(1, 50, 50, 40, 40, 7); // same run, other line
    d.MoveEntry(1, 51, 50, 8);                // other run
    d.MoveEntry(1, 52, 50, 0);                // no run: never merges
    d.MoveEntry(1, 53, 50, 0);
    EXPECT_EQ(d.UndoStack()->count(), base + 5);

    d.MoveEntry(0, 20, 10, 9);
    // The save marks a state that a merge must not cross, so the next move under run 9 starts a
    // new step.
    d.Save();
    d.MoveEntry(0, 21, 10, 9); // the saved state stays reachable by undo
    EXPECT_TRUE(d.ConfigHasChanged());
    d.UndoStack()->undo();
    EXPECT_FALSE(d.ConfigHasChanged());
}

// A list of the lines must know a line by more than its row: a re-placed key
// moves to the end, and undo brings a removed line back.
TEST(LayoutDocument, LinesKeepTheirIdsThroughEditsUndoAndRedo) {
    LayoutDocument d;
    d.PlacePoint("A", 1, 1);
    d.PlacePoint("B", 2, 2);
    d.PlacePoint("C", 3, 3);
    // Ids are nonzero and distinct. A row past the end has id 0, and IndexOfLine reports -1 for id
    // 0.
    const quint64 a = d.LineId(0), b = d.LineId(1), c = d.LineId(2);
    EXPECT_TRUE(a != 0 && a != b && b != c && a != c);
    EXPECT_EQ(d.LineId(3), 0u);
    EXPECT_EQ(d.IndexOfLine(0), -1);

    // A move keeps the line's id.
    d.MoveEntry(1, 5, 5);
    EXPECT_EQ(d.LineId(1), b);
    d.RemoveEntry(0);
    EXPECT_EQ(d.IndexOfLine(a), -1);
    EXPECT_EQ(d.IndexOfLine(b), 0);
    d.UndoStack()->undo();
    EXPECT_EQ(d.IndexOfLine(a), 0);
    EXPECT_EQ(d.IndexOfLine(c), 2);

    // Re-placing A removes its old line, id a, and appends a new one with a fresh id.
    d.PlacePoint("A", 9, 9); // re-placed: a new line at the end
    const quint64 a2 = d.LineId(2);
    EXPECT_EQ(d.IndexOfLine(a), -1);
    EXPECT_EQ(d.IndexOfLine(b), 0);
    d.UndoStack()->undo();
    EXPECT_EQ(d.IndexOfLine(a), 0);
    d.UndoStack()->redo();
    // Redo brings back the same id a2 rather than a new one.
    EXPECT_EQ(d.IndexOfLine(a2), 2);
}

// ReplaceAllLines swaps in a whole list as one step, announced by DocumentAboutToBeReset and
// DocumentReset, and its undo is announced the same way.
TEST(LayoutDocument, ReplacingEveryLineIsOneStepAndToldBeforeAndAfter) {
    Form f;
    f.Write(CrLf({"A,1,1", "junk"}));
    LayoutDocument d;
    d.Load(f.Cfg);
    const quint64 a = d.LineId(0);
    QStringList order;
    QObject::connect(&d, &LayoutDocument::DocumentAboutToBeReset, [&] { order << "before"; });
    QObject::connect(&d, &LayoutDocument::DocumentReset, [&] { order << "after"; });
    // Count in the handler shows that the about-to signals come before the list changes: 2 lines
    // before the third insert, 3 before the removal.
    QObject::connect(&d, &LayoutDocument::EntryAboutToBeInserted, [&](int i) {
        order << QStringLiteral("insert %1 of %2").arg(i).arg(d.Count());
    });
    QObject::connect(&d, &LayoutDocument::EntryAboutToBeRemoved, [&](int i) {
        order << QStringLiteral("remove %1 of %2").arg(i).arg(d.Count());
    });

    d.ReplaceAllLines({"A,1,1", "B,5,5,20,20"}, "Restore");
    EXPECT_EQ(d.ConfigList(), (QStringList{"A,1,1", "B,5,5,20,20"}));
    ASSERT_TRUE(d.Entry(1).has_value());
    EXPECT_TRUE(d.Entry(1)->IsBox);
    EXPECT_TRUE(d.ConfigHasChanged());
    EXPECT_EQ(d.UndoStack()->count(), 1);
    d.UndoStack()->undo();
    EXPECT_EQ(d.ConfigList(), (QStringList{"A,1,1", "junk"}));
    // Undo restores the old lines with their old ids.
    EXPECT_EQ(d.LineId(0), a);
    EXPECT_FALSE(d.ConfigHasChanged());
    // Identical lines push no step.
    d.ReplaceAllLines(d.ConfigList(), "Restore"); // the same lines: no step
    EXPECT_EQ(d.UndoStack()->count(), 1);
    d.PlacePoint("C", 3, 3);
    d.RemoveEntry(0);
    // There are two before and after pairs, one for the replace and one for its undo; the insert
    // and removal then come singly.
    EXPECT_EQ(order, (QStringList{"before", "after", "before", "after", "insert 2 of 2",
                                  "remove 0 of 3"}));
}
// Each of the three rows can be removed, the unparsable junk line included, and undo puts it back
// in its row.
TEST(LayoutDocument, RemovingTakesAnyLineAndUndoPutsItBackInItsPlace) {
    Form f;
    const QStringList lines{"A,1,1", "junk", "B,2,2,30,30"};
    f.Write(CrLf(lines));
    for (int i = 0; i < lines.size(); ++i) {
        LayoutDocument d;
        d.Load(f.Cfg);
        Recorder r(d);
        EXPECT_TRUE(d.RemoveEntry(i));
        QStringList less = lines;
        less.removeAt(i);
        EXPECT_EQ(d.ConfigList(), less);
        EXPECT_EQ(r.Take(), (QStringList{QStringLiteral("-%1:").arg(i) + lines.at(i), "modified"}));
        // The step is named with KeyOfLine of the removed text, even for a line without an entry.
        EXPECT_EQ(d.UndoStack()->undoText(), "Remove " + KeyOfLine(lines.at(i)));
        d.UndoStack()->undo();
        EXPECT_EQ(d.ConfigList(), lines);
        // After undo, the box line at row 2 parses again as an entry.
        EXPECT_EQ(d.Entry(2).has_value(), true);
        EXPECT_FALSE(d.ConfigHasChanged());
    }
    LayoutDocument d;
    // An empty document refuses row 0 and row -1 and stays unchanged.
    EXPECT_FALSE(d.RemoveEntry(0));
    EXPECT_FALSE(d.RemoveEntry(-1));
    EXPECT_FALSE(d.ConfigHasChanged());
}

} // namespace
