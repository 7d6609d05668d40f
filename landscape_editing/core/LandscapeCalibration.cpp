#include "landscape_editing/core/Landscape.h"

#include "landscape_editing/core/Calibration.h"

namespace {

// Messages for a document opened without a window.
class TSilentMessages : public platform::IMessages {
public:
    platform::Answer show(const std::string&, const std::string&, platform::Buttons,
                          platform::Severity) override {
        return platform::Answer::Ok;
    }
};

} // namespace

void TLandscape::Calibrate() {
    TSilentMessages silent;
    platform::IMessages& messages = Services.Messages ? *Services.Messages : silent;
    if (::Calibrate(CalibrationPoints, Header, messages))
        TrnChanged = true;
}
