// --output: each file is read and optimized, and its result written below
// the output folder at the place that mirrors the input; no input is written.

#include "files/EntryOpening.h"
#include "cli/FileAction.h"
#include "optimizer/AheadOptimizer.h"
#include "files/FolderListing.h"
#include "files/OutputBatch.h"
#include "files/OrderedReport.h"
#include "files/OutputFolders.h"
#include "files/PlatformErrors.h"
#include "cli/ShownPath.h"
#include "files/SystemFiles.h"

#include <deque>
#include <exception>
#include <map>
#include <stdexcept>
#include <utility>

namespace sveltra::cli {
namespace {

// True when `relative` stays below the folder it is relative to.
bool StaysBelow(const std::string& relative)
{
    if (relative.empty() || relative.starts_with('/')) return false;
    for (std::size_t start = 0; start <= relative.size();) {
        std::size_t slash = relative.find('/', start);
        if (slash == std::string::npos) slash = relative.size();
        const std::string_view part = std::string_view(relative).substr(start, slash - start);
        if (part == "..") return false;
        start = slash + 1;
    }
    return true;
}

class OutputAction : public FileAction, private OutputBatch::Listener {
public:
    OutputAction(PageOptimizer optimize, RunReport& report, const std::string& outputRoot)
        : ahead_(std::move(optimize), AheadOptimizer::HelpersForCores()), report_(report), folders_(outputRoot),
          batch_(*this)
    {
    }

    void Named(const std::string& path, const std::string& outRelative) override
    {
        try {
            PinnedFile file = PinnedFile::OpenNamed(path);
            Write(file, outRelative);
        } catch (...) {
            Tell({Event::Failed, path, 0, 0, std::current_exception()});
        }
    }

    void InFolder(const FolderRef& folder, const std::string& name, const std::string& path,
                  const std::string& outRelative) override
    {
        try {
            std::optional<PinnedFile> file;
            Opened(OpenEntry(folder, name, path, file), path, file, outRelative);
        } catch (...) {
            Tell({Event::Failed, path, 0, 0, std::current_exception()});
        }
    }

    void Finish() override
    {
        WriteOptimized();
        batch_.Commit();
        TellReady();
    }

private:
    // How a file ended, kept until every file before it has ended too.
    struct Event {
        enum Kind { Saved, Link, Vanished, Failed } kind;
        std::string path;
        std::uint64_t before = 0, after = 0;
        std::exception_ptr error;
    };

    void Opened(EntryState state, const std::string& path, std::optional<PinnedFile>& file,
                const std::string& outRelative)
    {
        switch (state) {
        case EntryState::Link: return Tell({Event::Link, path, 0, 0, nullptr});
        case EntryState::Vanished: return Tell({Event::Vanished, path, 0, 0, nullptr});
        case EntryState::Opened: return Write(*file, outRelative);
        }
    }

    void Write(PinnedFile& file, const std::string& outRelative)
    {
        const std::string outPath = FullPathInFolder(folders_.Root(), outRelative);
        if (!StaysBelow(outRelative))
            throw std::runtime_error("lies outside the folder read, so it has no place below " +
                                     ShownPath(folders_.Root()));
        const OutputBatch::Source source = file.Loaded().id;
        // Two inputs must not end in one output file: names are compared as
        // the file system compares them, so "a.htm" and "A.HTM" clash on Windows.
        const auto [claimed, fresh] = claimed_.try_emplace(os::NameKey(outRelative), source);
        if (!fresh && claimed->second != source)
            throw std::runtime_error(ShownPath(outPath) + " already holds the result of another input");

        const std::size_t slash = outRelative.rfind('/');
        FolderRef folder;
        try {
            folder = folders_.Folder(slash == std::string::npos ? std::string() : outRelative.substr(0, slash));
        } catch (const EInOutError& e) {
            throw std::runtime_error(ShownPath(outPath) + ": " + e.what());
        }
        std::vector<FolderRef> grown = folders_.TakeGrownFolders();
        if (!grown.empty()) WriteOptimized();  // the files before it go with the groups they would have joined
        for (FolderRef& folder : grown) batch_.FlushWithGroup(std::move(folder));

        // Optimized on a helper while the next files are read; written in
        // the order given.
        ahead_.Give(file.Read(), file.Path());
        file.CloseRead();
        given_.push_back(Given{file.Path(), std::move(folder), outRelative.substr(slash + 1), outPath,
                               file.Loaded().permissions, source});
        while (ahead_.Full()) WriteFirst();
    }

    // Every file given to the helpers, written.
    void WriteOptimized()
    {
        while (ahead_.Waiting() > 0) WriteFirst();
    }

    void WriteFirst()
    {
        Given given = std::move(given_.front());
        given_.pop_front();
        Optimized result;
        try {
            result = ahead_.Take();
        } catch (...) {
            events_.Add(Event{Event::Failed, given.path, 0, 0, std::current_exception()});
            return TellReady();
        }
        events_.Wait(Event{Event::Saved, given.path, result.before, result.bytes.size(), nullptr});
        try {
            batch_.Write(given.folder, given.name, given.outPath, result.bytes, given.permissions, given.source);
        } catch (...) {
            // Not pending in the batch: it fails in its turn.
            events_.SettleLast([&](std::optional<Event>& event) {
                event = Event{Event::Failed, given.path, 0, 0, std::current_exception()};
            });
            TellReady();
        }
    }

    void Tell(Event event)
    {
        WriteOptimized();  // the files given before it are told before it
        events_.Add(std::move(event));
        TellReady();
    }

    // The batch tells its files in order, and they are the waiting events in order.
    void Written(const std::string&, std::uint64_t) override { Settle([](Event&) {}); }
    void Failed(const std::string& outPath, std::exception_ptr error) override
    {
        Settle([&](Event& event) {
            event.kind = Event::Failed;
            try {
                std::rethrow_exception(error);
            } catch (const EPlatformError&) {
                event.error = error; // names the output file already
            } catch (const std::exception& e) {
                event.error = std::make_exception_ptr(std::runtime_error(ShownPath(outPath) + ": " + e.what()));
            }
        });
    }

    template <typename Change>
    void Settle(Change change)
    {
        if (!events_.SettleFirst([&](std::optional<Event>& event) { change(*event); }))
            throw std::logic_error("output batch told of a file it was not given");
    }

    void TellReady()
    {
        events_.TellReady([this](const Event& event) {
            switch (event.kind) {
            case Event::Saved: report_.Saved(event.path, event.before, event.after); break;
            case Event::Link: report_.PassedOver(event.path); break;
            case Event::Vanished: report_.Vanished(event.path); break;
            case Event::Failed: report_.Failed(event.path, event.error); break;
            }
        });
    }

    // A file read and handed to the helpers, waiting for its result.
    struct Given {
        std::string path;
        FolderRef folder;
        std::string name, outPath;
        std::uint32_t permissions = 0;
        OutputBatch::Source source;
    };

    AheadOptimizer ahead_;
    std::deque<Given> given_;
    RunReport& report_;
    OutputFolders folders_;
    OutputBatch batch_;
    OrderedReport<Event> events_;
    std::map<std::string, OutputBatch::Source> claimed_; // by os::NameKey
};

} // namespace

std::unique_ptr<FileAction> MakeOutputAction(PageOptimizer optimize, RunReport& report, const std::string& outputRoot)
{
    return std::make_unique<OutputAction>(std::move(optimize), report, outputRoot);
}

} // namespace sveltra::cli
