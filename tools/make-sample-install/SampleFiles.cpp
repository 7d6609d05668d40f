/*
 * Writes files below a root folder, making parent folders first and throwing an error that names
 * the path on failure.
 */
#include "SampleParts.h"

#include "platform/AtomicFile.h"

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <system_error>

namespace sample {

void makeFolder(const std::filesystem::path& root, const std::string& relative) {
    const auto folder = (relative.empty() || relative == ".") ? root : root / relative;
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec || !std::filesystem::is_directory(folder))
        throw std::runtime_error("Cannot make the folder " + folder.string() + ": " +
                                 (ec ? ec.message() : "a file of that name is in the way"));
}

void writeFile(const std::filesystem::path& root, const std::string& relative,
               std::string_view bytes) {
    const auto file = root / relative;
    // For a file directly in root the relative parent is ".", which makeFolder takes as root
    // itself.
    makeFolder(root, file.parent_path().lexically_relative(root).string());
    // Cleared so that an error left by an earlier call is not reported as this one's cause.
    errno = 0;
    if (!platform::writeFileAtomically(file.string(), bytes))
        throw std::runtime_error("Cannot write " + file.string() + ": " +
                                 (errno ? std::strerror(errno) : "unknown error"));
}

} // namespace sample
