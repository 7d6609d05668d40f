#include "platform/ParallelMap.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>
#include <vector>

using platform::parallelMapInOrder;
using namespace std::chrono_literals;

// Whatever the thread count, every result is taken once, in order, on the calling thread, while
// the work runs elsewhere; later items finishing first wait for the earlier ones.
TEST(ParallelMap, ResultsAreTakenInOrderOnTheCallingThread) {
    const std::thread::id caller = std::this_thread::get_id();
    for (const unsigned threads : {1u, 3u, 8u, 64u}) {
        for (const std::size_t count : {std::size_t(0), std::size_t(1), std::size_t(200)}) {
            SCOPED_TRACE(testing::Message() << threads << " threads, " << count << " items");
            std::atomic<int> onCaller{0};
            std::vector<std::size_t> taken;
            parallelMapInOrder(
                count, threads,
                [&](std::size_t i) {
                    onCaller += std::this_thread::get_id() == caller;
                    if (i % 7 == 0) // the first of a few neighbours is the last to be ready
                        std::this_thread::sleep_for(1ms);
                    return i * i;
                },
                [&](std::size_t i, std::size_t square) {
                    EXPECT_EQ(std::this_thread::get_id(), caller);
                    EXPECT_EQ(square, i * i);
                    taken.push_back(i);
                },
                [] {});
            EXPECT_EQ(onCaller, 0);
            ASSERT_EQ(taken.size(), count);
            for (std::size_t i = 0; i < count; ++i)
                EXPECT_EQ(taken[i], i);
        }
    }
}

// A slow item leaves the calling thread free to keep a window alive in the meantime.
TEST(ParallelMap, TheCallerIdlesWhileTheNextResultIsNotThere) {
    const std::thread::id caller = std::this_thread::get_id();
    int idles = 0;
    std::vector<std::size_t> taken;
    parallelMapInOrder(
        3, 2,
        [](std::size_t i) {
            if (i == 1)
                std::this_thread::sleep_for(150ms);
            return i;
        },
        [&](std::size_t i, std::size_t) { taken.push_back(i); },
        [&] {
            EXPECT_EQ(std::this_thread::get_id(), caller);
            EXPECT_EQ(taken.size(), 1u); // waiting for the second item
            ++idles;
        },
        10ms);
    EXPECT_GE(idles, 3);
    EXPECT_EQ(taken.size(), 3u);
}

// A failing item is reported where it stands: what came before it is taken, nothing after it,
// and no work goes on once the call has returned. The same holds when taking a result fails.
TEST(ParallelMap, AFailureStopsTheWorkAtItsPlace) {
    for (const bool inTake : {false, true}) {
        SCOPED_TRACE(inTake ? "take fails" : "make fails");
        std::atomic<bool> returned{false};
        std::atomic<int> lateWork{0}, made{0};
        std::vector<std::size_t> taken;
        const auto run = [&] {
            parallelMapInOrder(
                1000, 4,
                [&](std::size_t i) {
                    lateWork += returned.load();
                    ++made;
                    std::this_thread::sleep_for(100us);
                    if (!inTake && i == 10)
                        throw std::runtime_error("item 10");
                    return i;
                },
                [&](std::size_t i, std::size_t) {
                    if (inTake && i == 10)
                        throw std::runtime_error("item 10");
                    taken.push_back(i);
                },
                [] {});
        };
        EXPECT_THROW(run(), std::runtime_error);
        returned = true;
        std::this_thread::sleep_for(5ms);
        EXPECT_EQ(lateWork, 0);
        EXPECT_LT(made, 500); // the items after the failure were left alone
        ASSERT_EQ(taken.size(), 10u);
        EXPECT_EQ(taken.back(), 9u);
    }
}

TEST(ParallelMap, ProcessorCountIsAtLeastOne) {
    EXPECT_GE(platform::processorCount(), 1u);
}
