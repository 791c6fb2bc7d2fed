// --check: every file is read and optimized, and nothing is written.

#include "files/EntryOpening.h"
#include "cli/FileAction.h"

#include <exception>
#include <utility>

namespace sveltra::cli {
namespace {

class CheckAction : public FileAction {
public:
    CheckAction(TextOptimizer optimize, RunReport& report) : optimize_(std::move(optimize)), report_(report) {}

    void Named(const std::string& path, const std::string&) override
    {
        try {
            PinnedFile file = PinnedFile::OpenNamed(path);
            Check(file);
        } catch (...) {
            report_.Failed(path, std::current_exception());
        }
    }

    void InFolder(const FolderRef& folder, const std::string& name, const std::string& path,
                  const std::string&) override
    {
        try {
            std::optional<PinnedFile> file;
            Opened(OpenEntry(folder, name, path, file), path, file);
        } catch (...) {
            report_.Failed(path, std::current_exception());
        }
    }

    void Finish() override {}

private:
    void Opened(EntryState state, const std::string& path, std::optional<PinnedFile>& file)
    {
        switch (state) {
        case EntryState::Link: return report_.PassedOver(path);
        case EntryState::Vanished: return report_.Vanished(path);
        case EntryState::Opened: return Check(*file);
        }
    }

    void Check(PinnedFile& file)
    {
        const std::string bytes = file.Read();
        file.CloseRead();
        const std::string result = optimize_(bytes);
        report_.Checked(file.Path(), bytes.size(), result.size(), result != bytes);
    }

    TextOptimizer optimize_;
    RunReport& report_;
};

} // namespace

std::unique_ptr<FileAction> MakeCheckAction(TextOptimizer optimize, RunReport& report)
{
    return std::make_unique<CheckAction>(std::move(optimize), report);
}

} // namespace sveltra::cli
