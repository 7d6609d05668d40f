/*
 * Turns the text of a .cup turnpoint file into waypoint values. The title line first gives a
 * column map, which is then passed with each later line to the waypoint parser. Fields are cut out
 * by column number, checked and stored in turn, and the first unusable one ends the line with
 * false. Column number 0 reads as an empty field, so a missing optional column leaves its value
 * alone, while a missing position or elevation column rejects the line.
 */
#include "landscape_editing/core/KxTurnpoints.h"

#include "engine/KxTextUtils.h"
#include "landscape_editing/core/AnsiText.h"
#include "platform/Numbers.h"

#include <optional>
#include <string_view>

namespace {

std::optional<float> ToFloat(std::string_view text) {
    const std::optional<double> v = platform::numbers::parseFloat(text);
    if (!v)
        return std::nullopt;
    return static_cast<float>(*v);
}

// Case-sensitive. The size test comes first because substr throws when its start lies past the
// end, as it would for a text shorter than the suffix.
bool EndsWith(std::string_view text, std::string_view suffix) {
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

bool ParseDegreesMinutes(const std::string& text, std::size_t degreeDigits, char positive,
                         char negative, float& value) {
    // Guarantees one hemisphere letter after the degree digits, so back() never sees an empty
    // string and both substr calls below start inside the body.
    if (text.size() < degreeDigits + 1)
        return false;
    const char hemisphere = text.back();
    if (hemisphere != positive && hemisphere != negative)
        return false;
    const std::string_view body = std::string_view(text).substr(0, text.size() - 1);
    const std::optional<double> degrees =
        platform::numbers::parseFloat(body.substr(0, degreeDigits));
    const std::optional<double> minutes = platform::numbers::parseFloat(body.substr(degreeDigits));
    if (!degrees || !minutes)
        return false;
    // Example: "4807.500N" with two degree digits splits into 48 and 07.500, giving 48 + 7.5 / 60
    // = 48.125; with S it becomes -48.125.
    const double v = *degrees + *minutes / 60;
    value = static_cast<float>(hemisphere == negative ? -v : v);
    return true;
}

std::string Field(const std::string& line, int column) {
    return column > 0 ? GetCSVField(line, column) : std::string();
}

} // namespace

bool ParseCupLatitude(const std::string& Text, float& Latitude) {
    return ParseDegreesMinutes(Text, 2, 'N', 'S', Latitude);
}

bool ParseCupLongitude(const std::string& Text, float& Longitude) {
    return ParseDegreesMinutes(Text, 3, 'E', 'W', Longitude);
}

TCupColumns CupColumnsFromHeader(const std::string& headerLine) {
    constexpr int kNewerColumnCount = 14;
    std::string titles[kNewerColumnCount + 1];
    bool hasWidth = false;
    // Runs one column past the known layout: the fourteenth title must be filled and the fifteenth
    // empty, or the classic columns are returned. Slot 0 of titles stays unused so that indices
    // match the 1-based column numbers.
    for (int n = 1; n <= kNewerColumnCount + 1; ++n) {
        std::string title = GetCSVField(headerLine, n);
        if (n == kNewerColumnCount + 1) {
            // A fifteenth column is not the layout we know.
            if (!title.empty())
                return {};
            break;
        }
        hasWidth = hasWidth || AnsiSameText(title, "rwwidth");
        titles[n] = std::move(title);
    }
    if (!hasWidth || titles[kNewerColumnCount].empty())
        return {};
    // Starts from zeros, not from the classic defaults, so a title that is absent stays 0 and is
    // read as empty instead of from a wrong column.
    TCupColumns c{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    const struct {
        const char* title;
        int TCupColumns::*column;
    } known[] = {{"name", &TCupColumns::Name},          {"code", &TCupColumns::Code},
                 {"country", &TCupColumns::Country},    {"lat", &TCupColumns::Latitude},
                 {"lon", &TCupColumns::Longitude},      {"elev", &TCupColumns::Elevation},
                 {"style", &TCupColumns::Style},        {"rwdir", &TCupColumns::RunwayDirection},
                 {"rwlen", &TCupColumns::RunwayLength}, {"freq", &TCupColumns::Frequency},
                 {"desc", &TCupColumns::Description}};
    // The test for 0 lets the first of two equal titles win. With "rwwidth" in column 10 after
    // "rwlen" in 9, a following "freq" gets 11 and "desc" 12; titles that are not in the table are
    // ignored.
    for (int n = 1; n <= kNewerColumnCount; ++n)
        for (const auto& k : known)
            if (AnsiSameText(titles[n], k.title) && c.*k.column == 0)
                c.*k.column = n;
    return c;
}

// Writes straight into Turnpoint, so after false the fields before the failing one are already
// overwritten. Use the result only when this returns true.
bool ParseCupWaypoint(const std::string& Line, TTurnpointCUP& Turnpoint,
                      const TCupColumns& Columns) {
    TTurnpointCUP& t = Turnpoint;
    t.Name = Field(Line, Columns.Name);
    t.Code = Field(Line, Columns.Code);
    t.Country = Field(Line, Columns.Country);
    if (!ParseCupLatitude(Field(Line, Columns.Latitude), t.Latitude) ||
        !ParseCupLongitude(Field(Line, Columns.Longitude), t.Longitude))
        return false;

    const std::string elevation = Field(Line, Columns.Elevation);
    std::optional<float> value;
    // The unit is required: "504.0m" gives 504 and "1654ft" gives 1654, while a bare "504" leaves
    // value empty and rejects the line.
    if (EndsWith(elevation, "m"))
        value = ToFloat(std::string_view(elevation).substr(0, elevation.size() - 1));
    else if (EndsWith(elevation, "ft"))
        value = ToFloat(std::string_view(elevation).substr(0, elevation.size() - 2));
    if (!value)
        return false;
    t.Elevation = *value;

    const std::optional<std::int32_t> style =
        platform::numbers::parseInt(Field(Line, Columns.Style));
    if (!style || *style < 0 || *style > 7)
        return false;
    t.Style = *style;

    const std::string direction = Field(Line, Columns.RunwayDirection);
    if (!direction.empty()) {
        const std::optional<std::int32_t> d = platform::numbers::parseInt(direction);
        if (!d || *d < 0 || *d > 360)
            return false;
        t.RunwayDirection = *d;
    }

    const std::string length = Field(Line, Columns.RunwayLength);
    if (!length.empty()) {
        // "nm" must be tested before "m", which it also ends with; otherwise "0.5nm" would leave
        // "0.5n" to parse. The last branch clears value because it still holds the elevation,
        // which would otherwise pass as the length.
        if (EndsWith(length, "nm") || EndsWith(length, "ml"))
            value = ToFloat(std::string_view(length).substr(0, length.size() - 2));
        else if (EndsWith(length, "m"))
            value = ToFloat(std::string_view(length).substr(0, length.size() - 1));
        else
            value.reset();
        if (!value)
            return false;
        t.RunwayLength = *value;
    }

    const std::string frequency = Field(Line, Columns.Frequency);
    if (!frequency.empty()) {
        value = ToFloat(frequency);
        if (!value)
            return false;
        t.Frequency = *value;
    }

    t.Description = Field(Line, Columns.Description);
    return true;
}
