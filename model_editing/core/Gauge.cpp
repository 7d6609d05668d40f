/*
 * Describes the kinds of instrument in tables and builds, places and draws one gauge. The
 * constructor reads the section's placements through PlacementKeys, Seat picks the one in use, and
 * Render turns it into the model's world matrix.
 */
#include "model_editing/core/Gauge.h"

#include "engine/D3D11Device.h"
#include "model_editing/core/KxDX11Windows.h"
#include "model_editing/core/Plane.h"
#include "platform/Ini.h"
#include "platform/Paths.h"

// A row's position is its slot number, so GaugeCreationOrder and the panel's array depend on the
// order of the rows.
const std::array<TGaugeKind, GaugeSlotCount> GaugeKinds = {{
    {"TurnSlip", "TBall", {"RotationZ"}},
    {"Speed", "TSpeed", {"a", "b", "c"}},
    {"Height", "THeight", {}},
    {"Radio", "TRadio", {}},
    {"Clock", "TClock", {}},
    {"Vario", "TVario", {}},
    {"Vario1", "TVario", {}},
    {"EVario", "TEVario", {}},
    {"Compass", "TCompass", {"RotationX"}},
    {"GMeter", "TGMeter", {}},
    {"Aresti", "TAresti", {}},
    {"Horizon", "THorizon", {}},
    {"ILEC", "TILEC", {}},
    {"DEINT", "TDEINT", {}},
    {"GearIndicator", "TGearIndicator", {}},
    {"Tacho", "TTacho", {}},
    {"VoltMeter", "TVoltMeter", {}},
    {"CHT1", "TCHT", {}},
    {"CHT2", "TCHT", {}},
    {"OilTemp", "TOilTemp", {}},
    {"AmMeter", "TAmMeter", {}},
    {"FuelQty1", "TFuelQty", {}},
    {"FuelQty2", "TFuelQty", {}},
    {"OilPress", "TOilPress", {}},
    {"FES", "TFES", {}},
    {"FLARM", "TFLARM", {}},
    {"ACD57", "TACD57", {}},
    {"V8", "TV8", {}},
    {"S10", "TS10", {}},
}};

// The air speed indicator first, then the turn and slip ball, then the slots in order.
const std::array<int, GaugeSlotCount> GaugeCreationOrder = {1,  0,  2,  3,  4,  5,  6,  7,  8,  9,
                                                            10, 11, 12, 13, 14, 15, 16, 17, 18, 19,
                                                            20, 21, 22, 23, 24, 25, 26, 27, 28};

const std::array<TPlacementKey, 5> PlacementKeys = {{
    {"PosX", "PosX2", &TGaugePlacement::PosX},
    {"PosY", "PosY2", &TGaugePlacement::PosY},
    {"PosZ", "PosZ2", &TGaugePlacement::PosZ},
    {"Scale", "Scale2", &TGaugePlacement::Scale},
    {"YAxisRotation", "YAxisRotation2", &TGaugePlacement::YAxisRotation},
}};

// An exact comparison: "Speed" gives 1, "speed" gives -1.
int GaugeSlot(std::string_view Section) {
    for (int Slot = 0; Slot < GaugeSlotCount; ++Slot)
        if (Section == GaugeKinds[std::size_t(Slot)].Section)
            return Slot;
    return -1;
}

TGauge::TGauge(const platform::TIniFile& Ini, int Slot_, const std::string& InstallFolder,
               const std::string& PlaneName)
    : Slot(Slot_) {
    const TGaugeKind& Kind = GaugeKinds.at(std::size_t(Slot));
    const std::string Section = Kind.Section;
    FileName = IniReadRequiredString(Ini, Section, "FileName");

    const std::string GlobalPath = InstallFolder + "Gauges\\" + FileName;
    const std::string PlanePath = InstallFolder + "Planes\\" + PlaneName + "\\Gauges\\" + FileName;
    // Both the device and its context are needed; otherwise the model is created for use without a
    // device, and Render skips it.
    const bool HasDevice = D3D11Device && D3D11Context;
    Model = std::make_unique<TDX11File>(!HasDevice);
    // For a FileName of "dial.x", either dial.x or dial.c3d in the plane's folder is enough to
    // prefer that folder.
    const bool InPlane =
        platform::paths::fileExists(PlanePath) ||
        platform::paths::fileExists(platform::paths::changeFileExt(PlanePath, ".c3d"));
    // A gauge whose model does not load stays, and draws nothing.
    Model->LoadModel(ModelBaseName(InPlane ? PlanePath : GlobalPath), false, true, 0);

    // The rotation is left out because it is the one front key that may be missing; it then
    // becomes 0.
    for (const TPlacementKey& Key : PlacementKeys)
        if (Key.Field != &TGaugePlacement::YAxisRotation)
            Front.*Key.Field = IniReadRequiredFloat(Ini, Section, Key.Front);
    Front.YAxisRotation = float(Ini.ReadFloat(Section, "YAxisRotation", 0));
    // Must run after the front values are complete, as they are the defaults. With PosX 0.2, PosX2
    // 0.3 and no other rear key, the rear seat gets 0.3 and shares the rest, so HasRearSeat
    // becomes true.
    for (const TPlacementKey& Key : PlacementKeys)
        Rear.*Key.Field = float(Ini.ReadFloat(Section, Key.Rear, double(Front.*Key.Field)));
    // Decided once, at loading. Later moves change the placement but not this flag, so a gauge
    // without its own rear placement keeps one placement for both seats.
    HasRearSeat = Rear != Front;

    // The values are not kept; reading them only makes a missing or malformed key raise its error.
    for (const char* Key : Kind.ExtraKeys)
        if (Key)
            IniReadRequiredFloat(Ini, Section, Key);
}

// The reference is to the stored placement, so the Move functions, ChangeScale and Rotate edit the
// gauge itself.
TGaugePlacement& TGauge::Seat(bool RearSeat) {
    return RearSeat && HasRearSeat ? Rear : Front;
}

const TGaugePlacement& TGauge::Seat(bool RearSeat) const {
    return RearSeat && HasRearSeat ? Rear : Front;
}

TMatrix44 TGauge::World(bool RearSeat) const {
    const TGaugePlacement& P = Seat(RearSeat);
    // The leftmost matrix applies first. With Scale 2, no rotation and PosX 1, a point at x = 1
    // goes to 2 and then 3; moving first would give 4 and scale the position too.
    return MatrixMultiply(
        MatrixMultiply(MatrixScaling(P.Scale, P.Scale, P.Scale), MatrixRotationY(P.YAxisRotation)),
        MatrixTranslation(P.PosX, P.PosY, P.PosZ));
}

void TGauge::Render(bool RearSeat) {
    if (!Model || Model->NoDevice || !Model->Effect || Model->LODGroups.empty())
        return;
    // Worked out anew for each draw, so a changed placement shows in the next frame.
    Model->World = World(RearSeat);
    Model->Render(nullptr, 0, false);
}
