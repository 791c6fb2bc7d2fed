#include "win32/Startup.h"

#include "win32/Boxes.h"
#include "win32/Form.h"
#include "win32/Unit1.h"
#include "win32/Unit2.h"
#include "win32/Unit3.h"

#include <windows.h>
#include <commctrl.h>

namespace sveltra::win32 {

void InitVisualStyle()
{
    INITCOMMONCONTROLSEX classes{};
    classes.dwSize = sizeof classes;
    classes.dwICC = ICC_STANDARD_CLASSES | ICC_WIN95_CLASSES | ICC_BAR_CLASSES | ICC_USEREX_CLASSES;
    ::InitCommonControlsEx(&classes);
}

void CreateApplicationWindows()
{
    // The help window and the viewer belong to the main window: one taskbar
    // button for the program, and they go with it.
    (new TForm1)->Create(nullptr);
    (new TForm2)->Create(Form1->Handle());
    Form1->SetHelp([] {
        if (Form2)
            Form2->Show();
    });
    (new TForm3)->Create(Form1->Handle());
    Form1->SetViewer([](const std::wstring& path) { Form3->ShowFile(path); });
    Form3->NeighbourFileRequested = [](int step) { Form1->ShowNeighbourFile(step); };
}

int RunMessageLoop()
{
    MSG message{};
    while (::GetMessageW(&message, nullptr, 0, 0) > 0) {
        Form* form = Form::Of(message.hwnd);
        // The window sees a key before its focused control does.
        if (form && (message.message == WM_KEYDOWN || message.message == WM_SYSKEYDOWN)) {
            bool taken = false;
            RunGuarded([&] { taken = form->PreviewKeyDown(message.wParam); });
            if (taken)
                continue;
        }
        // Tab and the other dialog keys move between the controls.
        if (form && ::IsDialogMessageW(form->Handle(), &message))
            continue;
        ::TranslateMessage(&message);
        ::DispatchMessageW(&message);
    }
    return static_cast<int>(message.wParam);
}

void DestroyApplicationWindows()
{
    for (Form* form : {static_cast<Form*>(Form1), static_cast<Form*>(Form2), static_cast<Form*>(Form3)}) {
        if (form)
            form->Hide();
    }
    delete Form3;
    delete Form2;
    delete Form1;
}

} // namespace sveltra::win32
