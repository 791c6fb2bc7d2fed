// Files optimized in place through the batch of a folder run.

#include "cli/FileAction.h"
#include "optimizer/AheadOptimizer.h"

#include <utility>

namespace sveltra::cli {
namespace {

class InPlaceAction : public FileAction {
public:
    // The batch gets OnFailure::GoOn and the helper count AheadOptimizer::HelpersForCores returns,
    // and it takes both the page and the piece optimizer.
    InPlaceAction(PageOptimizer optimize, PieceOptimizer inPieces, RunReport& report)
        : batch_(std::move(optimize), std::move(inPieces), report, BatchOptimizer::OnFailure::GoOn,
                 AheadOptimizer::HelpersForCores())
    {
    }
    // The output-relative place is ignored in both calls, because each result goes back over the
    // file it was read from.
    void Named(const std::string& path, const std::string&) override { batch_.OptimizeNamed(path); }
    void InFolder(const FolderRef& folder, const std::string& name, const std::string& path,
                  const std::string&) override
    {
        batch_.OptimizeInFolder(folder, name, path);
    }
    // Hands the end of the run to the batch, which by FileAction's contract has every file given
    // so far finished and told of.
    void Finish() override { batch_.Finish(); }

private:
    BatchOptimizer batch_;
};

} // namespace

std::unique_ptr<FileAction> MakeInPlaceAction(PageOptimizer optimize, PieceOptimizer inPieces, RunReport& report)
{
    return std::make_unique<InPlaceAction>(std::move(optimize), std::move(inPieces), report);
}

} // namespace sveltra::cli
