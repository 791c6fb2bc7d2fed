#include "optimizer/SettledOptimizer.h"

#include "optimizer/KeepingRules.h"
#include "optimizer/MarkedEncodings.h"
#include "optimizer/Tightening.h"

namespace sveltra {
namespace {

constexpr int kMostRounds = 4;

} // namespace

std::string OptimizeOnce(std::string_view text, const Recipe& recipe)
{
    std::string result = OptimizeTextKeeping(text, recipe.flags, recipe.keep, recipe.ends, recipe.sheets);
    if (!recipe.savings.Any() || FindMarkedLayout(text)) return result;
    return Tighten(result, recipe.savings, recipe.keep, recipe.sheets);
}

std::string OptimizeSettled(std::string_view text, const Recipe& recipe)
{
    std::string result = OptimizeOnce(text, recipe);
    for (int round = 1; round < kMostRounds; ++round) {
        std::string again = OptimizeOnce(result, recipe);
        if (again == result || again.size() >= result.size()) break;
        result = std::move(again);
    }
    return result;
}

} // namespace sveltra
