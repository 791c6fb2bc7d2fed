#pragma once
// Start-up of the windowed program, shared by main() and the window tests.

class TForm1;
class TForm2;
class TForm3;

// Sets the application icon and title, creates Form1, Form2 and Form3 hidden,
// in that order, and connects them; an error in a creation handler is shown
// in the error box and start-up goes on with the next window. Only closing
// Form1 ends the message loop.
void CreateApplicationWindows();

// What the windows ask of each other: the main window's "view text" loads the
// viewer and its "help" shows the help window; the viewer's previous and next
// move the main window's selection, with errors shown over the viewer.
void ConnectApplicationWindows(TForm1& main, TForm2& help, TForm3& viewer);
