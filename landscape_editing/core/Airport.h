#pragma once

#include "engine/DX11File.h"
#include "engine/KxTypes.h"
#include "engine/TRNHeader.h"
#include "landscape_editing/core/AirportRecord.h"

#include <memory>
#include <string>

// One airport of the open landscape: its file record and the values derived from it.
struct TAirport {
    TAirportRecord Record;
    std::string NameText; // Record's name, Windows-1252
    TVector3 Position;    // landscape metres; z the altitude
    float Heading = 0;    // runway direction in radians plus pi
    float RunwayLength = 0;
    float RunwayWidth = 0;
    bool AsphaltFlag = false;
    float FrequencyValue = 0;
    std::unique_ptr<TDX11File> ModelO; // objects model, geometry only; null when none
    std::unique_ptr<TDX11File> ModelG; // ground model, geometry only; null when none
};

// Runway direction in radians plus 3.14159265, from either direction form.
float AirportHeading(const TAirportRecord& record);

// Sets every derived field but the models from airport.Record through the landscape's header.
void DeriveAirportFields(TAirport& airport, const TTRNHeader& header);

// The widget-free face of the airport properties dialog: it edits a copy of one record and
// returns true when the user confirmed with OK.
class IAirportPropertiesDialog {
public:
    virtual ~IAirportPropertiesDialog() = default;
    virtual bool EditAirport(TAirportRecord& record) = 0;
};
