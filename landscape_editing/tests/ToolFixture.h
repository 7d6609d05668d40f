#pragma once

#include "LandscapeFixture.h"
#include "Recorders.h"
#include "landscape_editing/core/Landscape.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <string>

namespace fixture {

// Counts the document's drawing requests.
struct CountingRenderer : ILandscapeRenderer {
    int draws = 0;
    void Draw(TLandscape&) override { ++draws; }
};

// Random numbers in the order a test scripts them; running out fails the test.
struct ScriptedRandom : IRandomSource {
    std::deque<double> uniform;
    std::deque<int> below;
    double Uniform() override {
        if (uniform.empty()) {
            ADD_FAILURE() << "more uniform numbers drawn than scripted";
            return 0;
        }
        const double v = uniform.front();
        uniform.pop_front();
        return v;
    }
    int Below(int n) override {
        if (below.empty()) {
            ADD_FAILURE() << "more whole numbers drawn than scripted (n = " << n << ")";
            return 0;
        }
        const int v = below.front();
        below.pop_front();
        return v;
    }
};

// The fixture landscape "Land" (WriteFull) installed as Landscapes/Land of an install folder
// whose World/Objects holds box models of the catalogue's two types. The view is 640 pixels
// square; at zoom 1 around patch point (1, 1) a view pixel is 3 m and pixel (320, 320) is the
// landscape point (1920, 1920).
struct ToolFixture {
    QTemporaryDir temp;
    std::string install = temp.path().toStdString() + "/";
    std::string dir = install + "Landscapes/Land";
    TObjectCatalogue catalogue;
    TLandscapeSettings settings;
    CountingRenderer renderer;
    ScriptedRandom random;

    ToolFixture() {
        WriteFull(dir);
        WriteFile(dir + "/World/Objects/House.c3d", BoxModel(-3, -4, 0, 3, 4, 24));
        WriteFile(dir + "/World/Objects/Mast.c3d", BoxModel(-1, -1, 0, 1, 1, 40));
        catalogue.Add("House", {{-3, -4, 0}, {3, 4, 24}, 0x0000FF});
        catalogue.Add("Mast", {{-1, -1, 0}, {1, 1, 40}, 0x00FF00});
        settings.InstallFolder = install;
        settings.ChosenLandscape = "Land";
        settings.ViewWidth = settings.ViewHeight = 640;
    }

    std::unique_ptr<TLandscape> Open(float zoom = 1, double cx = 1, double cy = 1) {
        auto land = std::make_unique<TLandscape>(
            dir + "/Land", settings,
            TLandscapeServices{nullptr, nullptr, &catalogue, nullptr, &renderer});
        land->Zoom = zoom;
        land->ViewCentre[0] = cx;
        land->ViewCentre[1] = cy;
        land->Random = &random;
        renderer.draws = 0;
        return land;
    }
};

} // namespace fixture
