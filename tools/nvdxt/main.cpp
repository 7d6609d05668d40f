#include "tools/nvdxt/Convert.h"

#include <cstdio>

// Exit status: 0 converted, 1 the conversion failed, 2 a command line it does not take.
int main(int argc, char** argv) {
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    std::string error;
    const std::optional<nvdxt::TOptions> options = nvdxt::ParseArguments(arguments, error);
    if (!options) {
        std::fprintf(stderr,
                     "nvdxt: %s\nusage: nvdxt -file SOURCE.bmp -output TARGET.dds -dxt1c -Cubic\n",
                     error.c_str());
        return 2;
    }
    error = nvdxt::Convert(*options);
    if (!error.empty()) {
        std::fprintf(stderr, "nvdxt: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
