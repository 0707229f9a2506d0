#pragma once

#include "core/print/PrintPage.h"
#include "core/print/SampleTexts.h"

#include <QDialog>
#include <QFutureWatcher>
#include <QImage>
#include <QString>
#include <QStringList>

#include <atomic>
#include <memory>

class QCheckBox;
class QDoubleSpinBox;
class QLabel;
class QListWidget;
class QPushButton;
class QTableWidget;
class QToolButton;

// What the preview is opened with: the form as the main window has it.
struct PrintForm {
    QString ImageFilename; // for the resolution the PNG stores
    QImage Picture;        // the form image, as the editor shows it
    QString AliasName;
    QStringList ConfigList;
    QStringList PascalList;
    int FormFontSize = 12;
};

// The page, scaled to fit, with the offset shown as a shift on the paper.
class TPrintPageView : public QWidget {
    Q_OBJECT
public:
    explicit TPrintPageView(QWidget* parent = nullptr);
    void SetPage(const PrintPage* page);
    // The paper's rectangle in the view and the scale (view pixels per mm).
    QRectF PaperRect() const;
    double PixelsPerMm() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const PrintPage* FPage = nullptr;
    // The form image at the size last painted, so a repaint does not scale
    // a scan of tens of megabytes again.
    QImage FScaled;
    qint64 FScaledKey = 0;
    QSize FScaledSize;
};

// Result of reading a CSV off the user-interface thread.
struct SampleLoad {
    QString Path;
    SampleTable Table;
    QString Error;
};

// The test print's preview window "Print Preview - {AliasName}": the page,
// the sample texts (editable per key), sample data from a CSV file stepped
// through row by row, "Data only", "Outline boxes", the offset, and the two
// ways out: Print... and Export PDF... Not modal: the user may go on
// editing the layout and open the preview again.
class TPrintPreviewForm : public QDialog {
    Q_OBJECT
public:
    explicit TPrintPreviewForm(QWidget* parent = nullptr);
    ~TPrintPreviewForm() override;

    // Shows a form; the sample texts' edits and the loaded sample data stay.
    void SetForm(const PrintForm& form);

    TPrintPageView* PageView;
    QLabel* PageSizeLabel;
    QCheckBox* DataOnlyCheck;
    QCheckBox* OutlineBoxesCheck;
    QDoubleSpinBox* OffsetXEdit;
    QDoubleSpinBox* OffsetYEdit;
    QTableWidget* SampleGrid;
    QPushButton* LoadSampleBtn;
    QToolButton* PrevRowBtn;
    QToolButton* NextRowBtn;
    QLabel* RowLabel;
    QLabel* MessageLabel;
    QListWidget* ProblemsList;
    QPushButton* PrintBtn;
    QPushButton* ExportPdfBtn;
    QPushButton* CloseBtn;

    const PrintPage& Page() const { return FPage; }
    const SampleTexts& Samples() const { return FSamples; }
    QStringList Keys() const { return FKeys; }

    // The buttons' work.
    void LoadSampleDataClick();
    // Reads path off the user-interface thread; the result arrives later
    // (SampleDataDone). The texts stay as they are until it has.
    void LoadSampleData(const QString& path);
    bool LoadingSampleData() const;
    void ShowRow(qsizetype row);
    void PrintClick();
    void ExportPdfClick();
    // Writes the PDF; false (after the error box) when it could not be.
    bool ExportPdf(const QString& path);

signals:
    void SampleDataDone();

private:
    void BuildControls();
    void Rebuild();        // the page and the lists from the texts and settings
    void FillSampleGrid(); // the table from the texts
    void FinishLoad();
    void ShowMessage(const QString& text, bool error);

    PrintForm FForm;
    PrintPage FPage;
    SampleTexts FSamples;
    QList<LayoutEntry> FEntries;
    QStringList FKeys; // the layout's keys, each once, in file order
    bool FFilling = false;
    QString FSampleFile;

    QFutureWatcher<SampleLoad> FLoadWatcher;
    std::shared_ptr<std::atomic_bool> FCancelLoad;
};
