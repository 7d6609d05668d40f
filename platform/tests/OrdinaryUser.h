#pragma once

// File permissions do not bind root, as whom the suites run in CI: a test of what an ordinary
// user may do runs as one (the user "nobody") while an AsOrdinaryUser lives. Run by another
// user the test keeps that user, who is an ordinary one.
#include <sys/types.h>
#include <unistd.h>

namespace platform::testing {

constexpr uid_t kOrdinaryUser = 65534;

class AsOrdinaryUser {
public:
    AsOrdinaryUser() {
        if (::geteuid() == 0)
            switched_ = ::setegid(kOrdinaryUser) == 0 && ::seteuid(kOrdinaryUser) == 0;
    }
    ~AsOrdinaryUser() {
        if (switched_ && ::seteuid(0) == 0)
            ::setegid(0);
    }
    AsOrdinaryUser(const AsOrdinaryUser&) = delete;
    AsOrdinaryUser& operator=(const AsOrdinaryUser&) = delete;

private:
    bool switched_ = false;
};

} // namespace platform::testing
