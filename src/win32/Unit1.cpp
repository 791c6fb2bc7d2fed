/*
 * Wires the main window's controls to the window logic. The constructor registers each control
 * under its layout name and chains the drive box, folder list and file list models. Created binds
 * the tool bar buttons and runs FormCreate, and the handlers forward to logic_. In the other
 * direction, the private view methods answer the logic by reading or setting controls, converting
 * between UTF-8 strings and wide text.
 */
#include "win32/Unit1.h"

#include "win32/Unit1Layout.h"

#include "optimizer/ActionFlags.h"
#include "optimizer/TextRules.h"
#include "win32/Boxes.h"
#include "win32/ShellOpen.h"
#include "win32/WideText.h"

#include <algorithm>
#include <utility>

// Set by the constructor and cleared only by the instance it points at.
TForm1* Form1 = nullptr;

using namespace sveltra::win32;

namespace {

// The character code of Escape, handed to FormKeyPress as if it had been typed.
constexpr wchar_t kEscape = 27;

} // namespace

TForm1::TForm1() : Form(kUnit1Layout), ToolBar1(L"MAIN_PICTURES")
{
    Form1 = this;
    // The second argument names the control's entry in the layout table.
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

    // The drive box feeds the folder list, which feeds the file list. DriveFollows goes the other
    // way, so the drive box tracks a folder chosen in the list.
    DCBox.Model().SetFolderList(&DLBox.Model());
    DLBox.Model().SetFileList(&FLBox.Model());
    DLBox.Model().DriveFollows = [this](const std::string& folder) { DCBox.Model().FollowDirectory(folder); };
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
    // Bound here and not in the constructor: the tool bar collects its items only in Make, and
    // before that OnClick matches nothing.
    ToolBar1.OnClick(L"TBut_All", [this] { TBut_AllClick(); });
    ToolBar1.OnClick(L"TBut_One", [this] { TBut_OneClick(); });
    ToolBar1.OnClick(L"TBut_Brauz", [this] { TBut_BrauzClick(); });
    ToolBar1.OnClick(L"TBut_Text", [this] { TBut_TextClick(); });
    ToolBar1.OnClick(L"TBut_Help", [this] { TBut_HelpClick(); });
    ToolBar1.OnClick(L"TBut_Close", [this] { TBut_CloseClick(); });
    FormCreate();
}

void TForm1::FormCreate() { logic_.FormCreate(); }

void TForm1::DLBoxChange() { logic_.DLBoxChange(); }

// The mask goes straight to the file list model as UTF-8; the window logic takes no part.
void TForm1::Edit_MaskChange() { FLBox.Model().SetMask(Utf8(Edit_Mask.Text())); }

void TForm1::TBut_AllClick() { logic_.TBut_AllClick(); }

std::string TForm1::ReplStr(std::string_view text, std::string_view pattern, std::string_view replacement)
{
    // A static pass-through to the text rules' ReplStr.
    return sveltra::ReplStr(text, pattern, replacement);
}

void TForm1::TBut_OneClick() { logic_.TBut_OneClick(); }

void TForm1::TBut_BrauzClick() { logic_.TBut_BrauzClick(); }

void TForm1::TBut_TextClick() { logic_.TBut_TextClick(); }

void TForm1::TBut_HelpClick() { logic_.TBut_HelpClick(); }

void TForm1::TBut_CloseClick() { logic_.TBut_CloseClick(); }

void TForm1::FormKeyPress(wchar_t& Key)
{
    // When the logic takes the character, Key is zeroed, which keeps it from the focused control.
    if (logic_.FormKeyPress(static_cast<char32_t>(Key)))
        Key = 0;
}

void TForm1::CBox_ProbelsClick() { logic_.CBox_ProbelsClick(); }

void TForm1::ShowNeighbourFile(int step) { logic_.ShowNeighbourFile(step); }

void TForm1::SetViewer(std::function<void(const std::wstring& path)> viewFile) { viewFile_ = std::move(viewFile); }

void TForm1::SetHelp(std::function<void()> showHelp) { showHelp_ = std::move(showHelp); }

bool TForm1::PreviewKeyDown(WPARAM key)
{
    // Escape is the one character the window acts on; no other key down
    // types it.
    if (key != VK_ESCAPE)
        return false;
    wchar_t character = kEscape;
    FormKeyPress(character);
    // True only when FormKeyPress zeroed the character, that is, when the logic took Escape.
    return character == 0;
}

// WM_QUIT is queued, so the message loop ends after the messages already waiting.
void TForm1::Closing() { ::PostQuitMessage(0); }

int TForm1::FileCount() const { return FLBox.Count(); }

int TForm1::SelectedFile() const { return FLBox.ItemIndex(); }

void TForm1::SelectFile(int index) { FLBox.SetItemIndex(index); }

// The logic and the file layer take paths with "/", and so the error box
// shows them, as the command line does; the path box, the shell and the
// viewer get them with "\\".
std::string TForm1::SelectedPath() const { return FLBox.FilePath(); }

std::string TForm1::ListedFolder() const { return FLBox.Model().Directory(); }

std::string TForm1::ListedPath(int index) const { return FLBox.Model().ListedPath(index); }

void TForm1::ReadFileList() { FLBox.Update(); }

std::string TForm1::FolderShown() const { return DLBox.Model().Directory(); }

void TForm1::ShowPath(const std::string& path) { Edit_Path.SetText(ShownPath(path)); }

void TForm1::ShowCount(const std::string& text) { Lab_Count.SetText(Wide(text)); }

sveltra::ActionFlags TForm1::CheckedActions() const
{
    sveltra::ActionFlags flags;
    // Each flag is the box's tick as it stands.
    flags.Probels = CBox_Probels.Checked();
    flags.Probels2 = CBox_Probels2.Checked();
    flags.Comments = CBox_Comments.Checked();
    flags.Empty = CBox_Empty.Checked();
    flags.Return = CBox_Return.Checked();
    return flags;
}

bool TForm1::SpacesChecked() const { return CBox_Probels.Checked(); }

void TForm1::EnableSecondSpaces(bool enabled)
{
    CBox_Probels2.SetEnabled(enabled);
    // A disabled box is also unticked, so CheckedActions reports Probels2 off while the box stays
    // disabled.
    if (!enabled)
        CBox_Probels2.SetChecked(false);
}

void TForm1::SetBusy(bool busy)
{
    if (busy) {
        // The four containers, and what they hold: the system's controls do
        // not follow a disabled group box. The message loop takes nothing
        // while the batch runs, so the windows neither repaint nor take input.
        for (Control* control : std::initializer_list<Control*>{
                 &GBox_But, &GBox_Path, &DCBox, &DLBox, &FLBox, &Lab_Path, &Edit_Path, &Edit_Mask, &Lab_Count,
                 &GBox_Opt, &CBox_Probels, &CBox_Probels2, &CBox_Comments, &CBox_Empty, &CBox_Return,
                 &ToolBar1}) {
            // The state is saved before disabling, so a box that was already off is restored off.
            // For example, a disabled CBox_Probels2 comes back disabled after the batch.
            enabledBeforeBusy_.emplace_back(control, control->Enabled());
            control->SetEnabled(false);
        }
        // SetCursor returns the pointer it replaces, which is kept for the restore.
        pointerBeforeBusy_ = ::SetCursor(::LoadCursorW(nullptr, IDC_WAIT));
        return;
    }
    // Each control as it was: the second spaces box may have been disabled.
    for (const auto& [control, enabled] : enabledBeforeBusy_)
        control->SetEnabled(enabled);
    // Emptied so that the next batch saves afresh rather than adding to old entries.
    enabledBeforeBusy_.clear();
    ::SetCursor(pointerBeforeBusy_ ? pointerBeforeBusy_ : ::LoadCursorW(nullptr, IDC_ARROW));
}

void TForm1::ShowMessage(const std::string& text) { sveltra::win32::ShowMessage(Wide(text)); }

void TForm1::Beep() { ::MessageBeep(MB_OK); }

void TForm1::OpenInBrowser(const std::string& path) { OpenFileWithShell(Handle(), ShownPath(path)); }

void TForm1::ViewFile(const std::string& path)
{
    // Until SetViewer connects a viewer, a request to view a file does nothing.
    if (viewFile_)
        viewFile_(ShownPath(path));
}

void TForm1::ShowHelp()
{
    // Until SetHelp connects a help window, a request for help does nothing.
    if (showHelp_)
        showHelp_();
}

void TForm1::CloseWindow() { Close(); }
