/*
 * Counts files and bytes as the run reports them and, when shown, keeps one status line on the
 * stream, rewritten from column 0 with "\r". The constructor reads the clock once for the start.
 * FileDone adds to the counters and calls Draw only after the first second and, once a line is up,
 * at most every tenth of a second. Clear blanks the widest line drawn and sets the width to 0, so
 * the next FileDone draws at once.
 */
#include "cli/ProgressLine.h"

#include <algorithm>
#include <chrono>
#include <cinttypes>
#include <iterator>
#include <utility>

namespace sveltra::cli {
namespace {

constexpr double kFirstShown = 1.0; // seconds into the run
constexpr double kRedrawEvery = 0.1;

} // namespace

MonotonicClock SteadyClock()
{
    return [] {
        return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
    };
}

ProgressLine::ProgressLine(std::FILE* stream, bool shown, MonotonicClock clock)
    : stream_(stream), shown_(shown), clock_(std::move(clock)), start_(shown_ ? clock_() : 0)
{
}

void ProgressLine::FileDone(std::uint64_t bytes)
{
    ++done_;
    bytes_ += bytes;
    if (!shown_) return;
    const double now = clock_();
    if (now - start_ < kFirstShown) return;
    // With no line on screen (the first draw or after Clear) the rate limit is skipped.
    if (width_ > 0 && now - lastDrawn_ < kRedrawEvery) return;
    Draw(now);
}

void ProgressLine::Clear()
{
    if (width_ == 0) return;
    std::fprintf(stream_, "\r%*s\r", static_cast<int>(width_), "");
    std::fflush(stream_);
    width_ = 0;
}

void ProgressLine::Draw(double now)
{
    char line[128];
    const int length =
        std::snprintf(line, sizeof line, "%" PRIu64 " of %" PRIu64 " files, %s", done_, std::max(total_, done_),
                      FormatSpeed(static_cast<double>(bytes_) / (now - start_)).c_str());
    const std::size_t width = static_cast<std::size_t>(length);
    // Spaces cover what is left of a longer line before it.
    std::fprintf(stream_, "\r%s%*s", line, static_cast<int>(width_ > width ? width_ - width : 0), "");
    std::fflush(stream_);
    // Keeps the widest width so Clear covers all of it.
    width_ = std::max(width, width_);
    lastDrawn_ = now;
}

std::string FormatSpeed(double bytesPerSecond)
{
    static constexpr const char* kUnits[] = {"B/s", "kB/s", "MB/s", "GB/s"};
    std::size_t unit = 0;
    // Example: 1234567 becomes 1.2 MB/s. Past GB/s the number just grows.
    while (bytesPerSecond >= 1000 && unit + 1 < std::size(kUnits)) {
        bytesPerSecond /= 1000;
        ++unit;
    }
    char text[32];
    std::snprintf(text, sizeof text, "%.1f %s", bytesPerSecond, kUnits[unit]);
    return text;
}

} // namespace sveltra::cli
