#include "Run.h"

#include "CommandLine.h"
#include "FolderListing.h"
#include "LineList.h"
#include "OptimizeFile.h"
#include "PlatformErrors.h"

#include <cerrno>
#include <cinttypes>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <exception>
#include <new>

#include <sys/stat.h>

namespace sveltra::cli {
namespace {

void Write(std::FILE* stream, std::string_view text)
{
    std::fwrite(text.data(), 1, text.size(), stream);
}

// Failures of one file are reported and the run goes on; only the exit
// status remembers them.
class Runner {
public:
    Runner(const Options& options, std::FILE* in, std::FILE* out, std::FILE* err)
        : options_(options), in_(in), out_(out), err_(err)
    {
    }

    int Run()
    {
        for (const std::string& path : options_.paths) RunPath(path);
        if (options_.verbose) {
            std::fprintf(err_, "total: %" PRIu64 " file%s, %" PRIu64 " -> %" PRIu64 " bytes", done_,
                         done_ == 1 ? "" : "s", totalBefore_, totalAfter_);
            if (failures_ > 0) std::fprintf(err_, ", %" PRIu64 " failed", failures_);
            std::fputc('\n', err_);
        }
        return failures_ > 0 ? 1 : 0;
    }

private:
    void RunPath(const std::string& path)
    {
        if (path == "-") return RunStandardStreams();
        struct stat info {};
        if (::stat(path.c_str(), &info) != 0) return Fail(path + ": " + std::strerror(errno));
        if (S_ISDIR(info.st_mode)) return RunFolder(path);
        RunFile(path, static_cast<std::uint64_t>(info.st_size));
    }

    void RunFolder(const std::string& folder)
    {
        std::vector<std::string> names;
        try {
            names = ListMatchingFiles(folder, options_.mask);
        } catch (const EInOutError& e) {
            // The system's message alone does not say which folder.
            return Fail(folder + ": " + e.what());
        }
        for (const std::string& name : names) {
            const std::string path = FullPathInFolder(folder, name);
            struct stat info {};
            // A file gone since the listing fails in OptimizeFile with its own text.
            const std::uint64_t size = ::stat(path.c_str(), &info) == 0 ? static_cast<std::uint64_t>(info.st_size) : 0;
            RunFile(path, size);
        }
    }

    void RunFile(const std::string& path, std::uint64_t sizeBefore)
    {
        try {
            OptimizeFile(workList_, path, options_.flags);
        } catch (const std::exception& e) {
            return Fail(Describe(e));
        }
        // The saved bytes are the list's joined text; no second look at the file.
        Done(path, sizeBefore, workList_.TextSize());
    }

    void RunStandardStreams()
    {
        std::string input;
        char buffer[1 << 16];
        std::size_t got = 0;
        while ((got = std::fread(buffer, 1, sizeof buffer, in_)) > 0) input.append(buffer, got);
        if (std::ferror(in_)) return Fail(EReadError().what());

        std::string output;
        try {
            output = OptimizeText(input, options_.flags);
        } catch (const std::exception& e) {
            return Fail(Describe(e));
        }
        Write(out_, output);
        if (std::fflush(out_) != 0 || std::ferror(out_)) return Fail(EWriteError().what());
        Done("-", input.size(), output.size());
    }

    static std::string Describe(const std::exception& e)
    {
        if (dynamic_cast<const std::bad_alloc*>(&e) != nullptr) return std::strerror(ENOMEM);
        return e.what();
    }

    void Fail(const std::string& message)
    {
        ++failures_;
        Write(err_, ErrorLine(message));
    }

    void Done(const std::string& path, std::uint64_t before, std::uint64_t after)
    {
        ++done_;
        totalBefore_ += before;
        totalAfter_ += after;
        if (options_.verbose)
            std::fprintf(err_, "%s: %" PRIu64 " -> %" PRIu64 " bytes\n", path.c_str(), before, after);
    }

    const Options& options_;
    std::FILE* in_;
    std::FILE* out_;
    std::FILE* err_;
    LineList workList_; // one list for the whole run, as the window keeps one
    std::uint64_t done_ = 0, failures_ = 0, totalBefore_ = 0, totalAfter_ = 0;
};

} // namespace

std::string ErrorLine(std::string_view message)
{
    std::string line = "sveltra-cli: ";
    line += message;
    if (!message.empty() && static_cast<unsigned char>(message.back()) > static_cast<unsigned char>('.'))
        line += '.';
    line += '\n';
    return line;
}

int RunCli(const std::vector<std::string>& args, std::FILE* in, std::FILE* out, std::FILE* err)
{
    const ParsedCommandLine parsed = ParseCommandLine(args);
    switch (parsed.request) {
    case Request::Help: Write(out, HelpText()); return 0;
    case Request::Version: Write(out, VersionText()); return 0;
    case Request::UsageError:
        Write(err, ErrorLine(parsed.error));
        Write(err, UsageText());
        return 2;
    case Request::Run: break;
    }
    return Runner(parsed.options, in, out, err).Run();
}

} // namespace sveltra::cli
