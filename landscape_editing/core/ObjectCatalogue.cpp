/*
 * Keeps object types in a plain list searched from the front, so of names differing only in case
 * the first added wins.
 */
#include "landscape_editing/core/ObjectCatalogue.h"

#include "landscape_editing/core/AnsiText.h"

void TObjectCatalogue::Add(std::string name, const TGndObject& object) {
    // Duplicates are not checked, and growing the list can invalidate pointers that Find returned.
    entries_.push_back({std::move(name), object});
}

const TObjectCatalogue::Entry* TObjectCatalogue::Find(const std::string& name) const {
    for (const Entry& e : entries_)
        if (AnsiSameText(e.Name, name))
            return &e;
    return nullptr;
}

bool TObjectCatalogue::SetColor(const std::string& name, std::uint32_t color) {
    for (Entry& e : entries_)
        if (AnsiSameText(e.Name, name)) {
            e.Object.Color = color;
            return true;
        }
    return false;
}
