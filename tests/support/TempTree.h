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

#ifdef _WIN32
#include <random>
#endif

namespace sveltra::test {

// A UTF-8 path as the standard library takes it everywhere (on Windows a
// plain string would be read in the ANSI code page).
inline std::filesystem::path FsPath(std::string_view utf8)
{
#ifdef _WIN32
    // A whole path behind "\\?\", so that tests may go past MAX_PATH.
    if (utf8.size() > 2 && utf8[1] == ':' && (utf8[2] == '/' || utf8[2] == '\\')) {
        std::u8string path = u8"\\\\?\\";
        for (const char c : utf8) path += static_cast<char8_t>(c == '/' ? '\\' : c);
        return std::filesystem::path(path);
    }
#endif
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}
inline std::string Utf8Of(const std::filesystem::path& path)
{
    const std::u8string text = path.generic_u8string();
    return std::string(text.begin(), text.end());
}

class TempTree {
public:
    TempTree()
    {
#ifdef _WIN32
        std::error_code error;
        const std::filesystem::path base = std::filesystem::temp_directory_path(error);
        std::mt19937 rng(std::random_device{}());
        for (int attempt = 0; attempt < 100 && root_.empty(); ++attempt) {
            const std::filesystem::path candidate = base / ("sveltra-test-" + std::to_string(rng()));
            if (std::filesystem::create_directory(candidate, error)) root_ = Utf8Of(candidate);
        }
        if (root_.empty()) ADD_FAILURE() << "no temporary folder: " << error.message();
#else
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/sveltra-test-XXXXXX";
        if (::mkdtemp(pattern.data()) == nullptr)
            ADD_FAILURE() << "mkdtemp: " << std::strerror(errno);
        else
            root_ = pattern;
#endif
    }
    TempTree(const TempTree&) = delete;
    TempTree& operator=(const TempTree&) = delete;
    ~TempTree()
    {
        if (root_.empty()) return;
        // Give write bits back so that read-only files and folders can be removed.
        std::error_code ignored;
        namespace fs = std::filesystem;
        fs::recursive_directory_iterator it(FsPath(root_), ignored), end;
        for (; it != end; it.increment(ignored)) {
            const fs::directory_entry& entry = *it;
            if (entry.is_symlink(ignored)) continue;
            if (entry.is_directory(ignored)) fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add, ignored);
            else if (entry.is_regular_file(ignored))
                fs::permissions(entry.path(), fs::perms::owner_write, fs::perm_options::add, ignored);
        }
        fs::remove_all(FsPath(root_), ignored);
    }

    const std::string& root() const { return root_; }
    std::string path(std::string_view relative) const { return root_ + "/" + std::string(relative); }

    void write(std::string_view relative, std::string_view bytes, mode_t mode = 0644) const
    {
        const std::string p = path(relative);
        std::ofstream(FsPath(p), std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
#ifdef _WIN32
        // The read-only attribute is all of the mode Windows has.
        std::error_code error;
        std::filesystem::permissions(FsPath(p), std::filesystem::perms::owner_write,
                                     (mode & 0222) ? std::filesystem::perm_options::add
                                                   : std::filesystem::perm_options::remove,
                                     error);
        ASSERT_FALSE(error) << p;
#else
        ASSERT_EQ(::chmod(p.c_str(), mode), 0) << p;
#endif
    }
    std::string read(std::string_view relative) const { return ReadFile(path(relative)); }
    static std::string ReadFile(const std::string& fullPath)
    {
        std::ifstream in(FsPath(fullPath), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    void folder(std::string_view relative) const
    {
        std::error_code error;
        ASSERT_TRUE(std::filesystem::create_directory(FsPath(path(relative)), error)) << relative;
    }
#ifndef _WIN32
    void fifo(std::string_view relative) const
    {
        ASSERT_EQ(::mkfifo(path(relative).c_str(), 0644), 0) << relative;
    }
    void symlink(std::string_view target, std::string_view relative) const
    {
        ASSERT_EQ(::symlink(std::string(target).c_str(), path(relative).c_str()), 0) << relative;
    }
#endif

private:
    std::string root_;
};

} // namespace sveltra::test
