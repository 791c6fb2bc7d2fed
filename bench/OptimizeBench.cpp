// Speed of the optimizer in memory on generated HTML-like text: each action
// alone, the four actions ticked by default, and all five, at three sizes so
// that the scaling shows. Reported as bytes of input per second. With
// SVELTRA_BENCH_FILE naming a file, the same sets run on its bytes too, and
// OptimizeFile rewrites a copy of it beside it (read, optimize, save, flush).

#include "HtmlLikeText.h"
#include "optimizer/OptimizeFile.h"
#include "files/PinnedFile.h"
#include "files/Replacement.h"

#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

namespace {

using sveltra::ActionFlags;

const std::string& TextOfSize(std::size_t megabytes)
{
    static std::map<std::size_t, std::string> texts;
    auto [it, added] = texts.try_emplace(megabytes);
    if (added) it->second = sveltra::bench::HtmlLikeText(megabytes * 1000 * 1000);
    return it->second;
}

ActionFlags Only(bool ActionFlags::*flag)
{
    ActionFlags flags = ActionFlags::none();
    flags.*flag = true;
    return flags;
}

const std::string& FileText()
{
    static const std::string text = [] {
        std::ifstream in(std::getenv("SVELTRA_BENCH_FILE"), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }();
    return text;
}

void Optimize(benchmark::State& state, ActionFlags flags, const std::string& text)
{
    std::size_t outputBytes = 0;
    for (auto _ : state) {
        std::string result = sveltra::OptimizeText(text, flags);
        outputBytes = result.size();
        benchmark::DoNotOptimize(result.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
    state.counters["out/in"] = static_cast<double>(outputBytes) / static_cast<double>(text.size());
}

// The whole file path: a fresh copy of the file (not timed), then
// OptimizeFile on it. The copy sits beside the file, on the same disk.
void OptimizeFileCopy(benchmark::State& state, ActionFlags flags)
{
    const std::string& text = FileText();
    const std::string copy = std::string(std::getenv("SVELTRA_BENCH_FILE")) + ".bench-copy";
    sveltra::LineList workList;
    std::ofstream(copy, std::ios::binary).flush(); // a save replaces a file that is there
    for (auto _ : state) {
        state.PauseTiming();
        sveltra::PinnedFile file = sveltra::PinnedFile::OpenNamed(copy);
        sveltra::SaveFile(file, text);
        state.ResumeTiming();
        sveltra::OptimizeFile(workList, copy, flags);
    }
    std::remove(copy.c_str());
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

const int kRegistered = [] {
    const std::pair<const char*, ActionFlags> sets[] = {
        {"none", ActionFlags::none()},
        {"trim", Only(&ActionFlags::Probels)},
        {"spaces", Only(&ActionFlags::Probels2)},
        {"comments", Only(&ActionFlags::Comments)},
        {"empty", Only(&ActionFlags::Empty)},
        {"join", Only(&ActionFlags::Return)},
        {"defaults", ActionFlags{}},
        {"all", ActionFlags::all()},
    };
    auto add = [](const std::string& name, ActionFlags flags, auto text) {
        benchmark::RegisterBenchmark(("OptimizeText/" + name).c_str(),
                                     [flags, text](benchmark::State& state) { Optimize(state, flags, text()); })
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
    };
    for (std::size_t megabytes : {1, 16, 128})
        for (const auto& [name, flags] : sets)
            add(std::string(name) + "/" + std::to_string(megabytes) + "MB", flags,
                [megabytes]() -> const std::string& { return TextOfSize(megabytes); });
    if (std::getenv("SVELTRA_BENCH_FILE") != nullptr) {
        for (const auto& [name, flags] : sets) add(std::string(name) + "/file", flags, FileText);
        benchmark::RegisterBenchmark("OptimizeFile/defaults/file", OptimizeFileCopy, ActionFlags{})
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->Iterations(5);
    }
    return 0;
}();

} // namespace

BENCHMARK_MAIN();
