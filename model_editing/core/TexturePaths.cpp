/*
 * Rewrites the texture names of a model's objects in place, either by search and replace or by
 * expanding short prefixes into folders. Typed texts and the folder name are first converted to
 * code page 1252, and every new name passes through one function that limits its length.
 */
#include "model_editing/core/TexturePaths.h"

#include "platform/Codepage.h"
#include "platform/Paths.h"

namespace {

void setTextureName(TDX11Object& Object, std::string Name) {
    // Code page 1252 has one byte per character, so the cut cannot split one.
    if (Name.size() > MaxModelNameLength)
        Name.resize(MaxModelNameLength);
    Object.Material.TextureName = std::move(Name);
}

// Every occurrence of Find in Text, compared without regard to case, replaced by With.
std::string replaceAllIgnoringCase(const std::string& Text, const std::string& Find,
                                   const std::string& With) {
    // Positions found in the upper-case copy are used on Text itself, so both must have the same
    // length. Find must not be empty, or the search would never advance.
    const std::string UpperText = platform::codepage::upperCp1252(Text),
                      UpperFind = platform::codepage::upperCp1252(Find);
    std::string Result;
    std::size_t From = 0;
    // The search resumes after the match in the old text, so inserted text is not searched again:
    // "a" replaced by "aa" turns "bab" into "baab".
    for (std::size_t At; (At = UpperText.find(UpperFind, From)) != std::string::npos;
         From = At + Find.size())
        Result += Text.substr(From, At - From) + With;
    return Result + Text.substr(From);
}

} // namespace

void ReplaceTexturePaths(TDX11File& Model, const std::string& Replace, const std::string& With) {
    const std::string Find = platform::codepage::utf8ToCp1252(Replace);
    const std::string Put = platform::codepage::utf8ToCp1252(With);
    for (TDX11Object& Object : Model.Objects) {
        const std::string& Name = Object.Material.TextureName;
        if (Name.empty())
            continue;
        setTextureName(Object, Find.empty() ? Put + Name : replaceAllIgnoringCase(Name, Find, Put));
    }
}

void AutoAddTexturePaths(TDX11File& Model, const std::string& ModelFileName) {
    namespace paths = platform::paths;
    const std::string Folder = platform::codepage::utf8ToCp1252(
        paths::extractFileName(paths::extractFileDir(ModelFileName)));
    for (TDX11Object& Object : Model.Objects) {
        const std::string& Name = Object.Material.TextureName;
        // Names shorter than two characters give a shorter prefix and match neither case. A
        // rewritten name starts with "pl", so a second run leaves it unchanged.
        const std::string Prefix = platform::codepage::upperCp1252(Name.substr(0, 2));
        if (Prefix == "T_")
            setTextureName(Object, "planes\\textures\\" + Name.substr(2));
        else if (Prefix == "P_")
            setTextureName(Object, "planes\\" + Folder + "\\" + Name.substr(2));
    }
}
