// Outcomes told in the order their files were given, whatever order they
// become known in.

#include "files/OrderedReport.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace sveltra::test {
namespace {

TEST(OrderedReport, AWaitingFileHoldsBackEveryOutcomeAfterIt)
{
    OrderedReport<std::string> report;
    std::vector<std::string> told;
    const auto tell = [&](const std::string& outcome) { told.push_back(outcome); };

    report.Add("a");
    report.TellReady(tell);
    report.Wait("b pending");
    report.Add("c");
    report.Wait("d pending");
    report.Add("e");
    report.TellReady(tell);
    EXPECT_EQ(told, (std::vector<std::string>{"a"}));

    // The last waiting file fails at once; the first is still pending.
    report.SettleLast([](std::optional<std::string>& outcome) { outcome = "d failed"; });
    report.TellReady(tell);
    EXPECT_EQ(told, (std::vector<std::string>{"a"}));

    // The first ends, told by the caller itself: the rest follow in order.
    EXPECT_TRUE(report.SettleFirst([](std::optional<std::string>& outcome) { outcome.reset(); }));
    report.TellReady(tell);
    EXPECT_EQ(told, (std::vector<std::string>{"a", "c", "d failed", "e"}));
    EXPECT_TRUE(report.Empty());
    EXPECT_FALSE(report.SettleFirst([](std::optional<std::string>&) {}));
}

TEST(OrderedReport, TellAllDropsFilesThatStillWait)
{
    OrderedReport<std::string> report;
    std::vector<std::string> told;
    report.Wait("a pending");
    report.Add("b");
    report.Wait("c pending");
    report.SettleFirst([](std::optional<std::string>& outcome) { *outcome = "a saved"; });
    EXPECT_TRUE(report.AnyWaiting());
    report.TellAll([&](const std::string& outcome) { told.push_back(outcome); });
    EXPECT_EQ(told, (std::vector<std::string>{"a saved", "b"}));
    EXPECT_TRUE(report.Empty());
}

} // namespace
} // namespace sveltra::test
