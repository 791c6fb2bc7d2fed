#include "files/FileReleaser.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace sveltra {
namespace {

// Pipes stand in for old files: their write ends are handed over, and a
// read end sees end-of-file only once its write end is really closed.
struct Pipe {
    int read = -1;
    int write = -1;
    Pipe()
    {
        int ends[2];
        EXPECT_EQ(::pipe2(ends, O_CLOEXEC | O_NONBLOCK), 0);
        read = ends[0];
        write = ends[1];
    }
    bool WriteEndClosed() const
    {
        char byte;
        return ::read(read, &byte, 1) == 0; // not -1 with EAGAIN
    }
};

// Whatever the threads and the queue limit, everything handed over is closed
// by the time the releaser is gone, also what was still queued.
TEST(FileReleaser, ClosesEverythingHandedOverByItsEnd)
{
    for (const auto& [threads, queued] : {std::pair{1, 1}, std::pair{2, 4}, std::pair{3, 2}, std::pair{8, 64}}) {
        std::vector<Pipe> pipes(50);
        {
            FileReleaser releaser(threads, queued);
            std::vector<os::Handle> first, second;
            for (std::size_t i = 0; i < pipes.size(); ++i)
                (i < 20 ? first : second).emplace_back(pipes[i].write);
            second.emplace_back(os::kNoHandle); // owns nothing: skipped
            releaser.Release(std::move(first));
            releaser.Release(std::move(second));
        }
        for (const Pipe& pipe : pipes) {
            EXPECT_TRUE(pipe.WriteEndClosed()) << threads << " threads, " << queued << " queued";
            ::close(pipe.read);
        }
    }
}

} // namespace
} // namespace sveltra
