/*
 * Runs the chosen kind of check over each selected landscape and frames it in the report with
 * dates, settings and rules. run builds one TCheckRun for all scenes, landscape picks the basic,
 * developer or selection path, and those hand single files or whole scopes to the plugged-in
 * checks. Ghost rows pass through state_: the autogen and selection paths empty it before their
 * files are checked, and listGhosts then moves the collected rows into the list behind the ghost
 * tab. Checks reach the window through a pacing wrapper, so they may ask for event processing
 * after every record.
 */
#include "landscape_checking/core/Verification.h"

#include "landscape_checking/core/FileSearch.h"
#include "landscape_checking/core/FolderRead.h"
#include "landscape_checking/core/LandscapeList.h"
#include "landscape_checking/core/UnreadFolderLines.h"
#include "platform/FileChoice.h"
#include "platform/Messages.h"
#include "platform/Paths.h"

#include <algorithm>
#include <exception>
#include <utility>

namespace checking {

namespace paths = platform::paths;

namespace {

// Hides the percentage bar however the scope ends.
class BarShown {
public:
    explicit BarShown(ICheckUi& ui) : ui_(ui) {
        ui_.showBar(true);
        ui_.setBar(0);
    }
    // A check that throws inside the autogen loop unwinds through here before landscape catches
    // the exception, so the bar does not stay on screen.
    ~BarShown() { ui_.showBar(false); }
    BarShown(const BarShown&) = delete;
    BarShown& operator=(const BarShown&) = delete;

private:
    ICheckUi& ui_;
};

// The window as a run sees it: every call passes straight on but event processing, which passes
// on once eventIntervalMs have gone by since the window last had its events.
class PacedUi final : public ICheckUi {
public:
    // asked_ copies last_, which works because last_ is declared first and members are initialised
    // in declaration order.
    PacedUi(ICheckUi& ui, const IClock& clock)
        : ui_(ui), clock_(clock), last_(clock.ticks()), asked_(last_) {}

    void processEvents() override {
        // Most records take microseconds: while the clock stands still between asks it is asked
        // at ever fewer calls, up to every maxStride-th; once it moves, at every call again, so
        // slow records still hand the window its events on time.
        if (++calls_ < stride_)
            return;
        calls_ = 0;
        const std::int64_t now = clock_.ticks();
        // With the clock standing still the stride goes 1, 2, 4, 8 and stays there; the first
        // reading that differs sets it back to 1.
        stride_ = now == asked_ ? std::min(stride_ * 2, maxStride) : 1;
        asked_ = now;
        // With last_ at 100, a reading of 110 is held back and one of 116 goes through. asked_ is
        // already updated by then, so the stride adapts even when no events are passed on.
        if (now - last_ < eventIntervalMs)
            return;
        ui_.processEvents();
        last_ = asked_ = clock_.ticks(); // time spent on the events does not count towards the next
    }
    void setBusy(bool busy) override { ui_.setBusy(busy); }
    void showPage(Page page) override { ui_.showPage(page); }
    void showBar(bool visible) override { ui_.showBar(visible); }
    void setBar(int percent) override { ui_.setBar(percent); }
    void startElapsed(const QDateTime& start) override { ui_.startElapsed(start); }
    void stopElapsed() override { ui_.stopElapsed(); }
    void ghostListChanged() override { ui_.ghostListChanged(); }
    void enableGhostRepair(bool enabled) override { ui_.enableGhostRepair(enabled); }
    void setGhostLabel(const std::string& text) override { ui_.setGhostLabel(text); }

private:
    // At the full stride, up to seven calls in a row return without a look at the clock, so a
    // larger value would delay events further when records suddenly turn slow.
    static constexpr int maxStride = 8;
    ICheckUi& ui_;
    const IClock& clock_;
    std::int64_t last_;  // when the window last had its events
    std::int64_t asked_; // what the clock said last
    int calls_ = 0, stride_ = 1;
};

std::string number(long long n) {
    return std::to_string(n);
}

} // namespace

// When no such folder is found the plain spelling is used, so the result is a path to try, not
// proof that the folder exists.
std::string TCheckRun::landscapeFolder(const std::string& scene) const {
    const std::string landscapes = landscapesFolder(options.baseDir);
    return paths::join(landscapes.empty() ? paths::join(options.baseDir, "Landscapes") : landscapes,
                       scene);
}

void TVerification::writeDateTime() {
    report_.write(formatDateTime(clock_.now()));
}

void TVerification::run(const TRunOptions& options, const std::vector<std::string>& scenes) {
    ui_.showPage(Page::Output);
    // Rows listed by an earlier run may no longer match the files: only a listing made by this
    // run enables the repair again.
    ui_.enableGhostRepair(false);
    report_.write(TextId::SelectedCount, {number(static_cast<long long>(scenes.size()))});
    if (options.tree)
        report_.startTree();

    const TWorkFolder work;
    // The run carries on without the folder, but copyIn, snapshot and stream of the work folder
    // then refuse every source.
    if (!work.valid())
        report_.write(TextId::WorkFolderMissing, {work.error()});
    PacedUi ui(ui_, clock_);
    // Holds references to options, work and the paced window, so all of them have to outlive it.
    // It is shared by all scenes: a flag such as keepGhosts set for one landscape is still set for
    // the next.
    TCheckRun run{options, report_, state_, ui, messages_, work, clock_};
    for (const std::string& scene : scenes) {
        ui.setBusy(true);
        landscape(run, scene);
        ui.setBusy(false);
    }
}

// Checks one landscape from opening to closing rule. An unknown detail or type adds nothing of its
// own, so the opening and closing lines are still written.
void TVerification::landscape(TCheckRun& run, const std::string& scene) {
    const TRunOptions& o = run.options;
    run.ui.showPage(Page::Output);
    report_.writeRule();
    writeDateTime();
    run.ui.startElapsed(clock_.now());
    report_.write(TextId::SelectedScenery, {scene});
    report_.write(TextId::SelectedBaseDir, {o.baseDir});
    switch (o.detail) {
    case DetailMinimum:
        report_.write(TextId::DetailLineMinimum);
        break;
    case DetailStandard:
        report_.write(TextId::DetailLineStandard);
        break;
    case DetailMaximum:
        report_.write(TextId::DetailLineMaximum);
        break;
    default:
        break;
    }

    // A failure inside one landscape is reported on its own line; the run goes on.
    try {
        switch (o.type) {
        case TypeBasic:
            // state_ outlives the run, so each kind of check sets this itself instead of relying
            // on what an earlier run left.
            state_.selectionMode = false;
            report_.writeRule();
            checks_.basicCheck(run, scene);
            break;
        case TypeDeveloper:
            developer(run, scene);
            break;
        case TypeSelection:
            selection(run, scene);
            break;
        default:
            break;
        }
    } catch (const std::exception& e) {
        report_.write(TextId::CheckStopped, {scene, e.what()});
    }

    // Reached after a caught failure as well, so the report section is closed and the elapsed
    // display stopped either way.
    writeDateTime();
    report_.writeRule();
    run.ui.stopElapsed();
}

void TVerification::developer(TCheckRun& run, const std::string& scene) {
    const TRunOptions& o = run.options;
    auto& tree = report_.current();
    // The scopes list the landscape's folders again and again; nothing is written under them.
    const TFolderReads reads;
    run.ui.enableGhostRepair(false);
    state_.selectionMode = false;
    // Only the Autogen scope lists the ghosts it finds.
    run.keepGhosts = false;
    report_.writeRule();
    // The root has to exist before the scopes run, since each hangs its nodes under tree.scene.
    if (o.tree)
        tree.scene = report_.addRoot(scene);
    // Every scope would only find it empty.
    if (folderUnreadable(run.landscapeFolder(scene)))
        report_.write(TextId::FolderUnreadable, {"\\Landscapes\\" + scene});
    else
        developerScopes(run, scene);

    if (o.tree)
        run.ui.showPage(Page::Tree);
    // Comes after the tree page on purpose of order: with both options on, the ghost page is the
    // one left showing.
    if (o.fixGhosts)
        run.ui.showPage(Page::Ghosts);
}

void TVerification::developerScopes(TCheckRun& run, const std::string& scene) {
    const TRunOptions& o = run.options;
    auto& tree = report_.current();
    if (o.scopes[ScopeAirports]) {
        report_.write(TextId::ScopeFile, {scene + ".apt"});
        if (o.tree)
            tree.scope = report_.addChild(tree.scene, scene + ".apt");
        const std::string folder = run.landscapeFolder(scene);
        // The check is given the parent of the scene's folder: for base/Landscapes/Alps it
        // receives base/Landscapes and "Alps" separately.
        if (paths::fileExists(paths::join(folder, scene + ".apt")))
            checks_.ChkObjAirports(run, paths::extractFileDir(folder), scene);
        else
            report_.write(TextId::AptMissing, {scene});
    }
    if (o.scopes[ScopeSceneryObjects]) {
        report_.write(TextId::ScopeFile, {scene + ".obj"});
        if (o.tree)
            tree.scope = report_.addChild(tree.scene, scene + ".obj");
        checks_.ChercheObj(run, o.baseDir, scene);
    }
    if (o.scopes[ScopeAutogen])
        autogenScope(run, scene);
    if (o.scopes[ScopeAllObjects])
        allObjectsScope(run, scene);
    if (o.scopes[ScopeUsage])
        checks_.usageScope(run, scene);
}

// Checks every model below the landscape's Autogen folder and, when ghosts are wanted, lists the
// rows the checks collected. Without that option the rows of an earlier listing are left as they
// are.
void TVerification::autogenScope(TCheckRun& run, const std::string& scene) {
    const TRunOptions& o = run.options;
    auto& tree = report_.current();
    report_.resetAll();
    if (o.fixGhosts) {
        report_.write(TextId::GhostsRequested);
        state_.listedGhosts.clear();
        state_.ghosts.clear();
        run.ui.ghostListChanged();
    }
    // Has to be set before the first Presence call, because the scans look at it to decide whether
    // to keep the rows they find.
    run.keepGhosts = o.fixGhosts;
    report_.write(TextId::ScopeAutogen);
    if (o.tree)
        tree.scope = report_.addChild(tree.scene, "Autogen");

    const std::string folder =
        paths::resolveExisting(paths::join(run.landscapeFolder(scene), "Autogen"))
            .value_or(paths::join(run.landscapeFolder(scene), "Autogen"));
    TUnreadFolders unread;
    // Results come back one list per extension in the order asked for, so found[0] holds .c3d,
    // found[1] .dds and found[2] .tga. Changing the extension list means changing these indexes.
    const auto found = findFilesEach(folder, {".c3d", ".dds", ".tga"}, true, &unread);
    writeUnreadFolders(report_, unread);
    const auto& models = found[0];
    report_.write(TextId::FoundC3d, {number(static_cast<long long>(models.size()))});
    report_.write(TextId::FoundDds, {number(static_cast<long long>(found[1].size()))});
    report_.write(TextId::FoundTga, {number(static_cast<long long>(found[2].size()))});

    {
        // Lives only as long as this block: the bar is hidden again before listGhosts shows it for
        // its own progress.
        const BarShown bar(run.ui);
        int shown = 0;
        const long long count = static_cast<long long>(models.size());
        for (long long k = 0; k < count; ++k) {
            const std::string& path = models[static_cast<size_t>(k)];
            // count cannot be 0 inside the loop. The share is that of models already done: with 7
            // models k = 3 gives 42 and the last, k = 6, gives 85.
            const int percent = static_cast<int>(k * 100 / count);
            run.ui.processEvents();
            // Moves the bar only when the whole percent changes: 1000 models cause 99 updates, not
            // 1000. shown starts at 0 to match what BarShown has set.
            if (percent != shown) {
                run.ui.setBar(percent);
                shown = percent;
            }
            if (o.detail > DetailMinimum)
                report_.write(TextId::FileLine, {number(k), path});
            // Set before Presence, which expects the current file node to be this model's.
            if (o.tree)
                tree.file =
                    report_.addChild(tree.scope, TextId::AutogenFileNode, {number(k), path});
            checks_.Presence(run, scene, path);
        }
    }
    if (o.fixGhosts)
        listGhosts(run);
    // The scopes that follow would otherwise collect rows that no listing picks up.
    run.keepGhosts = false;
}

// Searches the whole landscape folder, so .c3d models below Autogen are checked here again even if
// the autogen scope has just done them. Their ghosts are not kept a second time, as keepGhosts is
// off by now.
void TVerification::allObjectsScope(TCheckRun& run, const std::string& scene) {
    const TRunOptions& o = run.options;
    auto& tree = report_.current();
    report_.write(TextId::ScopeAll);
    TUnreadFolders unread;
    const auto models = findFiles(run.landscapeFolder(scene), {".x", ".cx", ".c3d"}, true, &unread);
    writeUnreadFolders(report_, unread);
    report_.write(TextId::FoundObjectFiles, {number(static_cast<long long>(models.size()))});
    if (o.tree)
        tree.scope = report_.addChild(tree.scene, TextId::AllObjectsNode);
    for (size_t k = 0; k < models.size(); ++k) {
        const std::string k_ = number(static_cast<long long>(k));
        if (o.detail > DetailMinimum)
            report_.write(TextId::FileLine, {k_, models[k]});
        if (o.tree)
            tree.file = report_.addChild(tree.scope, TextId::FileNode, {k_, models[k]});
        checks_.Presence(run, scene, models[k]);
    }
}

// Checks files the user picks. keepGhosts still has its default of true on this path, since only
// the developer path turns it off. Both ghost lists are emptied before the dialog opens, so a
// cancelled choice leaves the ghost tab empty.
void TVerification::selection(TCheckRun& run, const std::string& scene) {
    const TRunOptions& o = run.options;
    auto& tree = report_.current();
    state_.selectionMode = true;
    state_.listedGhosts.clear();
    state_.ghosts.clear();
    run.ui.ghostListChanged();

    const auto picked =
        files_.openFiles(report_.tr(TextId::SelectFilesTitle),
                         paths::includeTrailingPathDelimiter(run.landscapeFolder(scene)),
                         "C3D files (*.c3d);;Object files (*.obj);;Others (*.cx);;All files (*)");
    if (!picked.empty()) {
        if (o.fixGhosts)
            report_.resetAll();
        if (o.tree) {
            tree.scene = report_.addRoot(scene);
            tree.scope = report_.addChild(tree.scene, TextId::SelectedFilesNode);
        }
        for (const std::string& path : picked) {
            report_.write(TextId::ProcessingFile, {path});
            if (o.tree)
                tree.file = report_.addChild(tree.scope, path);
            checks_.Presence(run, scene, path);
        }
    } else {
        messages_.info(report_.tr(TextId::SelectionCancelled), "Pellora");
    }
    // Also runs after a cancelled choice: the count is then 0, and listGhosts writes its heading
    // and shows an empty page.
    if (o.fixGhosts) {
        report_.write(TextId::GhostsRequested);
        listGhosts(run);
    }
}

// Moves the collected rows into the listed ones, which the repair works on, and enables the
// repair. The row loop reports progress as it goes; the tab is told of the change only once all
// rows are in place.
void TVerification::listGhosts(TCheckRun& run) {
    const long long count = static_cast<long long>(state_.ghosts.size());
    report_.writeRule();
    report_.write(TextId::GhostTableLine, {number(count)});
    run.ui.enableGhostRepair(true);
    run.ui.showBar(true);
    run.ui.setBar(0);
    state_.listedGhosts.clear();
    state_.listedGhosts.reserve(state_.ghosts.size());
    for (long long j = 1; j <= count; ++j) {
        // Taken over, not copied: only the number of collected rows is read again.
        const TGhost& g =
            state_.listedGhosts.emplace_back(std::move(state_.ghosts[static_cast<size_t>(j - 1)]));
        if (j % 10 == 0)
            run.ui.processEvents();
        if (run.options.detail > DetailMinimum)
            report_.write(TextId::GhostRowLine, {number(j), g.c3dFile, g.textureName});
        // Counting from 1 lets the bar reach its end: 3 rows give 33, 66 and 100. With no rows the
        // loop is skipped, so count is never 0 here.
        run.ui.setBar(static_cast<int>(j * 100 / count));
    }
    run.ui.ghostListChanged();
    report_.writeRule();
    run.ui.setGhostLabel(report_.tr(TextId::GhostsFound, {number(count)}));
    run.ui.showPage(Page::Ghosts);
}

} // namespace checking
