#include "Run.h"

#include "CommandLine.h"
#include "FolderListing.h"
#include "KeepingRules.h"
#include "OptimizeBatch.h"
#include "OptimizeFile.h"
#include "PlatformErrors.h"
#include "Streams.h"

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
class Runner : private BatchObserver {
public:
    Runner(const Options& options, std::FILE* in, std::FILE* out, std::FILE* err)
        : options_(options), in_(in), out_(out), err_(err),
          batch_([this](std::string_view bytes) { return OptimizeTextKeeping(bytes, options_.flags, options_.keep); },
                 *this, BatchOptimizer::OnFailure::GoOn)
    {
    }

    int Run()
    {
        for (const std::string& path : options_.paths) RunPath(path);
        batch_.Finish();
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
        if (path == "-") {
            // Reports keep the order of the paths.
            batch_.Finish();
            return RunStandardStreams();
        }
        struct stat info {};
        if (::stat(path.c_str(), &info) != 0) {
            batch_.Finish();
            return Fail(path + ": " + std::strerror(errno));
        }
        if (S_ISDIR(info.st_mode)) return RunFolder(path);
        batch_.OptimizeNamed(path);
    }

    void RunFolder(const std::string& folder)
    {
        std::vector<ListedFile> files;
        try {
            files = ListMatchingFiles(folder, options_.mask);
        } catch (const EInOutError& e) {
            // The system's message alone does not say which folder.
            batch_.Finish();
            return Fail(folder + ": " + e.what());
        }
        for (const ListedFile& file : files) batch_.OptimizeListed(folder, file.path);
    }

    void RunStandardStreams()
    {
        std::string input;
        try {
            input = ReadStream(in_);
        } catch (const std::exception& e) {
            return Fail("-", e);
        }
        std::string output;
        try {
            output = OptimizeTextKeeping(input, options_.flags, options_.keep);
        } catch (const std::exception& e) {
            return Fail("-", e);
        }
        if (!WriteStream(out_, output)) return Fail("-", EWriteError());
        Saved("-", input.size(), output.size());
    }

    // A message that names its file already stands alone; others get the
    // path in front.
    static std::string Describe(const std::string& path, const std::exception& e)
    {
        if (dynamic_cast<const std::bad_alloc*>(&e) != nullptr) return path + ": " + std::strerror(ENOMEM);
        if (dynamic_cast<const EFOpenError*>(&e) != nullptr || dynamic_cast<const EFCreateError*>(&e) != nullptr ||
            dynamic_cast<const EFChangedError*>(&e) != nullptr)
            return e.what();
        return path + ": " + e.what();
    }

    void Fail(const std::string& path, const std::exception& e) { Fail(Describe(path, e)); }

    void Fail(const std::string& message)
    {
        ++failures_;
        Write(err_, ErrorLine(message));
    }

    void Saved(const std::string& path, std::uint64_t before, std::uint64_t after) override
    {
        ++done_;
        totalBefore_ += before;
        totalAfter_ += after;
        if (options_.verbose)
            std::fprintf(err_, "%s: %" PRIu64 " -> %" PRIu64 " bytes\n", path.c_str(), before, after);
    }

    void PassedOver(const std::string& path) override
    {
        if (options_.verbose) std::fprintf(err_, "%s: symbolic link, passed over\n", path.c_str());
    }

    void Vanished(const std::string& path) override { Fail(EFOpenError(path).what()); }

    void Failed(const std::string& path, std::exception_ptr error) override
    {
        try {
            std::rethrow_exception(error);
        } catch (const std::exception& e) {
            Fail(path, e);
        }
    }

    const Options& options_;
    std::FILE* in_;
    std::FILE* out_;
    std::FILE* err_;
    BatchOptimizer batch_;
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
