#include "win32/Unit1.h"

#include "win32/Unit1Layout.h"

#include "files/SystemFiles.h"
#include "optimizer/ActionFlags.h"
#include "optimizer/OptimizeBatch.h"
#include "optimizer/OptimizeFile.h"
#include "optimizer/OptimizeInPieces.h"
#include "optimizer/TextRules.h"
#include "win32/Boxes.h"
#include "win32/ShellOpen.h"
#include "win32/WideText.h"

#include <cstdint>
#include <exception>
#include <utility>
#include <vector>

TForm1* Form1 = nullptr;

using namespace sveltra::win32;

namespace {

// An existing file that is not a folder; an empty path names nothing.
bool FileExists(const std::wstring& path)
{
    if (path.empty())
        return false;
    const sveltra::os::Result<sveltra::os::FileInfo> info =
        sveltra::os::StatPath(Utf8(path), sveltra::os::Follow::Yes);
    return info && info->IsRegular();
}

// Runs a batch for "optimize all": the first failure ends it, and its error is
// the one the error box shows.
class StopAtFirstError : public sveltra::BatchObserver {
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

constexpr wchar_t kEscape = 27;

} // namespace

// While "optimize all" runs: the batch flag set, every control of the window
// disabled and the busy pointer shown; the loop takes no message meanwhile,
// so the windows neither repaint nor take input. However the batch ends, the
// window is usable again afterwards (each control as it was), a later
// single-file command reports a missing selection again, and the list is
// read anew, as files may have been replaced or removed.
class TForm1::BatchRun {
public:
    explicit BatchRun(TForm1& form) : form_(form)
    {
        form_.Tag = 1;
        for (Control* control : Containers()) {
            states_.emplace_back(control, control->Enabled());
            control->SetEnabled(false);
        }
        pointer_ = ::SetCursor(::LoadCursorW(nullptr, IDC_WAIT));
    }
    BatchRun(const BatchRun&) = delete;
    BatchRun& operator=(const BatchRun&) = delete;

    // The batch went through: a list that cannot be read again is the
    // command's error.
    void Finish()
    {
        finished_ = true;
        Restore();
        form_.FLBox.Update();
    }

    // The batch stopped with an error, which is the one the error box shows.
    ~BatchRun()
    {
        if (finished_)
            return;
        Restore();
        try {
            form_.FLBox.Update();
        } catch (...) {
        }
    }

private:
    // The four containers of the window and, as the system's controls do not
    // follow a disabled group box, everything they hold.
    std::vector<Control*> Containers()
    {
        return {&form_.GBox_But, &form_.GBox_Path, &form_.DCBox, &form_.DLBox, &form_.FLBox,
                &form_.Lab_Path, &form_.Edit_Path, &form_.Edit_Mask, &form_.Lab_Count, &form_.GBox_Opt,
                &form_.CBox_Probels, &form_.CBox_Probels2, &form_.CBox_Comments, &form_.CBox_Empty,
                &form_.CBox_Return, &form_.ToolBar1};
    }

    void Restore()
    {
        ::SetCursor(pointer_);
        for (const auto& [control, enabled] : states_)
            control->SetEnabled(enabled);
        form_.Tag = 0;
    }

    TForm1& form_;
    std::vector<std::pair<Control*, bool>> states_;
    HCURSOR pointer_ = nullptr;
    bool finished_ = false;
};

TForm1::TForm1() : Form(kUnit1Layout), ToolBar1(L"MAIN_PICTURES")
{
    Form1 = this;
    Add(GBox_Path, L"GBox_Path");
    Add(DCBox, L"DCBox");
    Add(DLBox, L"DLBox");
    Add(FLBox, L"FLBox");
    Add(Lab_Path, L"Lab_Path");
    Add(Edit_Path, L"Edit_Path");
    Add(Edit_Mask, L"Edit_Mask");
    Add(Lab_Count, L"Lab_Count");
    Add(GBox_Opt, L"GBox_Opt");
    Add(CBox_Probels, L"CBox_Probels");
    Add(CBox_Probels2, L"CBox_Probels2");
    Add(CBox_Comments, L"CBox_Comments");
    Add(CBox_Empty, L"CBox_Empty");
    Add(CBox_Return, L"CBox_Return");
    Add(GBox_But, L"GBox_But");
    Add(ToolBar1, L"ToolBar1");

    DCBox.SetDirList(&DLBox);
    DLBox.SetFileList(&FLBox);
    DLBox.SetDriveBox(&DCBox);
    DLBox.OnChange = [this] { DLBoxChange(); };
    Edit_Mask.OnChange = [this] { Edit_MaskChange(); };
    CBox_Probels.OnClick = [this] { CBox_ProbelsClick(); };
}

TForm1::~TForm1()
{
    if (Form1 == this)
        Form1 = nullptr;
}

void TForm1::Created()
{
    ToolBar1.OnClick(L"TBut_All", [this] { TBut_AllClick(); });
    ToolBar1.OnClick(L"TBut_One", [this] { TBut_OneClick(); });
    ToolBar1.OnClick(L"TBut_Brauz", [this] { TBut_BrauzClick(); });
    ToolBar1.OnClick(L"TBut_Text", [this] { TBut_TextClick(); });
    ToolBar1.OnClick(L"TBut_Help", [this] { TBut_HelpClick(); });
    ToolBar1.OnClick(L"TBut_Close", [this] { TBut_CloseClick(); });
    FormCreate();
}

void TForm1::FormCreate()
{
    // Made first, so the file commands have it even when reading the first
    // folder fails below.
    WorkList = std::make_unique<sveltra::LineList>();
    // Whether or not the first read works, the path and the count show the
    // lists as they stand.
    try {
        FLBox.Update();
    } catch (...) {
        DLBoxChange();
        throw;
    }
    DLBoxChange();
    FLBox.SelectFirst();
}

void TForm1::DLBoxChange()
{
    Edit_Path.SetText(DLBox.Directory());
    Lab_Count.SetText(L"Всего " + std::to_wstring(FLBox.Count()) + L" файла(ов)");
}

void TForm1::Edit_MaskChange() { FLBox.SetMask(Edit_Mask.Text()); }

void TForm1::TBut_AllClick()
{
    if (FLBox.Count() == 0) {
        ShowMessage(L"Папка не содержит файлов !");
        return;
    }
    const sveltra::ActionFlags flags = CheckedActions();
    RecoveryNotesBox notes;
    BatchRun run(*this);
    StopAtFirstError observer;
    {
        sveltra::BatchOptimizer batch(
            [flags](std::string_view bytes) { return sveltra::OptimizeText(bytes, flags); },
            [flags](sveltra::PieceInput& file, const sveltra::PieceSink& sink) {
                sveltra::OptimizeTextInPieces(file, flags, sink);
            },
            observer, sveltra::BatchOptimizer::OnFailure::Stop);
        const std::string folder = Utf8(FLBox.Directory());
        const int n = FLBox.Count();
        for (int i = 0; i < n && !batch.Stopped(); ++i)
            batch.OptimizeListed(folder, FLBox.ListedPath(i));
        batch.Finish();
    }
    observer.RethrowError();
    run.Finish();
}

std::string TForm1::ReplStr(std::string_view text, std::string_view pattern, std::string_view replacement)
{
    return sveltra::ReplStr(text, pattern, replacement);
}

void TForm1::TBut_OneClick()
{
    const std::wstring path = FLBox.FilePath();
    RecoveryNotesBox notes;
    if (FileExists(path))
        sveltra::OptimizeFile(*WorkList, Utf8(path), CheckedActions());
    else if (Tag == 0)
        ShowMessage(L"Выберите файл для оптимизации !");
}

void TForm1::TBut_BrauzClick()
{
    const std::wstring path = FLBox.FilePath();
    if (FileExists(path))
        OpenFileWithShell(Handle(), path);
    else
        ShowMessage(L"Выберите файл для просмотра !");
}

void TForm1::TBut_TextClick()
{
    const std::wstring path = FLBox.FilePath();
    if (!FileExists(path)) {
        ShowMessage(L"Выберите файл для просмотра !");
        return;
    }
    RecoveryNotesBox notes;
    if (viewFile_)
        viewFile_(path);
}

void TForm1::TBut_HelpClick()
{
    if (showHelp_)
        showHelp_();
}

void TForm1::TBut_CloseClick() { Close(); }

void TForm1::FormKeyPress(wchar_t& Key)
{
    if (Key == kEscape) {
        TBut_CloseClick();
        Key = 0;
    }
}

void TForm1::CBox_ProbelsClick()
{
    if (CBox_Probels.Checked()) {
        CBox_Probels2.SetEnabled(true);
    } else {
        CBox_Probels2.SetEnabled(false);
        CBox_Probels2.SetChecked(false);
    }
}

void TForm1::ShowNeighbourFile(int step)
{
    const int index = FLBox.ItemIndex() + step;
    if (index < 0 || index >= FLBox.Count()) {
        ::MessageBeep(MB_OK);
        return;
    }
    FLBox.SetItemIndex(index);
    TBut_TextClick();
}

void TForm1::SetViewer(std::function<void(const std::wstring& path)> viewFile) { viewFile_ = std::move(viewFile); }

void TForm1::SetHelp(std::function<void()> showHelp) { showHelp_ = std::move(showHelp); }

bool TForm1::PreviewKeyDown(WPARAM key)
{
    // Only Escape is a character FormKeyPress acts on; it types no other.
    if (key != VK_ESCAPE)
        return false;
    wchar_t character = kEscape;
    FormKeyPress(character);
    return character == 0;
}

void TForm1::Closing() { ::PostQuitMessage(0); }

sveltra::ActionFlags TForm1::CheckedActions() const
{
    sveltra::ActionFlags flags;
    flags.Probels = CBox_Probels.Checked();
    flags.Probels2 = CBox_Probels2.Checked();
    flags.Comments = CBox_Comments.Checked();
    flags.Empty = CBox_Empty.Checked();
    flags.Return = CBox_Return.Checked();
    return flags;
}
