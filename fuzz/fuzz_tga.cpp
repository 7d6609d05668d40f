// libFuzzer target: any bytes through the Targa loader and, when they load, the mip chain.
#include "engine/TGATextureLoader.h"

#include <cstddef>
#include <cstdint>

namespace {
class QuietMessages : public platform::IMessages {
public:
    platform::Answer show(const std::string&, const std::string&, platform::Buttons,
                          platform::Severity) override {
        return platform::Answer::Ok;
    }
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    QuietMessages quiet;
    TTGATextureLoader loader(quiet);
    if (loader.LoadFromBytes(std::span(data, size), "fuzz.tga"))
        loader.TextureData(true);
    return 0;
}
