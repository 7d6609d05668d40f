#pragma once

#include "engine/KxTypes.h"

#include <cstdint>
#include <string>
#include <vector>

// One object type of the catalogue: the bounds of its model and the colour the map draws it in.
struct TGndObject {
    TVector3 BoundsMin;
    TVector3 BoundsMax;
    std::uint32_t Color = 0; // Windows RGB value: red in the lowest byte
};

// The object types of a landscape's World/Objects folder, in the order they were found.
// Names are the Windows-1252 bytes of the model file names without ".c3d".
class TObjectCatalogue {
public:
    struct Entry {
        std::string Name;
        TGndObject Object;
    };

    void Clear() { entries_.clear(); }
    void Add(std::string name, const TGndObject& object);
    // The first entry whose name matches ignoring case, or nullptr.
    const Entry* Find(const std::string& name) const;
    // The map colour of the entry Find gives; false when there is none.
    bool SetColor(const std::string& name, std::uint32_t color);
    const std::vector<Entry>& Entries() const { return entries_; }

private:
    std::vector<Entry> entries_;
};
