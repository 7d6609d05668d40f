/*
 * Runs the checks a driver asks for, each on a context shared by the calls of one run. context()
 * decides whether the previous context still fits and refreshes its folders and options. Ghost
 * rows collect in ghosts_, which outlasts the contexts; scopes that find ghosts first cut it back
 * to the driver's list, then scan, then append just the new rows to that list. The repair goes the
 * other way, from the rows listed to the user back to the collected ones.
 */
#include "landscape_checking/core/Checks.h"

#include <set>

#include "landscape_checking/core/AirportCheck.h"
#include "landscape_checking/core/InstallationCheck.h"
#include "landscape_checking/core/ModelTextureScan.h"
#include "landscape_checking/core/ObjectListScan.h"
#include "landscape_checking/core/PathKey.h"
#include "landscape_checking/core/ReadableText.h"
#include "landscape_checking/core/UsageCount.h"
#include "platform/Messages.h"

namespace checking {

class TChecks::Host : public ICheckHost {
public:
    // Null until context() sets it, so a context must be fetched through there before a scan calls
    // the host.
    TCheckRun* run = nullptr;
    void processMessages() override { run->ui.processEvents(); }
    void message(const std::string& text) override {
        run->messages.show(readableText(text), "Information", platform::Buttons::Ok,
                           platform::Severity::Information);
    }
    void showBar(int percent) override {
        run->ui.showBar(percent >= 0);
        if (percent >= 0)
            run->ui.setBar(percent);
    }
};

TChecks::TChecks() : host_(std::make_unique<Host>()) {}
// Defaulted here because destroying the unique_ptr needs the complete Host, which is defined in
// this file.
TChecks::~TChecks() = default;

TCheckContext& TChecks::context(TCheckRun& run) {
    // Set on each call, even when the context is kept, because the caller may pass another
    // TCheckRun.
    host_->run = &run;
    const TRunOptions& o = run.options;
    // Every run has a working folder of its own: a new one means what was looked up or read
    // before may have changed on disk. Within a run nothing is written, so the scans share
    // what each found on disk.
    const bool fresh = !ctx_ || runWork_ != run.work.serial() || &ctx_->report != &run.report ||
                       &ctx_->work != &run.work;
    // The context holds references to the report and the working folder, so another object in
    // either place needs a new context even if the serial is the same.
    if (fresh) {
        ctx_ = std::make_unique<TCheckContext>(run.report, run.work, ghosts_, usage_, *host_);
        runWork_ = run.work.serial();
    }
    // The folders are trimmed again only when the options give them otherwise.
    bool baseMoved = false;
    if (fresh || givenBase_ != o.baseDir) {
        // Compared in trimmed form, because setBaseDir also forgets the file lookups: going from
        // "D:/a" to "D:/a/" keeps them.
        baseMoved = ctx_->baseDir() != trimSeparators(o.baseDir);
        givenBase_ = o.baseDir;
    }
    if (baseMoved)
        ctx_->setBaseDir(o.baseDir);
    if (fresh || givenInstall_ != o.installFolder) {
        ctx_->installFolder = trimSeparators(o.installFolder);
        givenInstall_ = o.installFolder;
    }
    // Filled by position, so the order must follow the fields of TCheckOptions; two swapped flags
    // would still compile.
    ctx_->options = {o.detail,    o.tree,   o.hexa,        o.errors,
                     o.fixGhosts, o.expert, o.debugGhosts, run.keepGhosts};
    return *ctx_;
}

// Makes the collection no longer than the driver's list by keeping its first rows: with 10
// collected and 4 listed, the first 4 stay. The rows are copied out before clear() and added again
// after it.
void TChecks::syncGhosts(TCheckRun& run) {
    auto& listed = run.state.ghosts;
    if (listed.size() < static_cast<size_t>(ghosts_.count())) {
        // The driver emptied its list: the collection starts again.
        std::vector<TGhostRow> kept(ghosts_.rows().begin(), ghosts_.rows().begin() + listed.size());
        ghosts_.clear();
        for (auto& row : kept)
            ghosts_.add(std::move(row));
    }
}

void TChecks::publish(TCheckRun& run, size_t from) {
    for (size_t i = from; i < ghosts_.rows().size(); ++i) {
        const auto& g = ghosts_.rows()[i];
        run.state.ghosts.push_back({g.landscape, g.c3dFile, g.meshIndex, static_cast<int>(g.offset),
                                    g.textureName, g.suffix, g.generic});
    }
}

void TChecks::basicCheck(TCheckRun& run, const std::string& scene) {
    InstallationCheck(context(run), scene);
}

void TChecks::ChkObjAirports(TCheckRun& run, const std::string&, const std::string& scene) {
    syncGhosts(run);
    // Counted after syncGhosts, which may shorten the table; an earlier count could lie past the
    // new rows and publish would miss them.
    const size_t before = ghosts_.rows().size();
    checking::ChkObjAirports(context(run), scene);
    publish(run, before);
}

void TChecks::ChercheObj(TCheckRun& run, const std::string&, const std::string& scene) {
    syncGhosts(run);
    const size_t before = ghosts_.rows().size();
    checking::ChercheObj(context(run), scene);
    publish(run, before);
}

void TChecks::Presence(TCheckRun& run, const std::string& scene, const std::string& path) {
    syncGhosts(run);
    const size_t before = ghosts_.rows().size();
    checking::Presence(context(run), scene, path);
    publish(run, before);
}

void TChecks::usageScope(TCheckRun& run, const std::string& scene) {
    UsageCount(context(run), scene);
}

void TChecks::repairGhosts(TCheckRun& run) {
    TCheckContext& ctx = context(run);
    syncGhosts(run);
    // The repair works on the rows the user sees, found again among the collected ones by
    // file and place, each place once; rows of another base folder are dropped.
    TGhostTable chosen;
    // File and offset together identify a ghost, and pathKey is applied on both sides so that the
    // comparison does not hang on how a path was spelled.
    std::set<std::pair<std::string, std::int64_t>> wanted;
    for (const TGhost& g : run.state.listedGhosts)
        wanted.emplace(pathKey(g.c3dFile), g.offset);
    // The closing slash limits the prefix test to whole folder names, so "Landscapes2" does not
    // pass as "Landscapes".
    const std::string landscapes = pathKey(joinPath(ctx.baseDir(), "Landscapes")) + "/";
    for (const auto& row : ghosts_.rows())
        if (wanted.count({pathKey(row.c3dFile), row.offset}) &&
            pathKey(row.autogenFolder).rfind(landscapes, 0) == 0)
            chosen.add(row);
    chosen.list();
    TRepairSettings settings;
    settings.expert = run.options.expert;
    settings.debug = run.options.debugGhosts;
    // The callbacks capture by reference and are meant to be called during the repair below, while
    // run is still alive.
    settings.confirm = [&] {
        return run.messages.show(run.report.tr(TextId::RepairQuestion), "Confirmation",
                                 platform::Buttons::YesNo,
                                 platform::Severity::Warning) == platform::Answer::Yes;
    };
    settings.dateTime = [&] { return formatDateTime(run.clock.now()); };
    run.ui.showPage(Page::Output);
    // The repair button is switched off only when the call returns true; otherwise its state is
    // left alone.
    if (GhostCHGBTClick(run.report, chosen, settings))
        run.ui.enableGhostRepair(false);
}

} // namespace checking
