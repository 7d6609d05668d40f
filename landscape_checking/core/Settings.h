#pragma once

#include <array>
#include <functional>
#include <memory>
#include <string>

#include "landscape_checking/core/Texts.h"

namespace platform {
class TIniFile;
}

namespace checking {

// Verification types and detail levels as the settings file stores them.
enum VerifType { TypeBasic = 1, TypeDeveloper = 2, TypeSelection = 3 };
enum DetailLevel { DetailMinimum = 1, DetailStandard = 2, DetailMaximum = 3 };
constexpr int scopeCount = 5;
enum Scope { ScopeAirports, ScopeSceneryObjects, ScopeAutogen, ScopeAllObjects, ScopeUsage };

struct TPlacement {
    int left = 10, top = 10, width = 866, height = 908;
};

// What the window starts with. Out-of-range values are already mapped to what the window can
// show, so the checks never run with a level or type the controls do not display.
struct TStartup {
    TPlacement placement;
    bool expert = false;
    bool debugGhosts = false;
    Lang lang = Lang::English;
    int type = TypeBasic;
    bool tree = true;
    std::array<bool, scopeCount> scopes{true, false, false, false, false};
    int detail = DetailMinimum;
    std::string baseDir;
};

// The checker's settings file beside its executable. Sections and keys are matched without
// regard to case, so [settings] and [Settings] are one section; every write goes to the file.
class TPelloraSettings {
public:
    explicit TPelloraSettings(std::string path);
    ~TPelloraSettings();

    // The executable's path with ".ini" in place of its extension.
    static std::string defaultPath();
    const std::string& path() const { return path_; }

    TPlacement readPlacement() const;
    // Everything read at start; installFolder is the base folder when none is stored.
    TStartup read(const std::string& installFolder) const;

    void writePlacement(const TPlacement& placement);
    void writeLang(Lang lang);
    void writeType(int type);
    void writeTree(bool checked);
    void writeScopes(const std::array<bool, scopeCount>& scopes);
    void writeDetail(int detail);
    void writeBaseDir(const std::string& folder);

    // tell gets the text of the first write that fails (Cannot write "<path>". <reason>), once
    // for the life of the settings: the user learns that the choices are not kept, once.
    void onWriteFailure(std::function<void(const std::string&)> tell);

private:
    std::string path_;
    std::unique_ptr<platform::TIniFile> ini_;
};

} // namespace checking
