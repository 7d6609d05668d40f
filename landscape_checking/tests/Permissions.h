#pragma once

// Taking read access away from the checks in tests that run as root, whom modes do not stop.

#include <filesystem>
#include <unistd.h>

namespace checking::testing {

// Folder permissions do not bind root: while it lives, the test runs as an ordinary user.
class AsOrdinaryUser {
public:
    AsOrdinaryUser() {
        if (geteuid() == 0)
            switched_ = ok_ = setegid(65534) == 0 && seteuid(65534) == 0;
    }
    ~AsOrdinaryUser() {
        if (switched_ && seteuid(0) == 0)
            setegid(0);
    }
    AsOrdinaryUser(const AsOrdinaryUser&) = delete;
    AsOrdinaryUser& operator=(const AsOrdinaryUser&) = delete;
    bool ok() const { return ok_; }

private:
    bool ok_ = true;
    bool switched_ = false;
};

// Takes every permission of a folder away while it lives.
class Unreadable {
public:
    explicit Unreadable(std::filesystem::path folder) : folder_(std::move(folder)) {
        std::filesystem::permissions(folder_, std::filesystem::perms::none);
    }
    ~Unreadable() { std::filesystem::permissions(folder_, std::filesystem::perms::owner_all); }
    Unreadable(const Unreadable&) = delete;
    Unreadable& operator=(const Unreadable&) = delete;

private:
    std::filesystem::path folder_;
};

} // namespace checking::testing
