#pragma once

#include "model_editing/core/EditorPanel.h"
#include "platform/AtomicFile.h"

#include <array>
#include <string>
#include <vector>

namespace platform {
class TIniFile;
}

// What the instrument tools of the main window do with an instrument file and its gauges.

// The instrument list: the file's sections in file order, without those whose names end in
// "-I" (in either case).
std::vector<std::string> InstrumentList(const platform::TIniFile& Ini);

// The five texts the window shows for a gauge: "PosX: ", "PosY: ", "PosZ: ", "Scale: " and
// "Rotate: ", each followed by the seat's value with three decimals.
std::array<std::string, 5> GaugeValueTexts(const TGauge& Gauge, bool RearSeat);

// One placement button of the instrument tools: where it sits and what it adds to the selected
// gauge's seat.
struct TPlacementButton {
    const char* Name;
    const char* Caption;
    int X, Y;
    void (TGauge::*Action)(float Delta, bool RearSeat);
    float Delta;
};
extern const std::array<TPlacementButton, 16> PlacementButtons;

// Writes the placements of the gauges named by List (in list order) into FileName: for each
// entry that names an instrument the panel holds, its section gets the front values ("PosX",
// "PosY", "PosZ", "Scale", "YAxisRotation") and, for a gauge with a rear seat, the rear ones
// ("PosX2", ...); for a gauge without one, only the rear keys the file already holds, set to the
// front values. A rotation of 0 is left out unless the file already holds the key or, for the
// rear seat, the front rotation is not 0 (the key would otherwise read back as something else).
// Everything else in the file stays as it was; the file is replaced in one step (created when
// missing). False, with the system's reason, when it could not be written.
platform::WriteResult SaveGAU(const std::string& FileName, const std::vector<std::string>& List,
                              const TEditorPanel& Panel);
