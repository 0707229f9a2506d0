#include "ui/editor/EditorShortcuts.h"

#include "core/localisation/Translate.h"
#include "core/support/GeneralError.h"
#include "ui/editor/CheckListBox.h"
#include "ui/editor/ImageControl.h"
#include "ui/editor/MainFormU.h"
#include "ui/editor/PictureTools.h"
#include "ui/editor/Zoomable.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

#include <functional>

namespace {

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

} // namespace

void AddEditorShortcuts(TMainForm* f) {
    const auto ctrl = [](Qt::Key k) { return QKeySequence(Qt::CTRL | k); };
    AddAction(f, "LoadAction", {ctrl(Qt::Key_O)}, [f] { f->LoadBtn->click(); });
    AddAction(f, "SaveAction", {ctrl(Qt::Key_S)}, [f] {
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
    AddAction(f, "EscapeAction", {QKeySequence(Qt::Key_Escape)}, [f] { f->EscapePressed(); });
    AddAction(f, "DeleteAction", {QKeySequence(Qt::Key_Delete)},
              [f] { f->Tools->Selecting.DeleteSelected(); });

    // Enter in the filter box chooses the first key listed.
    QObject::connect(f->FilterEdit, &QLineEdit::returnPressed, f, Guarded([f] {
                         if (f->CheckListBox1->count() == 0)
                             return;
                         f->CheckListBox1->SetItemIndex(0);
                         f->CheckListBox1->setFocus(Qt::OtherFocusReason);
                     }));
    f->ZoomBox->setToolTip(QStringLiteral(
        N_("Zoom: Ctrl++ and Ctrl+- in steps, Ctrl+0 100 %, Ctrl+9 the whole page, Ctrl + wheel")));
}

void AddShortcutsToToolTips(TMainForm* f) {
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
        if (!tip.endsWith(suffix))
            t.widget->setToolTip(tip + suffix);
    }
}
