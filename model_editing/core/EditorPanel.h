#pragma once

#include "model_editing/core/Gauge.h"

#include <array>
#include <memory>
#include <string>

// A plane's cockpit instruments, read from its installed instrument file
// InstallFolder/Planes/<PlaneName>/<PlaneName>.gau: one slot per kind of instrument, holding
// the gauge when the file has a section of that name (in any letter case) with at least one key.
class TEditorPanel {
public:
    // Also points the texture cache's search folders at the plane's Gauges/ folder, then the
    // install's. The first gauge that cannot be read raises its error; the gauges made before
    // it are freed.
    TEditorPanel(const std::string& InstallFolder, const std::string& PlaneName);

    // Every gauge, slot by slot.
    void Render(bool RearSeat);
    // The gauge of the slot whose section is exactly Section, or null.
    TGauge* Find(std::string_view Section) const;

    std::string FileName; // the installed instrument file
    std::array<std::unique_ptr<TGauge>, GaugeSlotCount> Gauges;
};
