/*
 * Builds the gauges of one plane from its instrument file and then draws or finds them by slot. An
 * empty slot is a null pointer, which both must allow for.
 */
#include "model_editing/core/EditorPanel.h"

#include "engine/Textures11.h"
#include "platform/Ini.h"

TEditorPanel::TEditorPanel(const std::string& InstallFolder, const std::string& PlaneName)
    : FileName(InstallFolder + "Planes/" + PlaneName + "/" + PlaneName + ".gau") {
    const platform::TIniFile Ini(FileName);
    // The folders are set before the gauges below load their models.
    if (Textures)
        Textures->SetSearchFolders(InstallFolder + "Planes/" + PlaneName + "/Gauges/",
                                   InstallFolder + "Gauges/");
    // Creation order only decides which error comes first; each gauge still lands in its own slot.
    for (const int Slot : GaugeCreationOrder)
        if (!Ini.ReadSection(GaugeKinds[std::size_t(Slot)].Section).empty())
            Gauges[std::size_t(Slot)] =
                std::make_unique<TGauge>(Ini, Slot, InstallFolder, PlaneName);
}

void TEditorPanel::Render(bool RearSeat) {
    for (const auto& Gauge : Gauges)
        if (Gauge)
            Gauge->Render(RearSeat);
}

TGauge* TEditorPanel::Find(std::string_view Section) const {
    const int Slot = GaugeSlot(Section);
    return Slot < 0 ? nullptr : Gauges[std::size_t(Slot)].get();
}
