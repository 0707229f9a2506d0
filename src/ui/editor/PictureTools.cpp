/*
 * Routes the picture's mouse, key and wheel events to a placing tool and a selecting tool, and
 * does panning and zooming itself. TPictureTools::Press, Move and Release decide per event which
 * tool hears it. The placing tool gets every press that is not a Space pan, and gets moves and
 * releases while over the image or under a left-button capture. The selecting tool takes
 * left-button gestures only while F->CurrentText is empty. Placing writes the chosen key to the
 * document as a point or a box. Selecting moves, resizes, nudges or removes the selected entry,
 * passing one run number from NextRun for each gesture.
 */
#include "ui/editor/PictureTools.h"

#include "core/catalogue/Session.h"
#include "core/editor/EntryDrawing.h"
#include "core/editor/LayoutDocument.h"
#include "core/editor/OverlayGeometry.h"
#include "core/platform/Platform.h"
#include "core/support/DebugLog.h"
#include "ui/editor/ImageControl.h"
#include "ui/editor/MainFormU.h"
#include "ui/editor/MouseCoordsWindow.h"
#include "ui/editor/PlacementsPanel.h"
#include "ui/editor/Zoomable.h"

#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QWheelEvent>

#include <cmath>
#include <utility>

// ---- Placing -------------------------------------------------------------------

TPlacingTool::TPlacingTool(TMainForm* form, const Session& session)
    : AbstractTool(form), S(session) {}

// Pops any override cursor this tool pushed, so the four-way arrows do not outlive it.
TPlacingTool::~TPlacingTool() {
    SetPlacementPointer(false);
}

void TPlacingTool::SetPlacementPointer(bool sizeAll) {
    if (sizeAll) {
        // Qt stacks override cursors: once this tool has pushed one, a second call changes the top
        // instead of pushing again, so one restore is always enough.
        if (FSizeAllPointer)
            QGuiApplication::changeOverrideCursor(Qt::SizeAllCursor);
        else
            QGuiApplication::setOverrideCursor(Qt::SizeAllCursor);
        FSizeAllPointer = true;
    } else if (FSizeAllPointer) {
        // Pops only when this tool pushed, so a cursor set by other code is left in place.
        QGuiApplication::restoreOverrideCursor();
        FSizeAllPointer = false;
    }
}

void TPlacingTool::MouseEntered() {
    // The overlay and the four-way pointer only mean something while a key is waiting to be
    // placed.
    const bool chosen = !F->CurrentText.isEmpty();
    SetPlacementPointer(chosen);
    if (chosen) {
        F->MouseCoordsWindow->show();
        F->MouseCoordsWindow->raise();
    } else {
        F->MouseCoordsWindow->hide();
    }
}

void TPlacingTool::MouseLeft() {
    SetPlacementPointer(false);
    F->MouseCoordsWindow->hide();
}

namespace {

// The point to hand the overlay for a pointer at client: the overlay sits at
// the key offset from it, which zoomed is where the key will be written.
QPoint OverlayPoint(TMainForm* f, QPoint client) {
    // At scale one the client point is used as it is; zoomed, it is snapped to the image pixel
    // under the pointer.
    const TZoomable* zoom = f->Image1->Zoom();
    if (zoom->IsOne())
        return client;
    QWidget* viewport = f->ScrollBox1->viewport();
    const QPoint pixel = zoom->ImagePixel(f->Image1->mapFrom(viewport, QPointF(client)));
    // Adds the key offset, converts to widget coordinates, then removes the offset again in client
    // coordinates, because the overlay itself draws at that offset from the point it is given.
    const QPointF key = zoom->ToWidget(QPointF(pixel + QPoint(KeyOffsetX, KeyOffsetY)));
    return f->Image1->mapTo(viewport, key.toPoint()) - QPoint(KeyOffsetX, KeyOffsetY);
}

} // namespace

void TPlacingTool::MouseMoved(QMouseEvent* event) {
    MousePos = F->Tools->ClientPos(event);
    const QPoint at = OverlayPoint(F, MousePos);
    // The box's origin is snapped, but its width and height are raw client differences between the
    // press and the current pointer.
    if (BoxInProgress) {
        BoxEnd = MousePos;
        const QPoint start = OverlayPoint(F, BoxStart);
        F->MouseCoordsWindow->Render(start.x(), start.y(), BoxEnd.x() - BoxStart.x(),
                                     BoxEnd.y() - BoxStart.y(), F->CurrentText);
    } else {
        F->MouseCoordsWindow->Render(at.x(), at.y(), -1, -1, F->CurrentText);
    }
    F->Tools->ShowCoordinates(MousePos);
}

void TPlacingTool::MousePressed(QMouseEvent* event) {
    // The image pixel pressed: the same line is stored at every zoom.
    FixMousePos = F->Image1->Zoom()->ImagePixel(event->position());
    // Records a Ctrl + right press; the release uses it only if that press also started a box.
    SnapPress = event->button() == Qt::RightButton && (event->modifiers() & Qt::ControlModifier);
    if (event->button() == Qt::RightButton) {
        BoxStart = F->Tools->ClientPos(event);
        // BoxEnd takes the last moved position, not this press, until the next move updates it.
        BoxEnd = MousePos;
        BoxInProgress = true;
    } else {
        BoxInProgress = false;
    }
}

void TPlacingTool::MouseReleased(QMouseEvent* event) {
    // With no key chosen a release places nothing; selection is the other tool's job.
    if (F->CurrentText.isEmpty())
        return;
    // Both coordinates are taken from the pixel pressed, not the pixel released, so the key lands
    // where the gesture began.
    const int x = FixMousePos.x() + KeyOffsetX;
    const int y = FixMousePos.y() + KeyOffsetY;
    // The key's size follows FormFontSize as it is now.
    F->Image1->SetKeyFont(KeyFont(S.FormFontSize));
    const QString key = F->CurrentText;
    const bool box = BoxInProgress;
    // The key and gesture state are cleared before any placing, so the key is used up even if
    // placing is refused.
    F->CurrentText.clear();
    BoxInProgress = false;
    BoxEnd = QPoint(0, 0);
    SetPlacementPointer(false);
    F->MouseCoordsWindow->hide();

    // std::exchange resets SnapPress on every release; the snap only counts when the release ends
    // a right-button box.
    const bool snap = std::exchange(SnapPress, false) && box;
    // The printed-box placement gets the first chance; when it takes the key nothing else is
    // stored.
    if (F->PlaceInPrintedBox(key, FixMousePos, snap, event->button()))
        return;
    if (box) {
        const QPoint end = F->Image1->Zoom()->ImagePixel(event->position());
        // The size is measured from the key position, offset included: pressed at (100, 50) and
        // released at (160, 90) gives W = 60 - KeyOffsetX and H = 40 - KeyOffsetY.
        if (!F->Document->PlaceBox(key, x, y, end.x() - x, end.y() - y)) {
            DebugLog(QStringLiteral("ERROR: Invalid With or Height"), 3);
            CurrentPlatform().Beep(BeepError);
        }
    } else {
        F->Document->PlacePoint(key, x, y);
    }
}

// ---- Selecting -------------------------------------------------------------------

int TSelectingTool::NextRun() {
    // One counter shared by every instance; the first value handed out is 1, so 0 stays free to
    // mean "no run" in FNudgeRun.
    static int run = 0;
    return ++run;
}

void TSelectingTool::MousePressed(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return;
    TImageControl* image = F->Image1;
    const TZoomable* zoom = image->Zoom();
    const QPointF pos = event->position();
    FPressWidget = pos;
    FPressPixel = zoom->ImagePixel(pos);
    // A handle of the selected box takes priority over every other entry under the pointer.
    FHandle = BoxHandle::None;
    int index = image->SelectedIndex();
    if (index >= 0) {
        const std::optional<LayoutEntry>& e = F->Document->Entry(index);
        if (e && e->IsBox)
            FHandle = HandleAt(image->OutlineInView(*e), pos, TImageControl::HandleSize + 2);
    }
    if (FHandle == BoxHandle::None) {
        // Three screen pixels of slack at every zoom, for a one-pixel outline.
        index = EntryAt(
            *F->Document, zoom->ToImage(pos), 3 / zoom->Scale(),
            [image](const QString& key) { return image->KeyTextSize(key); }, image->Picture.size());
        image->SetSelectedLine(index >= 0 ? F->Document->LineId(index) : 0);
    }
    FDragging = index >= 0;
    FMoved = false;
    if (FDragging) {
        // Snapshots the entry and its line id; later moves are applied to this snapshot and find
        // the entry again by id, since row indices may shift.
        FStart = *F->Document->Entry(index);
        FLine = F->Document->LineId(index);
        FDragRun = NextRun();
    }
    // A press ends any nudge run, so arrows afterwards make a new step.
    EndRun();
}

void TSelectingTool::MouseMoved(QMouseEvent* event) {
    TImageControl* image = F->Image1;
    if (!FDragging) {
        // Over a handle, the pointer shows which way it resizes.
        Qt::CursorShape shape = Qt::ArrowCursor;
        const int index = image->SelectedIndex();
        const std::optional<LayoutEntry>& e = F->Document->Entry(index);
        // Handle pointers are shown only when no key is chosen, as only then do presses reach this
        // tool.
        if (e && e->IsBox && F->CurrentText.isEmpty()) {
            switch (HandleAt(image->OutlineInView(*e), event->position(),
                             TImageControl::HandleSize + 2)) {
            case BoxHandle::TopLeft:
            case BoxHandle::BottomRight:
                shape = Qt::SizeFDiagCursor;
                break;
            case BoxHandle::TopRight:
            case BoxHandle::BottomLeft:
                shape = Qt::SizeBDiagCursor;
                break;
            case BoxHandle::Top:
            case BoxHandle::Bottom:
                shape = Qt::SizeVerCursor;
                break;
            case BoxHandle::Left:
            case BoxHandle::Right:
                shape = Qt::SizeHorCursor;
                break;
            case BoxHandle::None:
                break;
            }
        }
        if (shape == Qt::ArrowCursor)
            image->unsetCursor();
        else
            image->setCursor(shape);
        return;
    }
    const QPointF pos = event->position();
    // Until the pointer has moved the platform drag distance, nothing is written, so a plain click
    // selects without changing the document.
    if (!FMoved && (pos - FPressWidget).manhattanLength() < QApplication::startDragDistance())
        return; // a click, not a drag
    FMoved = true;
    const int index = F->Document->IndexOfLine(FLine);
    // The line was removed while dragging; the drag stops instead of moving another row.
    if (index < 0) {
        FDragging = false;
        return;
    }
    // The offset is measured from the pressed pixel and applied to FStart, so each move restates
    // the whole drag and small steps do not add up.
    const QPoint d = image->Zoom()->ImagePixel(pos) - FPressPixel;
    if (FHandle != BoxHandle::None) {
        const LayoutEntry to = ResizedBox(FStart, FHandle, d);
        // Every change of one drag carries FDragRun, one run for the document.
        F->Document->SetEntryGeometry(index, to.X, to.Y, to.W, to.H, FDragRun);
    } else {
        F->Document->MoveEntry(index, FStart.X + d.x(), FStart.Y + d.y(), FDragRun);
    }
}

void TSelectingTool::MouseReleased(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        FDragging = false;
}

bool TSelectingTool::Nudge(int dx, int dy) {
    const int index = F->Image1->SelectedIndex();
    const std::optional<LayoutEntry>& e = F->Document->Entry(index);
    if (!e)
        return false;
    const quint64 line = F->Document->LineId(index);
    // A run continues only while the same line is nudged; changing the selection or EndRun starts
    // a new one.
    if (FNudgeRun == 0 || FNudgeLine != line) {
        FNudgeRun = NextRun();
        FNudgeLine = line;
    }
    // Nudges build on the current position, unlike drags, which build on the starting snapshot.
    F->Document->MoveEntry(index, e->X + dx, e->Y + dy, FNudgeRun);
    F->Tools->ScrollIntoView(index);
    return true;
}

bool TSelectingTool::KeyPressed(QKeyEvent* event) {
    // Shift makes each arrow press move 10 image pixels instead of 1.
    const int step = event->modifiers() & Qt::ShiftModifier ? 10 : 1;
    // Keypad arrows carry KeypadModifier, so it is allowed; any other modifier leaves the key to
    // others.
    if (event->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier))
        return false;
    switch (event->key()) {
    case Qt::Key_Left:
        return Nudge(-step, 0);
    case Qt::Key_Right:
        return Nudge(step, 0);
    case Qt::Key_Up:
        return Nudge(0, -step);
    case Qt::Key_Down:
        return Nudge(0, step);
    default:
        return false;
    }
}

bool TSelectingTool::DeleteSelected() {
    const int index = F->Image1->SelectedIndex();
    if (index < 0)
        return false;
    // Ends the nudge run so no later step joins one that spans the removal.
    EndRun();
    return F->Document->RemoveEntry(index);
}

// ---- Routing ---------------------------------------------------------------------

TPictureTools::TPictureTools(TMainForm* form, const Session& session)
    : QObject(form), Placing(form, session), Selecting(form), F(form) {}

TPictureTools::~TPictureTools() = default;

QPoint TPictureTools::ClientPos(const QMouseEvent* event) const {
    // Maps from the image widget into the scroll area's viewport, whose coordinates the overlay
    // uses.
    return F->Image1->mapTo(F->ScrollBox1->viewport(), event->position().toPoint());
}

bool TPictureTools::OverImage(const QMouseEvent* event) const {
    // Both tests are needed: the viewport test rejects the image parts that are scrolled out of
    // sight.
    return F->Image1->rect().contains(event->position().toPoint()) &&
           F->ScrollBox1->viewport()->rect().contains(ClientPos(event));
}

void TPictureTools::ShowCoordinates(QPoint client) {
    QPoint shown = client;
    const TZoomable* zoom = F->Image1->Zoom();
    // At scale one the client coordinates are shown as they are; zoomed, the image pixel under
    // them.
    if (!zoom->IsOne())
        shown = zoom->ImagePixel(F->Image1->mapFrom(F->ScrollBox1->viewport(), QPointF(client)));
    F->XEdit->setText(QString::number(shown.x()));
    F->YEdit->setText(QString::number(shown.y()));
    ShowPointer(client);
}

void TPictureTools::ShowPointer(QPoint client) {
    // Skips the mapping work while the list is hidden.
    if (!F->Placements->isVisible())
        return;
    const QPoint pixel = F->Image1->Zoom()->ImagePixel(
        F->Image1->mapFrom(F->ScrollBox1->viewport(), QPointF(client)));
    if (!F->Image1->Picture.rect().contains(pixel)) {
        // Off the picture the pointer line is cleared instead of showing pixels outside it.
        F->Placements->ShowPointer(std::nullopt, QString());
        return;
    }
    // What a click there would store: the key offset, and never a 0.
    const QString line =
        F->CurrentText.isEmpty()
            ? QString()
            : FormatPointEntry(F->CurrentText,
                               LayoutDocument::StoredCoordinate(pixel.x() + KeyOffsetX),
                               LayoutDocument::StoredCoordinate(pixel.y() + KeyOffsetY));
    F->Placements->ShowPointer(pixel, line);
}

void TPictureTools::Enter() {
    // FPointerOverImage makes each entry and exit reach the placing tool once, however many moves
    // repeat them.
    if (FPointerOverImage)
        return;
    FPointerOverImage = true;
    Placing.MouseEntered();
}

void TPictureTools::Leave() {
    if (!FPointerOverImage)
        return;
    FPointerOverImage = false;
    Placing.MouseLeft();
}

void TPictureTools::Press(QMouseEvent* event) {
    const bool pan =
        event->button() == Qt::MiddleButton || (event->button() == Qt::LeftButton && FSpaceHeld);
    if (pan) {
        FPanPressed = true;
        FPanning = false;
        // Global coordinates, because scrolling moves the image under the pointer and widget
        // positions would shift with it.
        FPanFrom = event->globalPosition().toPoint();
        if (FSpaceHeld)
            return; // Space + drag only pans
    }
    if (event->button() == Qt::LeftButton)
        FLeftCapture = true;
    Enter();
    Placing.MousePressed(event);
    // The selection gesture is chosen at press time and holds until the left release, even if a
    // key is chosen meanwhile.
    FSelecting = event->button() == Qt::LeftButton && F->CurrentText.isEmpty();
    if (FSelecting)
        Selecting.MousePressed(event);
}

void TPictureTools::Move(QMouseEvent* event) {
    if (FPanPressed) {
        const QPoint at = event->globalPosition().toPoint();
        // Below the drag distance a pan press is still a click, and the code below treats it like
        // any other move.
        if (!FPanning && (at - FPanFrom).manhattanLength() >= QApplication::startDragDistance())
            FPanning = true;
        if (FPanning) {
            // FPanFrom is moved to each new position, so each delta is incremental; scroll bars
            // move opposite to it so the content follows the pointer.
            const QPoint d = at - FPanFrom;
            FPanFrom = at;
            QScrollBar* h = F->ScrollBox1->horizontalScrollBar();
            QScrollBar* v = F->ScrollBox1->verticalScrollBar();
            h->setValue(h->value() - d.x());
            v->setValue(v->value() - d.y());
            return;
        }
    }
    if (FSelecting) {
        Selecting.MouseMoved(event);
        ShowCoordinates(ClientPos(event));
        return;
    }
    if (F->CurrentText.isEmpty())
        Selecting.MouseMoved(event); // the pointer's shape over handles
    // Qt keeps sending moves to the image while any button is held; only the
    // left button's capture lets them count away from the image.
    const bool over = OverImage(event);
    if (over)
        Enter();
    else
        Leave();
    // Moves beside the image still update the coordinate boxes, but not the overlay.
    if (over || FLeftCapture)
        Placing.MouseMoved(event);
    else if (F->ScrollBox1->viewport()->rect().contains(ClientPos(event)))
        ShowCoordinates(ClientPos(event)); // over the area beside the image
}

void TPictureTools::Release(QMouseEvent* event) {
    if (FPanPressed && (event->button() == Qt::MiddleButton || event->button() == Qt::LeftButton)) {
        FPanPressed = false;
        const bool panned = FPanning;
        FPanning = false;
        // A pan places nothing; a middle click that did not move still does.
        if (panned || FSpaceHeld)
            return;
    }
    if (FSelecting && event->button() == Qt::LeftButton) {
        FSelecting = false;
        FLeftCapture = false;
        Selecting.MouseReleased(event);
        // Leave was held back during the drag; it happens now if the pointer ended off the image.
        if (!OverImage(event))
            Leave();
        return;
    }
    const bool captured = event->button() == Qt::LeftButton && FLeftCapture;
    if (event->button() == Qt::LeftButton)
        FLeftCapture = false;
    const bool over = OverImage(event);
    // A captured left release counts anywhere; any other release only over the image.
    if (captured || over)
        Placing.MouseReleased(event);
    if (!over)
        Leave();
}

void TPictureTools::KeyDown(QKeyEvent* event) {
    // Auto-repeats are ignored so holding Space sets and clears the flag once each.
    if (event->key() == Qt::Key_Space && !event->isAutoRepeat()) {
        FSpaceHeld = true;
        event->accept();
        return;
    }
    // The event is accepted only when an arrow nudged something, so other keys go on to other
    // handlers.
    if (Selecting.KeyPressed(event))
        event->accept();
}

void TPictureTools::KeyUp(QKeyEvent* event) {
    if (event->key() == Qt::Key_Space && !event->isAutoRepeat()) {
        FSpaceHeld = false;
        event->accept();
    }
}

void TPictureTools::Wheel(QWheelEvent* event) {
    if (!(event->modifiers() & Qt::ControlModifier))
        return; // the scroll area scrolls
    event->accept();
    // A standard wheel notch is 120 units; smaller partial deltas give 0 steps and are dropped.
    const int steps = event->angleDelta().y() / 120;
    if (steps == 0)
        return;
    // A separate TZoomable works out the target scale without touching the image's own zoom, which
    // ZoomAbout sets.
    TZoomable probe;
    probe.SetScale(F->Image1->Zoom()->Scale());
    // One ZoomIn or ZoomOut per notch: a delta of -240 gives two ZoomOut calls.
    for (int i = 0; i < std::abs(steps); ++i)
        steps > 0 ? probe.ZoomIn() : probe.ZoomOut();
    const QPoint client = F->Image1->mapTo(F->ScrollBox1->viewport(), event->position().toPoint());
    ZoomAbout(probe.Scale(), client);
}

void TPictureTools::ZoomAbout(double scale, QPoint client) {
    TZoomable* zoom = F->Image1->Zoom();
    QWidget* viewport = F->ScrollBox1->viewport();
    // The image point under client is taken before the scale changes.
    const QPointF image = zoom->ToImage(F->Image1->mapFrom(viewport, QPointF(client)));
    zoom->SetScale(scale);
    const QPointF widget = zoom->ToWidget(image);
    // If ToWidget puts that point at x 200 and client x is 50, the bar goes to 150, keeping it
    // under the pointer; QScrollBar clamps the value at the edges, where the point may shift.
    F->ScrollBox1->horizontalScrollBar()->setValue(int(std::lround(widget.x() - client.x())));
    F->ScrollBox1->verticalScrollBar()->setValue(int(std::lround(widget.y() - client.y())));
}

void TPictureTools::ZoomCentred(double scale) {
    ZoomAbout(scale, F->ScrollBox1->viewport()->rect().center());
}

void TPictureTools::FitPage() {
    // maximumViewportSize is the room the viewport would have without scroll bars.
    const QSize room = F->ScrollBox1->maximumViewportSize();
    F->Image1->Zoom()->SetScale(TZoomable::FitScale(F->Image1->Picture.size(), room));
    // At the fitting scale the whole form shows from its origin.
    F->ScrollBox1->horizontalScrollBar()->setValue(0);
    F->ScrollBox1->verticalScrollBar()->setValue(0);
}

void TPictureTools::ScrollIntoView(int index) {
    const std::optional<LayoutEntry>& e = F->Document->Entry(index);
    if (!e)
        return;
    TImageControl* image = F->Image1;
    // The key text rectangle, converted to widget coordinates, joined with a box's outline.
    QRect r = image->Zoom()->WidgetRect(QRectF(KeyTextRect(*e, image->KeyTextSize(e->Key))));
    if (e->IsBox)
        r |= image->OutlineInView(*e).toAlignedRect();
    // Clipped to the image widget; entirely outside it there is nothing to scroll to.
    r &= image->rect();
    if (r.isEmpty())
        return;
    // Half the size plus 20 as margins shows the whole rectangle with 20 pixels to spare around
    // it.
    F->ScrollBox1->ensureVisible(r.center().x(), r.center().y(), r.width() / 2 + 20,
                                 r.height() / 2 + 20);
}
