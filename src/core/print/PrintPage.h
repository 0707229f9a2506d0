#pragma once

#include "core/editor/LayoutFile.h"
#include "core/print/PageResolution.h"

#include <QImage>
#include <QList>
#include <QSize>
#include <QSizeF>
#include <QString>
#include <QStringList>

class QIODevice;
class QPainter;

// One page of the test print: the form at its size on paper, a sample text
// in each placement's place. The preview, the printer and the PDF all draw it
// through PaintPrintPage, so that what the preview shows is what is printed.

struct PrintItem {
    LayoutEntry Entry;
    QString Text;
};

struct PrintPage {
    QImage Image; // the form image; its size is the page's in pixels
    PageResolution Resolution;
    int FormFontSize = 12;
    QList<PrintItem> Items;
    bool DataOnly = true;      // leave the form image out (pre-printed paper)
    bool OutlineBoxes = false; // a thin rectangle round each box entry
    double OffsetXMm = 0;      // shifts everything printed, for the printer's feed
    double OffsetYMm = 0;

    QSize Pixels() const { return Image.size(); }
    QSizeF SizeMm() const { return PhysicalSizeMm(Pixels(), Resolution); }
};

// The entries of a layout that are drawn (lines failing the reading rules are
// left out, as on the editor's picture), in file order.
QList<LayoutEntry> DrawableEntries(const QStringList& configList);

// Draws the page onto p, whose device has unitsPerMm units per millimetre
// and the page's top-left corner at its origin. scaledImage, when given, is
// the form image already scaled to the page's size in device units (the
// preview keeps one, so that a repaint does not scale a scan again).
void PaintPrintPage(QPainter& p, const PrintPage& page, double unitsPerMmX, double unitsPerMmY,
                    const QImage* scaledImage = nullptr);

// What does not print as the numbers ask: texts that do not fall wholly on
// the page (with the offset), and boxes too small for one line of their
// text. One line each, "Key at (X, Y)".
struct PageProblems {
    QStringList OutsidePage;
    QStringList TooSmall;
};
PageProblems FindPageProblems(const PrintPage& page);

// The page as a PDF of the form's size on paper, texts as text. The file is
// written whole or not at all; a failure raises Exception with the reason.
void WritePrintPdf(const PrintPage& page, const QString& path);
void WritePrintPdf(const PrintPage& page, QIODevice& device);
