#include "landscape_checking/core/Clock.h"

#include <cstdio>
#include <ctime>

namespace checking {

std::int64_t IClock::ticks() const {
    // The coarse clock: a run asks tens of thousands of times, and steps of a few milliseconds
    // are fine for pacing by eventIntervalMs.
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

std::string formatElapsed(const QDateTime& start, const QDateTime& now) {
    qint64 seconds = start.secsTo(now);
    if (seconds < 0)
        seconds = 0;
    char out[16];
    std::snprintf(out, sizeof out, "%02d:%02d:%02d", static_cast<int>(seconds / 3600 % 24),
                  static_cast<int>(seconds / 60 % 60), static_cast<int>(seconds % 60));
    return out;
}

std::string formatShortTime(const QDateTime& now) {
    return now.toString(QStringLiteral("HH:mm")).toStdString();
}

std::string formatLongTime(const QDateTime& now) {
    return now.toString(QStringLiteral("HH:mm:ss")).toStdString();
}

std::string formatDateTime(const QDateTime& now) {
    return now.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")).toStdString();
}

} // namespace checking
