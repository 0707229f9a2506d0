#pragma once

#include "core/editor/EntryGeometry.h"
#include "core/editor/LayoutFile.h"

#include <QObject>
#include <QPoint>
#include <QPointF>

class QKeyEvent;
class QMouseEvent;
class QWheelEvent;
class Session;
class TMainForm;

// What the picture does with the pointer and the keys is decided by tools,
// as in other layout editors: the picture hands its events to them, and each
// keeps the state of its own gesture.
class AbstractTool {
public:
    explicit AbstractTool(TMainForm* form) : F(form) {}
    virtual ~AbstractTool() = default;
    AbstractTool(const AbstractTool&) = delete;
    AbstractTool& operator=(const AbstractTool&) = delete;

    virtual void MousePressed(QMouseEvent* event) = 0;
    virtual void MouseMoved(QMouseEvent* event) = 0;
    virtual void MouseReleased(QMouseEvent* event) = 0;
    // True when the tool used the key.
    virtual bool KeyPressed(QKeyEvent*) { return false; }

protected:
    TMainForm* F;
};

// Placing the chosen key: a click writes it at the key offset from the
// pressed image pixel, a right-button drag gives it a box; the overlay
// previews it beside the pointer.
class TPlacingTool : public AbstractTool {
public:
    TPlacingTool(TMainForm* form, const Session& session);
    ~TPlacingTool() override;

    // The gesture's state. MousePos and BoxStart are in the image area's
    // client coordinates (the overlay's), FixMousePos in image pixels.
    QPoint MousePos;
    QPoint FixMousePos;
    QPoint BoxStart;
    QPoint BoxEnd;
    bool BoxInProgress = false;
    // The press was a Ctrl + right press: its release snaps to the printed
    // box around the pressed pixel.
    bool SnapPress = false;

    void MouseEntered();
    void MouseLeft();
    void MousePressed(QMouseEvent* event) override;
    void MouseMoved(QMouseEvent* event) override;
    void MouseReleased(QMouseEvent* event) override;
    // The application-wide four-way arrows while a key is over the image.
    void SetPlacementPointer(bool sizeAll);

private:
    const Session& S;
    bool FSizeAllPointer = false;
};

// With no key chosen: a click selects the placement under it (its key's
// text, a box's outline or inside), a drag moves it, a drag on a selected
// box's handle resizes it, the arrows nudge it. Every change is a step of
// the document; one drag, or one run of arrow presses, is one step.
class TSelectingTool : public AbstractTool {
public:
    explicit TSelectingTool(TMainForm* form) : AbstractTool(form) {}

    void MousePressed(QMouseEvent* event) override;
    void MouseMoved(QMouseEvent* event) override;
    void MouseReleased(QMouseEvent* event) override;
    bool KeyPressed(QKeyEvent* event) override;
    // Moves the selection by (dx, dy) image pixels; a run of these on one
    // placement is one undo step. False when nothing is selected.
    bool Nudge(int dx, int dy);
    // Removes the selected placement. False when nothing is selected.
    bool DeleteSelected();
    // A new run of nudges begins (another placement, another gesture).
    void EndRun() { FNudgeRun = 0; }
    bool Dragging() const { return FDragging; }

private:
    static int NextRun();
    bool FDragging = false;
    bool FMoved = false;
    BoxHandle FHandle = BoxHandle::None;
    QPointF FPressWidget;
    QPoint FPressPixel;
    LayoutEntry FStart;
    quint64 FLine = 0;
    int FDragRun = 0;
    int FNudgeRun = 0;
    quint64 FNudgeLine = 0;
};

// Hands the picture's events to the tools: the placing tool sees every
// pointer event as the described gesture needs them (only a left press
// captures the pointer; otherwise moves and the release count only over the
// image), the selecting tool takes left-button gestures while no key is
// chosen. Panning (middle-button drag, or Space held with a left drag) and
// Ctrl + wheel zoom are handled here.
class TPictureTools : public QObject {
    Q_OBJECT
public:
    TPictureTools(TMainForm* form, const Session& session);
    ~TPictureTools() override;

    TPlacingTool Placing;
    TSelectingTool Selecting;

    void Enter();
    void Leave();
    void Press(QMouseEvent* event);
    void Move(QMouseEvent* event);
    void Release(QMouseEvent* event);
    void KeyDown(QKeyEvent* event);
    void KeyUp(QKeyEvent* event);
    void Wheel(QWheelEvent* event);

    // Pointer in the image area's client coordinates, and whether it is
    // over the visible part of the image.
    QPoint ClientPos(const QMouseEvent* event) const;
    bool OverImage(const QMouseEvent* event) const;
    // Shows where the pointer is in the X and Y boxes: at 100 % the image
    // area's client coordinates, zoomed the image pixel under it.
    void ShowCoordinates(QPoint client);

    // Zooms to scale keeping the image point under client (image area
    // coordinates) where it is.
    void ZoomAbout(double scale, QPoint client);
    // Zooms about the middle of the image area.
    void ZoomCentred(double scale);
    // Shows the whole form.
    void FitPage();
    // Scrolls the placement of row index into view.
    void ScrollIntoView(int index);

private:
    // The placements list's pointer line: the image pixel under client and,
    // with a key chosen, the line a click there would store.
    void ShowPointer(QPoint client);

    TMainForm* F;
    bool FLeftCapture = false;
    bool FPointerOverImage = false;
    bool FSpaceHeld = false;
    bool FPanning = false;
    bool FPanPressed = false;
    bool FSelecting = false;
    QPoint FPanFrom;
};
