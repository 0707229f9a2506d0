/*
 * Tests the panel that lists a layout document's placement lines as a table. The fixture puts the
 * panel in a shown, active window. That window has its own Delete action, so the tests can see
 * whether the table or the window takes the key. Load writes the lines as an ANSI file with CRLF
 * endings and loads it into the document. The helpers click cells and send keys to whichever
 * widget has focus. The tests cover cell editing, with its validation messages and undo steps, and
 * greyed unreadable lines. They also cover Delete, quiet versus signalled selection, the pointer
 * line, column widths at minimum size, and the object names.
 */
#include "ui/editor/PlacementsPanel.h"
#include "common/TempProfile.h"
#include "core/editor/LayoutDocument.h"
#include "core/editor/PlacementsModel.h"
#include "core/support/TextFile.h"

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <QUndoStack>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <memory>
#include <ostream>

// Texts in failure messages as texts.
void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

namespace {

using Col = PlacementsModel::Column;

// The panel in a window of its own, as beside the field list, with a
// window-wide Delete action such as the main window's, to see who takes the key.
class PlacementsPanelTest : public ::testing::Test {
protected:
    TempProfile Profile;
    // The layout file lives under the temporary profile's forms folder, so tests never touch a
    // real profile.
    QString Cfg = Profile.Forms() + "Dral/form.cfg";
    LayoutDocument Document;
    std::unique_ptr<QWidget> Window;
    PlacementsPanel* Panel = nullptr;
    QTableView* View = nullptr;
    QAction* WindowDelete = nullptr;
    int WindowDeletes = 0;

    void SetUp() override {
        Window = std::make_unique<QWidget>();
        // The layout takes ownership of the panel, and the panel's lifetime then follows the
        // window's.
        auto* layout = new QVBoxLayout(Window.get());
        Panel = new PlacementsPanel(&Document, Window.get());
        layout->addWidget(Panel);
        View = Panel->View;
        WindowDelete = new QAction(Window.get());
        // This action uses the standard Delete shortcut and only counts its triggers. The tests
        // use the count to see whether the panel's own Delete took the key first.
        WindowDelete->setShortcut(QKeySequence::Delete);
        Window->addAction(WindowDelete);
        QObject::connect(WindowDelete, &QAction::triggered, [this] { ++WindowDeletes; });
        Window->resize(400, 300);
        Window->show();
        Window->activateWindow();
        // Key clicks go to the focus widget, so the window must be active before any test sends
        // keys.
        ASSERT_TRUE(QTest::qWaitForWindowActive(Window.get()));
    }

    void Load(const QStringList& lines) {
        Profile.Write(Cfg, EncodeText(JoinLinesCrLf(lines), TextEncoding::Ansi));
        Document.Load(Cfg);
    }
    QString Cell(int row, int column) const {
        // Reads the model's display value directly, without going through the view.
        return Panel->Model->data(Panel->Model->index(row, column)).toString();
    }
    QRect CellRect(int row, int column) const {
        return View->visualRect(Panel->Model->index(row, column));
    }
    void ClickCell(int row, int column) {
        // Scrolls to the cell first, so it has a valid rectangle to click.
        View->scrollTo(Panel->Model->index(row, column));
        const QRect r = CellRect(row, column);
        ASSERT_TRUE(r.isValid());
        QTest::mouseClick(View->viewport(), Qt::LeftButton, {}, r.center());
    }
    // Keys go where the user's focus is: the view, or the cell's editor once
    // one is open.
    static QWidget* Focus() { return QApplication::focusWidget(); }
    static void Press(Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
        ASSERT_NE(Focus(), nullptr);
        // The focus widget is read again for each key, because an editor may open or close between
        // keys.
        QTest::keyClick(Focus(), key, modifiers);
    }
    static void Type(const QString& text) {
        for (QChar c : text) {
            ASSERT_NE(Focus(), nullptr);
            // Each character is sent as its Latin-1 code, so only Latin-1 text is typed correctly.
            QTest::keyClick(Focus(), c.toLatin1());
        }
    }
    // Clicks the cell, types over its value and presses Enter.
    void EditCell(int row, int column, const QString& typed) {
        ClickCell(row, column);
        if (typed.isEmpty()) {
            // Typing nothing would not open an editor, so F2 opens one and the old text is then
            // selected and erased.
            Press(Qt::Key_F2); // the editor opens with the old value
            Press(Qt::Key_A, Qt::ControlModifier);
            Press(Qt::Key_Backspace);
        } else {
            Type(typed); // the first key opens the editor
        }
        ASSERT_NE(qobject_cast<QLineEdit*>(Focus()), nullptr) << "no editor opened";
        Press(Qt::Key_Return);
        QApplication::processEvents(); // the delegate commits on the loop's next turn
        EXPECT_EQ(Focus(), View) << "the editor closed";
    }
};

// Each entered cell is its own undo step, so undo reverts only the last edit, row 0's Y.
TEST_F(PlacementsPanelTest, ACellTypedIntoAndEnteredChangesTheLineInItsPlaceAsOneUndoStep) {
    Load({"K,113,44", "Box,10,20,300,40"});
    EditCell(1, Col::XColumn, "250");
    EXPECT_EQ(Document.ConfigList(), (QStringList{"K,113,44", "Box,250,20,300,40"}));
    EditCell(1, Col::HColumn, "11");
    EditCell(0, Col::YColumn, "-3");
    EXPECT_EQ(Document.ConfigList(), (QStringList{"K,113,-3", "Box,250,20,300,11"}));
    EXPECT_EQ(Cell(1, Col::HColumn), "11");
    EXPECT_EQ(Panel->Message(), "");
    EXPECT_EQ(Document.UndoStack()->count(), 3);
    Document.UndoStack()->undo();
    EXPECT_EQ(Document.ConfigList(), (QStringList{"K,113,44", "Box,250,20,300,11"}));
    EXPECT_EQ(Cell(0, Col::YColumn), "44") << "the view shows the undone value";
}

TEST_F(PlacementsPanelTest, ABadValueIsRefusedWithTheOldValueBackAndAMessageInThePanel) {
    Load({"K,113,44", "Box,10,20,300,40"});
    struct Case {
        const char* typed;
        int row, column;
        QString old;
        QString message;
    } cases[] = {
        {"abc", 0, Col::XColumn, "113", "\"abc\" is not a whole number."},
        {"12a", 0, Col::YColumn, "44", "\"12a\" is not a whole number."},
        {"", 1, Col::XColumn, "10", "Enter a whole number."},
        {"5", 1, Col::WColumn, "300", "A box is at least 11 pixels wide and high."},
        {"10", 1, Col::HColumn, "40", "A box is at least 11 pixels wide and high."},
        {"-", 1, Col::YColumn, "20", "\"-\" is not a whole number."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        EditCell(c.row, c.column, c.typed);
        EXPECT_EQ(Cell(c.row, c.column), c.old);
        EXPECT_EQ(Panel->Message(), c.message);
        EXPECT_TRUE(Panel->MessageLabel->isVisible());
    }
    EXPECT_EQ(Document.ConfigList(), (QStringList{"K,113,44", "Box,10,20,300,40"}));
    EXPECT_EQ(Document.UndoStack()->count(), 0);
    EXPECT_FALSE(Document.ConfigHasChanged());

    // The next good value is taken and the message goes.
    EditCell(1, Col::WColumn, "11");
    // The first accepted value replaces the refused values' message with none.
    EXPECT_EQ(Document.ConfigList().at(1), "Box,10,20,11,40");
    EXPECT_EQ(Panel->Message(), "");
}

TEST_F(PlacementsPanelTest, LinesThatFailTheReadingRulesAreGreyedAndCannotBeChosenOrEdited) {
    // Only K and Box are known keys, so Zed is marked. K,0,45 fails the reading rules and stays
    // unread.
    Panel->SetMasterLines({"K", "Box"});
    Load({"K,113,44", "K,0,45", "Zed,20,60"});
    QSignalSpy chosen(Panel, &PlacementsPanel::LineSelected);
    ClickCell(1, Col::XColumn);
    // Clicking the unread row selects nothing and sends no signal.
    EXPECT_EQ(Panel->SelectedLine(), 0u);
    EXPECT_EQ(chosen.count(), 0);
    EXPECT_EQ(Cell(1, Col::KeyColumn), "K,0,45") << "its raw text";
    View->setCurrentIndex(Panel->Model->index(1, Col::XColumn));
    Type("5");
    Press(Qt::Key_F2);
    // Neither typing nor F2 opens an editor on the unread row.
    EXPECT_EQ(Focus(), View) << "no editor opened";
    Press(Qt::Key_Delete);
    EXPECT_EQ(Document.ConfigList(), (QStringList{"K,113,44", "K,0,45", "Zed,20,60"}));
    EXPECT_EQ(Document.UndoStack()->count(), 0);

    // Seen as drawn: the unread line's text in the disabled grey, the
    // unknown key's in the mark colour, the plain one in the text colour.
    View->clearSelection();
    // Selection and the current cell are cleared so highlight colours do not affect the pixels
    // read below.
    View->setCurrentIndex({});
    const QImage shot = View->viewport()->grab().toImage();
    // Finds the darkest pixel inside the key cell, which is the text colour as drawn. The
    // rectangle is inset by one pixel to skip the grid lines.
    auto darkest = [&](int row) {
        const QRect r = CellRect(row, Col::KeyColumn).adjusted(1, 1, -1, -1);
        QColor best = Qt::white;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x) {
                const QColor c = shot.pixelColor(x, y);
                if (c.lightness() < best.lightness())
                    best = c;
            }
        return best;
    };
    const QColor plain = darkest(0), unread = darkest(1), marked = darkest(2);
    EXPECT_LT(plain.lightness(), 60);
    EXPECT_GT(unread.lightness(), plain.lightness() + 40) << "greyed";
    EXPECT_GT(marked.red(), marked.green() + 80) << "marked in red";
}

TEST_F(PlacementsPanelTest, DeleteInTheListRemovesTheSelectedPlacementThroughTheDocument) {
    Load({"K,113,44", "Box,10,20,300,40", "Other,5,5"});
    QSignalSpy chosen(Panel, &PlacementsPanel::LineSelected);
    // Line ids stay the same when rows move, so the id is taken before the removal.
    const quint64 box = Document.LineId(1);
    ClickCell(1, Col::KeyColumn);
    ASSERT_EQ(chosen.count(), 1);
    EXPECT_EQ(chosen.takeFirst().at(0).toULongLong(), box);

    Press(Qt::Key_Delete);
    EXPECT_EQ(Document.ConfigList(), (QStringList{"K,113,44", "Other,5,5"}));
    // The panel's Delete takes the key first, so the window's action is never triggered.
    EXPECT_EQ(WindowDeletes, 0) << "the list's Delete, not the window's";
    ASSERT_EQ(chosen.count(), 1);
    // Removing the selected line signals a selection of 0, meaning no line.
    EXPECT_EQ(chosen.takeFirst().at(0).toULongLong(), 0u);
    EXPECT_EQ(Panel->SelectedLine(), 0u);

    // Nothing selected: nothing to remove.
    Press(Qt::Key_Delete);
    EXPECT_EQ(Document.Count(), 2);

    Document.UndoStack()->undo();
    EXPECT_EQ(Document.ConfigList(), (QStringList{"K,113,44", "Box,10,20,300,40", "Other,5,5"}));
    // Undo brings the line back with its old id.
    EXPECT_EQ(Document.LineId(1), box);

    // Inside a cell's editor Delete edits the text.
    ClickCell(0, Col::XColumn);
    Type("12");
    // Typing "12" opens the editor; Left then Delete removes the 2, giving 1.
    Press(Qt::Key_Left);
    Press(Qt::Key_Delete);
    Press(Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(Document.ConfigList().at(0), "K,1,44");
    EXPECT_EQ(Document.Count(), 3);
}

TEST_F(PlacementsPanelTest, SelectLineSelectsAndScrollsQuietlyWhileTheUsersChoicesAreSignalled) {
    QStringList lines;
    for (int i = 1; i <= 500; ++i)
        lines << QStringLiteral("K%1,%2,%3").arg(i).arg(i).arg(i);
    // Index 450 holds K451, which is made unreadable with zero coordinates.
    lines[450] = "K451,0,0"; // unread
    Load(lines);
    QSignalSpy chosen(Panel, &PlacementsPanel::LineSelected);

    const quint64 line400 = Document.LineId(399);
    Panel->SelectLine(line400);
    EXPECT_EQ(Panel->SelectedLine(), line400);
    // SelectLine scrolls a far-off row into view without emitting LineSelected.
    EXPECT_TRUE(View->viewport()->rect().intersects(CellRect(399, 0))) << "scrolled into view";
    EXPECT_EQ(chosen.count(), 0);

    Panel->SelectLine(Document.LineId(450));
    // An unread id, 0, and an unknown id all leave no line selected.
    EXPECT_EQ(Panel->SelectedLine(), 0u) << "an unread line is never selected";
    Panel->SelectLine(line400);
    Panel->SelectLine(0);
    EXPECT_EQ(Panel->SelectedLine(), 0u);
    Panel->SelectLine(line400);
    Panel->SelectLine(987654321);
    EXPECT_EQ(Panel->SelectedLine(), 0u);
    EXPECT_EQ(chosen.count(), 0);

    // The user moves on with the arrow keys.
    Panel->SelectLine(line400);
    View->setFocus();
    Press(Qt::Key_Down);
    ASSERT_EQ(chosen.count(), 1);
    // The arrow key moves to index 400, and this user choice is signalled.
    EXPECT_EQ(chosen.takeFirst().at(0).toULongLong(), Document.LineId(400));

    // The document changing lines around the selected one keeps it on its
    // line; taking the selected line away selects none, never a neighbour.
    // Neither is the user's choice.
    const quint64 line401 = Document.LineId(400);
    // Removing a row above the selected one shifts its index, but the selection follows its id.
    Document.RemoveEntry(10);
    EXPECT_EQ(Panel->SelectedLine(), line401);
    Document.UndoStack()->undo();
    EXPECT_EQ(Panel->SelectedLine(), line401);
    Document.PlacePoint("New", 5, 5);
    EXPECT_EQ(Panel->SelectedLine(), line401);
    // Index 400 is the selected line itself; removing it selects no line, not a neighbour.
    Document.RemoveEntry(400);
    EXPECT_EQ(Panel->SelectedLine(), 0u);
    Document.UndoStack()->undo();
    Panel->SelectLine(line401);
    Document.ReplaceAllLines({"A,1,2"}, "replaced");
    EXPECT_EQ(Panel->SelectedLine(), 0u);
    Document.UndoStack()->undo();
    Panel->SelectLine(line401);
    Document.Reload();
    // Replacing all lines and reloading both clear the selection, and none of these changes emits
    // LineSelected.
    EXPECT_EQ(Panel->SelectedLine(), 0u);
    EXPECT_EQ(chosen.count(), 0);
}

TEST_F(PlacementsPanelTest, AReplacedLineMovesToTheEndOfTheListAndTheViewFollows) {
    Load({"K,113,44", "Box,10,20,300,40"});
    // Placing an existing key removes its old row and appends the new one, so the row count stays
    // at 2.
    Document.PlacePoint("K", 7, 8);
    EXPECT_EQ(Cell(0, Col::KeyColumn), "Box");
    EXPECT_EQ(Cell(1, Col::KeyColumn), "K");
    EXPECT_EQ(Cell(1, Col::XColumn), "7");
    EXPECT_EQ(View->model()->rowCount(), 2);
    Panel->SelectLine(Document.LineId(1));
    // Selecting the moved line's id highlights its new last row.
    EXPECT_EQ(View->selectionModel()->selectedRows().value(0).row(), 1);
}

TEST_F(PlacementsPanelTest, ThePointerLineShowsThePixelAndTheLineAClickWouldStore) {
    Panel->ShowPointer(QPoint(120, 45), {});
    EXPECT_EQ(Panel->PointerLabel->text(), "Image pixel 120, 45");
    Panel->ShowPointer(QPoint(120, 45), "K,133,39");
    EXPECT_EQ(Panel->PointerLabel->text(), "Image pixel 120, 45: a click stores K,133,39");
    const int height = Panel->PointerLabel->height();
    // Without a pixel the text is emptied, but the label keeps its height.
    Panel->ShowPointer(std::nullopt, "K,133,39");
    EXPECT_EQ(Panel->PointerLabel->text(), "");
    EXPECT_EQ(Panel->PointerLabel->height(), height) << "the list does not jump";
}

TEST_F(PlacementsPanelTest, AtItsMinimumWidthEveryNumberColumnStaysInView) {
    // Wide numbers and a long key test whether the columns still fit at the panel's minimum width.
    Load({"AVeryLongKeyNameIndeed,-123456,-123456,123456,123456"});
    const int minimum = Panel->minimumWidth();
    EXPECT_GE(minimum, 150);
    EXPECT_LE(minimum, 400);
    Window->resize(Window->minimumSizeHint().width(), 300);
    QApplication::processEvents();
    const QHeaderView* header = View->horizontalHeader();
    for (int c = Col::XColumn; c < Col::ColumnCount; ++c) {
        SCOPED_TRACE(c);
        EXPECT_LE(header->sectionViewportPosition(c) + header->sectionSize(c),
                  View->viewport()->width());
        // Each number column is at least its text's advance plus 4 pixels wide, so no number is
        // cut.
        EXPECT_GE(header->sectionSize(c), View->fontMetrics().horizontalAdvance(Cell(0, c)) + 4);
    }
    // The key column keeps some room of its own and is not squeezed out by the number columns.
    EXPECT_GT(header->sectionSize(Col::KeyColumn), 20);
}

TEST_F(PlacementsPanelTest, ControlsAreNamedForTestsAndTheTranslationWalk) {
    EXPECT_EQ(Panel->objectName(), "PlacementsPanel");
    EXPECT_EQ(Panel->findChild<QTableView*>("PlacementsView"), View);
    EXPECT_EQ(Panel->findChild<QLabel*>("PlacementsPointer"), Panel->PointerLabel);
    EXPECT_EQ(Panel->findChild<QLabel*>("PlacementsMessage"), Panel->MessageLabel);
    EXPECT_FALSE(View->isSortingEnabled());
}

} // namespace
