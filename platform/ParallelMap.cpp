#include "platform/ParallelMap.h"

#include <sched.h>

namespace platform {

unsigned processorCount() {
    // The affinity mask, so that a program started on fewer processors (taskset) uses those.
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0)
        return unsigned(CPU_COUNT(&set));
    return std::max(1u, std::thread::hardware_concurrency());
}

} // namespace platform
