#pragma once

#include "engine/TRNHeader.h"
#include "landscape_editing/core/AirportRecord.h"

#include <optional>
#include <string>

// The controls of the airport properties dialog as texts and numbers, without widgets.
struct TAirportDialogFields {
    std::string Name; // Windows-1252, as the record stores it
    std::string Latitude, Longitude;
    int Altitude = 0;
    int DirectionDegrees = 0, DirectionHundredths = 0;
    int Length = 0, Width = 0;
    bool Asphalt = false;
    int FrequencyMHz = 118, FrequencyHundredths = 0;
    bool PrimaryReversed = false, TowPrimaryLeft = false, TowSecondaryLeft = false;
    // The patch position helper beside the fields.
    std::string PatchX = "0", PatchY = "0", X = "0", Y = "0";
};

// Which control the user changed; the frequency is stored only from its own controls, so
// editing another field keeps a stored frequency such as 122.80 exactly.
enum class AirportControl { Other, Frequency };

inline constexpr std::size_t kAirportDialogNameMax = 32;

// The controls filled from a record.
TAirportDialogFields ShowAirport(const TAirportRecord& record);

// Stores the controls into record in their order and stops at the first text that is not a
// number (latitude, then longitude); the fields before it are stored. False when it stopped.
bool InputFieldChange(TAirportRecord& record, const TAirportDialogFields& fields,
                      AirportControl changed);

// The "<-----" button: latitude and longitude of the point X metres west and Y metres north of
// the centre of patch (PATCHX, PATCHY), and X and Y brought back from that position. False,
// with fields unchanged, when one of the four texts is not a number.
bool PatchPositionToLatLon(TAirportDialogFields& fields, const TTRNHeader& header);

// The OK buttons: both texts read as decimal numbers.
struct TLatLonEntry {
    float Latitude = 0, Longitude = 0;
};
std::optional<TLatLonEntry> ReadPositionEntry(const std::string& latitude,
                                              const std::string& longitude);

extern const char* const kPositionFormMessage;
