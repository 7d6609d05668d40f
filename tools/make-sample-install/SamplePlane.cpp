// The demo plane whose instruments the model editor places: a two-seat glider, Planes/Kestrel/,
// with its data file (the eye and view pitch of each seat), its instrument file, the cockpit
// model KestrelIE.c3d and its instrument models; one instrument model lies in the install's
// shared Gauges/ folder instead.

#include "ModelBuilder.h"
#include "SampleParts.h"

#include "model_editing/core/PlaneData.h"
#include "platform/Numbers.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace sample;

const std::string kPlane = "Kestrel";
const std::string kPlaneFolder = "Planes/Kestrel/";

// A seat: the pilot's eye, the view's pitch, and the instrument panel in front of it, tilted
// back by Tilt about y so that its face looks at the eye.
struct Seat {
    TVector3 eye;
    float pitch;
    TVector3 panelCentre;
    float tilt;

    TVector3 panelUp() const { return {std::sin(tilt), 0, std::cos(tilt)}; }
    TVector3 intoPanel() const { return {std::cos(tilt), 0, -std::sin(tilt)}; }
    // The point u to the right and v up from the panel's centre, on its face.
    TVector3 onPanel(float u, float v) const {
        return add(add(panelCentre, {0, u, 0}), scale(panelUp(), v));
    }
};

const Seat kFront{{0, 0, 0.95f}, -0.30f, {0.72f, 0, 0.70f}, 0.33f};
const Seat kRear{{-1.05f, 0, 1.02f}, -0.32f, {-0.42f, 0, 0.80f}, 0.36f};

// ---- Instrument faces ----------------------------------------------------------------------

using Rgb = std::array<float, 3>;
const Rgb kDialBlack{0.05f, 0.05f, 0.06f};
const Rgb kWhite{0.95f, 0.95f, 0.92f};

// A band of the dial between two angles (radians clockwise from the top) and two radii.
struct Band {
    float from, to, inner, outer;
    Rgb colour;
};

// A round dial: black, ticks round the rim every 'step' radians over [from, to], longer ones
// every 'major' ticks, and coloured bands.
struct Dial {
    float from, to, step;
    int major;
    std::vector<Band> bands;
};

Rgb dialColour(const Dial& dial, float x, float y) {
    // x right, y down, both -1..1 over the texture.
    const float r = std::sqrt(x * x + y * y);
    if (r > 1)
        return kDialBlack;
    const float angle = std::atan2(x, -y); // clockwise from the top, -pi..pi
    for (const Band& b : dial.bands)
        if (r >= b.inner && r <= b.outer && angle >= b.from && angle <= b.to)
            return b.colour;
    if (r > 0.72f && r < 0.95f) {
        const float swept = angle < dial.from ? angle + 2 * kPi : angle;
        const float at = (swept - dial.from) / dial.step;
        const float nearest = std::round(at);
        if (at > -0.5f && nearest <= (dial.to - dial.from) / dial.step + 0.01f) {
            const bool major = int(nearest) % dial.major == 0;
            const float across = std::fabs(at - nearest) * dial.step * r;
            if (across < (major ? 0.035f : 0.015f) && r > (major ? 0.72f : 0.82f))
                return kWhite;
        }
    }
    return kDialBlack;
}

std::vector<std::uint8_t> dialTexture(const Dial& dial) {
    return textureDds(128,
                      [&dial](float u, float v) { return dialColour(dial, 2 * u - 1, 2 * v - 1); });
}

// The radio's face: a dark plate with a green display and two knobs.
std::vector<std::uint8_t> radioTexture() {
    return textureDds(64, [](float u, float v) -> Rgb {
        if (u > 0.12f && u < 0.88f && v > 0.15f && v < 0.45f)
            return {0.25f, 0.75f, 0.35f};
        for (const float cx : {0.28f, 0.72f})
            if (std::hypot(u - cx, v - 0.72f) < 0.12f)
                return {0.55f, 0.55f, 0.58f};
        return {0.10f, 0.10f, 0.11f};
    });
}

// ---- Instrument models ---------------------------------------------------------------------
// Each faces the pilot along -x with its top towards +z, and its front at x = 0, so its
// position in the instrument file is a point on the panel's face.

const TVector3 kTowardsPilot{-1, 0, 0};

// A flat disc facing the pilot at depth x, the texture laid over it once.
void faceDisc(ModelBuilder& b, float x, float radius, int segments) {
    auto at = [&](float y, float z) {
        return Corner{{x, y, z}, kTowardsPilot, (y / radius + 1) / 2, (1 - z / radius) / 2};
    };
    for (int s = 0; s < segments; ++s) {
        const float a0 = 2 * kPi * s / segments, a1 = 2 * kPi * (s + 1) / segments;
        b.triangle(at(0, 0), at(radius * std::sin(a0), radius * std::cos(a0)),
                   at(radius * std::sin(a1), radius * std::cos(a1)));
    }
}

// A round instrument of this radius: a dark bezel round a textured dial, and a white needle
// pointing needleAngle radians clockwise from the top.
std::vector<std::uint8_t> roundInstrument(const std::string& texture, float radius,
                                          float needleAngle) {
    ModelBuilder b;
    b.beginObject("Bezel", material("", {0.10f, 0.10f, 0.11f, 1}, 0.2f, 0.6f, 0.05f));
    b.lathe({-0.006f, 0, 0}, {1, 0, 0}, {0, 0, 1}, 0.026f, 1, 24,
            [radius](float) { return 1.12f * radius; });
    const int segments = 24;
    for (int s = 0; s < segments; ++s) {
        const float a0 = 2 * kPi * s / segments, a1 = 2 * kPi * (s + 1) / segments;
        auto ring = [&](float r, float a) {
            return Corner{{-0.006f, r * std::sin(a), r * std::cos(a)}, kTowardsPilot, 0, 0};
        };
        b.quad(ring(radius, a0), ring(1.12f * radius, a0), ring(1.12f * radius, a1),
               ring(radius, a1));
    }
    b.beginObject("Dial", material(texture, {1, 1, 1, 1}, 0.1f, 0.3f, 0));
    faceDisc(b, -0.002f, radius, segments);
    b.beginObject("Needle", material("", {0.95f, 0.95f, 0.9f, 1}, 0.3f, 0.4f, 0));
    const TVector3 along{0, std::sin(needleAngle), std::cos(needleAngle)};
    const TVector3 across{0, std::cos(needleAngle), -std::sin(needleAngle)};
    b.box(add({-0.004f, 0, 0}, scale(along, 0.35f * radius)),
          {0.45f * radius, 0.03f * radius, 0.001f}, along, across, {1, 0, 0});
    return b.bytes();
}

// The radio: a box whose front is its textured face.
std::vector<std::uint8_t> radioInstrument() {
    ModelBuilder b;
    b.beginObject("Case", material("", {0.12f, 0.12f, 0.13f, 1}, 0.4f, 0.5f, 0.1f));
    b.box({0.012f, 0, 0}, {0.012f, 0.032f, 0.03f}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1});
    b.beginObject("Face", material("Radio.dds", {1, 1, 1, 1}, 0.2f, 0.4f, 0));
    auto at = [](float su, float sv) {
        return Corner{
            {-0.001f, su * 0.03f, sv * 0.028f}, kTowardsPilot, (su + 1) / 2, (1 - sv) / 2};
    };
    b.quad(at(-1, -1), at(1, -1), at(1, 1), at(-1, 1));
    return b.bytes();
}

// ---- The cockpit ---------------------------------------------------------------------------

TModelMaterial plain(TColorRGBA colour, float specular = 0.2f) {
    return material("", colour, specular, 0.3f, 0.05f);
}

// A panel slab behind the seat's panel face, from v = bottom to v = top and u = -half to half.
void panelSlab(ModelBuilder& b, const Seat& seat, float half, float bottom, float top) {
    const TVector3 centre =
        add(seat.onPanel(0, (bottom + top) / 2), scale(seat.intoPanel(), 0.012f));
    b.box(centre, {0.012f, half, (top - bottom) / 2}, seat.intoPanel(), {0, 1, 0}, seat.panelUp());
}

std::vector<std::uint8_t> cockpit() {
    ModelBuilder b;
    const TVector3 x{1, 0, 0}, y{0, 1, 0}, z{0, 0, 1};
    b.beginObject("Tub", plain({0.72f, 0.72f, 0.70f, 1}));
    b.box({-0.3f, 0, 0.12f}, {1.2f, 0.33f, 0.02f}, x, y, z);     // floor
    b.box({-0.3f, -0.35f, 0.5f}, {1.2f, 0.02f, 0.38f}, x, y, z); // left wall
    b.box({-0.3f, 0.35f, 0.5f}, {1.2f, 0.02f, 0.38f}, x, y, z);  // right wall
    b.box({0.86f, 0, 0.42f}, {0.02f, 0.33f, 0.3f}, x, y, z);     // front bulkhead
    b.box({-1.52f, 0, 0.5f}, {0.02f, 0.33f, 0.38f}, x, y, z);    // rear bulkhead
    b.beginObject("Seats", plain({0.20f, 0.28f, 0.45f, 1}, 0.05f));
    for (const float at : {0.0f, -1.1f}) {
        b.box({at - 0.05f, 0, 0.2f}, {0.25f, 0.24f, 0.04f}, x, y, z);
        const TVector3 back = unit({0.35f, 0, 1});
        b.box({at - 0.38f, 0, 0.5f}, {0.03f, 0.24f, 0.32f}, unit(cross(y, back)), y, back);
    }
    b.beginObject("Sticks", plain({0.15f, 0.15f, 0.15f, 1}, 0.5f));
    for (const float at : {0.38f, -0.72f})
        b.box({at, 0, 0.38f}, {0.012f, 0.012f, 0.22f}, x, y, z);
    b.beginObject("PanelI", plain({0.55f, 0.58f, 0.64f, 1}));
    panelSlab(b, kFront, 0.29f, -0.12f, 0.19f);
    b.beginObject("RearPanel", plain({0.55f, 0.58f, 0.64f, 1}));
    panelSlab(b, kRear, 0.24f, -0.10f, 0.10f);
    // Last, so it blends over everything behind it.
    b.beginObject("CanopyI", material("", {0.65f, 0.78f, 0.90f, 0.18f}, 0.9f, 0.8f, 0.4f));
    b.lathe(
        {-1.55f, 0, 0.86f}, x, z, 2.45f, 10, 16,
        [](float t) { return 0.36f * std::sqrt(std::max(0.0f, std::sin(kPi * t))); }, -0.5f * kPi,
        0.5f * kPi);
    return b.bytes();
}

// ---- The instrument file -------------------------------------------------------------------

// A number as the instrument file holds it: to the millimetre (or milliradian).
std::string number(float value) {
    return platform::numbers::formatGeneral(std::round(double(value) * 1000) / 1000);
}

struct Instrument {
    const char* section;
    const char* fileName;
    float u, v, scale;                        // front panel
    std::optional<std::array<float, 3>> rear; // u, v, scale on the rear panel
    const char* extra;                        // the kind's own keys, as lines
};

const Instrument kInstruments[] = {
    {"Speed",
     "Speed.c3d",
     -0.10f,
     0.055f,
     1,
     {{-0.085f, 0.04f, 0.85f}},
     "a=-2.356\r\nb=0.0262\r\nc=0\r\n"},
    {"Vario", "Vario.c3d", 0, 0.055f, 1, {{0, 0.04f, 0.85f}}, ""},
    {"Height", "Height.c3d", 0.10f, 0.055f, 1, {{0.085f, 0.04f, 0.85f}}, ""},
    {"TurnSlip",
     "TurnSlip.c3d",
     -0.10f,
     -0.05f,
     0.75f,
     {{-0.085f, -0.045f, 0.7f}},
     "RotationZ=0\r\n"},
    {"Vario1", "Vario.c3d", 0, -0.05f, 1, {{0, -0.045f, 0.85f}}, ""},
    {"Clock", "Clock", 0.10f, -0.05f, 0.75f, {{0.085f, -0.045f, 0.7f}}, ""},
    {"FLARM", "FLARM.c3d", -0.21f, 0.0f, 1, {{-0.18f, 0.0f, 1}}, ""},
    // The front seat's own: the rear seat sees them where they are.
    {"Radio", "Radio.c3d", 0.21f, 0.0f, 1, std::nullopt, ""},
    {"Compass", "Compass.c3d", 0, 0.145f, 0.7f, std::nullopt, "RotationX=0.33\r\n"},
};

std::string placement(const Seat& seat, float u, float v, float scale, const char* suffix) {
    const TVector3 at = seat.onPanel(u, v);
    const std::string s = suffix;
    return "PosX" + s + "=" + number(at.x) + "\r\nPosY" + s + "=" + number(at.y) + "\r\nPosZ" + s +
           "=" + number(at.z) + "\r\nScale" + s + "=" + number(scale) + "\r\nYAxisRotation" + s +
           "=" + number(seat.tilt) + "\r\n";
}

std::string instrumentFile() {
    std::string text = "; Kestrel two-seater: the front panel's instruments, and where the rear\r\n"
                       "; panel shows them (the keys ending in 2)\r\n";
    for (const Instrument& i : kInstruments) {
        text += std::string("\r\n[") + i.section + "]\r\nFileName=" + i.fileName + "\r\n";
        text += placement(kFront, i.u, i.v, i.scale, "");
        if (i.rear)
            text += placement(kRear, (*i.rear)[0], (*i.rear)[1], (*i.rear)[2], "2");
        text += i.extra;
    }
    // Settings the simulator keeps beside the instruments; the editor lists no "-I" section.
    text += "\r\n[Vario-I]\r\nVolume=4\r\n";
    return text;
}

std::string planeData() {
    TPlaneData data;
    for (const bool rear : {false, true}) {
        const Seat& seat = rear ? kRear : kFront;
        const std::size_t eye = rear ? PlaneDataRearEye : PlaneDataFrontEye;
        data.SetSingle(eye, seat.eye.x);
        data.SetSingle(eye + 4, seat.eye.y);
        data.SetSingle(eye + 8, seat.eye.z);
        data.SetSingle(rear ? PlaneDataRearPitch : PlaneDataFrontPitch, seat.pitch);
    }
    return asText(PlaneDataFile(data));
}

} // namespace

namespace sample {

void writeSamplePlane(const std::filesystem::path& root) {
    const float quarter = 0.5f * kPi;
    const Dial speed{-0.75f * kPi,
                     0.75f * kPi,
                     kPi / 20,
                     2,
                     {{-0.60f * kPi, 0.25f * kPi, 0.62f, 0.70f, {0.20f, 0.70f, 0.25f}},
                      {0.25f * kPi, 0.55f * kPi, 0.62f, 0.70f, {0.90f, 0.80f, 0.15f}},
                      {0.55f * kPi, 0.58f * kPi, 0.55f, 0.95f, {0.85f, 0.15f, 0.10f}}}};
    const Dial height{0, 1.999f * kPi, kPi / 25, 5, {}};
    const Dial vario{-0.83f * kPi,
                     0.83f * kPi,
                     kPi / 12,
                     2,
                     {{-quarter - 0.02f, -quarter + 0.02f, 0.55f, 0.95f, kWhite}}};
    const Dial turnSlip{
        -0.25f * kPi,
        0.25f * kPi,
        kPi / 8,
        2,
        {{0.85f * kPi, kPi, 0.45f, 0.60f, kWhite}, {-kPi, -0.85f * kPi, 0.45f, 0.60f, kWhite}}};
    const Dial clock{0, 1.999f * kPi, kPi / 30, 5, {}};
    const Dial compass{
        0, 1.999f * kPi, kPi / 18, 9, {{-0.04f, 0.04f, 0.35f, 0.70f, {0.90f, 0.20f, 0.15f}}}};
    const Dial flarm{0,
                     1.999f * kPi,
                     kPi / 6,
                     1,
                     {{-0.10f, 0.10f, 0.80f, 0.95f, {0.20f, 0.85f, 0.30f}},
                      {0.9f * kPi, kPi, 0.80f, 0.95f, {0.90f, 0.20f, 0.10f}},
                      {-kPi, -0.9f * kPi, 0.80f, 0.95f, {0.90f, 0.20f, 0.10f}}}};

    const std::string gauges = kPlaneFolder + "Gauges/";
    writeFile(root, gauges + "Speed.dds", asText(dialTexture(speed)));
    writeFile(root, gauges + "Speed.c3d", asText(roundInstrument("Speed.dds", 0.04f, -0.3f)));
    writeFile(root, gauges + "Vario.dds", asText(dialTexture(vario)));
    writeFile(root, gauges + "Vario.c3d", asText(roundInstrument("Vario.dds", 0.04f, -quarter)));
    writeFile(root, gauges + "Height.dds", asText(dialTexture(height)));
    writeFile(root, gauges + "Height.c3d", asText(roundInstrument("Height.dds", 0.04f, 0.8f)));
    writeFile(root, gauges + "TurnSlip.dds", asText(dialTexture(turnSlip)));
    writeFile(root, gauges + "TurnSlip.c3d", asText(roundInstrument("TurnSlip.dds", 0.04f, 0)));
    writeFile(root, gauges + "Compass.dds", asText(dialTexture(compass)));
    writeFile(root, gauges + "Compass.c3d", asText(roundInstrument("Compass.dds", 0.04f, 0.4f)));
    writeFile(root, gauges + "FLARM.dds", asText(dialTexture(flarm)));
    writeFile(root, gauges + "FLARM.c3d", asText(roundInstrument("FLARM.dds", 0.028f, 0)));
    writeFile(root, gauges + "Radio.dds", asText(radioTexture()));
    writeFile(root, gauges + "Radio.c3d", asText(radioInstrument()));
    // The clock is the install's, shared by every plane.
    writeFile(root, "Gauges/Clock.dds", asText(dialTexture(clock)));
    writeFile(root, "Gauges/Clock.c3d", asText(roundInstrument("Clock.dds", 0.04f, 2.1f)));

    writeFile(root, kPlaneFolder + kPlane + "IE.c3d", asText(cockpit()));
    writeFile(root, kPlaneFolder + kPlane + ".gau", instrumentFile());
    writeFile(root, kPlaneFolder + kPlane + ".pdt", planeData());
}

} // namespace sample
