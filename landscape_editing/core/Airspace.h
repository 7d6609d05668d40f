#pragma once

#include "engine/KxTypes.h"
#include "engine/TRNHeader.h"

#include <string>
#include <string_view>
#include <vector>

// A landscape's airspace: an OpenAir text file (<landscape folder><name>.air) that korvel cleans
// and cuts to the landscape. Blocks start at an "AC" line; a block that cannot be read, whose
// class the simulator does not use or that lies wholly outside the landscape is removed with
// all its lines. Lines the reader does not interpret travel with the block they stand in.

struct TAirspaceBlock {
    std::string AirspaceClass;    // after "AC", trimmed, upper case
    std::string AirspaceType;     // after "AY", trimmed, upper case
    std::string Name;             // after "AN", trimmed, bytes kept
    std::string Floor;            // after "AL", trimmed, upper case
    std::string Ceiling;          // after "AH", trimmed, upper case
    std::vector<TVector3> Points; // outline in landscape metres
    float BoundsMin[2] = {1e9f, 1e9f};
    float BoundsMax[2] = {-1e9f, -1e9f};
};

// A removed block: the number of its "AC" line (1-based, in the text given) and why.
struct TDroppedAirspaceBlock {
    int Line = 0;
    std::string Reason;
    friend bool operator==(const TDroppedAirspaceBlock&, const TDroppedAirspaceBlock&) = default;
};

struct TAirspaceClip {
    std::string Text;                   // the lines that remain, each ended by CR LF
    std::vector<TAirspaceBlock> Blocks; // the blocks kept, in order
    std::vector<TDroppedAirspaceBlock> Dropped;
};

// Interprets an OpenAir text and removes the blocks that are not kept. Lines end at CR LF, LF
// or CR; a UTF-8 byte-order mark at the start stays there. Lines before the first "AC" always
// stay. Header places the points (its transform) and gives the landscape rectangle
// (0, 0)-(Width * Resolution, Height * Resolution).
TAirspaceClip ClipAirspaceText(std::string_view Text, const TTRNHeader& Header);

class TAirspace {
public:
    std::vector<TAirspaceBlock> Blocks;         // kept by the last load
    std::vector<TDroppedAirspaceBlock> Dropped; // removed by the last load

    // Reads FileName, writes its lines to FileName + "_orig" (replacing an older backup),
    // cleans and clips them and writes the rest back to FileName, each line ended by CR LF.
    // Each removed block is also written on stderr. True when it ran to the end. Throws
    // std::runtime_error naming the file that cannot be read or written; a failed write
    // leaves that file as it was.
    bool LoadAirspaceFile(const std::string& FileName, const TTRNHeader& Header);
};
