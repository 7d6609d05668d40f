#include "model_editing/core/InstrumentFile.h"

#include "platform/Ini.h"
#include "platform/Numbers.h"
#include "platform/SameText.h"

std::vector<std::string> InstrumentList(const platform::TIniFile& Ini) {
    std::vector<std::string> List;
    for (std::string& Section : Ini.ReadSections())
        if (Section.size() < 2 || platform::upperAscii(Section.substr(Section.size() - 2)) != "-I")
            List.push_back(std::move(Section));
    return List;
}

std::array<std::string, 5> GaugeValueTexts(const TGauge& Gauge, bool RearSeat) {
    static constexpr const char* Labels[] = {"PosX: ", "PosY: ", "PosZ: ", "Scale: ", "Rotate: "};
    const TGaugePlacement& Seat = Gauge.Seat(RearSeat);
    std::array<std::string, 5> Texts;
    for (std::size_t i = 0; i < Texts.size(); ++i)
        Texts[i] = Labels[i] + platform::numbers::formatFixed(Seat.*PlacementKeys[i].Field, 3);
    return Texts;
}

// The eight "-" buttons form a cross: up and down move along z, left and right along y, the
// outer ones by 0.005 and the inner ones by 0.001.
const std::array<TPlacementButton, 16> PlacementButtons = {{
    {"Button12", "PosX FF", 150, 6, &TGauge::MoveX, 0.01f},
    {"Button10", "PosX forward", 150, 30, &TGauge::MoveX, 0.001f},
    {"Button11", "PosX backward", 150, 54, &TGauge::MoveX, -0.001f},
    {"Button13", "PosX FB", 150, 78, &TGauge::MoveX, -0.01f},
    {"Button5", "-", 54, 60, &TGauge::MoveZ, 0.005f},
    {"Button1", "-", 54, 84, &TGauge::MoveZ, 0.001f},
    {"Button2", "-", 54, 132, &TGauge::MoveZ, -0.001f},
    {"Button7", "-", 54, 156, &TGauge::MoveZ, -0.005f},
    {"Button8", "-", 6, 108, &TGauge::MoveY, -0.005f},
    {"Button4", "-", 36, 108, &TGauge::MoveY, -0.001f},
    {"Button3", "-", 72, 108, &TGauge::MoveY, 0.001f},
    {"Button6", "-", 102, 108, &TGauge::MoveY, 0.005f},
    {"Button16", "Rotate up", 150, 132, &TGauge::Rotate, 0.01f},
    {"Button17", "Rotate down", 150, 156, &TGauge::Rotate, -0.01f},
    {"Button14", "Bigger", 138, 192, &TGauge::ChangeScale, 0.01f},
    {"Button15", "Smaller", 18, 192, &TGauge::ChangeScale, -0.01f},
}};

platform::WriteResult SaveGAU(const std::string& FileName, const std::vector<std::string>& List,
                              const TEditorPanel& Panel) {
    platform::TIniFile Ini(FileName, false);
    for (const std::string& Section : List) {
        // An entry that is no instrument, or one the installed file did not create, has
        // nothing to write; another gauge's values never go into its section.
        const TGauge* Gauge = Panel.Find(Section);
        if (!Gauge)
            continue;
        const auto write = [&](const TGaugePlacement& Seat, bool Rear) {
            for (const TPlacementKey& Key : PlacementKeys) {
                const char* Name = Rear ? Key.Rear : Key.Front;
                const float Value = Seat.*Key.Field;
                if (Key.Field == &TGaugePlacement::YAxisRotation && Value == 0 &&
                    !Ini.ValueExists(Section, Name) && !(Rear && Gauge->Front.YAxisRotation != 0))
                    continue;
                Ini.WriteFloat(Section, Name, double(Value));
            }
        };
        write(Gauge->Front, false);
        if (Gauge->HasRearSeat)
            write(Gauge->Rear, true);
        else
            // Rear keys already in the file follow the front seat, which the rear one shares:
            // left as they were, they would part the seats when the file is read again.
            for (const TPlacementKey& Key : PlacementKeys)
                if (Ini.ValueExists(Section, Key.Rear))
                    Ini.WriteFloat(Section, Key.Rear, double(Gauge->Front.*Key.Field));
    }
    return Ini.UpdateFile();
}
