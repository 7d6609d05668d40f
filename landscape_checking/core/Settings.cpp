/*
 * Loads the window's start state in one pass and writes each group of choices back through its own
 * method. One TIniFile, opened on the path given at construction, serves every read and write.
 * Flags are stored as 1 or 0 and only exactly 1 reads as true, so a stored 2 means off. Type and
 * detail numbers are range-checked when read, not when written.
 */
#include "landscape_checking/core/Settings.h"

#include "platform/Ini.h"
#include "platform/Paths.h"

#include <utility>

namespace checking {

namespace {

// Entry i belongs to Scope value i, and scopeDefaults runs in the same order, so a new scope takes
// the same position in the enum and both arrays.
constexpr const char* scopeKeys[scopeCount] = {"aeroport", "objets", "Autogen", "tous", "inutiles"};
constexpr bool scopeDefaults[scopeCount] = {true, false, false, false, false};

} // namespace

TPelloraSettings::TPelloraSettings(std::string path)
    : path_(std::move(path)), ini_(std::make_unique<platform::TIniFile>(path_)) {}

// Defined here because the header only forward-declares TIniFile, and unique_ptr needs the
// complete type to delete it.
TPelloraSettings::~TPelloraSettings() = default;

std::string TPelloraSettings::defaultPath() {
    return platform::paths::changeFileExt(platform::paths::executablePath(), ".ini");
}

TPlacement TPelloraSettings::readPlacement() const {
    TPlacement p;
    p.left = ini_->ReadInteger("Position", "Left", p.left);
    p.top = ini_->ReadInteger("Position", "Top", p.top);
    p.width = ini_->ReadInteger("Position", "Width", p.width);
    p.height = ini_->ReadInteger("Position", "Height", p.height);
    return p;
}

TStartup TPelloraSettings::read(const std::string& installFolder) const {
    TStartup s;
    s.placement = readPlacement();
    s.expert = ini_->ReadInteger("settings", "Expert", 0) == 1;
    s.debugGhosts = ini_->ReadInteger("settings", "DebugG", 0) == 1;
    s.lang = langFromCode(ini_->ReadString("settings", "lang", ""));
    const int type = ini_->ReadInteger("settings", "Type", TypeBasic);
    // Any other type leaves the window on its first item, Basic.
    s.type = type >= TypeBasic && type <= TypeSelection ? type : TypeBasic;
    s.tree = ini_->ReadInteger("settings", "arbre", 1) == 1;
    for (int i = 0; i < scopeCount; ++i)
        s.scopes[i] = ini_->ReadInteger("scope", scopeKeys[i], scopeDefaults[i] ? 1 : 0) == 1;
    // A missing key gives DetailMinimum (1), while a stored number out of range, such as 7, gives
    // DetailStandard (2).
    const int detail = ini_->ReadInteger("Settings", "nivdetailobj", DetailMinimum);
    // Any other level leaves the detail group on "Standard"; the checks use that level too.
    s.detail = detail >= DetailMinimum && detail <= DetailMaximum ? detail : DetailStandard;
    s.baseDir = ini_->ReadString("Repertoire", "Courant", installFolder);
    return s;
}

void TPelloraSettings::writePlacement(const TPlacement& p) {
    ini_->WriteInteger("Position", "Left", p.left);
    ini_->WriteInteger("Position", "Top", p.top);
    ini_->WriteInteger("Position", "Width", p.width);
    ini_->WriteInteger("Position", "Height", p.height);
}

void TPelloraSettings::writeLang(Lang lang) {
    ini_->WriteString("settings", "lang", langCode(lang));
}

void TPelloraSettings::writeType(int type) {
    ini_->WriteInteger("settings", "Type", type);
}

void TPelloraSettings::writeTree(bool checked) {
    ini_->WriteInteger("settings", "arbre", checked ? 1 : 0);
}

void TPelloraSettings::writeScopes(const std::array<bool, scopeCount>& scopes) {
    for (int i = 0; i < scopeCount; ++i)
        ini_->WriteInteger("scope", scopeKeys[i], scopes[i] ? 1 : 0);
}

void TPelloraSettings::writeDetail(int detail) {
    ini_->WriteInteger("Settings", "nivdetailobj", detail);
}

void TPelloraSettings::writeBaseDir(const std::string& folder) {
    ini_->WriteString("Repertoire", "Courant", folder);
}

// The flag lives inside the handler and is set before tell runs, so a write that fails while tell
// is running is not reported again.
void TPelloraSettings::onWriteFailure(std::function<void(const std::string&)> tell) {
    ini_->OnWriteFailure([tell = std::move(tell), told = false](const std::string& why) mutable {
        if (!std::exchange(told, true))
            tell(why);
    });
}

} // namespace checking
