#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace platform::image {

// The bilinear resize (Resize.h) fed one source row at a time, top to bottom, so that a picture
// decoded a few rows at a time never needs to be whole. Only the target rows that the rows so far
// reach are held. Every sum adds its products in tap order, one product and one sum at a time,
// so the bytes do not depend on how the rows arrive or on the channel count.
class BilinearRows {
public:
    // channels: 3 or 4 bytes a pixel; every size at least 1. wholeNumbers: where every weight
    // is a whole number of 128ths (reductions by 2, 4 and 8, the same size, doubling), every sum
    // of floats above is exact, so the same sums in whole numbers, down first and then across,
    // give the same bytes several times quicker; false only to check that they do.
    BilinearRows(int sourceWidth, int sourceHeight, int width, int height, int channels,
                 bool wholeNumbers = true);
    // The next count source rows (one to four), channels bytes a pixel, stride bytes apart;
    // every call but the last gives four, as a row of 4 x 4 blocks decodes to.
    void add(const std::uint8_t* rows, std::size_t stride, int count);
    static constexpr int kRowsAtOnce = 4;
    // The target, rows packed, channels bytes a pixel; complete once every source row is added.
    std::vector<std::uint8_t>& pixels() { return out_; }
    // Whether the sums run in whole numbers.
    bool wholeNumbers() const { return whole_; }

private:
    struct Taps { // target i takes count[i] samples from first[i] on, in index and weight
        std::vector<int> first, count, index;
        std::vector<float> weight;
        std::vector<std::int16_t> whole; // the weights in 128ths, when they all are whole ones
    };

    struct alignas(16) Lanes {
        std::int16_t w[8];
    };
    struct Across {     // a target pixel's taps, four neighbours at a time from start on
        int start = -1; // -1: its taps are not neighbours; they are summed one by one
        int groups = 0;
        std::size_t lanes = 0; // two Lanes a group from here on in acrossLanes
    };
    // What depends only on the sizes, shared by the pictures of the same sizes (a thread
    // reducing a landscape's textures works it out once).
    struct Plan {
        Taps across, down;
        int inProgress = 1; // target rows that four source rows reach at most
        bool whole = false;
        std::vector<Across> acrossWhole;
        std::vector<Lanes> acrossLanes;
    };
    static std::shared_ptr<const Plan> planFor(int sourceWidth, int sourceHeight, int width,
                                               int height, int channels, bool wholeNumbers);
    static Taps triangle(int sourceSize, int targetSize);
    static bool inWholeNumbers(Taps& taps);
    static void planAcrossWhole(Plan& plan, int sourceWidth, int width);
    int firstRow(int y) const;
    int lastRow(int y) const;
    void acrossFloats(const std::uint8_t* row);
    void downFloats();
    void finishFloats();
    void downWhole(const std::uint8_t* rows, std::size_t stride, int count);
    struct Reach;
    static std::size_t downWide(const std::uint8_t* rows, std::size_t stride, std::size_t n,
                                const std::vector<Reach>& reach);
    void finishWhole();

    std::shared_ptr<const Plan> plan_;
    const Taps& across_;
    const Taps& down_;
    int channels_, sourceWidth_, width_, height_, slots_;
    bool whole_;
    int row_ = 0;  // the next source row
    int done_ = 0; // target rows finished
    // Floats: the source row, and filtered across; the target rows in progress, y in slot
    // y % slots_. Whole numbers: the source rows' sums down of the target rows in progress.
    std::vector<float> line_, wide_, sums_;
    std::vector<std::uint16_t> columns_;
    std::size_t columnLanes_ = 0; // a target row's sums down: 4 a source pixel, 4 pixels spare
    struct Reach { // a target row that the source rows being added reach, and their weights
        std::uint16_t* sums;
        bool fresh; // none of its source rows came before: its sums start from zero
        std::int16_t weights[kRowsAtOnce];
    };
    std::vector<Reach> reach_;
    struct alignas(16) Spread { // a Reach of four rows, each weight over eight lanes
        std::uint16_t* sums;
        bool fresh;
        alignas(16) std::int16_t w[kRowsAtOnce][8];
    };
    std::vector<Spread> spread_;
    std::vector<std::uint8_t> out_;
};

} // namespace platform::image
