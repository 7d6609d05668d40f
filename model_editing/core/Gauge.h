#pragma once

#include "engine/DX11File.h"
#include "engine/KxMatrix.h"

#include <array>
#include <memory>
#include <string>
#include <string_view>

namespace platform {
class TIniFile;
}

// The cockpit instruments an instrument file (.gau) places: one ini section per instrument.

// One kind of instrument: its section, the class the simulator knows it by, and the keys that
// kind requires beyond the common ones.
struct TGaugeKind {
    const char* Section;
    const char* ClassName;
    std::array<const char*, 3> ExtraKeys; // unused entries are null
};

inline constexpr int GaugeSlotCount = 29;
// The panel's slots in order, which is also the order they are drawn in.
extern const std::array<TGaugeKind, GaugeSlotCount> GaugeKinds;
// The slots in the order the panel creates their gauges (so the error of the first one in this
// order is the one reported).
extern const std::array<int, GaugeSlotCount> GaugeCreationOrder;
// The slot whose section is exactly Section (case-sensitive), or -1.
int GaugeSlot(std::string_view Section);

// Where an instrument sits for one seat, in the plane model's coordinates.
struct TGaugePlacement {
    float PosX = 0, PosY = 0, PosZ = 0;
    float Scale = 1;
    float YAxisRotation = 0; // radians

    bool operator==(const TGaugePlacement&) const = default;
};

// The placement's keys in the file, front seat ("PosX") and rear seat ("PosX2"), each with its
// field.
struct TPlacementKey {
    const char* Front;
    const char* Rear;
    float TGaugePlacement::*Field;
};
extern const std::array<TPlacementKey, 5> PlacementKeys;

// One instrument: its model and where it sits for each seat.
class TGauge {
public:
    // Reads the instrument of slot Slot from its section of Ini: "FileName", then its model
    // (Planes/<PlaneName>/Gauges/<FileName> when that or its .c3d exists, else
    // Gauges/<FileName>, under InstallFolder; a model that does not load leaves the gauge
    // empty), the front placement, the rear one (each key defaulting to the front value), then
    // the kind's own required keys. A required key that is missing or no number raises
    // TIniRequiredError.
    TGauge(const platform::TIniFile& Ini, int Slot, const std::string& InstallFolder,
           const std::string& PlaneName);

    // The placement the seat uses: the rear one only when RearSeat and the gauge has one.
    TGaugePlacement& Seat(bool RearSeat);
    const TGaugePlacement& Seat(bool RearSeat) const;
    // Scaling, then the turn about y, then the move to the seat's position.
    TMatrix44 World(bool RearSeat) const;
    // Draws the model with the seat's placement and the effect's current camera; nothing
    // without a device or for a model without LOD groups.
    void Render(bool RearSeat);

    // Each adds Delta to one value of the seat's placement.
    void MoveX(float Delta, bool RearSeat) { Seat(RearSeat).PosX += Delta; }
    void MoveY(float Delta, bool RearSeat) { Seat(RearSeat).PosY += Delta; }
    void MoveZ(float Delta, bool RearSeat) { Seat(RearSeat).PosZ += Delta; }
    void ChangeScale(float Delta, bool RearSeat) { Seat(RearSeat).Scale += Delta; }
    void Rotate(float Delta, bool RearSeat) { Seat(RearSeat).YAxisRotation += Delta; }

    int Slot;
    std::string FileName;
    TGaugePlacement Front, Rear;
    // Any rear value differs from its front one.
    bool HasRearSeat = false;
    std::unique_ptr<TDX11File> Model;
};
