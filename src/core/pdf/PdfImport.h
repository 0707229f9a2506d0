#pragma once

#include "core/support/Exception.h"

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QSizeF>
#include <QString>

#include <array>
#include <functional>
#include <memory>
#include <vector>

namespace Poppler {
class Document;
}

// Making form images from the pages of a PDF file: the page rendered by
// Poppler at a chosen resolution and written as a PNG that carries that
// resolution, so that the form prints at the paper's true size. Every failure
// raises Exception with a message saying what is wrong; nothing is
// half-written.

enum class PdfColours { Greyscale, Colour };

inline constexpr std::array<int, 4> PdfResolutions{150, 200, 300, 600};
inline constexpr int DefaultPdfResolution = 300;

// A document opened but locked by a password: Unlock it, or give up.
class PdfPasswordNeeded : public Exception {
public:
    using Exception::Exception;
};

// The user stopped the work; nothing was written.
class PdfCancelled : public Exception {
public:
    PdfCancelled() : Exception(QStringLiteral("cancelled")) {}
};

// Writing an image failed (the folder, the disk); the message says why.
class PdfWriteFailed : public Exception {
public:
    using Exception::Exception;
};

// Asked between steps and during a page's rendering; true stops the work.
using PdfCancelFn = std::function<bool()>;

class PdfDocument {
public:
    // The whole file is checked first: a PDF header, an end marker (a
    // truncated file lacks it), a document Poppler can read, at least one
    // page. A document that needs a password opens locked.
    static std::unique_ptr<PdfDocument> OpenFile(const QString& path);
    static std::unique_ptr<PdfDocument> OpenBytes(const QByteArray& bytes);
    ~PdfDocument();

    bool IsLocked() const;
    // True when the password opened the document. An opened document is
    // checked for pages as on opening (raises when it has none).
    bool Unlock(const QByteArray& password);

    int PageCount() const;
    // Page numbers count from 1. The size in points (1/72 inch), as shown,
    // that is after the page's own rotation.
    QSizeF PageSizePoints(int page) const;
    // Anti-aliased text and lines, the form's own field appearances, on white
    // paper. Colour gives 32-bit RGB, Greyscale 8-bit grey. Raises
    // PdfCancelled when cancelled, Exception when the page cannot be drawn.
    QImage RenderPage(int page, int dpi, PdfColours colours,
                      const PdfCancelFn& cancelled = {}) const;
    // A small picture of the page fitting the given box, for choosing pages.
    QImage RenderPreview(int page, QSize box) const;

private:
    explicit PdfDocument(std::unique_ptr<Poppler::Document> doc);
    static std::unique_ptr<PdfDocument> Checked(std::unique_ptr<Poppler::Document> doc);
    void CheckPages() const;
    std::unique_ptr<Poppler::Document> FDoc;
};

// The image's size in pixels for a page of the given size in points.
QSize PdfPixelSize(QSizeF points, int dpi);
// Whether an image of that size may be made: the form-image reading limit
// (FormImageLimitMB, four bytes a pixel) and PNG's own.
bool FitsImageLimit(QSize pixels);
// The largest of PdfResolutions at which the page fits the limit; 0 when
// none does.
int LargestFittingResolution(QSizeF points);
// The refusal for a page too large at a resolution, proposing what fits.
QString TooLargeMessage(int page, QSizeF points, int dpi);

// The default name of the image of a page (without ".png"): the PDF's base
// name, with "-p{N}" when the document has more than one page.
QString PdfImageName(const QString& pdfPath, int page, int pageCount);
// A typed image name as it is used: blanks around it and a typed ".png"
// dropped. Empty when the name cannot name a file in the country folder
// (the country names' rules: no path separators, no "..", nothing that
// leaves the folder).
QString CleanImageName(const QString& typed);

// Writes the image as a PNG through QSaveFile with its resolution stored
// (dots per metre). Raises PdfWriteFailed with the writer's message; the old file, if any,
// stays whole on failure.
void WritePdfImage(const QImage& image, int dpi, const QString& path);

// One image to make: a page and the file it goes to.
struct PdfPageJob {
    int Page = 1;
    QString Path;
};

// What was written, for the log.
struct PdfWrittenImage {
    QString Path;
    int Page = 1;
    QSize Size;
    int Dpi = 0;
};

// Renders every job's page and writes its image. All images are written to
// temporary files first and put in place together at the end, so that a
// cancel (PdfCancelled) or a failure leaves no new file behind. A page that
// cannot be drawn raises Exception, a file that cannot be written
// PdfWriteFailed. progress is
// called with the steps done and the step count (two a page: rendering and
// writing). Runs on any thread; the document must not be used elsewhere
// meanwhile.
std::vector<PdfWrittenImage> ImportPdfPages(const PdfDocument& doc,
                                            const std::vector<PdfPageJob>& jobs, int dpi,
                                            PdfColours colours, const PdfCancelFn& cancelled,
                                            const std::function<void(int, int)>& progress = {});
