#include "landscape_editing/core/MapDraw.h"

#include "engine/KxMathUtils.h"
#include "platform/Numbers.h"

#include <QPainter>
#include <QPolygon>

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

// Rotation about z as the model transforms build it, then the move to the object's place.
struct TTurn {
    float c, s, ox, oy;
    TTurn(float heading, float x, float y)
        : c(std::cos(heading)), s(std::sin(heading)), ox(x), oy(y) {}
    QPoint operator()(const TMapView& view, float x, float y) const {
        return toScreen(view, x * c - y * s + ox, x * s + y * c + oy);
    }
};

void drawWireframe(QPainter& p, const TMapView& view, const TWireframe& mesh, float scale,
                   float heading, float ox, float oy) {
    const TTurn turn(heading, ox, oy);
    for (const auto& tri : mesh) {
        QPoint q[3];
        for (int i = 0; i < 3; ++i)
            q[i] = turn(view, tri[i].x * scale, tri[i].y * scale);
        p.drawLine(q[0], q[1]);
        p.drawLine(q[1], q[2]);
        p.drawLine(q[2], q[0]);
    }
}

// The source rectangle of the whole-landscape bitmaps that the view covers.
QRect landscapeSource(const TMapView& view, const TMapScene& scene, int w, int h) {
    const TPointD a = view.ScreenToWorld(0, 0);
    const TPointD b = view.ScreenToWorld(w, h);
    const auto r = [](double v) { return int(platform::numbers::roundHalfEven(v)); };
    const double res = view.Resolution;
    return QRect(QPoint(r(scene.GridColumns - a.x / res), r(scene.GridRows - a.y / res)),
                 QPoint(r(scene.GridColumns - b.x / res), r(scene.GridRows - b.y / res)));
}

QImage blackTransparent(const QImage& image) {
    QImage out = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < out.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x)
            if ((line[x] & 0xffffff) == 0)
                line[x] = 0;
    }
    return out;
}

// Which source pixel each view column (rows: each view row) takes when a picture of imageSize
// pixels along that axis is drawn from source onto target, -1 where the drawing does not reach.
// Qt scales each axis on its own, so drawing a one-pixel-high (wide) probe whose pixels hold
// their own index, with the same geometry along the axis, gives exactly the pixels it chooses.
std::vector<int> sampledIndices(int viewSize, int targetStart, int targetSize, int imageSize,
                                int sourceStart, int sourceSize, bool columns) {
    QImage probe(columns ? imageSize : 1, columns ? 1 : imageSize, QImage::Format_ARGB32);
    for (int i = 0; i < imageSize; ++i)
        probe.setPixel(columns ? i : 0, columns ? 0 : i, 0xff000000u | QRgb(i + 1));
    // Two pixels across and a scale of two keep Qt on its scaling path whatever the axis does.
    QImage out(columns ? viewSize : 2, columns ? 2 : viewSize, QImage::Format_RGB32);
    out.fill(0u);
    {
        QPainter p(&out);
        if (columns)
            p.drawImage(QRect(targetStart, 0, targetSize, 2), probe,
                        QRect(sourceStart, 0, sourceSize, 1));
        else
            p.drawImage(QRect(0, targetStart, 2, targetSize), probe,
                        QRect(0, sourceStart, 1, sourceSize));
    }
    std::vector<int> indices(std::size_t(std::max(viewSize, 0)));
    for (int i = 0; i < viewSize; ++i)
        indices[std::size_t(i)] = int(out.pixel(columns ? i : 0, columns ? 0 : i) & 0xffffff) - 1;
    return indices;
}

// An opaque source pixel as the view stores it; 0 for formats this drawing does not read.
template <QImage::Format F> QRgb sourcePixel(const uchar* line, int x) {
    if constexpr (F == QImage::Format_BGR888) {
        const uchar* p = line + 3 * x;
        return qRgb(p[2], p[1], p[0]);
    } else if constexpr (F == QImage::Format_RGB888) {
        const uchar* p = line + 3 * x;
        return qRgb(p[0], p[1], p[2]);
    } else {
        return reinterpret_cast<const QRgb*>(line)[x] | 0xff000000u;
    }
}

// Draws opaque pictures stretched onto a 32-bit view with black transparent, choosing the same
// pixels as QPainter does. Converting the whole picture to a transparent one on every frame (a
// landscape-sized forest map is tens of megabytes) is what this spares: only the view's pixels
// are visited, and each source row only once.
class TBlackKeyedDraw {
public:
    explicit TBlackKeyedDraw(QImage& view) : view_(view) {}

    void draw(QPainter& p, const QRect& target, const QImage& image, const QRect& source) {
        switch (view_.format() == QImage::Format_RGB32 ? image.format() : QImage::Format_Invalid) {
        case QImage::Format_BGR888:
            return keyed<QImage::Format_BGR888>(target, image, source);
        case QImage::Format_RGB888:
            return keyed<QImage::Format_RGB888>(target, image, source);
        case QImage::Format_RGB32:
            return keyed<QImage::Format_RGB32>(target, image, source);
        default:
            p.drawImage(target, blackTransparent(image), source);
        }
    }
    void draw(QPainter& p, const QRect& target, const QImage& image) {
        draw(p, target, image, image.rect());
    }

private:
    template <QImage::Format F>
    void keyed(const QRect& target, const QImage& image, const QRect& source) {
        const QRect area = target.intersected(view_.rect());
        if (area.isEmpty() || source.width() <= 0 || source.height() <= 0)
            return;
        const std::vector<int> columns =
            sampledIndices(view_.width(), target.x(), target.width(), image.width(), source.x(),
                           source.width(), true);
        const std::vector<int> rows =
            sampledIndices(view_.height(), target.y(), target.height(), image.height(), source.y(),
                           source.height(), false);
        const QRgb black = qRgb(0, 0, 0);
        std::vector<QRgb> sampled(std::size_t(area.width()));
        int sampledRow = -1;
        for (int y = area.top(); y <= area.bottom(); ++y) {
            const int row = rows[std::size_t(y)];
            if (row < 0)
                continue;
            if (row != sampledRow) {
                const uchar* line = image.constScanLine(row);
                for (int x = 0; x < area.width(); ++x) {
                    const int column = columns[std::size_t(area.left() + x)];
                    sampled[std::size_t(x)] = column < 0 ? black : sourcePixel<F>(line, column);
                }
                sampledRow = row;
            }
            QRgb* to = reinterpret_cast<QRgb*>(view_.scanLine(y)) + area.left();
            const QRgb* from = sampled.data();
            for (int x = 0; x < area.width(); ++x)
                to[x] = from[x] != black ? from[x] : to[x];
        }
    }

    QImage& view_;
};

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

void drawObject(TObjectStyle& style, const TMapView& view, const TMapScene& scene,
                const TPlacedObject& o, int w, int h) {
    if (&o == scene.SelectedObject) {
        if (!scene.SelectedMesh)
            return;
        style.set(kRed, false);
        drawWireframe(style.p, view, *scene.SelectedMesh, o.Scale, o.Heading, o.Position.x,
                      o.Position.y);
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
    style.set(fromWindowsRgb(o.Color), o.Selected);
    style.p.drawPolygon(polygon, 4);
}

std::string upper(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return char(std::toupper(c)); });
    return s;
}

void drawAirports(QPainter& p, const TMapView& view, const TMapScene& scene,
                  const TAirportDisplay& display) {
    if (!scene.Airports)
        return;
    const auto& airports = *scene.Airports;
    for (int n = 0; n < int(airports.size()); ++n) {
        const TAirport& a = airports[n];
        const bool selected = n == display.Selected;
        p.setPen(kRed);
        const float turn = a.Heading + 3.14159265f;
        if (display.DrawSurfaces && selected && a.ModelG)
            drawWireframe(p, view, ModelWireframe(*a.ModelG), 1, turn, a.Position.x, a.Position.y);
        if (display.DrawObjects && view.Zoom > 1 && selected && a.ModelO)
            drawWireframe(p, view, ModelWireframe(*a.ModelO), 1, turn, a.Position.x, a.Position.y);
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
            p.setPen(selected ? kRed : kYellow);
            p.drawText(q[0], QString::fromLatin1(a.NameText.c_str()));
        }
    }
}

QString fixed(const char* format, double value) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, format, value);
    return QString::fromLatin1(buffer);
}
} // namespace

TWireframe ModelWireframe(const TDX11File& model) {
    TWireframe mesh;
    const auto& v = model.Vertices;
    const auto& idx = model.Indices;
    for (std::size_t i = 0; i + 2 < idx.size(); i += 3) {
        if (idx[i] >= v.size() || idx[i + 1] >= v.size() || idx[i + 2] >= v.size())
            continue;
        std::array<TVector3, 3> tri;
        for (int k = 0; k < 3; ++k) {
            const TModelVertex& m = v[idx[i + k]];
            tri[k] = {m.x, m.y, m.z};
        }
        mesh.push_back(tri);
    }
    return mesh;
}

namespace {
// Steps 1 to 8: the picture layers, objects and the rubber band.
void drawGround(QImage& image, const TMapView& view, const TMapScene& scene,
                const TViewSwitches& switches, const TMapLayers& layers) {
    const int w = image.width(), h = image.height();
    QPainter p(&image);

    // 1. Background with its outline.
    p.setPen(Qt::black);
    p.setBrush(Qt::white);
    p.drawRect(0, 0, w - 1, h - 1);

    // 2. Patches: texture in view, grey otherwise.
    p.setPen(Qt::NoPen);
    for (int py = 0; py < scene.PatchesY; ++py)
        for (int px = 0; px < scene.PatchesX; ++px) {
            const TViewRect r = view.PatchRect(px, py);
            const QImage* texture = switches.DrawTextures && overlaps(r, w, h) && scene.PatchTexture
                                        ? scene.PatchTexture(px, py)
                                        : nullptr;
            if (texture && !texture->isNull())
                p.drawImage(qrect(r), *texture);
            else if (nearView(r.Left, r.Top, r.Right, r.Bottom, w, h))
                p.fillRect(QRect(QPoint(r.Left, r.Top), QPoint(r.Right, r.Bottom)), kGrey);
        }

    // 3. Outlines only from here on.
    p.setBrush(Qt::NoBrush);

    // 4-5. Whole-landscape bitmaps over the whole view.
    const QRect source = landscapeSource(view, scene, w, h);
    if (layers.AlbedoMap && scene.AlbedoMap && !scene.AlbedoMap->isNull())
        p.drawImage(QRect(0, 0, w, h), *scene.AlbedoMap, source);
    TBlackKeyedDraw keyed(image);
    if (switches.DrawLowResForestMap) {
        for (const QImage* forest : {scene.LowResForestS, scene.LowResForestB})
            if (forest && !forest->isNull())
                keyed.draw(p, QRect(0, 0, w, h), *forest, source);
    }

    // 6. Forest layers per patch.
    if (layers.ForestMaps && scene.ForestLayer) {
        for (int py = 0; py < scene.PatchesY; ++py)
            for (int px = 0; px < scene.PatchesX; ++px) {
                const TViewRect r = view.PatchRect(px, py);
                if (!overlaps(r, w, h))
                    continue;
                for (bool big : {false, true})
                    if (const QImage* layer = scene.ForestLayer(px, py, big);
                        layer && !layer->isNull())
                        keyed.draw(p, qrect(r), *layer);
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
        const std::string filter = upper(scene.NameFilter);
        TObjectStyle style{p, std::nullopt, false};
        for (const TPlacedObject* o : scene.Objects)
            if (filter.empty() || upper(o->Name) == filter)
                drawObject(style, view, scene, *o, w, h);
        p.setBrush(Qt::NoBrush);
    }
}

// Steps 9 to 15: airports, grids and the text layers.
void drawMarks(QImage& image, const TMapView& view, const TMapScene& scene,
               const TViewSwitches& switches, const TMapLayers& layers,
               const TAirportDisplay& airports) {
    const int w = image.width(), h = image.height();
    QPainter p(&image);

    // 9. Airports.
    if (layers.Airports)
        drawAirports(p, view, scene, airports);

    // 10. Patch grid: each patch's lowest-x and highest-y edges.
    if (switches.DrawPatchGrid) {
        p.setPen(QPen(Qt::black, 1, Qt::DotLine));
        for (int py = 0; py < scene.PatchesY; ++py)
            for (int px = 0; px < scene.PatchesX; ++px) {
                const TViewRect r = view.PatchRect(px, py);
                if (nearView(r.Right, r.Top, r.Right, r.Bottom, w, h))
                    p.drawLine(r.Right, r.Bottom, r.Right, r.Top);
                if (nearView(r.Left, r.Top, r.Right, r.Top, w, h))
                    p.drawLine(r.Right, r.Top, r.Left, r.Top);
            }
    }

    // 11. Tile grid of 4 x 4 patches.
    if (switches.DrawTileGrid && scene.PatchesX >= 4 && scene.PatchesY >= 4) {
        p.setPen(QPen(kYellow));
        const int tilesX = scene.PatchesX / 4, tilesY = scene.PatchesY / 4;
        for (int ty = 0; ty < tilesY; ++ty)
            for (int tx = 0; tx < tilesX; ++tx) {
                const TViewRect r = view.PatchRect(4 * tx, 4 * ty, 4);
                if (!nearView(r.Left, r.Top, r.Right, r.Bottom, w, h))
                    continue;
                p.drawLine(r.Right, r.Bottom, r.Right, r.Top);
                p.drawLine(r.Right, r.Top, r.Left, r.Top);
                if (tx == tilesX - 1 || ty == tilesY - 1)
                    p.drawLine(r.Left, r.Top, r.Left, r.Bottom);
            }
    }

    // 12. Height labels around the centre patch.
    if (layers.HeightMap && view.Zoom > 1 && scene.HeightSample) {
        const int step = std::max(1, int(12 / view.Zoom));
        const QFontMetrics metrics(p.font());
        for (int py = scene.CentrePatchY - 1; py <= scene.CentrePatchY + 1; ++py)
            for (int px = scene.CentrePatchX - 1; px <= scene.CentrePatchX + 1; ++px) {
                if (px < 0 || py < 0 || px >= scene.PatchesX || py >= scene.PatchesY)
                    continue;
                for (int l = 0; l < 192; l += step)
                    for (int k = 0; k < 192; k += step) {
                        std::uint16_t height = 0;
                        if (!scene.HeightSample(px, py, k, l, height))
                            break;
                        const QPoint s = toScreen(view, float((px * 192 + k) * view.Resolution / 3),
                                                  float((py * 192 + l) * view.Resolution / 3));
                        if (s.x() <= 0 || s.x() >= w || s.y() <= 0 || s.y() >= h)
                            continue;
                        const QString text = QString::number(height);
                        p.setPen(heightColour(height));
                        p.drawText(s.x() - metrics.horizontalAdvance(text) / 2,
                                   s.y() - metrics.height() / 2 + metrics.ascent(), text);
                    }
            }
    }

    // 13. Turnpoints.
    if (switches.DrawTurnPoints) {
        for (const TMapTurnpoint& t : scene.Turnpoints) {
            const QPoint s = toScreen(view, t.X, t.Y);
            p.setPen(kYellow);
            p.drawEllipse(QRect(QPoint(s.x() - 3, s.y() - 3), QPoint(s.x() + 3, s.y() + 3)));
            p.drawPoint(s);
            p.setPen(kLime);
            p.drawText(s + QPoint(0, p.fontMetrics().ascent()),
                       QString::fromLatin1(t.Name.c_str()));
        }
    }

    // 14. Calibration crosses.
    if (layers.CalibrationPoints) {
        p.setPen(kYellow);
        for (std::size_t n = 0; n < scene.CalibrationPoints.size(); ++n) {
            const QPoint s = toScreen(view, float(scene.CalibrationPoints[n].x),
                                      float(scene.CalibrationPoints[n].y));
            p.drawLine(s.x() - 10, s.y() - 10, s.x() + 10, s.y() + 10);
            p.drawLine(s.x() - 10, s.y() + 10, s.x() + 10, s.y() - 10);
            p.drawText(s + QPoint(10, p.fontMetrics().ascent()), QString::number(n + 1));
        }
    }

    // 15. Zoom status.
    if (switches.DrawZoomStatus) {
        p.setPen(kLime);
        const int ascent = p.fontMetrics().ascent();
        const double screen = view.PatchMetres() / view.Zoom;
        p.drawText(5, 5 + ascent, fixed("Screen: %0.0f m", screen));
        p.drawText(5, 25 + ascent, fixed("Pixel: %0.1f m", w > 0 ? screen / w : 0));
        p.drawText(5, 45 + ascent, fixed("Zoom: %0.2f", view.Zoom));
    }
}

} // namespace

void DrawMap(QImage& image, const TMapView& view, const TMapScene& scene,
             const TViewSwitches& switches, const TMapLayers& layers,
             const TAirportDisplay& airports) {
    if (image.format() == QImage::Format_RGB32) {
        drawGround(image, view, scene, switches, layers);
    } else {
        // Qt draws the pictures several times faster into 32-bit pixels, with the same pixels
        // chosen and the same colours. Text is drawn on the view itself: its edge blending
        // rounds differently in other formats.
        QImage ground(image.size(), QImage::Format_RGB32);
        drawGround(ground, view, scene, switches, layers);
        image = ground.convertToFormat(image.format());
    }
    drawMarks(image, view, scene, switches, layers, airports);
}

TViewCrop ViewCrop(const QImage& image, const TMapView& view, int sx, int sy) {
    const TPointD world = view.ScreenToWorld(sx, sy);
    const int px = int(world.x / view.PatchMetres());
    const int py = int(world.y / view.PatchMetres());
    const TViewRect r = view.PatchRect(px, py);
    const QImage area = image.copy(qrect(r).adjusted(0, 0, -1, -1));
    TViewCrop crop;
    crop.Image = area.scaled(512, 512, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                     .mirrored(true, true)
                     .convertToFormat(QImage::Format_RGB888);
    char name[64];
    std::snprintf(name, sizeof name, "Output%03d%03d.bmp", px, py);
    crop.FileName = name;
    return crop;
}
