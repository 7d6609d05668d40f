/*
 * Turns positions into percentages and thins out a loop's steps by them.
 */
#include "platform/Progress.h"

#include <cmath>

namespace platform {

int progressPercent(long long position, long long maximum) {
    if (maximum <= 0)
        return 100;
    const double p = std::nearbyint(100.0 * double(position) / double(maximum)); // halves to even
    return p < 0 ? 0 : p > 100 ? 100 : int(p);
}

void PacedProgress::step(long long position, long long maximum) {
    const int percent = progressPercent(position, maximum);
    // With every_ 5 and 10 shown, 14 is dropped and 15 passes; a negative shown_ marks the first
    // step.
    if (shown_ >= 0 && percent < shown_ + every_ && position < maximum)
        return;
    shown_ = percent;
    progress_.step(position, maximum);
}

} // namespace platform
