// The progress line's timing and text, on a clock the test sets.

#include "cli/ProgressLine.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace sveltra::cli {
namespace {

std::string Contents(std::FILE* stream)
{
    std::rewind(stream);
    std::string text;
    for (int c; (c = std::fgetc(stream)) != EOF;) text += static_cast<char>(c);
    return text;
}

TEST(ProgressLine, FirstShownAfterASecondThenAtMostTenTimesASecondAndCleared)
{
    std::FILE* stream = std::tmpfile();
    // The clock lambda holds a shared copy of this pointer, so setting *now later moves the time
    // the ProgressLine sees.
    auto now = std::make_shared<double>(100); // any start
    ProgressLine line(stream, true, [now] { return *now; });
    line.SetTotal(4);

    // Each FileDone adds 1000 bytes and the speed is measured from the start at 100. For example,
    // at 1.0 s two files give 2000 B / 1 s = 2.0 kB/s, and at 2.2 s five files give 5000 / 2.2 ≈
    // 2.3 kB/s.
    const struct {
        double at;         // seconds into the run
        std::string drawn; // what this FileDone adds
    } steps[] = {
        {0.5, ""},
        {1.0, "\r2 of 4 files, 2.0 kB/s"},
        {1.05, ""},                              // too soon after the last one
        {2.0, "\r4 of 4 files, 2.0 kB/s"},
        {2.2, "\r5 of 5 files, 2.3 kB/s"},       // more files than counted
    };
    std::string expected;
    for (const auto& step : steps) {
        *now = 100 + step.at;
        line.FileDone(1000);
        expected += step.drawn;
        EXPECT_EQ(Contents(stream), expected) << step.at;
    }
    line.Clear();
    // Clear writes 22 blanks, the length of the last line drawn, "5 of 5 files, 2.3 kB/s".
    expected += "\r" + std::string(22, ' ') + "\r";
    EXPECT_EQ(Contents(stream), expected);
    line.Clear(); // nothing on screen: nothing to take away
    EXPECT_EQ(Contents(stream), expected);
    std::fclose(stream);
}

TEST(ProgressLine, ShorterLineCoversTheLongerOneBeforeIt)
{
    std::FILE* stream = std::tmpfile();
    auto now = std::make_shared<double>(0);
    ProgressLine line(stream, true, [now] { return *now; });
    line.SetTotal(2);
    *now = 1;
    line.FileDone(123456789); // "1 of 2 files, 123.5 MB/s"
    *now = 2;
    // 123456789 B over 2 s shows as 61.7 MB/s. The line is one character shorter, so a trailing
    // space covers the last character of the longer line before it.
    line.FileDone(0);         // "2 of 2 files, 61.7 MB/s", one shorter
    EXPECT_EQ(Contents(stream), "\r1 of 2 files, 123.5 MB/s\r2 of 2 files, 61.7 MB/s ");
    std::fclose(stream);
}

TEST(ProgressLine, HiddenLineWritesNothingAndReadsNoClock)
{
    std::FILE* stream = std::tmpfile();
    int reads = 0;
    // The clock counts its reads, so a count of zero proves the hidden line never asked for the
    // time.
    ProgressLine line(stream, false, [&reads] { return ++reads * 10.0; });
    for (int i = 0; i < 5; ++i) line.FileDone(1000);
    line.Clear();
    EXPECT_EQ(Contents(stream), "");
    EXPECT_EQ(reads, 0);
    std::fclose(stream);
}

TEST(FormatSpeed, DecimalUnitsWithOneFigureAfterThePoint)
{
    const struct {
        double bytesPerSecond;
        const char* text;
    } cases[] = {
        {0, "0.0 B/s"}, {999, "999.0 B/s"}, {1000, "1.0 kB/s"}, {1'250'000, "1.2 MB/s"}, {3e9, "3.0 GB/s"},
        {5e12, "5000.0 GB/s"},
    };
    // 1.25 MB/s shows as 1.2, and 5e12 stays in GB/s because no unit above GB is used.
    for (const auto& c : cases) EXPECT_EQ(FormatSpeed(c.bytesPerSecond), c.text) << c.bytesPerSecond;
}

} // namespace
} // namespace sveltra::cli
