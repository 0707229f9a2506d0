// Zoom, selection, moving, resizing, nudging and deleting placements on the
// picture, through real pointer and key events.
#include "EditorFixture.h"

#include "core/editor/LayoutDocument.h"
#include "ui/editor/Zoomable.h"

#include <QAction>
#include <QComboBox>
#include <QScreen>
#include <QWheelEvent>

#include <cmath>

namespace {

class EditingTest : public EditorTest {
protected:
    void SetUp() override {
        EditorTest::SetUp();
        Load(MakeImage("Plain.png", {800, 1500}));
        ASSERT_EQ(M->Image1->size(), QSize(800, 1500));
    }
    double Scale() const { return M->Image1->Zoom()->Scale(); }
    void SetZoom(double s) {
        M->Image1->Zoom()->SetScale(s);
        M->Image1->Reduced().Wait();
        QApplication::processEvents();
    }
    // The image area client point over image pixel p at the zoom.
    QPoint Over(QPoint pixel) const {
        const double s = Scale();
        const QPoint w(int(std::ceil(pixel.x() * s)), int(std::ceil(pixel.y() * s)));
        return M->Image1->mapTo(M->ScrollBox1->viewport(), w);
    }
    void Key(Qt::Key key, Qt::KeyboardModifiers mods = {}, QWidget* to = nullptr) {
        QTest::keyClick(to                            ? to
                        : QApplication::focusWidget() ? QApplication::focusWidget()
                                                      : M,
                        key, mods);
    }
    QAction* Action(const char* name) const { return M->findChild<QAction*>(name); }
    // Places key with a click over image pixel at the current zoom.
    void PlaceAt(const QString& item, QPoint pixel) {
        ChooseKey(item);
        Click(Over(pixel));
    }
    int Steps() const { return M->Document->UndoStack()->count(); }
    // What the window shows of the image area (its backing store, where
    // pixels left behind would stay) against a fresh paint of the same part.
    void ExpectScreenMatchesAFreshPaint(const char* what) {
        QApplication::processEvents();
        QWidget* vp = M->ScrollBox1->viewport();
        const QRect area = QRect(QPoint(0, 0), vp->size());
        const QImage screen =
            M->screen()
                ->grabWindow(M->winId(), vp->mapTo(M, QPoint(0, 0)).x(),
                             vp->mapTo(M, QPoint(0, 0)).y(), area.width(), area.height())
                .toImage()
                .convertToFormat(QImage::Format_RGB32);
        const QImage fresh = vp->grab(area).toImage().convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(screen.size(), fresh.size()) << what;
        QRect diff;
        for (int y = 0; y < fresh.height(); ++y)
            for (int x = 0; x < fresh.width(); ++x)
                if (screen.pixel(x, y) != fresh.pixel(x, y))
                    diff |= QRect(x, y, 1, 1);
        EXPECT_TRUE(diff.isEmpty()) << what << ": differs in " << diff.x() << "," << diff.y() << " "
                                    << diff.width() << "x" << diff.height();
    }
};

TEST_F(EditingTest, PlacementStoresTheSameLineAtEveryZoom) {
    // Pixels on a 24-pixel grid can be pressed at 12.5 % and 33 % too.
    for (const double s : {1.0, 0.125, 0.5, 1.0 / 3, 3.0, 8.0}) {
        Load(MakeImage("Plain.png", {800, 1500}));
        SetZoom(s);
        M->ScrollBox1->horizontalScrollBar()->setValue(std::max(0, int(40 * s) - 20));
        M->ScrollBox1->verticalScrollBar()->setValue(std::max(0, int(40 * s) - 20));
        PlaceAt("K", {48, 48});
        ChooseKey("K2,a second key");
        Drag(Over({72, 72}), Over({96, 96}), Qt::RightButton);
        EXPECT_EQ(M->ConfigList(), (QStringList{"K,61,42", "K2,85,66,11,30"})) << s;
        // Zoomed, the X and Y boxes show the image pixel under the pointer.
        EXPECT_EQ(M->XEdit->text(), QString::number(s == 1 ? Over({96, 96}).x() : 96)) << s;
        EXPECT_EQ(M->YEdit->text(), QString::number(s == 1 ? Over({96, 96}).y() : 96)) << s;
    }
}

TEST_F(EditingTest, PressOnTheSixthRowStoresOneNotZero) {
    // Y = 6 - 6 would be 0, which every reader skips.
    PlaceAt("K", {40, 6});
    EXPECT_EQ(M->ConfigList(), QStringList{"K,53,1"});
    F->Platform.Fake.Boxes.clear();
    M->SaveConfig();
    EXPECT_EQ(F->Profile.Read(M->CFGFilename()), QByteArray("K,53,1\r\n"));
    // And read back, it is drawn.
    M->LoadFiles();
    ASSERT_TRUE(M->Document->Entry(0).has_value());
    EXPECT_EQ(M->Document->Entry(0)->Y, 1);
}

TEST_F(EditingTest, ZoomKeysStepFitAndReset) {
    QWidget* list = M->CheckListBox1;
    list->setFocus();
    Key(Qt::Key_Minus, Qt::ControlModifier, list);
    EXPECT_DOUBLE_EQ(Scale(), 0.5);
    EXPECT_EQ(M->ZoomBox->currentText(), "50 %");
    EXPECT_EQ(M->Image1->size(), QSize(400, 750));
    Key(Qt::Key_Minus, Qt::ControlModifier, list);
    Key(Qt::Key_Minus, Qt::ControlModifier, list);
    Key(Qt::Key_Minus, Qt::ControlModifier, list);
    Key(Qt::Key_Minus, Qt::ControlModifier, list);
    EXPECT_DOUBLE_EQ(Scale(), 0.125); // the least
    EXPECT_EQ(M->ZoomBox->currentText(), "12.5 %");
    Key(Qt::Key_Equal, Qt::ControlModifier, list);
    EXPECT_DOUBLE_EQ(Scale(), 0.25);
    Key(Qt::Key_0, Qt::ControlModifier, list);
    EXPECT_DOUBLE_EQ(Scale(), 1.0);
    for (int i = 0; i < 12; ++i)
        Key(Qt::Key_Plus, Qt::ControlModifier, list);
    EXPECT_DOUBLE_EQ(Scale(), 8.0); // the most
    Key(Qt::Key_9, Qt::ControlModifier, list);
    // The whole page shows in the image area.
    const QSize room = M->ScrollBox1->maximumViewportSize();
    EXPECT_LE(M->Image1->width(), room.width());
    EXPECT_LE(M->Image1->height(), room.height());
    EXPECT_GE(M->Image1->height(), room.height() - 1);

    // A zoom typed into the box, and one that is no zoom.
    QLineEdit* edit = M->ZoomBox->lineEdit();
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, "200");
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_DOUBLE_EQ(Scale(), 2.0);
    EXPECT_EQ(M->ZoomBox->currentText(), "200 %");
    edit->selectAll();
    QTest::keyClicks(edit, "big");
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_DOUBLE_EQ(Scale(), 2.0);
    EXPECT_EQ(M->ZoomBox->currentText(), "200 %");
}

TEST_F(EditingTest, CtrlWheelZoomsAboutThePointer) {
    const QPoint client(200, 150);
    const QPoint pixel = M->Image1->Zoom()->ImagePixel(
        M->Image1->mapFrom(M->ScrollBox1->viewport(), QPointF(client)));
    // Zoomed in, so that the scroll range lets the pixel stay.
    for (const int turn : {120, 120, -120, 240}) {
        const QPointF at = M->Image1->mapFrom(M->ScrollBox1->viewport(), QPointF(client));
        QWheelEvent wheel(at, M->Image1->mapToGlobal(at), QPoint(), QPoint(0, turn), Qt::NoButton,
                          Qt::ControlModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(M->Image1, &wheel);
        const QPoint now = M->Image1->Zoom()->ImagePixel(
            M->Image1->mapFrom(M->ScrollBox1->viewport(), QPointF(client)));
        // The same pixel stays under it.
        EXPECT_LE(std::abs(now.x() - pixel.x()), 1) << Scale();
        EXPECT_LE(std::abs(now.y() - pixel.y()), 1) << Scale();
    }
    EXPECT_DOUBLE_EQ(Scale(), 3.0);
}

TEST_F(EditingTest, ClickSelectsDragMovesInPlaceAndUndoes) {
    PlaceAt("K", {100, 50});
    PlaceAt("K2,a second key", {300, 300});
    EXPECT_EQ(M->ConfigList(), (QStringList{"K,113,44", "K2,313,294"}));
    for (const double s : {1.0, 0.5, 3.0}) {
        SetZoom(s);
        M->ScrollBox1->horizontalScrollBar()->setValue(0);
        M->ScrollBox1->verticalScrollBar()->setValue(0);
        // A click on the first key's text selects it; its key shows in the list.
        Click(Over({116, 50}));
        EXPECT_EQ(M->Image1->SelectedLine(), M->Document->LineId(0)) << s;
        EXPECT_EQ(M->CheckListBox1->Model()->Highlighted(), 0) << s;
        EXPECT_TRUE(M->CurrentText.isEmpty());
        // Dragged by 20 x 10 image pixels: the line changes in its place.
        Drag(Over({116, 50}), Over({136, 60}), Qt::LeftButton);
        EXPECT_EQ(M->ConfigList(), (QStringList{"K,133,54", "K2,313,294"})) << s;
        ExpectScreenMatchesAFreshPaint("after the drag");
        M->UndoBtn->click();
        EXPECT_EQ(M->ConfigList(), (QStringList{"K,113,44", "K2,313,294"})) << s;
        ExpectScreenMatchesAFreshPaint("after the undo");
        M->RedoBtn->click();
        EXPECT_EQ(M->ConfigList(), (QStringList{"K,133,54", "K2,313,294"})) << s;
        M->UndoBtn->click();
        // A click on empty image deselects.
        Click(Over({60, 120}));
        EXPECT_EQ(M->Image1->SelectedLine(), 0u) << s;
        EXPECT_EQ(M->CheckListBox1->Model()->Highlighted(), -1) << s;
    }
}

TEST_F(EditingTest, HandleDragResizesTheBoxWithItsMinimum) {
    for (const double s : {1.0, 0.5, 3.0}) {
        Load(MakeImage("Plain.png", {800, 1500}));
        ChooseKey("K2,a second key");
        Drag(Over({100, 100}), Over({200, 150}), Qt::RightButton);
        // Its outline runs from (113, 94) to (213, 144), the far edges exclusive.
        ASSERT_EQ(M->ConfigList(), QStringList{"K2,113,94,87,56"});
        SetZoom(s);
        M->ScrollBox1->horizontalScrollBar()->setValue(std::max(0, int(100 * s) - 20));
        M->ScrollBox1->verticalScrollBar()->setValue(std::max(0, int(80 * s) - 20));
        Click(Over({160, 94})); // on the top edge
        ASSERT_EQ(M->Image1->SelectedIndex(), 0) << s;
        auto inArea = [this](QPointF widget) {
            return M->Image1->mapTo(M->ScrollBox1->viewport(), widget.toPoint());
        };
        const QPoint corner =
            inArea(M->Image1->OutlineInView(*M->Document->Entry(0)).bottomRight());
        Drag(corner, corner + QPoint(int(40 * s), int(30 * s)), Qt::LeftButton);
        EXPECT_EQ(M->ConfigList(), QStringList{"K2,113,94,127,86"}) << s;
        ExpectScreenMatchesAFreshPaint("after the resize");
        // The top-left handle, far past the opposite corner: the minimum.
        const QPoint topLeft = inArea(M->Image1->OutlineInView(*M->Document->Entry(0)).topLeft());
        Drag(topLeft, topLeft + QPoint(int(120 * s), int(120 * s)), Qt::LeftButton);
        const auto e = M->Document->Entry(0);
        EXPECT_EQ(e->W, LayoutDocument::MinBoxSize) << s;
        EXPECT_EQ(e->H, LayoutDocument::MinBoxSize) << s;
        EXPECT_EQ(e->X + e->W, 113 + 127) << s; // the right edge stayed
        EXPECT_EQ(e->Y + e->H, 94 + 86) << s;   // and the bottom one
        M->UndoBtn->click();
        EXPECT_EQ(M->ConfigList(), QStringList{"K2,113,94,127,86"}) << s;
        ExpectScreenMatchesAFreshPaint("after undoing the resize");
        M->UndoBtn->click();
        EXPECT_EQ(M->ConfigList(), QStringList{"K2,113,94,87,56"}) << s;
    }
}

TEST_F(EditingTest, ArrowsNudgeAsOneStepPerRun) {
    PlaceAt("K", {100, 50});
    PlaceAt("Surname,Family name of the person", {300, 300});
    Click(Over({116, 50}));
    ASSERT_EQ(M->Image1->SelectedIndex(), 0);
    ASSERT_EQ(QApplication::focusWidget(), M->Image1);
    const int before = Steps();
    Key(Qt::Key_Right);
    Key(Qt::Key_Right);
    Key(Qt::Key_Down);
    Key(Qt::Key_Left, Qt::ShiftModifier);
    Key(Qt::Key_Up, Qt::ShiftModifier);
    EXPECT_EQ(M->ConfigList().at(0), "K,105,35");
    EXPECT_EQ(M->ConfigList().at(1), "Surname,313,294"); // its place kept
    EXPECT_EQ(Steps(), before + 1);
    ExpectScreenMatchesAFreshPaint("after the nudges");
    // Another placement's run is a step of its own.
    Click(Over({316, 300}));
    ASSERT_EQ(M->Image1->SelectedIndex(), 1);
    Key(Qt::Key_Left);
    Key(Qt::Key_Left);
    EXPECT_EQ(M->ConfigList().at(1), "Surname,311,294");
    EXPECT_EQ(Steps(), before + 2);
    Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(M->ConfigList().at(1), "Surname,313,294");
    Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(M->ConfigList().at(0), "K,113,44");
    Key(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(M->ConfigList().at(0), "K,105,35");
}

TEST_F(EditingTest, DeleteRemovesTheLineAndUnticksAnUnusedKey) {
    PlaceAt("K", {100, 50});
    PlaceAt("K2,a second key", {300, 300});
    ASSERT_TRUE(M->CheckListBox1->Checked(0));
    Click(Over({116, 50}));
    // Delete from the picture, and from the field list where the last click
    // may have left the focus.
    Key(Qt::Key_Delete);
    EXPECT_EQ(M->ConfigList(), QStringList{"K2,313,294"});
    EXPECT_FALSE(M->CheckListBox1->Checked(0));
    EXPECT_TRUE(M->CheckListBox1->Checked(1));
    EXPECT_EQ(M->Image1->SelectedLine(), 0u);
    Key(Qt::Key_Delete); // nothing selected: nothing goes
    EXPECT_EQ(M->ConfigList(), QStringList{"K2,313,294"});
    M->UndoBtn->click();
    EXPECT_EQ(M->ConfigList(), (QStringList{"K,113,44", "K2,313,294"}));
    EXPECT_TRUE(M->CheckListBox1->Checked(0));
    ExpectScreenMatchesAFreshPaint("after undoing the delete");

    // In the filter box, Delete edits the text.
    Click(Over({316, 300}));
    M->FilterEdit->setFocus();
    QTest::keyClicks(M->FilterEdit, "ab");
    QTest::keyClick(M->FilterEdit, Qt::Key_Home);
    QTest::keyClick(M->FilterEdit, Qt::Key_Delete);
    EXPECT_EQ(M->FilterEdit->text(), "b");
    EXPECT_EQ(M->ConfigList().size(), 2);
}

TEST_F(EditingTest, EscapeDropsTheKeyThenTheSelection) {
    PlaceAt("K", {100, 50});
    Click(Over({116, 50}));
    ChooseKey("Surname,Family name of the person");
    EXPECT_TRUE(M->CheckListBox1->Checked(2));
    Move(Over({200, 200}));
    EXPECT_TRUE(M->MouseCoordsWindow->isVisible());
    Key(Qt::Key_Escape);
    EXPECT_TRUE(M->CurrentText.isEmpty());
    EXPECT_FALSE(M->MouseCoordsWindow->isVisible());
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_FALSE(M->CheckListBox1->Checked(2)); // no longer chosen, not used
    EXPECT_TRUE(M->CheckListBox1->Checked(0));
    Click(Over({116, 50}));
    ASSERT_NE(M->Image1->SelectedLine(), 0u);
    Key(Qt::Key_Escape);
    EXPECT_EQ(M->Image1->SelectedLine(), 0u);
    // A click now places nothing and selects nothing.
    Click(Over({500, 500}));
    EXPECT_EQ(M->ConfigList(), QStringList{"K,113,44"});
}

TEST_F(EditingTest, BrowsingTheListTicksOnlyTheChosenRow) {
    PlaceAt("Other,Global field for every form", {100, 50});
    ChooseKey("K");
    TCheckListBox* list = M->CheckListBox1;
    QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_Down);
    EXPECT_EQ(M->CurrentText, "Dup");
    const bool expected[] = {false, false, false, true, true, false};
    for (int row = 0; row < 6; ++row)
        EXPECT_EQ(list->Checked(row), expected[row]) << row; // Other placed, Dup chosen
}

TEST_F(EditingTest, ShortcutsWorkWhereverTheFocusIs) {
    PlaceAt("K", {100, 50});
    PlaceAt("K2,a second key", {300, 300});
    QWidget* places[] = {M->CheckListBox1, M->Image1, M->ZoomBox};
    for (QWidget* w : places) {
        w->setFocus();
        Key(Qt::Key_Z, Qt::ControlModifier, w);
        Key(Qt::Key_Z, Qt::ControlModifier, w);
        EXPECT_TRUE(M->ConfigList().isEmpty()) << w->objectName().toStdString();
        Key(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier, w);
        EXPECT_EQ(M->ConfigList().size(), 1) << w->objectName().toStdString();
        Key(Qt::Key_Y, Qt::ControlModifier, w);
        EXPECT_EQ(M->ConfigList().size(), 2) << w->objectName().toStdString();
    }
    // Ctrl+F goes to the filter; Enter there chooses the first key listed.
    M->CheckListBox1->setFocus();
    Key(Qt::Key_F, Qt::ControlModifier, M->CheckListBox1);
    EXPECT_EQ(QApplication::focusWidget(), M->FilterEdit);
    QTest::keyClicks(M->FilterEdit, "surn");
    QTest::keyClick(M->FilterEdit, Qt::Key_Return);
    EXPECT_EQ(M->CurrentText, "Surname");
    // In the filter box being typed in, Ctrl+Z is the box's own undo.
    M->FilterEdit->setFocus();
    QTest::keyClick(M->FilterEdit, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(M->ConfigList().size(), 2);
}

} // namespace
