#pragma once

#include <cstdint>
#include <random>

// The forest panel's two layer buttons; at most one is down.
enum class TForestLayer { None, S, B };

// The settings of the editing tools as the window's sliders, check boxes and spin edit hold them;
// the window fills this value and the document's tools read it.
struct TToolSettings {
    int ObjectBrushRadius = 50; // view pixels
    int ObjectBrushCount = 2;
    float ObjectMinSize = 1;
    float ObjectMaxSize = 1;
    float NewObjectSize = 1;
    float NewObjectHeading = 0;  // radians
    int EraserRadius = 50;       // view pixels
    bool RandomDirection = true; // "Rand dir"
    int ForestBrushRadius = 50;  // layer pixels across
    TForestLayer ForestLayer = TForestLayer::None;
    int FlattenRadius = 50;  // about view pixels on a view 960 pixels high
    int EdgeSlope = 0;       // 0..5
    int FlattenAltitude = 0; // metres; stored clamped into 0..65535
};

// The random numbers of the object brush, injected so that a stroke can be replayed.
class IRandomSource {
public:
    virtual ~IRandomSource() = default;
    // Uniform in [0, 1).
    virtual double Uniform() = 0;
    // A whole number in [0, n); n is at least 1.
    virtual int Below(int n) = 0;
};

// The document's own source when the window injects none.
class TRandomSource : public IRandomSource {
public:
    TRandomSource() : engine_(std::random_device{}()) {}
    double Uniform() override { return double(engine_() >> 11) * 0x1.0p-53; }
    int Below(int n) override { return std::uniform_int_distribution<int>(0, n - 1)(engine_); }

private:
    std::mt19937_64 engine_;
};
