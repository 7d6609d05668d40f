#pragma once

#include <QDateTime>
#include <cstdint>
#include <string>

namespace checking {

// Where the checker reads the time; tests give a clock they move by hand.
class IClock {
public:
    virtual ~IClock() = default;
    virtual QDateTime now() const = 0;
    // Milliseconds on a clock that never goes back, for pacing work; only differences count.
    virtual std::int64_t ticks() const;
};

class TSystemClock : public IClock {
public:
    QDateTime now() const override { return QDateTime::currentDateTime(); }
};

// Elapsed time as "hh:mm:ss"; the hours start again at 00 after a day.
std::string formatElapsed(const QDateTime& start, const QDateTime& now);
// The clock panel: "hh:mm" at start, the long time once it ticks.
std::string formatShortTime(const QDateTime& now);
std::string formatLongTime(const QDateTime& now);
// Short date followed by long time, as the report's section lines show them.
std::string formatDateTime(const QDateTime& now);

} // namespace checking
