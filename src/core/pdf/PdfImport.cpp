/*
 * Opens PDF documents through Poppler, renders their pages to images within the form-image memory
 * limit, and writes them as PNG files. OpenFile and OpenBytes first look for the header and end
 * marker near the ends of the bytes. Checked then wraps the Poppler document and, unless it is
 * locked, refuses one without pages; Unlock runs the same page check once a password is accepted.
 * RenderPage checks the page's pixel size against the limit before drawing and polls the cancel
 * function while Poppler draws. ImportPdfPages renders and writes every job into its own save file
 * and commits them only after the last page is written.
 */
#include "core/pdf/PdfImport.h"

#include "core/catalogue/Session.h"
#include "core/editor/FormImage.h"
#include "core/support/TextFile.h"

#include <poppler-qt6.h>

#include <QFile>
#include <QFileInfo>
#include <QImageWriter>
#include <QSaveFile>

#include <cmath>
#include <mutex>

namespace {

// Where a PDF reader looks for the header and the end marker.
constexpr qint64 MarkerWindow = 1024;
const QByteArray PdfHeader("%PDF-");
const QByteArray PdfEndMarker("%%EOF");

// Whether Poppler had to mend the document read last on this thread (it
// reports from the thread that reads): a document without pages that needed
// mending is damaged, not empty.
thread_local bool GPopplerMended = false;

// The handler is installed once per process. The flag is reset on every call, so that a repair
// Poppler made for an earlier document on this thread is not counted.
void SilencePoppler() {
    // Poppler reports every syntax error of a damaged file on standard
    // error; the user gets one clear message from us instead.
    static std::once_flag once;
    std::call_once(once, [] {
        Poppler::setDebugErrorFunction(
            [](const QString& message, const QVariant&) {
                if (message.contains(QLatin1String("damaged"), Qt::CaseInsensitive) ||
                    message.contains(QLatin1String("reconstruct"), Qt::CaseInsensitive))
                    GPopplerMended = true;
            },
            QVariant());
    });
    GPopplerMended = false;
}

// The empty file is tested first so that it gets its own message rather than the missing-header
// one.
void CheckMarkers(const QByteArray& head, const QByteArray& tail, qint64 size) {
    if (size == 0)
        throw Exception(QStringLiteral("the file is empty"));
    if (!head.contains(PdfHeader))
        throw Exception(
            QStringLiteral("the file is not a PDF document (it lacks the %PDF header)"));
    if (!tail.contains(PdfEndMarker))
        throw Exception(QStringLiteral("the PDF document is incomplete (it lacks its end marker; "
                                       "the file was probably cut short)"));
}

[[noreturn]] void Damaged() {
    throw Exception(QStringLiteral("the PDF document is damaged and cannot be read"));
}

[[noreturn]] void PageDamaged(int page) {
    throw Exception(QStringLiteral("page %1 of the PDF document is damaged").arg(page));
}

bool AskedToStop(const QVariant& closure) {
    // The closure carries the address of the caller's cancel function as an integer, which is
    // valid only while RenderPage runs. An empty function never asks to stop.
    const auto* cancelled = reinterpret_cast<const PdfCancelFn*>(closure.value<quintptr>());
    return cancelled && *cancelled && (*cancelled)();
}

constexpr double MetresPerInch = 0.0254;

} // namespace

PdfDocument::PdfDocument(std::unique_ptr<Poppler::Document> doc) : FDoc(std::move(doc)) {
    // These settings apply to every page drawn from this document.
    FDoc->setRenderBackend(Poppler::Document::SplashBackend);
    FDoc->setRenderHint(Poppler::Document::Antialiasing);
    FDoc->setRenderHint(Poppler::Document::TextAntialiasing);
    FDoc->setPaperColor(Qt::white);
}

PdfDocument::~PdfDocument() = default;

std::unique_ptr<PdfDocument> PdfDocument::Checked(std::unique_ptr<Poppler::Document> doc) {
    // A null document means Poppler could not parse the bytes at all.
    if (!doc)
        Damaged();
    std::unique_ptr<PdfDocument> result(new PdfDocument(std::move(doc)));
    // A locked document cannot report its pages yet, so its check waits for Unlock.
    if (!result->IsLocked())
        result->CheckPages();
    return result;
}

std::unique_ptr<PdfDocument> PdfDocument::OpenFile(const QString& path) {
    SilencePoppler();
    QFile file(path);
    OpenForReading(file);
    const qint64 size = file.size();
    const QByteArray head = file.read(MarkerWindow);
    QByteArray tail;
    // For a file shorter than the window, the seek goes to 0, so the tail is the whole file; a
    // 600-byte file gives a 600-byte head and tail.
    if (file.seek(std::max<qint64>(0, size - MarkerWindow)))
        tail = file.read(MarkerWindow);
    CheckMarkers(head, tail, size);
    // The file is closed before Poppler loads it again by path.
    file.close();
    return Checked(Poppler::Document::load(path));
}

std::unique_ptr<PdfDocument> PdfDocument::OpenBytes(const QByteArray& bytes) {
    SilencePoppler();
    // left and right return the whole array when it is shorter than the window.
    CheckMarkers(bytes.left(MarkerWindow), bytes.right(MarkerWindow), bytes.size());
    return Checked(Poppler::Document::loadFromData(bytes));
}

bool PdfDocument::IsLocked() const {
    return FDoc->isLocked();
}

bool PdfDocument::Unlock(const QByteArray& password) {
    SilencePoppler();
    // Either password opens it: the owner's gives every right, the user's
    // the right to read.
    FDoc->unlock(password, password);
    // Only the state after the call tells whether the password was accepted.
    if (FDoc->isLocked())
        return false;
    CheckPages();
    return true;
}

void PdfDocument::CheckPages() const {
    if (FDoc->numPages() > 0)
        return;
    // A document without pages counts as damaged only when Poppler reported a repair while reading
    // it.
    if (GPopplerMended)
        throw Exception(QStringLiteral("the PDF document is damaged: no page could be read"));
    throw Exception(QStringLiteral("the PDF document has no pages"));
}

int PdfDocument::PageCount() const {
    // A locked document has no pages, so every page-number check below refuses until Unlock
    // succeeds.
    return FDoc->isLocked() ? 0 : FDoc->numPages();
}

QSizeF PdfDocument::PageSizePoints(int page) const {
    // Pages are numbered from 1 here and from 0 in Poppler.
    if (page < 1 || page > PageCount())
        throw Exception(QStringLiteral("the PDF document has no page %1").arg(page));
    const std::unique_ptr<Poppler::Page> p = FDoc->page(page - 1);
    if (!p)
        PageDamaged(page);
    return p->pageSizeF();
}

QImage PdfDocument::RenderPage(int page, int dpi, PdfColours colours,
                               const PdfCancelFn& cancelled) const {
    if (page < 1 || page > PageCount())
        throw Exception(QStringLiteral("the PDF document has no page %1").arg(page));
    const std::unique_ptr<Poppler::Page> p = FDoc->page(page - 1);
    if (!p)
        PageDamaged(page);
    const QSizeF points = p->pageSizeF();
    // Checked before drawing: a refusal must cost nothing.
    if (!FitsImageLimit(PdfPixelSize(points, dpi)))
        throw Exception(TooLargeMessage(page, points, dpi));
    // The -1 arguments draw the whole page at its own size, and Poppler polls AskedToStop while it
    // draws.
    QImage image =
        p->renderToImage(dpi, dpi, -1, -1, -1, -1, Poppler::Page::Rotate0, nullptr, nullptr,
                         AskedToStop, QVariant::fromValue(quintptr(&cancelled)));
    // Cancellation is tested before the null check, so a stopped render is reported as cancelled,
    // not as damaged.
    if (cancelled && cancelled())
        throw PdfCancelled();
    if (image.isNull())
        throw Exception(
            QStringLiteral("page %1 of the PDF document could not be drawn (damaged, or not "
                           "enough memory)")
                .arg(page));
    if (colours == PdfColours::Greyscale) {
        // The colour picture goes before the grey one is kept: a quarter of
        // its memory.
        image = std::move(image).convertToFormat(QImage::Format_Grayscale8);
        if (image.isNull())
            throw Exception(QStringLiteral("not enough memory for page %1").arg(page));
    }
    // Points per metre from DPI: 300 DPI gives 300 / 0.0254 = 11811.
    const int dpm = qRound(dpi / MetresPerInch);
    image.setDotsPerMeterX(dpm);
    image.setDotsPerMeterY(dpm);
    return image;
}

QImage PdfDocument::RenderPreview(int page, QSize box) const {
    const QSizeF points = PageSizePoints(page);
    if (points.width() <= 0 || points.height() <= 0 || box.isEmpty())
        return {};
    // Picks the DPI at which the whole page fits the box. An A4 page of 595 x 842 points in a 200
    // x 200 box gives min(0.336, 0.2375) * 72, about 17 DPI. No image-limit check is made here.
    const double dpi = std::min(box.width() / points.width(), box.height() / points.height()) * 72;
    if (!std::isfinite(dpi) || dpi <= 0)
        return {};
    const std::unique_ptr<Poppler::Page> p = FDoc->page(page - 1);
    if (!p)
        PageDamaged(page);
    return p->renderToImage(dpi, dpi);
}

QSize PdfPixelSize(QSizeF points, int dpi) {
    // A point is 1/72 inch. A4 at 300 DPI gives 595 * 300 / 72 = 2479.2 and 842 * 300 / 72 =
    // 3508.3, rounded to 2479 x 3508.
    const double w = points.width() * dpi / 72.0;
    const double h = points.height() * dpi / 72.0;
    // Anything beyond a million pixels a side is refused anyway; the bound
    // keeps the rounding inside int.
    if (!std::isfinite(w) || !std::isfinite(h) || w < 0.5 || h < 0.5 || w > 1e6 || h > 1e6)
        return {};
    // Any refused case above returns an invalid QSize, which FitsImageLimit rejects and
    // TooLargeMessage reports as having no usable size.
    return {int(std::lround(w)), int(std::lround(h))};
}

bool FitsImageLimit(QSize pixels) {
    if (!pixels.isValid() || pixels.isEmpty())
        return false;
    // Four bytes per pixel are counted. For example, 2479 x 3508 pixels need 34,785,328 bytes,
    // compared with the limit in mebibytes.
    return qint64(pixels.width()) * pixels.height() * 4 <= qint64(FormImageLimitMB) * 1024 * 1024;
}

int LargestFittingResolution(QSizeF points) {
    // Walks PdfResolutions from its last entry to its first and returns the first one that fits,
    // or 0 when none does.
    for (auto it = PdfResolutions.rbegin(); it != PdfResolutions.rend(); ++it)
        if (FitsImageLimit(PdfPixelSize(points, *it)))
            return *it;
    return 0;
}

QString TooLargeMessage(int page, QSizeF points, int dpi) {
    const QSize px = PdfPixelSize(points, dpi);
    QString text =
        px.isValid()
            ? QStringLiteral("page %1 would be %2 x %3 pixels at %4 DPI, more than the image "
                             "limit of %5 MB")
                  .arg(page)
                  .arg(px.width())
                  .arg(px.height())
                  .arg(dpi)
                  .arg(FormImageLimitMB)
            : QStringLiteral("page %1 has no usable size at %2 DPI").arg(page).arg(dpi);
    const int fits = LargestFittingResolution(points);
    if (fits > 0)
        text += QStringLiteral("; the largest resolution at which it fits is %1 DPI").arg(fits);
    else
        text += QStringLiteral("; it fits at none of the offered resolutions");
    return text;
}

QString PdfImageName(const QString& pdfPath, int page, int pageCount) {
    const QString base = QFileInfo(pdfPath).completeBaseName();
    // Only a document of several pages gets a page suffix: page 3 of 5 in "report.pdf" gives
    // "report-p3". completeBaseName keeps inner dots, so "a.b.pdf" gives "a.b".
    return pageCount > 1 ? base + QStringLiteral("-p%1").arg(page) : base;
}

QString CleanImageName(const QString& typed) {
    QString name = typed.trimmed();
    // The ".png" suffix is removed in any case, so "  Scan.PNG " becomes "Scan". An empty string
    // is returned when the name is not valid.
    if (name.endsWith(QStringLiteral(".png"), Qt::CaseInsensitive))
        name.chop(4);
    // A form image is a file in the country folder exactly as a country is
    // a folder in the forms folder.
    return IsValidCountryName(name) ? name : QString();
}

namespace {

// Writes into an open save file; raises with the writer's message.
void WritePng(const QImage& image, int dpi, QSaveFile& file) {
    // The resolution is set on a copy, so the caller's image keeps its own.
    QImage stored = image;
    const int dpm = qRound(dpi / MetresPerInch);
    stored.setDotsPerMeterX(dpm);
    stored.setDotsPerMeterY(dpm);
    QImageWriter writer(&file, "png");
    if (!writer.write(stored))
        throw PdfWriteFailed(writer.errorString());
}

std::unique_ptr<QSaveFile> OpenSaveFile(const QString& path) {
    // A QSaveFile writes to temporary data and replaces its target only on Commit.
    auto file = std::make_unique<QSaveFile>(path);
    if (!file->open(QIODevice::WriteOnly))
        throw PdfWriteFailed(
            QStringLiteral("cannot write \"%1\": %2").arg(path, file->errorString()));
    return file;
}

void Commit(QSaveFile& file) {
    if (!file.commit())
        throw PdfWriteFailed(
            QStringLiteral("cannot write \"%1\": %2").arg(file.fileName(), file.errorString()));
}

} // namespace

void WritePdfImage(const QImage& image, int dpi, const QString& path) {
    const std::unique_ptr<QSaveFile> file = OpenSaveFile(path);
    WritePng(image, dpi, *file);
    Commit(*file);
}

std::vector<PdfWrittenImage> ImportPdfPages(const PdfDocument& doc,
                                            const std::vector<PdfPageJob>& jobs, int dpi,
                                            PdfColours colours, const PdfCancelFn& cancelled,
                                            const std::function<void(int, int)>& progress) {
    // Two steps per job, one for drawing and one for writing, so 3 jobs report progress up to 6.
    const int steps = int(jobs.size()) * 2;
    int done = 0;
    auto step = [&] {
        ++done;
        if (progress)
            progress(done, steps);
    };
    if (progress)
        progress(0, steps);
    // Uncommitted files go away with their temporary data.
    std::vector<std::unique_ptr<QSaveFile>> files;
    std::vector<PdfWrittenImage> written;
    for (const PdfPageJob& job : jobs) {
        if (cancelled && cancelled())
            throw PdfCancelled();
        QImage image = doc.RenderPage(job.Page, dpi, colours, cancelled);
        step();
        if (cancelled && cancelled())
            throw PdfCancelled();
        // The save file is opened only after the page is drawn, so a failed or cancelled render
        // leaves no temporary data for that page.
        files.push_back(OpenSaveFile(job.Path));
        try {
            WritePng(image, dpi, *files.back());
        } catch (const Exception& e) {
            throw PdfWriteFailed(
                QStringLiteral("cannot write \"%1\": %2").arg(job.Path, e.Message()));
        }
        written.push_back({job.Path, job.Page, image.size(), dpi});
        step();
    }
    // This is the last chance to cancel, since no target has been replaced yet.
    if (cancelled && cancelled())
        throw PdfCancelled();
    // The files are committed in job order, only once every page has been written.
    for (const auto& file : files)
        Commit(*file);
    return written;
}
