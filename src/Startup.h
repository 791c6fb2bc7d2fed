#pragma once
// Start-up of the windowed program, shared by main() and the window tests.

// Sets the application icon and title and creates Form1, Form2 and Form3
// hidden, in that order; an error in a creation handler is shown in the error
// box and start-up goes on with the next window. Only closing Form1 ends the
// message loop.
void CreateApplicationWindows();
