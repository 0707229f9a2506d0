// The main window's test print: the preview of the current form.
#include "ui/editor/MainFormU.h"

#include "core/catalogue/Session.h"
#include "ui/editor/ImageControl.h"
#include "ui/print/PrintPreviewForm.h"

#include <QPointer>

namespace {

// One preview for the run, made on first use and kept (hidden when closed),
// so that the sample texts' edits and the sample data last for the run.
QPointer<TPrintPreviewForm> ThePreview;

} // namespace

void TMainForm::PrintPreviewBtnClick() {
    if (!ThePreview) {
        ThePreview = new TPrintPreviewForm(this);
        ThePreview->setAttribute(Qt::WA_DeleteOnClose, false);
    }
    PrintForm form;
    form.ImageFilename = ImageFilename;
    form.Picture = Image1->Picture;
    form.AliasName = AliasName;
    form.ConfigList = ConfigList();
    form.PascalList = PascalList;
    form.FormFontSize = FSession.FormFontSize;
    ThePreview->SetForm(form);
    ThePreview->show();
    ThePreview->raise();
    ThePreview->activateWindow();
}
