// Feeds arbitrary text to the instruments of a plane as its installed instrument file: the
// panel, the list, the shown values and the buttons, then Save GAU into a new file, whose
// placements must read back as the gauges show them in each seat.
#include "engine/DX11File.h"
#include "fuzz/FuzzTempFolder.h"
#include "model_editing/core/InstrumentFile.h"
#include "model_editing/core/KxDX11Windows.h"
#include "platform/AtomicFile.h"
#include "platform/Ini.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

void Check(bool Condition) {
    if (!Condition)
        std::abort();
}

// An install with the plane "F" in a private temporary folder, made once.
const std::string& Install() {
    static const std::string Folder = [] {
        std::filesystem::create_directories(FuzzTempFolder() + "Planes/F/Gauges");
        return FuzzTempFolder();
    }();
    return Folder;
}

bool Finite(const TGaugePlacement& P) {
    return std::isfinite(P.PosX) && std::isfinite(P.PosY) && std::isfinite(P.PosZ) &&
           std::isfinite(P.Scale) && std::isfinite(P.YAxisRotation);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
    const std::string& Root = Install();
    Check(platform::writeFileAtomically(Root + "Planes/F/F.gau",
                                        {reinterpret_cast<const char*>(Data), Size}));
    const std::string Saved = Root + "Saved.gau";
    std::filesystem::remove(Saved);
    try {
        TEditorPanel Panel(Root, "F");
        const std::vector<std::string> List = InstrumentList(platform::TIniFile(Panel.FileName));
        for (const auto& Gauge : Panel.Gauges)
            if (Gauge)
                for (const bool Rear : {false, true}) {
                    GaugeValueTexts(*Gauge, Rear);
                    Gauge->World(Rear);
                }
        if (TGauge* First = List.empty() ? nullptr : Panel.Find(List.front()))
            for (const TPlacementButton& Button : PlacementButtons)
                (First->*Button.Action)(Button.Delta, true);

        Check(SaveGAU(Saved, List, Panel));
        const platform::TIniFile Back(Saved);
        for (const std::string& Section : List) {
            const TGauge* Gauge = Panel.Find(Section);
            // A gauge without a rear seat of its own shows the front one there, and the buttons
            // move only that: its stored rear placement is not what the rear seat shows.
            const TGaugePlacement* RearSeat = Gauge ? &Gauge->Seat(true) : nullptr;
            if (!Gauge || !Finite(Gauge->Front) || !Finite(*RearSeat))
                continue;
            for (const TPlacementKey& Key : PlacementKeys) {
                const float Front = float(Back.ReadFloat(Section, Key.Front, 0));
                Check(Front == Gauge->Front.*Key.Field);
                const float Rear = float(Back.ReadFloat(Section, Key.Rear, double(Front)));
                Check(Rear == RearSeat->*Key.Field);
            }
        }
    } catch (const TIniRequiredError&) {
    } catch (const TModelFileError&) {
    }
    return 0;
}
