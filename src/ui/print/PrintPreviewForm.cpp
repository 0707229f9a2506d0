/*
 * Implements the print preview dialog and the widget that draws its page. SetForm copies the form
 * in, derives the drawable entries and their distinct keys, fills the sample table and calls
 * Rebuild. Rebuild turns the sample texts and the control settings into the member FPage and
 * refreshes the notes list; the page view keeps a pointer to that same FPage and repaints from it.
 * Table edits, row stepping and loaded CSV data all change FSamples and then go through
 * FillSampleGrid and Rebuild. CSV files are read on a QtConcurrent worker with a shared cancel
 * flag, FinishLoad applies the result on the form's thread, and printing and PDF export both draw
 * FPage at its own millimetre size.
 */
#include "ui/print/PrintPreviewForm.h"

#include "core/localisation/Translate.h"
#include "core/platform/Platform.h"
#include "core/print/PageResolution.h"
#include "core/support/DebugLog.h"
#include "core/support/Exception.h"
#include "core/support/GeneralError.h"

#include <QCheckBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

namespace {

// Room round the paper in the view.
constexpr int PaperMargin = 12;

} // namespace

// ---------------------------------------------------------------------------

TPrintPageView::TPrintPageView(QWidget* parent) : QWidget(parent) {
    setMinimumSize(240, 240);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

// The page is not copied: it is read at every paint, so later changes to it show at the next
// update.
void TPrintPageView::SetPage(const PrintPage* page) {
    FPage = page;
    update();
}

// Fits the whole page into the widget less PaperMargin on each side and takes the smaller of the
// two axis scales, so neither side overflows. For example, a 210 x 297 mm page in a 500 x 700 view
// gives 476/210 ≈ 2.27 and 676/297 ≈ 2.28, so 2.27 px/mm. With no page or no image it returns 0,
// which PaperRect and paintEvent take as nothing to draw.
double TPrintPageView::PixelsPerMm() const {
    if (!FPage || FPage->Image.isNull())
        return 0;
    const QSizeF mm = FPage->SizeMm();
    // At least 1, so a widget smaller than its margins still gives a positive scale.
    const double w = std::max(1, width() - 2 * PaperMargin);
    const double h = std::max(1, height() - 2 * PaperMargin);
    return std::min(w / mm.width(), h / mm.height());
}

// Centres the scaled page in the whole widget. In the example above, the 476 x 673 px paper sits
// 12 px from the sides and about 13.4 px from the top and bottom. The result is empty when the
// scale is 0.
QRectF TPrintPageView::PaperRect() const {
    const double s = PixelsPerMm();
    if (s <= 0)
        return {};
    const QSizeF size = FPage->SizeMm() * s;
    return QRectF(QPointF((width() - size.width()) / 2, (height() - size.height()) / 2), size);
}

void TPrintPageView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), QColor(128, 128, 128));
    const QRectF paper = PaperRect();
    if (paper.isEmpty())
        return;
    p.fillRect(paper, Qt::white);
    p.setPen(QColor(64, 64, 64));
    p.drawRect(paper.adjusted(-1, -1, 0, 0));
    const double s = PixelsPerMm();
    const QImage* scaled = nullptr;
    // With Data only the form image is not drawn, so no scaled copy is made and scaled stays null.
    if (!FPage->DataOnly) {
        const QSize size = paper.size().toSize();
        // Rescales only when the image itself has changed (its cacheKey) or the paper's pixel size
        // has; other repaints reuse FScaled.
        if (FScaledKey != FPage->Image.cacheKey() || FScaledSize != size) {
            // The paper rectangle already has the page's proportions, so ignoring the aspect ratio
            // only absorbs rounding, and the image fills the paper exactly.
            FScaled = FPage->Image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            FScaledKey = FPage->Image.cacheKey();
            FScaledSize = size;
        }
        scaled = &FScaled;
    }
    // What the offset pushes off the paper does not print: the view shows
    // the paper only.
    p.setClipRect(paper);
    // Moving the origin to the paper's corner lets PaintPrintPage draw from (0,0) in page terms,
    // at s pixels per mm on both axes.
    p.translate(paper.topLeft());
    p.setRenderHint(QPainter::Antialiasing);
    PaintPrintPage(p, *FPage, s, s, scaled);
}

// ---------------------------------------------------------------------------

TPrintPreviewForm::TPrintPreviewForm(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("PrintPreviewForm"));
    BuildControls();
    // Connected once here; each load only replaces the watcher's future, so FinishLoad runs once
    // per finished read.
    connect(&FLoadWatcher, &QFutureWatcher<SampleLoad>::finished, this,
            Guarded([this] { FinishLoad(); }));
}

// Raises the shared cancel flag that the CSV reader was given, then waits for the worker, because
// its result is delivered through FLoadWatcher, a member that goes with this object.
TPrintPreviewForm::~TPrintPreviewForm() {
    if (FCancelLoad)
        FCancelLoad->store(true);
    FLoadWatcher.waitForFinished();
}

void TPrintPreviewForm::BuildControls() {
    PageView = new TPrintPageView(this);
    PageView->setObjectName(QStringLiteral("PageView"));
    PageView->setAccessibleName(_("Page"));

    PageSizeLabel = new QLabel(this);
    PageSizeLabel->setObjectName(QStringLiteral("PageSizeLabel"));
    PageSizeLabel->setWordWrap(true);

    DataOnlyCheck = new QCheckBox(_("Data only"), this);
    DataOnlyCheck->setObjectName(QStringLiteral("DataOnlyCheck"));
    DataOnlyCheck->setToolTip(_("Leave the form image out, to print onto the pre-printed form"));
    DataOnlyCheck->setChecked(true);
    OutlineBoxesCheck = new QCheckBox(_("Outline boxes"), this);
    OutlineBoxesCheck->setObjectName(QStringLiteral("OutlineBoxesCheck"));
    OutlineBoxesCheck->setToolTip(
        _("Draw each box in a thin line, for a test on plain paper held against the form"));

    auto offsetBox = [this](const char* name) {
        auto* e = new QDoubleSpinBox(this);
        e->setObjectName(QString::fromLatin1(name));
        e->setDecimals(1);
        e->setSingleStep(0.1);
        e->setRange(-100, 100);
        e->setSuffix(QStringLiteral(" mm"));
        e->setToolTip(_("Shifts everything printed, for a printer that does not feed exactly; "
                        "used for this run only, never saved"));
        return e;
    };
    OffsetXEdit = offsetBox("OffsetXEdit");
    OffsetXEdit->setAccessibleName(_("Horizontal offset"));
    OffsetYEdit = offsetBox("OffsetYEdit");
    OffsetYEdit->setAccessibleName(_("Vertical offset"));

    // Column 0 holds the key and is read-only. Column 1 holds the editable sample text, and
    // FillSampleGrid stores that row's key in the item under Qt::UserRole.
    SampleGrid = new QTableWidget(0, 2, this);
    SampleGrid->setObjectName(QStringLiteral("SampleGrid"));
    SampleGrid->setHorizontalHeaderLabels({_("Key"), _("Sample text")});
    SampleGrid->horizontalHeader()->setStretchLastSection(true);
    SampleGrid->verticalHeader()->setVisible(false);
    SampleGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    SampleGrid->setAccessibleName(_("Sample texts"));

    LoadSampleBtn = new QPushButton(_("Load Sample Data..."), this);
    LoadSampleBtn->setObjectName(QStringLiteral("LoadSampleBtn"));
    PrevRowBtn = new QToolButton(this);
    PrevRowBtn->setObjectName(QStringLiteral("PrevRowBtn"));
    PrevRowBtn->setText(_("Previous"));
    PrevRowBtn->setArrowType(Qt::LeftArrow);
    PrevRowBtn->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    PrevRowBtn->setAccessibleName(_("Previous row"));
    NextRowBtn = new QToolButton(this);
    NextRowBtn->setObjectName(QStringLiteral("NextRowBtn"));
    NextRowBtn->setText(_("Next"));
    NextRowBtn->setArrowType(Qt::RightArrow);
    NextRowBtn->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    NextRowBtn->setAccessibleName(_("Next row"));
    RowLabel = new QLabel(this);
    RowLabel->setObjectName(QStringLiteral("RowLabel"));
    RowLabel->setText(_("No sample data"));

    MessageLabel = new QLabel(this);
    MessageLabel->setObjectName(QStringLiteral("MessageLabel"));
    MessageLabel->setWordWrap(true);
    MessageLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    MessageLabel->hide();

    ProblemsList = new QListWidget(this);
    ProblemsList->setObjectName(QStringLiteral("ProblemsList"));
    ProblemsList->setAccessibleName(_("Notes"));
    ProblemsList->setMaximumHeight(120);

    PrintBtn = new QPushButton(_("Print..."), this);
    PrintBtn->setObjectName(QStringLiteral("PrintBtn"));
    ExportPdfBtn = new QPushButton(_("Export PDF..."), this);
    ExportPdfBtn->setObjectName(QStringLiteral("ExportPdfBtn"));
    CloseBtn = new QPushButton(_("Close"), this);
    CloseBtn->setObjectName(QStringLiteral("CloseBtn"));
    // Return belongs to the table's editor, never to a button.
    for (QPushButton* b : {LoadSampleBtn, PrintBtn, ExportPdfBtn, CloseBtn}) {
        b->setAutoDefault(false);
        b->setDefault(false);
    }

    auto* side = new QVBoxLayout;
    side->addWidget(PageSizeLabel);
    auto* checks = new QHBoxLayout;
    checks->addWidget(DataOnlyCheck);
    checks->addWidget(OutlineBoxesCheck);
    checks->addStretch();
    side->addLayout(checks);
    auto* offsets = new QFormLayout;
    offsets->addRow(_("Horizontal offset:"), OffsetXEdit);
    offsets->addRow(_("Vertical offset:"), OffsetYEdit);
    side->addLayout(offsets);
    side->addWidget(SampleGrid, 1);
    auto* rows = new QHBoxLayout;
    rows->addWidget(LoadSampleBtn);
    rows->addWidget(PrevRowBtn);
    rows->addWidget(RowLabel, 1);
    rows->addWidget(NextRowBtn);
    side->addLayout(rows);
    side->addWidget(MessageLabel);
    side->addWidget(ProblemsList);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(PrintBtn);
    buttons->addWidget(ExportPdfBtn);
    buttons->addWidget(CloseBtn);
    side->addLayout(buttons);

    // The page gets three fifths of the width and the controls two fifths.
    auto* main = new QHBoxLayout(this);
    main->addWidget(PageView, 3);
    main->addLayout(side, 2);
    resize(1100, 780);

    // The two check boxes change only how the page is drawn, not what is on it.
    auto redraw = [this](bool) {
        FPage.DataOnly = DataOnlyCheck->isChecked();
        FPage.OutlineBoxes = OutlineBoxesCheck->isChecked();
        PageView->update();
    };
    connect(DataOnlyCheck, &QCheckBox::toggled, this, redraw);
    connect(OutlineBoxesCheck, &QCheckBox::toggled, this, redraw);
    // Any offset change rebuilds, so the page notes are recomputed with the new offset.
    connect(OffsetXEdit, &QDoubleSpinBox::valueChanged, this,
            Guarded([this](double) { Rebuild(); }));
    connect(OffsetYEdit, &QDoubleSpinBox::valueChanged, this,
            Guarded([this](double) { Rebuild(); }));
    // FFilling is set while FillSampleGrid creates items, so the itemChanged signals it causes are
    // ignored here. Only edits to the text column reach FSamples, looked up by the key stored in
    // the item.
    connect(SampleGrid, &QTableWidget::itemChanged, this, Guarded([this](QTableWidgetItem* item) {
                if (FFilling || item->column() != 1)
                    return;
                FSamples.Edit(item->data(Qt::UserRole).toString(), item->text());
                Rebuild();
            }));
    connect(LoadSampleBtn, &QPushButton::clicked, this,
            Guarded([this](bool) { LoadSampleDataClick(); }));
    // The buttons are disabled at the first and last rows by FillSampleGrid; the row's range is
    // otherwise left to FSamples.SetRow.
    connect(PrevRowBtn, &QToolButton::clicked, this,
            Guarded([this](bool) { ShowRow(FSamples.Row() - 1); }));
    connect(NextRowBtn, &QToolButton::clicked, this,
            Guarded([this](bool) { ShowRow(FSamples.Row() + 1); }));
    connect(PrintBtn, &QPushButton::clicked, this, Guarded([this](bool) { PrintClick(); }));
    connect(ExportPdfBtn, &QPushButton::clicked, this, Guarded([this](bool) { ExportPdfClick(); }));
    connect(CloseBtn, &QPushButton::clicked, this, &QWidget::close);
}

// Order matters here. The entries, keys and image must be in place before FillSampleGrid and
// Rebuild read them, and SetPage comes last so the view's first paint sees a complete page.
void TPrintPreviewForm::SetForm(const PrintForm& form) {
    FForm = form;
    setWindowTitle(_("Print Preview - %1").arg(form.AliasName));
    FSamples.SetMasterList(form.PascalList);
    FEntries = DrawableEntries(form.ConfigList);
    FKeys.clear();
    // Several entries may share a key; they then get one table row and print the same sample text,
    // since Rebuild looks texts up by key.
    for (const LayoutEntry& e : FEntries)
        if (!FKeys.contains(e.Key))
            FKeys << e.Key;
    FPage.Image = form.Picture;
    FPage.FormFontSize = form.FormFontSize;
    // The resolution feeds the page size shown below; without an image file name the default
    // PageResolution is used.
    FPage.Resolution =
        form.ImageFilename.isEmpty() ? PageResolution() : ReadPngResolutionFile(form.ImageFilename);
    PageSizeLabel->setText(
        form.Picture.isNull()
            ? _("No form image is loaded.")
            : _("Page: %1").arg(DescribePageSize(form.Picture.size(), FPage.Resolution)));
    // Printing and PDF export need a form image; without one, the table and notes still work.
    PrintBtn->setEnabled(!form.Picture.isNull());
    ExportPdfBtn->setEnabled(!form.Picture.isNull());
    FillSampleGrid();
    Rebuild();
    PageView->SetPage(&FPage);
}

// Recreates every row from FKeys and FSamples, so it is called after anything that changes the
// keys, the current row or the loaded table.
void TPrintPreviewForm::FillSampleGrid() {
    FFilling = true;
    SampleGrid->setRowCount(int(FKeys.size()));
    for (int r = 0; r < FKeys.size(); ++r) {
        auto* key = new QTableWidgetItem(FKeys[r]);
        key->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        SampleGrid->setItem(r, 0, key);
        auto* text = new QTableWidgetItem(FSamples.Text(FKeys[r]));
        text->setData(Qt::UserRole, FKeys[r]);
        SampleGrid->setItem(r, 1, text);
    }
    SampleGrid->resizeColumnToContents(0);
    FFilling = false;
    const bool table = FSamples.HasTable();
    // For example, with a 5-row table on row index 0, Previous is off, Next is on and the label
    // reads Row 1 of 5. On index 4, Next is off, since 4 + 1 is not below 5.
    PrevRowBtn->setEnabled(table && FSamples.Row() > 0);
    NextRowBtn->setEnabled(table && FSamples.Row() + 1 < FSamples.RowCount());
    RowLabel->setText(table ? _("Row %1 of %2").arg(FSamples.Row() + 1).arg(FSamples.RowCount())
                            : _("No sample data"));
}

// Recomputes FPage from the controls and the texts: one PrintItem per layout entry, carrying its
// key's current sample text. It then rebuilds the notes from scratch.
void TPrintPreviewForm::Rebuild() {
    FPage.DataOnly = DataOnlyCheck->isChecked();
    FPage.OutlineBoxes = OutlineBoxesCheck->isChecked();
    FPage.OffsetXMm = OffsetXEdit->value();
    FPage.OffsetYMm = OffsetYEdit->value();
    FPage.Items.clear();
    for (const LayoutEntry& e : FEntries)
        FPage.Items << PrintItem{e, FSamples.Text(e.Key)};

    ProblemsList->clear();
    // Column and key mismatches are listed even without a form image; the page checks below run
    // only with one.
    for (const QString& c : FSamples.UnmatchedColumns(FKeys))
        ProblemsList->addItem(
            _("Column that names no key: %1").arg(c.isEmpty() ? _("(no name)") : c));
    for (const QString& k : FSamples.KeysWithoutColumn(FKeys))
        ProblemsList->addItem(_("Key with no column: %1").arg(k));
    if (!FPage.Image.isNull()) {
        const PageProblems problems = FindPageProblems(FPage);
        for (const QString& t : problems.OutsidePage)
            ProblemsList->addItem(_("Text outside the page: %1").arg(t));
        for (const QString& t : problems.TooSmall)
            ProblemsList->addItem(_("Box too small for its text: %1").arg(t));
    }
    // The notes list takes room only when there is something in it.
    ProblemsList->setVisible(ProblemsList->count() > 0);
    PageView->update();
}

// An error shows in dark red. Anything else resets to the dialog's own text colour, so a message
// after an error does not stay red. Empty text hides the label.
void TPrintPreviewForm::ShowMessage(const QString& text, bool error) {
    MessageLabel->setText(text);
    QPalette p = MessageLabel->palette();
    p.setColor(QPalette::WindowText,
               error ? QColor(180, 0, 0) : palette().color(QPalette::WindowText));
    MessageLabel->setPalette(p);
    MessageLabel->setVisible(!text.isEmpty());
}

void TPrintPreviewForm::LoadSampleDataClick() {
    // Opens in the folder of the last loaded CSV, or else the form image's folder.
    const QString folder = FSampleFile.isEmpty() ? QFileInfo(FForm.ImageFilename).absolutePath()
                                                 : QFileInfo(FSampleFile).absolutePath();
    const QString path = CurrentPlatform().OpenFileName(
        folder, QString(), _("CSV files (*.csv *.CSV *.txt *.TXT);;All files (*)"));
    if (!path.isEmpty())
        LoadSampleData(path);
}

bool TPrintPreviewForm::LoadingSampleData() const {
    return FLoadWatcher.isRunning();
}

void TPrintPreviewForm::LoadSampleData(const QString& path) {
    // A request made while a read is running is dropped, not queued.
    if (LoadingSampleData())
        return;
    // A fresh flag for each load. The worker holds its own shared copy, so the flag stays valid
    // for it whatever FCancelLoad later points to.
    FCancelLoad = std::make_shared<std::atomic_bool>(false);
    LoadSampleBtn->setEnabled(false);
    ShowMessage(_("Reading %1...").arg(QDir::toNativeSeparators(path)), false);
    std::shared_ptr<std::atomic_bool> cancel = FCancelLoad;
    // The worker captures only path and cancel, by value, and never this, so it touches no form
    // state. An exception from the reader becomes load.Error text for FinishLoad to show.
    FLoadWatcher.setFuture(QtConcurrent::run([path, cancel] {
        SampleLoad load;
        load.Path = path;
        try {
            load.Table = ReadSampleCsvFile(path, cancel.get());
        } catch (const std::exception& e) {
            load.Error = ExceptionMessage(e);
        }
        return load;
    }));
}

void TPrintPreviewForm::FinishLoad() {
    // Re-enabled first, so every outcome below leaves the button usable.
    LoadSampleBtn->setEnabled(true);
    SampleLoad load = FLoadWatcher.result();
    const QString name = QFileInfo(load.Path).fileName();
    if (load.Error.isEmpty()) {
        // A table is accepted only if at least one header column equals a key. For example, keys
        // Name and City with header Nom and Ville are refused. A form with no keys accepts any
        // table.
        bool named = false;
        for (const QString& column : load.Table.Header)
            named = named || FKeys.contains(column);
        if (!named && !FKeys.isEmpty())
            load.Error = _("No column of its header row names a key of this form; the first row "
                           "must name the keys.");
    }
    if (!load.Error.isEmpty()) {
        DebugLog(QStringLiteral("LoadSampleData: %1: %2").arg(load.Path, load.Error), 0);
        ShowMessage(_("Sample data not loaded from %1: %2").arg(name, load.Error), true);
        // Emitted on failure too, so a caller waiting on a load sees every load end.
        emit SampleDataDone();
        return;
    }
    FSampleFile = load.Path;
    // Counted before the table is moved into FSamples.
    const qsizetype count = load.Table.Rows.size();
    FSamples.SetTable(std::move(load.Table));
    ShowMessage(_("Sample data from %1: %2 rows.").arg(name).arg(count), false);
    FillSampleGrid();
    Rebuild();
    emit SampleDataDone();
}

void TPrintPreviewForm::ShowRow(qsizetype row) {
    // Ignored when no table is loaded.
    if (!FSamples.HasTable())
        return;
    FSamples.SetRow(row);
    FillSampleGrid();
    Rebuild();
}

void TPrintPreviewForm::PrintClick() {
    if (QPrinterInfo::availablePrinters().isEmpty()) {
        ErrorBox(_("No printer is installed. Export PDF... still makes the page as a PDF file."));
        return;
    }
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(FForm.AliasName);
    // Full page with zero margins puts the painter's origin at the paper's corner, as in the view.
    // The page size is set exactly from FPage's millimetres, so the printer is not asked for the
    // nearest standard size.
    printer.setFullPage(true);
    printer.setPageLayout(QPageLayout(
        QPageSize(FPage.SizeMm(), QPageSize::Millimeter, QString(), QPageSize::ExactMatch),
        QPageLayout::Portrait, QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter));
    QPrintDialog dialog(&printer, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    QPainter p;
    if (!p.begin(&printer)) {
        ErrorBox(_("Error printing: the printer could not be started."));
        return;
    }
    // The page's own size, never scaled to fit the paper.
    PaintPrintPage(p, FPage, printer.resolution() / 25.4, printer.resolution() / 25.4);
    p.end();
}

void TPrintPreviewForm::ExportPdfClick() {
    // Suggests AliasName.pdf in the form image's folder.
    const QString folder = QFileInfo(FForm.ImageFilename).absolutePath();
    const QString path = CurrentPlatform().SaveFileName(
        folder, FForm.AliasName + QStringLiteral(".pdf"), _("PDF files (*.pdf)"));
    if (!path.isEmpty())
        ExportPdf(path);
}

bool TPrintPreviewForm::ExportPdf(const QString& path) {
    // A failure is logged and shown in an error box, and the status message is left as it was;
    // only success updates it.
    try {
        WritePrintPdf(FPage, path);
    } catch (const std::exception& e) {
        const QString message = ExceptionMessage(e);
        DebugLog(QStringLiteral("ExportPdf: %1: %2").arg(path, message), 0);
        ErrorBox(_("Error writing PDF file: %1").arg(message));
        return false;
    }
    ShowMessage(_("PDF written: %1").arg(QDir::toNativeSeparators(path)), false);
    return true;
}
