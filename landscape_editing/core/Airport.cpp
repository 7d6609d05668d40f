/*
 * Turns an airport's file record into derived values, projecting its position through the
 * landscape header; they go stale when the record changes until derived again.
 */
#include "landscape_editing/core/Airport.h"

#include "engine/KxProjections.h"

float AirportHeading(const TAirportRecord& record) {
    constexpr long double kPi = 3.14159265358979323846264338327950288L;
    // Direction 109000 means 90 degrees, giving 1.5708 + 3.1416 = 4.7124.
    return static_cast<float>(record.DirectionDegrees() * kPi / 180 + 3.14159265L);
}

void DeriveAirportFields(TAirport& airport, const TTRNHeader& header) {
    const TAirportRecord& r = airport.Record;
    airport.NameText = r.Name();
    // Longitude goes in as x, latitude as y.
    airport.Position = LatLonToLocal(TVector3{r.Longitude, r.Latitude, r.Altitude}, header);
    airport.Heading = AirportHeading(r);
    airport.RunwayLength = static_cast<float>(r.Length);
    airport.RunwayWidth = static_cast<float>(r.Width);
    airport.AsphaltFlag = r.Asphalt != 0;
    airport.FrequencyValue = r.Frequency;
}
