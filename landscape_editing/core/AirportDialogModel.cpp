/*
 * Moves airport data between a record and the dialog's texts and numbers. ShowAirport fills the
 * controls, and InputFieldChange writes them back into the record after an edit. The patch helper
 * works on the controls alone, so its new latitude and longitude reach a record only through a
 * later InputFieldChange.
 */
#include "landscape_editing/core/AirportDialogModel.h"

#include "engine/KxProjections.h"
#include "platform/Numbers.h"

#include <cmath>

namespace numbers = platform::numbers;

const char* const kPositionFormMessage = "Position should be in LL.DDDD form.";

TAirportDialogFields ShowAirport(const TAirportRecord& record) {
    TAirportDialogFields f;
    f.Name = record.Name();
    f.Latitude = numbers::formatFixed(record.Latitude, 6);
    f.Longitude = numbers::formatFixed(record.Longitude, 6);
    f.Altitude = int(numbers::roundHalfEven(record.Altitude));
    const std::int32_t d = record.Direction;
    // Values up to 1000 are whole degrees; larger ones are 100000 plus hundredths of a degree. So
    // 90 shows as 90 and 0, and 109050 as 9050 / 100 = 90 and 50.
    if (d < 1001) {
        f.DirectionDegrees = d;
        f.DirectionHundredths = 0;
    } else {
        f.DirectionDegrees = (d - 100000) / 100;
        f.DirectionHundredths = d % 100;
    }
    f.Length = record.Length;
    f.Width = record.Width;
    f.Asphalt = record.Asphalt != 0;
    const double frequency = record.Frequency;
    f.FrequencyMHz = int(std::trunc(frequency));
    // Rounding is needed because a float such as 122.80 is not exact and truncation could show 79.
    f.FrequencyHundredths = int(numbers::roundHalfEven((frequency - std::trunc(frequency)) * 100));
    f.PrimaryReversed = record.PrimaryReversed != 0;
    f.TowPrimaryLeft = record.TowPrimaryLeft != 0;
    f.TowSecondaryLeft = record.TowSecondaryLeft != 0;
    return f;
}

bool InputFieldChange(TAirportRecord& record, const TAirportDialogFields& f,
                      AirportControl changed) {
    record.SetName(f.Name.substr(0, kAirportDialogNameMax));
    const auto latitude = numbers::parseFloat(f.Latitude);
    if (!latitude)
        return false;
    record.Latitude = float(*latitude);
    const auto longitude = numbers::parseFloat(f.Longitude);
    if (!longitude)
        return false;
    record.Longitude = float(*longitude);
    record.Altitude = float(f.Altitude);
    // Always writes the hundredths form: a record holding plain 90 becomes 109000, which still
    // reads as 90 degrees.
    record.Direction = 100000 + f.DirectionDegrees * 100 + f.DirectionHundredths;
    record.Length = f.Length;
    record.Width = f.Width;
    record.Asphalt = f.Asphalt ? 1 : 0;
    // The controls hold only two decimals: a stored 123.125 shows as 123 and 12, and writing it
    // back would make it 123.12.
    if (changed == AirportControl::Frequency)
        record.Frequency = float(f.FrequencyMHz + f.FrequencyHundredths * 0.01);
    record.PrimaryReversed = f.PrimaryReversed ? 1 : 0;
    record.TowPrimaryLeft = f.TowPrimaryLeft ? 1 : 0;
    record.TowSecondaryLeft = f.TowSecondaryLeft ? 1 : 0;
    return true;
}

bool PatchPositionToLatLon(TAirportDialogFields& f, const TTRNHeader& header) {
    const auto px = numbers::parseInt(f.PatchX);
    const auto py = numbers::parseInt(f.PatchY);
    const auto dx = numbers::parseFloat(f.X);
    const auto dy = numbers::parseFloat(f.Y);
    if (!px || !py || !dx || !dy)
        return false;
    const double patch = 64.0 * header.Resolution;
    // With Resolution 90 a patch is 5760 m; PatchX 2 and X 100 give 2.5 * 5760 - 100 = 14300.
    const double x = (*px + 0.5) * patch - *dx;
    const double y = (*py + 0.5) * patch + *dy;
    const TVector3 lonLat = LocalToLatLon(TVector3{float(x), float(y), 0}, header);
    f.Latitude = numbers::formatGeneral(lonLat.y);
    f.Longitude = numbers::formatGeneral(lonLat.x);
    const TVector3 back = LatLonToLocal(TVector3{lonLat.x, lonLat.y, 0}, header);
    const auto frac = [](double v) { return v - std::trunc(v); };
    // Reverses the step above: 14300 / 5760 has the fraction 0.4826, and -(0.4826 - 0.5) * 5760
    // gives back about 100. The sign is flipped for X only, as X was subtracted and Y added.
    f.X = numbers::formatGeneral(-(frac(back.x / patch) - 0.5) * patch);
    f.Y = numbers::formatGeneral((frac(back.y / patch) - 0.5) * patch);
    return true;
}

std::optional<TLatLonEntry> ReadPositionEntry(const std::string& latitude,
                                              const std::string& longitude) {
    const auto lat = numbers::parseFloat(latitude);
    const auto lon = numbers::parseFloat(longitude);
    if (!lat || !lon)
        return std::nullopt;
    return TLatLonEntry{float(*lat), float(*lon)};
}
