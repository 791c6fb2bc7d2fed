// The optimizer's batch tells of every file it was given, whatever its
// observer raises and whenever the batch goes.

#include "files/BatchLimits.h"
#include "optimizer/OptimizeBatch.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <exception>
#include <stdexcept>
#include <string>
#include <vector>

#include <sys/stat.h>

namespace sveltra::test {
namespace {

std::string LastName(const std::string& path) { return path.substr(path.rfind('/') + 1); }

std::string Outcome(const std::string& what, const std::string& name, std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return what + " " + name + ": " + e.what();
    }
}

using BatchOptimizerReports = TempDirTest;

// The optimizer's batch dropped after its observer raised: the files whose
// names were already given are told of, not left as if they kept their bytes,
// and so are the files still waiting in the batch behind them.
TEST_F(BatchOptimizerReports, DroppedAfterItsObserverRaisedTellsEveryFile)
{
    class Raising : public BatchObserver {
    public:
        std::vector<std::string> events;
        void Saved(const std::string& path, std::uint64_t, std::uint64_t) override
        {
            events.push_back("saved " + LastName(path));
            if (events.size() == 1) throw std::runtime_error("observer gave up");
        }
        void PassedOver(const std::string&) override {}
        void Vanished(const std::string&) override {}
        void Failed(const std::string& path, std::exception_ptr error) override
        {
            events.push_back(Outcome("failed", LastName(path), error));
        }
    };
    const struct Case {
        const char* name;
        std::size_t files;
        bool finish;
    } cases[] = {
        {"finish raised", 3, true},
        {"dropped unfinished", 3, false},
        // A whole group in flight and two files pending behind it.
        {"dropped with a group in flight and more pending", BatchLimits{}.files + 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string dir = PathOf(c.name);
        ASSERT_EQ(::mkdir(dir.c_str(), 0755), 0);
        std::vector<std::string> names, saved;
        for (std::size_t i = 0; i < c.files; ++i) {
            names.push_back("f" + std::to_string(1000 + i) + ".htm");
            saved.push_back("saved " + names.back());
            WriteFileBytes(dir + "/" + names.back(), "old");
        }
        Raising observer;
        {
            BatchOptimizer batch([](std::string_view) { return std::string("new"); }, observer,
                                 BatchOptimizer::OnFailure::GoOn);
            for (const std::string& name : names) batch.OptimizeListed(dir, name);
            if (c.finish) {
                EXPECT_THROW(batch.Finish(), std::runtime_error);
            }
        }
        EXPECT_EQ(observer.events, saved);
        for (const std::string& name : names) EXPECT_EQ(ReadFileBytes(dir + "/" + name), "new") << name;
    }
}

} // namespace
} // namespace sveltra::test
