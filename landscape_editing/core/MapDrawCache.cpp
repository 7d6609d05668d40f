#include "landscape_editing/core/MapDrawCache.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPolygon>

#include <algorithm>
#include <cstring>
#include <optional>
#include <unordered_map>

bool HasPixels(const TMapPicture& picture) {
    return (picture.Image && !picture.Image->isNull()) ||
           (picture.Packed && !picture.Packed->empty());
}

TPictureKey::TPictureKey(const TMapPicture& picture) {
    if (picture.Packed && !picture.Packed->empty()) {
        Bits = picture.Packed->level.bytes.data();
        Width = picture.Packed->width();
        Height = picture.Packed->height();
        Revision = picture.Revision;
        return;
    }
    if (!picture.Image || picture.Image->isNull())
        return;
    Bits = picture.Image->constBits();
    Width = picture.Image->width();
    Height = picture.Image->height();
    Format = picture.Image->format();
    Revision = picture.Revision;
}

bool SampledLikeProbe(QImage::Format format) {
    return format == QImage::Format_BGR888 || format == QImage::Format_RGB888 ||
           format == QImage::Format_RGBA8888 || format == QImage::Format_ARGB32 ||
           format == QImage::Format_Indexed8;
}

bool ReadRow(const QImage& picture, int row, const int* columns, int count, QRgb* out) {
    const uchar* line = picture.constScanLine(row);
    switch (picture.format()) {
    case QImage::Format_BGR888:
        for (int i = 0; i < count; ++i) {
            const uchar* p = line + 3 * columns[i];
            out[i] = qRgb(p[2], p[1], p[0]);
        }
        return true;
    case QImage::Format_RGB888:
        for (int i = 0; i < count; ++i) {
            const uchar* p = line + 3 * columns[i];
            out[i] = qRgb(p[0], p[1], p[2]);
        }
        return true;
    case QImage::Format_RGBA8888:
        for (int i = 0; i < count; ++i) {
            // Red, green, blue, alpha in memory: one load, red and blue swapped.
            std::uint32_t v;
            std::memcpy(&v, line + 4 * std::size_t(columns[i]), 4);
            out[i] = 0xff000000u | (v & 0xff) << 16 | (v & 0xff00) | (v >> 16 & 0xff);
        }
        return true;
    case QImage::Format_ARGB32:
        for (int i = 0; i < count; ++i)
            out[i] = reinterpret_cast<const QRgb*>(line)[columns[i]];
        return true;
    case QImage::Format_Indexed8: {
        QRgb table[256] = {};
        const QList<QRgb> colours = picture.colorTable();
        std::copy_n(colours.begin(), std::min<qsizetype>(colours.size(), 256), table);
        for (int i = 0; i < count; ++i)
            out[i] = table[line[columns[i]]];
        return true;
    }
    default:
        return false;
    }
}

namespace {

bool HasPicture(const TMapPicture& picture) {
    return picture.Image && !picture.Image->isNull();
}

bool IsOpaque(const QImage& image) {
    if (!image.hasAlphaChannel())
        return true;
    const QImage argb =
        image.format() == QImage::Format_RGBA8888 || image.format() == QImage::Format_ARGB32
            ? image
            : image.convertToFormat(QImage::Format_ARGB32);
    // Both formats keep alpha in the fourth byte of each pixel in memory (little-endian).
    for (int y = 0; y < argb.height(); ++y) {
        const uchar* line = argb.constScanLine(y);
        for (int x = 0; x < argb.width(); ++x)
            if (line[4 * x + 3] != 255)
                return false;
    }
    return true;
}

// The black-keyed pixels of the layers, the upper one over the lower; either may be missing.
// Forest comes in few colours: up to 255 of them are kept as one byte a pixel, which a redraw
// reads four times faster than 32-bit pixels; more fall back to 32-bit pixels.
TKeyedPicture Merge(const TMapPicture& lower, const TMapPicture& upper) {
    const QSize size = (HasPicture(upper) ? upper.Image : lower.Image)->size();
    std::vector<int> columns(std::size_t(size.width()));
    for (int x = 0; x < size.width(); ++x)
        columns[std::size_t(x)] = x;
    // Layers come as 24-bit pictures; others are read through a 24-bit copy.
    const auto readable = [](const TMapPicture& layer) {
        if (!HasPicture(layer))
            return QImage();
        const QImage& image = *layer.Image;
        return SampledLikeProbe(image.format()) && image.format() != QImage::Format_ARGB32
                   ? image
                   : image.convertToFormat(QImage::Format_RGB888);
    };
    const QImage layers[2] = {readable(lower), readable(upper)};
    std::vector<QRgb> merged(columns.size()), row(columns.size());
    // The merged row y: 0 where neither layer shows.
    const auto mergeRow = [&](int y) {
        std::fill(merged.begin(), merged.end(), 0u);
        for (const QImage& layer : layers) {
            if (layer.isNull())
                continue;
            ReadRow(layer, y, columns.data(), layer.width(), row.data());
            for (std::size_t x = 0; x < row.size(); ++x)
                if (row[x] & 0xffffff)
                    merged[x] = row[x];
        }
    };

    QImage indexed(size, QImage::Format_Indexed8);
    QList<QRgb> palette{0u};
    std::unordered_map<QRgb, uchar> indices{{0u, 0}};
    bool fits = true;
    for (int y = 0; y < size.height() && fits; ++y) {
        mergeRow(y);
        uchar* to = indexed.scanLine(y);
        QRgb last = 0;
        uchar lastIndex = 0;
        for (std::size_t x = 0; x < merged.size(); ++x) {
            if (merged[x] != last) {
                auto found = indices.find(merged[x]);
                if (found == indices.end()) {
                    if (palette.size() == 256) {
                        fits = false;
                        break;
                    }
                    found = indices.emplace(merged[x], uchar(palette.size())).first;
                    palette.push_back(merged[x]);
                }
                last = merged[x];
                lastIndex = found->second;
            }
            to[x] = lastIndex;
        }
    }
    if (fits) {
        indexed.setColorTable(palette);
        return indexed;
    }
    TKeyedPicture full(size, QImage::Format_ARGB32);
    for (int y = 0; y < size.height(); ++y) {
        mergeRow(y);
        std::copy(merged.begin(), merged.end(), reinterpret_cast<QRgb*>(full.scanLine(y)));
    }
    return full;
}

// Which source pixel each view column (rows: each view row) takes when a picture of imageSize
// pixels along that axis is drawn from source onto target, -1 where the drawing does not reach.
// Qt scales each axis on its own, so drawing a one-pixel-high (wide) probe whose pixels hold
// their own index, with the same geometry along the axis, gives exactly the pixels it chooses.
std::vector<int> Probe(int viewSize, int targetStart, int targetSize, int imageSize,
                       int sourceStart, int sourceSize, bool columns) {
    QImage probe(columns ? imageSize : 1, columns ? 1 : imageSize, QImage::Format_ARGB32);
    for (int i = 0; i < imageSize; ++i)
        probe.setPixel(columns ? i : 0, columns ? 0 : i, 0xff000000u | QRgb(i + 1));
    // Two pixels across and a scale of two keep Qt on its scaling path whatever the axis does.
    QImage out(columns ? viewSize : 2, columns ? 2 : viewSize, QImage::Format_RGB32);
    out.fill(0u);
    {
        QPainter p(&out);
        if (columns) {
            p.drawImage(QRect(targetStart, 0, targetSize, 2), probe,
                        QRect(sourceStart, 0, sourceSize, 1));
        } else {
            // Qt picks each row's pixels on its own, so the rows can be drawn a band at a time;
            // bands too short for Qt to hand out to its threads spare the hand-over.
            constexpr int kBand = 64;
            for (int top = 0; top < viewSize; top += kBand) {
                p.setClipRect(0, top, 2, kBand);
                p.drawImage(QRect(0, targetStart, 2, targetSize), probe,
                            QRect(0, sourceStart, 1, sourceSize));
            }
        }
    }
    std::vector<int> indices(std::size_t(std::max(viewSize, 0)));
    for (int i = 0; i < viewSize; ++i)
        indices[std::size_t(i)] = int(out.pixel(columns ? i : 0, columns ? 0 : i) & 0xffffff) - 1;
    return indices;
}

// The rows of a picture of a format ReadRow reads.
std::function<void(int, const int*, int, QRgb*)> RowsOf(const QImage& picture) {
    return [&picture](int row, const int* columns, int count, QRgb* out) {
        ReadRow(picture, row, columns, count, out);
    };
}

std::size_t SizeOf(const QImage& image) {
    return image.isNull() ? 0 : std::size_t(image.sizeInBytes());
}

} // namespace

TMapDrawCache::TScaled* TMapDrawCache::Find(std::vector<TScaled>& scaled, int width, int height) {
    for (TScaled& s : scaled)
        if (s.Width == width && s.Height == height) {
            s.UsedIn = frame_;
            return &s;
        }
    return nullptr;
}

TMapDrawCache::TScaled& TMapDrawCache::Add(std::vector<TScaled>& scaled, int width, int height,
                                           QImage image, const QRect& filled) {
    bytes_ += SizeOf(image);
    scaled.push_back({width, height, std::move(image), frame_, filled});
    return scaled.back();
}

void TMapDrawCache::Release(std::vector<TScaled>& scaled, bool all) {
    const auto unused = std::remove_if(scaled.begin(), scaled.end(), [&](const TScaled& s) {
        if (!all && s.UsedIn == frame_)
            return false;
        bytes_ -= SizeOf(s.Image);
        return true;
    });
    scaled.erase(unused, scaled.end());
}

TMapDrawCache::TTextureEntry& TMapDrawCache::TextureEntry(std::uint64_t slot,
                                                          const TMapPicture& texture) {
    TTextureEntry& entry = textures_[slot];
    const TPictureKey key(texture);
    if (!(entry.Source == key)) {
        Release(entry.Scaled, true);
        bytes_ -= SizeOf(entry.Decoded);
        entry.Decoded = QImage();
        entry.Source = key;
        // A BC1 pixel is opaque or transparent black, so its blocks need not be looked through.
        if (texture.Packed && texture.Packed->format == platform::image::DdsFormat::Bc1)
            entry.Cover = HasPixels(texture) ? TCover::Keyed : TCover::Blended;
        else if (texture.Packed ? HasPixels(texture) && texture.Packed->opaque()
                                : HasPicture(texture) && IsOpaque(*texture.Image))
            entry.Cover = TCover::Opaque;
        else
            entry.Cover = TCover::Blended;
    }
    return entry;
}

const QImage& TMapDrawCache::Decoded(std::uint64_t slot, const TMapPicture& texture) {
    if (!texture.Packed)
        return *texture.Image;
    TTextureEntry& entry = TextureEntry(slot, texture);
    if (entry.Decoded.isNull()) {
        // The pixel format the painter draws an RGBA picture from, as the file's own would be.
        const platform::image::RgbaImage rgba = texture.Packed->decode();
        entry.Decoded = QImage(rgba.rgba.data(), rgba.width, rgba.height, rgba.width * 4,
                               QImage::Format_RGBA8888)
                            .copy();
        bytes_ += SizeOf(entry.Decoded);
    }
    entry.DecodedIn = frame_;
    return entry.Decoded;
}

TMapDrawCache::TCover TMapDrawCache::Cover(std::uint64_t slot, const TMapPicture& texture) {
    return TextureEntry(slot, texture).Cover;
}

TMapDrawCache::TScaledTexture TMapDrawCache::ScaledTexture(std::uint64_t slot,
                                                           const TMapPicture& texture, int width,
                                                           int height, const QRect& needed,
                                                           bool make) {
    if (!HasPixels(texture))
        return {};
    // Thousands of patches of a first far view have nothing kept yet: nothing is made for them.
    if (!make) {
        const auto found = textures_.find(slot);
        if (found == textures_.end() || !(found->second.Source == TPictureKey(texture)) ||
            !Find(found->second.Scaled, width, height))
            return {};
    }
    TTextureEntry& entry = TextureEntry(slot, texture);
    if (entry.Cover == TCover::Blended)
        return {};
    TScaled* scaled = Find(entry.Scaled, width, height);
    const QImage* source = texture.Packed ? nullptr : texture.Image;
    const bool fresh = !scaled;
    if (!scaled) {
        if (!make)
            return {};
        // Scaled as the view draws it: Qt picks the same pixels wherever the left edge of a
        // target in the view lies. Gathering sets every pixel it is asked for; only the
        // painter's way needs a cleared picture, and it makes the whole of it.
        QImage image(width, height, QImage::Format_RGB32);
        QRect filled;
        if (source && !SampledLikeProbe(source->format())) {
            image.fill(0u);
            QPainter p(&image);
            p.drawImage(QRect(0, 0, width, height), *source);
            filled = image.rect();
        }
        scaled = &Add(entry.Scaled, width, height, std::move(image), filled);
    }
    // The part still missing: the bounding box of what was made and what is needed, less what
    // was made, as the rows above and below it and the columns beside it.
    const QRect want = needed & scaled->Image.rect();
    if (want.isEmpty() || scaled->Filled.contains(want))
        return {&scaled->Image, scaled->Holes, fresh};
    const QRect made = scaled->Filled;
    const QRect box = made.isEmpty() ? want : made | want;
    std::vector<QRect> parts;
    if (made.isEmpty()) {
        parts.push_back(box);
    } else {
        parts = {QRect(QPoint(box.left(), box.top()), QPoint(box.right(), made.top() - 1)),
                 QRect(QPoint(box.left(), made.bottom() + 1), QPoint(box.right(), box.bottom())),
                 QRect(QPoint(box.left(), made.top()), QPoint(made.left() - 1, made.bottom())),
                 QRect(QPoint(made.right() + 1, made.top()), QPoint(box.right(), made.bottom()))};
    }
    std::optional<platform::image::DdsLevelSampler> sampler;
    if (texture.Packed)
        sampler.emplace(*texture.Packed);
    const TRowReader read =
        sampler ? TRowReader([&](int row, const int* columns, int count, QRgb* out) {
            sampler->readRow(row, columns, count, out);
        })
                : RowsOf(*source);
    const int sourceWidth = sampler ? texture.Packed->width() : source->width();
    const int sourceHeight = sampler ? texture.Packed->height() : source->height();
    for (const QRect& part : parts)
        if (!part.isEmpty())
            scaled->Holes |=
                GatherInto(scaled->Image, sourceWidth, sourceHeight, read, false, part);
    scaled->Filled = box;
    return {&scaled->Image, scaled->Holes, fresh};
}

bool TMapDrawCache::GatherInto(QImage& target, int sourceWidth, int sourceHeight,
                               const TRowReader& read, bool keyed, const QRect& part) {
    const int width = target.width(), height = target.height();
    const std::vector<int>& columns = Samples(width, 0, width, sourceWidth, 0, sourceWidth, true);
    const std::vector<int>& rows = Samples(height, 0, height, sourceHeight, 0, sourceHeight, false);
    // Every column and row of a target at the origin takes a pixel.
    const int x0 = part.left(), count = part.width();
    std::vector<QRgb> row(static_cast<std::size_t>(count));
    int sourceRow = -1;
    bool zero = false;
    for (int y = part.top(); y <= part.bottom(); ++y) {
        if (rows[std::size_t(y)] != sourceRow) {
            sourceRow = rows[std::size_t(y)];
            read(sourceRow, columns.data() + x0, count, row.data());
            zero = zero || std::find(row.begin(), row.end(), 0u) != row.end();
        }
        QRgb* to = reinterpret_cast<QRgb*>(target.scanLine(y)) + x0;
        if (keyed) {
            for (int x = 0; x < count; ++x)
                if (row[std::size_t(x)])
                    to[x] = row[std::size_t(x)];
        } else {
            std::copy(row.begin(), row.end(), to);
        }
    }
    return zero;
}

TMapDrawCache::TKeyedEntry& TMapDrawCache::KeyedEntry(std::uint64_t slot, const TMapPicture& lower,
                                                      const TMapPicture& upper) {
    TKeyedEntry& entry = keyed_[slot];
    const TPictureKey lowerKey(lower), upperKey(upper);
    if (!(entry.Lower == lowerKey) || !(entry.Upper == upperKey)) {
        Release(entry.Scaled, true);
        bytes_ -= SizeOf(entry.Picture);
        entry.Lower = lowerKey;
        entry.Upper = upperKey;
        const bool both = HasPicture(lower) && HasPicture(upper);
        entry.Picture = (HasPicture(lower) || HasPicture(upper)) &&
                                (!both || lower.Image->size() == upper.Image->size())
                            ? Merge(lower, upper)
                            : TKeyedPicture();
        bytes_ += SizeOf(entry.Picture);
    }
    entry.UsedIn = frame_;
    return entry;
}

const TKeyedPicture* TMapDrawCache::Keyed(std::uint64_t slot, const TMapPicture& lower,
                                          const TMapPicture& upper) {
    const TKeyedEntry& entry = KeyedEntry(slot, lower, upper);
    return entry.Picture.isNull() ? nullptr : &entry.Picture;
}

const TKeyedPicture* TMapDrawCache::ScaledKeyed(std::uint64_t slot, const TMapPicture& lower,
                                                const TMapPicture& upper, int width, int height) {
    TKeyedEntry& entry = KeyedEntry(slot, lower, upper);
    if (entry.Picture.isNull())
        return nullptr;
    if (const TScaled* found = Find(entry.Scaled, width, height))
        return &found->Image;
    TKeyedPicture scaled(width, height, QImage::Format_ARGB32);
    scaled.fill(0u);
    GatherInto(scaled, entry.Picture.width(), entry.Picture.height(), RowsOf(entry.Picture), true,
               scaled.rect());
    const QRect whole = scaled.rect();
    return &Add(entry.Scaled, width, height, std::move(scaled), whole).Image;
}

const std::vector<int>& TMapDrawCache::Samples(int viewSize, int targetStart, int targetSize,
                                               int imageSize, int sourceStart, int sourceSize,
                                               bool columns) {
    const TSamplesKey key{viewSize,    targetStart, targetSize, imageSize,
                          sourceStart, sourceSize,  columns};
    // Thousands of patches of a far view ask for the same few in turn.
    TLastSamples& last = lastSamples_[columns];
    if (last.Samples && last.Key == key) {
        last.Samples->UsedIn = frame_;
        return last.Samples->Indices;
    }
    auto found = samples_.find(key);
    if (found == samples_.end())
        found = samples_
                    .emplace(key, TSamples{Probe(viewSize, targetStart, targetSize, imageSize,
                                                 sourceStart, sourceSize, columns),
                                           0})
                    .first;
    found->second.UsedIn = frame_;
    last = {key, &found->second};
    return found->second.Indices;
}

const TMapDrawCache::TStamp& TMapDrawCache::Stamp(TShape kind, const QPoint* points, int count,
                                                  Qt::PenStyle penStyle, bool filled) {
    count = kind == TShape::Mark ? 1 : kind == TShape::Line ? 2 : std::min(count, 4);
    int d[6] = {};
    for (int i = 1; i < count; ++i) {
        d[2 * (i - 1)] = points[i].x() - points[0].x();
        d[2 * (i - 1) + 1] = points[i].y() - points[0].y();
    }
    const TStampKey key{
        int(kind) * 8 + count, int(penStyle), d[0], d[1], d[2], d[3], d[4], d[5], int(filled)};
    const auto found = stamps_.find(key);
    if (found != stamps_.end())
        return found->second;
    // Shapes differ with the zoom; a bound keeps a long session from growing them.
    if (stamps_.size() > 4096)
        stamps_.clear();

    QPolygon shape;
    for (int i = 0; i < count; ++i)
        shape << points[i] - points[0];
    if (kind == TShape::Mark)
        shape << QPoint(-3, -3) << QPoint(3, 3);
    constexpr int kMargin = 4;
    const QRect box = shape.boundingRect().adjusted(-kMargin, -kMargin, kMargin, kMargin);
    shape.translate(-box.topLeft());
    // Three colours no shape is drawn in tell the pen's pixels from the brush's.
    constexpr QRgb kPaper = 0xff000000u, kPen = 0xff0000ffu, kBrush = 0xff00ff00u;
    QImage scratch(box.size(), QImage::Format_RGB32);
    scratch.fill(kPaper);
    {
        QPainter p(&scratch);
        p.setPen(QPen(QColor::fromRgb(kPen), 1, penStyle));
        p.setBrush(filled ? QBrush(QColor::fromRgb(kBrush)) : QBrush(Qt::NoBrush));
        switch (kind) {
        case TShape::Line:
            p.drawLine(shape[0], shape[1]);
            break;
        case TShape::Polygon:
            p.drawPolygon(shape);
            break;
        case TShape::Mark:
            p.drawEllipse(QRect(shape[1], shape[2]));
            p.drawPoint(shape[0]);
            break;
        }
    }
    TStamp stamp;
    for (int y = 0; y < scratch.height(); ++y)
        for (int x = 0; x < scratch.width(); ++x) {
            const QRgb c = scratch.pixel(x, y);
            const QPoint at = QPoint(x, y) + box.topLeft();
            if (c == kPen)
                stamp.Pen.push_back(at);
            else if (c == kBrush)
                stamp.Brush.push_back(at);
            else
                continue;
            stamp.Extent |= QRect(at, QSize(1, 1));
        }
    return stamps_.emplace(key, std::move(stamp)).first->second;
}

QImage& TMapDrawCache::Frame(QSize size) {
    if (frameImage_.size() != size || frameImage_.format() != QImage::Format_RGB32)
        frameImage_ = QImage(size, QImage::Format_RGB32);
    return frameImage_;
}

void TMapDrawCache::LabelFont(const QFont& font) {
    // Label texts are few (heights, names); a bound keeps a long session from growing them.
    if (!(font == labelFont_) || labels_.size() > 8192) {
        labels_.clear();
        labelFont_ = font;
    }
}

const TMapDrawCache::TLabel& TMapDrawCache::Label(const QString& text) {
    auto found = labels_.find(text);
    if (found != labels_.end())
        return found->second;
    TLabel label;
    label.Text = QStaticText(text);
    label.Text.setTextFormat(Qt::PlainText);
    label.Text.prepare(QTransform(), labelFont_);
    label.Advance = QFontMetrics(labelFont_).horizontalAdvance(text);
    return labels_.emplace(text, std::move(label)).first->second;
}

void TMapDrawCache::EndFrame() {
    // Which pixels a view samples changes with every pan; only this frame's are worth keeping.
    for (auto it = samples_.begin(); it != samples_.end();)
        it = it->second.UsedIn == frame_ ? std::next(it) : samples_.erase(it);
    lastSamples_[0] = lastSamples_[1] = {};
    if (bytes_ <= budget_)
        return;
    // Over budget: what went unused longest goes first, never what this frame drew. Scaled
    // pictures go before the merged ones they are made from.
    struct TUnused {
        std::uint64_t UsedIn;
        TScaled* Scaled;
    };
    std::vector<TUnused> unused;
    const auto collect = [&](std::vector<TScaled>& scaled) {
        for (TScaled& s : scaled)
            if (s.UsedIn != frame_)
                unused.push_back({s.UsedIn, &s});
    };
    for (auto& [slot, entry] : textures_)
        collect(entry.Scaled);
    for (auto& [slot, entry] : keyed_)
        collect(entry.Scaled);
    std::stable_sort(unused.begin(), unused.end(),
                     [](const TUnused& a, const TUnused& b) { return a.UsedIn < b.UsedIn; });
    for (std::size_t i = 0; i < unused.size() && bytes_ > budget_; ++i) {
        bytes_ -= SizeOf(unused[i].Scaled->Image);
        unused[i].Scaled->Image = QImage();
        unused[i].Scaled->Width = -1; // matches no size; removed below
    }
    const auto removeReleased = [](std::vector<TScaled>& scaled) {
        scaled.erase(std::remove_if(scaled.begin(), scaled.end(),
                                    [](const TScaled& s) { return s.Width < 0; }),
                     scaled.end());
    };
    for (auto& [slot, entry] : textures_)
        removeReleased(entry.Scaled);
    for (auto& [slot, entry] : keyed_)
        removeReleased(entry.Scaled);

    // Decoded textures are made again from their packed pixels when needed.
    for (auto& [slot, entry] : textures_)
        if (bytes_ > budget_ && !entry.Decoded.isNull() && entry.DecodedIn != frame_) {
            bytes_ -= SizeOf(entry.Decoded);
            entry.Decoded = QImage();
        }

    std::vector<std::pair<std::uint64_t, std::uint64_t>> idle; // last use, slot
    for (const auto& [slot, entry] : keyed_)
        if (entry.UsedIn != frame_)
            idle.emplace_back(entry.UsedIn, slot);
    std::sort(idle.begin(), idle.end());
    for (std::size_t i = 0; i < idle.size() && bytes_ > budget_; ++i) {
        TKeyedEntry& entry = keyed_.at(idle[i].second);
        Release(entry.Scaled, true);
        bytes_ -= SizeOf(entry.Picture);
        keyed_.erase(idle[i].second);
    }
}
