/*
 * Starts programs with posix_spawn and either waits for their exit status or lets them go.
 * runAndWait spawns a direct child and reaps it through waitFor, or through waitWhile when a
 * callback is to run meanwhile. startDetached forks a middle process that does the spawning and
 * reports the outcome over a pipe. Argv owns the strings that the spawn calls point into, so it
 * has to live until they return.
 */
#include "platform/Process.h"

#include "platform/Paths.h"
#include "platform/SameText.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace platform::process {

namespace {

struct SpawnResult {
    pid_t pid = -1;
    std::string error;
};

// The program's argv, made before any fork.
struct Argv {
    Argv(const std::string& program, const std::vector<std::string>& arguments) {
        store.push_back(program);
        store.insert(store.end(), arguments.begin(), arguments.end());
        // Pointers are taken only when store is complete, because a vector that grows moves its
        // strings and would leave earlier pointers dangling.
        for (auto& a : store)
            pointers.push_back(a.data());
        pointers.push_back(nullptr);
    }
    std::vector<std::string> store;
    // These point into this object's own store; a copied Argv would still point into the first
    // one.
    std::vector<char*> pointers;
};

// posix_spawn reports a failed exec as its own result, so "could not start" is never confused
// with an exit status.
SpawnResult spawn(const std::string& program, Argv& argv, const std::string& workingDir,
                  bool newSession) {
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attr;
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attr);
    if (!workingDir.empty())
        posix_spawn_file_actions_addchdir_np(&actions, workingDir.c_str());
    // A session of its own separates the program from the caller's controlling terminal and
    // process group.
    if (newSession)
        posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID);
    SpawnResult r;
    const bool search = program.find('/') == std::string::npos;
    const int rc =
        search
            ? posix_spawnp(&r.pid, program.c_str(), &actions, &attr, argv.pointers.data(), environ)
            : posix_spawn(&r.pid, program.c_str(), &actions, &attr, argv.pointers.data(), environ);
    posix_spawnattr_destroy(&attr);
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawn returns the error number instead of setting errno. The pid is not to be relied
    // on after a failure, so it is set back to the -1 that callers test for.
    if (rc != 0) {
        r.pid = -1;
        r.error = "Cannot start " + program + ": " + std::strerror(rc);
    }
    return r;
}

int waitFor(pid_t pid) {
    int status = 0;
    // A signal handled in this process can interrupt the wait, which is then retried; another
    // error gives -1, as does a child ended by a signal.
    while (::waitpid(pid, &status, 0) < 0)
        if (errno != EINTR)
            return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

constexpr int kPollMilliseconds = 50;

// Calls whileWaiting until pid has ended. A pid file descriptor wakes the wait as soon as the
// program ends; where the kernel has none, the child is polled.
int waitWhile(pid_t pid, const std::function<void()>& whileWaiting) {
    const int pidFd = int(::syscall(SYS_pidfd_open, pid, 0));
    for (;;) {
        if (pidFd >= 0) {
            pollfd p{pidFd, POLLIN, 0};
            // Readable means the child has ended but is not yet reaped, which waitFor does after
            // the loop. A timeout or an interrupted poll just leads to the next callback.
            if (::poll(&p, 1, kPollMilliseconds) > 0)
                break;
        } else {
            int status = 0;
            const pid_t r = ::waitpid(pid, &status, WNOHANG);
            // A result equal to pid means the child is already reaped, so its status must be
            // returned now; a second waitpid could not get it.
            if (r == pid || (r < 0 && errno != EINTR))
                return r == pid && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            ::poll(nullptr, 0, kPollMilliseconds);
        }
        whileWaiting();
    }
    ::close(pidFd);
    return waitFor(pid);
}

} // namespace

RunResult runAndWait(const std::string& program, const std::vector<std::string>& arguments,
                     const std::string& workingDir) {
    return runAndWait(program, arguments, workingDir, {});
}

RunResult runAndWait(const std::string& program, const std::vector<std::string>& arguments,
                     const std::string& workingDir, const std::function<void()>& whileWaiting) {
    RunResult result;
    Argv argv(program, arguments);
    const SpawnResult s = spawn(program, argv, workingDir, false);
    if (s.pid < 0) {
        result.error = s.error;
        return result;
    }
    result.started = true;
    result.exitCode = whileWaiting ? waitWhile(s.pid, whileWaiting) : waitFor(s.pid);
    return result;
}

bool startDetached(const std::string& program, const std::vector<std::string>& arguments,
                   const std::string& workingDir) {
    // A short-lived middle process starts the program and ends at once, so the program is
    // adopted by init and never waits for us to reap it.
    Argv argv(program, arguments);
    int pipeFds[2];
    if (::pipe2(pipeFds, O_CLOEXEC) != 0)
        return false;
    const pid_t middle = ::fork();
    if (middle < 0) {
        ::close(pipeFds[0]);
        ::close(pipeFds[1]);
        return false;
    }
    if (middle == 0) {
        ::close(pipeFds[0]);
        const SpawnResult s = spawn(program, argv, workingDir, true);
        const char ok = s.pid >= 0 ? 1 : 0;
        // One byte tells the parent whether the spawn worked. _exit then skips the exit handlers
        // and buffer flushing inherited from the parent.
        [[maybe_unused]] const auto n = ::write(pipeFds[1], &ok, 1);
        ::_exit(0);
    }
    ::close(pipeFds[1]);
    char ok = 0;
    ssize_t n;
    // The parent has closed its own write end, so if the middle process dies without writing, read
    // gives 0 instead of blocking and the result is false.
    while ((n = ::read(pipeFds[0], &ok, 1)) < 0 && errno == EINTR) {
    }
    ::close(pipeFds[0]);
    // Only the middle process is our child, and it ends right after its write, so this wait is
    // short.
    waitFor(middle);
    return n == 1 && ok == 1;
}

std::optional<std::string> findBesideExecutable(std::string_view name) {
    const std::string dir = paths::executableDir();
    if (dir.empty())
        return std::nullopt;
    // resolveExisting also finds folders; fileExists keeps regular files only.
    if (auto found = paths::resolveExisting(dir + std::string(name));
        found && paths::fileExists(*found))
        return found;
    // "tool.exe" is looked for first, then "tool". The size test keeps a bare ".exe" from becoming
    // an empty name.
    if (name.size() > 4 && sameText(name.substr(name.size() - 4), ".exe"))
        return findBesideExecutable(name.substr(0, name.size() - 4));
    return std::nullopt;
}

} // namespace platform::process
