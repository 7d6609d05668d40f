#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Starting other programs: always with an argument vector, never through a shell or a quoted
// command line, so names with blanks or quotes reach the program as they are.
namespace platform::process {

struct RunResult {
    bool started = false; // false: the program could not be started (see error)
    int exitCode = -1;    // its exit status; -1 when a signal ended it
    std::string error;
};

// Runs program (a path, or a name looked up in PATH when it holds no "/") with arguments and
// waits for it to end. workingDir "" keeps the current folder.
RunResult runAndWait(const std::string& program, const std::vector<std::string>& arguments,
                     const std::string& workingDir = "");
// The same, calling whileWaiting (when it is set) about every 50 ms until the program has
// ended, so a window can keep processing its events meanwhile.
RunResult runAndWait(const std::string& program, const std::vector<std::string>& arguments,
                     const std::string& workingDir, const std::function<void()>& whileWaiting);

// Starts program without waiting; it outlives this process and leaves no zombie behind.
// False when it could not be started.
bool startDetached(const std::string& program, const std::vector<std::string>& arguments,
                   const std::string& workingDir = "");

// The program called name in the running executable's folder (letter case ignored). A
// Windows name ending in ".exe" also finds the program without it ("nvdxt.exe" -> "nvdxt").
std::optional<std::string> findBesideExecutable(std::string_view name);

} // namespace platform::process
