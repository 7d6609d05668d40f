// Drawing the instruments: slot by slot, each with its seat's world matrix.
#include "FrameworkFixture.h"
#include "GaugeFixture.h"

#include <numbers>

namespace {

class GaugeRender : public RecordingFramework, public GaugeFiles {
protected:
    // start() initialises the windows through the factory that the base SetUp installs, so it has
    // to come second.
    void SetUp() override {
        RecordingFramework::SetUp();
        start();
    }

    // The draws of the last frame: each one's world matrix.
    std::vector<TMatrix44> worlds() const {
        std::vector<TMatrix44> out;
        // Each draw is logged as an "Apply" entry that carries the shader values, and other
        // entries are passed over.
        for (const auto& e : log->events)
            if (e.text.rfind("Apply ", 0) == 0) {
                EXPECT_EQ(e.text, "Apply Render_Solid") << "no shadow map";
                out.push_back(e.values.at("World"));
            }
        return out;
    }
};

TEST_F(GaugeRender, SlotBySlotWithTheSeatsPlacement) {
    writeModel("Planes/P/Gauges/Dial.c3d", "Dial");
    // In the file last slot first; the altimeter has no model.
    writeGau("[S10]\nFileName=Dial.c3d\n" + Placement("28") + "PosX2=-28\n" +
             "[Vario]\nFileName=Dial.c3d\n" + Placement("6") + "[Height]\nFileName=Missing.c3d\n" +
             Placement("3") +
             "[Speed]\nFileName=Dial\nPosX=1\nPosY=2\nPosZ=3\nScale=2\nYAxisRotation=" +
             std::to_string(std::numbers::pi / 2) + "\na=0\nb=0\nc=0\n");
    const auto p = panel();
    EXPECT_EQ(Textures->SearchFolder1, installDir() + "Planes/P/Gauges/");
    EXPECT_EQ(Textures->SearchFolder2, installDir() + "Gauges/");

    for (const bool rear : {false, true}) {
        log->clear();
        p->Render(rear);
        const auto drawn = worlds();
        std::vector<float> x;
        for (const TMatrix44& w : drawn)
            x.push_back(w[12]);
        // w[12] is the x of the translation, which identifies each gauge by its PosX. Speed gives
        // 1, Vario 6 and S10 28, or -28 from the rear seat. The altimeter's 3 is absent because a
        // gauge without a model draws nothing.
        EXPECT_EQ(x, (std::vector<float>{1, 6, rear ? -28.0f : 28.0f})) << "rear " << rear;
        ASSERT_FALSE(drawn.empty());
        // Scaled, then turned about y, then moved: (1, 0, 0) -> (2, 0, 0) -> (0, 0, -2).
        const auto at = [&](TVector3 p) {
            const auto v = TransformPoint(p, drawn[0]);
            return TVector3{v[0], v[1], v[2]};
        };
        // Sine and cosine of pi/2 in floats are not exactly 1 and 0, so points are compared with a
        // tolerance.
        const auto near = [](TVector3 a, TVector3 b) {
            return std::abs(a.x - b.x) < 1e-6f && std::abs(a.y - b.y) < 1e-6f &&
                   std::abs(a.z - b.z) < 1e-6f;
        };
        // The turned point (0, 0, -2) plus the position (1, 2, 3) gives (1, 2, 1).
        EXPECT_TRUE(near(at({1, 0, 0}), {1, 2, 1}));
        // Likewise (0, 0, 1) is scaled to (0, 0, 2), turned to (2, 0, 0) and moved to (3, 2, 3).
        EXPECT_TRUE(near(at({0, 0, 1}), {3, 2, 3}));
    }
}

} // namespace
