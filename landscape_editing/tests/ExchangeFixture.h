#pragma once

#include "LandscapeFixture.h"
#include "landscape_editing/core/Landscape.h"
#include "platform/RecordingMessages.h"
#include "platform/RecordingProgress.h"
#include "platform/image/Bmp.h"

#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

// A landscape folder of its own for each test of the exports and imports, opened with
// recording messages and progress.
struct ExchangeTest : ::testing::Test {
    QTemporaryDir temp;
    std::string dir = temp.path().toStdString();
    platform::RecordingMessages messages;
    platform::RecordingProgress progress;
    TLandscapeSettings settings;

    ExchangeTest() {
        settings.ViewWidth = 200;
        settings.ViewHeight = 150;
    }

    // The landscape "Land" in folder (the test's own folder when empty).
    std::unique_ptr<TLandscape> Open(const std::string& folder = "") {
        auto land = std::make_unique<TLandscape>(
            (folder.empty() ? dir : folder) + "/Land", settings,
            TLandscapeServices{&messages, &progress, nullptr, nullptr, nullptr});
        messages.clear();
        progress = platform::RecordingProgress();
        return land;
    }

    bool Exists(const std::string& relative) const {
        return QFileInfo::exists(QString::fromStdString(dir + "/" + relative));
    }
    Bytes Read(const std::string& relative) const { return ReadFile(dir + "/" + relative); }

    // The picture of a BMP file under the landscape folder; an empty one when it does not read.
    platform::image::Bitmap24 Picture(const std::string& relative) const {
        platform::image::BmpReadResult r = platform::image::loadBmpFile(dir + "/" + relative);
        EXPECT_TRUE(r) << relative << ": " << r.error;
        return r ? std::move(r.image->pixels) : platform::image::Bitmap24();
    }

    // The start captions of the progress window, in order.
    std::vector<std::string> Captions() const {
        std::vector<std::string> out;
        for (const auto& e : progress.events())
            if (e.call == platform::RecordingProgress::Call::Start)
                out.push_back(e.text);
        return out;
    }
};

// Colour of a pixel as 0xRRGGBB.
inline std::uint32_t Rgb(const platform::image::Bitmap24& b, int x, int y) {
    const std::uint8_t* p = b.pixel(x, y);
    return std::uint32_t(p[2]) << 16 | std::uint32_t(p[1]) << 8 | p[0];
}

// A 193 x 193 height tile file whose sample (k, l) is sample(k, l).
inline Bytes TileFile(const std::function<std::uint16_t(int, int)>& sample) {
    Bytes tile;
    for (int k = 0; k < 193; ++k)
        for (int l = 0; l < 193; ++l)
            Append(tile, sample(k, l));
    return tile;
}

template <typename T> T At(const Bytes& bytes, std::size_t offset) {
    T v;
    std::memcpy(&v, bytes.data() + offset, sizeof v);
    return v;
}
