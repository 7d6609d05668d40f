#pragma once

// Conditions a write meets on users' machines, made in a forked child (see ChildProcess.h): a
// full disk, a file system without unnamed files, a process killed part way through a write.
#include <cerrno>
#include <csignal>
#include <cstddef>
#include <fcntl.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sched.h>
#include <string>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace platform::testing {

// Mounts a tmpfs of the given size over folder, seen by this process alone (a mount namespace
// of its own), and fills it: every write there then fails with ENOSPC. False where the system
// does not let the process mount (no root, or a container without the right to).
inline bool MountFullDisk(const std::string& folder, std::size_t size = 64 * 1024) {
    if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr))
        return false;
    const std::string options = "size=" + std::to_string(size);
    if (::mount("tmpfs", folder.c_str(), "tmpfs", 0, options.c_str()) != 0)
        return false;
    return true;
}

// Fills the file system of folder to its last byte with a file named filler.
inline void FillDisk(const std::string& folder) {
    const int fd = ::open((folder + "/filler").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    static const char block[4096] = {};
    while (::write(fd, block, sizeof block) > 0) {
    }
    while (::write(fd, block, 1) > 0) {
    }
    ::close(fd);
}

// Files this process writes may grow to bytes; a write past that kills the process (SIGXFSZ,
// as a kill -9 would, with nothing run on the way out) or, with kill false, fails with EFBIG.
inline void LimitFileSize(rlim_t bytes, bool kill) {
    std::signal(SIGXFSZ, kill ? SIG_DFL : SIG_IGN);
    const rlimit limit{bytes, bytes};
    ::setrlimit(RLIMIT_FSIZE, &limit);
}

// From here on open() with O_TMPFILE fails in this process as it does on a file system without
// unnamed files (EOPNOTSUPP). It cannot be undone: for children only. False where the
// processor's system calls are not known here.
inline bool RefuseUnnamedFiles() {
#if defined(__x86_64__)
    constexpr unsigned arch = AUDIT_ARCH_X86_64;
#elif defined(__aarch64__)
    constexpr unsigned arch = AUDIT_ARCH_AARCH64;
#else
    return false;
#endif
    // The low half of openat's flags, args[2], on these little-endian processors.
    constexpr unsigned flagsAt = offsetof(seccomp_data, args) + 2 * sizeof(__u64);
    sock_filter filter[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, arch, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_openat, 0, 3),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, flagsAt),
        BPF_JUMP(BPF_JMP | BPF_JSET | BPF_K, O_TMPFILE & ~O_DIRECTORY, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | EOPNOTSUPP),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    const sock_fprog program{static_cast<unsigned short>(sizeof filter / sizeof filter[0]), filter};
    return ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
           ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
}

} // namespace platform::testing
