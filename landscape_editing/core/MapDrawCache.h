#pragma once

#include "platform/image/Dds.h"

#include <QImage>
#include <QStaticText>
#include <QString>

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <tuple>
#include <unordered_map>
#include <vector>

// A picture the map draws, with the revision its owner gives every change of its pixels.
struct TMapPicture {
    const QImage* Image = nullptr; // null or empty when there is none
    std::uint64_t Revision = 0;
    // Instead of Image (patch textures only): the picture as its file stores it, decoded where
    // it is drawn.
    const platform::image::DdsPackedLevel* Packed = nullptr;
};

// Whether the picture has pixels, in either form.
bool HasPixels(const TMapPicture& picture);

// Which picture a cache entry was made from: the same pixels, size, format and revision.
struct TPictureKey {
    const uchar* Bits = nullptr;
    int Width = 0, Height = 0;
    QImage::Format Format = QImage::Format_Invalid;
    std::uint64_t Revision = 0;

    explicit TPictureKey(const TMapPicture& picture = {});
    friend bool operator==(const TPictureKey&, const TPictureKey&) = default;
};

// A picture with black transparent, as 32-bit pixels or as one byte a pixel with a colour
// table: 0 where no layer shows, else the opaque colour of the topmost layer. Layers of one
// size merge into one such picture.
using TKeyedPicture = QImage;

// Whether QPainter picks the pixels of a picture of this format as it does for a 32-bit probe
// with alpha (which TMapDrawCache::Samples draws); the opaque 32-bit formats take another path.
bool SampledLikeProbe(QImage::Format format);
// The pixels of one row of picture at the given columns, as the view stores them: 0xffRRGGBB
// for opaque formats (alpha is not looked at), the stored value or table entry for a
// black-keyed picture (0 where nothing shows). False for a format other than those
// SampledLikeProbe accepts.
bool ReadRow(const QImage& picture, int row, const int* columns, int count, QRgb* out);

// What the map drawing keeps from one frame to the next: patch textures scaled to the sizes the
// zoom draws them at, forest layers merged into black-keyed pictures (scaled likewise), which
// source pixel each view pixel takes, and the laid-out label texts. Every entry remembers the
// picture it was made from and is made again when that changes; entries the last frame did not
// use go when the cache outgrows its budget.
class TMapDrawCache {
public:
    explicit TMapDrawCache(std::size_t budgetBytes = std::size_t(96) << 20)
        : budget_(budgetBytes) {}

    void BeginFrame() { ++frame_; }
    void EndFrame();

    // How a texture's pixels cover what lies below: all opaque; opaque or transparent black
    // (BC1 blocks), which the painter draws as a black-keyed picture is drawn, leaving what lies
    // below a transparent pixel as it is; or some of them blend with what lies below.
    enum class TCover { Opaque, Keyed, Blended };
    TCover Cover(std::uint64_t slot, const TMapPicture& texture);
    // The texture of slot drawn at width x height, whether it holds transparent black pixels
    // (to be left out as those of a black-keyed picture) and whether it was made just now; no
    // image when the texture blends, or when no picture of that size is kept and make is false.
    // Only the pixels within needed are sure to be there: a texture partly in view is scaled as
    // far as it shows, and the rest when it comes into view.
    struct TScaledTexture {
        const QImage* Image = nullptr;
        bool Keyed = false;
        bool Made = false;
    };
    TScaledTexture ScaledTexture(std::uint64_t slot, const TMapPicture& texture, int width,
                                 int height, const QRect& needed, bool make = true);
    // The texture of slot as a picture the painter can draw: its Image, or its packed pixels
    // decoded and kept.
    const QImage& Decoded(std::uint64_t slot, const TMapPicture& texture);
    // The layers of slot merged (the later over the earlier), or null when none has pixels or
    // their sizes differ.
    const TKeyedPicture* Keyed(std::uint64_t slot, const TMapPicture& lower,
                               const TMapPicture& upper);
    // That merged picture drawn at width x height.
    const TKeyedPicture* ScaledKeyed(std::uint64_t slot, const TMapPicture& lower,
                                     const TMapPicture& upper, int width, int height);

    // The source index that each view column (or row) takes when a picture imageSize pixels
    // along that axis is drawn from [sourceStart, +sourceSize) onto [targetStart, +targetSize)
    // of a view viewSize pixels long; -1 where nothing is drawn. Exactly the pixels QPainter
    // chooses for an opaque or black-keyed picture.
    const std::vector<int>& Samples(int viewSize, int targetStart, int targetSize, int imageSize,
                                    int sourceStart, int sourceSize, bool columns);

    // The pixels QPainter sets for a shape drawn with a one-pixel pen of style penStyle, and a
    // solid brush when filled, relative to its first point; drawn once and kept. Without
    // antialiasing such shapes at whole-pixel points come out the same wherever they lie, as
    // long as they stay clear of the view's edges.
    enum class TShape {
        Line,    // from points[0] to points[1]
        Polygon, // closed, through count points (at most four)
        Mark     // the turnpoint mark: a circle in the box from points[0] - 3 to points[0] + 3
                 // and the pixel points[0]
    };
    struct TStamp {
        std::vector<QPoint> Pen, Brush; // the pen covers the brush
        QRect Extent;                   // every point of both
    };
    const TStamp& Stamp(TShape shape, const QPoint* points, int count, Qt::PenStyle penStyle,
                        bool filled);

    // A 32-bit picture of the given size to draw a frame in, kept for the next frame.
    QImage& Frame(QSize size);

    // Text laid out once in the font of the frame; its advance as QFontMetrics gives it.
    struct TLabel {
        QStaticText Text;
        int Advance = 0;
    };
    // The font of this frame's labels; another font than the last frame's lays them out anew.
    void LabelFont(const QFont& font);
    const TLabel& Label(const QString& text);

    std::size_t Bytes() const { return bytes_; }

private:
    struct TScaled {
        int Width = 0, Height = 0;
        QImage Image;
        std::uint64_t UsedIn = 0;
        QRect Filled;       // the pixels made so far (all of a keyed picture)
        bool Holes = false; // some pixels made so far are transparent black
    };
    struct TTextureEntry {
        TPictureKey Source;
        TCover Cover = TCover::Blended;
        std::vector<TScaled> Scaled;
        QImage Decoded; // of a packed texture, when it was needed
        std::uint64_t DecodedIn = 0;
    };
    struct TKeyedEntry {
        TPictureKey Lower, Upper;
        TKeyedPicture Picture; // null when nothing to draw
        std::uint64_t UsedIn = 0;
        std::vector<TScaled> Scaled;
    };
    struct TSamples {
        std::vector<int> Indices;
        std::uint64_t UsedIn = 0;
    };
    using TSamplesKey = std::tuple<int, int, int, int, int, int, bool>;

    TScaled* Find(std::vector<TScaled>& scaled, int width, int height);
    TTextureEntry& TextureEntry(std::uint64_t slot, const TMapPicture& texture);
    TScaled& Add(std::vector<TScaled>& scaled, int width, int height, QImage image,
                 const QRect& filled);
    TKeyedEntry& KeyedEntry(std::uint64_t slot, const TMapPicture& lower, const TMapPicture& upper);
    void Release(std::vector<TScaled>& scaled, bool all);
    // A source of width x height pixels scaled onto the whole of target (a 32-bit picture),
    // keyed or opaque, and the pixels within part of target set; read(row, columns, count, out)
    // gives the pixels of one source row.
    using TRowReader = std::function<void(int, const int*, int, QRgb*)>;
    // True when a pixel it read is 0 (transparent black).
    bool GatherInto(QImage& target, int width, int height, const TRowReader& read, bool keyed,
                    const QRect& part);

    std::size_t budget_;
    std::size_t bytes_ = 0;
    std::uint64_t frame_ = 0;
    std::unordered_map<std::uint64_t, TTextureEntry> textures_;
    std::unordered_map<std::uint64_t, TKeyedEntry> keyed_;
    std::map<TSamplesKey, TSamples> samples_;
    struct TLastSamples {
        TSamplesKey Key;
        TSamples* Samples = nullptr;
    };
    TLastSamples lastSamples_[2]; // the last rows and columns asked for
    // Shape, pen style, fill and the points' offsets from the first.
    using TStampKey = std::array<int, 9>;
    struct TStampHash {
        std::size_t operator()(const TStampKey& key) const {
            std::size_t h = 0;
            for (int v : key)
                h = h * 1000003u ^ std::size_t(std::uint32_t(v));
            return h;
        }
    };
    std::unordered_map<TStampKey, TStamp, TStampHash> stamps_;
    QImage frameImage_;
    QFont labelFont_;
    std::unordered_map<QString, TLabel> labels_;
};
