/*
 * Reports whether the SSSE3 and AVX2 paths may run. Each processor check runs once and is kept,
 * while the shared switch is read on every call, so flipping it takes effect at once but cannot
 * enable what the processor lacks.
 */
#include "platform/image/ProcessorExtras.h"

#include <atomic>

namespace platform::image {
namespace {
std::atomic<bool> allowed{true};
}

bool hasByteShuffles() {
#if defined(__x86_64__) || defined(__i386__)
    static const bool has = __builtin_cpu_supports("ssse3");
    return has && allowed.load(std::memory_order_relaxed);
#else
    return false;
#endif
}

bool hasWideLanes() {
#if defined(__x86_64__) || defined(__i386__)
    static const bool has = __builtin_cpu_supports("avx2");
    return has && allowed.load(std::memory_order_relaxed);
#else
    return false;
#endif
}

void allowProcessorExtras(bool allow) {
    allowed = allow;
}

} // namespace platform::image
