// The main window's test print: the preview of the current form.
#include "ui/editor/MainFormU.h"

#include "core/catalogue/Session.h"
#include "ui/editor/ImageControl.h"
#include "ui/print/PrintPreviewForm.h"

#include <QPointer>
#include <QUndoStack>

namespace {

// One preview for the run, made on first use and kept (hidden when closed),
// so that the sample texts' edits and the sample data last for the run.
QPointer<TPrintPreviewForm> ThePreview;

} // namespace

void TMainForm::PrintPreviewBtnClick() {
    auto current = [this] {
        PrintForm form;
        form.ImageFilename = ImageFilename;
        form.Picture = Image1->Picture;
        form.AliasName = AliasName;
        form.ConfigList = ConfigList();
        form.PascalList = PascalList;
        form.FormFontSize = FSession.FormFontSize;
        return form;
    };
    if (!ThePreview) {
        ThePreview = new TPrintPreviewForm(this);
        // While it shows, the preview follows the layout: a placement, an
        // undo or a reload shows on the page at once.
        auto follow = [this, current] {
            if (ThePreview && ThePreview->isVisible())
                ThePreview->SetForm(current());
        };
        connect(Document->UndoStack(), &QUndoStack::indexChanged, ThePreview, follow);
        connect(Document, &LayoutDocument::DocumentReset, ThePreview, follow);
    }
    ThePreview->SetForm(current());
    ThePreview->show();
    ThePreview->raise();
    ThePreview->activateWindow();
}
