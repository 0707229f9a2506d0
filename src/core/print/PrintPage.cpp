/*
 * Builds the test print from parsed layout entries and draws it with one painter routine shared by
 * preview, printer and PDF. PaintPrintPage places the form image in device units, then scales into
 * the form's pixels so layout coordinates draw unchanged. FindPageProblems repeats that geometry
 * in form pixels without painting. WritePrintPdf gives the PDF a page of the form's exact
 * millimetre size before painting into it, through QSaveFile when given a path.
 */
#include "core/print/PrintPage.h"

#include "core/editor/EntryDrawing.h"
#include "core/localisation/Translate.h"
#include "core/support/Exception.h"

#include <QDir>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>

namespace {

// Device units per millimetre the PDF is drawn in: fine enough that the
// texts' positions round to well under a hundredth of a millimetre.
constexpr int PdfResolution = 1200;
// The outline's line width on paper.
constexpr double OutlineWidthMm = 0.2;

} // namespace

QList<LayoutEntry> DrawableEntries(const QStringList& configList) {
    QList<LayoutEntry> out;
    for (const QString& line : configList)
        if (std::optional<LayoutEntry> e = ParseLayoutLine(line))
            out << *e;
    return out;
}

void PaintPrintPage(QPainter& p, const PrintPage& page, double unitsPerMmX, double unitsPerMmY,
                    const QImage* scaledImage) {
    // A page without a form image has no size, so nothing is drawn, not even the texts.
    if (page.Image.isNull())
        return;
    p.save();
    // The offset is applied before the scale, so it stays in millimetres whatever the form's
    // resolution.
    p.translate(page.OffsetXMm * unitsPerMmX, page.OffsetYMm * unitsPerMmY);
    const QSizeF mm = page.SizeMm();
    if (!page.DataOnly) {
        const QRectF target(0, 0, mm.width() * unitsPerMmX, mm.height() * unitsPerMmY);
        if (scaledImage && !scaledImage->isNull())
            p.drawImage(target, *scaledImage);
        else
            p.drawImage(target, page.Image);
    }
    // From here on in the form's pixels, as the layout's numbers are.
    p.scale(unitsPerMmX * 25.4 / page.Resolution.DpiX, unitsPerMmY * 25.4 / page.Resolution.DpiY);
    p.setRenderHint(QPainter::TextAntialiasing);
    const QFont font = KeyFont(page.FormFontSize);
    p.setPen(Qt::black);
    for (const PrintItem& item : page.Items)
        DrawEntryText(p, font, item.Entry, item.Text);
    if (page.OutlineBoxes) {
        QPen pen(QColor(255, 0, 0));
        // The pen width is in form pixels after the scale: 0.2 mm at 300 DPI is about 2.36 pixels.
        pen.setWidthF(OutlineWidthMm * page.Resolution.DpiX / 25.4);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        for (const PrintItem& item : page.Items)
            if (item.Entry.IsBox)
                p.drawRect(EntryTextBox(item.Entry).normalized());
    }
    p.restore();
}

PageProblems FindPageProblems(const PrintPage& page) {
    PageProblems out;
    const QFont font = KeyFont(page.FormFontSize);
    const QRectF sheet(QPointF(0, 0), QSizeF(page.Pixels()));
    // The offset converted to form pixels, so that each text's area is moved as PaintPrintPage
    // moves it.
    const QPointF shift(page.OffsetXMm * page.Resolution.DpiX / 25.4,
                        page.OffsetYMm * page.Resolution.DpiY / 25.4);
    for (const PrintItem& item : page.Items) {
        const LayoutEntry& e = item.Entry;
        const QString where = _("%1 at (%2, %3)").arg(e.Key).arg(e.X).arg(e.Y);
        const QRectF bounds = EntryTextBounds(font, e, item.Text);
        // A box whose text has empty bounds while the text itself is not empty is reported as too
        // small, and is not also checked against the page edge.
        if (e.IsBox && bounds.isEmpty() && !item.Text.isEmpty()) {
            out.TooSmall << where;
            continue;
        }
        // A box is checked whole: its text may run to its bottom edge.
        const QRectF area = e.IsBox ? EntryTextBox(e).normalized() : bounds;
        if (!sheet.contains(area.translated(shift)))
            out.OutsidePage << where;
    }
    return out;
}

void WritePrintPdf(const PrintPage& page, QIODevice& device) {
    QPdfWriter writer(&device);
    writer.setResolution(PdfResolution);
    writer.setCreator(QStringLiteral("Kestrova Form Designer"));
    // Qt writes the page box in whole points (at most 0.18 mm off); the
    // drawing itself is at the exact scale.
    const QSizeF mm = page.SizeMm();
    writer.setPageLayout(
        QPageLayout(QPageSize(mm, QPageSize::Millimeter, QString(), QPageSize::ExactMatch),
                    QPageLayout::Portrait, QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter));
    QPainter p;
    if (!p.begin(&writer))
        throw Exception(_("The PDF could not be started."));
    // 1200 / 25.4, about 47.24 units per millimetre on both axes, matching the writer's resolution
    // of 1200 dots per inch.
    const double unitsPerMm = PdfResolution / 25.4;
    PaintPrintPage(p, page, unitsPerMm, unitsPerMm);
    if (!p.end())
        throw Exception(_("The PDF could not be completed."));
}

void WritePrintPdf(const PrintPage& page, const QString& path) {
    QSaveFile file(path);
    // The error is built from the file's message at the moment it is thrown, so open and commit
    // failures each report their own cause.
    auto failed = [&] {
        return Exception(
            QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(path), file.errorString()));
    };
    if (!file.open(QIODevice::WriteOnly))
        throw failed();
    WritePrintPdf(page, file);
    // Until commit, output goes to a temporary file; an exception from the painting leaves any
    // existing file as it was.
    if (!file.commit())
        throw failed();
}
