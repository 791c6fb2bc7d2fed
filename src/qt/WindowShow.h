#pragma once

class QWidget;

namespace sveltra {

// Shows a top-level window the way every window of the program is shown:
// visible, raised above the program's other windows and activated. The first
// show centres it on the desktop; later shows leave it where the user put it.
void ShowWindow(QWidget* window);

} // namespace sveltra
