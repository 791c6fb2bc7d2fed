#pragma once
// The tests' one temporary folder: a fresh folder per test, removed with
// everything in it afterwards, with helpers to fill it. TempDirTest
// (TestSupport.h) is the same folder as a GoogleTest fixture.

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

namespace sveltra::test {

class TempTree {
public:
    TempTree()
    {
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/sveltra-test-XXXXXX";
        if (::mkdtemp(pattern.data()) == nullptr)
            ADD_FAILURE() << "mkdtemp: " << std::strerror(errno);
        else
            root_ = pattern;
    }
    TempTree(const TempTree&) = delete;
    TempTree& operator=(const TempTree&) = delete;
    ~TempTree()
    {
        if (root_.empty()) return;
        // Give write bits back so that read-only files and folders can be removed.
        std::error_code ignored;
        namespace fs = std::filesystem;
        for (const auto& entry : fs::recursive_directory_iterator(root_, ignored)) {
            if (entry.is_symlink(ignored)) continue;
            if (entry.is_directory(ignored)) fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add, ignored);
            else if (entry.is_regular_file(ignored))
                fs::permissions(entry.path(), fs::perms::owner_write, fs::perm_options::add, ignored);
        }
        fs::remove_all(root_, ignored);
    }

    const std::string& root() const { return root_; }
    std::string path(std::string_view relative) const { return root_ + "/" + std::string(relative); }

    void write(std::string_view relative, std::string_view bytes, mode_t mode = 0644) const
    {
        const std::string p = path(relative);
        std::ofstream(p, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        ASSERT_EQ(::chmod(p.c_str(), mode), 0) << p;
    }
    std::string read(std::string_view relative) const { return ReadFile(path(relative)); }
    static std::string ReadFile(const std::string& fullPath)
    {
        std::ifstream in(fullPath, std::ios::binary);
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

} // namespace sveltra::test
