#include "window/MainWindow.h"

#include "files/SystemFiles.h"
#include "optimizer/OptimizeBatch.h"
#include "optimizer/OptimizeFile.h"
#include "optimizer/OptimizeInPieces.h"
#include "window/RecoveryNotesBox.h"

#include <cstdint>
#include <exception>
#include <string>
#include <utility>

namespace sveltra {

namespace {

constexpr char32_t kEscape = 27;

// Runs a batch for "optimize all": the first failure ends it, and its error is
// the one the error box shows.
class StopAtFirstError : public BatchObserver {
public:
    void Saved(const std::string&, std::uint64_t, std::uint64_t) override {}
    void PassedOver(const std::string&) override {}
    // Gone since the list was read: passed over, as the single command would.
    void Vanished(const std::string&) override {}
    void Failed(const std::string&, std::exception_ptr error) override { error_ = std::move(error); }
    void RethrowError() const
    {
        if (error_)
            std::rethrow_exception(error_);
    }

private:
    std::exception_ptr error_;
};

// While "optimize all" runs: the batch flag set and the window busy. However
// the batch ends, the window is usable again afterwards, a later single-file
// command reports a missing selection again, and the list is read anew, as
// files may have been replaced or removed.
class BatchRun {
public:
    BatchRun(MainWindowView& view, int& tag) : view_(view), tag_(tag)
    {
        tag_ = 1;
        view_.SetBusy(true);
    }
    BatchRun(const BatchRun&) = delete;
    BatchRun& operator=(const BatchRun&) = delete;

    // The batch went through: a list that cannot be read again is the
    // command's error.
    void Finish()
    {
        finished_ = true;
        Restore();
        view_.ReadFileList();
    }

    // The batch stopped with an error, which is the one the error box shows;
    // a folder that cannot be read now shows up at its next read.
    ~BatchRun()
    {
        if (finished_)
            return;
        Restore();
        try {
            view_.ReadFileList();
        } catch (...) {
        }
    }

private:
    void Restore()
    {
        view_.SetBusy(false);
        tag_ = 0;
    }

    MainWindowView& view_;
    int& tag_;
    bool finished_ = false;
};

} // namespace

std::string FileCountText(int count) { return "Всего " + std::to_string(count) + " файла(ов)"; }

bool MainWindow::FileExists(const std::string& path)
{
    if (path.empty())
        return false;
    const os::Result<os::FileInfo> info = os::StatPath(path, os::Follow::Yes);
    return info.ok() && info->kind == os::FileKind::Regular;
}

void MainWindow::FormCreate()
{
    // Made first, so the file commands have it even when reading the first
    // folder fails below.
    WorkList = std::make_unique<LineList>();
    // The file list's first read. Whether or not it works, the path and the
    // count show the lists as they stand, so a failure leaves an empty list
    // counted as such.
    try {
        view_.ReadFileList();
    } catch (...) {
        DLBoxChange();
        throw;
    }
    DLBoxChange();
    if (view_.FileCount() > 0)
        view_.SelectFile(0);
}

void MainWindow::DLBoxChange()
{
    view_.ShowPath(view_.FolderShown());
    view_.ShowCount(FileCountText(view_.FileCount()));
}

void MainWindow::TBut_AllClick()
{
    if (view_.FileCount() == 0) {
        view_.ShowMessage("Папка не содержит файлов !");
        return;
    }
    const ActionFlags flags = view_.CheckedActions();
    RecoveryNotesBox notes([this](const std::string& text) { view_.ShowMessage(text); });
    BatchRun run(view_, Tag);
    StopAtFirstError observer;
    {
        BatchOptimizer batch([flags](std::string_view bytes) { return OptimizeText(bytes, flags); },
                             [flags](PieceInput& file, const PieceSink& sink) {
                                 OptimizeTextInPieces(file, flags, sink);
                             },
                             observer, BatchOptimizer::OnFailure::Stop);
        const std::string folder = view_.ListedFolder();
        const int n = view_.FileCount();
        for (int i = 0; i < n && !batch.Stopped(); ++i)
            batch.OptimizeListed(folder, view_.ListedPath(i));
        batch.Finish();
    }
    observer.RethrowError();
    run.Finish();
}

void MainWindow::TBut_OneClick()
{
    const std::string path = view_.SelectedPath();
    RecoveryNotesBox notes([this](const std::string& text) { view_.ShowMessage(text); });
    if (FileExists(path))
        OptimizeFile(*WorkList, path, view_.CheckedActions());
    else if (Tag == 0)
        view_.ShowMessage("Выберите файл для оптимизации !");
}

void MainWindow::TBut_BrauzClick()
{
    const std::string path = view_.SelectedPath();
    if (FileExists(path))
        view_.OpenInBrowser(path);
    else
        view_.ShowMessage("Выберите файл для просмотра !");
}

void MainWindow::TBut_TextClick()
{
    const std::string path = view_.SelectedPath();
    if (!FileExists(path)) {
        view_.ShowMessage("Выберите файл для просмотра !");
        return;
    }
    RecoveryNotesBox notes([this](const std::string& text) { view_.ShowMessage(text); });
    view_.ViewFile(path);
}

void MainWindow::TBut_HelpClick() { view_.ShowHelp(); }

void MainWindow::TBut_CloseClick() { view_.CloseWindow(); }

void MainWindow::CBox_ProbelsClick() { view_.EnableSecondSpaces(view_.SpacesChecked()); }

bool MainWindow::FormKeyPress(char32_t key)
{
    if (key != kEscape)
        return false;
    TBut_CloseClick();
    return true;
}

void MainWindow::ShowNeighbourFile(int step)
{
    const int index = view_.SelectedFile() + step;
    if (index < 0 || index >= view_.FileCount()) {
        view_.Beep();
        return;
    }
    view_.SelectFile(index);
    TBut_TextClick();
}

} // namespace sveltra
