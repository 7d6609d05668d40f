#include "landscape_editing/core/MapDraw.h"

#include "engine/KxMathUtils.h"
#include "landscape_editing/core/AnsiText.h"
#include "platform/Numbers.h"

#include <QPainter>
#include <QPolygon>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>
#include <vector>

namespace {
constexpr QColor kGrey(160, 160, 160);
constexpr QColor kRed(255, 0, 0);
constexpr QColor kLime(0, 255, 0);
constexpr QColor kYellow(255, 255, 0);
constexpr QColor kBlue(0, 0, 255);

// Scaled pictures larger than this are drawn straight into the view, which costs no more than
// the view's own pixels, instead of being kept.
constexpr int kLargestKept = 1024;

// Cache slots of the pictures: kind in the top bits, patch index below.
enum class TSlot : std::uint64_t { Texture = 1, Forest = 2, LowResForest = 3 };
std::uint64_t Slot(TSlot kind, std::uint64_t index, std::uint64_t layer = 0) {
    return std::uint64_t(kind) << 56 | index << 2 | layer;
}

QColor fromWindowsRgb(std::uint32_t c) {
    return QColor(int(c & 0xff), int((c >> 8) & 0xff), int((c >> 16) & 0xff));
}

QColor heightColour(std::uint16_t height) {
    static const QColor colours[8] = {kRed,
                                      kLime,
                                      kYellow,
                                      kBlue,
                                      QColor(255, 0, 255),
                                      QColor(0, 255, 255),
                                      QColor(255, 255, 255),
                                      QColor(192, 220, 192)};
    return colours[height % 8];
}

QPoint toScreen(const TMapView& view, float x, float y) {
    const TPointI s = view.WorldToScreen(x, y);
    return {s.x, s.y};
}

// Whether the box from (left, top) to (right, bottom) comes within two pixels of the view; what
// lies further out draws nothing, so the painter need not be asked.
bool nearView(int left, int top, int right, int bottom, int w, int h) {
    return right >= -2 && left <= w + 1 && bottom >= -2 && top <= h + 1;
}

bool overlaps(const TViewRect& r, int w, int h) {
    return r.Right > 0 && r.Left < w && r.Bottom > 0 && r.Top < h;
}

QRect qrect(const TViewRect& r) {
    return QRect(QPoint(r.Left, r.Top), QPoint(r.Right, r.Bottom));
}

bool hasPicture(const TMapPicture& picture) {
    return picture.Image && !picture.Image->isNull();
}

// The 32-bit pixels of the view, taken before any painter starts on it.
class TPixels {
public:
    explicit TPixels(QImage& image)
        : bits_(reinterpret_cast<QRgb*>(image.bits())), width_(image.width()),
          height_(image.height()), stride_(image.bytesPerLine() / 4) {}

    QRgb* Row(int y) const { return bits_ + stride_ * y; }
    int Width() const { return width_; }
    int Height() const { return height_; }

    void Fill(QRect r, QRgb colour) const {
        r &= QRect(0, 0, width_, height_);
        for (int y = r.top(); y <= r.bottom(); ++y)
            std::fill_n(Row(y) + r.left(), r.width(), colour);
    }

    // picture's pixels with its top-left at (x, y); keyed pictures leave their 0 pixels out.
    void Copy(const QImage& picture, int x, int y, bool keyed) const {
        const QRect r =
            QRect(x, y, picture.width(), picture.height()) & QRect(0, 0, width_, height_);
        for (int row = r.top(); row <= r.bottom(); ++row) {
            const QRgb* from =
                reinterpret_cast<const QRgb*>(picture.constScanLine(row - y)) + (r.left() - x);
            QRgb* to = Row(row) + r.left();
            if (!keyed) {
                std::memcpy(to, from, std::size_t(r.width()) * 4);
                continue;
            }
            for (int i = 0; i < r.width(); ++i)
                if (from[i])
                    to[i] = from[i];
        }
    }

private:
    QRgb* bits_;
    int width_, height_;
    qsizetype stride_;
};

// 32-bit pixels as red, green, blue bytes: the last step of every frame, so worth the
// processor's byte shuffle where it has one.
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
__attribute__((target("ssse3"))) int ToRgb888Shuffled(const QRgb* from, uchar* to, int count) {
    // Each pixel's bytes are blue, green, red, alpha in memory.
    const __m128i order = _mm_setr_epi8(2, 1, 0, 6, 5, 4, 10, 9, 8, 14, 13, 12, -1, -1, -1, -1);
    int x = 0;
    // Each store writes four bytes beyond its twelve, which the next store or the rest covers.
    for (; x + 6 <= count; x += 4, to += 12)
        _mm_storeu_si128(
            reinterpret_cast<__m128i*>(to),
            _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(from + x)), order));
    return x;
}
#endif

void ToRgb888(const QRgb* from, uchar* to, int count) {
    int x = 0;
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
    static const bool shuffle = __builtin_cpu_supports("ssse3");
    if (shuffle) {
        x = ToRgb888Shuffled(from, to, count);
        to += 3 * x;
    }
#endif
    const auto r = [](QRgb p) { return (p >> 16) & 0xffu; };
    const auto g = [](QRgb p) { return (p >> 8) & 0xffu; };
    const auto b = [](QRgb p) { return p & 0xffu; };
    for (; x + 4 <= count; x += 4, to += 12) {
        const QRgb p0 = from[x], p1 = from[x + 1], p2 = from[x + 2], p3 = from[x + 3];
        const std::uint32_t words[3] = {
            r(p0) | g(p0) << 8 | b(p0) << 16 | r(p1) << 24,
            g(p1) | b(p1) << 8 | r(p2) << 16 | g(p2) << 24,
            b(p2) | r(p3) << 8 | g(p3) << 16 | b(p3) << 24,
        };
        std::memcpy(to, words, 12);
    }
    for (; x < count; ++x, to += 3) {
        to[0] = uchar(r(from[x]));
        to[1] = uchar(g(from[x]));
        to[2] = uchar(b(from[x]));
    }
}

// Where a frame is drawn: pictures and lines into 32-bit pixels, texts on the view itself when
// its format differs (the edges of text blend with other rounding in other formats, while
// pictures and lines without antialiasing come out the same). The view takes the 32-bit pixels
// when the first text is drawn, or at the end.
class TCanvas {
public:
    TCanvas(QImage& view, TMapDrawCache& cache)
        : view_(view),
          ground_(view.format() == QImage::Format_RGB32 ? view : cache.Frame(view.size())),
          onView_(view.format() == QImage::Format_RGB32) {
        pixels_.emplace(ground_); // before the painter starts on it
        painter_.begin(&ground_);
    }
    ~TCanvas() { Finish(); }
    TCanvas(const TCanvas&) = delete;
    TCanvas& operator=(const TCanvas&) = delete;

    QPainter& Painter() { return painter_; }
    // The 32-bit pixels; only while no text has been drawn.
    const TPixels& Pixels() const { return *pixels_; }
    QPainter& ForText() {
        if (!onView_)
            MoveToView();
        return painter_;
    }
    void Finish() {
        if (!onView_)
            MoveToView();
        if (painter_.isActive())
            painter_.end();
    }

    // The pixels from a to b on one row or column, both ends included, as a solid one-pixel
    // pen draws them; the part beyond the view is left out.
    void Run(QPoint a, QPoint b, QRgb colour) {
        QImage& image = onView_ ? view_ : ground_;
        const QRect run = QRect(QPoint(std::min(a.x(), b.x()), std::min(a.y(), b.y())),
                                QPoint(std::max(a.x(), b.x()), std::max(a.y(), b.y()))) &
                          image.rect();
        if (run.isEmpty())
            return;
        if (image.format() == QImage::Format_RGB32) {
            for (int y = run.top(); y <= run.bottom(); ++y)
                std::fill_n(reinterpret_cast<QRgb*>(image.scanLine(y)) + run.left(), run.width(),
                            colour);
            return;
        }
        for (int y = run.top(); y <= run.bottom(); ++y) {
            uchar* p = image.scanLine(y) + 3 * run.left();
            for (int x = 0; x < run.width(); ++x, p += 3) {
                p[0] = uchar(qRed(colour));
                p[1] = uchar(qGreen(colour));
                p[2] = uchar(qBlue(colour));
            }
        }
    }

    // Sets the pixels of stamp at origin: the pen's in pen, the brush's in brush. False, with
    // nothing set, when the stamp comes within two pixels of the view's edge.
    bool Put(const TMapDrawCache::TStamp& stamp, QPoint origin, QRgb pen, QRgb brush) {
        const QRect at = stamp.Extent.translated(origin);
        QImage& image = onView_ ? view_ : ground_;
        if (at.left() < 2 || at.top() < 2 || at.right() >= image.width() - 2 ||
            at.bottom() >= image.height() - 2)
            return false;
        if (image.format() == QImage::Format_RGB32) {
            uchar* bits = image.bits();
            const qsizetype stride = image.bytesPerLine();
            for (const QPoint& q : stamp.Brush)
                reinterpret_cast<QRgb*>(bits + stride * (origin.y() + q.y()))[origin.x() + q.x()] =
                    brush;
            for (const QPoint& q : stamp.Pen)
                reinterpret_cast<QRgb*>(bits + stride * (origin.y() + q.y()))[origin.x() + q.x()] =
                    pen;
            return true;
        }
        if (image.format() != QImage::Format_RGB888)
            return false;
        uchar* bits = image.bits();
        const qsizetype stride = image.bytesPerLine();
        const auto set = [&](const QPoint& q, QRgb c) {
            uchar* p = bits + stride * (origin.y() + q.y()) + 3 * (origin.x() + q.x());
            p[0] = uchar(qRed(c));
            p[1] = uchar(qGreen(c));
            p[2] = uchar(qBlue(c));
        };
        for (const QPoint& q : stamp.Brush)
            set(q, brush);
        for (const QPoint& q : stamp.Pen)
            set(q, pen);
        return true;
    }

private:
    void MoveToView() {
        const QPen pen = painter_.pen();
        const QBrush brush = painter_.brush();
        painter_.end();
        if (view_.format() == QImage::Format_RGB888) {
            const int w = view_.width(), h = view_.height();
            for (int y = 0; y < h; ++y)
                ToRgb888(reinterpret_cast<const QRgb*>(ground_.constScanLine(y)), view_.scanLine(y),
                         w);
        } else {
            view_ = ground_.convertToFormat(view_.format());
        }
        onView_ = true;
        painter_.begin(&view_);
        painter_.setPen(pen);
        painter_.setBrush(brush);
    }

    QImage& view_;
    QImage& ground_; // the view itself when it has 32-bit pixels
    bool onView_;
    std::optional<TPixels> pixels_;
    QPainter painter_;
};

// Draws a picture over the view through the view pixels' source indices (-1: not drawn), each
// source row read once through read(row, columns, count, out). Keyed pictures leave their 0
// pixels out.
template <typename ReadRows>
void gather(const TPixels& view, ReadRows&& read, const std::vector<int>& columns,
            const std::vector<int>& rows, bool keyed) {
    const auto first = std::find_if(columns.begin(), columns.end(), [](int c) { return c >= 0; });
    if (first == columns.end())
        return;
    const int x0 = int(first - columns.begin());
    const int x1 =
        int(std::find_if(first, columns.end(), [](int c) { return c < 0; }) - columns.begin());
    std::vector<QRgb> sampled(std::size_t(x1 - x0));
    // Keyed rows are copied as the runs of pixels that show: forest comes in patches.
    std::vector<std::pair<int, int>> runs;
    int sampledRow = -1;
    for (int y = 0; y < view.Height(); ++y) {
        const int row = rows[std::size_t(y)];
        if (row < 0)
            continue;
        if (row != sampledRow) {
            read(row, columns.data() + x0, x1 - x0, sampled.data());
            sampledRow = row;
            runs.clear();
            for (int i = 0, n = int(sampled.size()); keyed && i < n;) {
                while (i < n && !sampled[std::size_t(i)])
                    ++i;
                const int start = i;
                while (i < n && sampled[std::size_t(i)])
                    ++i;
                if (i > start)
                    runs.emplace_back(start, i);
            }
        }
        QRgb* to = view.Row(y) + x0;
        if (!keyed) {
            std::memcpy(to, sampled.data(), sampled.size() * 4);
            continue;
        }
        for (const auto& [start, end] : runs)
            std::memcpy(to + start, sampled.data() + start, std::size_t(end - start) * 4);
    }
}

// A picture stretched from source onto target of the view, picking the pixels QPainter picks:
// an opaque one, or a black-keyed one whose 0 pixels leave the view as it is. Opaque pictures
// of other formats, or with pixels that are not opaque, are left to QPainter.
void drawStretched(QPainter& p, const TPixels& view, TMapDrawCache& cache, const QRect& target,
                   const QImage& picture, const QRect& source, bool keyed, bool opaque) {
    if (source.width() <= 0 || source.height() <= 0)
        return;
    if (!keyed && !(opaque && SampledLikeProbe(picture.format()))) {
        p.drawImage(target, picture, source);
        return;
    }
    const std::vector<int>& columns =
        cache.Samples(view.Width(), target.x(), target.width(), picture.width(), source.x(),
                      source.width(), true);
    const std::vector<int>& rows =
        cache.Samples(view.Height(), target.y(), target.height(), picture.height(), source.y(),
                      source.height(), false);
    gather(
        view,
        [&picture](int row, const int* at, int count, QRgb* out) {
            ReadRow(picture, row, at, count, out);
        },
        columns, rows, keyed);
}

// A packed texture stretched onto target, decoding only the pixels the view takes: opaque, or
// keyed, its transparent black pixels leaving the view as it is.
void drawPacked(const TPixels& view, TMapDrawCache& cache, const QRect& target,
                const platform::image::DdsPackedLevel& texture, bool keyed) {
    const std::vector<int>& columns = cache.Samples(view.Width(), target.x(), target.width(),
                                                    texture.width(), 0, texture.width(), true);
    const std::vector<int>& rows = cache.Samples(view.Height(), target.y(), target.height(),
                                                 texture.height(), 0, texture.height(), false);
    platform::image::DdsLevelSampler sampler(texture);
    gather(
        view,
        [&sampler](int row, const int* at, int count, QRgb* out) {
            sampler.readRow(row, at, count, out);
        },
        columns, rows, keyed);
}

// A packed texture onto a target whose left edge lies in the view: Qt picks the same pixels for
// it wherever it lies, so the picks of a target at the origin serve, and each view pixel decodes
// its own texture pixel. Keyed as drawPacked.
void drawPackedInView(const TPixels& view, TMapDrawCache& cache, const QRect& target,
                      const platform::image::DdsPackedLevel& texture, bool keyed) {
    const QRect shown = target & QRect(0, 0, view.Width(), view.Height());
    if (shown.isEmpty())
        return;
    const std::vector<int>& columns =
        cache.Samples(target.width(), 0, target.width(), texture.width(), 0, texture.width(), true);
    const std::vector<int>& rows = cache.Samples(target.height(), 0, target.height(),
                                                 texture.height(), 0, texture.height(), false);
    platform::image::DdsLevelSampler sampler(texture);
    const int count = shown.width();
    const int* at = columns.data() + (shown.left() - target.left());
    QRgb sampled[1024];
    std::vector<QRgb> more;
    QRgb* row = sampled;
    if (count > 1024) {
        more.resize(std::size_t(count));
        row = more.data();
    }
    int sampledRow = -1;
    for (int y = shown.top(); y <= shown.bottom(); ++y) {
        const int source = rows[std::size_t(y - target.top())];
        if (source != sampledRow) {
            sampler.readRow(source, at, count, row);
            sampledRow = source;
        }
        QRgb* to = view.Row(y) + shown.left();
        if (!keyed) {
            std::memcpy(to, row, std::size_t(count) * 4);
            continue;
        }
        for (int x = 0; x < count; ++x)
            if (row[x])
                to[x] = row[x];
    }
}

// Two black-keyed layers over the target, the upper last; merged into one picture when they
// have one size.
void drawLayers(QPainter& p, const TPixels& view, TMapDrawCache& cache, std::uint64_t slot,
                const QRect& target, const TMapPicture& lower, const TMapPicture& upper,
                const std::optional<QRect>& source) {
    const bool both = hasPicture(lower) && hasPicture(upper);
    if (both && lower.Image->size() != upper.Image->size()) {
        drawLayers(p, view, cache, slot | 1, target, lower, {}, source);
        drawLayers(p, view, cache, slot | 2, target, {}, upper, source);
        return;
    }
    // A target whose left edge lies in the view is drawn from a copy kept at its size: Qt
    // picks the same pixels wherever such a target lies. Qt starts picking again at the view's
    // left edge when the target begins beyond it, so those take their pixels frame by frame.
    if (!source && target.left() >= 0 && target.width() <= kLargestKept &&
        target.height() <= kLargestKept) {
        if (const TKeyedPicture* scaled =
                cache.ScaledKeyed(slot, lower, upper, target.width(), target.height()))
            view.Copy(*scaled, target.x(), target.y(), true);
        return;
    }
    if (const TKeyedPicture* merged = cache.Keyed(slot, lower, upper))
        drawStretched(p, view, cache, target, *merged, source.value_or(merged->rect()), true,
                      false);
}

// Whether an outline through points is small and well inside the view, so that a stamp of it
// (TMapDrawCache::Stamp) is worth making and can be set.
bool stampable(const QPoint* points, int count, int w, int h) {
    constexpr int kLargest = 256, kEdge = 4;
    int left = points[0].x(), right = left, top = points[0].y(), bottom = top;
    for (int i = 1; i < count; ++i) {
        left = std::min(left, points[i].x());
        right = std::max(right, points[i].x());
        top = std::min(top, points[i].y());
        bottom = std::max(bottom, points[i].y());
    }
    return right - left <= kLargest && bottom - top <= kLargest && left >= kEdge && top >= kEdge &&
           right < w - kEdge && bottom < h - kEdge;
}

// Rotation about z as the model transforms build it, then the move to the object's place.
struct TTurn {
    float c, s, ox, oy;
    TTurn(float heading, float x, float y)
        : c(std::cos(heading)), s(std::sin(heading)), ox(x), oy(y) {}
    QPoint operator()(const TMapView& view, float x, float y) const {
        return toScreen(view, x * c - y * s + ox, x * s + y * c + oy);
    }
};

// The three edges of every triangle of the model, turned, moved and projected; triangles wholly
// beyond one side of the view draw nothing and are left out.
void drawWireframe(QPainter& p, const TMapView& view, const TDX11File& model, float scale,
                   float heading, float ox, float oy, int w, int h) {
    const TTurn turn(heading, ox, oy);
    const auto& vertices = model.Vertices;
    std::vector<QPoint> screen(vertices.size());
    for (std::size_t i = 0; i < vertices.size(); ++i)
        screen[i] = turn(view, vertices[i].x * scale, vertices[i].y * scale);
    std::vector<QLine> lines;
    const auto& idx = model.Indices;
    for (std::size_t i = 0; i + 2 < idx.size(); i += 3) {
        if (idx[i] >= vertices.size() || idx[i + 1] >= vertices.size() ||
            idx[i + 2] >= vertices.size())
            continue;
        const QPoint a = screen[idx[i]], b = screen[idx[i + 1]], c = screen[idx[i + 2]];
        if (!nearView(std::min({a.x(), b.x(), c.x()}), std::min({a.y(), b.y(), c.y()}),
                      std::max({a.x(), b.x(), c.x()}), std::max({a.y(), b.y(), c.y()}), w, h))
            continue;
        lines.insert(lines.end(), {QLine(a, b), QLine(b, c), QLine(c, a)});
    }
    p.drawLines(lines.data(), int(lines.size()));
}

// The source rectangle of the whole-landscape bitmaps that the view covers.
QRect landscapeSource(const TMapView& view, const TMapScene& scene, int w, int h) {
    const TPointD a = view.ScreenToWorld(0, 0);
    const TPointD b = view.ScreenToWorld(w, h);
    const auto r = [](double v) { return int(platform::numbers::roundHalfEven(v)); };
    const double res = view.Resolution;
    const int x0 = r(scene.GridColumns - a.x / res), y0 = r(scene.GridRows - a.y / res);
    return QRect(x0, y0, r(scene.GridColumns - b.x / res) - x0, r(scene.GridRows - b.y / res) - y0);
}

// The pen and brush of the objects, set on the painter only when they change: neighbouring
// objects mostly share both, and each change costs the painter more than a small outline.
struct TObjectStyle {
    QPainter& p;
    std::optional<QColor> pen;
    bool filled = false;

    void set(const QColor& colour, bool fill) {
        if (pen != colour) {
            p.setPen(colour);
            pen = colour;
        }
        if (fill != filled) {
            p.setBrush(fill ? QBrush(kRed) : Qt::NoBrush);
            filled = fill;
        }
    }
};

void drawObject(TCanvas& canvas, TMapDrawCache& cache, TObjectStyle& style, const TMapView& view,
                const TMapScene& scene, const TPlacedObject& o, int w, int h) {
    if (&o == scene.SelectedObject) {
        if (!scene.SelectedMesh)
            return;
        style.set(kRed, false);
        drawWireframe(style.p, view, *scene.SelectedMesh, o.Scale, o.Heading, o.Position.x,
                      o.Position.y, w, h);
        return;
    }
    const TPointI c = view.WorldToScreen(o.Position.x, o.Position.y);
    if (c.x < 0 || c.x > w || c.y < 0 || c.y > h)
        return;
    const float x0 = o.BoundsMin.x * o.Scale, y0 = o.BoundsMin.y * o.Scale;
    const float x1 = o.BoundsMax.x * o.Scale, y1 = o.BoundsMax.y * o.Scale;
    const TTurn turn(o.Heading, o.Position.x, o.Position.y);
    const QPoint polygon[4] = {turn(view, x0, y0), turn(view, x1, y0), turn(view, x1, y1),
                               turn(view, x0, y1)};
    if (stampable(polygon, 4, w, h) &&
        canvas.Put(
            cache.Stamp(TMapDrawCache::TShape::Polygon, polygon, 4, Qt::SolidLine, o.Selected),
            polygon[0], fromWindowsRgb(o.Color).rgb(), kRed.rgb()))
        return;
    style.set(fromWindowsRgb(o.Color), o.Selected);
    style.p.drawPolygon(polygon, 4);
}

// Texts of the marks, laid out once and drawn with their top-left corner at a point; texts
// that cannot reach the view are not drawn.
class TLabels {
public:
    TLabels(TCanvas& canvas, TMapDrawCache& cache, int w, int h)
        : canvas_(canvas), cache_(cache), metrics_(canvas.Painter().font()), w_(w), h_(h) {
        cache_.LabelFont(canvas.Painter().font());
    }

    void Draw(QPoint topLeft, const QString& text) {
        // Line breaks and other controls are laid out differently by a static text.
        if (std::any_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 32; })) {
            canvas_.ForText().drawText(topLeft + QPoint(0, metrics_.ascent()), text);
            return;
        }
        const TMapDrawCache::TLabel& label = cache_.Label(text);
        // A glyph may stand out of its advance; a line height each way covers that.
        const int margin = metrics_.height();
        if (topLeft.x() + label.Advance + margin < 0 || topLeft.x() - margin > w_ ||
            topLeft.y() + 2 * margin < 0 || topLeft.y() - margin > h_)
            return;
        canvas_.ForText().drawStaticText(topLeft, label.Text);
    }
    int Advance(const QString& text) { return cache_.Label(text).Advance; }
    const QFontMetrics& Metrics() const { return metrics_; }

private:
    TCanvas& canvas_;
    TMapDrawCache& cache_;
    QFontMetrics metrics_;
    int w_, h_;
};

void drawAirports(TCanvas& canvas, TLabels& labels, const TMapView& view, const TMapScene& scene,
                  const TAirportDisplay& display, int w, int h) {
    if (!scene.Airports)
        return;
    QPainter& p = canvas.Painter();
    const auto& airports = *scene.Airports;
    for (int n = 0; n < int(airports.size()); ++n) {
        const TAirport& a = airports[n];
        const bool selected = n == display.Selected;
        p.setPen(kRed);
        const float turn = a.Heading + 3.14159265f;
        if (display.DrawSurfaces && selected && a.ModelG)
            drawWireframe(p, view, *a.ModelG, 1, turn, a.Position.x, a.Position.y, w, h);
        if (display.DrawObjects && view.Zoom > 1 && selected && a.ModelO)
            drawWireframe(p, view, *a.ModelO, 1, turn, a.Position.x, a.Position.y, w, h);
        const float hd = a.Heading, half = 1.57079633f;
        const TVector3 pa = MovePointByHeading(
            MovePointByHeading(a.Position, hd, a.RunwayLength / 2), hd + half, a.RunwayWidth / 2);
        const TVector3 pb = MovePointByHeading(pa, hd - half, a.RunwayWidth);
        const TVector3 back = MovePointByHeading(a.Position, hd + 3.14159265f, a.RunwayLength / 2);
        const TVector3 pc = MovePointByHeading(back, hd - half, a.RunwayWidth / 2);
        const TVector3 pd = MovePointByHeading(back, hd + half, a.RunwayWidth / 2);
        const QPoint q[4] = {toScreen(view, pa.x, pa.y), toScreen(view, pb.x, pb.y),
                             toScreen(view, pc.x, pc.y), toScreen(view, pd.x, pd.y)};
        p.setPen(QPen(kBlue));
        for (int i = 0; i < 4; ++i)
            p.drawLine(q[i], q[(i + 1) % 4]);
        if (display.DrawNames) {
            // The name hangs from A like the turnpoint and calibration labels.
            p.setPen(selected ? kRed : kYellow);
            labels.Draw(q[0], QString::fromLatin1(a.NameText.c_str()));
        }
    }
}

QString fixed(const char* format, double value) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, format, value);
    return QString::fromLatin1(buffer);
}

// Steps 1 to 8 on a 32-bit view: the picture layers, the rubber band and the objects.
void drawGround(TCanvas& canvas, const TMapView& view, const TMapScene& scene,
                const TViewSwitches& switches, const TMapLayers& layers, TMapDrawCache& cache) {
    const TPixels& pixels = canvas.Pixels();
    const int w = pixels.Width(), h = pixels.Height();
    QPainter& p = canvas.Painter();

    // 1. White background with a black outline.
    pixels.Fill(QRect(0, 0, w, h), qRgb(255, 255, 255));
    pixels.Fill(QRect(0, 0, w, 1), qRgb(0, 0, 0));
    pixels.Fill(QRect(0, h - 1, w, 1), qRgb(0, 0, 0));
    pixels.Fill(QRect(0, 0, 1, h), qRgb(0, 0, 0));
    pixels.Fill(QRect(w - 1, 0, 1, h), qRgb(0, 0, 0));

    // 2. Patches: texture in view, grey otherwise; each covers its right and bottom edges.
    p.setPen(Qt::NoPen);
    int newPixels = 0; // of pictures made for this frame
    for (int py = 0; py < scene.PatchesY; ++py)
        for (int px = 0; px < scene.PatchesX; ++px) {
            const TViewRect r = view.PatchRect(px, py);
            const TMapPicture texture =
                switches.DrawTextures && overlaps(r, w, h) && scene.PatchTexture
                    ? scene.PatchTexture(px, py)
                    : TMapPicture{};
            if (HasPixels(texture)) {
                const QRect target = qrect(r);
                const std::uint64_t slot =
                    Slot(TSlot::Texture, std::uint64_t(py) * scene.PatchesX + px);
                // A BC1 pixel is opaque or transparent black: such a texture is drawn keyed.
                const TMapDrawCache::TCover cover =
                    texture.Packed && texture.Packed->format == platform::image::DdsFormat::Bc1
                        ? TMapDrawCache::TCover::Keyed
                        : cache.Cover(slot, texture);
                const bool packed = texture.Packed && cover != TMapDrawCache::TCover::Blended;
                const bool keyed = cover == TMapDrawCache::TCover::Keyed;
                const bool inside = r.Left >= 0 && target.width() <= kLargestKept &&
                                    target.height() <= kLargestKept;
                // Packed textures take from their blocks straight into the view what no kept
                // picture holds yet, and new pictures are made a frame only for about a quarter of
                // the view's pixels, each new picture counting a thousand pixels more for what
                // making it costs: the first view of a zoom costs a draw of the view, not
                // thousands of new pictures, and the pictures come as the user stays at that zoom.
                const TMapDrawCache::TScaledTexture scaled =
                    inside ? cache.ScaledTexture(slot, texture, target.width(), target.height(),
                                                 QRect(0, 0, w, h).translated(-target.topLeft()),
                                                 !packed || newPixels < w * h / 4)
                           : TMapDrawCache::TScaledTexture{};
                if (scaled.Image) {
                    pixels.Copy(*scaled.Image, r.Left, r.Top, scaled.Keyed);
                    const QRect shown = target & QRect(0, 0, w, h);
                    newPixels += scaled.Made ? shown.width() * shown.height() + 1024 : 0;
                } else if (packed && inside) {
                    drawPackedInView(pixels, cache, target, *texture.Packed, keyed);
                } else if (packed) {
                    drawPacked(pixels, cache, target, *texture.Packed, keyed);
                } else {
                    const QImage& picture = cache.Decoded(slot, texture);
                    drawStretched(p, pixels, cache, target, picture, picture.rect(), false,
                                  cover == TMapDrawCache::TCover::Opaque);
                }
            } else if (nearView(r.Left, r.Top, r.Right, r.Bottom, w, h)) {
                pixels.Fill(qrect(r), kGrey.rgb());
            }
        }

    // 3. Outlines only from here on.
    p.setBrush(Qt::NoBrush);

    // 4-5. Whole-landscape bitmaps over the whole view.
    const QRect source = landscapeSource(view, scene, w, h);
    if (layers.AlbedoMap && hasPicture(scene.AlbedoMap))
        drawStretched(p, pixels, cache, QRect(0, 0, w, h), *scene.AlbedoMap.Image, source, false,
                      !scene.AlbedoMap.Image->hasAlphaChannel());
    if (switches.DrawLowResForestMap)
        drawLayers(p, pixels, cache, Slot(TSlot::LowResForest, 0), QRect(0, 0, w, h),
                   scene.LowResForestS, scene.LowResForestB, source);

    // 6. Forest layers per patch.
    if (layers.ForestMaps && scene.ForestLayer) {
        for (int py = 0; py < scene.PatchesY; ++py)
            for (int px = 0; px < scene.PatchesX; ++px) {
                const TViewRect r = view.PatchRect(px, py);
                if (!overlaps(r, w, h))
                    continue;
                const TMapPicture s = scene.ForestLayer(px, py, false);
                const TMapPicture b = scene.ForestLayer(px, py, true);
                if (hasPicture(s) || hasPicture(b))
                    drawLayers(p, pixels, cache,
                               Slot(TSlot::Forest, std::uint64_t(py) * scene.PatchesX + px),
                               qrect(r), s, b, std::nullopt);
            }
    }

    // 7. Rubber band.
    p.setPen(QPen(kRed, 1, Qt::DotLine));
    p.drawRect(
        QRect(toScreen(view, float(scene.SelectionCorner1.x), float(scene.SelectionCorner1.y)),
              toScreen(view, float(scene.SelectionCorner2.x), float(scene.SelectionCorner2.y)))
            .normalized());

    // 8. Placed objects.
    if (layers.GroundObjects && (view.Zoom >= 0.2 || !switches.AutoHideObjects)) {
        const std::string filter = AnsiUpperCase(scene.NameFilter);
        TObjectStyle style{p, std::nullopt, false};
        for (const TPlacedObject* o : scene.Objects)
            if (filter.empty() || AnsiUpperCase(o->Name) == filter)
                drawObject(canvas, cache, style, view, scene, *o, w, h);
        p.setBrush(Qt::NoBrush);
    }
}

// The first and last sample (multiples of step, 0..191) of a tile row whose view coordinate
// may lie inside 0..size, for a tile starting at patch number origin.
std::pair<int, int> visibleSamples(double centre, int origin, int step, const TMapView& view,
                                   int size) {
    const double scale = view.Height * view.Zoom / 192; // pixels per sample
    if (!(scale > 0))
        return {1, 0};
    const double half = view.Height / 2;
    // The view coordinate falls as the sample index grows; two pixels and a sample of margin
    // cover the rounding.
    const double at0 = half - view.Height * (origin - centre) * view.Zoom;
    const double last = (at0 + 2) / scale + 1, first = (at0 - size - 2) / scale - 1;
    const int k0 = std::max(0, int(std::ceil(std::max(first, -1.0) / step)) * step);
    const int k1 = int(std::min(191.0, std::floor(std::min(last, 192.0))));
    return {k0, k1};
}

// Steps 9 to 15: airports, grids and the text layers.
void drawMarks(TCanvas& canvas, const TMapView& view, const TMapScene& scene,
               const TViewSwitches& switches, const TMapLayers& layers,
               const TAirportDisplay& airports, TMapDrawCache& cache, int w, int h) {
    QPainter& p = canvas.Painter();
    TLabels labels(canvas, cache, w, h);

    // 9. Airports.
    if (layers.Airports)
        drawAirports(canvas, labels, view, scene, airports, w, h);

    // 10. Patch grid: each patch's lowest-x and highest-y edges.
    if (switches.DrawPatchGrid) {
        // Dotted lines set their dots where Qt does but without its spans, which it hands out
        // to its threads; lines near the view's edge are left to Qt.
        std::vector<QLine> lines;
        const auto line = [&](QPoint from, QPoint to) {
            const QPoint points[2] = {from, to};
            if (!stampable(points, 2, w, h) ||
                !canvas.Put(cache.Stamp(TMapDrawCache::TShape::Line, points, 2, Qt::DotLine, false),
                            from, qRgb(0, 0, 0), 0))
                lines.emplace_back(from, to);
        };
        for (int py = 0; py < scene.PatchesY; ++py)
            for (int px = 0; px < scene.PatchesX; ++px) {
                const TViewRect r = view.PatchRect(px, py);
                if (nearView(r.Right, r.Top, r.Right, r.Bottom, w, h))
                    line({r.Right, r.Bottom}, {r.Right, r.Top});
                if (nearView(r.Left, r.Top, r.Right, r.Top, w, h))
                    line({r.Right, r.Top}, {r.Left, r.Top});
            }
        // Qt hands a batch of more than 95 dots to its threads: the lines go in small batches.
        p.setPen(QPen(Qt::black, 1, Qt::DotLine));
        for (std::size_t first = 0; first < lines.size();) {
            std::size_t end = first;
            for (int dots = 0; end < lines.size(); ++end) {
                const QLine& l = lines[end];
                dots += std::max(std::abs(l.dx()), std::abs(l.dy())) / 3 + 1;
                if (dots > 90 && end > first)
                    break;
            }
            p.drawLines(lines.data() + first, int(end - first));
            first = end;
        }
    }

    // 11. Tile grid of 4 x 4 patches.
    // The lines are straight and solid, so their pixels are set directly (see TCanvas::Run).
    if (switches.DrawTileGrid && scene.PatchesX >= 4 && scene.PatchesY >= 4) {
        const int tilesX = scene.PatchesX / 4, tilesY = scene.PatchesY / 4;
        for (int ty = 0; ty < tilesY; ++ty)
            for (int tx = 0; tx < tilesX; ++tx) {
                const TViewRect r = view.PatchRect(4 * tx, 4 * ty, 4);
                if (!nearView(r.Left, r.Top, r.Right, r.Bottom, w, h))
                    continue;
                canvas.Run({r.Right, r.Bottom}, {r.Right, r.Top}, kYellow.rgb());
                canvas.Run({r.Right, r.Top}, {r.Left, r.Top}, kYellow.rgb());
                if (tx == tilesX - 1 || ty == tilesY - 1)
                    canvas.Run({r.Left, r.Top}, {r.Left, r.Bottom}, kYellow.rgb());
            }
    }

    // 12. Height labels around the centre patch.
    if (layers.HeightMap && view.Zoom > 1 && scene.HeightSample) {
        const int step = std::max(1, int(12 / view.Zoom));
        const int lineHeight = labels.Metrics().height();
        std::optional<QColor> pen;
        for (int py = scene.CentrePatchY - 1; py <= scene.CentrePatchY + 1; ++py)
            for (int px = scene.CentrePatchX - 1; px <= scene.CentrePatchX + 1; ++px) {
                std::uint16_t height = 0;
                if (px < 0 || py < 0 || px >= scene.PatchesX || py >= scene.PatchesY ||
                    !scene.HeightSample(px, py, 0, 0, height))
                    continue;
                const auto [k0, k1] = visibleSamples(view.ViewCentre.x, px, step, view, w);
                const auto [l0, l1] = visibleSamples(view.ViewCentre.y, py, step, view, h);
                for (int l = l0; l <= l1; l += step)
                    for (int k = k0; k <= k1; k += step) {
                        const QPoint s = toScreen(view, float((px * 192 + k) * view.Resolution / 3),
                                                  float((py * 192 + l) * view.Resolution / 3));
                        if (s.x() <= 0 || s.x() >= w || s.y() <= 0 || s.y() >= h)
                            continue;
                        scene.HeightSample(px, py, k, l, height);
                        const QString text = QString::number(height);
                        if (pen != heightColour(height)) {
                            pen = heightColour(height);
                            p.setPen(*pen);
                        }
                        labels.Draw(
                            QPoint(s.x() - labels.Advance(text) / 2, s.y() - lineHeight / 2), text);
                    }
            }
    }

    // 13. Turnpoints.
    if (switches.DrawTurnPoints) {
        for (const TMapTurnpoint& t : scene.Turnpoints) {
            const QPoint s = toScreen(view, t.X, t.Y);
            const QPoint box[2] = {s - QPoint(3, 3), s + QPoint(3, 3)};
            const bool stamped =
                stampable(box, 2, w, h) &&
                canvas.Put(cache.Stamp(TMapDrawCache::TShape::Mark, &s, 1, Qt::SolidLine, false), s,
                           kYellow.rgb(), 0);
            if (!stamped && nearView(s.x() - 3, s.y() - 3, s.x() + 3, s.y() + 3, w, h)) {
                p.setPen(kYellow);
                p.drawEllipse(QRect(QPoint(s.x() - 3, s.y() - 3), QPoint(s.x() + 3, s.y() + 3)));
                p.drawPoint(s);
            }
            p.setPen(kLime);
            labels.Draw(s, QString::fromLatin1(t.Name.c_str()));
        }
    }

    // 14. Calibration crosses.
    if (layers.CalibrationPoints) {
        p.setPen(kYellow);
        for (std::size_t n = 0; n < scene.CalibrationPoints.size(); ++n) {
            const QPoint s = toScreen(view, float(scene.CalibrationPoints[n].x),
                                      float(scene.CalibrationPoints[n].y));
            const QPoint arms[2][2] = {{s - QPoint(10, 10), s + QPoint(10, 10)},
                                       {s + QPoint(-10, 10), s + QPoint(10, -10)}};
            for (const auto& arm : arms) {
                const bool stamped =
                    stampable(arm, 2, w, h) && canvas.Put(cache.Stamp(TMapDrawCache::TShape::Line,
                                                                      arm, 2, Qt::SolidLine, false),
                                                          arm[0], kYellow.rgb(), 0);
                if (!stamped && nearView(s.x() - 10, s.y() - 10, s.x() + 10, s.y() + 10, w, h))
                    p.drawLine(arm[0], arm[1]);
            }
            labels.Draw(s + QPoint(10, 0), QString::number(n + 1));
        }
    }

    // 15. Zoom status.
    if (switches.DrawZoomStatus) {
        p.setPen(kLime);
        const double screen = view.PatchMetres() / view.Zoom;
        labels.Draw(QPoint(5, 5), fixed("Screen: %0.0f m", screen));
        labels.Draw(QPoint(5, 25), fixed("Pixel: %0.1f m", w > 0 ? screen / w : 0));
        labels.Draw(QPoint(5, 45), fixed("Zoom: %0.2f", view.Zoom));
    }
}

} // namespace

void DrawMap(QImage& image, const TMapView& view, const TMapScene& scene,
             const TViewSwitches& switches, const TMapLayers& layers,
             const TAirportDisplay& airports, TMapDrawCache* cache) {
    TMapDrawCache frameCache;
    TMapDrawCache& kept = cache ? *cache : frameCache;
    kept.BeginFrame();
    {
        TCanvas canvas(image, kept);
        drawGround(canvas, view, scene, switches, layers, kept);
        drawMarks(canvas, view, scene, switches, layers, airports, kept, image.width(),
                  image.height());
    }
    kept.EndFrame();
}

TViewCrop ViewCrop(const QImage& image, const TMapView& view, int sx, int sy) {
    const TPointD world = view.ScreenToWorld(sx, sy);
    const int px = int(world.x / view.PatchMetres());
    const int py = int(world.y / view.PatchMetres());
    const TViewRect r = view.PatchRect(px, py);
    constexpr int kSize = 512;
    // Crop pixel (0, 0) is the patch corner of lowest x and y: the view's bottom right.
    const double sw = double(r.Right - r.Left) / kSize, sh = double(r.Bottom - r.Top) / kSize;
    const QImage view32 = image.convertToFormat(QImage::Format_RGB32);
    TViewCrop crop;
    crop.Image = QImage(kSize, kSize, QImage::Format_RGB32);
    for (int v = 0; v < kSize; ++v) {
        const int y = r.Bottom - 1 - int(std::floor((v + 0.5) * sh));
        QRgb* to = reinterpret_cast<QRgb*>(crop.Image.scanLine(v));
        for (int u = 0; u < kSize; ++u) {
            const int x = r.Right - 1 - int(std::floor((u + 0.5) * sw));
            to[u] = x >= 0 && y >= 0 && x < view32.width() && y < view32.height()
                        ? view32.pixel(x, y)
                        : qRgb(0, 0, 0);
        }
    }
    crop.Image = crop.Image.convertToFormat(QImage::Format_RGB888);
    char name[64];
    std::snprintf(name, sizeof name, "Output%03d%03d.bmp", px, py);
    crop.FileName = name;
    return crop;
}
