/*
 * Makes a new folder under TMPDIR, or /tmp when TMPDIR is unset or empty, and removes it with all
 * its contents when the object is destroyed. Every helper takes a path relative to that folder and
 * joins it with "/". Copying is deleted, so only one object owns and removes the folder. The
 * helpers report failures through gtest assertions, which return from the helper only, so the test
 * keeps running.
 */
#pragma once
// A fresh folder per test, removed afterwards, with helpers to fill it.

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

#include <sys/stat.h>
#include <sys/types.h>

namespace sveltra::testing {

class TempTree {
public:
    TempTree()
    {
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/sveltra-XXXXXX";
        // mkdtemp replaces the six X's in place through pattern.data(). If it fails, the test goes
        // on with root_ still holding the unchanged pattern.
        if (::mkdtemp(pattern.data()) == nullptr)
            ADD_FAILURE() << "mkdtemp: " << std::strerror(errno);
        root_ = pattern;
    }
    TempTree(const TempTree&) = delete;
    TempTree& operator=(const TempTree&) = delete;
    ~TempTree()
    {
        std::error_code ignored;
        // The error_code overload keeps the destructor from throwing when removal fails.
        std::filesystem::remove_all(root_, ignored);
    }

    const std::string& root() const { return root_; }
    std::string path(std::string_view relative) const { return root_ + "/" + std::string(relative); }

    void write(std::string_view relative, std::string_view bytes, mode_t mode = 0644) const
    {
        const std::string p = path(relative);
        std::ofstream(p, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        // chmod runs after the write, so the file gets exactly `mode` and the umask does not
        // change it.
        ASSERT_EQ(::chmod(p.c_str(), mode), 0) << p;
    }
    std::string read(std::string_view relative) const { return ReadFile(path(relative)); }
    static std::string ReadFile(const std::string& fullPath)
    {
        std::ifstream in(fullPath, std::ios::binary);
        // A missing or unreadable file reads as an empty string, not as an error.
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    void folder(std::string_view relative) const
    {
        ASSERT_EQ(::mkdir(path(relative).c_str(), 0755), 0) << relative;
    }
    void fifo(std::string_view relative) const
    {
        ASSERT_EQ(::mkfifo(path(relative).c_str(), 0644), 0) << relative;
    }
    void symlink(std::string_view target, std::string_view relative) const
    {
        ASSERT_EQ(::symlink(std::string(target).c_str(), path(relative).c_str()), 0) << relative;
    }

private:
    std::string root_;
};

} // namespace sveltra::testing
