/*
 * Builds the "Import PDF" dialog, and the helpers that unlock a password-protected document and
 * run the page import off the interface thread. The page spin, resolution and colour combos,
 * all-pages box and name edit drive PageChanged, AllPagesChanged and ShowSize, which keep the
 * preview, the proposed name and the size line in step. ImportBtnClick checks the name, then
 * checks each chosen page against the image limit, and only then fills FImages and accepts. Once
 * the dialog is accepted, Images, Dpi and Colours hold the choice. RunPdfImport runs
 * ImportPdfPages on a worker thread behind a delayed, cancellable progress dialog, and rethrows
 * what the worker raised on the calling thread.
 */
#include "ui/pdf/ImportPdfU.h"

#include "core/localisation/Translate.h"
#include "core/platform/Platform.h"
#include "core/support/DebugLog.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QEventLoop>
#include <QFormLayout>
#include <QFutureWatcher>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QProgressDialog>
#include <QPromise>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

#include <atomic>

namespace {

// The preview's box: a page at a glance, small enough to draw at once.
const QSize PreviewBox(220, 285);

// Work shorter than this shows no progress.
constexpr int ProgressDelayMs = 1000;

} // namespace

TImportPdfForm::TImportPdfForm(const PdfDocument& doc, const QString& pdfPath, QWidget* parent)
    : QDialog(parent), FDoc(doc), FPdfPath(pdfPath) {
    setObjectName(QStringLiteral("ImportPdfForm"));
    setWindowTitle(_("Import PDF"));

    PageSpin = new QSpinBox(this);
    PageSpin->setObjectName(QStringLiteral("PageSpin"));
    // Pages are counted from 1, the numbering that RenderPreview, PageSizePoints and PdfImageName
    // receive here.
    PageSpin->setRange(1, doc.PageCount());
    PageSpin->setAccessibleName(_("Page"));

    ResolutionCombo = new QComboBox(this);
    ResolutionCombo->setObjectName(QStringLiteral("ResolutionCombo"));
    ResolutionCombo->setAccessibleName(_("Resolution"));
    for (int dpi : PdfResolutions)
        ResolutionCombo->addItem(QStringLiteral("%1 DPI").arg(dpi), dpi);
    // The default is found by its item data, the DPI value, so its place in PdfResolutions does
    // not matter.
    ResolutionCombo->setCurrentIndex(ResolutionCombo->findData(DefaultPdfResolution));

    ColoursCombo = new QComboBox(this);
    ColoursCombo->setObjectName(QStringLiteral("ColoursCombo"));
    ColoursCombo->setAccessibleName(_("Colours"));
    // The enum is stored as an int in the item data, and Colours() casts it back.
    ColoursCombo->addItem(_("Greyscale"), int(PdfColours::Greyscale));
    ColoursCombo->addItem(_("Colour"), int(PdfColours::Colour));

    AllPagesCheck = new QCheckBox(_("All pages"), this);
    AllPagesCheck->setObjectName(QStringLiteral("AllPagesCheck"));
    // With a single page, "All pages" would give the same page as the spin, so the box is only
    // offered for two or more.
    AllPagesCheck->setEnabled(doc.PageCount() > 1);

    NameEdit = new QLineEdit(this);
    NameEdit->setObjectName(QStringLiteral("NameEdit"));
    NameEdit->setAccessibleName(_("File name"));

    SizeLabel = new QLabel(this);
    SizeLabel->setObjectName(QStringLiteral("SizeLabel"));
    SizeLabel->setWordWrap(true);

    PreviewLabel = new QLabel(this);
    PreviewLabel->setObjectName(QStringLiteral("PreviewLabel"));
    // The label is 4 pixels larger each way than PreviewBox, leaving room for the sunken frame
    // around a full-size preview.
    PreviewLabel->setFixedSize(PreviewBox + QSize(4, 4));
    PreviewLabel->setAlignment(Qt::AlignCenter);
    PreviewLabel->setFrameStyle(QFrame::Panel | QFrame::Sunken);

    auto* buttons = new QDialogButtonBox(this);
    ImportBtn = buttons->addButton(_("Import"), QDialogButtonBox::AcceptRole);
    ImportBtn->setObjectName(QStringLiteral("ImportBtn"));
    ImportBtn->setDefault(true);
    CancelBtn = buttons->addButton(_("Cancel"), QDialogButtonBox::RejectRole);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));

    auto* form = new QFormLayout;
    form->addRow(_("Page"), PageSpin);
    form->addRow(_("Resolution"), ResolutionCombo);
    form->addRow(_("Colours"), ColoursCombo);
    form->addRow(QString(), AllPagesCheck);
    form->addRow(_("File name"), NameEdit);
    form->addRow(SizeLabel);
    auto* choices = new QVBoxLayout;
    choices->addLayout(form);
    choices->addStretch(1);
    auto* top = new QHBoxLayout;
    top->addLayout(choices, 1);
    top->addWidget(PreviewLabel, 0, Qt::AlignTop);
    auto* all = new QVBoxLayout(this);
    all->addLayout(top);
    all->addWidget(buttons);

    // The lambdas drop the signals' arguments, because each handler reads the widgets' current
    // state itself.
    connect(PageSpin, &QSpinBox::valueChanged, this, [this] { PageChanged(); });
    connect(ResolutionCombo, &QComboBox::currentIndexChanged, this, [this] { ShowSize(); });
    connect(AllPagesCheck, &QCheckBox::toggled, this, [this] { AllPagesChanged(); });
    connect(ImportBtn, &QPushButton::clicked, this, [this] { ImportBtnClick(); });
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);

    // FProposedName is set before PageChanged runs, so PageChanged's comparison finds the name
    // untouched; that call also draws the first preview and size line.
    FProposedName = DefaultName();
    NameEdit->setText(FProposedName);
    PageChanged();
}

int TImportPdfForm::Dpi() const {
    // This reads the data stored with each item, for example 300 for an item added from 300, not
    // the "300 DPI" text.
    return ResolutionCombo->currentData().toInt();
}

PdfColours TImportPdfForm::Colours() const {
    return PdfColours(ColoursCombo->currentData().toInt());
}

QString TImportPdfForm::DefaultName() const {
    // With all pages the name is the stem each page's number is added to.
    return AllPagesCheck->isChecked() ? PdfImageName(FPdfPath, 1, 1)
                                      : PdfImageName(FPdfPath, PageSpin->value(), FDoc.PageCount());
}

std::vector<int> TImportPdfForm::ChosenPages() const {
    std::vector<int> pages;
    // For example, a 3-page document with the box checked gives {1, 2, 3}; otherwise the only page
    // is the spin's value.
    if (AllPagesCheck->isChecked()) {
        for (int p = 1; p <= FDoc.PageCount(); ++p)
            pages.push_back(p);
    } else {
        pages.push_back(PageSpin->value());
    }
    return pages;
}

void TImportPdfForm::PageChanged() {
    // The name is replaced only while the edit still holds the last proposal. Text the user typed
    // survives page changes unless it happens to equal the proposal exactly.
    if (NameEdit->text() == FProposedName) {
        FProposedName = DefaultName();
        NameEdit->setText(FProposedName);
    }
    QPixmap preview;
    // A failed render is logged and leaves the pixmap null, so the dialog shows "No preview"
    // instead of failing.
    try {
        preview = QPixmap::fromImage(FDoc.RenderPreview(PageSpin->value(), PreviewBox));
    } catch (const std::exception& e) {
        DebugLog(QStringLiteral("ImportPdf: preview: ") + ExceptionMessage(e), 0);
    }
    PreviewLabel->setPixmap(preview);
    if (preview.isNull())
        PreviewLabel->setText(_("No preview"));
    // The size line depends on the page too, so it is refreshed after the preview.
    ShowSize();
}

void TImportPdfForm::AllPagesChanged() {
    // The spin is disabled because ChosenPages ignores it while all pages are chosen.
    PageSpin->setEnabled(!AllPagesCheck->isChecked());
    if (NameEdit->text() == FProposedName) {
        FProposedName = DefaultName();
        NameEdit->setText(FProposedName);
    }
    ShowSize();
}

void TImportPdfForm::ShowSize() {
    try {
        // Even with all pages chosen, the size is checked for the spin's page; ImportBtnClick
        // checks every page.
        const int page = PageSpin->value();
        const QSizeF points = FDoc.PageSizePoints(page);
        const QSize px = PdfPixelSize(points, Dpi());
        QString text =
            QStringLiteral("%1 x %2 %3").arg(px.width()).arg(px.height()).arg(_("pixels"));
        // The too-large message takes precedence over the file range. For example, the name "form"
        // in a 3-page document shows "form-p1.png ... form-p3.png".
        if (!FitsImageLimit(px))
            text = TooLargeMessage(page, points, Dpi());
        else if (AllPagesCheck->isChecked())
            text = QStringLiteral("%1-p1.png ... %1-p%2.png")
                       .arg(NameEdit->text().trimmed())
                       .arg(FDoc.PageCount());
        SizeLabel->setText(text);
    } catch (const std::exception& e) {
        // A failure to read the page size is shown in place of the size.
        SizeLabel->setText(ExceptionMessage(e));
    }
}

void TImportPdfForm::ImportBtnClick() {
    const QString name = CleanImageName(NameEdit->text());
    // An empty result means the typed name is unusable. The dialog stays open, with focus back on
    // the edit.
    if (name.isEmpty()) {
        CurrentPlatform().Beep(BeepStop);
        PlainBox(QStringLiteral(N_("This name cannot be used for a form image: ")) +
                 NameEdit->text());
        NameEdit->setFocus();
        return;
    }
    const std::vector<int> pages = ChosenPages();
    // Page suffixes are added only for a multi-page import. For example, "form" and page 2 give
    // "form-p2".
    const bool numbered = AllPagesCheck->isChecked() && FDoc.PageCount() > 1;
    std::vector<std::pair<int, QString>> images;
    for (int page : pages) {
        QSizeF points;
        // If any page's size cannot be read, the whole import stops and nothing is accepted.
        try {
            points = FDoc.PageSizePoints(page);
        } catch (const std::exception& e) {
            PlainBox(QStringLiteral(N_("Error reading PDF file: ")) + ExceptionMessage(e));
            return;
        }
        if (!FitsImageLimit(PdfPixelSize(points, Dpi()))) {
            // Said, and the resolution that fits proposed by choosing it.
            CurrentPlatform().Beep(BeepExclamation);
            // A positive fit is selected in the combo, so a second click on Import uses it;
            // otherwise the resolution stays as it was.
            const int fits = LargestFittingResolution(points);
            PlainBox(QStringLiteral(N_("Error reading PDF file: ")) +
                     TooLargeMessage(page, points, Dpi()));
            if (fits > 0)
                ResolutionCombo->setCurrentIndex(ResolutionCombo->findData(fits));
            return;
        }
        images.emplace_back(page, numbered ? name + QStringLiteral("-p%1").arg(page) : name);
    }
    // FImages is replaced only after every page has passed, so a refusal leaves it unchanged.
    FImages = std::move(images);
    accept();
}

bool UnlockPdf(PdfDocument& doc, const QString& pdfPath) {
    QString password;
    if (!CurrentPlatform().AskPassword(
            _("Import PDF"),
            QStringLiteral(N_("The PDF file is protected by a password. Password for ")) +
                QStringLiteral("\"%1\":").arg(pdfPath.mid(pdfPath.lastIndexOf(u'/') + 1)),
            password))
        return false;
    // The password reaches Unlock as Latin-1 bytes.
    if (doc.Unlock(password.toLatin1()))
        return true;
    // A cancelled prompt returns false without a message; only a wrong password beeps and says so.
    CurrentPlatform().Beep(BeepStop);
    PlainBox(QStringLiteral(N_("Error reading PDF file: the password is wrong")));
    return false;
}

std::vector<PdfWrittenImage> RunPdfImport(QWidget* owner, const PdfDocument& doc,
                                          const std::vector<PdfPageJob>& jobs, int dpi,
                                          PdfColours colours) {
    // Cancel requests are held in a shared flag, because both the worker lambda and the canceled
    // connection keep copies of it.
    auto stop = std::make_shared<std::atomic<bool>>(false);
    // What the worker raises is carried over by hand: QtConcurrent passes on
    // only QException.
    auto failure = std::make_shared<std::exception_ptr>();
    QFuture<std::vector<PdfWrittenImage>> future = QtConcurrent::run(
        [&doc, jobs, dpi, colours, stop, failure](QPromise<std::vector<PdfWrittenImage>>& promise) {
            const PdfCancelFn cancelled = [&promise, stop] {
                // The worker stops either for the dialog's Cancel or for a cancel of the future
                // itself.
                return stop->load() || promise.isCanceled();
            };
            try {
                promise.addResult(ImportPdfPages(doc, jobs, dpi, colours, cancelled,
                                                 [&promise](int done, int steps) {
                                                     // The worker reports its own step count, but only
                                                     // the value reaches the dialog through the watcher.
                                                     promise.setProgressRange(0, steps);
                                                     promise.setProgressValue(done);
                                                 }));
            } catch (...) {
                *failure = std::current_exception();
            }
        });

    // The dialog's range stays fixed at two steps per job; for example, 3 jobs give 0..6.
    QProgressDialog progress(_("Importing the PDF page..."), _("Cancel"), 0, int(jobs.size()) * 2,
                             owner);
    progress.setObjectName(QStringLiteral("ImportPdfProgress"));
    progress.setWindowTitle(_("Import PDF"));
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(ProgressDelayMs);
    // Without these two settings, reaching the maximum would reset and hide the dialog by itself.
    // Here it is closed only after the canceled connection is dropped.
    progress.setAutoReset(false);
    progress.setAutoClose(false);
    QFutureWatcher<std::vector<PdfWrittenImage>> watcher;
    QEventLoop loop;
    QObject::connect(&watcher, &QFutureWatcherBase::progressValueChanged, &progress,
                     &QProgressDialog::setValue);
    QObject::connect(&watcher, &QFutureWatcherBase::finished, &loop, &QEventLoop::quit);
    QObject::connect(&progress, &QProgressDialog::canceled, &progress,
                     [stop] { stop->store(true); });
    // The future is attached after the connections, so no progress or finish signal is missed.
    watcher.setFuture(future);
    // Until the progress shows, the window takes no input (it comes once the
    // work is done): nothing may start another load or close the window
    // beneath the work. Then the dialog is modal and has Cancel.
    QTimer showTimer;
    showTimer.setSingleShot(true);
    QObject::connect(&showTimer, &QTimer::timeout, &loop, &QEventLoop::quit);
    showTimer.start(ProgressDelayMs);
    // The first wait ends on whichever comes first, the finish or the one-second timer. If the
    // work finished before the wait began, neither loop runs.
    if (!future.isFinished()) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        loop.exec(QEventLoop::ExcludeUserInputEvents);
        QApplication::restoreOverrideCursor();
    }
    if (!future.isFinished()) {
        progress.show();
        // The second wait quits only on the finish, since the single-shot timer has already fired.
        loop.exec();
    }
    // Closing the dialog would count as Cancel: the work is done by now.
    QObject::disconnect(&progress, &QProgressDialog::canceled, nullptr, nullptr);
    progress.close();
    // The worker has ended: what it raised comes out here, on this thread. A
    // cancel that came after the last file was put in place is too late to
    // undo it, and the result says what was written.
    future.waitForFinished();
    // The exception is rethrown before result() is read, because a worker that raised added no
    // result.
    if (*failure)
        std::rethrow_exception(*failure);
    // This is the single result that the worker added.
    return future.result();
}
