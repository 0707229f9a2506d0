// The main window's "Import PDF": a page of a PDF file becomes a form image in
// the current country's folder, then loads as "Load Image" would load it.
#include "ui/editor/MainFormU.h"

#include "core/catalogue/Session.h"
#include "core/editor/FormImage.h"
#include "core/localisation/Translate.h"
#include "core/pdf/PdfImport.h"
#include "core/platform/Platform.h"
#include "core/support/DebugLog.h"
#include "ui/pdf/ImportPdfU.h"

#include <QFileInfo>
#include <QLineEdit>

void TMainForm::ImportPdfBtnClick() {
    // The folder is both where the file dialog opens and where the PNG files are written, so
    // imported pages land beside the forms that "Load Image" offers.
    const QString folder = FSession.CountryFolder();
    const QString pdfPath = CurrentPlatform().OpenPdfFile(
        folder, QStringLiteral(N_("PDF files (*.pdf)")), _("Import PDF"));
    // An empty path means the user cancelled the file dialog, and nothing has changed yet.
    if (pdfPath.isEmpty())
        return;
    std::unique_ptr<PdfDocument> doc;
    try {
        doc = PdfDocument::OpenFile(pdfPath);
        // If UnlockPdf returns false for a locked document, the import ends here with no message
        // from this method.
        if (doc->IsLocked() && !UnlockPdf(*doc, pdfPath))
            return;
    } catch (const std::exception& e) {
        DebugLog(QStringLiteral("ImportPdf: ") + pdfPath + QStringLiteral(": ") +
                     ExceptionMessage(e),
                 0);
        PlainBox(QStringLiteral(N_("Error reading PDF file: ")) + ExceptionMessage(e));
        return;
    }

    // The dialog works on the open document by reference, so doc stays alive until the writing
    // below has finished.
    TImportPdfForm dialog(*doc, pdfPath, this);
    if (dialog.exec() != QDialog::Accepted || dialog.Images().empty())
        return;

    std::vector<PdfPageJob> jobs;
    QStringList existing;
    for (const auto& [page, name] : dialog.Images()) {
        // Each chosen name becomes a PNG path in the country folder; for example, the name
        // "Invoice" becomes folder + "Invoice.png".
        const QString path = folder + name + QStringLiteral(".png");
        jobs.push_back({page, path});
        if (QFileInfo::exists(path))
            existing << name + QStringLiteral(".png");
    }
    // One question covers every clash at once, with the names joined by commas, for example
    // "A.png, B.png".
    if (!existing.isEmpty()) {
        // Replacing a form image can lose work: No unless the user says Yes.
        CurrentPlatform().Beep(BeepQuestion);
        if (!ConfirmBox(QStringLiteral(N_("The form image already exists: ")) +
                            existing.join(QStringLiteral(", ")) + QStringLiteral("\r\n") +
                            QStringLiteral(N_("Do you want to replace it?")),
                        BtnNo))
            return;
    }

    std::vector<PdfWrittenImage> written;
    try {
        // The cancel and write-failure exceptions are caught ahead of the std::exception handler,
        // so each gets its own handling.
        written = RunPdfImport(this, *doc, jobs, dialog.Dpi(), dialog.Colours());
    } catch (const PdfCancelled&) {
        DebugLog(QStringLiteral("ImportPdf: cancelled, nothing written"), 3);
        return;
    } catch (const PdfWriteFailed& e) {
        DebugLog(QStringLiteral("ImportPdf: ") + e.Message(), 0);
        PlainBox(QStringLiteral(N_("Error writing PNG file: ")) + e.Message());
        return;
    } catch (const std::exception& e) {
        DebugLog(QStringLiteral("ImportPdf: ") + pdfPath + QStringLiteral(": ") +
                     ExceptionMessage(e),
                 0);
        PlainBox(QStringLiteral(N_("Error reading PDF file: ")) + ExceptionMessage(e));
        return;
    }
    for (const PdfWrittenImage& image : written)
        DebugLog(QStringLiteral("ImportPdf: %1, page %2, %3 x %4 pixels, %5 DPI")
                     .arg(image.Path)
                     .arg(image.Page)
                     .arg(image.Size.width())
                     .arg(image.Size.height())
                     .arg(image.Dpi),
                 3);
    // An empty result leaves the current form loaded as it was.
    if (written.empty())
        return;

    // From here the road of "Load Image": the filter emptied, the name, the
    // load with the close question first.
    const QString chosen = written.front().Path;
    FilterEdit->clear();
    const QString alias = AliasNameOf(chosen);
    DebugLog(QStringLiteral("ConfigName=") + alias, 3);
    // Passing true makes LoadFilesFrom offer to save the current form's unsaved changes before it
    // replaces the form.
    LoadFilesFrom(chosen, alias, true);
}
