// OpenAir airspace text: the input is the .air file's bytes, interpreted and clipped against a
// landscape in the Alps and against a header of zeros (every point not a number).
#include "landscape_editing/core/Airspace.h"
#include "landscape_editing/core/TextLines.h"

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace {

TTRNHeader Alps() {
    TTRNHeader h;
    h.Width = h.Height = 1025;
    h.Resolution = h.ScaleX = h.ScaleY = 30;
    h.TranslateX = 300000;
    h.TranslateY = 5000000;
    h.ZoneNumber = 32;
    h.Hemisphere = 'N';
    return h;
}

// The text after its byte-order mark, if any.
std::string_view Unmarked(std::string_view text) {
    constexpr std::string_view Mark = "\xEF\xBB\xBF";
    return text.substr(0, Mark.size()) == Mark ? text.substr(Mark.size()) : text;
}

void Check(std::string_view text, const TTRNHeader& header) {
    const TAirspaceClip clip = ClipAirspaceText(text, header);
    const std::string_view kept = Unmarked(clip.Text);
    const std::vector<std::string_view> in = SplitLineViews(Unmarked(text)),
                                        out = SplitLineViews(kept);
    // Kept lines are the input's, in order, each ended by CR LF; each block ends kept or dropped.
    std::size_t at = 0, blocks = 0;
    for (std::string_view line : out) {
        while (at < in.size() && in[at] != line)
            ++at;
        if (at++ == in.size())
            __builtin_trap();
    }
    if (!kept.empty() && kept.substr(kept.size() - 2) != "\r\n")
        __builtin_trap();
    for (std::string_view line : in)
        blocks += line.substr(0, 2) == "AC";
    if (clip.Blocks.size() + clip.Dropped.size() != blocks)
        __builtin_trap();
    for (const TDroppedAirspaceBlock& d : clip.Dropped)
        if (d.Line < 1 || std::size_t(d.Line) > in.size() || d.Reason.empty())
            __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    Check(text, Alps());
    Check(text, TTRNHeader{});
    return 0;
}
