/*
 * Reads the airport names from a landscape's .apt file and looks for two models per airport, kinds
 * G and O, in its Airports folder. One entry point feeds the on-screen report, with progress and
 * an optional tree; the other writes lines according to the detail level and counts references in
 * the usage table. Both load the names the same way and stop with a message when that fails.
 * Models that are found go on to Presence or PresenceFic.
 */
#include "landscape_checking/core/AirportCheck.h"

#include "landscape_checking/core/ModelTextureScan.h"
#include "landscape_checking/core/ObjectListScan.h"
#include "landscape_checking/core/PathKey.h"
#include "landscape_checking/core/WorkFolder.h"

namespace checking {

namespace {

// Each record starts with a length byte, followed by the name in a field of at most 35 characters.
constexpr size_t aptRecordSize = 72;
constexpr size_t aptNameField = 35;
const std::string dashes(27, '-');

std::string aptPath(const TCheckContext& ctx, const std::string& scene) {
    return joinPath(ctx.landscape(scene), scene + ".apt");
}

std::string airportModel(const TCheckContext& ctx, const std::string& scene,
                         const std::string& name, const char* kind) {
    // The kind is joined straight to the name: "Alpha" with "G" gives AlphaG.c3d.
    return joinPath(joinPath(ctx.landscape(scene), "Airports"), name + kind + ".c3d");
}

} // namespace

// Steps through the records by fixed size and accepts a last one that is cut short. With 100
// bytes, records start at 0 and 72, and the second can give at most the 27 bytes from 73 to 99.
// Empty input gives no names, but a zero length byte gives an empty name that still counts.
std::vector<std::string> readAirportNames(const std::vector<std::uint8_t>& bytes) {
    std::vector<std::string> names;
    for (size_t pos = 0; pos < bytes.size(); pos += aptRecordSize) {
        // A length byte of 200 is held to 35, so a name cannot run on into the rest of the record.
        const size_t length = std::min<size_t>(bytes[pos], aptNameField);
        const size_t end = std::min(bytes.size(), pos + 1 + length);
        names.emplace_back(reinterpret_cast<const char*>(bytes.data()) + pos + 1, end - pos - 1);
    }
    return names;
}

// On failure names is left as it was. True does not mean there are airports: the list may be
// empty.
bool loadAirportNames(TCheckContext& ctx, const std::string& path,
                      std::vector<std::string>& names) {
    const auto real = ctx.files.resolve(path);
    const auto bytes = real ? ctx.work.snapshot(*real) : std::nullopt;
    if (!bytes)
        return false;
    names = readAirportNames(*bytes);
    return true;
}

void ChkObjAirports(TCheckContext& ctx, const std::string& scene) {
    TReport& report = ctx.report;
    const bool tree = ctx.options.tree;
    report.write(TextId::BaseAirportFile, {scene});
    std::vector<std::string> names;
    if (!loadAirportNames(ctx, aptPath(ctx, scene), names)) {
        ctx.host.message(report.tr(TextId::NotAccessible, {aptPath(ctx, scene)}));
        report.write(TextId::AptUnreadable, {scene});
        return;
    }
    report.write(TextId::AirportsFoundIn, {std::to_string(names.size()), aptPath(ctx, scene)});
    report.write(dashes);
    ctx.host.showBar(0);
    for (size_t k = 0; k < names.size(); ++k) {
        ctx.host.processMessages();
        // Three airports give 33, 66 and 100. An empty list never enters the loop, so there is no
        // division by zero.
        ctx.host.showBar(static_cast<int>((k + 1) * 100 / names.size()));
        const std::string& name = names[k];
        // The size test must come first, as name[15] exists only from 16 characters on. The error
        // is raised for each model found, so one such name can count twice.
        const bool blank16 = name.size() >= 16 && name[15] == ' ';
        for (const char* kind : {"G", "O"}) {
            const std::string model = airportModel(ctx, scene, name, kind);
            // A name for which leavesTree holds is never looked up on disk and is reported as not
            // found.
            if (!leavesTree(name) && ctx.files.isFile(model)) {
                report.write(TextId::AnalysingModel, {model});
                if (tree)
                    report.current().file = report.addChild(report.current().scope, model);
                Presence(ctx, scene, model);
                if (blank16) {
                    if (tree)
                        report.setImage(report.current().file, 8);
                    report.write(TextId::Char16Bug);
                    report.raise(Counter::Errors, tree);
                }
                report.write(dashes);
            } else {
                report.write(TextId::ModelNotFound, {model});
                report.write(dashes);
                if (tree) {
                    // Only the tree tab counts a missing airport model.
                    report.raise(Counter::Missing, true);
                    // The total and the text tab's label are separate values, so each is lowered
                    // by one to undo its share of the raise above.
                    report.setCounter(Counter::Missing, report.counter(Counter::Missing) - 1);
                    report.setLabel(Counter::Missing, Tab::Text,
                                    report.label(Counter::Missing, Tab::Text) - 1);
                    // A missing model still gets its own node, with image 2, so the tree lists it
                    // beside those found.
                    report.current().file = report.addChild(report.current().scope, model);
                    report.setImage(report.current().file, 2);
                }
            }
        }
    }
    // Ends the progress display. The early return above comes before the first showBar call and so
    // needs no such step.
    ctx.host.showBar(-1);
}

// Absent models are written at every detail level. The analysing line needs level 2 or more and
// the dashes exactly 3, but PresenceFic runs for each model found whatever the level.
void ChkFileObjAirports(TCheckContext& ctx, const std::string& scene) {
    TReport& report = ctx.report;
    report.write(TextId::BaseAirportFileFic, {scene});
    std::vector<std::string> names;
    if (!loadAirportNames(ctx, aptPath(ctx, scene), names)) {
        ctx.host.message(report.tr(TextId::NotAccessible, {aptPath(ctx, scene)}));
        // A list that is not there is missing; one that is there could not be read.
        report.write(ctx.files.exists(aptPath(ctx, scene)) ? TextId::AptUnreadable
                                                           : TextId::AptMissing,
                     {scene});
        return;
    }
    for (const std::string& name : names) {
        bool exists[2] = {false, false};
        const char* kinds[2] = {"G", "O"};
        for (int m = 0; m < 2; ++m) {
            const std::string model = airportModel(ctx, scene, name, kinds[m]);
            exists[m] = !leavesTree(name) && ctx.files.isFile(model);
            if (exists[m]) {
                if (ctx.options.detail >= 2)
                    report.write(TextId::AnalysingModelFic, {model});
                PresenceFic(ctx, scene, model);
                if (ctx.options.detail == 3)
                    report.write(dashes);
            } else {
                report.write(TextId::ModelAbsentFic, {model});
            }
            ctx.host.processMessages();
        }
        // Runs once both models have been examined, taking O before G. It reuses the results of
        // the first loop, so an absent model is never counted.
        for (int m : {1, 0}) {
            if (!exists[m])
                continue;
            ctx.host.processMessages();
            // A negative index means the model is not in the usage table, and it is then passed
            // over.
            if (const int e =
                    ctx.usage.findObject(pathKey(airportModel(ctx, scene, name, kinds[m])));
                e >= 0) {
                // Counts mentions, not distinct models: a name listed twice in the .apt file adds
                // two.
                ++ctx.usage.objects[e].count;
                ctx.usage.objects[e].referenced = true;
            }
        }
    }
}

} // namespace checking
