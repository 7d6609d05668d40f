// A fuzz target without libFuzzer: runs its entry point once over every file of the folders (and
// every file) named on the command line, in name order. A broken oracle traps here as it does
// under the fuzzer, so the seeds keep the targets honest in every test run.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

namespace fs = std::filesystem;

std::vector<fs::path> inputs(const fs::path& given) {
    std::vector<fs::path> files;
    std::error_code error;
    if (fs::is_directory(given, error)) {
        for (const fs::directory_entry& e : fs::directory_iterator(given, error))
            if (e.is_regular_file())
                files.push_back(e.path());
        std::sort(files.begin(), files.end());
    } else if (fs::is_regular_file(given, error)) {
        files.push_back(given);
    }
    return files;
}

} // namespace

int main(int argc, char** argv) {
    std::size_t runs = 0;
    for (int i = 1; i < argc; ++i)
        for (const fs::path& file : inputs(argv[i])) {
            std::error_code error;
            const std::uintmax_t size = fs::file_size(file, error);
            std::vector<char> bytes(error ? 0 : size);
            std::ifstream in(file, std::ios::binary);
            if (error || !in.read(bytes.data(), std::streamsize(bytes.size()))) {
                std::fprintf(stderr, "cannot read %s\n", file.c_str());
                return 1;
            }
            std::fprintf(stderr, "%s\n", file.c_str()); // the input a trap below belongs to
            LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(bytes.data()),
                                   bytes.size());
            ++runs;
        }
    // No input at all means the seeds were not made: that must not pass as a clean run.
    std::printf("%zu inputs\n", runs);
    return runs ? 0 : 1;
}
