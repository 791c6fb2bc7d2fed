/*
 * Runs the recipe's actions on the text and then, when any saving is set and FindMarkedLayout
 * finds no layout, tightens the result. OptimizeSettled repeats this on its own output while a
 * round reports it may change more.
 */
#include "optimizer/SettledOptimizer.h"

#include "optimizer/KeepingRules.h"
#include "optimizer/MarkedEncodings.h"
#include "optimizer/Tightening.h"

namespace sveltra {
namespace {

// Counts the first pass too, so OptimizeOnce runs at most four times.
constexpr int kMostRounds = 4;

} // namespace

std::string OptimizeOnce(std::string_view text, const Recipe& recipe, bool* mayChangeMore)
{
    bool actionsMore = true;
    std::string result =
        OptimizeTextKeeping(text, recipe.flags, recipe.keep, recipe.ends, recipe.sheets, &actionsMore);
    if (!recipe.savings.Any() || FindMarkedLayout(text)) {
        if (mayChangeMore != nullptr) *mayChangeMore = actionsMore;
        return result;
    }
    bool savingsMore = true;
    result = Tighten(result, recipe.savings, recipe.keep, recipe.sheets, &savingsMore);
    if (mayChangeMore != nullptr) *mayChangeMore = actionsMore || savingsMore;
    return result;
}

std::string OptimizeSettled(std::string_view text, const Recipe& recipe)
{
    bool mayChangeMore = true;
    std::string result = OptimizeOnce(text, recipe, &mayChangeMore);
    for (int round = 1; round < kMostRounds && mayChangeMore; ++round) {
        std::string again = OptimizeOnce(result, recipe, &mayChangeMore);
        // A round that does not shrink the text ends the loop, and the earlier, shorter result is
        // kept.
        if (again == result || again.size() >= result.size()) break;
        result = std::move(again);
    }
    return result;
}

} // namespace sveltra
