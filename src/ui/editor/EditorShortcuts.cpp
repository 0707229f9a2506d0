/*
 * Gives the editor's main form its keyboard shortcuts. Each shortcut is a QAction added to the
 * form, and its handler is wrapped by Guarded. An event filter on the filter box and the zoom box
 * lets Ctrl+Z and the redo keys reach the window's actions when the box has nothing of its own to
 * undo or redo. AddShortcutsToToolTips appends the key names to the tooltips, and calling it more
 * than once adds them only once.
 */
#include "ui/editor/EditorShortcuts.h"

#include "core/localisation/Translate.h"
#include "core/support/GeneralError.h"
#include "ui/editor/CheckListBox.h"
#include "ui/editor/ImageControl.h"
#include "ui/editor/MainFormU.h"
#include "ui/editor/PictureTools.h"
#include "ui/editor/PlacementsPanel.h"
#include "ui/editor/Zoomable.h"

#include <QAction>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

#include <functional>

namespace {

// The action is parented to and added on the form, so its shortcuts work in that window. The
// action is returned so that the undo and redo actions can be kept on the form.
QAction* AddAction(TMainForm* form, const char* name, const QList<QKeySequence>& keys,
                   std::function<void()> handler) {
    auto* a = new QAction(form);
    a->setObjectName(QString::fromLatin1(name));
    a->setShortcuts(keys);
    form->addAction(a);
    QObject::connect(a, &QAction::triggered, form,
                     Guarded([handler = std::move(handler)](bool) { handler(); }));
    return a;
}

// A text box takes Ctrl+Z and Ctrl+Shift+Z as its own undo and redo even
// when it has nothing to take back, so a click that merely left the focus
// there would swallow the window's keys: they pass to the window unless the
// box has typing to undo or redo.
class TextBoxUndoKeys : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override {
        // A ShortcutOverride that a widget accepts keeps the key for that widget; ignoring it and
        // returning true lets the window's shortcut fire instead.
        if (event->type() != QEvent::ShortcutOverride)
            return false;
        // An editable combo box hands its keys to its line edit directly.
        QLineEdit* edit = qobject_cast<QLineEdit*>(watched);
        if (auto* combo = qobject_cast<QComboBox*>(watched))
            edit = combo->lineEdit();
        auto* key = static_cast<QKeyEvent*>(event);
        if (!edit || edit->isReadOnly())
            return false;
        // For example, Ctrl+Z in a box with nothing typed gives undo true, so the key goes to the
        // window's UndoAction.
        const bool undo = key->matches(QKeySequence::Undo) && !edit->isUndoAvailable();
        const bool redo = key->matches(QKeySequence::Redo) && !edit->isRedoAvailable();
        if (!undo && !redo)
            return false;
        event->ignore();
        return true;
    }
};

} // namespace

void AddEditorShortcuts(TMainForm* f) {
    const auto ctrl = [](Qt::Key k) { return QKeySequence(Qt::CTRL | k); };
    AddAction(f, "LoadAction", {ctrl(Qt::Key_O)}, [f] { f->LoadBtn->click(); });
    AddAction(f, "SaveAction", {ctrl(Qt::Key_S)}, [f] {
        // Ctrl+S does nothing while the Save button is disabled.
        if (f->SaveBtn->isEnabled())
            f->SaveBtnClick();
    });
    f->UndoAction = AddAction(f, "UndoAction", {ctrl(Qt::Key_Z)}, [f] { f->UndoBtnClick(); });
    f->RedoAction = AddAction(f, "RedoAction",
                              {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), ctrl(Qt::Key_Y)},
                              [f] { f->RedoBtnClick(); });
    AddAction(f, "HelpAction", {QKeySequence(Qt::Key_F1)}, [f] { f->ToolButton5Click(); });
    AddAction(f, "FindAction", {ctrl(Qt::Key_F)}, [f] {
        f->FilterEdit->setFocus(Qt::ShortcutFocusReason);
        f->FilterEdit->selectAll();
    });
    AddAction(f, "ZoomInAction", {ctrl(Qt::Key_Plus), ctrl(Qt::Key_Equal)}, [f] {
        // A separate TZoomable works out the next zoom step from the current scale without
        // touching the image; ZoomCentred then applies that scale.
        TZoomable probe;
        probe.SetScale(f->Image1->Zoom()->Scale());
        probe.ZoomIn();
        f->Tools->ZoomCentred(probe.Scale());
    });
    AddAction(f, "ZoomOutAction", {ctrl(Qt::Key_Minus)}, [f] {
        TZoomable probe;
        probe.SetScale(f->Image1->Zoom()->Scale());
        probe.ZoomOut();
        f->Tools->ZoomCentred(probe.Scale());
    });
    AddAction(f, "ZoomResetAction", {ctrl(Qt::Key_0)}, [f] { f->Tools->ZoomCentred(1.0); });
    AddAction(f, "FitPageAction", {ctrl(Qt::Key_9)}, [f] { f->Tools->FitPage(); });
    AddAction(f, "PlacementsAction", {ctrl(Qt::Key_L)},
              [f] { f->ShowPlacements(!f->Placements->isVisible()); });
    AddAction(f, "EscapeAction", {QKeySequence(Qt::Key_Escape)}, [f] { f->EscapePressed(); });
    AddAction(f, "DeleteAction", {QKeySequence(Qt::Key_Delete)},
              [f] { f->Tools->Selecting.DeleteSelected(); });

    // One filter object, owned by the form, serves both boxes.
    auto* undoKeys = new TextBoxUndoKeys(f);
    f->FilterEdit->installEventFilter(undoKeys);
    f->ZoomBox->installEventFilter(undoKeys);

    // Enter in the filter box chooses the first key listed.
    QObject::connect(f->FilterEdit, &QLineEdit::returnPressed, f, Guarded([f] {
                         // Enter in an empty list does nothing; otherwise focus moves to the list.
                         if (f->CheckListBox1->count() == 0)
                             return;
                         f->CheckListBox1->SetItemIndex(0);
                         f->CheckListBox1->setFocus(Qt::OtherFocusReason);
                     }));
    f->ZoomBox->setToolTip(QStringLiteral(
        N_("Zoom: Ctrl++ and Ctrl+- in steps, Ctrl+0 100 %, Ctrl+9 the whole page, Ctrl + wheel")));
}

void AddShortcutsToToolTips(TMainForm* f) {
    // Each widget is paired with the key text shown for its shortcuts.
    const struct {
        QWidget* widget;
        const char* keys;
    } tips[] = {
        {f->LoadBtn, "Ctrl+O"}, {f->SaveBtn, "Ctrl+S"}, {f->RedoBtn, "Ctrl+Shift+Z, Ctrl+Y"},
        {f->ToolButton5, "F1"}, {f->Panel4, "Ctrl+F"},  {f->FilterEdit, "Ctrl+F"},
    };
    for (const auto& t : tips) {
        const QString suffix = QStringLiteral(" (%1)").arg(QLatin1String(t.keys));
        const QString tip = t.widget->toolTip();
        // The suffix check keeps repeated calls from adding it twice: "Save" becomes "Save
        // (Ctrl+S)" once and then stays that way.
        if (!tip.endsWith(suffix))
            t.widget->setToolTip(tip + suffix);
    }
}
