#pragma once
// Start-up and the message loop of the Windows program.

namespace sveltra::win32 {

// Asks for the common controls (version 6, as the manifest says) before any
// window exists.
void InitVisualStyle();
// Makes the windows in their order (Form1, Form2, then the viewer), hidden,
// and connects them.
void CreateApplicationWindows();
// Runs until the main window is closed; the exit code of the program.
int RunMessageLoop();
// Hides every window, then destroys them.
void DestroyApplicationWindows();

} // namespace sveltra::win32
