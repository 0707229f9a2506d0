// Finding the printed boxes in the main window, through real events: the
// Find Boxes button and Ctrl+B, the outlines, a click in an outlined box,
// Ctrl + right click, and every box of every demo form.
#include "EditorFixture.h"

#include "core/analysis/BoxFinder.h"
#include "core/editor/EntryDrawing.h"
#include "core/editor/FormImage.h"
#include "ui/editor/FormBoxSearch.h"
#include "ui/editor/Zoomable.h"

#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QPainter>
#include <QRegularExpression>
#include <QToolBar>

namespace {

// A form at about 150 DPI: a name field, a table cell, a check box.
struct Form {
    QRect Name{101, 81, 398, 48}; // inner rectangles
    QRect Cell{101, 181, 148, 38};
    QRect Check{301, 181, 14, 14}; // too small for a box entry
    QImage Image;
    Form() {
        Image = QImage(700, 500, QImage::Format_RGB32);
        Image.fill(Qt::white);
        QPainter p(&Image);
        for (const QRect& r : {Name, Cell, Check}) {
            const QRect outer = r.adjusted(-1, -1, 1, 1);
            p.fillRect(outer.left(), outer.top(), outer.width(), 1, Qt::black);
            p.fillRect(outer.left(), outer.bottom(), outer.width(), 1, Qt::black);
            p.fillRect(outer.left(), outer.top(), 1, outer.height(), Qt::black);
            p.fillRect(outer.right(), outer.top(), 1, outer.height(), Qt::black);
        }
    }
};

class FindBoxesTest : public EditorTest {
protected:
    void LoadForm(const QImage& img, const QString& name = QStringLiteral("Boxes.png")) {
        const QString path = FormPath(name);
        F->Profile.Write(path, {});
        ASSERT_TRUE(img.save(path, "PNG"));
        Load(path);
        M->BoxSearch->WaitForFinished();
        ASSERT_TRUE(M->BoxSearch->Ready());
    }
    // Ctrl + right click at client, as a person holding Ctrl clicks.
    void CtrlRightClick(QPoint client) {
        Move(client);
        QTest::mousePress(M->windowHandle(), Qt::RightButton, Qt::ControlModifier,
                          InWindow(client));
        QTest::mouseRelease(M->windowHandle(), Qt::RightButton, Qt::ControlModifier,
                            InWindow(client));
    }
    QString LastLine() const {
        return M->ConfigList().isEmpty() ? QString() : M->ConfigList().last();
    }
    // The line a box entry fitting inner would be for key.
    QString FittedLine(const QString& key, const QRect& inner) const {
        const QFontMetrics fm(KeyFont(F->S.FormFontSize));
        const FittedEntry e = EntryFittingBox(inner, QSize(fm.horizontalAdvance(key), fm.height()));
        return e.IsBox
                   ? QStringLiteral("%1,%2,%3,%4,%5").arg(key).arg(e.X).arg(e.Y).arg(e.W).arg(e.H)
                   : QStringLiteral("%1,%2,%3").arg(key).arg(e.X).arg(e.Y);
    }
    // Scrolls so that the image point is shown; its client coordinates.
    QPoint Show(QPoint image) {
        M->ScrollBox1->ensureVisible(image.x(), image.y(), 60, 60);
        return image - QPoint(M->ScrollBox1->horizontalScrollBar()->value(),
                              M->ScrollBox1->verticalScrollBar()->value());
    }
};

TEST_F(FindBoxesTest, TheButtonIsAtTheToolbarsRightEndAndCtrlBTogglesIt) {
    EXPECT_EQ(M->FindBoxesBtn->text(), QStringLiteral("Find Boxes"));
    EXPECT_TRUE(M->FindBoxesBtn->isCheckable());
    EXPECT_FALSE(M->FindBoxesBtn->isChecked());
    EXPECT_TRUE(M->FindBoxesBtn->toolTip().contains(QStringLiteral("Ctrl+B")));
    // After every described control, the debug button the last of them (the
    // whole order is the toolbar test's).
    const QList<QAction*> actions = M->ToolBar1->actions();
    auto at = [&](QWidget* w) {
        for (int i = 0; i < actions.size(); ++i)
            if (M->ToolBar1->widgetForAction(actions.at(i)) == w)
                return i;
        return -1;
    };
    EXPECT_GT(at(M->FindBoxesBtn), at(M->ToolButton7));
    QTest::keyClick(M, Qt::Key_B, Qt::ControlModifier);
    EXPECT_TRUE(M->FindBoxesBtn->isChecked());
    QTest::keyClick(M, Qt::Key_B, Qt::ControlModifier);
    EXPECT_FALSE(M->FindBoxesBtn->isChecked());
}

TEST_F(FindBoxesTest, OutlinesShowTheFoundBoxesOnScreenOnlyAndGoWithTheForm) {
    const Form form;
    LoadForm(form.Image);
    EXPECT_TRUE(M->Image1->BoxOutlines().isEmpty()); // off: nothing shown
    const QImage before = M->Image1->grab().toImage();
    M->FindBoxesBtn->click();
    const QVector<QRect> shown = M->Image1->BoxOutlines();
    EXPECT_TRUE(shown.contains(form.Name));
    EXPECT_TRUE(shown.contains(form.Cell));
    EXPECT_TRUE(shown.contains(form.Check));
    EXPECT_EQ(shown.size(), 3);
    // Drawn over the picture on the screen, faintly, just outside each box.
    const QImage after = M->Image1->grab().toImage();
    const QPoint edge = form.Name.topLeft() + QPoint(20, -1);
    EXPECT_NE(before.pixel(edge), after.pixel(edge));
    const QPoint inside = form.Name.topLeft() + QPoint(20, 0);
    EXPECT_NE(before.pixel(inside), after.pixel(inside));
    EXPECT_EQ(before.pixel(form.Name.center()), after.pixel(form.Name.center()));
    // Never in the picture as saved or printed.
    EXPECT_EQ(M->Image1->RenderedPicture(), FormPicture(form.Image));
    // Off again: gone; on: back at once, not searched again.
    M->FindBoxesBtn->click();
    EXPECT_TRUE(M->Image1->BoxOutlines().isEmpty());
    M->FindBoxesBtn->click();
    EXPECT_EQ(M->Image1->BoxOutlines(), shown);
    // Another form: its own boxes, none of the old ones in between.
    QImage blank(600, 400, QImage::Format_RGB32);
    blank.fill(Qt::white);
    const QString path = FormPath(QStringLiteral("Blank.png"));
    F->Profile.Write(path, {});
    ASSERT_TRUE(blank.save(path, "PNG"));
    Load(path);
    EXPECT_TRUE(M->Image1->BoxOutlines().isEmpty());
    M->BoxSearch->WaitForFinished();
    EXPECT_TRUE(M->BoxSearch->Ready());
    EXPECT_TRUE(M->Image1->BoxOutlines().isEmpty());
}

TEST_F(FindBoxesTest, AClickInAnOutlinedBoxFitsTheKeyToItInOneUndoStep) {
    const Form form;
    LoadForm(form.Image);
    M->FindBoxesBtn->click();
    QUndoStack* stack = M->Document->UndoStack();
    ChooseKey(QStringLiteral("K"));
    Click(form.Name.center() + QPoint(100, 5));
    EXPECT_EQ(LastLine(), FittedLine(QStringLiteral("K"), form.Name));
    // The outline drawn for the entry lies on the box's first white pixels.
    EXPECT_EQ(LastLine(), QStringLiteral("K,101,81,385,54"));
    EXPECT_EQ(stack->count(), 1);
    // A table cell.
    ChooseKey(QStringLiteral("K2,a second key"));
    Click(form.Cell.center());
    EXPECT_EQ(LastLine(), QStringLiteral("K2,101,181,135,44"));
    // A check box too small for a box: the key's text centred in it.
    ChooseKey(QStringLiteral("Surname,Family name of the person"));
    Click(form.Check.center());
    EXPECT_EQ(LastLine(), FittedLine(QStringLiteral("Surname"), form.Check));
    EXPECT_EQ(LastLine().count(','), 2);
    // Outside every box: the described point.
    ChooseKey(QStringLiteral("Other,Global field for every form"));
    Click(QPoint(600, 300));
    EXPECT_EQ(LastLine(), QStringLiteral("Other,613,294"));
    EXPECT_EQ(stack->count(), 4);
    EXPECT_TRUE(F->Platform.Fake.Beeps.empty());
    // Each placement is one step.
    M->UndoBtn->click();
    M->UndoBtn->click();
    M->UndoBtn->click();
    EXPECT_EQ(M->ConfigList(), QStringList{QStringLiteral("K,101,81,385,54")});
    // With Find Boxes off a click is a plain point again.
    M->FindBoxesBtn->click();
    ChooseKey(QStringLiteral("K2,a second key"));
    Click(form.Cell.center());
    EXPECT_EQ(LastLine(), QStringLiteral("K2,%1,%2")
                              .arg(form.Cell.center().x() + 13)
                              .arg(form.Cell.center().y() - 6));
}

TEST_F(FindBoxesTest, CtrlRightClickSnapsOrPlacesAPointWithTheErrorBeep) {
    const Form form;
    LoadForm(form.Image);
    ASSERT_FALSE(M->FindBoxesBtn->isChecked()); // snapping needs no outlines
    ChooseKey(QStringLiteral("K"));
    CtrlRightClick(form.Name.topLeft() + QPoint(3, 40));
    EXPECT_EQ(LastLine(), QStringLiteral("K,101,81,385,54"));
    EXPECT_TRUE(F->Platform.Fake.Beeps.empty());
    // Too small for a box: the centred point.
    ChooseKey(QStringLiteral("K2,a second key"));
    CtrlRightClick(form.Check.center());
    EXPECT_EQ(LastLine(), FittedLine(QStringLiteral("K2"), form.Check));
    EXPECT_TRUE(F->Platform.Fake.Beeps.empty());
    // No box around the click: a point at the click, and the error beep.
    ChooseKey(QStringLiteral("Other,Global field for every form"));
    CtrlRightClick(QPoint(600, 300));
    EXPECT_EQ(LastLine(), QStringLiteral("Other,613,294"));
    EXPECT_EQ(F->Platform.Fake.Beeps, std::vector<BeepSound>{BeepError});
    // A right drag without Ctrl is the described box drag still.
    ChooseKey(QStringLiteral("K"));
    Drag(QPoint(120, 90), QPoint(400, 120), Qt::RightButton);
    EXPECT_EQ(LastLine(), QStringLiteral("K,133,84,267,36"));
    // A reload of the same form (its layout changed on disk) keeps the
    // boxes found: nothing to wait for.
    M->Document->UndoStack()->setClean();
    M->FindBoxesBtn->click();
    const QVector<QRect> shown = M->Image1->BoxOutlines();
    EXPECT_EQ(shown.size(), 3);
    M->LoadFiles();
    EXPECT_TRUE(M->BoxSearch->Ready());
    EXPECT_EQ(M->Image1->BoxOutlines(), shown);
    M->FindBoxesBtn->click();
    ChooseKey(QStringLiteral("K2,a second key"));
    CtrlRightClick(form.Cell.center());
    EXPECT_EQ(LastLine(), QStringLiteral("K2,101,181,135,44"));
    // At half size the pixel pressed, and so the box, are the same.
    M->Image1->Zoom()->SetScale(0.5);
    QCoreApplication::processEvents();
    ChooseKey(QStringLiteral("K"));
    CtrlRightClick(form.Name.center() / 2);
    EXPECT_EQ(LastLine(), QStringLiteral("K,101,81,385,54"));
}

// Every box printed on every demo form, found and snapped to: the boxes
// are those the demo's drawing script draws (1-pixel outlines from (x, y)
// to (x + w, y + h)).
TEST_F(FindBoxesTest, EveryBoxOfEveryDemoFormSnaps) {
    QFile script(QStringLiteral(KFD_SOURCE_DIR "/demo/make-forms.sh"));
    ASSERT_TRUE(script.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(script.readAll());
    const QRegularExpression formLine(QStringLiteral("^form \"([^\"]+)\""),
                                      QRegularExpression::MultilineOption);
    const QRegularExpression entry(QStringLiteral("\"[^\":]+:(\\d+):(\\d+):(\\d+):(\\d+)\""));
    int forms = 0, boxes = 0;
    for (auto f = formLine.globalMatch(text); f.hasNext();) {
        const auto fm = f.next();
        const QString name = fm.captured(1);
        const qsizetype from = fm.capturedEnd();
        const qsizetype next = text.indexOf(QStringLiteral("\nform "), from);
        const QString block = text.mid(from, next < 0 ? -1 : next - from);
        const QImage img(QStringLiteral(KFD_SOURCE_DIR "/demo/Forms/") + name);
        ASSERT_FALSE(img.isNull()) << name.toStdString();
        M->Document->UndoStack()->setClean(); // no question about the last form's keys
        LoadForm(img, QFileInfo(name).fileName());
        ++forms;
        for (auto e = entry.globalMatch(block); e.hasNext();) {
            const auto em = e.next();
            const int x = em.captured(1).toInt(), y = em.captured(2).toInt();
            const int w = em.captured(3).toInt(), h = em.captured(4).toInt();
            const QRect inner(QPoint(x + 1, y + 1), QPoint(x + w - 1, y + h - 1));
            ChooseKey(QStringLiteral("K"));
            CtrlRightClick(Show(inner.center()));
            const QStringList parts = LastLine().split(',');
            ASSERT_EQ(parts.size(), 5) << name.toStdString() << " " << x << "," << y;
            const int X = parts[1].toInt(), Y = parts[2].toInt(), W = parts[3].toInt(),
                      H = parts[4].toInt();
            // The outline's corners on the first and last white pixels, to
            // a pixel (grey anti-aliased lines).
            EXPECT_NEAR(X, inner.left(), 1) << name.toStdString();
            EXPECT_NEAR(Y, inner.top(), 1) << name.toStdString();
            EXPECT_NEAR(X + W + 13 - 1, inner.right(), 1) << name.toStdString();
            EXPECT_NEAR(Y + H - 6 - 1, inner.bottom(), 1) << name.toStdString();
            ++boxes;
        }
    }
    EXPECT_EQ(forms, 3);
    EXPECT_GE(boxes, 30);
    EXPECT_TRUE(F->Platform.Fake.Beeps.empty());
}

} // namespace
