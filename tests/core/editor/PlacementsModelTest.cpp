/*
 * Checks PlacementsModel, the five-column table (Key, X, Y, W, H) over a LayoutDocument with one
 * row per layout line. Each test builds a Fixture that writes a layout file into a temporary
 * profile and loads it, while QAbstractItemModelTester watches the model and TesterWarnings
 * collects its complaints, so a broken model contract fails the test. The tests drive the document
 * or the model, then compare the signals sent, the rows shown, line ids, marks and tooltips,
 * flags, and the undo stack. Single-line changes must raise only row signals, whole-document
 * changes a reset.
 */
#include "core/editor/PlacementsModel.h"
#include "common/TempProfile.h"
#include "core/editor/LayoutDocument.h"
#include "core/support/TextFile.h"

#include <QAbstractItemModelTester>
#include <QColor>
#include <QUndoStack>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// Collects what QAbstractItemModelTester reports (it warns through Qt's
// message handler), so that a test fails on the first broken promise to the
// views instead of crashing the run.
struct TesterWarnings {
    // Static because the handler is a capture-free lambda, which converts to the function pointer
    // qInstallMessageHandler takes and so cannot reach an instance; each constructor clears it.
    static inline QStringList Seen;
    QtMessageHandler Previous;
    TesterWarnings() {
        Seen.clear();
        // The previous handler is kept so the destructor can restore it; debug and info messages
        // are not counted as failures.
        Previous = qInstallMessageHandler(
            [](QtMsgType type, const QMessageLogContext&, const QString& text) {
                if (type != QtDebugMsg && type != QtInfoMsg)
                    Seen << text;
            });
    }
    ~TesterWarnings() { qInstallMessageHandler(Previous); }
};

// A document loaded from a layout file, with a model and a tester over it.
struct Fixture {
    // Members are built in declaration order and destroyed in reverse: Cfg needs Profile, Model
    // needs Document, and Warnings must install its handler before Tester is built and restore it
    // only after Tester is gone.
    TempProfile Profile;
    QString Cfg = Profile.Forms() + "Dral/form.cfg";
    LayoutDocument Document;
    PlacementsModel Model{&Document};
    TesterWarnings Warnings;
    QAbstractItemModelTester Tester{&Model,
                                    QAbstractItemModelTester::FailureReportingMode::Warning};

    void Load(const QStringList& lines) {
        // Lines are joined with CR LF and encoded with TextEncoding::Ansi before being written,
        // then the document reads the file back.
        Profile.Write(Cfg, EncodeText(JoinLinesCrLf(lines), TextEncoding::Ansi));
        Document.Load(Cfg);
    }
    QString Cell(int row, int column, int role = Qt::DisplayRole) const {
        // A cell with no value gives an empty string, which is why points show empty W and H.
        return Model.data(Model.index(row, column), role).toString();
    }
    // Every row as the view shows it: "Key|X|Y|W|H".
    QStringList Rows() const {
        QStringList rows;
        for (int r = 0; r < Model.rowCount(); ++r) {
            QStringList cells;
            for (int c = 0; c < PlacementsModel::ColumnCount; ++c)
                cells << Cell(r, c);
            rows << cells.join(u'|');
        }
        return rows;
    }
    QString ToolTip(int row) const {
        return Cell(row, PlacementsModel::KeyColumn, Qt::ToolTipRole);
    }
    bool Edit(int row, int column, const QVariant& value) {
        return Model.setData(Model.index(row, column), value, Qt::EditRole);
    }
};

// The model's own signals, in order, as short texts.
struct ModelSignals {
    QStringList Seen;
    explicit ModelSignals(PlacementsModel& m) {
        // Each signal becomes a short text: +a-b for inserted rows, -a-b for removed rows, ~a-b
        // for changed rows, and reset.
        QObject::connect(&m, &QAbstractItemModel::rowsInserted,
                         [this](const QModelIndex&, int a, int b) {
                             Seen << QStringLiteral("+%1-%2").arg(a).arg(b);
                         });
        QObject::connect(&m, &QAbstractItemModel::rowsRemoved,
                         [this](const QModelIndex&, int a, int b) {
                             Seen << QStringLiteral("-%1-%2").arg(a).arg(b);
                         });
        QObject::connect(&m, &QAbstractItemModel::dataChanged,
                         [this](const QModelIndex& tl, const QModelIndex& br) {
                             Seen << QStringLiteral("~%1-%2").arg(tl.row()).arg(br.row());
                         });
        QObject::connect(&m, &QAbstractItemModel::modelReset, [this] { Seen << "reset"; });
    }
    // Returns and empties the list, so each check sees only the signals of the last action.
    QStringList Take() { return std::exchange(Seen, {}); }
};

TEST(PlacementsModel, FollowsEveryChangeOfTheDocumentAndTellsItsViewsCorrectly) {
    Fixture f;
    ModelSignals s(f.Model);
    LayoutDocument& d = f.Document;
    QUndoStack* undo = d.UndoStack();

    // Each step runs one action, then compares the exact signals and every row, building on the
    // state the earlier steps left. Re-placing a key is told as its old row removed and a row
    // inserted at the end, and a height of 3 is shown as 11, the smallest box size.
    struct Step {
        const char* what;
        std::function<void()> act;
        QStringList signalsSent;
        QStringList rows;
    } steps[] = {
        {"load",
         [&] {
             // The broken line stays a row of its own, with its raw text in the Key column.
             f.Load({"K,113,44", "broken line", "K2,10,20,300,40"});
         },
         {"reset"},
         {"K|113|44||", "broken line||||", "K2|10|20|300|40"}},
        {"place a new key",
         [&] { d.PlacePoint("Surname", 50, 60); },
         {"+3-3"},
         {"K|113|44||", "broken line||||", "K2|10|20|300|40", "Surname|50|60||"}},
        {"re-place moves the line to the end",
         [&] { d.PlaceBox("K", 5, 6, 100, 30); },
         {"-0-0", "+3-3"},
         {"broken line||||", "K2|10|20|300|40", "Surname|50|60||", "K|5|6|100|30"}},
        {"move in place",
         [&] { d.MoveEntry(1, 12, 22); },
         {"~1-1"},
         {"broken line||||", "K2|12|22|300|40", "Surname|50|60||", "K|5|6|100|30"}},
        {"resize in place",
         [&] { d.SetEntryGeometry(3, 5, 6, 120, 3); },
         {"~3-3"},
         {"broken line||||", "K2|12|22|300|40", "Surname|50|60||", "K|5|6|120|11"}},
        {"remove",
         [&] { d.RemoveEntry(2); },
         {"-2-2"},
         {"broken line||||", "K2|12|22|300|40", "K|5|6|120|11"}},
        {"undo the removal",
         [&] { undo->undo(); },
         {"+2-2"},
         {"broken line||||", "K2|12|22|300|40", "Surname|50|60||", "K|5|6|120|11"}},
        {"undo resize, move and re-place",
         [&] {
             // The undos run newest first: the resize's row change, then the move's, then the
             // re-place reversed by removing row 3 and inserting at row 0.
             undo->undo();
             undo->undo();
             undo->undo();
         },
         {"~3-3", "~1-1", "-3-3", "+0-0"},
         {"K|113|44||", "broken line||||", "K2|10|20|300|40", "Surname|50|60||"}},
        {"redo the re-place",
         [&] { undo->redo(); },
         {"-0-0", "+3-3"},
         {"broken line||||", "K2|10|20|300|40", "Surname|50|60||", "K|5|6|100|30"}},
        {"every line replaced",
         [&] {
             // Replacing every line, undoing that, reloading the file and clearing are each told
             // as a reset rather than row by row.
             d.ReplaceAllLines({"A,1,2", "B,3,4"}, "recovered");
         },
         {"reset"},
         {"A|1|2||", "B|3|4||"}},
        {"undo of that",
         [&] { undo->undo(); },
         {"reset"},
         {"broken line||||", "K2|10|20|300|40", "Surname|50|60||", "K|5|6|100|30"}},
        {"reload from the file",
         [&] { d.Reload(); },
         {"reset"},
         {"K|113|44||", "broken line||||", "K2|10|20|300|40"}},
        {"clear", [&] { d.Clear(); }, {"reset"}, {}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.act();
        EXPECT_EQ(s.Take(), step.signalsSent);
        EXPECT_EQ(f.Rows(), step.rows);
        // Row count and line ids must match the document after every step, with LineIdAt and
        // RowOfLine inverse for each row.
        EXPECT_EQ(f.Model.rowCount(), d.Count());
        for (int r = 0; r < d.Count(); ++r) {
            EXPECT_EQ(f.Model.LineIdAt(r), d.LineId(r));
            EXPECT_EQ(f.Model.RowOfLine(d.LineId(r)), r);
        }
        EXPECT_TRUE(TesterWarnings::Seen.isEmpty())
            << TesterWarnings::Seen.join("\n").toStdString();
    }
}

// A change of one line must not cost work over the whole layout: the model
// tells its views about that one row only.
TEST(PlacementsModel, AChangeOfOneLineTouchesOnlyItsRowInALongLayout) {
    Fixture f;
    QStringList lines;
    for (int i = 1; i <= 10000; ++i)
        lines << QStringLiteral("K%1,%2,%3").arg(i).arg(i).arg(i);
    f.Load(lines);
    // Signals are watched only after loading, so the load's reset is not counted.
    ModelSignals s(f.Model);
    // Moving, editing through setData, removing and undoing each touch a single row; the removal
    // and its undo are told as row 1 removed and row 1 inserted.
    f.Document.MoveEntry(5000, 7, 8);
    ASSERT_TRUE(f.Edit(9000, PlacementsModel::YColumn, "77"));
    f.Document.RemoveEntry(1);
    f.Document.UndoStack()->undo();
    EXPECT_EQ(s.Take(), (QStringList{"~5000-5000", "~9000-9000", "-1-1", "+1-1"}));
    EXPECT_EQ(f.Cell(9000, PlacementsModel::YColumn), "77");
    EXPECT_TRUE(TesterWarnings::Seen.isEmpty());
}

TEST(PlacementsModel, LineIdsFollowALineWhenRowsBeforeItComeAndGo) {
    Fixture f;
    f.Load({"A,1,2", "B,3,4", "C,5,6"});
    // Ids are taken before any change; rows out of range give 0, which no real line has, as the
    // later RowOfLine(0) of -1 shows.
    const quint64 c = f.Model.LineIdAt(2), a = f.Model.LineIdAt(0);
    EXPECT_NE(c, 0u);
    EXPECT_EQ(f.Model.LineIdAt(3), 0u);
    EXPECT_EQ(f.Model.LineIdAt(-1), 0u);
    f.Document.RemoveEntry(0);
    EXPECT_EQ(f.Model.RowOfLine(c), 1);
    EXPECT_EQ(f.Model.RowOfLine(a), -1);
    f.Document.MoveEntry(1, 50, 60);
    EXPECT_EQ(f.Model.RowOfLine(c), 1) << "a move keeps the line's id";
    f.Document.UndoStack()->undo();
    // The first undo reverses the move, the second the removal, which brings A back at row 0 with
    // its old id.
    f.Document.UndoStack()->undo();
    EXPECT_EQ(f.Model.RowOfLine(a), 0) << "undoing a removal brings the same id back";
    EXPECT_EQ(f.Model.RowOfLine(0), -1);
}

TEST(PlacementsModel, MarksKeysNotInTheMasterListAndPlacementsPartlyOutsideTheImage) {
    Fixture f;
    // Master keys are the text before a comma, so "K2,a second key" gives K2; duplicated keys do
    // no harm, and matching is case sensitive.
    f.Model.SetMasterLines({"K", "K2,a second key", "Dup,one", "Dup,two"});
    f.Model.SetImageSize(QSize(200, 100));
    const QString unknown = "The key \"%1\" is not in the master list.";
    const QString outside = "The placement lies partly outside the image (200 x 100 pixels).";
    // A point includes its key text, so "K,195,10" runs over the 200-pixel edge. A box outline
    // starts at (X + 13, Y - 6): X 10 with W 177 ends at 10 + 13 + 177 = 200, the exclusive edge,
    // while W 178 is one over. Sums near INT_MAX must read as outside.
    struct Case {
        const char* line;
        QStringList reasons;
    } cases[] = {
        {"K,10,10", {}},
        {"K2,10,10", {}},
        {"Dup,10,10", {}},
        {"k,10,10", {unknown.arg("k")}}, // keys differ in case
        {"Zed,10,10", {unknown.arg("Zed")}},
        {"K,1,1", {}},
        {"K,-3,10", {outside}},
        {"K,10,-3", {outside}},
        {"K,195,10", {outside}},       // the text runs over the right edge
        {"K,10,95", {outside}},        // and over the bottom
        {"K,10,10,177,50", {}},        // outline to (200, 54), exclusive: just inside
        {"K,10,10,178,50", {outside}}, // one pixel over
        {"K,10,10,50,96", {}},         // outline to (73, 100)
        {"K,10,10,50,97", {outside}},
        {"K,150,10,-200,11", {outside}}, // hand-edited, drawn from (150, 10) back to (-37, 15)
        {"K,2147483000,10,2147483000,50", {outside}},
        {"Zed,500,10", {unknown.arg("Zed"), outside}},
    };
    QStringList lines;
    for (const Case& c : cases)
        lines << c.line;
    f.Load(lines);
    for (int r = 0; r < int(std::size(cases)); ++r) {
        SCOPED_TRACE(cases[r].line);
        const QString reasons = cases[r].reasons.join('\n');
        // Several reasons are joined by a newline, and each column of the row shows them as its
        // tooltip; only marked rows get a foreground colour.
        EXPECT_EQ(f.Model.MarkReasons(r), reasons);
        for (int c = 0; c < PlacementsModel::ColumnCount; ++c)
            EXPECT_EQ(f.Cell(r, c, Qt::ToolTipRole), reasons) << "the whole row carries the reason";
        EXPECT_EQ(f.Model.data(f.Model.index(r, 0), Qt::ForegroundRole).isValid(),
                  !reasons.isEmpty());
    }

    // No image and no master list: nothing to judge by, nothing marked.
    ModelSignals s(f.Model);
    // Clearing the image size and then the master list each sends one change over all 17 rows,
    // after which nothing is marked.
    f.Model.SetImageSize(QSize());
    f.Model.SetMasterLines({});
    EXPECT_EQ(s.Take(), (QStringList{QStringLiteral("~0-%1").arg(std::size(cases) - 1),
                                     QStringLiteral("~0-%1").arg(std::size(cases) - 1)}));
    for (int r = 0; r < f.Model.rowCount(); ++r)
        EXPECT_EQ(f.ToolTip(r), "") << cases[r].line;
    EXPECT_TRUE(TesterWarnings::Seen.isEmpty());
}

TEST(PlacementsModel, AMarkFollowsAnEditOfItsLine) {
    Fixture f;
    f.Model.SetMasterLines({"K"});
    f.Model.SetImageSize(QSize(200, 100));
    f.Load({"K,10,10"});
    EXPECT_EQ(f.ToolTip(0), "");
    // An X of 250 puts the point outside the 200-pixel image; the mark appears with the edit and
    // goes with its undo.
    ASSERT_TRUE(f.Edit(0, PlacementsModel::XColumn, "250"));
    EXPECT_EQ(f.ToolTip(0), "The placement lies partly outside the image (200 x 100 pixels).");
    f.Document.UndoStack()->undo();
    EXPECT_EQ(f.ToolTip(0), "");
}

TEST(PlacementsModel, LinesThatFailTheReadingRulesAreGreyedReadOnlyAndSayWhy) {
    Fixture f;
    // Every reason for an unread line ends with this note, since such a line is kept as it was.
    const QString kept = "\nThe line is written back unchanged.";
    struct Case {
        const char* line;
        QString reason;
    } cases[] = {
        {"K,0,45", "Not read as a placement: an X or Y of 0 means no position."},
        {"K,120,0", "Not read as a placement: an X or Y of 0 means no position."},
        {"K", "Not read as a placement: X and Y are missing or not whole numbers."},
        {"K,120 ,45", "Not read as a placement: X and Y are missing or not whole numbers."},
        {"K,120,4x5", "Not read as a placement: X and Y are missing or not whole numbers."},
        {",120,45", "Not read as a placement: the key is empty."},
        {"K,120,45,300", "Not read as a placement: W and H are missing or not whole numbers."},
        {"K,120,45,300,", "Not read as a placement: W and H are missing or not whole numbers."},
        {"", "Not read as a placement: X and Y are missing or not whole numbers."},
    };
    QStringList lines;
    for (const Case& c : cases)
        lines << c.line;
    lines << "K, 120, 45"
          << "K,120,45,"; // these two are read
    f.Load(lines);
    // The master list and image are set after loading, yet no unknown-key or outside mark is added
    // to an unread line.
    f.Model.SetMasterLines({"K"});
    f.Model.SetImageSize(QSize(1000, 1000));

    for (int r = 0; r < int(std::size(cases)); ++r) {
        SCOPED_TRACE(cases[r].line);
        EXPECT_FALSE(f.Model.IsPlacement(r));
        EXPECT_EQ(f.Rows().at(r), QString(cases[r].line) + "||||") << "raw text in the Key column";
        for (int c = 0; c < PlacementsModel::ColumnCount; ++c) {
            const Qt::ItemFlags flags = f.Model.flags(f.Model.index(r, c));
            // Unread rows are neither enabled, selectable nor editable, and setData refuses them
            // in every column.
            EXPECT_FALSE(flags & (Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable));
            EXPECT_FALSE(f.Edit(r, c, "5"));
        }
        EXPECT_EQ(f.ToolTip(r), cases[r].reason + kept);
    }
    EXPECT_EQ(f.Rows().mid(int(std::size(cases))), (QStringList{"K|120|45||", "K|120|45||"}));
    // The refused edits leave the layout as loaded and put nothing on the undo stack.
    EXPECT_EQ(f.Document.ConfigList(), lines) << "nothing was written";
    EXPECT_EQ(f.Document.UndoStack()->count(), 0);
}

TEST(PlacementsModel, OnlyTheNumbersAPlacementHasAreEditable) {
    Fixture f;
    f.Load({"P,10,20", "B,10,20,30,40"});
    auto editable = [&](int row, int column) {
        return bool(f.Model.flags(f.Model.index(row, column)) & Qt::ItemIsEditable);
    };
    EXPECT_FALSE(editable(0, PlacementsModel::KeyColumn));
    EXPECT_TRUE(editable(0, PlacementsModel::XColumn));
    EXPECT_TRUE(editable(0, PlacementsModel::YColumn));
    EXPECT_FALSE(editable(0, PlacementsModel::WColumn)) << "a point has no size";
    EXPECT_FALSE(editable(0, PlacementsModel::HColumn));
    EXPECT_FALSE(editable(1, PlacementsModel::KeyColumn));
    for (int c = PlacementsModel::XColumn; c < PlacementsModel::ColumnCount; ++c)
        EXPECT_TRUE(editable(1, c));
    // A point's W and the key of any row refuse edits outright.
    EXPECT_FALSE(f.Edit(0, PlacementsModel::WColumn, "50"));
    EXPECT_FALSE(f.Edit(0, PlacementsModel::KeyColumn, "Q"));
    // Only the edit role is taken; the same value through DisplayRole is refused.
    EXPECT_FALSE(f.Model.setData(f.Model.index(0, PlacementsModel::XColumn), "5", Qt::DisplayRole));
    EXPECT_EQ(f.Document.ConfigList(), (QStringList{"P,10,20", "B,10,20,30,40"}));
}

TEST(PlacementsModel, CellEditsAreOneUndoStepEachAndBadValuesAreRefusedWithAReason) {
    const QString start = "B,100,50,200,40,trailing text";
    // Text is trimmed and may carry a sign, and a plain int is taken too. An X or Y of 0 is stored
    // as 1, since a 0 would stop the line being read; W and H below 11 are refused. Text after the
    // box numbers is kept.
    struct Case {
        const char* what;
        int column;
        QVariant value;
        bool taken;
        QString line;    // after the edit
        QString message; // EditMessage's text
    } cases[] = {
        {"x", PlacementsModel::XColumn, "120", true, "B,120,50,200,40,trailing text", ""},
        {"y with spaces and a sign", PlacementsModel::YColumn, " -3 ", true,
         "B,100,-3,200,40,trailing text", ""},
        {"an int", PlacementsModel::XColumn, 7, true, "B,7,50,200,40,trailing text", ""},
        {"x of 0 stored as 1", PlacementsModel::XColumn, "0", true, "B,1,50,200,40,trailing text",
         ""},
        {"y of 0 stored as 1", PlacementsModel::YColumn, "0", true, "B,100,1,200,40,trailing text",
         ""},
        {"w at the minimum", PlacementsModel::WColumn, "11", true, "B,100,50,11,40,trailing text",
         ""},
        {"h", PlacementsModel::HColumn, "90", true, "B,100,50,200,90,trailing text", ""},
        {"w below the minimum", PlacementsModel::WColumn, "10", false, start,
         "A box is at least 11 pixels wide and high."},
        {"h negative", PlacementsModel::HColumn, "-40", false, start,
         "A box is at least 11 pixels wide and high."},
        {"not a number", PlacementsModel::XColumn, "abc", false, start,
         "\"abc\" is not a whole number."},
        {"a fraction", PlacementsModel::YColumn, "1.5", false, start,
         "\"1.5\" is not a whole number."},
        {"hex", PlacementsModel::YColumn, "0x10", false, start, "\"0x10\" is not a whole number."},
        {"empty", PlacementsModel::XColumn, "", false, start, "Enter a whole number."},
        {"blank", PlacementsModel::WColumn, "   ", false, start, "Enter a whole number."},
        {"beyond 32 bits", PlacementsModel::XColumn, "99999999999", false, start,
         "99999999999 is too far out for a position or size."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh fixture per case, so each starts from the same two lines with an empty undo
        // stack.
        Fixture f;
        f.Load({"A,1,2", start});
        QStringList messages;
        QObject::connect(&f.Model, &PlacementsModel::EditMessage,
                         [&](const QString& m) { messages << m; });
        EXPECT_EQ(f.Edit(1, c.column, c.value), c.taken);
        EXPECT_EQ(f.Document.ConfigList().at(1), c.line);
        // EditMessage fires exactly once per edit, with empty text when the edit is taken.
        EXPECT_EQ(messages, QStringList{c.message});
        EXPECT_EQ(f.Document.UndoStack()->count(), c.taken ? 1 : 0);
        EXPECT_EQ(f.Document.ConfigHasChanged(), c.taken);
        // Undo restores the line after a taken edit and does nothing on an empty stack.
        f.Document.UndoStack()->undo();
        EXPECT_EQ(f.Document.ConfigList().at(1), start);
        EXPECT_TRUE(TesterWarnings::Seen.isEmpty());
    }
}

TEST(PlacementsModel, APointIsMovedByItsCellsAndTheSameValueIsNoStep) {
    Fixture f;
    f.Load({"P,10,20"});
    EXPECT_TRUE(f.Edit(0, PlacementsModel::XColumn, "10"));
    EXPECT_EQ(f.Document.UndoStack()->count(), 0) << "nothing changed, no step";
    EXPECT_TRUE(f.Edit(0, PlacementsModel::YColumn, "25"));
    EXPECT_TRUE(f.Edit(0, PlacementsModel::XColumn, "15"));
    EXPECT_EQ(f.Document.ConfigList(), QStringList{"P,15,25"});
    EXPECT_EQ(f.Document.UndoStack()->count(), 2) << "each edit one step, never merged";
    // Undoing the last step reverts only the X edit, leaving Y at 25.
    f.Document.UndoStack()->undo();
    EXPECT_EQ(f.Document.ConfigList(), QStringList{"P,10,25"});
}

TEST(PlacementsModel, HeadersNameTheColumnsAndNumbersAlignRight) {
    Fixture f;
    f.Load({"K,1234567,20"});
    QStringList headers;
    for (int c = 0; c < PlacementsModel::ColumnCount; ++c)
        headers << f.Model.headerData(c, Qt::Horizontal).toString();
    EXPECT_EQ(headers, (QStringList{"Key", "X", "Y", "W", "H"}));
    EXPECT_EQ(f.Cell(0, PlacementsModel::XColumn), "1234567") << "no digit grouping";
    EXPECT_EQ(f.Model.data(f.Model.index(0, PlacementsModel::XColumn), Qt::EditRole).typeId(),
              QMetaType::QString)
        << "edited as text, so that a bad value can be refused with a reason";
    EXPECT_EQ(f.Model.data(f.Model.index(0, PlacementsModel::XColumn), Qt::TextAlignmentRole)
                  .value<Qt::Alignment>(),
              Qt::AlignRight | Qt::AlignVCenter);
}

} // namespace
