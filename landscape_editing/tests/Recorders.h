#pragma once

#include "landscape_editing/core/Airport.h"

#include <functional>

// The airport dialog as a test drives it: edits the record with edit and answers confirm.
struct ScriptedAirportDialog : IAirportPropertiesDialog {
    std::function<void(TAirportRecord&)> edit;
    bool confirm = true;
    int shown = 0;
    bool EditAirport(TAirportRecord& record) override {
        ++shown;
        if (edit)
            edit(record);
        return confirm;
    }
};
