#include "landscape_checking/core/Clock.h"

#include <chrono>
#include <cstdio>

namespace checking {

std::int64_t IClock::ticks() const {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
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
