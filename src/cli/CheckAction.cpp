// --check: every file is read and optimized, and nothing is written.

#include "files/EntryOpening.h"
#include "cli/FileAction.h"
#include "optimizer/AheadOptimizer.h"

#include <deque>
#include <exception>
#include <utility>

namespace sveltra::cli {
namespace {

// Reads each file at once and hands its text to AheadOptimizer, then reports results in the order
// the files arrived; paths_ holds, oldest first, the path of every result not yet taken.
class CheckAction : public FileAction {
public:
    CheckAction(PageOptimizer optimize, RunReport& report)
        : ahead_(std::move(optimize), AheadOptimizer::HelpersForCores()), report_(report)
    {
    }

    // A file named directly: any error while opening or reading it is reported for that path,
    // after every file given earlier has been told.
    void Named(const std::string& path, const std::string&) override
    {
        try {
            PinnedFile file = PinnedFile::OpenNamed(path);
            Check(file);
        } catch (...) {
            Failed(path, std::current_exception());
        }
    }

    // A file met while walking a folder; OpenEntry may find a link or a vanished entry instead of
    // an opened file.
    void InFolder(const FolderRef& folder, const std::string& name, const std::string& path,
                  const std::string&) override
    {
        try {
            std::optional<PinnedFile> file;
            Opened(OpenEntry(folder, name, path, file), path, file);
        } catch (...) {
            Failed(path, std::current_exception());
        }
    }

    // Takes every pending result, so all files given so far are reported before anything that
    // follows.
    void Finish() override
    {
        while (ahead_.Waiting() > 0) TellFirst();
    }

private:
    void Opened(EntryState state, const std::string& path, std::optional<PinnedFile>& file)
    {
        switch (state) {
        // Pending results are flushed first, so the report for a link or a vanished entry keeps
        // the order in which files were given.
        case EntryState::Link: Finish(); return report_.PassedOver(path);
        case EntryState::Vanished: Finish(); return report_.Vanished(path);
        case EntryState::Opened: return Check(*file);
        }
    }

    // Optimized on a helper while the next files are read; told in the
    // order given.
    void Check(PinnedFile& file)
    {
        // The read side is closed once the text is handed over; while the queue is full, the
        // oldest results are taken until there is room.
        ahead_.Give(file.Read(), file.Path());
        file.CloseRead();
        paths_.push_back(file.Path());
        while (ahead_.Full()) TellFirst();
    }

    void TellFirst()
    {
        // paths_ is filled in the same order as Give, so its front names the result that Take
        // returns next.
        const std::string path = std::move(paths_.front());
        paths_.pop_front();
        try {
            // An error raised by the optimization surfaces here and is reported for this path
            // alone; the rest of the queue stays.
            const Optimized result = ahead_.Take();
            report_.Checked(path, result.before, result.bytes.size(), result.changed);
        } catch (...) {
            report_.Failed(path, std::current_exception());
        }
    }

    // The files given before it are told before it.
    void Failed(const std::string& path, std::exception_ptr error)
    {
        Finish();
        report_.Failed(path, std::move(error));
    }

    AheadOptimizer ahead_;
    std::deque<std::string> paths_;
    RunReport& report_;
};

} // namespace

std::unique_ptr<FileAction> MakeCheckAction(PageOptimizer optimize, RunReport& report)
{
    return std::make_unique<CheckAction>(std::move(optimize), report);
}

} // namespace sveltra::cli
