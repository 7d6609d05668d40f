#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "landscape_checking/core/Clock.h"
#include "landscape_checking/core/Report.h"
#include "landscape_checking/core/Settings.h"
#include "landscape_checking/core/WorkFolder.h"

namespace platform {
class IMessages;
class IFileChoice;
} // namespace platform

namespace checking {

// The window's options as a run starts; the run never reads the controls again.
struct TRunOptions {
    int type = TypeBasic;
    int detail = DetailMinimum;
    std::array<bool, scopeCount> scopes{};
    bool tree = false, hexa = false, errors = false;
    bool fixGhosts = false;
    bool expert = false, debugGhosts = false;
    std::string baseDir, installFolder;
};

// One ghost texture reference found in an Autogen model.
struct TGhost {
    std::string landscape, c3dFile;
    int meshIndex = 0;
    int offset = 0;
    std::string textureName, suffix, generic;
};

// What the checks keep between runs: the ghosts collected by the scans and the rows listed
// in the ghost tab (what the repair works on). Both grow as needed. A listing takes the
// collected rows over: ghosts then keeps their number, which the scans go by, not their text.
struct TCheckState {
    bool selectionMode = false;
    std::vector<TGhost> ghosts;
    std::vector<TGhost> listedGhosts;
};

enum class Page { Scenes, Output, Tree, Ghosts };

// What a run needs of the window. Every call has a quiet default so tests and headless runs
// give only what they look at.
class ICheckUi {
public:
    virtual ~ICheckUi() = default;
    // Lets the window repaint and its timers tick between steps.
    virtual void processEvents() {}
    virtual void setBusy(bool /*busy*/) {}
    virtual void showPage(Page) {}
    virtual void showBar(bool /*visible*/) {}
    virtual void setBar(int /*percent*/) {}
    // The elapsed-time display runs from start while a landscape is checked.
    virtual void startElapsed(const QDateTime& /*start*/) {}
    virtual void stopElapsed() {}
    virtual void ghostListChanged() {}
    virtual void enableGhostRepair(bool /*enabled*/) {}
    virtual void setGhostLabel(const std::string& /*text*/) {}
};

// A run hands the window its events at most this often: the checks ask after every record, and
// most records take microseconds, while about one frame's time keeps the window as responsive.
constexpr std::int64_t eventIntervalMs = 16;

// Everything a check reads and writes during one run.
struct TCheckRun {
    const TRunOptions& options;
    TReport& report;
    TCheckState& state;
    ICheckUi& ui;
    platform::IMessages& messages;
    const TWorkFolder& work;
    const IClock& clock;
    // Whether the scans keep the ghost rows they find: only while a listing of them will follow.
    // Elsewhere they would only be dropped unseen at the next listing.
    bool keepGhosts = true;

    // BaseDir/Landscapes/scene, "Landscapes" found in any letter case.
    std::string landscapeFolder(const std::string& scene) const;
};

// The checks the run calls. Each does nothing until a check is plugged in.
class IChecks {
public:
    virtual ~IChecks() = default;
    // The Basic installation check of one landscape.
    virtual void basicCheck(TCheckRun&, const std::string& /*scene*/) {}
    // Airport objects; called only when the landscape's ".apt" exists.
    virtual void ChkObjAirports(TCheckRun&, const std::string& /*landscapesDir*/,
                                const std::string& /*scene*/) {}
    // Objects placed by the landscape's ".obj".
    virtual void ChercheObj(TCheckRun&, const std::string& /*baseDir*/,
                            const std::string& /*scene*/) {}
    // The textures of one model file; the current file node is that file's.
    virtual void Presence(TCheckRun&, const std::string& /*scene*/, const std::string& /*path*/) {}
    // Usage of objects and textures.
    virtual void usageScope(TCheckRun&, const std::string& /*scene*/) {}
    // The ghost tab's repair button, over the listed ghosts.
    virtual void repairGhosts(TCheckRun&) {}
};

// The verify button's run over the ticked landscapes.
class TVerification {
public:
    TVerification(IChecks& checks, TReport& report, TCheckState& state, ICheckUi& ui,
                  platform::IMessages& messages, platform::IFileChoice& files, const IClock& clock)
        : checks_(checks), report_(report), state_(state), ui_(ui), messages_(messages),
          files_(files), clock_(clock) {}

    // scenes: the ticked rows' names in list order.
    void run(const TRunOptions& options, const std::vector<std::string>& scenes);

private:
    void landscape(TCheckRun& run, const std::string& scene);
    void developer(TCheckRun& run, const std::string& scene);
    void developerScopes(TCheckRun& run, const std::string& scene);
    void autogenScope(TCheckRun& run, const std::string& scene);
    void allObjectsScope(TCheckRun& run, const std::string& scene);
    void selection(TCheckRun& run, const std::string& scene);
    void listGhosts(TCheckRun& run);
    void writeDateTime();

    IChecks& checks_;
    TReport& report_;
    TCheckState& state_;
    ICheckUi& ui_;
    platform::IMessages& messages_;
    platform::IFileChoice& files_;
    const IClock& clock_;
};

} // namespace checking
