#pragma once
// What a run does with each file it reads: optimize it in place, only check
// whether it would change (--check), or write its result below another
// folder (--output). The run hands every file to one of these, in order.

#include "optimizer/OptimizeBatch.h"
#include "files/PinnedFile.h"

#include <cstdint>
#include <memory>
#include <string>

namespace sveltra::cli {

// Hears how each file ended, in the order the files were given.
class RunReport : public BatchObserver {
public:
    // --check: the file was read and optimized; `changes` when the result
    // differs from its bytes.
    virtual void Checked(const std::string& path, std::uint64_t before, std::uint64_t after, bool changes) = 0;
};

class FileAction {
public:
    virtual ~FileAction() = default;
    // A file the user named: links are followed. `outRelative` is where its
    // result goes below an output folder ("a.htm", "sub/a.htm").
    virtual void Named(const std::string& path, const std::string& outRelative) = 0;
    // `name` in a folder the run holds open: links are passed over.
    virtual void InFolder(const FolderRef& folder, const std::string& name, const std::string& path,
                          const std::string& outRelative) = 0;
    // Every file given so far is finished and told of.
    virtual void Finish() = 0;
};

std::unique_ptr<FileAction> MakeInPlaceAction(PageOptimizer optimize, PieceOptimizer inPieces, RunReport& report);
std::unique_ptr<FileAction> MakeCheckAction(PageOptimizer optimize, RunReport& report);
std::unique_ptr<FileAction> MakeOutputAction(PageOptimizer optimize, RunReport& report, const std::string& outputRoot);

} // namespace sveltra::cli
