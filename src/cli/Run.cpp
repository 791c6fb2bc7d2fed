#include "cli/Run.h"

#include "cli/CommandLine.h"
#include "cli/FileAction.h"
#include "files/FolderBeneath.h"
#include "files/FolderListing.h"
#include "files/FolderTree.h"
#include "optimizer/KeepingInPieces.h"
#include "optimizer/KeepingRules.h"
#include "cli/MaskCheck.h"
#include "optimizer/OptimizeBatch.h"
#include "optimizer/OptimizeFile.h"
#include "optimizer/OptimizeInPieces.h"
#include "optimizer/SettledOptimizer.h"
#include "cli/OutputPlace.h"
#include "files/PlatformErrors.h"
#include "cli/ShownPath.h"
#include "cli/SiteSheets.h"
#include "files/JournalRecovery.h"
#include "cli/Streams.h"
#include "files/SystemFiles.h"

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <exception>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <set>
#include <utility>

namespace sveltra::cli {
namespace {

// Messages, help and lists: a console takes them as characters.
void Write(std::FILE* stream, std::string_view text)
{
    if (!os::WriteToConsole(stream, text)) std::fwrite(text.data(), 1, text.size(), stream);
}

// The name and the place below an output folder of a path's results.
std::string JoinRelative(const std::string& folder, const std::string& name)
{
    return folder.empty() ? name : folder + "/" + name;
}

// The plain rules go piece by piece; kept regions need the whole text in
// memory, but their result too is handed on as it is done.
PieceOptimizer InPiecesFor(const Options& options)
{
    return [flags = options.flags, keep = options.keep, ends = options.lineEnds](PieceInput& file,
                                                                                 const PieceSink& sink) {
        if (keep.Empty())
            OptimizeTextInPieces(file, flags, sink, ends);
        else
            OptimizeTextKeepingInPieces(file, flags, keep, sink, ends);
    };
}

// " (12.34% saved)", " (0.50% more)" or nothing when there were no bytes:
// hundredths of a percent, rounded half up, so small savings still show.
std::string SavingText(std::uint64_t before, std::uint64_t after)
{
    if (before == 0) return {};
    const bool saved = after <= before;
    const std::uint64_t change = saved ? before - after : after - before;
    const auto hundredths = static_cast<std::uint64_t>(static_cast<long double>(change) * 10000 / before + 0.5L);
    std::string fraction = std::to_string(hundredths % 100);
    if (fraction.size() < 2) fraction.insert(0, 1, '0');
    return " (" + std::to_string(hundredths / 100) + "." + fraction + (saved ? "% saved)" : "% more)");
}

std::string LastName(std::string path)
{
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path.substr(path.rfind('/') + 1);
}

// Counts the files a run will meet, for the progress line's total.
class FileCounter : public FolderTreeVisitor {
public:
    void Visit(const FolderRef&, const std::string&, std::vector<ListedFile> files) override { count += files.size(); }
    void Unreadable(const std::string&, const os::IoStatus&) override {}
    std::uint64_t count = 0;
};

// Failures of one file are reported and the run goes on; only the exit
// status remembers them.
class Runner : private RunReport, private FolderTreeVisitor {
public:
    Runner(const Options& options, std::FILE* in, std::FILE* out, std::FILE* err, const RunEnvironment& environment)
        : options_(options), in_(in), out_(out), err_(err),
          progress_(err, !options.quiet && environment.isTerminal(err), environment.clock),
          recovery_([this](const RecoveryNote& note) {
              if (!note.passedOver.empty()) {
                  if (options_.verbose) Say(err_, PassedOverText(ShownPath(note.path), note.passedOver) + "\n");
                  return;
              }
              const std::string text = RecoveryText(ShownPath(note.path), ShownPath(note.copy));
              if (note.copy.empty())
                  Say(err_, text + "\n");
              else if (toldNotRestored_.insert(text).second)
                  Fail(text);
          }),
          sheets_([this](const std::string& note) {
              // Heard on the helpers' threads; said on this one, before the next file's line.
              if (!options_.verbose) return;
              const std::lock_guard lock(sheetNotesMutex_);
              sheetNotes_.push_back(note);
          })
    {
        for (const std::string& path : options_.paths) {
            if (path == "-") continue;
            const os::Result<os::FileInfo> info = os::StatPath(path, os::Follow::Yes);
            if (info && info->IsFolder()) folderPaths_.push_back(path);
        }
        PageOptimizer optimize = [this](std::string_view bytes, const std::string& path) {
            return Optimize(bytes, SheetsOf(path, RootOf(path)).get());
        };
        if (options_.check)
            action_ = MakeCheckAction(std::move(optimize), *this);
        else if (options_.output)
            action_ = MakeOutputAction(std::move(optimize), *this, *options_.output);
        else
            action_ = MakeInPlaceAction(std::move(optimize), InPiecesAllowed() ? InPiecesFor(options_) : PieceOptimizer(),
                                        *this);
    }

    int Run()
    {
        if (progress_.Shown()) progress_.SetTotal(CountFiles());
        for (const std::string& path : options_.paths) RunPath(path);
        action_->Finish();
        SayNotes();
        progress_.Clear();
        // What went to standard output (the --check list) must have arrived.
        if (options_.check && (std::fflush(out_) != 0 || std::ferror(out_))) Fail("standard output", EWriteError());
        if (options_.verbose) {
            std::string total = "total: " + std::to_string(done_) + (done_ == 1 ? " file" : " files");
            if (options_.check) total += ", " + std::to_string(changing_) + " would change";
            total += ", " + std::to_string(totalBefore_) + " -> " + std::to_string(totalAfter_) + " bytes" +
                     SavingText(totalBefore_, totalAfter_);
            if (failures_ > 0) total += ", " + std::to_string(failures_) + " failed";
            Say(err_, total + "\n");
        }
        return failures_ > 0 || changing_ > 0 ? 1 : 0;
    }

private:
    sveltra::Recipe Recipe(const LinkedSheets* sheets) const
    {
        return {options_.flags, options_.keep, options_.lineEnds, options_.savings, sheets};
    }
    // Rounds until one changes nothing; a file large enough to go in pieces
    // gets one round however it comes, so every way in gives the same bytes.
    // The window's rules (nothing kept, no savings) get the window's one pass.
    std::string Optimize(std::string_view bytes, const LinkedSheets* sheets) const
    {
        if (WindowRules() || (InPiecesAllowed() && bytes.size() >= BatchOptimizer::kInPiecesFrom))
            return OptimizeOnce(bytes, Recipe(sheets));
        return OptimizeSettled(bytes, Recipe(sheets));
    }
    bool WindowRules() const { return options_.keep.Empty() && !options_.savings.Any(); }

    // Only the elements kept for their whitespace heed style sheets.
    std::unique_ptr<LinkedSheets> SheetsOf(const std::string& pagePath, const std::string& root)
    {
        if (!options_.keep.Has(KeptKind::Pre)) return nullptr;
        return sheets_.ForPage(pagePath, root);
    }

    // --site-root, else the folder PATH the page was found in, else none.
    std::string RootOf(const std::string& pagePath) const
    {
        if (options_.siteRoot) return *options_.siteRoot;
        std::string root;
        for (const std::string& folder : folderPaths_)
            if (pagePath.starts_with(FullPathInFolder(folder, "")) && folder.size() > root.size()) root = folder;
        return root;
    }

    void SayNotes()
    {
        std::vector<std::string> notes;
        {
            const std::lock_guard lock(sheetNotesMutex_);
            notes.swap(sheetNotes_);
        }
        for (const std::string& note : notes) Say(err_, note + "\n");
    }
    // The savings read the whole page; large files then go whole too.
    bool InPiecesAllowed() const { return !options_.savings.Any(); }

    std::uint64_t CountFiles() const
    {
        FileCounter counter;
        for (const std::string& path : options_.paths) {
            const os::Result<os::FileInfo> info = os::StatPath(path, os::Follow::Yes);
            if (path == "-" || !info || !info->IsFolder()) {
                ++counter.count;
                continue;
            }
            try {
                WalkFolderTree(path, options_.mask, options_.recursive, counter);
            } catch (const EInOutError&) {
                // The run itself reports the folder.
            }
        }
        return counter.count;
    }

    void RunPath(const std::string& path)
    {
        if (path == "-") {
            // Reports keep the order of the paths.
            action_->Finish();
            return RunStandardStreams();
        }
        os::Result<os::FileInfo> info = os::StatPath(path, os::Follow::Yes);
        if (!info && info.kind() == os::ErrorKind::NotFound && MendFolderOf(path))
            info = os::StatPath(path, os::Follow::Yes);
        if (!info) {
            action_->Finish();
            return Fail(ShownPath(path) + ": " + os::ErrorText(info.status()));
        }
        if (info->IsFolder()) return RunFolder(path);
        action_->Named(path, LastName(path));
    }

    void RunFolder(const std::string& folder)
    {
        try {
            WalkFolderTree(folder, options_.mask, options_.recursive, *this);
        } catch (const EInOutError& e) {
            // The system's message alone does not say which folder.
            action_->Finish();
            return Fail(ShownPath(folder) + ": " + e.what());
        }
    }

    void Visit(const FolderRef& folder, const std::string& relative, std::vector<ListedFile> files) override
    {
        // The folders that mask pieces with a folder part found files in,
        // opened beneath this one without following a link.
        std::map<std::string, FolderRef> beneath;
        for (const ListedFile& file : files) {
            const std::string outRelative = JoinRelative(relative, file.path);
            const std::string path = FullPathInFolder(folder->path, file.path);
            if (file.path == file.name) {
                action_->InFolder(folder, file.name, path, outRelative);
                continue;
            }
            const std::string part = file.path.substr(0, file.path.size() - file.name.size() - 1);
            auto found = beneath.find(part);
            if (found == beneath.end()) {
                try {
                    found = beneath.emplace(part, OpenFolderBeneath(folder, part)).first;
                } catch (const EInOutError&) {
                    // Changed since it was listed: a link or nothing there now.
                    action_->Finish();
                    Fail(path, EFOpenError(path));
                    continue;
                }
            }
            action_->InFolder(found->second, file.name, path, outRelative);
        }
    }

    void Unreadable(const std::string& path, const os::IoStatus& error) override
    {
        action_->Finish();
        Fail(ShownPath(path) + ": " + os::ErrorText(error));
    }

    void RunStandardStreams()
    {
        // A large regular file goes through a piece at a time, as in place;
        // the pieces are written as they come.
        if (!options_.check && InPiecesAllowed()) {
            if (const auto file = RegularFileInput(in_, BatchOptimizer::kInPiecesFrom)) {
                std::uint64_t written = 0;
                try {
                    InPiecesFor(options_)(*file, [&](std::string_view piece) {
                        if (!WriteStream(out_, piece)) throw EWriteError();
                        written += piece.size();
                    });
                } catch (const std::exception& e) {
                    return Fail("-", e);
                }
                return Saved("-", file->Size(), written);
            }
        }
        std::string input;
        try {
            input = ReadStream(in_);
        } catch (const std::exception& e) {
            return Fail("-", e);
        }
        // Standard input stands nowhere, unless the options say where.
        std::unique_ptr<LinkedSheets> sheets;
        if (options_.siteRoot && options_.stdinName) sheets = SheetsOf(*options_.stdinName, *options_.siteRoot);
        std::string output;
        try {
            output = Optimize(input, sheets.get());
            SayNotes();
        } catch (const std::exception& e) {
            return Fail("-", e);
        }
        if (options_.check) return Checked("-", input.size(), output.size(), output != input);
        if (!WriteStream(out_, output)) return Fail("-", EWriteError());
        Saved("-", input.size(), output.size());
    }

    // A message that names its file already stands alone, with the system's
    // reason when it has one; others get the path in front.
    static std::string Describe(const std::string& path, const std::exception& e)
    {
        if (dynamic_cast<const std::bad_alloc*>(&e) != nullptr) return ShownPath(path) + ": " + std::strerror(ENOMEM);
        if (const auto* left = dynamic_cast<const EFNotRestoredError*>(&e))
            return RecoveryText(ShownPath(left->path()), ShownPath(left->copy()));
        if (const auto* left = dynamic_cast<const EJournalLeftError*>(&e))
            return JournalLeftText(ShownPath(left->path()), ShownPath(left->journal()), left->reason());
        if (const auto* file = dynamic_cast<const EFileError*>(&e)) {
            std::string message = file->text() + " " + ShownPath(file->path());
            if (!file->reason().ok()) message += ": " + os::ErrorText(file->reason());
            return message;
        }
        return ShownPath(path) + ": " + e.what();
    }

    void Fail(const std::string& path, const std::exception& e) { Fail(Describe(path, e)); }

    void Fail(const std::string& message)
    {
        SayNotes();
        ++failures_;
        Say(err_, ErrorLine(message));
        progress_.FileDone(0);
    }

    // Text for a stream the progress line may be on.
    void Say(std::FILE* stream, std::string_view text)
    {
        if (stream == err_) progress_.Clear();
        Write(stream, text);
    }

    void Saved(const std::string& path, std::uint64_t before, std::uint64_t after) override
    {
        SayNotes();
        ++done_;
        totalBefore_ += before;
        totalAfter_ += after;
        if (options_.verbose)
            Say(err_, ShownPath(path) + ": " + std::to_string(before) + " -> " + std::to_string(after) + " bytes\n");
        progress_.FileDone(before);
    }

    void Checked(const std::string& path, std::uint64_t before, std::uint64_t after, bool changes) override
    {
        SayNotes();
        ++done_;
        totalBefore_ += before;
        totalAfter_ += after;
        if (changes) {
            ++changing_;
            std::string line = ShownPath(path);
            if (options_.verbose) {
                line += after <= before ? ": would save " + std::to_string(before - after) + " bytes"
                                        : ": would grow by " + std::to_string(after - before) + " bytes";
                line += " (" + std::to_string(before) + " -> " + std::to_string(after) + ")";
            }
            Say(out_, line + "\n");
        }
        progress_.FileDone(before);
    }

    void PassedOver(const std::string& path) override
    {
        if (options_.verbose) Say(err_, ShownPath(path) + ": symbolic link, passed over\n");
        progress_.FileDone(0);
    }

    void Vanished(const std::string& path) override { Fail(path, EFOpenError(path)); }

    void Failed(const std::string& path, std::exception_ptr error) override
    {
        try {
            std::rethrow_exception(error);
        } catch (const EFNotRestoredError& e) {
            // Told once already when its journal was found.
            if (toldNotRestored_.contains(Describe(path, e))) {
                ++failures_;
                progress_.FileDone(0);
            } else {
                Fail(path, e);
            }
        } catch (const std::exception& e) {
            Fail(path, e);
        }
    }

    const Options& options_;
    std::FILE* in_;
    std::FILE* out_;
    std::FILE* err_;
    ProgressLine progress_;
    // Files an interrupted rewrite left are put back as the run meets them.
    RecoveryRound recovery_;
    std::set<std::string> toldNotRestored_;
    SiteSheets sheets_;
    std::mutex sheetNotesMutex_;
    std::vector<std::string> sheetNotes_;
    std::vector<std::string> folderPaths_;  // the folder PATHs, each the site root of its pages
    std::unique_ptr<FileAction> action_;
    std::uint64_t done_ = 0, failures_ = 0, changing_ = 0, totalBefore_ = 0, totalAfter_ = 0;
};

} // namespace

std::string ErrorLine(std::string_view message)
{
    return "sveltra-cli: " + std::string(message) + '\n';
}

RunEnvironment SystemEnvironment()
{
    return {[](std::FILE* stream) { return os::IsTerminal(stream); }, SteadyClock()};
}

int RunCli(const std::vector<std::string>& args, std::FILE* in, std::FILE* out, std::FILE* err)
{
    return RunCli(args, in, out, err, SystemEnvironment());
}

int RunCli(const std::vector<std::string>& args, std::FILE* in, std::FILE* out, std::FILE* err,
           const RunEnvironment& environment)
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
    Options options = parsed.options;
    // "C:" alone means that drive's current folder to every Windows program;
    // made whole here, it means the same to every part of the run.
    for (std::string& path : options.paths)
        if (path != "-") path = os::PathAsGiven(path);
    if (options.output) options.output = os::PathAsGiven(*options.output);
    if (const auto problem = MaskProblem(options.mask, options.paths, options.recursive)) {
        Write(err, ErrorLine(*problem));
        Write(err, UsageText());
        return 2;
    }
    if (options.output && !options.check) {
        if (const auto problem = OutputPlaceProblem(*options.output, options.paths)) {
            Write(err, ErrorLine(*problem));
            Write(err, UsageText());
            return 2;
        }
    }
    return Runner(options, in, out, err, environment).Run();
}

} // namespace sveltra::cli
