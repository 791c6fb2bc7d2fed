#pragma once
// The one line on standard error that tells how far a long run is: files
// done of the total and bytes read per second, rewritten in place with "\r".
// It first shows once the run has taken a second, so short runs print
// nothing, and is redrawn at most ten times a second.

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>

namespace sveltra::cli {

// Seconds on a clock that never goes back; where it starts does not matter.
using MonotonicClock = std::function<double()>;

// The process's steady clock.
MonotonicClock SteadyClock();

class ProgressLine {
public:
    // Writes to `stream` only when `shown`; the start time is read now.
    ProgressLine(std::FILE* stream, bool shown, MonotonicClock clock);

    bool Shown() const { return shown_; }
    void SetTotal(std::uint64_t files) { total_ = files; }
    // One more file is done, `bytes` long.
    void FileDone(std::uint64_t bytes);
    // Takes the line away, before other text goes to the stream or at the
    // end of the run; the next FileDone draws it again.
    void Clear();

private:
    void Draw(double now);

    std::FILE* stream_;
    bool shown_;
    MonotonicClock clock_;
    double start_;
    double lastDrawn_ = -1;
    std::uint64_t total_ = 0, done_ = 0, bytes_ = 0;
    std::size_t width_ = 0; // of the line on screen, 0 when none is
};

// "12.3 MB/s": decimal units, from B/s to GB/s.
std::string FormatSpeed(double bytesPerSecond);

} // namespace sveltra::cli
