#pragma once

#include <memory>

#include "landscape_checking/core/CheckContext.h"
#include "landscape_checking/core/GhostTextures.h"
#include "landscape_checking/core/Verification.h"

namespace checking {

// The checks plugged into the verification run: each call builds on one context per run, and
// the ghost rows keep what the repair must verify beside the rows the window lists.
class TChecks : public IChecks {
public:
    TChecks();
    ~TChecks() override;

    void basicCheck(TCheckRun& run, const std::string& scene) override;
    void ChkObjAirports(TCheckRun& run, const std::string& landscapesDir,
                        const std::string& scene) override;
    void ChercheObj(TCheckRun& run, const std::string& baseDir, const std::string& scene) override;
    void Presence(TCheckRun& run, const std::string& scene, const std::string& path) override;
    void usageScope(TCheckRun& run, const std::string& scene) override;
    void repairGhosts(TCheckRun& run) override;

    const TUsageLists& usage() const { return usage_; }

private:
    class Host;
    TCheckContext& context(TCheckRun& run);
    // Keeps the full rows in step with the run's ghost list (which the driver may empty).
    void syncGhosts(TCheckRun& run);
    // Adds the rows collected from index from on to the run's ghost list.
    void publish(TCheckRun& run, size_t from);

    TGhostTable ghosts_;
    TUsageLists usage_;
    std::unique_ptr<Host> host_;
    std::unique_ptr<TCheckContext> ctx_;
    std::uint64_t runWork_ = 0;
    // The folders of the options last seen, as given; a check asks for the context per model.
    std::string givenBase_, givenInstall_;
};

} // namespace checking
