#pragma once

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <mutex>
#include <optional>
#include <thread>
#include <type_traits>
#include <vector>

namespace platform {

// The processors this process may run on, at least one.
unsigned processorCount();

// Calls make(i) for every i from 0 to count - 1 on worker threads (threads of them, at least one
// and no more than count) and take(i, result) on the calling thread for every i in order, each
// as soon as its result and those of every i before it are there; while the next one is not,
// idle() is called about every pause. make must touch nothing that take or idle touch; when
// make(i) depends on i alone, what take sees does not depend on the thread count. Results wait
// in memory until they are taken. An exception from make(i) is thrown from here in place of
// take(i); one from take or idle leaves at once. Either way every worker has stopped when this
// returns, without starting anything new.
template <class Make, class Take, class Idle>
void parallelMapInOrder(std::size_t count, unsigned threads, Make&& make, Take&& take, Idle&& idle,
                        std::chrono::milliseconds pause = std::chrono::milliseconds(50)) {
    using Result = std::invoke_result_t<Make&, std::size_t>;
    struct Slot {
        std::optional<Result> value;
        std::exception_ptr error;
        bool ready = false;
    };
    if (count == 0)
        return;
    std::vector<Slot> results(count);
    std::mutex mutex;
    std::condition_variable readyOne;
    std::atomic<std::size_t> next{0};
    std::atomic<bool> stop{false};
    const auto work = [&] {
        for (std::size_t i; !stop.load(std::memory_order_relaxed) && (i = next++) < count;) {
            Slot slot;
            try {
                slot.value.emplace(make(i));
            } catch (...) {
                slot.error = std::current_exception();
            }
            slot.ready = true;
            {
                const std::lock_guard<std::mutex> lock(mutex);
                results[i] = std::move(slot);
            }
            readyOne.notify_one();
        }
    };
    // Stops and joins the workers however this returns.
    struct Workers {
        std::atomic<bool>& stop;
        std::vector<std::thread> threads;
        ~Workers() {
            stop = true;
            for (std::thread& t : threads)
                t.join();
        }
    } workers{stop, {}};
    const std::size_t n = std::clamp<std::size_t>(threads, 1, count);
    workers.threads.reserve(n);
    for (std::size_t t = 0; t < n; ++t)
        workers.threads.emplace_back(work);
    for (std::size_t i = 0; i < count; ++i) {
        Slot slot;
        {
            std::unique_lock<std::mutex> lock(mutex);
            while (!readyOne.wait_for(lock, pause, [&] { return results[i].ready; })) {
                lock.unlock();
                idle();
                lock.lock();
            }
            slot = std::move(results[i]);
        }
        if (slot.error)
            std::rethrow_exception(slot.error);
        take(i, std::move(*slot.value));
    }
}

} // namespace platform
