#pragma once

#include "core/pdf/PdfImport.h"

#include <QDialog>

#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

// "Import PDF": which page, at what resolution, in which colours, and the
// name of the form image it becomes. Accepted only with a usable name and a
// page that fits the image limit at the chosen resolution.
class TImportPdfForm : public QDialog {
    Q_OBJECT
public:
    // The document must outlive the dialog.
    TImportPdfForm(const PdfDocument& doc, const QString& pdfPath, QWidget* parent = nullptr);

    QSpinBox* PageSpin;
    QLabel* PreviewLabel;
    QComboBox* ResolutionCombo;
    QComboBox* ColoursCombo;
    QCheckBox* AllPagesCheck;
    QLineEdit* NameEdit;
    QLabel* SizeLabel;
    QPushButton* ImportBtn;
    QPushButton* CancelBtn;

    int Dpi() const;
    PdfColours Colours() const;
    // The pages to import with their image names (without ".png"), once
    // accepted.
    const std::vector<std::pair<int, QString>>& Images() const { return FImages; }

    void ImportBtnClick();

private:
    void PageChanged();
    void AllPagesChanged();
    void ShowSize();
    QString DefaultName() const;
    // The pages the choice covers.
    std::vector<int> ChosenPages() const;

    const PdfDocument& FDoc;
    QString FPdfPath;
    // The name last proposed: replaced on a page change unless the user has
    // typed over it.
    QString FProposedName;
    std::vector<std::pair<int, QString>> FImages;
};

// Asks once for the password of a locked document. False, after saying why
// when the password was wrong, when the document stays locked.
bool UnlockPdf(PdfDocument& doc, const QString& pdfPath);

// Renders and writes the images off the user-interface thread; a progress
// dialog with Cancel shows when the work takes over a second. Raises what
// ImportPdfPages raises (PdfCancelled when the user cancelled).
std::vector<PdfWrittenImage> RunPdfImport(QWidget* owner, const PdfDocument& doc,
                                          const std::vector<PdfPageJob>& jobs, int dpi,
                                          PdfColours colours);
