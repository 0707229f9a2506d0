#include "core/analysis/BoxFinder.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

// How the search goes: the page is cut into dark (ink) and light (paper)
// pixels at a threshold under the paper's own shade; short breaks in long
// lines are closed; the light pixels are joined into 4-connected regions in
// one pass over their row runs (union-find); a region that touches no edge
// of the page is enclosed by ink, and it is a box when it fills an upright
// rectangle with straight sides. Text inside a box only makes holes in its
// region, shared lines need nothing special, and rounded corners and a small
// skew only shave the region's corners. Every pass is linear in the pixels,
// and the run store is capped, so no page costs more than a bounded time and
// memory.

namespace {

// Above this many light runs the page is noise, not a form.
constexpr qint64 RunLimit = 8'000'000;
// Smallest inner side of a box, in pixels (a 72-DPI check box is about 8).
constexpr int MinSide = 5;

// The image as rows of 8-bit grey or 32-bit colour. Other formats are
// converted a row at a time, so that a palette or 16-bit scan costs no
// second copy of the page.
struct Source {
    QImage Image;
    QRect Area;
    QImage::Format Format; // of the rows handed out
    bool Native;
    mutable QImage Row; // the converted row, for other formats

    const uchar* Line(int y) const {
        if (Native) {
            const int depth = Format == QImage::Format_Grayscale8 ? 1 : 4;
            return Image.constScanLine(Area.top() + y) + qsizetype(Area.left()) * depth;
        }
        Row =
            Image.copy(QRect(Area.left(), Area.top() + y, Area.width(), 1)).convertToFormat(Format);
        return Row.isNull() ? nullptr : Row.constScanLine(0);
    }
};

Source Prepare(const QImage& image, const QRect& area) {
    Source s{image, area, image.format(), true, {}};
    switch (image.format()) {
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32:
    case QImage::Format_ARGB32_Premultiplied:
    case QImage::Format_Grayscale8:
        break;
    case QImage::Format_Grayscale16:
        s.Format = QImage::Format_Grayscale8;
        s.Native = false;
        break;
    default:
        s.Format = image.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32;
        s.Native = false;
        break;
    }
    return s;
}

// Pixel kinds of the mask.
constexpr uint8_t PaperPx = 0, InkPx = 1, TintPx = 2;

// Chroma from which a light pixel is tint rather than paper: a white cell
// bordered by a tinted band (the amount column of a tax form) is closed by
// the band, while the grey fringe of a scanned line stays paper.
constexpr int TintChroma = 20;

inline int Lum(int r, int g, int b) {
    return (r * 77 + g * 150 + b * 29) >> 8;
}

// A pixel's luminance over white paper (0 black, 255 white).
inline int LumOverWhite(QRgb c, QImage::Format f) {
    const int lum = Lum(qRed(c), qGreen(c), qBlue(c));
    if (f == QImage::Format_ARGB32)
        return (lum * qAlpha(c) + 255 * (255 - qAlpha(c))) / 255;
    if (f == QImage::Format_ARGB32_Premultiplied)
        return std::min(255, lum + 255 - qAlpha(c));
    return lum;
}

// One row of the area as luminance over white paper.
void Luminance(const Source& s, int y, uint8_t* out) {
    const int w = s.Area.width();
    const uchar* line = s.Line(y);
    if (!line) {
        std::fill(out, out + w, uint8_t(255));
        return;
    }
    if (s.Format == QImage::Format_Grayscale8) {
        std::copy(line, line + w, out);
        return;
    }
    const QRgb* px = reinterpret_cast<const QRgb*>(line);
    for (int x = 0; x < w; ++x)
        out[x] = uint8_t(LumOverWhite(px[x], s.Format));
}

// One row of the area as mask pixels. The opaque formats, which are what
// the window hands over, take a branch-free loop the compiler vectorises:
// this loop is a third of the search's time on a 600-DPI page.
void ClassifyRow(const Source& s, int y, int threshold, uint8_t* m) {
    const int w = s.Area.width();
    const uchar* line = s.Line(y);
    if (!line) {
        std::fill(m, m + w, PaperPx);
        return;
    }
    if (s.Format == QImage::Format_Grayscale8) {
        for (int x = 0; x < w; ++x)
            m[x] = line[x] < threshold ? InkPx : PaperPx;
        return;
    }
    const QRgb* px = reinterpret_cast<const QRgb*>(line);
    if (s.Format == QImage::Format_RGB32) {
        for (int x = 0; x < w; ++x) {
            const uint32_t c = px[x];
            const int r = int((c >> 16) & 0xff), g = int((c >> 8) & 0xff), b = int(c & 0xff);
            const int hi = std::max(r, std::max(g, b)), lo = std::min(r, std::min(g, b));
            const uint8_t ink = Lum(r, g, b) < threshold;
            const uint8_t tint = hi - lo >= TintChroma;
            m[x] = uint8_t(ink | ((tint & (ink ^ 1)) << 1));
        }
        return;
    }
    for (int x = 0; x < w; ++x) {
        const QRgb c = px[x];
        const int hi = std::max({qRed(c), qGreen(c), qBlue(c)});
        const int lo = std::min({qRed(c), qGreen(c), qBlue(c)});
        m[x] = LumOverWhite(c, s.Format) < threshold ? InkPx
               : hi - lo >= TintChroma               ? TintPx
                                                     : PaperPx;
    }
}

// The paper's shade: the commonest light value of a sample of the area.
int PaperShade(const Source& s, std::vector<uint8_t>& row) {
    qint64 hist[256] = {};
    const int h = s.Area.height();
    const int step = std::max(1, h / 512);
    for (int y = 0; y < h; y += step) {
        Luminance(s, y, row.data());
        for (int x = 0; x < s.Area.width(); x += 3)
            ++hist[row[size_t(x)]];
    }
    int best = 255;
    qint64 bestCount = 0;
    for (int v = 100; v < 256; ++v) {
        // A little smoothing: a noisy paper spreads over neighbouring shades.
        const qint64 c = hist[v] + (v > 0 ? hist[v - 1] : 0) + (v < 255 ? hist[v + 1] : 0);
        if (c > bestCount) {
            bestCount = c;
            best = v;
        }
    }
    return best;
}

// Scanning the mask eight pixels at a time: a page is mostly long runs of
// paper, and these scans are most of the search's time otherwise.
constexpr uint64_t EveryByte = 0x0101010101010101ull;

inline uint64_t Word(const uint8_t* p) {
    uint64_t w;
    std::memcpy(&w, p, sizeof w);
    return w;
}

// The first x from x on where m has ink (or w).
inline int NextInk(const uint8_t* m, int x, int w) {
    while (x + 8 <= w && (Word(m + x) & EveryByte) == 0)
        x += 8;
    while (x < w && m[x] != InkPx)
        ++x;
    return x;
}

// The first x from x on where m is not kind (or w).
inline int RunEnd(const uint8_t* m, int x, int w, uint8_t kind) {
    const uint64_t all = EveryByte * kind;
    while (x + 8 <= w && Word(m + x) == all)
        x += 8;
    while (x < w && m[x] == kind)
        ++x;
    return x;
}

// Whether a break of gap pixels between two ink runs of lengths a and b is
// a flaw in one line: a pixel or two inside a line at least three thick, or
// up to about 2 % of the line's length.
bool Bridges(int gap, int a, int b) {
    return (gap <= 2 && a >= 3 && b >= 3) || qint64(gap) * 45 <= qint64(a) + b;
}

// The paper region under one pixel of the searched area: whether there is
// one (not ink) and which edges of the area it reaches.
struct Probe {
    QPoint At; // in area coordinates
    bool Found = false;
    bool Left = false, Right = false, Top = false, Bottom = false;
};

class Finder {
public:
    Finder(const Source& s, const BoxSearchCancelFn& cancelled)
        : S(s), W(s.Area.width()), H(s.Area.height()), Cancelled(cancelled) {}

    Probe* Probed = nullptr;

    bool Run(QVector<QRect>& boxes) {
        if (!BuildMask() || !CloseColumns() || !Label())
            return false;
        Judge(boxes);
        return true;
    }

private:
    bool Stop(int y) const { return (y & 63) == 0 && Cancelled && Cancelled(); }

    bool BuildMask() {
        Mask.assign(size_t(W) * size_t(H), 0);
        std::vector<uint8_t> lum(static_cast<size_t>(W));
        const int paper = PaperShade(S, lum);
        const int threshold = paper * 7 / 10;
        for (int y = 0; y < H; ++y) {
            if (Stop(y))
                return false;
            uint8_t* m = &Mask[size_t(y) * size_t(W)];
            ClassifyRow(S, y, threshold, m);
            // Close breaks along the row.
            int prevStart = -1, prevEnd = -1;
            for (int x = NextInk(m, 0, W); x < W; x = NextInk(m, x, W)) {
                const int start = x;
                x = RunEnd(m, x, W, InkPx);
                if (prevEnd >= 0 && Bridges(start - prevEnd, prevEnd - prevStart, x - start)) {
                    std::fill(m + prevEnd, m + start, InkPx);
                } else {
                    prevStart = start;
                }
                prevEnd = x;
            }
        }
        return true;
    }

    void CloseColumnRun(int x, int start, int end, std::vector<int>& prevStart,
                        std::vector<int>& prevEnd) {
        const size_t ux = size_t(x);
        if (prevEnd[ux] >= 0 &&
            Bridges(start - prevEnd[ux], prevEnd[ux] - prevStart[ux], end - start)) {
            for (int y = prevEnd[ux]; y < start; ++y)
                Mask[size_t(y) * size_t(W) + ux] = InkPx;
        } else {
            prevStart[ux] = start;
        }
        prevEnd[ux] = end;
    }

    // The same closing down the columns, one row at a time.
    bool CloseColumns() {
        std::vector<int> prevStart(size_t(W), -1), prevEnd(size_t(W), -1), cur(size_t(W), -1);
        const std::vector<uint8_t> none(size_t(W), PaperPx);
        for (int y = 0; y < H; ++y) {
            if (Stop(y))
                return false;
            // Only where ink starts or stops since the row above.
            const uint8_t* m = &Mask[size_t(y) * size_t(W)];
            const uint8_t* above = y > 0 ? m - W : none.data();
            for (int x = 0; x < W;) {
                if (x + 8 <= W && ((Word(m + x) ^ Word(above + x)) & EveryByte) == 0) {
                    x += 8;
                    continue;
                }
                const size_t ux = size_t(x);
                if (m[x] == InkPx) {
                    if (cur[ux] < 0)
                        cur[ux] = y;
                } else if (cur[ux] >= 0) {
                    CloseColumnRun(x, cur[ux], y, prevStart, prevEnd);
                    cur[ux] = -1;
                }
                ++x;
            }
        }
        for (int x = 0; x < W; ++x)
            if (cur[size_t(x)] >= 0)
                CloseColumnRun(x, cur[size_t(x)], H, prevStart, prevEnd);
        return true;
    }

    int Find(int r) {
        while (Parent[size_t(r)] != r) {
            Parent[size_t(r)] = Parent[size_t(Parent[size_t(r)])];
            r = Parent[size_t(r)];
        }
        return r;
    }

    void Unite(int a, int b) {
        a = Find(a);
        b = Find(b);
        if (a != b)
            Parent[size_t(std::max(a, b))] = std::min(a, b);
    }

    // Light regions, 4-connected, from the row runs.
    bool Label() {
        RowFirst.assign(size_t(H) + 1, 0);
        for (int y = 0; y < H; ++y) {
            if (Stop(y))
                return false;
            RowFirst[size_t(y)] = int(Start.size());
            int above = y > 0 ? RowFirst[size_t(y - 1)] : 0;
            const uint8_t* m = &Mask[size_t(y) * size_t(W)];
            for (int x = 0; x < W;) {
                if (m[x] == InkPx) {
                    x = RunEnd(m, x, W, InkPx);
                    continue;
                }
                const int s = x;
                const uint8_t kind = m[x];
                x = RunEnd(m, x, W, kind);
                if (qint64(Start.size()) >= RunLimit)
                    return false;
                Start.push_back(s);
                End.push_back(x);
                Kind.push_back(kind);
                const int r = int(Parent.size());
                Parent.push_back(r);
                // The runs above that overlap this one: both rows are in
                // order, so one pointer walks the row above once.
                while (above < RowFirst[size_t(y)] && End[size_t(above)] <= s)
                    ++above;
                for (int p = above; p < RowFirst[size_t(y)] && Start[size_t(p)] < x; ++p)
                    if (Kind[size_t(p)] == kind)
                        Unite(r, p);
            }
        }
        RowFirst[size_t(H)] = int(Start.size());
        return true;
    }

    struct Region {
        int Left = INT_MAX, Right = -1, Top = INT_MAX, Bottom = -1; // inclusive
        qint64 Area = 0;
        bool Open = false; // touches the area's edge
        int Offset = -1;   // into the row extents, for candidates
    };

    void Judge(QVector<QRect>& boxes) {
        const int n = int(Start.size());
        std::vector<Region> regions;
        std::vector<int> regionOf(static_cast<size_t>(n));
        std::vector<int> idOfRoot(size_t(n), -1);
        int probed = -1;
        for (int y = 0; y < H; ++y) {
            for (int r = RowFirst[size_t(y)]; r < RowFirst[size_t(y) + 1]; ++r) {
                const int root = Find(r);
                int& id = idOfRoot[size_t(root)];
                if (id < 0) {
                    id = int(regions.size());
                    regions.emplace_back();
                }
                regionOf[size_t(r)] = id;
                Region& g = regions[size_t(id)];
                const int s = Start[size_t(r)], e = End[size_t(r)];
                if (Probed && y == Probed->At.y() && s <= Probed->At.x() && Probed->At.x() < e)
                    probed = id;
                g.Left = std::min(g.Left, s);
                g.Right = std::max(g.Right, e - 1);
                g.Top = std::min(g.Top, y);
                g.Bottom = std::max(g.Bottom, y);
                g.Area += e - s;
                if (s == 0 || e == W || y == 0 || y == H - 1)
                    g.Open = true;
            }
        }
        if (probed >= 0) {
            const Region& g = regions[size_t(probed)];
            Probed->Found = true;
            Probed->Left = g.Left == 0;
            Probed->Right = g.Right == W - 1;
            Probed->Top = g.Top == 0;
            Probed->Bottom = g.Bottom == H - 1;
        }
        Parent.clear();
        Parent.shrink_to_fit();
        // Row extents (first and last light pixel of each row) of the
        // regions that may be boxes.
        size_t total = 0;
        for (Region& g : regions) {
            if (g.Open || g.Right - g.Left + 1 < MinSide || g.Bottom - g.Top + 1 < MinSide)
                continue;
            g.Offset = int(total);
            total += size_t(g.Bottom - g.Top + 1);
        }
        std::vector<int> lefts(total, INT_MAX), rights(total, -1);
        for (int y = 0; y < H; ++y) {
            for (int r = RowFirst[size_t(y)]; r < RowFirst[size_t(y) + 1]; ++r) {
                const Region& g = regions[size_t(regionOf[size_t(r)])];
                if (g.Offset < 0)
                    continue;
                const size_t i = size_t(g.Offset + y - g.Top);
                lefts[i] = std::min(lefts[i], Start[size_t(r)]);
                rights[i] = std::max(rights[i], End[size_t(r)] - 1);
            }
        }
        for (const Region& g : regions) {
            if (g.Offset < 0)
                continue;
            QRect inner;
            if (IsBox(g, &lefts[size_t(g.Offset)], &rights[size_t(g.Offset)], inner))
                boxes.push_back(inner.translated(S.Area.topLeft()));
        }
    }

    static int Median(std::vector<int> v) {
        const auto mid = v.begin() + std::ptrdiff_t(v.size() / 2);
        std::nth_element(v.begin(), mid, v.end());
        return *mid;
    }

    // A region is a box when its row extents are those of an upright
    // rectangle: straight sides (a corner's rounding and a degree of skew
    // allowed for) and the rectangle filled.
    bool Dark(int x, int y) const {
        return x >= 0 && y >= 0 && x < W && y < H &&
               Mask[size_t(y) * size_t(W) + size_t(x)] == InkPx;
    }

    // How thick the ink is beyond (x, y) in the direction (dx, dy), the
    // first pixel or two allowed to be paper (a skewed side wanders).
    int InkDepth(int x, int y, int dx, int dy, int limit) const {
        int k = 0;
        while (k < 2 && !Dark(x, y)) {
            x += dx;
            y += dy;
            ++k;
        }
        int n = 0;
        while (n < limit && Dark(x, y)) {
            x += dx;
            y += dy;
            ++n;
        }
        return n;
    }

    bool IsBox(const Region& g, const int* left, const int* right, QRect& inner) const {
        const int h = g.Bottom - g.Top + 1;
        const int l = Median(std::vector<int>(left, left + h));
        const int r = Median(std::vector<int>(right, right + h));
        const int w = r - l + 1;
        if (w < MinSide)
            return false;
        // Top and bottom: where columns across the middle enter and leave.
        constexpr int Samples = 15;
        std::vector<int> tops, bottoms;
        for (int k = 0; k < Samples; ++k) {
            const int x = l + int(std::lround((0.2 + 0.6 * k / (Samples - 1)) * (w - 1)));
            int t = -1, b = -1;
            for (int i = 0; i < h; ++i)
                if (left[i] <= x && x <= right[i]) {
                    if (t < 0)
                        t = i;
                    b = i;
                }
            if (t < 0)
                return false;
            tops.push_back(t);
            bottoms.push_back(b);
        }
        const int t = Median(tops), b = Median(bottoms);
        const int ih = b - t + 1;
        if (ih < MinSide)
            return false;
        // A pixel of wobble, and the drift of a degree of skew.
        const double tolX = 1 + 0.0175 * ih, tolY = 1 + 0.0175 * w;
        int straightY = 0;
        for (int k = 0; k < Samples; ++k)
            if (std::abs(tops[size_t(k)] - t) <= tolY && std::abs(bottoms[size_t(k)] - b) <= tolY)
                ++straightY;
        if (straightY * 10 < Samples * 9)
            return false;
        const int from = t + ih / 10, to = b - ih / 10;
        int rows = 0, straightX = 0;
        for (int i = from; i <= to; ++i) {
            ++rows;
            if (std::abs(left[i] - l) <= tolX && std::abs(right[i] - r) <= tolX)
                ++straightX;
        }
        if (rows == 0 || straightX * 100 < rows * 90)
            return false;
        // Corners: square, or rounded a little. The counters of letters
        // (o, D, 0) are rectangles with straight sides at small sizes, but
        // their corners are cut deep.
        const double cut = 0.1 * std::min(w, ih) + 0.01 * std::max(w, ih);
        const auto inside = [&](int i, int x) { return left[i] <= x && x <= right[i]; };
        const int corners[4][4] = {{t, l, 1, 1}, {t, r, 1, -1}, {b, l, -1, 1}, {b, r, -1, -1}};
        for (const auto& c : corners) {
            int k = 0;
            while (k <= cut && !inside(c[0] + c[2] * k, c[1] + c[3] * k))
                ++k;
            if (k > cut)
                return false;
        }
        // Lines, not strokes: a letter's counter is ringed by ink a fifth of
        // its size or more on every side, a box by lines thinner than that
        // on at least one.
        const int small = std::min(w, ih), limit = small / 5 + 1;
        int thinnest = limit;
        int inked[4] = {};
        for (int q = 1; q <= 3; ++q) {
            // From the region's own edge there: a skewed side is not where
            // the upright estimate puts it.
            const int x = l + (w - 1) * q / 4, i = t + (ih - 1) * q / 4;
            int ct = t, cb = b;
            while (ct > 0 && inside(ct - 1, x))
                --ct;
            while (ct < b && !inside(ct, x))
                ++ct;
            while (cb < h - 1 && inside(cb + 1, x))
                ++cb;
            while (cb > t && !inside(cb, x))
                --cb;
            const int y = g.Top + i;
            const int depth[4] = {
                InkDepth(x, g.Top + ct - 1, 0, -1, limit), InkDepth(x, g.Top + cb + 1, 0, 1, limit),
                InkDepth(left[i] - 1, y, -1, 0, limit), InkDepth(right[i] + 1, y, 1, 0, limit)};
            for (int k = 0; k < 4; ++k) {
                thinnest = std::min(thinnest, depth[k]);
                inked[k] += depth[k] > 0;
            }
        }
        if (thinnest * 5 > small)
            return false;
        // Ruled on three sides at least; the fourth may be the edge of a
        // tinted band.
        if (std::count_if(inked, inked + 4, [](int n) { return n >= 2; }) < 3)
            return false;
        qint64 extent = 0;
        for (int i = 0; i < h; ++i)
            extent += right[i] - left[i] + 1;
        const qint64 rect = qint64(w) * ih;
        if (extent * 100 < rect * 90 || extent * 100 > rect * 112)
            return false;
        // Mostly ink inside is a blot, not a box.
        if (g.Area * 5 < rect)
            return false;
        inner = QRect(l, g.Top + t, w, ih);
        return true;
    }

    const Source& S;
    const int W, H;
    const BoxSearchCancelFn& Cancelled;
    std::vector<uint8_t> Mask;
    std::vector<int> Start, End, Parent, RowFirst;
    std::vector<uint8_t> Kind; // of each run: paper or tint
};

QVector<QRect> FindIn(const QImage& image, const QRect& area, const BoxSearchCancelFn& cancelled,
                      Probe* probe = nullptr) {
    QVector<QRect> boxes;
    if (image.isNull() || area.isEmpty() ||
        qint64(area.width()) * area.height() > BoxSearchPixelLimit)
        return boxes;
    const Source s = Prepare(image, area);
    Finder f(s, cancelled);
    f.Probed = probe;
    if (!f.Run(boxes))
        return {};
    std::sort(boxes.begin(), boxes.end(), [](const QRect& a, const QRect& b) {
        return a.top() != b.top() ? a.top() < b.top() : a.left() < b.left();
    });
    return boxes;
}

} // namespace

QVector<QRect> FindBoxes(const QImage& image, const BoxSearchCancelFn& cancelled) {
    return FindIn(image, image.rect(), cancelled);
}

QRect InnermostBoxAt(const QVector<QRect>& boxes, QPoint point) {
    QRect best;
    for (const QRect& b : boxes)
        if (b.contains(point) && (best.isEmpty() || qint64(b.width()) * b.height() <
                                                        qint64(best.width()) * best.height()))
            best = b;
    return best;
}

QRect FindBoxAround(const QImage& image, QPoint point) {
    if (image.isNull() || !image.rect().contains(point))
        return {};
    // A small window first; then it grows where the click's paper runs out
    // of it, so that a wide field costs a strip, not a square of its width.
    QRect area = QRect(point - QPoint(96, 96), QSize(193, 193)) & image.rect();
    for (;;) {
        Probe probe{point - area.topLeft()};
        const QRect box = InnermostBoxAt(FindIn(image, area, {}, &probe), point);
        if (!box.isEmpty() || area == image.rect())
            return box;
        const QRect page = image.rect();
        if ((probe.Left && area.left() == page.left()) ||
            (probe.Right && area.right() == page.right()) ||
            (probe.Top && area.top() == page.top()) ||
            (probe.Bottom && area.bottom() == page.bottom()))
            return {}; // the click's paper reaches the page's edge: nothing closes it
        const int dw = area.width(), dh = area.height();
        QRect next = area;
        if (probe.Found && (probe.Left || probe.Right || probe.Top || probe.Bottom)) {
            if (probe.Left)
                next.setLeft(area.left() - dw);
            if (probe.Right)
                next.setRight(area.right() + dw);
            if (probe.Top)
                next.setTop(area.top() - dh);
            if (probe.Bottom)
                next.setBottom(area.bottom() + dh);
        } else {
            // On ink, or in a closed shape that is no box (a letter): the
            // box around it, if any, is larger.
            next.adjust(-dw, -dh, dw, dh);
        }
        area = next & page;
    }
}

FittedEntry EntryFittingBox(const QRect& inner, QSize textSize) {
    FittedEntry e;
    e.X = inner.left();
    e.Y = inner.top();
    e.W = inner.right() - 12 - e.X;
    e.H = inner.bottom() + 7 - e.Y;
    if (e.W > 10 && e.H > 10) {
        e.IsBox = true;
        return e;
    }
    e.X = inner.left() + (inner.width() - textSize.width()) / 2;
    e.Y = inner.top() + (inner.height() - textSize.height()) / 2;
    e.W = e.H = 0;
    return e;
}
