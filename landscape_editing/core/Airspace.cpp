#include "landscape_editing/core/Airspace.h"

#include "engine/KxMathUtils.h"
#include "engine/KxProjections.h"
#include "landscape_editing/core/AnsiText.h"
#include "landscape_editing/core/FileBytes.h"
#include "landscape_editing/core/TextLines.h"
#include "platform/AtomicFile.h"
#include "platform/FileRead.h"
#include "platform/Numbers.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <sys/stat.h>

namespace {

using std::string_view;

// A line that cannot be read; marks its block faulty.
struct AirConversionError {};

string_view AirTrim(string_view t) {
    while (!t.empty() && static_cast<unsigned char>(t.front()) <= ' ')
        t.remove_prefix(1);
    while (!t.empty() && static_cast<unsigned char>(t.back()) <= ' ')
        t.remove_suffix(1);
    return t;
}

bool AirStartsWith(string_view t, string_view prefix) {
    if (t.size() < prefix.size())
        return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (t[i] != prefix[i])
            return false;
    return true;
}

// OpenAir numbers are decimal: the general parser's hexadecimal "$10" and "0x10" are errors.
std::int32_t AirInteger(string_view t) {
    t = AirTrim(t);
    const string_view digits = AirStartsWith(t, "+") || AirStartsWith(t, "-") ? t.substr(1) : t;
    if (digits.empty() ||
        !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
        throw AirConversionError{};
    const std::optional<std::int32_t> v = platform::numbers::parseInt(t);
    if (!v)
        throw AirConversionError{};
    return *v;
}

double AirDecimal(string_view t) {
    const std::optional<double> v = platform::numbers::parseFloat(AirTrim(t));
    if (!v)
        throw AirConversionError{};
    return *v;
}

// Degrees of one half of a coordinate, "D:M:S.s" or "D:M.m" followed by its hemisphere letter,
// taken from the front of Text (which then holds what follows the letter). The minutes' ":" is
// looked for only before that letter, so the other half's colons never count.
double AirAngle(string_view& Text, char Positive, char Negative) {
    std::size_t letter = Text.find(Positive);
    const bool negative = letter == string_view::npos;
    if (negative)
        letter = Text.find(Negative);
    if (letter == string_view::npos)
        throw AirConversionError{};
    string_view part = Text.substr(0, letter);
    Text.remove_prefix(letter + 1);
    const std::size_t colon = part.find(':');
    if (colon == string_view::npos)
        throw AirConversionError{};
    double value = AirInteger(part.substr(0, colon));
    part.remove_prefix(colon + 1);
    double unit = 60; // the last number counts in minutes, or in seconds after a second ":"
    if (const std::size_t second = part.find(':'); second != string_view::npos) {
        value += AirInteger(part.substr(0, second)) / 60.0;
        part.remove_prefix(second + 1);
        unit = 3600;
    }
    value += AirDecimal(part) / unit;
    return negative ? -value : value;
}

// Nautical miles to metres.
float AirMiles(string_view t) {
    return KnotsToKmh(float(AirDecimal(t))) * 1000;
}

// Degrees brought into 0..359 (360 stands for 0).
int AirWholeDegrees(std::int64_t a) {
    return int((a % 360 + 360) % 360);
}

// Sine and cosine of whole degrees: every arc and circle point lies at one.
struct AirDegreeTable {
    double Sin[360], Cos[360];
    AirDegreeTable() {
        for (int a = 0; a < 360; ++a) {
            Sin[a] = std::sin(a * KxPi / 180);
            Cos[a] = std::cos(a * KxPi / 180);
        }
    }
};

const AirDegreeTable& AirTrig() {
    static const AirDegreeTable Table;
    return Table;
}

bool AirClassIsUsed(const std::string& Class, const std::string& Type) {
    for (const char* c : {"A", "B", "C", "D", "CTR", "TMZ", "P", "GP", "R", "Q", "W"})
        if (Class == c)
            return true;
    for (const char* t : {"CTR", "P", "TMZ", "R", "Q", "W", "GSEC"})
        if (Type == t)
            return true;
    return false;
}

// The number before a height reference: "1200 AMSL", "100M GND" and "500 AGND" name their
// unit and reference around it.
void AirReferencedHeight(string_view t) {
    t = AirTrim(t);
    if (!t.empty() && t.back() == 'A')
        t = AirTrim(t.substr(0, t.size() - 1));
    if (!t.empty() && t.back() == 'M')
        t.remove_suffix(1);
    AirInteger(t);
}

// Floors and ceilings (upper case, trimmed): the number of each known form must be an integer;
// a text of no known form passes.
void AirCheckHeight(string_view t) {
    if (t == "GND" || t == "SFC" || t == "UNLIM")
        return;
    std::size_t at;
    if ((at = t.find("FT")) != string_view::npos)
        return void(AirInteger(t.substr(0, at)));
    if ((at = t.find('M')) != string_view::npos && AirTrim(t.substr(at)) == "M")
        return void(AirInteger(t.substr(0, at)));
    for (string_view unitAndReference : {"M MSL", "M AGL"})
        if ((at = t.find(unitAndReference)) != string_view::npos)
            return void(AirInteger(t.substr(0, at)));
    for (string_view reference : {"MSL", "GND"})
        if ((at = t.find(reference)) != string_view::npos)
            return AirReferencedHeight(t.substr(0, at));
    if ((at = t.find("FL")) != string_view::npos)
        AirInteger(t.substr(at + 2));
}

class AirInterpreter {
public:
    explicit AirInterpreter(const TTRNHeader& Header) : header_(Header) {}

    // Interprets Lines and returns which of them stay; the kept and dropped blocks go to out.
    std::vector<bool> Run(const std::vector<std::string_view>& Lines, TAirspaceClip& out) {
        keep_.assign(Lines.size(), true);
        for (std::size_t i = 0; i < Lines.size(); ++i) {
            string_view line = Lines[i];
            line = line.substr(0, line.find('*')); // a comment runs to the end of the line
            if (AirStartsWith(line, "AC")) {
                Finish(i, out);
                Open(i, line.substr(2));
            } else if (open_) {
                try {
                    Interpret(line);
                } catch (const AirConversionError&) {
                    if (faultLine_ < 0) {
                        faultLine_ = int(i);
                        faultText_ = Lines[i];
                    }
                }
            }
        }
        Finish(Lines.size(), out);
        return std::move(keep_);
    }

private:
    void Open(std::size_t Line, string_view Class) {
        open_ = true;
        first_ = Line;
        block_ = TAirspaceBlock{};
        block_.AirspaceClass = AnsiUpperCase(AirTrim(Class));
        direction_ = 1;
        faultLine_ = -1;
    }

    void Interpret(string_view line) {
        const string_view rest = line.size() >= 2 ? line.substr(2) : string_view();
        if (AirStartsWith(line, "AN")) {
            block_.Name = AirTrim(rest);
        } else if (AirStartsWith(line, "AY")) {
            block_.AirspaceType = AnsiUpperCase(AirTrim(rest));
        } else if (AirStartsWith(line, "AL")) {
            block_.Floor = AnsiUpperCase(AirTrim(rest));
            AirCheckHeight(block_.Floor);
        } else if (AirStartsWith(line, "AH")) {
            block_.Ceiling = AnsiUpperCase(AirTrim(rest));
            AirCheckHeight(block_.Ceiling);
        } else if (AirStartsWith(line, "V")) {
            if (const std::size_t x = line.find("X="); x != string_view::npos)
                centre_ = Coordinate(line.substr(x + 2));
            else if (line.find("D=-") != string_view::npos)
                direction_ = -1;
            else if (line.find("D=+") != string_view::npos)
                direction_ = 1;
        } else if (AirStartsWith(line, "DP")) {
            block_.Points.push_back(Coordinate(rest));
        } else if (AirStartsWith(line, "DC")) {
            // Headings k / 72 turns from +y towards -x, as VectorFromHeading gives them.
            const float radius = AirMiles(rest);
            const AirDegreeTable& t = AirTrig();
            block_.Points.reserve(block_.Points.size() + 72);
            for (int k = 0; k < 72; ++k)
                block_.Points.push_back(
                    VectorAdd(centre_, TVector3{float(-t.Sin[k * 5] * radius),
                                                float(t.Cos[k * 5] * radius), 0}));
        } else if (AirStartsWith(line, "DA")) {
            const std::size_t c1 = rest.find(',');
            const std::size_t c2 = c1 == string_view::npos ? c1 : rest.find(',', c1 + 1);
            if (c2 == string_view::npos || rest.find(',', c2 + 1) != string_view::npos)
                throw AirConversionError{};
            Arc(AirMiles(rest.substr(0, c1)),
                AirWholeDegrees(AirInteger(rest.substr(c1 + 1, c2 - c1 - 1))),
                AirWholeDegrees(AirInteger(rest.substr(c2 + 1))));
        } else if (AirStartsWith(line, "DB")) {
            const std::size_t comma = rest.find(',');
            if (comma == string_view::npos)
                throw AirConversionError{};
            const TVector3 p1 = Coordinate(rest.substr(0, comma));
            const TVector3 p2 = Coordinate(rest.substr(comma + 1));
            // A point on the centre has no heading: the arc is undefined.
            if (VectorDistance2D(p1, centre_) == 0 || VectorDistance2D(p2, centre_) == 0)
                throw AirConversionError{};
            Arc(VectorDistance2D(p1, centre_), Heading(p1), Heading(p2));
        }
    }

    TVector3 Coordinate(string_view text) const {
        const double lat = AirAngle(text, 'N', 'S');
        const double lon = AirAngle(text, 'E', 'W');
        return LatLonToLocal(TVector3{float(lon), float(lat), 0}, header_);
    }

    // Whole degrees of the heading of P seen from the centre. A heading turns from +y towards
    // -x; landscapes grow x westward, so it counts clockwise from north as OpenAir bearings do.
    int Heading(const TVector3& P) const {
        return AirWholeDegrees(
            platform::numbers::roundHalfEven(RadToDeg(VectorHeading(VectorSubtract(P, centre_)))));
    }

    TVector3 AtHeading(float Radius, int Degrees) const {
        const AirDegreeTable& t = AirTrig();
        return VectorAdd(
            centre_, TVector3{float(-t.Sin[Degrees] * Radius), float(t.Cos[Degrees] * Radius), 0});
    }

    // The start point, every whole multiple of 5 degrees on the way in the current direction
    // (+1: growing headings), and the end point; start equal to end walks the full circle.
    void Arc(float Radius, int Start, int End) {
        int a = Start;
        do {
            if (a == Start || a % 5 == 0)
                block_.Points.push_back(AtHeading(Radius, a));
            a += direction_;
            if (a >= 360)
                a = 0;
            else if (a < 0)
                a = 359;
        } while (a != End);
        block_.Points.push_back(AtHeading(Radius, End));
    }

    // Ends the open block before line End: kept, or dropped with every line up to End.
    void Finish(std::size_t End, TAirspaceClip& out) {
        if (!open_)
            return;
        open_ = false;
        for (const TVector3& p : block_.Points) {
            block_.BoundsMin[0] = std::min(block_.BoundsMin[0], p.x);
            block_.BoundsMin[1] = std::min(block_.BoundsMin[1], p.y);
            block_.BoundsMax[0] = std::max(block_.BoundsMax[0], p.x);
            block_.BoundsMax[1] = std::max(block_.BoundsMax[1], p.y);
        }
        const double width = double(header_.Width) * header_.Resolution;
        const double height = double(header_.Height) * header_.Resolution;
        std::string reason;
        if (faultLine_ >= 0)
            reason = "line " + std::to_string(faultLine_ + 1) + " cannot be read: \"" + faultText_ +
                     "\"";
        else if (!AirClassIsUsed(block_.AirspaceClass, block_.AirspaceType))
            reason = "class \"" + block_.AirspaceClass + "\" with type \"" + block_.AirspaceType +
                     "\" is not used";
        else if (block_.Points.empty())
            reason = "it has no outline";
        else if (!(width > block_.BoundsMin[0] && height > block_.BoundsMin[1] &&
                   block_.BoundsMax[0] > 0 && block_.BoundsMax[1] > 0))
            reason = "it lies outside the landscape";
        if (reason.empty()) {
            out.Blocks.push_back(std::move(block_));
            return;
        }
        out.Dropped.push_back({int(first_) + 1, std::move(reason)});
        std::fill(keep_.begin() + std::ptrdiff_t(first_), keep_.begin() + std::ptrdiff_t(End),
                  false);
    }

    const TTRNHeader& header_;
    std::vector<bool> keep_;
    TAirspaceBlock block_;
    bool open_ = false;
    std::size_t first_ = 0;
    int faultLine_ = -1;
    int direction_ = 1;
    TVector3 centre_{}; // kept from block to block until the next "X="
    std::string faultText_;
};

constexpr string_view kUtf8Mark = "\xEF\xBB\xBF";

// The lines (those whose flag is set, when flags are given), each ended by CR LF, after the
// byte-order mark the text began with.
std::string AirJoin(string_view Mark, const std::vector<string_view>& Lines,
                    const std::vector<bool>* Keep = nullptr) {
    std::size_t size = Mark.size();
    for (std::size_t i = 0; i < Lines.size(); ++i)
        size += !Keep || (*Keep)[i] ? Lines[i].size() + 2 : 0;
    std::string text;
    text.reserve(size);
    text += Mark;
    for (std::size_t i = 0; i < Lines.size(); ++i)
        if (!Keep || (*Keep)[i]) {
            text += Lines[i];
            text += "\r\n";
        }
    return text;
}

// The text's lines without its byte-order mark, which goes to Mark.
std::vector<string_view> AirLines(string_view Text, string_view& Mark) {
    Mark = AirStartsWith(Text, kUtf8Mark) ? kUtf8Mark : string_view();
    return SplitLineViews(Text.substr(Mark.size()));
}

TAirspaceClip AirClip(string_view Mark, const std::vector<string_view>& Lines,
                      const TTRNHeader& Header) {
    TAirspaceClip out;
    const std::vector<bool> keep = AirInterpreter(Header).Run(Lines, out);
    out.Text = AirJoin(Mark, Lines, &keep);
    return out;
}

// The backup copy takes the mode of the file it copies, as a copy made by hand would.
void AirWrite(const std::string& Path, string_view Text, const mode_t* Mode = nullptr) {
    const platform::WriteResult Written = Mode ? platform::writeFileWithMode(Path, Text, *Mode)
                                               : platform::writeFileAtomically(Path, Text);
    if (!Written)
        throw std::runtime_error(platform::cannotWriteText(Path, Written.error));
}

} // namespace

TAirspaceClip ClipAirspaceText(std::string_view Text, const TTRNHeader& Header) {
    string_view mark;
    const std::vector<string_view> lines = AirLines(Text, mark);
    return AirClip(mark, lines, Header);
}

bool TAirspace::LoadAirspaceFile(const std::string& FileName, const TTRNHeader& Header) {
    TBytes bytes;
    switch (platform::readRegularFile(FileName, bytes)) {
    case platform::ReadOutcome::Read:
        break;
    case platform::ReadOutcome::NotAFile:
        throw std::runtime_error("Cannot open \"" + FileName +
                                 "\": it does not exist or is not a file.");
    default:
        throw std::runtime_error("Cannot read \"" + FileName + "\": " + std::strerror(errno));
    }
    string_view mark;
    const std::vector<string_view> lines =
        AirLines(string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), mark);
    struct stat source {};
    const bool known = ::stat(FileName.c_str(), &source) == 0;
    const mode_t mode = source.st_mode & 07777;
    AirWrite(FileName + "_orig", AirJoin(mark, lines), known ? &mode : nullptr);
    TAirspaceClip clip = AirClip(mark, lines, Header);
    for (const TDroppedAirspaceBlock& d : clip.Dropped)
        std::fprintf(stderr, "%s: block at line %d removed: %s\n", FileName.c_str(), d.Line,
                     d.Reason.c_str());
    AirWrite(FileName, clip.Text);
    Blocks = std::move(clip.Blocks);
    Dropped = std::move(clip.Dropped);
    return true;
}
