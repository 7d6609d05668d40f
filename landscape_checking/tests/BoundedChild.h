#pragma once

#include <functional>
#include <unistd.h>

#include <gtest/gtest.h>

#include "CheckFixture.h"

namespace checking::testing {

// Runs body in a child process stopped after ten seconds, for a check that hostile input could
// hold for ever. body says whether it saw what it expected (and prints what it saw when not);
// what it made is gone when it returns, before the child ends without running destructors. The
// child's working folders go into a temporary folder of its own, which must be left empty.
inline void expectWithinTenSeconds(const std::function<bool()>& body) {
    const TempDir temp;
    EXPECT_EXIT(
        {
            alarm(10);
            setenv("TEMP", temp.path().c_str(), 1);
            _exit(body() ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
    EXPECT_TRUE(fs::is_empty(temp.path())) << "left in the temporary folder";
}

} // namespace checking::testing
