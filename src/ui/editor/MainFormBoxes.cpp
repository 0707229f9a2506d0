// The main window and the boxes printed on the form: "Find Boxes" outlines
// them, a click in one fits the chosen key to it, and Ctrl + right click
// snaps the key to the box around the click.
#include "ui/editor/MainFormU.h"

#include "core/analysis/BoxFinder.h"
#include "core/catalogue/Session.h"
#include "core/editor/EntryDrawing.h"
#include "core/editor/OverlayGeometry.h"
#include "core/localisation/Translate.h"
#include "core/platform/Platform.h"
#include "core/support/DebugLog.h"
#include "core/support/GeneralError.h"
#include "ui/editor/FormBoxSearch.h"
#include "ui/editor/ImageControl.h"

#include <QAction>
#include <QDateTime>
#include <QFileInfo>
#include <QFontMetrics>
#include <QToolButton>

void TMainForm::BuildFindBoxes() {
    BoxSearch = new FormBoxSearch(this);
    FindBoxesBtn->setCheckable(true);
    FindBoxesAction = new QAction(this);
    FindBoxesAction->setObjectName(QStringLiteral("FindBoxesAction"));
    FindBoxesAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_B));
    addAction(FindBoxesAction);
    connect(FindBoxesAction, &QAction::triggered, FindBoxesBtn, &QToolButton::toggle);
    connect(FindBoxesBtn, &QToolButton::toggled, this,
            Guarded([this](bool) { FindBoxesBtnClick(); }));
    connect(BoxSearch, &FormBoxSearch::Found, this, [this] { ShowBoxOutlines(); });
}

void TMainForm::FindBoxesBtnClick() {
    ShowBoxOutlines();
}

void TMainForm::StartFindingBoxes() {
    // The old form's outlines go with it; the new ones appear when found
    // (at once for the same pixels reloaded).
    const QFileInfo file(ImageFilename);
    BoxSearch->Start(Image1->Picture, QStringLiteral("%1|%2|%3")
                                          .arg(file.absoluteFilePath())
                                          .arg(file.size())
                                          .arg(file.lastModified().toMSecsSinceEpoch()));
    ShowBoxOutlines();
}

void TMainForm::ShowBoxOutlines() {
    Image1->SetBoxOutlines(FindBoxesBtn->isChecked() && BoxSearch->Ready() ? BoxSearch->Boxes()
                                                                           : QVector<QRect>());
}

bool TMainForm::PlaceInPrintedBox(const QString& key, QPoint pressed, bool snap,
                                  Qt::MouseButton button) {
    const bool click = button == Qt::LeftButton && FindBoxesBtn->isChecked();
    if (!snap && !click)
        return false;
    QRect printed;
    if (snap)
        printed = BoxSearch->BoxAt(Image1->Picture, pressed);
    else if (BoxSearch->Ready()) // only the outlined boxes take a click
        printed = InnermostBoxAt(BoxSearch->Boxes(), pressed);
    if (printed.isEmpty()) {
        if (click)
            return false; // a point, as any click places it
        // No box around the click: the point the click would have placed.
        DebugLog(QStringLiteral("ERROR: No printed box around the click"), 3);
        CurrentPlatform().Beep(BeepError);
        Document->PlacePoint(key, pressed.x() + KeyOffsetX, pressed.y() + KeyOffsetY);
        return true;
    }
    const QFontMetrics metrics(KeyFont(FSession.FormFontSize));
    const FittedEntry e =
        EntryFittingBox(printed, QSize(metrics.horizontalAdvance(key), metrics.height()));
    if (e.IsBox)
        Document->PlaceBox(key, e.X, e.Y, e.W, e.H);
    else
        Document->PlacePoint(key, e.X, e.Y);
    return true;
}
