#pragma once

#include <QByteArray>
#include <QSize>
#include <QSizeF>
#include <QString>

class QIODevice;

// The form's size on paper: the resolution its PNG stores, or a stated
// default when it stores none or one no scanner makes.

inline constexpr double DefaultFormDpi = 150;
inline constexpr double MinPlausibleDpi = 50;
inline constexpr double MaxPlausibleDpi = 2400;

enum class ResolutionSource {
    Stored,      // the PNG's pHYs chunk, in dots per metre
    NoneStored,  // no pHYs chunk, or one giving only the aspect ratio
    Implausible, // a pHYs chunk outside MinPlausibleDpi..MaxPlausibleDpi
    Unreadable,  // not a PNG, or its chunks could not be walked
};

struct PageResolution {
    double DpiX = DefaultFormDpi;
    double DpiY = DefaultFormDpi;
    ResolutionSource Source = ResolutionSource::NoneStored;
    // What the PNG stored, for the message (0 when nothing).
    double StoredDpiX = 0;
    double StoredDpiY = 0;
};

// Qt reports 96 DPI for a PNG without a pHYs chunk, so the chunk itself is
// looked up: the chunks before the image data are walked, bounds-checked,
// without reading their data except pHYs's nine bytes.
PageResolution ReadPngResolution(QIODevice& device);
PageResolution ReadPngResolutionFile(const QString& path);
PageResolution ReadPngResolutionBytes(const QByteArray& bytes);

// The page size in millimetres of an image of pixels at that resolution.
QSizeF PhysicalSizeMm(QSize pixels, const PageResolution& resolution);

// The sentence the preview shows, e.g. "210.0 x 297.0 mm at 300 DPI (stored
// in the image)". Translated.
QString DescribePageSize(QSize pixels, const PageResolution& resolution);
